// The invoices of a load on the host's demo database (loads 9701 of a meat packer with a cattle
// dealer's order, 9702 of an agricultural store, 9703 of another company): the buttons by
// situation and company, undo, delete, release, cancellation, observation, volumes, freight bills
// and a new invoice through the detail window, each read back from the database.
#include "freight/U_GerarFrete.h"
#include "host/DemoDatabase.h"
#include "invoices/load/U_AtualizaObservacaoNota.h"
#include "invoices/load/U_Faturamento_Nota_Saida.h"
#include "invoices/load/U_Faturamento_Mensagem.h"
#include "invoices/load/U_Faturamento_Nota_Saida_Item.h"
#include "invoices/load/U_Numero_Nota.h"
#include "invoices/load/U_Receituarios.h"
#include "tests/support/MatrixQueue.h"
#include "platform/report/Report.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "invoices/load/U_Nota_Faturada_Volumes.h"
#include "invoices/load/U_Nota_Fiscal_Cancela.h"
#include "invoices/load/U_nota_faturada.h"
#include "invoices/print/U_Nota_Faturada_Detalhe_Impressao.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "tests/support/Pdf.h"
#include "globals/RotinasTexto.h"
#include "tests/invoices/nota_avulsa_fixture.h"
#include "tests/edoc/LeitorTextoNFe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Rows = QList<QVariantList>;

// A load context as the opening window would hold it, with its values set by the test.
class Contexto : public TContextoRomaneio {
public:
    QVariant romaneio, empresa;
    double marchant = 0;
    QString distribuir;
    bool bloqueia = false;
    QVariant SequencialRomaneio() const override { return romaneio; }
    QVariant CodigoEmpresa() const override { return empresa; }
    double Marchant() const override { return marchant; }
    QString Distribuir() const override { return distribuir; }
    QVariant EmpresaSelecionada() const override { return empresa; }
    bool BloqueiaAdicao() const override { return bloqueia; }
    // Read from the load each time, as the opening window holds it.
    QString Frete() const override { return TContextoRomaneioBanco(romaneio).Frete(); }
};

class NotasFaturadas : public notatest::JanelasTest {
protected:
    void TearDown() override
    {
        lista.reset();
        F_Nota_Faturada = nullptr;
        notatest::JanelasTest::TearDown();
    }
    void preenche() override { host::loadDemoRows(session()); }

    // The list shown on load `romaneio` as the load invoicing window opens it; the context is
    // the one the database holds for the load.
    TF_Nota_Faturada& abre(int romaneio)
    {
        const TContextoRomaneioBanco banco(romaneio);
        contexto.romaneio = romaneio;
        contexto.empresa = banco.CodigoEmpresa();
        contexto.marchant = banco.Marchant();
        contexto.distribuir = banco.Distribuir();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:1); END;", {contexto.empresa});
        commit();
        lista.reset(core::Create<TF_Nota_Faturada>(nullptr));
        F_Nota_Faturada = lista.get();
        lista->SetContexto(&contexto);
        lista->Show();
        QCoreApplication::processEvents();
        return *lista;
    }
    void vaiPara(int sequencial)
    {
        ASSERT_TRUE(lista->Q_Nota_Fiscal->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), sequencial)) << sequencial;
    }
    void seleciona(std::initializer_list<int> notas)
    {
        lista->DBGrid1->SelectedRows().Clear();
        for (int n : notas) {
            vaiPara(n);
            lista->DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    QVariant coluna(int sequencial, const char* nome)
    {
        return value(QStringLiteral("SELECT %1 FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1").arg(QLatin1String(nome)),
                     {sequencial});
    }
    // One more generated invoice of the load for a test that needs it.
    void nota(int sequencial, int numero, int pedido, int romaneio, int empresa, int cliente, const char* situacao = "G")
    {
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, SITUACAO, "
             "CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, ORIGEM) "
             "VALUES (:1, :2, :3, 'NF', '1', :4, :5, :6, 9701, :7, 100, 'F')",
             {sequencial, empresa, numero, QString::fromLatin1(situacao), cliente, pedido, romaneio});
        commit();
    }

    Contexto contexto;
    core::Owned<TF_Nota_Faturada> lista;
};

// What each situation and company kind leaves a user to press.
TEST_F(NotasFaturadas, TheButtonsFollowTheSituationAndTheCompany)
{
    struct Caso {
        int romaneio, nota;
        bool modifica, exclui, cancela, desfaz, observacao, volumes, libera;
    };
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 2");
    nota(7909, 505, 4972, 9701, 2, 9702);   // an order that has a cancelled invoice: no delete
    const Caso casos[] = {
        {9701, 7901, true, true, false, false, true, false, true},
        {9701, 7909, true, false, false, true, true, false, true},
        {9701, 7902, false, false, true, false, false, false, true},
        {9701, 7903, false, false, false, false, false, false, true},
        {9702, 7905, true, true, false, false, true, false, false},
        {9703, 7907, true, true, false, false, true, true, false},
        {9703, 7908, false, false, true, false, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        auto& l = abre(c.romaneio);
        vaiPara(c.nota);
        EXPECT_TRUE(l.b_modifica->Visible());
        EXPECT_EQ(l.b_modifica->Enabled(), c.modifica);
        EXPECT_EQ(l.b_excluir->Enabled(), c.exclui);
        EXPECT_EQ(l.b_Cancelar->Enabled(), c.cancela);
        EXPECT_EQ(l.Cancela1->Enabled(), c.cancela);
        EXPECT_TRUE(l.B_Desfazer->Visible());
        EXPECT_EQ(l.B_Desfazer->Enabled(), c.desfaz);
        EXPECT_EQ(l.SpeedButton2->Enabled(), c.observacao);
        EXPECT_EQ(l.b_volumes->Visible(), c.volumes);
        EXPECT_EQ(l.SpeedButton1->Visible(), c.libera);
        // Every row's font is the legend's colour of its situation.
        const QString descricao = l.Q_Nota_Fiscal->FieldByName("DESCRICAO_SITUACAO")->AsString();
        const std::pair<const char*, ui::TLabel*> legenda[] = {
            {"Gerada", l.Label7}, {"Cancelada", l.Label9}, {"Denegada", l.Label10}};
        for (auto [texto, rotulo] : legenda) {
            if (descricao == QLatin1String(texto)) {
                EXPECT_EQ(TF_Nota_Faturada::CorSituacao(descricao), rotulo->Font()->Color());
            }
        }
    }
    // A stand-alone invoice of the load is never listed; cancelled ones are out of the totals.
    auto& l = abre(9701);
    EXPECT_FALSE(l.Q_Nota_Fiscal->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), 7904));
    EXPECT_EQ(l.Label3->Caption(), "4");
    EXPECT_EQ(l.Caption(), "Notas Faturadas  -  Romaneio: 9701");
    gui::savePicture(l, notatest::foto(QStringLiteral("notas_faturadas.png")));
}

TEST_F(NotasFaturadas, WithoutManualInvoicingAddChangeAndDeleteAreHiddenAndTheirShortcutsDoNothing)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET FATURAMENTO_MANUAL = 0");
    auto& l = abre(9701);
    vaiPara(7901);
    for (ui::TSpeedButton* b : {l.b_Adiciona, l.b_modifica, l.b_excluir})
        EXPECT_FALSE(b->Visible());
    l.Exclui2->Click();
    l.Modifica1->Click();
    EXPECT_EQ(user.history().size(), 0u);
    EXPECT_FALSE(coluna(7901, "SEQUENCIAL_NOTA_SAIDA").isNull());
}

// Only the load's highest invoice number, still generated, can be undone; the order's invoices
// go with everything they hold and the order is approved again.
TEST_F(NotasFaturadas, UndoTakesTheHighestGeneratedInvoiceAndFreesItsOrder)
{
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO, "
         "CODIGO_CLIENTE) VALUES (4976, '4976', 8, 9703, 'F', 9704)");
    nota(7909, 903, 4976, 9703, 8, 9704);
    exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
         "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (97909, 97909, 7909, 9703, 1)");
    commit();
    auto& l = abre(9703);
    vaiPara(7907);
    EXPECT_FALSE(l.B_Desfazer->Enabled());
    vaiPara(7909);
    ASSERT_TRUE(l.B_Desfazer->Enabled());
    user.expectMessage("Deseja desfazer faturamento?").answer(ui::mrYes);
    user.expectMessage("Processamento Concluído!");
    gui::click(*l.B_Desfazer);
    user.verify();
    EXPECT_TRUE(coluna(7909, "SEQUENCIAL_NOTA_SAIDA").isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 7909").toInt(), 0);
    EXPECT_EQ(value("SELECT SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4976").toString(), "A");
    EXPECT_FALSE(coluna(7907, "SEQUENCIAL_NOTA_SAIDA").isNull());
    EXPECT_EQ(l.Label3->Caption(), "2");

    // An order with a printed invoice is refused by the server, and nothing of it goes.
    nota(7910, 904, 4975, 9703, 8, 9704);
    abre(9703);
    vaiPara(7910);
    user.expectMessage("Deseja desfazer faturamento?").answer(ui::mrYes);
    gui::click(*lista->B_Desfazer);
    EXPECT_FALSE(erros.isEmpty());
    EXPECT_FALSE(coluna(7910, "SEQUENCIAL_NOTA_SAIDA").isNull());
    EXPECT_EQ(coluna(7908, "SITUACAO").toString(), "I");
}

// The meat packer's delete takes the load row and the titles with the invoice in one transaction:
// a failure leaves all of it in place, with the audit line unwritten.
TEST_F(NotasFaturadas, DeleteTakesTheLoadRowAndTitlesWithTheInvoiceOrNothing)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET ATIVA_LOG_AUDITORIA = 0");
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, VALOR) "
         "VALUES (9702, 2, '501-1', 1250)");
    exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, "
         "SEQUENCIAL_PEDIDO) VALUES (9702, 7901, 4971)");
    exec("UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET DISTRIBUIDO = 0");
    commit();
    const auto restam = [&] {
        return QVariantList{value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7901"),
                            value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_ROMANEIO WHERE SEQUENCIAL_NOTA_SAIDA = 7901"),
                            value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9702"),
                            value("SELECT COUNT(*) FROM NORIX.LOG_NORIX WHERE ACTION = 'delete'")};
    };
    auto& l = abre(9701);
    vaiPara(7901);
    ASSERT_TRUE(l.b_excluir->Enabled());
    l.F_Faturamento_Nota_Saida->OnCommit = [](bool exclusao) {
        if (exclusao)
            throw core::Exception(QStringLiteral("ORA-00054: recurso ocupado"));
    };
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.b_excluir);
    EXPECT_EQ(restam(), (QVariantList{1, 1, 1, 0}));
    EXPECT_FALSE(erros.isEmpty());

    l.F_Faturamento_Nota_Saida->OnCommit = [](bool) {};
    vaiPara(7901);
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.b_excluir);
    user.verify();
    EXPECT_EQ(restam(), (QVariantList{0, 0, 0, 1}));
}

// Release moves the number by 1000 and the invoice back to generated, and needs the update right.
TEST_F(NotasFaturadas, ReleaseRenumbersTheSelectedPrintedInvoicesAndNeedsTheUpdateRight)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 2");
    auto& l = abre(9701);
    vaiPara(7902);
    ASSERT_TRUE(l.SpeedButton1->Visible());
    ASSERT_TRUE(l.SpeedButton1->Enabled());
    l.DBGrid1->SelectedRows().Clear();
    user.expectMessage("ATENÇÃO: É necessário selecionar a(s) nota(s) !");
    gui::click(*l.SpeedButton1);
    seleciona({7902});
    user.expectMessage("Deseja liberar as Notas Selecionadas para uma nova impressão? ").answer(ui::mrYes);
    user.expectMessage("Processo concluído com sucesso!");
    gui::click(*l.SpeedButton1);
    user.verify();
    EXPECT_EQ(rows("SELECT NOTA_SAIDA, SITUACAO FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7902"),
              (Rows{{1502, "G"}}));

    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('NORIX_DEMO', 0, 1, 0)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'I' WHERE SEQUENCIAL_NOTA_SAIDA = 7902");
    commit();
    abre(9701);
    seleciona({7902});
    user.expectMessage("Usuário sem permissão para alterar o registro!");
    gui::click(*lista->SpeedButton1);
    user.verify();
    EXPECT_EQ(coluna(7902, "NOTA_SAIDA").toInt(), 1502);
}

// Each branch of the cancellation and the rows it leaves.
TEST_F(NotasFaturadas, CancellationByBranchLeavesTheInvoiceAndOrderCancelled)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (970121, 4972)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, DISTRIBUIDO, "
         "ID_ITEM_SAIDA_PRODUTO) VALUES (970121, 970121, 1, 97902)");
    commit();
    const auto cancela = [&](int romaneio, int sequencial, bool reimprime) {
        auto& l = abre(romaneio);
        vaiPara(sequencial);
        ASSERT_TRUE(l.b_Cancelar->Enabled());
        user.onModal("TF_Nota_Fiscal_Cancela", [&](ui::TForm& f) {
            auto& c = static_cast<TF_Nota_Fiscal_Cancela&>(f);
            EXPECT_EQ(c.Caption(), "Cancelamento de Nota Fiscal de Saída");
            EXPECT_TRUE(c.CheckBox1->Enabled());
            gui::typeAndLeave(*c.Edit1, QStringLiteral("Preço errado"));
            if (reimprime)
                gui::toggle(*c.CheckBox1);
            user.expectMessage("Confirma o cancelamento da Nota de Saida!").answer(ui::mrYes);
            user.expectMessage("Cancelamento Concluído!");
            gui::click(*c.B_OK);
            return ui::mrNone;
        });
        gui::click(*l.b_Cancelar);
        user.verify();
    };
    // A meat packer: the server cancels; the order has no other invoice left open, so it closes,
    // and the boxes distributed to the invoice are free again.
    cancela(9701, 7902, false);
    EXPECT_EQ(rows("SELECT SITUACAO, OBSERVACOES_LIVROS_FISCAIS FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7902"),
              (Rows{{"C", "Preço errado"}}));
    EXPECT_EQ(rows("SELECT SITUACAO, REIMPRIMIR_NOTA FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4972"),
              (Rows{{"C", 0}}));
    EXPECT_EQ(rows("SELECT DISTRIBUIDO, ID_ITEM_SAIDA_PRODUTO FROM NORIX_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 970121"),
              (Rows{{0, QVariant()}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9190").toInt(), 0);

    // Another company without the server's cancellation: the invoice is cancelled here too, and
    // the order closes at once.
    cancela(9703, 7908, true);
    EXPECT_EQ(rows("SELECT SITUACAO, OBSERVACOES_LIVROS_FISCAIS FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7908"),
              (Rows{{"C", "Preço errado"}}));
    EXPECT_EQ(rows("SELECT SITUACAO, REIMPRIMIR_NOTA FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4975"),
              (Rows{{"C", 1}}));
    EXPECT_EQ(coluna(7907, "SITUACAO").toString(), "G");
}

TEST_F(NotasFaturadas, CancellationOfAnNFeInProductionGoesToTheEmitter)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 1, TIPO_EMISSOR = 1 "
         "WHERE CODIGO_EMPRESA = 8");
    auto& l = abre(9703);
    vaiPara(7908);
    user.expectMessage("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Norix.");
    gui::click(*l.b_Cancelar);
    user.verify();
    EXPECT_EQ(coluna(7908, "SITUACAO").toString(), "I");
}

// "Acrescentar" extends, "Sobrepor" replaces; only generated invoices take it.
TEST_F(NotasFaturadas, TheBodyObservationChangesOnlyGeneratedInvoices)
{
    struct Caso {
        bool acrescenta;
        QString esperado;
    };
    const Caso casos[] = {{true, "Entrega na doca 2 Frágil"}, {false, "Frágil"}};
    for (const Caso& c : casos) {
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = 'Entrega na doca 2' WHERE SEQUENCIAL_NOTA_SAIDA = 7901");
        commit();
        auto& l = abre(9701);
        seleciona({7902, 7901});
        user.onModal("TF_AtualizaObservacaoNota", [&](ui::TForm& f) {
            auto& d = static_cast<TF_AtualizaObservacaoNota&>(f);
            EXPECT_EQ(d.Memo1->Text(), "Entrega na doca 2");
            EXPECT_TRUE(d.AdrockRadioButton1->Checked());
            d.Memo1->SetText(QStringLiteral("Frágil"));
            if (c.acrescenta)
                d.AdrockRadioButton2->SetChecked(true);
            gui::click(*d.B_OK);
            return ui::mrNone;
        });
        ASSERT_TRUE(l.SpeedButton2->Enabled());
        gui::click(*l.SpeedButton2);
        EXPECT_EQ(coluna(7901, "OBSERVACOES_CORPO").toString(), c.esperado);
        EXPECT_TRUE(coluna(7902, "OBSERVACOES_CORPO").isNull());
    }
}

// The stamp of a printed invoice cannot be given to another one; the comparison is by the typed
// value, so a stamp with a pattern character is no match for others.
TEST_F(NotasFaturadas, AStampAlreadyPrintedIsRefusedByItsExactValue)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_SELO_FISCAL = 1 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SELO_FISCAL = '12345678' WHERE SEQUENCIAL_NOTA_SAIDA = 7902");
    commit();
    auto& l = abre(9701);
    vaiPara(7901);
    db::TQuery* q = l.Q_Nota_Fiscal;
    q->Edit();
    q->FieldByName("SELO_FISCAL")->SetValue(QStringLiteral("1234%"));
    q->Post();
    q->CancelUpdates();
    q->Edit();
    q->FieldByName("SELO_FISCAL")->SetValue(QStringLiteral("12345678"));
    user.expectMessage("Este número de Selo Fiscal já foi impresso em outra nota! Informe o número correto! ");
    EXPECT_THROW(q->Post(), core::EAbort);
    user.verify();
    q->Cancel();
}

TEST_F(NotasFaturadas, VolumesAreTypedInTheGridAndSaved)
{
    auto& l = abre(9703);
    vaiPara(7907);
    ASSERT_TRUE(l.b_volumes->Visible());
    user.onModal("TF_Nota_Faturada_Volumes", [&](ui::TForm& f) {
        auto& v = static_cast<TF_Nota_Faturada_Volumes&>(f);
        EXPECT_EQ(v.Caption(), "Alterar Volumes Nota Fiscal Saída");
        EXPECT_FALSE(v.B_Novo->Visible());
        v.MainTable->FieldByName("QUANTIDADE_VOLUMES")->SetValue(7);
        gui::click(*v.B_Grava);
        return ui::mrOk;
    });
    gui::click(*l.b_volumes);
    EXPECT_EQ(coluna(7907, "QUANTIDADE_VOLUMES").toInt(), 7);
}

// With freight bills configured, "Gerar Frete" gives the selected invoices that are neither
// cancelled nor billed one bill each; once none is left the button opens the bills instead.
TEST_F(NotasFaturadas, FreightBillsAreGeneratedForTheSelectedOpenInvoices)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET EXPORTACAO_FRETE = 1");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET FRETE = 80 WHERE SEQUENCIAL_NOTA_SAIDA = 7901");
    commit();
    auto& l = abre(9701);
    vaiPara(7901);
    ASSERT_TRUE(l.b_Exportacao_Frete->Visible());
    EXPECT_EQ(l.b_Exportacao_Frete->Caption(), "Gerar CTRC");
    seleciona({7903, 7902, 7901});
    user.onModal("TF_GerarFrete", [&](ui::TForm& f) {
        auto& g = static_cast<TF_GerarFrete&>(f);
        gui::typeAndLeave(*g.Edit_Remetente, "9611");
        gui::typeAndLeave(*g.Edit_Preco, "1");
        gui::typeAndLeave(*g.Edit_Natureza, "1");
        gui::typeAndLeave(*g.Edit_Transportadora, "9701");
        gui::click(*g.B_Gerar);
        return ui::mrNone;
    });
    user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
        f.Close();
        return ui::mrNone;
    });
    gui::click(*l.b_Exportacao_Frete);
    // The cancelled invoice gets none; the numbers follow the company's demo bills 100 and 101.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, NUMERO_CTRC, SEQUENCIAL_ROMANEIO FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE SEQUENCIAL_ROMANEIO = 9701 ORDER BY NUMERO_CTRC"),
              (Rows{{7901, 102, 9701}, {7902, 103, 9701}}));
    EXPECT_EQ(l.b_Exportacao_Frete->Caption(), "CTRC");
}

// Who pays follows the load's freight flag, read from the load when "Gerar Frete" opens: one
// invoice billed while the load's freight is to be paid, the next after it was marked paid.
TEST_F(NotasFaturadas, TheLoadsFreightFlagChoosesWhoPaysTheGeneratedBill)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET EXPORTACAO_FRETE = 1");
    commit();
    auto& l = abre(9701);
    struct Caso {
        const char* frete;
        int nota;
        int quemPaga;
        QString radio;
    };
    for (const Caso& c : {Caso{nullptr, 7901, 1, QStringLiteral("A Pagar")}, Caso{"E", 7902, 0, QStringLiteral("Pago")}}) {
        SCOPED_TRACE(c.nota);
        exec("UPDATE NORIX_VEN.ROMANEIO SET FRETE = :1 WHERE SEQUENCIAL_ROMANEIO = 9701",
             {c.frete ? QVariant(QString::fromLatin1(c.frete)) : QVariant()});
        commit();
        vaiPara(c.nota);
        seleciona({c.nota});
        EXPECT_EQ(l.b_Exportacao_Frete->Caption(), "Gerar CTRC");   // an invoice of the load is still unbilled
        user.onModal("TF_GerarFrete", [&](ui::TForm& f) {
            auto& g = static_cast<TF_GerarFrete&>(f);
            EXPECT_EQ(g.RadioQuemPaga->Items()->Strings(g.RadioQuemPaga->ItemIndex()), c.radio);
            gui::typeAndLeave(*g.Edit_Remetente, "9611");
            gui::typeAndLeave(*g.Edit_Preco, "1");
            gui::typeAndLeave(*g.Edit_Natureza, "1");
            gui::typeAndLeave(*g.Edit_Transportadora, "9701");
            gui::click(*g.B_Gerar);
            return ui::mrNone;
        });
        user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
            f.Close();
            return ui::mrNone;
        });
        gui::click(*l.b_Exportacao_Frete);
        EXPECT_EQ(rows("SELECT QUEMPAGA FROM NORIX_PEC.FRETE_CTRC WHERE SEQUENCIAL_NOTA_SAIDA = :1", {c.nota}),
                  (Rows{{c.quemPaga}}));
    }
}

// A new invoice of the meat packer's load through the detail window: its number follows the
// series, the order typed brings its category, and the row is read back after the window closed.
TEST_F(NotasFaturadas, ANewInvoiceIsTypedInTheDetailAndSaved)
{
    const int proximo = value("SELECT MAX(NOTA_SAIDA) + 1 FROM NORIX_MAT.NOTA_SAIDA WHERE SERIE = '1'").toInt();
    auto& l = abre(9701);
    ASSERT_TRUE(l.b_Adiciona->Enabled());
    user.onModal("TF_Faturamento_Nota_Saida", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Faturamento_Nota_Saida&>(f);
        EXPECT_TRUE(d.DBEdit5->Enabled());
        gui::typeAndLeave(*d.DBEdit5, QStringLiteral("9702"));
        EXPECT_EQ(d.DBText2->Caption(), "Supermercado Bom Preço S.A.");
        gui::typeAndLeave(*d.DBEdit4, QStringLiteral("4973"));
        EXPECT_EQ(d.DBText9->Caption(), "Venda de carne bovina");
        EXPECT_FALSE(d.DBEdit11->Enabled());
        // The carrier chosen in its search on the Transporte tab replaces the parameters' one.
        d.PageControl1->SetActivePage(d.TabTransporte);
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), 2));
            return ui::mrOk;
        });
        gui::click(*d.b_transportadora);
        EXPECT_EQ(d.DBText4->Caption(), "Expresso Litoral Ltda");
        gui::savePicture(d, notatest::foto(QStringLiteral("faturamento_nota_saida.png")));
        gui::click(*d.B_Grava);
        return ui::mrOk;
    });
    gui::click(*l.b_Adiciona);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(rows("SELECT NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_CATEGORIA_PEDIDO, "
                   "SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, ESPECIE_VOLUMES, SEQUENCIAL_TRANSPORTADORA FROM NORIX_MAT.NOTA_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA >= 7950"),
              (Rows{{proximo, "G", 9702, 4973, 9701, 9701, 2, "CARNE BOVINA", 2}}));
    EXPECT_EQ(l.Label3->Caption(), "4");
}

} // namespace

namespace {

class DetalheFaturado : public NotasFaturadas {
protected:
    // Invoice `sequencial` of load `romaneio` opened with Modifica; `age` acts as the user.
    void modifica(int romaneio, int sequencial, const std::function<void(TF_Faturamento_Nota_Saida&)>& age)
    {
        auto& l = abre(romaneio);
        vaiPara(sequencial);
        ASSERT_TRUE(l.b_modifica->Enabled());
        bool aberta = false;
        user.onModal("TF_Faturamento_Nota_Saida", [&](ui::TForm& f) {
            aberta = true;
            age(static_cast<TF_Faturamento_Nota_Saida&>(f));
            return ui::mrNone;
        });
        gui::click(*l.b_modifica);
        EXPECT_TRUE(aberta);
    }
    // Titles generated on the titles tab: sales agent 9701, collection species 2 ("Carteira"), "30/60 dias".
    static void geraTitulosEmCarteira3060(TF_Faturamento_Nota_Saida& d)
    {
        d.PageControl1->ClickTab(d.TabTitulos);
        gui::typeAndLeave(*d.Edit2, QStringLiteral("9701"));
        gui::typeAndLeave(*d.Edit1, QStringLiteral("2"));
        gui::typeAndLeave(*d.Edit3, QStringLiteral("3060"));
        gui::click(*d.b_GerarTitulo);
    }
    // A weighing typed in the item window's grid and left, which posts it.
    static void pesagem(TF_Faturamento_Nota_Saida_Item& i, int lote, double peso)
    {
        gui::click(*i.B_Adiciona);
        i.Q_Item_Lote->FieldByName("ID_LOTE")->SetValue(lote);
        i.Q_Item_Lote->FieldByName("PESO")->SetValue(peso);
        i.Q_Item_Lote->Post();
    }
};

// An item typed with its weighings: the net weight is recomputed from the stored weighings (a
// changed weighing replaces its old weight), and weights that round to the quantity pass.
TEST_F(DetalheFaturado, AnItemWithWeighingsIsSavedAndTheNetWeightFollowsTheStoredWeighings)
{
    QVariant item;
    modifica(9701, 7901, [&](TF_Faturamento_Nota_Saida& d) {
        ASSERT_TRUE(d.B_Adiciona->Enabled());
        user.onModal("TF_Faturamento_Nota_Saida_Item", [&](ui::TForm& f) {
            auto& i = static_cast<TF_Faturamento_Nota_Saida_Item&>(f);
            gui::typeAndLeave(*i.DBEdit1, QStringLiteral("9701"));
            EXPECT_EQ(i.DBText2->Caption(), "Carne bovina traseiro");
            gui::typeAndLeave(*i.DBEdit3, QStringLiteral("20"));
            gui::typeAndLeave(*i.DBEdit2, QStringLiteral("20"));
            gui::typeAndLeave(*i.DBEdit4, QStringLiteral("5"));
            EXPECT_EQ(i.DBText1->Caption(), "100,00");
            item = i.MainTable->FieldByName("ID_ITEM_SAIDA_PRODUTO")->Value();
            pesagem(i, 601, 10);
            pesagem(i, 602, 9.9996);
            gui::click(*i.B_Sair);
            EXPECT_TRUE(i.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.B_Adiciona);
        EXPECT_EQ(d.Q_Item_Saida->RecordCount(), 2);
        gui::click(*d.B_Grava);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO, CODIGO_NATUREZA_OPERACAO, ALIQUOTA_ICMS "
                   "FROM NORIX_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = :1", {item}),
              (Rows{{9701, 20, 20, 5, 5101, 12}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE WHERE ID_ITEM_SAIDA_PRODUTO = :1", {item}).toInt(), 2);
    // Stored at three decimals: 250 of the demo's weighings and 19.9996.
    EXPECT_DOUBLE_EQ(coluna(7901, "PESO_LIQUIDO").toDouble(), 270);
    // Weighed items count at their weighings' sum: 1250 of the demo's item and 5 x 19.9996.
    EXPECT_DOUBLE_EQ(coluna(7901, "TOTAL_PRODUTOS").toDouble(), 1250 + 100);

    modifica(9701, 7901, [&](TF_Faturamento_Nota_Saida& d) {
        ASSERT_TRUE(d.Q_Item_Saida->Locate("ID_ITEM_SAIDA_PRODUTO", item));
        user.onModal("TF_Faturamento_Nota_Saida_Item", [&](ui::TForm& f) {
            auto& i = static_cast<TF_Faturamento_Nota_Saida_Item&>(f);
            EXPECT_FALSE(i.DBEdit1->Enabled());
            EXPECT_TRUE(i.Q_Item_Lote->Locate("ID_LOTE", 601));
            gui::click(*i.B_Modifica);
            i.Q_Item_Lote->FieldByName("PESO")->SetValue(10.0004);
            i.Q_Item_Lote->Post();
            gui::click(*i.B_Sair);
            return ui::mrNone;
        });
        gui::click(*d.B_Modifica);
        gui::click(*d.B_Grava);
    });
    // Not 280: the changed weighing replaces its old weight.
    EXPECT_DOUBLE_EQ(coluna(7901, "PESO_LIQUIDO").toDouble(), 270);
}

// The weighing check before the item window closes: by unit the count of weighings against the
// rounded quantity, by weight the weights against the quantity at three decimals.
TEST_F(DetalheFaturado, WeighingsAreCheckedAgainstTheQuantityBeforeTheItemCloses)
{
    exec("UPDATE NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE SET ID_ITEM_SAIDA_PRODUTO = 97902");
    exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, PESO) VALUES (3, 97902, 1)");
    commit();
    struct Caso {
        const char* unidade;
        double quantidade;
        QString recusa, corrige;
    };
    const Caso casos[] = {
        {"U", 3.4, {}, {}},
        {"U", 3.6, QStringLiteral("O total de pesagens ( 3 ), não confere com a quantidade do item ( 3,6 ) !"),
         QStringLiteral("3")},
        {"P", 251, {}, {}},
        {"P", 252, QStringLiteral("O total de pesagens ( 251,000 ), não confere com a quantidade do item ( 252,000 ) !"),
         QStringLiteral("251")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quantidade);
        exec("UPDATE NORIX_VEN.ITEM_SAIDA_PRODUTO SET QUANTIDADE = :1, TIPO_UNIDADE_MEDIDA = :2 WHERE ID_ITEM_SAIDA_PRODUTO = 97902",
             {c.quantidade, QString::fromLatin1(c.unidade)});
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = 7902");
        commit();
        // The item opens at its own quantity, as meat packers list them.
        modifica(9701, 7902, [&](TF_Faturamento_Nota_Saida& d) {
            ASSERT_TRUE(d.Q_Item_Saida->Locate("ID_ITEM_SAIDA_PRODUTO", 97902));
            user.onModal("TF_Faturamento_Nota_Saida_Item", [&](ui::TForm& f) {
                auto& i = static_cast<TF_Faturamento_Nota_Saida_Item&>(f);
                if (!c.recusa.isEmpty()) {
                    user.expectMessage(c.recusa).withType(ui::mtError);
                    gui::click(*i.B_Sair);
                    EXPECT_FALSE(i.ModalEnded());
                    // The window stays until the quantity agrees with the weighings.
                    gui::typeAndLeave(*i.DBEdit3, c.corrige);
                    user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrYes);
                }
                gui::click(*i.B_Sair);
                EXPECT_TRUE(i.ModalEnded());
                return ui::mrNone;
            });
            gui::click(*d.B_Modifica);
            user.verify();
            gui::click(*d.B_Grava);
        });
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
        if (!c.corrige.isEmpty()) {
            EXPECT_EQ(value("SELECT QUANTIDADE FROM NORIX_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = 97902").toString(),
                      c.corrige);
        }
    }
}

// The item's value as typed, rounded half to even at the cent.
TEST_F(DetalheFaturado, TheItemValueIsRoundedHalfToEven)
{
    const std::pair<const char*, const char*> casos[] = {{"0,125", "0,12"}, {"0,375", "0,38"}, {"2,5", "2,50"}};
    modifica(9701, 7901, [&](TF_Faturamento_Nota_Saida& d) {
        ASSERT_TRUE(d.Q_Item_Saida->Locate("ID_ITEM_SAIDA_PRODUTO", 97901));
        user.onModal("TF_Faturamento_Nota_Saida_Item", [&](ui::TForm& f) {
            auto& i = static_cast<TF_Faturamento_Nota_Saida_Item&>(f);
            // By unit the quantity is the measure, also for a meat packer.
            i.MainTable->FieldByName("TIPO_UNIDADE_MEDIDA")->SetAsString(QStringLiteral("U"));
            EXPECT_EQ(i.AdrockDBRadioGroup1->ItemIndex(), 1);
            gui::typeAndLeave(*i.DBEdit3, QStringLiteral("1"));
            for (auto [unitario, total] : casos) {
                gui::typeAndLeave(*i.DBEdit4, QString::fromLatin1(unitario));
                EXPECT_EQ(i.DBText1->Caption(), QString::fromLatin1(total)) << unitario;
            }
            i.MainTable->Cancel();
            gui::click(*i.B_Sair);
            EXPECT_TRUE(i.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.B_Modifica);
        gui::click(*d.B_Grava);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Totals: meat packers leave "Especial" discounts out, others subtract every discount and add the
// freight; under METODO_D the freight stays out and the IPI comes in.
TEST_F(DetalheFaturado, TotalsFollowTheDiscountKindsAndTheBillingMethod)
{
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET FRETE = 30 WHERE SEQUENCIAL_NOTA_SAIDA IN (7901, 7907)");
    // Distributed as 'C', the other company's load leaves its items and discounts to be typed.
    exec("UPDATE NORIX_VEN.ROMANEIO SET DISTRIBUIR = 'C' WHERE SEQUENCIAL_ROMANEIO = 9703");
    exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, CODIGO_TIPO_IMPOSTO, "
         "CODIGO_TIPO_TRIBUTACAO, IMPOSTO_DEBITADO) VALUES (9701, 7907, 2, 1, 7)");
    commit();
    struct Caso {
        int romaneio, nota;
        const char* metodo;
        double total;
    };
    // 7901: 1250 of products less 20 "Promocional" (the 50 "Especial" left out); 7907: 5400 less
    // both, plus the freight 30, or with METODO_D plus the IPI 7.
    const Caso casos[] = {{9701, 7901, "METODO_A", 1230}, {9703, 7907, "METODO_A", 5360}, {9703, 7907, "METODO_D", 5337}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metodo);
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA_DESCONTO");
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_FATURAMENTO = :1", {QString::fromLatin1(c.metodo)});
        commit();
        modifica(c.romaneio, c.nota, [&](TF_Faturamento_Nota_Saida& d) {
            d.PageControl1->ClickTab(d.TabValores);
            ASSERT_TRUE(d.b_adiciona_desconto->Enabled());
            for (auto [tipo, valor] : {std::pair<const char*, double>{"Especial", 50}, {"Promocional", 20}}) {
                gui::click(*d.b_adiciona_desconto);
                EXPECT_TRUE(d.DBGrid3->Enabled());
                EXPECT_FALSE(d.DBGrid3->ReadOnly());
                d.Q_Desconto_Nota->FieldByName("DESCRICAO_TIPO")->SetValue(QLatin1String(tipo));
                d.Q_Desconto_Nota->FieldByName("VALOR")->SetValue(valor);
                d.Q_Desconto_Nota->Post();
            }
            gui::click(*d.B_Grava);
        });
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
        EXPECT_EQ(rows("SELECT TIPO, VALOR FROM NORIX_MAT.NOTA_SAIDA_DESCONTO ORDER BY VALOR"), (Rows{{"PR", 20}, {"ES", 50}}));
        EXPECT_DOUBLE_EQ(coluna(c.nota, "VALOR_TOTAL").toDouble(), c.total);
    }
}

// A discount that cannot be deleted says why, and stays.
TEST_F(DetalheFaturado, AFailedDiscountDeleteIsReported)
{
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_DESCONTO (ID_NOTA_SAIDA_DESCONTO, SEQUENCIAL_NOTA_SAIDA, TIPO, VALOR) "
         "VALUES (1, 7907, 'PR', 15)");
    exec("UPDATE NORIX_VEN.ROMANEIO SET DISTRIBUIR = 'C' WHERE SEQUENCIAL_ROMANEIO = 9703");
    commit();
    modifica(9703, 7907, [&](TF_Faturamento_Nota_Saida& d) {
        d.PageControl1->ClickTab(d.TabValores);
        d.Upd_Desconto_Nota->DeleteSQL.SetText(QStringLiteral("DELETE FROM NORIX_MAT.TABELA_QUE_NAO_EXISTE"));
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.b_exclui_desconto);
        EXPECT_EQ(d.Q_Desconto_Nota->RecordCount(), 1);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA_DESCONTO").toInt(), 1);
}

// Titles generated from a condition of two instalments, numbered after the invoice; the next one
// typed by hand for the meat packer takes the next number.
TEST_F(DetalheFaturado, TitlesAreGeneratedAndTypedWithTheInvoiceNumber)
{
    modifica(9701, 7901, [&](TF_Faturamento_Nota_Saida& d) {
        d.PageControl1->ClickTab(d.TabTitulos);
        EXPECT_TRUE(d.b_GerarTitulo->Enabled());
        user.expectMessage("Agente de Vendas deve ser informado!");
        gui::click(*d.b_GerarTitulo);
        gui::typeAndLeave(*d.Edit2, QStringLiteral("9701"));
        gui::typeAndLeave(*d.Edit1, QStringLiteral("2"));
        EXPECT_EQ(d.Label24->Caption(), "Carteira");
        gui::typeAndLeave(*d.Edit3, QStringLiteral("3060"));
        EXPECT_EQ(d.Label27->Caption(), "30/60 dias");
        gui::click(*d.b_GerarTitulo);
        EXPECT_EQ(d.Q_Titulos->RecordCount(), 2);
        EXPECT_FALSE(d.b_GerarTitulo->Enabled());

        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            auto& t = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
            EXPECT_FALSE(t.B_Novo->Visible());
            gui::typeAndLeave(*t.DBDate_VencimentoOriginal, core::DateToStr(core::TDateTime(core::Date().value + 90)));
            gui::click(*t.B_Grava);
            EXPECT_TRUE(t.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.b_adicionartitulo);
        gui::savePicture(d, notatest::foto(QStringLiteral("faturamento_titulos.png")));
        EXPECT_EQ(d.Q_Titulos->RecordCount(), 3);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(rows("SELECT T.NUMERO_TITULO, T.VALOR, R.SEQUENCIAL_PEDIDO FROM NORIX_FIN.TITULO_RECEBER T "
                   "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                   "WHERE R.SEQUENCIAL_NOTA_SAIDA = 7901 ORDER BY T.NUMERO_TITULO"),
              (Rows{{"501-1", 625, 4971}, {"501-2", 625, 4971}, {"501-3", 1250, 4971}}));
}

// Issued on Thursday 29/01/2026 at 10:00 at "30/60 dias": the first term ends on Saturday 28/02, so
// that title falls due on Monday 02/03; the second ends on Monday 30/03 and keeps the issue's time.
// Each keeps its term's end as the original due date.
TEST_F(DetalheFaturado, ATitleWhoseTermEndsOnAWeekendFallsDueOnTheNextBusinessDay)
{
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET DATA_EMISSAO = DATE '2026-01-29' + 10 / 24 WHERE SEQUENCIAL_NOTA_SAIDA = 7901");
    commit();
    modifica(9701, 7901, [&](TF_Faturamento_Nota_Saida& d) {
        geraTitulosEmCarteira3060(d);
        EXPECT_EQ(d.Q_Titulos->RecordCount(), 2);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(rows("SELECT T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO_ORIGINAL, 'DD/MM/YYYY HH24:MI'), "
                   "TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY HH24:MI') FROM NORIX_FIN.TITULO_RECEBER T "
                   "WHERE T.SEQUENCIAL_NOTA_SAIDA = 7901 ORDER BY T.NUMERO_TITULO"),
              (Rows{{"501-1", "28/02/2026 10:00", "02/03/2026 00:00"}, {"501-2", "30/03/2026 10:00", "30/03/2026 10:00"}}));
}

// An item's price changed and the titles generated before the invoice is saved again: the titles
// divide the total the invoice is saved with.
TEST_F(DetalheFaturado, TitlesGeneratedAfterAnItemChangeDivideTheNewTotal)
{
    modifica(9701, 7901, [&](TF_Faturamento_Nota_Saida& d) {
        ASSERT_TRUE(d.Q_Item_Saida->Locate("ID_ITEM_SAIDA_PRODUTO", 97901));
        user.onModal("TF_Faturamento_Nota_Saida_Item", [&](ui::TForm& f) {
            auto& i = static_cast<TF_Faturamento_Nota_Saida_Item&>(f);
            gui::typeAndLeave(*i.DBEdit4, QStringLiteral("5,5"));
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrYes);
            gui::click(*i.B_Sair);
            EXPECT_TRUE(i.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.B_Modifica);
        geraTitulosEmCarteira3060(d);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(coluna(7901, "VALOR_TOTAL").toDouble(), 1375);
    EXPECT_EQ(rows("SELECT T.NUMERO_TITULO, T.VALOR FROM NORIX_FIN.TITULO_RECEBER T "
                   "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                   "WHERE R.SEQUENCIAL_NOTA_SAIDA = 7901 ORDER BY T.NUMERO_TITULO"),
              (Rows{{"501-1", 687.5}, {"501-2", 687.5}}));
}

} // namespace

namespace {

// Pages sent to the printer, kept as their texts.
class SpoolerNotas : public rpt::TPrintSpooler {
public:
    SpoolerNotas() : anterior_(rpt::SetSpooler(this)) {}
    ~SpoolerNotas() override { rpt::SetSpooler(anterior_); }
    void PrintPages(const rpt::TPreparedReport& pages, const rpt::TPrintTarget&, const QString&) override
    {
        for (const rpt::TPreparedPage& p : pages)
            textos << p.Texts().join(u'\n');
    }
    QStringList textos;

private:
    rpt::TPrintSpooler* anterior_;
};

class ImpressaoFaturada : public NotasFaturadas {
protected:
    void TearDown() override
    {
        RotinasImpressaoNotaFaturada().Remove(QStringLiteral("IMPRIME_NOTA_TESTE"));
        NotasFaturadas::TearDown();
    }
    QVariantList listaZero()
    {
        QVariantList v;
        for (const QVariantList& r : rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO"))
            v << r[0];
        return v;
    }
};

// The selection skips cancelled invoices; the configured routine receives the rest in key list 0
// and as the key text, and without a routine of that name the print says it could not run.
TEST_F(ImpressaoFaturada, TheNotaFiscalPrintTakesTheSelectedOpenInvoices)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX.CONFIG_NORIX SET CONTROLA_FORMULARIO = 0, IMPRIME_NOTA_SAIDA = 'IMPRIME_NOTA_TESTE'");
    commit();
    QString recebidas;
    QVariantList chaveZero;
    RotinasImpressaoNotaFaturada().Registra(QStringLiteral("IMPRIME_NOTA_TESTE"), [&](TF_Nota_Faturada& l) {
        recebidas = l.clausula_in;
        chaveZero = listaZero();
    });
    auto& l = abre(9701);
    seleciona({7903, 7902, 7901});
    ASSERT_TRUE(l.b_imprime_nota->Enabled());
    gui::click(*l.b_imprime_nota);
    EXPECT_EQ(recebidas, "7902,7901");
    EXPECT_EQ(chaveZero, (QVariantList{7901, 7902}));

    RotinasImpressaoNotaFaturada().Remove(QStringLiteral("IMPRIME_NOTA_TESTE"));
    seleciona({7901});
    user.expectMessage("Não foi possível executar a impressão da(s) nota(s)!").withType(ui::mtError);
    gui::click(*l.b_imprime_nota);
    user.verify();
    // The duplicata print leaves cancelled invoices out too.
    seleciona({7903, 7901});
    user.expectMessage("Não foi possível executar a impressão da(s) duplicata(s)!").withType(ui::mtError);
    gui::click(*l.b_imprime_duplicata);
    user.verify();
    EXPECT_EQ(listaZero(), (QVariantList{7901}));
    EXPECT_EQ(l.clausula_in, "7901");
}

// More invoices than the export's 200 are refused before the form number is asked or anything
// is written.
TEST_F(ImpressaoFaturada, MoreThanTwoHundredInvoicesAreRefusedBeforeAnything)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 2 WHERE CODIGO_EMPRESA = 2");
    for (int i = 0; i < 201; ++i)
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, SITUACAO, "
             "CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, ORIGEM) "
             "VALUES (:1, 2, :2, 'NF', '1', 'G', 9702, 4973, 9701, 9701, 10, 'F')",
             {8000 + i, 600 + i});
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 1)");
    commit();
    auto& l = abre(9701);
    gui::click(*l.b_Selecionar);
    user.expectMessage("A exportação NF-e aceita até 200 notas por vez; foram selecionadas 203.").withType(ui::mtWarning);
    gui::click(*l.b_imprime_nota);
    user.verify();
    EXPECT_EQ(listaZero(), (QVariantList{1}));
    EXPECT_EQ(user.history().size(), 1u);
}

// With paper forms controlled the first number is asked: the proposal is the next of the series,
// another number is confirmed, and a number already printed is refused.
TEST_F(ImpressaoFaturada, TheFirstFormNumberIsProposedConfirmedAndChecked)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 2");
    commit();
    const int proximo = value("SELECT MAX(NOTA_SAIDA) + 1 FROM NORIX_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = 2 AND SERIE = '1' "
                              "AND ESPECIE = 'NF'").toInt();
    const auto imprime = [&](const QString& numero) {
        auto& l = abre(9701);
        seleciona({7901});
        user.onModal("TF_Numero_Nota", [&](ui::TForm& f) {
            auto& n = static_cast<TF_Numero_Nota&>(f);
            EXPECT_EQ(n.Caption(), "Formulário Inicial");
            EXPECT_EQ(n.CurrencyEdit1->Value(), proximo);
            n.CurrencyEdit1->SetValue(numero.toDouble());
            gui::click(*n.B_OK);
            return ui::mrOk;
        });
        gui::click(*l.b_imprime_nota);
    };
    user.expectMessage(QStringLiteral("A última Nota de Saída impressa foi a %1\rConfirma a Impressão da Nota de número: 502?")
                           .arg(proximo))
        .answer(ui::mrYes);
    user.expectMessage(" Já existe uma Nota impressa com este mesmo número!").withType(ui::mtError);
    imprime(QStringLiteral("502"));
    user.verify();
    user.expectMessage("Não foi possível executar a impressão da(s) nota(s)!");
    imprime(QString::number(proximo));
    user.verify();
}

// An order whose titles do not add up to its invoice: the user may go on, or with the
// parameter set only stop.
TEST_F(ImpressaoFaturada, TheValueCheckStopsWhenTheTitlesDoNotAddUp)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX.CONFIG_NORIX SET CONTROLA_FORMULARIO = 0");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 3000 WHERE SEQUENCIAL_TITULO_RECEBER = 9190");
    commit();
    for (int trava : {0, 1}) {
        SCOPED_TRACE(trava);
        exec("UPDATE NORIX_VEN.PARAMETROS SET TRAVAR_FAT_VALOR_DIVERGENTE = :1 WHERE CODIGO_EMPRESA = 2", {trava});
        commit();
        auto& l = abre(9701);
        seleciona({7902});
        user.onModal("TF_Faturamento_Mensagem", [&](ui::TForm& f) {
            auto& m = static_cast<TF_Faturamento_Mensagem&>(f);
            EXPECT_EQ(m.Label1->Caption(), "O Valor do Pedido 4972 (R$ 3.480,50) não confere ");
            EXPECT_EQ(m.Label2->Caption(), trava ? "com o valor do Título (R$ 3.000,00)!"
                                                 : "com o valor do Título (R$ 3.000,00)! Deseja continuar?");
            EXPECT_EQ(m.BitBtn3->Visible(), !trava);
            EXPECT_EQ(m.BitBtn2->Caption(), trava ? "&Sair" : "&Não");
            gui::click(trava ? *m.BitBtn2 : *m.BitBtn3);
            return ui::mrNone;
        });
        if (!trava)
            user.expectMessage("Não foi possível executar a impressão da(s) nota(s)!");
        gui::click(*l.b_imprime_nota);
        user.verify();
    }
}

// On the demo database as it comes, "Nota Fiscal" on a generated invoice of the meat packer's
// load writes it into the NF-e text file: issuer, recipient, item and tax line, read back from the
// file and from the copy kept for the invoice.
TEST_F(ImpressaoFaturada, TheNFeExportWritesTheSelectedInvoiceIntoTheFile)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 2, TIPO_EMISSOR = 2, "
         "IMPRIME_DANFE_CONFERENCIA = 0, PASTA_DESTINO_NFE = :1 WHERE CODIGO_EMPRESA = 2",
         {pasta.path()});
    exec("UPDATE NORIX.CONFIG_NORIX SET CONTROLA_FORMULARIO = 0");
    commit();
    auto& l = abre(9701);
    seleciona({7901});
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!")).withType(ui::mtInformation);
    // Homologation prints the form as well; the demo names no print routine.
    user.expectMessage("Não foi possível executar a impressão da(s) nota(s)!");
    gui::click(*l.b_imprime_nota);
    user.verify();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();

    const QStringList nomes = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(nomes.size(), 1);
    EXPECT_TRUE(nomes.first().startsWith(QStringLiteral("NFe_501-501_"))) << nomes.first().toStdString();
    EXPECT_TRUE(nomes.first().endsWith(QStringLiteral("(Romaneio_9701).txt"))) << nomes.first().toStdString();
    QFile arquivo(QDir(pasta.path()).filePath(nomes.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    EXPECT_TRUE(bytes.startsWith("NOTA FISCAL|1|\r")) << bytes.left(40).toStdString();
    EXPECT_EQ(leitor_nfe::problemas(bytes), QStringList{});
    QStringList linhas;
    for (const leitor_nfe::Registro& r : leitor_nfe::registros(bytes))
        linhas << r.id + QLatin1Char('|') + r.campos.join(u'|');
    const auto tem = [&](const char* texto) {
        return linhas.filter(QString::fromUtf8(texto)).size();
    };
    // The recipient and the item lose their accents in the file.
    for (const char* esperado : {"Frigorifico Exemplo S.A.", "Acougue Central Ltda", "Carne bovina traseiro", "1250.00"})
        EXPECT_GT(tem(esperado), 0) << esperado << "\n" << linhas.join(u'\n').toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE WHERE SEQUENCIAL_NOTA_SAIDA = 7901").toInt(), 1);
}

// In production an invoice whose category issues a document without fiscal validity is not
// exported: its document is previewed, and printing it marks the invoice printed.
TEST_F(ImpressaoFaturada, TheDocumentWithoutFiscalValidityIsPreviewedAndPrinted)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 1, TIPO_EMISSOR = 0 "
         "WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET GERA_DOC_SEM_VALIDADE_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9701");
    exec("UPDATE NORIX.CONFIG_NORIX SET CONTROLA_FORMULARIO = 0");
    exec("UPDATE NORIX_FIS.EMPRESA SET ENDERECO = 'Rua do Frigorífico', NUMERO = '10', BAIRRO = 'Centro', CEP = '85800-000', "
         "CIDADE = 'Cascavel' WHERE CODIGO_EMPRESA = 2");
    commit();
    SpoolerNotas spooler;
    auto& l = abre(9701);
    seleciona({7901});
    bool previa = false;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        previa = true;
        const rpt::TPreparedReport& paginas = l.ppReport_Doc->Prepare();
        EXPECT_EQ(paginas.size(), 1u);
        const QString texto = paginas.empty() ? QString() : paginas.front().Texts().join(u'\n');
        for (const char* esperado : {"Frigorífico Exemplo S.A.", "00000501", "Açougue Central Ltda", "Carne bovina traseiro",
                                     "Transportes Boiadeiro Ltda", "Valor Total de Produtos"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
        gui::savePicture(f, notatest::foto(QStringLiteral("documento_sem_validade.png")));
        l.ppReport_Doc->PrintTo(QString());
        return ui::mrOk;
    });
    gui::click(*l.b_imprime_nota);
    EXPECT_TRUE(previa);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(spooler.textos.size(), 1);
    EXPECT_EQ(coluna(7901, "SITUACAO").toString(), "I");
}

} // namespace

namespace {

using Receituarios = NotasFaturadas;

// The agricultural store's invoices get their prescriptions issued once, for the agronomist
// chosen; the page lays the prescription out on the 66 x 166 form, a long line of "Manejo" as two
// and at most 11 of its lines, and the user is told which prescription lost text.
TEST_F(Receituarios, PrescriptionsAreIssuedOnceAndPrintedOnTheForm)
{
    QStringList manejo;
    manejo << QString(130, u'M');
    for (int i = 2; i <= 12; ++i)
        manejo << QStringLiteral("Linha %1 do manejo").arg(i);
    // No "Recomendacao": the long first line pushes the eleventh line of "Manejo" onto line 37.
    exec("UPDATE NORIX_AGR.RECEITUARIO SET MANEJO = :1, RECOMENDACAO = NULL", {manejo.join(u'\n')});
    commit();
    support::RecordingMatrixQueue fila;
    const auto emite = [&](bool pesquisa) {
        auto& l = abre(9702);
        seleciona({7906, 7905});
        EXPECT_TRUE(l.b_receituario->Visible());
        if (pesquisa)
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), 1));
                return ui::mrOk;
            });
        user.onModal("TF_Receituarios", [&](ui::TForm& f) {
            auto& r = static_cast<TF_Receituarios&>(f);
            EXPECT_EQ(r.Q_ReceituarioB->RecordCount(), 1);
            EXPECT_EQ(r.Q_ReceituarioB->FieldByName("PRODUTO")->AsString(), "00009702 - Herbicida seletivo 5 L");
            gui::click(*r.btSelecionaTodos);
            user.expectPrinter().answer(QStringLiteral("Matricial"));
            user.expectMessageContaining("não coube no formulário dos receituários: 1.").withType(ui::mtWarning);
            gui::click(*r.b_imprimir);
            return ui::mrOk;
        });
        gui::click(*l.b_receituario);
        user.verify();
    };
    emite(true);
    emite(false);   // a second run shows them again: nothing issued twice, no agronomist asked
    EXPECT_EQ(rows("SELECT NUMERO_RECEITA, ID_ITEM_SAIDA_PRODUTO, ID_AGRONOMO_ART FROM NORIX_AGR.EMISSAO_RECEITUARIO"),
              (Rows{{1, 97905, 1}}));
    ASSERT_EQ(fila.jobs.size(), 2u);
    const QStringList pagina = lista->RDReceituario->Texto(1);
    ASSERT_EQ(pagina.size(), 66);
    const auto em = [&](int linha, int coluna, const QString& texto) {
        EXPECT_EQ(pagina[linha - 1].mid(coluna - 1, texto.size()), texto) << linha << ":" << coluna;
    };
    em(5, 49, QStringLiteral("       1"));
    em(5, 70, QStringLiteral("  2026001234"));
    em(8, 5, QStringLiteral("Fazenda Santa Rita"));
    em(10, 60, QStringLiteral("Nota Fiscal Nr. 801"));
    em(11, 5, QStringLiteral("Fazenda Santa Rita / Estrada do Lajeado, km 12 - Cascavel"));
    em(14, 5, QStringLiteral("Soja"));
    em(14, 30, QStringLiteral("Buva"));
    em(18, 50, QStringLiteral("2,000 L/HA"));
    em(21, 71, QStringLiteral("12,0000"));
    em(26, 5, QString(125, u'M'));
    EXPECT_EQ(pagina[26], QStringLiteral("    MMMMM"));
    em(28, 5, QStringLiteral("Linha 2 do manejo"));
    em(52, 26, QStringLiteral("Eng. Agr. Marcos Lavoura"));
    em(56, 32, QStringLiteral("123.456.789-00"));
    // Eleven lines of "Manejo" (the first took two): the twelfth is not on the page.
    em(37, 5, QStringLiteral("Linha 11 do manejo"));
    EXPECT_FALSE(pagina.join(u'\n').contains(QStringLiteral("Linha 12 do manejo")));
}

// Printed to a file from the printer choice, the prescriptions are a PDF of the same page.
TEST_F(Receituarios, PrintedToAFileTheyAreAPdfOfTheirPages)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("receituarios.pdf"));
    auto& l = abre(9702);
    seleciona({7906, 7905});
    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
        EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), 1));
        return ui::mrOk;
    });
    user.onModal("TF_Receituarios", [&](ui::TForm& f) {
        auto& r = static_cast<TF_Receituarios&>(f);
        gui::click(*r.btSelecionaTodos);
        user.expectPrinter().toFile(arquivo);
        gui::click(*r.b_imprimir);
        return ui::mrOk;
    });
    gui::click(*l.b_receituario);
    QFile pdf(arquivo);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const QString texto = support::textoDoPdf(arquivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("Nota Fiscal Nr. 801"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Eng. Agr. Marcos Lavoura"))) << texto.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Receituarios, ACancelledInvoiceIssuesNoPrescriptionAndProductsWithoutCultureAreNamed)
{
    exec("UPDATE NORIX_VEN.ITEM_PEDIDO SET ID_CULTURA = NULL WHERE SEQUENCIAL_ITEM_PEDIDO = 49741");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA = 7906");
    commit();
    auto& l = abre(9702);
    seleciona({7906, 7905});
    user.expectMessage("As receitas para os produtos 9702 não foram geradas porque não possuem culturas no cadastro de "
                       "pedidos !");
    user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) { return ui::mrCancel; });
    user.onModal("TF_Receituarios", [&](ui::TForm& f) {
        EXPECT_TRUE(static_cast<TF_Receituarios&>(f).Q_ReceituarioB->IsEmpty());
        return ui::mrOk;
    });
    gui::click(*l.b_receituario);
    user.verify();
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_AGR.EMISSAO_RECEITUARIO").toInt(), 0);
}

} // namespace

namespace {

class BoletosRomaneio : public NotasFaturadas {
protected:
    // The boletos of species 1 at company 2's Bradesco account are homologated.
    void preenche() override
    {
        NotasFaturadas::preenche();
        exec("INSERT INTO NORIX_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, VERSAO_PATCH, HOMOLOGADO) "
             "VALUES (1, 2372, '1.0', 1)");
    }
    // A boleto title of order 4971 related to the order only (invoice 0), of customer `cliente`.
    void tituloDoPedido(int cliente)
    {
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
             "ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, "
             "DATA_VENCIMENTO, VALOR, CODIGO_INDICE) VALUES (9192, 2, 2, 1, 237, 2372, '501-1', :1, TRUNC(SYSDATE), "
             "TRUNC(SYSDATE) + 30, 1250, 1)", {cliente});
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
             "SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (9192, 9192, 0, 4971)");
        commit();
    }
    // The print window as the list's "Boleto" opens it.
    void boletos(TF_Nota_Faturada& l, const std::function<void(TF_Nota_Faturada_Detalhe_Impressao&)>& age)
    {
        bool aberta = false;
        user.onModal("TF_Nota_Faturada_Detalhe_Impressao", [&](ui::TForm& f) {
            aberta = true;
            auto& w = static_cast<TF_Nota_Faturada_Detalhe_Impressao&>(f);
            EXPECT_EQ(w.Tipo(), TF_Nota_Faturada_Detalhe_Impressao::NotaRomaneio);
            age(w);
            gui::click(*w.b_Sair);
            return ui::mrNone;
        });
        l.Boleto1->Click();
        EXPECT_TRUE(aberta);
    }
    static QStringList notas(TF_Nota_Faturada_Detalhe_Impressao& w)
    {
        QStringList v;
        for (w.Q_Nota->First(); !w.Q_Nota->Eof(); w.Q_Nota->Next())
            v << w.Q_Nota->FieldByName("NOTA_SAIDA")->AsString() + u' ' + w.Q_Nota->FieldByName("RAZAO_SOCIAL")->AsString();
        w.Q_Nota->First();
        return v;
    }
};

// The load's invoices with open boleto titles: the one related by invoice and the one related by
// its order only; laser boletos for both, each with the bank's next nosso número, in one file.
TEST_F(BoletosRomaneio, TheLoadsBoletosArePrintedByLaserFromTheList)
{
    tituloDoPedido(9701);
    auto& l = abre(9701);
    ASSERT_TRUE(l.b_imprime_boleto->Visible());
    QString unido;
    boletos(l, [&](TF_Nota_Faturada_Detalhe_Impressao& w) {
        // The cancelled 503 of the same order as 502 has no title of its own: not listed.
        EXPECT_EQ(notas(w), (QStringList{"501 Açougue Central Ltda", "502 Supermercado Bom Preço S.A."}));
        EXPECT_TRUE(w.B_ImpressaoLaser->Visible());
        EXPECT_FALSE(w.b_imprime->Enabled());
        EXPECT_FALSE(w.AdrockDateTimeEdit1->Enabled());
        EXPECT_EQ(w.CurrencyEdit1->Text(), "237");
        EXPECT_EQ(w.DBGrid1->SelectedRows().Count(), 2);
        gui::savePicture(w, notatest::foto(QStringLiteral("notas_faturadas_boletos.png")));
        user.expectPrintDocumentContaining("Merge.pdf");
        gui::click(*w.B_ImpressaoLaser);
        ASSERT_NE(w.Motor(), nullptr);
        unido = support::textoDoPdf(w.Motor()->ArquivoUnido());
    });
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER "
                   "WHERE SEQUENCIAL_TITULO_RECEBER IN (9190, 9192) ORDER BY 1"),
              (Rows{{9190, "4101"}, {9192, "4102"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (9190, 9192)").toInt(), 2);
    for (const char* texto : {"3.480,50", "1.250,00", "Supermercado Bom Preço", "Açougue Central"})
        EXPECT_TRUE(unido.contains(QString::fromUtf8(texto), Qt::CaseInsensitive)) << texto << unido.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A load with cattle-dealer orders names the invoice's customer, not the title's; an order of the
// load priced by an index asks the base date; only the invoices chosen print.
TEST_F(BoletosRomaneio, TheCustomerFollowsTheCattleDealerRuleAndTheSelectionIsPrinted)
{
    tituloDoPedido(9704);
    exec("INSERT INTO NORIX_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, DESCRICAO, CODIGO_INDICE) VALUES (9701, 'Em dólar', 2)");
    exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_TABELA_PRECO = 9701 WHERE SEQUENCIAL_PEDIDO = 4971");
    commit();
    for (double marchant : {0.0, 1.0}) {
        SCOPED_TRACE(marchant);
        auto& l = abre(9701);
        contexto.marchant = marchant;
        boletos(l, [&](TF_Nota_Faturada_Detalhe_Impressao& w) {
            EXPECT_EQ(notas(w).value(0), marchant > 0 ? "501 Açougue Central Ltda" : "501 Metalúrgica Norte Ltda");
            EXPECT_TRUE(w.AdrockDateTimeEdit1->Enabled());
            EXPECT_EQ(w.AdrockDateTimeEdit1->Date().value, core::Date().value);
        });
    }
    auto& l = abre(9701);
    boletos(l, [&](TF_Nota_Faturada_Detalhe_Impressao& w) {
        w.DBGrid1->SelectedRows().Clear();
        ASSERT_TRUE(w.Q_Nota->Locate("SEQUENCIAL_NOTA_SAIDA", 7901));
        w.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        user.expectPrintDocumentContaining("Merge.pdf");
        gui::click(*w.B_ImpressaoLaser);
    });
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER "
                   "WHERE SEQUENCIAL_TITULO_RECEBER IN (9190, 9192) ORDER BY 1"),
              (Rows{{9190, QVariant()}, {9192, "4101"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace

namespace {

using OrdemEntrega = NotasFaturadas;

// The agricultural store's delivery order: the load's generated and printed invoices, the farm as
// the delivery place with its itinerary, the driver typed on the load, the item's boxes as its
// volumes and the receipt dated in words; a load with nothing to deliver says so.
TEST_F(OrdemEntrega, TheLoadsDeliveryOrderIsPreviewedWithItsItemsAndReceipt)
{
    EXPECT_FALSE(abre(9701).b_ordem_entrega->Visible());
    for (auto [id, caixa] : {std::pair{97401, "0007"}, {97402, "0003"}})
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, QUANTIDADE) "
             "VALUES (:1, 49741, :2, 6)", {id, QString::fromLatin1(caixa)});
    commit();
    auto& l = abre(9702);
    ASSERT_TRUE(l.b_ordem_entrega->Visible());
    QString texto;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        const rpt::TPreparedReport& paginas = l.RP_Ordem_Carregamento->Prepare();
        EXPECT_EQ(paginas.size(), 1u);
        texto = paginas.empty() ? QString() : paginas.front().Texts().join(u'\n');
        gui::savePicture(f, notatest::foto(QStringLiteral("ordem_entrega.png")));
        return ui::mrOk;
    });
    gui::click(*l.b_ordem_entrega);
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO"), (Rows{{7905}, {7906}}));
    const QDate hoje = QDate::currentDate();
    const QString extenso = QStringLiteral("Cascavel, %1 de %2 de %3").arg(hoje.day()).arg(Rotinas::MesExtenso(hoje.month())).arg(hoje.year());
    for (const QString& esperado :
         {QStringLiteral("Ordem de Entrega"), QStringLiteral("9.702"), QStringLiteral("Agropecuária Exemplo Ltda"),
          QStringLiteral("Fazenda Santa Rita"), QStringLiteral("Estrada do Lajeado, km 12"), QStringLiteral("Após a ponte, à esquerda"),
          QStringLiteral("Carlos Entregador"), QStringLiteral("AGR3B12"), QStringLiteral("801"),
          QStringLiteral("Herbicida seletivo 5 L"), QStringLiteral("0003, 0007"),
          QStringLiteral("Declaro para os devidos fins, que retirei os produtos acima discriminados em perfeito estado e "
                         "condições de uso."),
          extenso, QStringLiteral("Responsável pela Entrega")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("802")));   // the printed 802 has no items

    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_ROMANEIO = 9702");
    commit();
    user.expectMessage("Não há ordens de entrega a serem impressas !").withType(ui::mtInformation);
    gui::click(*l.b_ordem_entrega);
    user.verify();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
