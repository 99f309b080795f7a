// A new return on the host's demo database, the whole way through the buttons a user presses:
// create, link an invoice, change an item's quantity and tax, save, find it in the list with the
// totals the server computed, print it; every row is read back from the database.
#include "tests/returns/returns_fixture.h"

#include <QTemporaryDir>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "edoc/export/U_NFe_Msg.h"
#include "host/DemoDatabase.h"
#include "platform/report/Report.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"
#include "returns/U_Devolucao_Nota_Entrada_Impressao.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Tributacao.h"

namespace {

class Spooler : public rpt::TPrintSpooler {
public:
    void PrintPages(const rpt::TPreparedReport& pages, const QString&, const QString& title) override
    {
        titulos << title;
        for (const rpt::TPreparedPage& p : pages)
            textos << p.Texts();
    }
    QStringList titulos, textos;
};

class Demo : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        host::loadDemoRows(*session_);
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(3); END;"));
        session_->commit();
        database = support::attachDataBase(*session_);
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
        anterior = rpt::SetSpooler(&spooler);
    }
    void TearDown() override
    {
        rpt::SetSpooler(anterior);
        lista.reset();
        F_Devolucao_Nota_Entrada = nullptr;
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        ui::Application->OnException = nullptr;
        database.reset();
        gui::GuiTest::TearDown();
    }
    QVariant value(const QString& sql) { return session_->selectValue(sql); }
    // "Adiciona" on the invoices tab, choosing the demo's incoming invoice 8001 of supplier 500.
    void vinculaNota8001(TF_Devolucao_Nota_Entrada_Detalhe& d)
    {
        d.PageControl1->SetActivePage(d.TabSheet2);
        d.PageControl1Change(d.PageControl1);
        user.onModal("TF_PesquisaGlobal2", [](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Sequencial Nota"), 8001));
            return ui::mrOk;
        });
        gui::click(*d.b_add_nota);
    }

    core::Owned<db::TDatabase> database;
    core::Owned<TF_Devolucao_Nota_Entrada> lista;
    QStringList erros;
    Spooler spooler;
    rpt::TPrintSpooler* anterior = nullptr;
    std::unique_ptr<server::Session> session_;
};

TEST_F(Demo, ANewReturnIsCreatedLinkedTrimmedSavedListedAndPrinted)
{
    lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
    F_Devolucao_Nota_Entrada = lista.get();
    lista->Show();
    const int antes = value(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO")).toInt();
    QVariant id;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_novo.png")));
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("500"));
        gui::typeAndLeave(*d.DBEdit7, QStringLiteral("40"));
        gui::typeAndLeave(*d.DBEObjetoCusto, QStringLiteral("1"));
        gui::typeAndLeave(*d.DBEMotivo, QStringLiteral("1"));
        // The company issues receivable titles as boletos: with "Título a Receber" the species
        // panel shows; the invoice linked below has no payable, so the user settles on none.
        gui::choose(*d.cmbDevolucaoFinanceiraDefault, QStringLiteral("Título a Receber"));
        EXPECT_TRUE(d.pnlEspecieCobranca->Visible());
        gui::choose(*d.cmbDevolucaoFinanceiraDefault, QStringLiteral("Sem Devolução Financeira"));
        EXPECT_FALSE(d.pnlEspecieCobranca->Visible());
        EXPECT_EQ(d.MainTable->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->AsString(), QStringLiteral("SD"));
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());

        vinculaNota8001(d);
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_notas.png")));
        id = d.MainTable->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();

        d.PageControl1->SetActivePage(d.TabSheet3);
        d.PageControl1Change(d.PageControl1);
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_itens.png")));
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Item", [&](ui::TForm& fi) {
            auto& w = static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Item&>(fi);
            user.expectMessageContaining(QStringLiteral("O campo Quantidade foi alterado")).answer(ui::mrYes);
            EXPECT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
            gui::type(*w.DBEdtQtdMaterial, QStringLiteral("200"));
            EXPECT_TRUE(gui::focus(*w.DBEdit20));
            gui::type(*w.DBEdit20, QStringLiteral("040"));
            for (ui::TTabSheet* t : {w.TabIcms, w.TabIcmsSt, w.TabIPI, w.TabPisCofins, w.tbDifal}) {
                if (!t->TabVisible())
                    continue;
                w.PageControl4->SetActivePage(t);
                gui::savePicture(w, returnstest::foto(QStringLiteral("demo_item_") + t->Name() + QStringLiteral(".png")));
            }
            w.PageControl4->SetActivePage(w.TabIcms);
            gui::click(*w.B_Grava);
            return ui::mrOk;
        });
        gui::click(*d.B_ModificaItem);
        d.PageControl1->SetActivePage(d.TabSheet5);
        d.PageControl1Change(d.PageControl1);
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_impostos.png")));
        d.PageControl1->SetActivePage(d.TabSheet1);
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_nota_saida.png")));
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
        return ui::mrOk;
    });
    gui::click(*lista->B_Novo);
    ASSERT_TRUE(id.isValid());

    // The rows the server and the windows wrote.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO")).toInt(), antes + 1);
    EXPECT_GT(id.toInt(), 7);   // past the demo rows
    const QString devolucao = QStringLiteral(" WHERE ID_NOTA_DEVOLUCAO = %1").arg(id.toInt());
    EXPECT_EQ(value(QStringLiteral("SELECT CODIGO_FORNECEDOR FROM NORIX_MAT.NOTA_DEVOLUCAO") + devolucao).toInt(), 500);
    EXPECT_EQ(value(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO") + devolucao).toInt(),
              8001);
    const QString itens = QStringLiteral(" FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
                                         "WHERE I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO "
                                         "AND E.ID_NOTA_DEVOLUCAO = %1").arg(id.toInt());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT I.QUANTIDADE_DIGITADA") + itens).toDouble(), 200);
    EXPECT_EQ(value(QStringLiteral("SELECT I.SITUACAO_TRIBUTARIA_ICMS") + itens).toString(), QStringLiteral("040"));
    const QString nota = QStringLiteral(" FROM NORIX_MAT.NOTA_SAIDA N, NORIX_MAT.NOTA_DEVOLUCAO D "
                                        "WHERE N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA AND D.ID_NOTA_DEVOLUCAO = %1")
                             .arg(id.toInt());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT N.VALOR_TOTAL") + nota).toDouble(), 500);
    EXPECT_EQ(value(QStringLiteral("SELECT N.SITUACAO") + nota).toString(), QStringLiteral("D"));
    EXPECT_EQ(value(QStringLiteral("SELECT DEVOLUCAO_FINANCEIRA_DEFAULT FROM NORIX_MAT.NOTA_DEVOLUCAO") + devolucao).toString(),
              QStringLiteral("SD"));
    // New keys come after the demo's own links, items and tax lines.
    EXPECT_GT(value(QStringLiteral("SELECT ID_ENTRADA_NOTA_DEVOLUCAO FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO") + devolucao).toInt(), 6);
    EXPECT_GT(value(QStringLiteral("SELECT I.ID_ITEM_NOTA_DEVOLUCAO") + itens).toInt(), 6);
    EXPECT_GT(value(QStringLiteral("SELECT MIN(T.SEQUENCIAL_TRIBUTACAO_SAIDA) FROM NORIX_FIS.TRIBUTACAO_SAIDA T, "
                                   "NORIX_MAT.NOTA_DEVOLUCAO D WHERE T.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA "
                                   "AND D.ID_NOTA_DEVOLUCAO = %1").arg(id.toInt())).toInt(), 6);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO <= 6")).toInt(), 6);

    // The list shows it selected, with the server's total.
    EXPECT_EQ(lista->Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value().toInt(), id.toInt());
    EXPECT_DOUBLE_EQ(lista->Q_Devolucao->FieldByName(QStringLiteral("VALOR_TOTAL_NOTA_SAIDA"))->AsFloat(), 500);
    gui::savePicture(*lista, returnstest::foto(QStringLiteral("demo_lista.png")));

    // Printed from the list: the range starts on the note, the shipped routine prints it.
    const double numero = lista->Q_Devolucao->FieldByName(QStringLiteral("NUMERO_NOTA_SAIDA"))->AsFloat();
    user.onModal("TF_Devolucao_Nota_Entrada_Impressao", [&](ui::TForm& f) {
        auto& p = static_cast<TF_Devolucao_Nota_Entrada_Impressao&>(f);
        EXPECT_DOUBLE_EQ(p.CurrencyEdit1->Value(), numero);
        EXPECT_DOUBLE_EQ(p.CurrencyEdit2->Value(), numero);
        // Both number searches list the company's return invoices: the demo's and the new one.
        for (ui::TCurrencyEdit* edit : {p.CurrencyEdit1, p.CurrencyEdit2}) {
            QStringList notas;
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                db::TQuery* q = F_PesquisaGlobal->Query;
                for (q->First(); !q->Eof(); q->Next())
                    notas << q->FieldByName(QStringLiteral("Nota Saída"))->AsString();
                return ui::mrCancel;
            });
            gui::focus(*edit);
            gui::pressKey(*edit, ui::VK_F3);
            EXPECT_EQ(notas, (QStringList{QStringLiteral("2210"), QString::number(numero)}));
            EXPECT_DOUBLE_EQ(edit->Value(), numero);
        }
        user.expectPrinter().answer(QStringLiteral("Impressora Fiscal"));
        gui::click(*p.B_Imprime);
        return ui::mrCancel;
    });
    lista->ImprimeNota1->Click();
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
    ASSERT_EQ(spooler.titulos.size(), 1);
    EXPECT_TRUE(spooler.textos.join(QLatin1Char('\n')).contains(QStringLiteral("Parafuso sextavado 10 mm")))
        << spooler.textos.join(QLatin1Char('\n')).toStdString();
}

// On the demo database: a new return to the supplier of another state, whose DIFAL the user
// calculates on the item's tab; the form it was calculated with ("D", the supplier's dual base)
// is stored with the values.
TEST_F(Demo, TheDifalOfANewReturnsItemIsStoredWithItsForm)
{
    session_->execute(QStringLiteral("UPDATE NORIX_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D' WHERE CODIGO_FORNECEDOR = 500"));
    session_->commit();
    lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
    F_Devolucao_Nota_Entrada = lista.get();
    lista->Show();
    QVariant id;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("500"));
        gui::typeAndLeave(*d.DBEdit7, QStringLiteral("40"));
        gui::typeAndLeave(*d.DBEObjetoCusto, QStringLiteral("1"));
        gui::typeAndLeave(*d.DBEMotivo, QStringLiteral("1"));
        gui::choose(*d.cmbDevolucaoFinanceiraDefault, QStringLiteral("Sem Devolução Financeira"));
        vinculaNota8001(d);
        id = d.MainTable->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
        d.PageControl1->SetActivePage(d.TabSheet3);
        d.PageControl1Change(d.PageControl1);
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Item", [&](ui::TForm& fi) {
            auto& w = static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Item&>(fi);
            // Goods going back to the supplier's state: an interstate CFOP opens the DIFAL tab.
            EXPECT_FALSE(w.tbDifal->TabVisible());
            gui::typeAndLeave(*w.DBEdtCfop, QStringLiteral("6202"));
            w.PageControl1->SetActivePage(w.TabTributacao);
            w.PageControl4->SetActivePage(w.tbDifal);
            EXPECT_TRUE(w.tbDifal->TabVisible());
            gui::typeAndLeave(*w.edtDifaAliquotaUFDestino, QStringLiteral("18"));
            gui::typeAndLeave(*w.edtDifaAliquotaInterEstadual, QStringLiteral("12"));
            gui::click(*w.btnCalculoDifal);
            gui::savePicture(w, returnstest::foto(QStringLiteral("demo_difal.png")));
            gui::click(*w.B_Grava);
            return ui::mrOk;
        });
        gui::click(*d.B_ModificaItem);
        gui::click(*d.B_Grava);
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
        return ui::mrOk;
    });
    gui::click(*lista->B_Novo);
    ASSERT_TRUE(id.isValid());
    const auto itens = support::rowsOf(*session_, QStringLiteral(
        "SELECT I.FORMA_CALCULO_DIFAL, I.DIFAL_ALIQUOTA_ICMS_DESTINO, I.DIFAL_ALIQUOTA_INTERESTADUAL, "
        "I.DIFAL_VALOR_ICMS_DESTINO FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
        "WHERE I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO AND E.ID_NOTA_DEVOLUCAO = :1"), {id});
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0][0].toString(), QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(itens[0][1].toDouble(), 18);
    EXPECT_DOUBLE_EQ(itens[0][2].toDouble(), 12);
    EXPECT_GT(itens[0][3].toDouble(), 0);
}

// On the demo database: printing a return invoice of company 1 runs its NF-e text export. The
// demo's companies and suppliers have no registered postal codes, which the NF-e records need:
// the note is left out, no file is made, and the user is told that nothing was exported before
// the list of the notes left out.
TEST_F(Demo, AnExportWhoseEveryNoteIsRefusedWritesNoFile)
{
    QTemporaryDir pasta;
    session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
    session_->execute(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET PASTA_DESTINO_NFE = :1 WHERE CODIGO_EMPRESA = 1"),
                      {pasta.path()});
    session_->commit();
    lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
    F_Devolucao_Nota_Entrada = lista.get();
    lista->Show();
    ASSERT_TRUE(lista->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), 3));
    QStringList recusadas;
    user.onModal("TF_Devolucao_Nota_Entrada_Impressao", [&](ui::TForm& f) {
        auto& p = static_cast<TF_Devolucao_Nota_Entrada_Impressao&>(f);
        user.expectMessage(QStringLiteral("Nenhuma nota foi exportada: o arquivo NF-e não foi gerado."));
        user.onModal("TF_NFe_Msg", [&](ui::TForm& m) {
            auto& msg = static_cast<TF_NFe_Msg&>(m);
            for (int r = 0; r < msg.StringGrid1->RowCount(); ++r)
                recusadas << msg.StringGrid1->Cells(0, r) + QLatin1Char('/') + msg.StringGrid1->Cells(2, r);
            gui::savePicture(msg, returnstest::foto(QStringLiteral("demo_exportacao_recusada.png")));
            return ui::mrOk;
        });
        user.expectPrinter().answer(QStringLiteral("Impressora Fiscal"));
        gui::click(*p.B_Imprime);
        return ui::mrCancel;
    });
    lista->ImprimeNota1->Click();
    user.verify();
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
    EXPECT_EQ(recusadas, QStringList{QStringLiteral("Nota: 000001533/Destinatário: 501 - Lubrificantes do Vale S.A.")});
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE WHERE SEQUENCIAL_NOTA_SAIDA = 7003"))
                  .toInt(), 0);
}

// A demo return opens with its invoice, items and tax line on every page and in the item and tax
// line windows; a picture of each is left to be looked at.
TEST_F(Demo, EveryPageOfADemoReturnShowsItsRows)
{
    lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
    F_Devolucao_Nota_Entrada = lista.get();
    lista->Show();
    ASSERT_TRUE(lista->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), 6));
    bool aberto = false;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        aberto = true;
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        const auto foto = [](ui::TForm& janela, const QString& nome) {
            gui::savePicture(janela, returnstest::foto(QStringLiteral("demo_6_") + nome + QStringLiteral(".png")));
        };
        for (ui::TTabSheet* t : {d.TabDadosTransporte, d.TabObservacoes, d.TabValores}) {
            d.PageControl2->SetActivePage(t);
            foto(d, t->Name());
        }
        EXPECT_EQ(d.lblTotalItens->Caption(), QStringLiteral("715,20"));
        const auto pagina = [&](ui::TTabSheet* aba) {
            d.PageControl1->SetActivePage(aba);
            d.PageControl1Change(d.PageControl1);
            foto(d, aba->Name());
        };
        pagina(d.TabSheet2);
        EXPECT_EQ(d.Q_Entrada->RecordCount(), 1);
        EXPECT_EQ(d.Q_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsInteger(), 3188);
        EXPECT_EQ(d.Q_Entrada->FieldByName(QStringLiteral("VALOR_TOTAL"))->DisplayText(), QStringLiteral("715,20"));

        pagina(d.TabSheet3);
        EXPECT_EQ(d.Q_Item->RecordCount(), 1);
        const auto texto = [&](const char* campo) { return d.Q_Item->FieldByName(QLatin1String(campo))->DisplayText(); };
        EXPECT_EQ(texto("QUANTIDADE_DIGITADA"), QStringLiteral("286,0800"));
        EXPECT_EQ(texto("VALOR_UNITARIO"), QStringLiteral("2,5000000"));
        EXPECT_EQ(texto("VALOR_TOTAL"), QStringLiteral("715,20"));
        EXPECT_EQ(texto("ALIQUOTA_ICMS_NFE"), QStringLiteral("12,00"));
        EXPECT_EQ(texto("REDUCAO_BASE_ICMS"), QStringLiteral("0,0000"));
        EXPECT_EQ(texto("DESCRICAO_UNIDADE_DIGITADA"), QStringLiteral("Unidade"));
        EXPECT_EQ(gui::find<ui::TDBText>(d, QStringLiteral("DBTextTotalDevolvido")).Caption(), QStringLiteral("715,20"));

        // Linked invoices lock the items of a return that was already saved.
        EXPECT_FALSE(d.B_ModificaItem->Enabled());

        pagina(d.TabSheet5);
        EXPECT_EQ(d.Q_Tributacao->RecordCount(), 1);
        EXPECT_EQ(d.Q_Tributacao->FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->DisplayText(), QStringLiteral("85,82"));
        bool linha = false;
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Tributacao", [&](ui::TForm& ft) {
            linha = true;
            foto(ft, QStringLiteral("tributacao"));
            return ui::mrCancel;
        });
        gui::click(*d.B_Modifica_Trib);
        EXPECT_TRUE(linha);
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
        return ui::mrCancel;
    });
    gui::click(*lista->B_Altera);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
}

} // namespace
