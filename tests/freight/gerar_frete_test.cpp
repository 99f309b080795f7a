// Freight bills from a load's invoices on the host's demo database (load 9701 of the meat packer):
// "Gerar Frete" by a price of the table and by the orders' own freight, and "Editar CTRC" opening
// the load's bills, each read back from the database.
#include <QCoreApplication>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_GerarFrete.h"
#include "freight/U_Nota_Faturada_CTRC.h"
#include "host/DemoDatabase.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/freight/fretes_fixture.h"

namespace {

using namespace fretetest;

class Romaneio : public TContextoRomaneio {
public:
    QVariant SequencialRomaneio() const override { return 9701; }
    QVariant CodigoEmpresa() const override { return 2; }
    double Marchant() const override { return 0; }
    QString Distribuir() const override { return {}; }
    QVariant EmpresaSelecionada() const override { return 2; }
    bool BloqueiaAdicao() const override { return false; }
    QString Frete() const override { return frete; }
    QString frete;
};

class GerarFrete : public FretesDemoTest {
protected:
    void SetUp() override
    {
        FretesDemoTest::SetUp();
        notas.reset(CriaNotas());
    }
    void TearDown() override
    {
        notas.reset();
        FretesDemoTest::TearDown();
    }
    // The load's invoices as its list holds them, and the ones the user selected.
    db::TQuery* CriaNotas()
    {
        auto* q = new db::TQuery(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, CODIGO_EMPRESA FROM NORIX_MAT.NOTA_SAIDA "
                                      "WHERE SEQUENCIAL_ROMANEIO = 9701 ORDER BY 1"));
        q->Open();
        return q;
    }
    std::vector<db::TBookmark> marcas(std::initializer_list<int> ids)
    {
        std::vector<db::TBookmark> out;
        for (int id : ids) {
            EXPECT_TRUE(notas->Locate("SEQUENCIAL_NOTA_SAIDA", id));
            out.push_back(notas->GetBookmark());
        }
        return out;
    }
    std::unique_ptr<db::TQuery> notas;
    Romaneio romaneio;
};

// A price of the table for two invoices: their weights add up, the package makes a bill for each
// with the weight shared out at the price per tonne, and the bill list shows them.
TEST_F(GerarFrete, ByAPriceOfTheTableEachInvoiceGetsItsBill)
{
    exec("UPDATE NORIX_VEN.ITEM_SAIDA_PRODUTO SET PESO = 600 WHERE SEQUENCIAL_NOTA_SAIDA = 7901");
    exec("UPDATE NORIX_VEN.ITEM_SAIDA_PRODUTO SET PESO = 400 WHERE SEQUENCIAL_NOTA_SAIDA = 7902");
    exec("UPDATE NORIX_VEN.TRANSPORTADORA SET ACEITA_OBS_SUBCONTRATO = 1 WHERE SEQUENCIAL_TRANSPORTADORA = 9701");
    core::Owned<TF_GerarFrete> g(core::Create<TF_GerarFrete>(nullptr, notas.get(), marcas({7901, 7902}), romaneio));
    int listas = 0;
    user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
        ++listas;
        auto& l = static_cast<TF_Fretes_CTRC&>(f);
        EXPECT_EQ(l.Q_Fretes->RecordCount(), 3);   // the two new bills and the demo's pending one
        l.Close();
        return ui::mrNone;
    });
    user.onModal(g.get(), [&](ui::TForm&) {
        EXPECT_TRUE(g->GroupManual->Visible());
        EXPECT_FALSE(g->GroupAutomatico->Visible());
        EXPECT_EQ(g->ClientHeight(), 536 - g->GroupAutomatico->Height());
        EXPECT_LE(g->Memo_Observacao->Top() + g->Memo_Observacao->Height(), g->Memo_Observacao->Parent()->ClientHeight());
        EXPECT_EQ(g->Edit_PesoNotas->Text(), "1000,000");
        EXPECT_EQ(g->Edit_ConsiderarPeso->Text(), "1000,000");
        EXPECT_EQ(g->RadioQuemPaga->ItemIndex(), 1);   // the load's freight is not paid
        gui::typeAndLeave(*g->Edit_Remetente, "9611");
        EXPECT_EQ(g->LabelRemetente->Caption(), QStringLiteral("Frigorífico Exemplo S.A."));
        gui::typeAndLeave(*g->Edit_Preco, "1");
        EXPECT_EQ(g->Edit_ValorTonelada->Text(), "80,00");
        EXPECT_EQ(g->LabelTipoFrete->Caption(), "CARNE");
        gui::typeAndLeave(*g->Edit_Natureza, "1");
        gui::typeAndLeave(*g->Edit_Transportadora, "9701");
        EXPECT_EQ(g->LabelTransportadora->Caption(), "Transportes Boiadeiro Ltda");
        gui::click(*g->b_observacao_transporte);
        EXPECT_TRUE(g->Memo_Observacao->Text().startsWith("TRANSPORTE SUBCONTRATADO COM Transportes Boiadeiro Ltda, "
                                                          "PROPRIETARIA DO VEICULO MARCA "));
        gui::click(*g->B_Gerar);
        return ui::mrNone;
    });
    g->ShowModal();
    EXPECT_EQ(listas, 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, NUMERO_CTRC, SITUACAO, QUEMPAGA, ID_ENTIDADE_REMETENTE, PESO_FRETE, "
                   "VALOR_SUBTOTAL, ID_NATUREZA_CARGA, TRANSPORTADORA, NOTAS_MANIFESTO FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE SEQUENCIAL_ROMANEIO = 9701 ORDER BY 1"),
              (Rows{{7901, 102, "P", 1, 9611, 600, 48, 1, 9701, "501"}, {7902, 103, "P", 1, 9611, 400, 32, 1, 9701, "502"}}));
    // Each bill carries its invoice's goods: volumes, their kind, gross weight and value.
    EXPECT_EQ(rows("SELECT QTDE_VOLUMES, ESPECIE, PESO_FATURA, TOTAL_FATURA FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE SEQUENCIAL_ROMANEIO = 9701 ORDER BY SEQUENCIAL_NOTA_SAIDA"),
              (Rows{{10, "CAIXA", 250, 1250}, {24, "CAIXA", 580, 3480.5}}));
}

// A carrier left empty or not a number is asked for, by the generation and by the transport
// observation, before anything is written; the window stays open and generates once a carrier is typed.
TEST_F(GerarFrete, WithoutACarrierNumberItAsksForOneAndWritesNothing)
{
    exec("UPDATE NORIX_VEN.ITEM_SAIDA_PRODUTO SET PESO = 600 WHERE SEQUENCIAL_NOTA_SAIDA = 7901");
    core::Owned<TF_GerarFrete> g(core::Create<TF_GerarFrete>(nullptr, notas.get(), marcas({7901}), romaneio));
    int listas = 0;
    user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
        ++listas;
        static_cast<TF_Fretes_CTRC&>(f).Close();
        return ui::mrNone;
    });
    const Rows nada = rows("SELECT COUNT(*) FROM NORIX_PEC.FRETE_CTRC WHERE SEQUENCIAL_ROMANEIO = 9701");
    user.onModal(g.get(), [&](ui::TForm&) {
        gui::typeAndLeave(*g->Edit_Remetente, "9611");
        gui::typeAndLeave(*g->Edit_Preco, "1");
        gui::typeAndLeave(*g->Edit_Natureza, "1");
        for (const char* texto : {"", "  ", "abc"}) {
            gui::typeAndLeave(*g->Edit_Transportadora, texto);
            user.expectMessage("Informe a Transportadora!").withType(ui::mtWarning).withButtons({ui::mbOK}).answer(ui::mrOk);
            gui::click(*g->B_Gerar);
            user.expectMessage("Informe a Transportadora!").withType(ui::mtWarning).answer(ui::mrOk);
            gui::click(*g->b_observacao_transporte);
            user.verify();
            EXPECT_TRUE(g->Memo_Observacao->Text().isEmpty()) << texto;
            EXPECT_EQ(listas, 0) << texto;
            EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_PEC.FRETE_CTRC WHERE SEQUENCIAL_ROMANEIO = 9701"), nada) << texto;
            EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1"), (Rows{{0}})) << texto;
        }
        gui::typeAndLeave(*g->Edit_Transportadora, "9701");
        gui::click(*g->B_Gerar);
        return ui::mrNone;
    });
    g->ShowModal();
    EXPECT_EQ(listas, 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, TRANSPORTADORA, PESO_FRETE FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE SEQUENCIAL_ROMANEIO = 9701"),
              (Rows{{7901, 9701, 600}}));
}

// Without a sender the package generates nothing and says so, rather than opening the bill list
// as if the bills were made; the window stays open and generates once the sender is typed.
TEST_F(GerarFrete, WithoutASenderNothingIsGeneratedAndTheErrorSaysSo)
{
    core::Owned<TF_GerarFrete> g(core::Create<TF_GerarFrete>(nullptr, notas.get(), marcas({7901}), romaneio));
    int listas = 0;
    user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
        ++listas;
        static_cast<TF_Fretes_CTRC&>(f).Close();
        return ui::mrNone;
    });
    user.onModal(g.get(), [&](ui::TForm&) {
        gui::typeAndLeave(*g->Edit_Preco, "1");
        gui::typeAndLeave(*g->Edit_Natureza, "1");
        gui::typeAndLeave(*g->Edit_Transportadora, "9701");
        gui::click(*g->B_Gerar);
        EXPECT_EQ(listas, 0);
        EXPECT_FALSE(g->ModalEnded());
        EXPECT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.value(0).contains("Remetente do frete não cadastrado.")) << erros.join(" | ").toStdString();
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_PEC.FRETE_CTRC WHERE SEQUENCIAL_ROMANEIO = 9701"), (Rows{{0}}));
        erros.clear();
        gui::typeAndLeave(*g->Edit_Remetente, "9611");
        gui::click(*g->B_Gerar);
        return ui::mrNone;
    });
    g->ShowModal();
    EXPECT_EQ(listas, 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, ID_ENTIDADE_REMETENTE FROM NORIX_PEC.FRETE_CTRC WHERE SEQUENCIAL_ROMANEIO = 9701"),
              (Rows{{7901, 9611}}));
}

// Automatic freight takes the orders' gross weights and freight values, not the invoices' own.
TEST_F(GerarFrete, AutomaticFreightAddsUpTheOrders)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET CALCULA_FRETE_AUTOMATICO = 1 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX_VEN.PEDIDO SET VALOR_FRETE = 300 WHERE SEQUENCIAL_PEDIDO = 4971");
    exec("UPDATE NORIX_VEN.PEDIDO SET VALOR_FRETE = 200 WHERE SEQUENCIAL_PEDIDO = 4972");
    exec("DELETE FROM NORIX_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN "
         "(SELECT SEQUENCIAL_ITEM_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (4971, 4972))");
    exec("DELETE FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (4971, 4972)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, QUANTIDADE_PESO) VALUES (99701, 4971, 1000)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, QUANTIDADE_PESO) VALUES (99702, 4972, 500)");
    romaneio.frete = QStringLiteral("E");
    core::Owned<TF_GerarFrete> g(core::Create<TF_GerarFrete>(nullptr, notas.get(), marcas({7901, 7902}), romaneio));
    user.onModal(g.get(), [&](ui::TForm&) {
        EXPECT_FALSE(g->GroupManual->Visible());
        EXPECT_TRUE(g->GroupAutomatico->Visible());
        EXPECT_LE(g->Memo_Observacao->Top() + g->Memo_Observacao->Height(), g->Memo_Observacao->Parent()->ClientHeight());
        EXPECT_EQ(g->Edit_PesoNotas->Text(), "1500,000");
        EXPECT_EQ(g->Edit_ConsiderarPeso->Text(), "1500,000");
        EXPECT_EQ(g->Edit_ValorTonelada->Text(), "500,00");
        EXPECT_EQ(g->Edit_Transportadora->Text(), "9701");   // the load's carrier
        EXPECT_EQ(g->RadioQuemPaga->ItemIndex(), 0);
        g->Close();
        return ui::mrNone;
    });
    g->ShowModal();
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY 1"), (Rows{{4971}, {4972}}));
}

// The gross weight carries the tares: an item without batches its product's tare per unit
// invoiced; a batch its weighed tare, or the product's when none was weighed; a "CCO" product none.
TEST_F(GerarFrete, AutomaticFreightWeighsTheTares)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET CALCULA_FRETE_AUTOMATICO = 1 WHERE CODIGO_EMPRESA = 2");
    exec("DELETE FROM NORIX_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN "
         "(SELECT SEQUENCIAL_ITEM_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (4971, 4972))");
    exec("DELETE FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (4971, 4972)");
    exec("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, DESCRICAO, PESO) VALUES (1, 'CAIXA PAPELAO', 0.3)");
    // 0.5 kg x 2 packagings + 0.3 kg packaging + 0.2 kg production tare = 1.5 kg a unit.
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, EMBALAGEM_INDIVIDUAL, QUANTIDADE_EMBALAGEM, "
         "TARA_PRODUCAO, ID_EMBALAGEM) VALUES (99701, 'CORTE EMBALADO', 0.5, 2, 0.2, 1)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, EMBALAGEM_INDIVIDUAL, "
         "QUANTIDADE_EMBALAGEM, TARA_PRODUCAO, ID_EMBALAGEM) VALUES (99702, 'CARCACA', 'CCO', 0.5, 2, 0.2, 1)");
    exec("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, TARA_TOTAL) VALUES (99701, 4)");
    exec("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, TARA_TOTAL) VALUES (99702, 0)");
    const char* itens[] = {
        // 1000 kg + 10 units x 1.5 = 1015
        "INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE_PESO, "
        "QUANTIDADE_FATURAR) VALUES (99701, 4971, 99701, 1000, 10)",
        // batches 200 + 4 weighed and 300 + 1.5 of the product = 505.5
        "INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE_PESO, "
        "QUANTIDADE_FATURAR) VALUES (99702, 4972, 99701, 999, 2)",
        "INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO) VALUES (99701, 99702, 99701, 200)",
        "INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO) VALUES (99702, 99702, 99702, 300)",
        // "CCO": 50 kg, no tare for its 10 units
        "INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE_PESO, "
        "QUANTIDADE_FATURAR) VALUES (99703, 4972, 99702, 50, 10)",
    };
    for (const char* sql : itens)
        exec(QString::fromLatin1(sql));
    core::Owned<TF_GerarFrete> g(core::Create<TF_GerarFrete>(nullptr, notas.get(), marcas({7901, 7902}), romaneio));
    user.onModal(g.get(), [&](ui::TForm&) {
        EXPECT_EQ(g->Edit_PesoNotas->Text(), "1570,500");
        EXPECT_EQ(g->Edit_ConsiderarPeso->Text(), "1570,500");
        g->Close();
        return ui::mrNone;
    });
    g->ShowModal();
}

// "Opções" with "Gerar CTRC" opens "Gerar Frete" for the selected invoices; the load's freight
// paid by the sender reaches the generated bill.
TEST_F(GerarFrete, OptionsGenerateOpensGerarFreteAndItsBillIsSaved)
{
    exec("UPDATE NORIX_VEN.ITEM_SAIDA_PRODUTO SET PESO = 600 WHERE SEQUENCIAL_NOTA_SAIDA = 7901");
    romaneio.frete = QStringLiteral("E");
    core::Owned<TF_Nota_Faturada_CTRC> opcoes(core::Create<TF_Nota_Faturada_CTRC>(nullptr, notas.get(), marcas({7901}), romaneio));
    int gerar = 0, listas = 0;
    user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
        ++listas;
        static_cast<TF_Fretes_CTRC&>(f).Close();
        return ui::mrNone;
    });
    user.onModal("TF_GerarFrete", [&](ui::TForm& f) {
        ++gerar;
        auto& g = static_cast<TF_GerarFrete&>(f);
        EXPECT_EQ(g.Edit_PesoNotas->Text(), "600,000");
        EXPECT_EQ(g.RadioQuemPaga->ItemIndex(), 0);   // "Pago": the load's freight is paid
        gui::typeAndLeave(*g.Edit_Remetente, "9611");
        gui::typeAndLeave(*g.Edit_Preco, "1");
        gui::typeAndLeave(*g.Edit_Natureza, "1");
        gui::typeAndLeave(*g.Edit_Transportadora, "9701");
        gui::click(*g.B_Gerar);
        return ui::mrNone;
    });
    user.onModal(opcoes.get(), [&](ui::TForm&) {
        gui::click(*opcoes->RadioGroup1->Buttons(1));
        gui::click(*opcoes->SpeedButton2);
        return ui::mrNone;
    });
    opcoes->ShowModal();
    EXPECT_EQ(gerar, 1);
    EXPECT_EQ(listas, 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, QUEMPAGA, PESO_FRETE, VALOR_SUBTOTAL FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE SEQUENCIAL_ROMANEIO = 9701"),
              (Rows{{7901, 0, 600, 48}}));
}

// "Editar CTRC" opens the bill list on the load's own bills, every state ticked.
TEST_F(GerarFrete, EditingOpensTheLoadsBills)
{
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET SEQUENCIAL_ROMANEIO = 9701 WHERE ID_FRETE_CTRC = 9612");
    core::Owned<TF_Nota_Faturada_CTRC> opcoes(core::Create<TF_Nota_Faturada_CTRC>(nullptr, notas.get(), marcas({7901}), romaneio));
    EXPECT_EQ(opcoes->Caption(), "Opções");
    EXPECT_EQ(opcoes->RadioGroup1->ItemIndex(), 0);
    int listas = 0;
    user.onModal("TF_Fretes_CTRC", [&](ui::TForm& f) {
        ++listas;
        auto& l = static_cast<TF_Fretes_CTRC&>(f);
        EXPECT_TRUE(l.cbCancelados->Checked());
        EXPECT_EQ(l.DBLookupComboBox1->KeyValue().toInt(), 2);
        EXPECT_EQ(l.Q_Fretes->RecordCount(), 1);
        EXPECT_EQ(l.Q_Fretes->FieldByName("NUMERO_CTRC")->AsInteger(), 100);
        l.Close();
        return ui::mrNone;
    });
    user.onModal(opcoes.get(), [&](ui::TForm&) {
        gui::click(*opcoes->SpeedButton2);
        return ui::mrNone;
    });
    opcoes->ShowModal();
    EXPECT_EQ(listas, 1);
}

} // namespace
