// A new return on the host's demo database, the whole way through the buttons a user presses:
// create, link an invoice, change an item's quantity and tax, save, find it in the list with the
// totals the server computed, print it; on a company that issues NF-e, send, preview and cancel
// its NF-e from the document manager; every row is read back from the database.
#include "tests/returns/returns_fixture.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>

#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_Preview.h"
#include "edoc/export/U_NFe_Msg.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "tests/support/net/ManagerPeer.h"
#include "platform/report/Report.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"
#include "returns/U_Devolucao_Nota_Entrada_Impressao.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Tributacao.h"

namespace {

// Stands in for the printer: it keeps what would be printed so that the tests can search it.
class Spooler : public rpt::TPrintSpooler {
public:
    void PrintPages(const rpt::TPreparedReport& pages, const rpt::TPrintTarget&, const QString& title) override
    {
        // One title is added per print job, so the size of titulos counts the jobs, while the
        // texts of all pages run together in one flat list.
        titulos << title;
        for (const rpt::TPreparedPage& p : pages)
            textos << p.Texts();
    }
    QStringList titulos, textos;
};

// Fixture on a fresh database filled with the demo rows. The tests create the list window
// themselves, after any change to company, supplier or parameters, so that it opens on the changed
// data. Windows are driven by handlers queued on `user` before the click that opens them, and
// errors reaching the application gather in erros.
class Demo : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        host::loadDemoRows(*session_);
        // Company 3 is the starting point; the tests that need NF-e switch to company 1 before
        // they open the list.
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(3); END;"));
        session_->commit();
        database = support::attachDataBase(*session_);
        // Exceptions that reach the application are collected rather than shown. The application's
        // own type carries its text as a QString; others are read from what() as UTF-8. Tests
        // compare the joined list with an empty string, so a failure prints the messages
        // themselves.
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
        // The search windows are reached through these global pointers, both by the tests and by
        // the handlers that choose a row in them.
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
        // SetSpooler hands back the spooler it replaces, which TearDown puts in place again.
        anterior = rpt::SetSpooler(&spooler);
    }
    void TearDown() override
    {
        // The spooler is a member of this fixture, so it must be uninstalled before the fixture is
        // destroyed.
        rpt::SetSpooler(anterior);
        lista.reset();
        // The tests set this global by hand to the window owned by lista; once that is freed, the
        // pointer would dangle.
        F_Devolucao_Nota_Entrada = nullptr;
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        // The handler captures this fixture and must not outlive it.
        ui::Application->OnException = nullptr;
        // Members are destroyed in reverse order of declaration, so session_ would go first. The
        // list and then the database are therefore released here, while the session they work on
        // is still alive.
        database.reset();
        gui::GuiTest::TearDown();
    }
    QVariant value(const QString& sql) { return session_->selectValue(sql); }
    // "Adiciona" on the invoices tab, choosing the demo's incoming invoice 8001 of supplier 500.
    void vinculaNota8001(TF_Devolucao_Nota_Entrada_Detalhe& d)
    {
        d.PageControl1->SetActivePage(d.TabSheet2);
        // The change handler is called by hand after the page is set, to do what a user's click on
        // the tab would set off.
        d.PageControl1Change(d.PageControl1);
        // Queued before the click, because the search window opens and closes inside it. Locate
        // puts the search on the wanted invoice and mrOk takes the current row.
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
    // Counted before the window opens; the test later expects exactly one row more.
    const int antes = value(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO")).toInt();
    // Filled while the detail window is open and needed after it has closed.
    QVariant id;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_novo.png")));
        // Leaving each field after typing lets its exit handling run, as it would for a user
        // moving on with Tab.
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
        // SD is the code stored for the choice "Sem Devolução Financeira"; it is read again from
        // the database after the save.
        EXPECT_EQ(d.MainTable->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->AsString(), QStringLiteral("SD"));
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());

        vinculaNota8001(d);
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_notas.png")));
        // Read here because MainTable belongs to the window, which is gone when the checks below
        // run.
        id = d.MainTable->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();

        d.PageControl1->SetActivePage(d.TabSheet3);
        d.PageControl1Change(d.PageControl1);
        gui::savePicture(d, returnstest::foto(QStringLiteral("demo_itens.png")));
        // A handler inside a handler: the item window opens on top of the detail window, from the
        // click on B_ModificaItem further down.
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Item", [&](ui::TForm& fi) {
            auto& w = static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Item&>(fi);
            // Queued before the quantity is typed, so that the answer is ready whenever the window
            // asks about the change.
            user.expectMessageContaining(QStringLiteral("O campo Quantidade foi alterado")).answer(ui::mrYes);
            // The result of focus is checked because a field that cannot take the focus could not
            // be edited by a user either.
            EXPECT_TRUE(gui::focus(*w.DBEdtQtdMaterial));
            gui::type(*w.DBEdtQtdMaterial, QStringLiteral("200"));
            EXPECT_TRUE(gui::focus(*w.DBEdit20));
            gui::type(*w.DBEdit20, QStringLiteral("040"));
            for (ui::TTabSheet* t : {w.TabIcms, w.TabIcmsSt, w.TabIPI, w.TabPisCofins, w.tbDifal}) {
                // Which tax tabs appear depends on the item, so hidden ones are skipped. The tab's
                // name goes into the file name, which keeps one picture from overwriting another.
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
    // An invalid id would mean that the handler never got as far as the link, and toInt() would
    // turn it into 0 in the queries below.
    ASSERT_TRUE(id.isValid());

    // The rows the server and the windows wrote.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO")).toInt(), antes + 1);
    EXPECT_GT(id.toInt(), 7);   // past the demo rows
    const QString devolucao = QStringLiteral(" WHERE ID_NOTA_DEVOLUCAO = %1").arg(id.toInt());
    EXPECT_EQ(value(QStringLiteral("SELECT CODIGO_FORNECEDOR FROM NORIX_MAT.NOTA_DEVOLUCAO") + devolucao).toInt(), 500);
    EXPECT_EQ(value(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO") + devolucao).toInt(),
              8001);
    // The fragment starts at FROM, so each check puts its own column in front of the same join
    // from item to link to return.
    const QString itens = QStringLiteral(" FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
                                         "WHERE I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO "
                                         "AND E.ID_NOTA_DEVOLUCAO = %1").arg(id.toInt());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT I.QUANTIDADE_DIGITADA") + itens).toDouble(), 200);
    EXPECT_EQ(value(QStringLiteral("SELECT I.SITUACAO_TRIBUTARIA_ICMS") + itens).toString(), QStringLiteral("040"));
    const QString nota = QStringLiteral(" FROM NORIX_MAT.NOTA_SAIDA N, NORIX_MAT.NOTA_DEVOLUCAO D "
                                        "WHERE N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA AND D.ID_NOTA_DEVOLUCAO = %1")
                             .arg(id.toInt());
    // 200 units coming to 500 makes 2.50 a unit, so the total follows the quantity typed in the
    // item window.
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
    // All six demo items are still there, so the new item did not take over one of their keys.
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
            // Starts empty for each of the two fields, so each search is judged on its own rows.
            QStringList notas;
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                db::TQuery* q = F_PesquisaGlobal->Query;
                for (q->First(); !q->Eof(); q->Next())
                    notas << q->FieldByName(QStringLiteral("Nota Saída"))->AsString();
                // Cancelling the search must leave the number in the field as it was, which is
                // checked after the key press.
                return ui::mrCancel;
            });
            gui::focus(*edit);
            gui::pressKey(*edit, ui::VK_F3);
            // The list must match exactly, in order and without extra rows. QString::number on a
            // double keeps six significant digits, so this comparison suits invoice numbers up to
            // 999999.
            EXPECT_EQ(notas, (QStringList{QStringLiteral("2210"), QString::number(numero)}));
            EXPECT_DOUBLE_EQ(edit->Value(), numero);
        }
        // Answers the choice of printer; the pages themselves go to the fixture's spooler.
        user.expectPrinter().answer(QStringLiteral("Impressora Fiscal"));
        gui::click(*p.B_Imprime);
        return ui::mrCancel;
    });
    lista->ImprimeNota1->Click();
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
    // One title means one print job, so nothing was printed twice.
    ASSERT_EQ(spooler.titulos.size(), 1);
    // The item's description must be in the print, which shows that the pages carry the invoice's
    // rows and not just a layout.
    EXPECT_TRUE(spooler.textos.join(QLatin1Char('\n')).contains(QStringLiteral("Parafuso sextavado 10 mm")))
        << spooler.textos.join(QLatin1Char('\n')).toStdString();
}

// On the demo database: a new return to the supplier of another state, whose DIFAL the user
// calculates on the item's tab; the form it was calculated with ("D", the supplier's dual base)
// is stored with the values.
TEST_F(Demo, TheDifalOfANewReturnsItemIsStoredWithItsForm)
{
    // Set and committed before the list opens, so the new return starts from a supplier that
    // already has this form.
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
        // Taken after the invoice is linked and while the window's table still exists; it is the
        // key for the final query.
        id = d.MainTable->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
        d.PageControl1->SetActivePage(d.TabSheet3);
        d.PageControl1Change(d.PageControl1);
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Item", [&](ui::TForm& fi) {
            auto& w = static_cast<TF_Devolucao_Nota_Entrada_Detalhe_Item&>(fi);
            // Goods going back to the supplier's state: an interstate CFOP opens the DIFAL tab.
            EXPECT_FALSE(w.tbDifal->TabVisible());
            // Leaving the field applies the new CFOP; the tab that was hidden just above must be
            // visible afterwards.
            gui::typeAndLeave(*w.DBEdtCfop, QStringLiteral("6202"));
            w.PageControl1->SetActivePage(w.TabTributacao);
            w.PageControl4->SetActivePage(w.tbDifal);
            EXPECT_TRUE(w.tbDifal->TabVisible());
            // The rates of the destination state and of the interstate operation are typed by the
            // user; both must come back unchanged from the database, as 18 and 12.
            gui::typeAndLeave(*w.edtDifaAliquotaUFDestino, QStringLiteral("18"));
            gui::typeAndLeave(*w.edtDifaAliquotaInterEstadual, QStringLiteral("12"));
            gui::click(*w.btnCalculoDifal);
            gui::savePicture(w, returnstest::foto(QStringLiteral("demo_difal.png")));
            // This saves the item; the return itself is saved afterwards in the detail window.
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
    // Exactly one item is expected, and the checks below read it as itens[0].
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0][0].toString(), QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(itens[0][1].toDouble(), 18);
    EXPECT_DOUBLE_EQ(itens[0][2].toDouble(), 12);
    // Only the sign is checked: the calculation must have produced a value, but its exact amount
    // is not fixed here.
    EXPECT_GT(itens[0][3].toDouble(), 0);
}

// On the demo database: printing a return invoice of company 1 runs its NF-e text export. A
// supplier whose postal code is not registered cannot be named in the NF-e records: the note is
// left out, no file is made, and the user is told that nothing was exported before the list of
// the notes left out.
TEST_F(Demo, AnExportWhoseEveryNoteIsRefusedWritesNoFile)
{
    // A new, empty folder, so a file found in it at the end could only come from this export.
    QTemporaryDir pasta;
    session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
    session_->execute(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET PASTA_DESTINO_NFE = :1 WHERE CODIGO_EMPRESA = 1"),
                      {pasta.path()});
    // Supplier 501 is the recipient of the return chosen below, so this one change is enough to
    // have its invoice refused.
    session_->execute(QStringLiteral("UPDATE NORIX_MAT.FORNECEDOR SET CEP = '99999-999' WHERE CODIGO_FORNECEDOR = 501"));
    session_->commit();
    lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
    F_Devolucao_Nota_Entrada = lista.get();
    lista->Show();
    // Stops the test if return 3 is not listed, since printing works on the current row.
    ASSERT_TRUE(lista->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), 3));
    QStringList recusadas;
    user.onModal("TF_Devolucao_Nota_Entrada_Impressao", [&](ui::TForm& f) {
        auto& p = static_cast<TF_Devolucao_Nota_Entrada_Impressao&>(f);
        // Queued ahead of the window with the refused notes, in the order in which the user meets
        // them.
        user.expectMessage(QStringLiteral("Nenhuma nota foi exportada: o arquivo NF-e não foi gerado."));
        user.onModal("TF_NFe_Msg", [&](ui::TForm& m) {
            auto& msg = static_cast<TF_NFe_Msg&>(m);
            // Each row is reduced to its first and third columns, joined by a slash, which gives
            // one string per refused note to compare.
            for (int r = 0; r < msg.StringGrid1->RowCount(); ++r)
                recusadas << msg.StringGrid1->Cells(0, r) + QLatin1Char('/') + msg.StringGrid1->Cells(2, r);
            gui::savePicture(msg, returnstest::foto(QStringLiteral("demo_exportacao_recusada.png")));
            return ui::mrOk;
        });
        // The printer is still asked for: a refused export does not stop the print.
        user.expectPrinter().answer(QStringLiteral("Impressora Fiscal"));
        gui::click(*p.B_Imprime);
        return ui::mrCancel;
    });
    lista->ImprimeNota1->Click();
    user.verify();
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
    // Exactly one note is refused, with number 1533 padded to nine digits as 000001533.
    EXPECT_EQ(recusadas, QStringList{QStringLiteral("Nota: 000001533/Destinatário: 501 - Lubrificantes do Vale S.A.")});
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    // Besides the missing file, no export may be recorded in the database for invoice 7003, which
    // belongs to this return.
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
    // Set inside the handler; if the window never opened, the checks within it would be skipped
    // without a failure.
    bool aberto = false;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        aberto = true;
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        // Adds the prefix demo_6_ and the extension to each name, so these pictures do not replace
        // those of the other tests.
        const auto foto = [](ui::TForm& janela, const QString& nome) {
            gui::savePicture(janela, returnstest::foto(QStringLiteral("demo_6_") + nome + QStringLiteral(".png")));
        };
        for (ui::TTabSheet* t : {d.TabDadosTransporte, d.TabObservacoes, d.TabValores}) {
            d.PageControl2->SetActivePage(t);
            foto(d, t->Name());
        }
        // Every freight modality reads whole in its combo, and the combo lies inside its page.
        const QFontMetrics fonte(d.DBLookupComboBox2->Widget()->font());
        int maisLarga = 0;
        for (d.Q_ModalidadeFrete->First(); !d.Q_ModalidadeFrete->Eof(); d.Q_ModalidadeFrete->Next())
            maisLarga = std::max(maisLarga, fonte.horizontalAdvance(
                                                d.Q_ModalidadeFrete->FieldByName(QStringLiteral("DESCRICAO"))->AsString()));
        // With an empty query the widest text would stay 0 and the width check would prove
        // nothing, so at least six rows are required first.
        EXPECT_GE(d.Q_ModalidadeFrete->RecordCount(), 6);
        // The 30 pixels leave room for the parts of the combo beside its text.
        EXPECT_GE(d.DBLookupComboBox2->Width(), maisLarga + 30);
        // Made the active page before its height is read, so that the height is that of the page
        // on screen.
        d.PageControl2->SetActivePage(d.TabDadosTransporte);
        EXPECT_LE(d.DBLookupComboBox2->Top() + d.DBLookupComboBox2->Height(), d.TabDadosTransporte->Widget()->height());
        EXPECT_EQ(d.lblTotalItens->Caption(), QStringLiteral("715,20"));
        // Shows a page, runs its change handler and takes its picture; the checks on that page's
        // rows follow each call.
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
        // Reads the text as the grid shows it, so the number of decimals and the comma are checked
        // along with the value.
        const auto texto = [&](const char* campo) { return d.Q_Item->FieldByName(QLatin1String(campo))->DisplayText(); };
        // The figures fit together: 286.08 units at 2.50 make 715.20, the total shown for the
        // item, the linked invoice and the whole return.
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
        // The tax line agrees with the item's 12% rate: 715.20 × 0.12 = 85.824, shown as 85,82.
        EXPECT_EQ(d.Q_Tributacao->FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->DisplayText(), QStringLiteral("85,82"));
        // Proves that the tax line window really opened, as aberto does for the detail window.
        bool linha = false;
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe_Tributacao", [&](ui::TForm& ft) {
            linha = true;
            foto(ft, QStringLiteral("tributacao"));
            return ui::mrCancel;
        });
        gui::click(*d.B_Modifica_Trib);
        EXPECT_TRUE(linha);
        EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
        // The window is left by cancelling, since this test only looks at the return.
        return ui::mrCancel;
    });
    gui::click(*lista->B_Altera);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
}

// A demo return of a company that issues NF-e prints: its supplier's address makes the NF-e text
// file, and the print goes on to the printer.
TEST_F(Demo, AReturnOfACompanyIssuingNFePrintsAfterWritingItsNFeText)
{
    QTemporaryDir pasta;
    session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
    session_->execute(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET PASTA_DESTINO_NFE = :1 WHERE CODIGO_EMPRESA = 1"),
                      {pasta.path()});
    session_->commit();
    lista.reset(core::Create<TF_Devolucao_Nota_Entrada>(nullptr));
    F_Devolucao_Nota_Entrada = lista.get();
    lista->Show();
    ASSERT_TRUE(lista->Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), 1));
    user.onModal("TF_Devolucao_Nota_Entrada_Impressao", [&](ui::TForm& f) {
        // The export reports its file before the printer is asked for, and the expectations are
        // queued in that order.
        user.expectMessageContaining(QStringLiteral("gerado com sucesso!"));
        user.expectPrinter().answer(QStringLiteral("Impressora Fiscal"));
        gui::click(*static_cast<TF_Devolucao_Nota_Entrada_Impressao&>(f).B_Imprime);
        return ui::mrCancel;
    });
    lista->ImprimeNota1->Click();
    user.verify();
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
    const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    // Stops the test unless there is exactly one file, because first() needs a list that is not
    // empty.
    ASSERT_EQ(arquivos.size(), 1);
    QFile arquivo(QDir(pasta.path()).filePath(arquivos.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The leading carriage return shows that the E05 record starts right after the end of another
    // one. The postal code is written as bare digits, 87065000, and the field between the street
    // number and the district holds a single blank.
    EXPECT_TRUE(arquivo.readAll().contains("\rE05|Rua das Industrias|1500| |Distrito Industrial|4115200|Maringa|PR|87065000|"));
    ASSERT_EQ(spooler.titulos.size(), 1);
    // The printed page names the supplier with its code and keeps the accent.
    EXPECT_TRUE(spooler.textos.join(QLatin1Char('\n')).contains(QStringLiteral("500 - Metalúrgica Santa Rita Ltda")));
}

// An access key is 43 digits and their modulo-11 check digit.
bool chaveValida(const QString& chave)
{
    // Checked first, because the positions 42 and 43 read below exist only in a key of this
    // length.
    if (chave.size() != 44)
        return false;
    // The weights run from 2 to 9 starting at the digit next to the check digit, then begin again
    // at 2. Over 43 digits that is five full rounds of eight and three digits more, so the
    // leftmost digit gets the weight 4.
    int soma = 0, peso = 2;
    // qsizetype is signed, so the index can fall below 0 and end the loop.
    for (qsizetype i = 42; i >= 0; --i) {
        soma += chave.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // The remainders 0 and 1 give the check digit 0, since 11 minus them would be 11 or 10, which
    // is no single digit. For the first key in the next test the sum is 679, the remainder 8 and
    // the check digit 11 - 8 = 3.
    return chave.at(43).digitValue() == (resto < 2 ? 0 : 11 - resto);
}

// Tests the helper itself before the NF-e test relies on it. The two keys differ only in the last
// digit, 3 against 4, so the second one must fail on the check digit alone.
TEST(ChaveAcesso, TheCheckOfThisTestAcceptsThePublishedExampleOnly)
{
    EXPECT_TRUE(chaveValida(QStringLiteral("35080599999090910270550010000000015180051273")));
    EXPECT_FALSE(chaveValida(QStringLiteral("35080599999090910270550010000000015180051274")));
}

// A new return of a company that issues NF-e: its invoice comes with an NF-e, which the demo's
// manager authorises, whose DANFE is previewed and which is then cancelled; the invoice is
// cancelled with it and the list shows it among the cancelled ones, in their colour.
TEST_F(Demo, ANewReturnsNFeIsAuthorisedPreviewedAndCancelledAndItsInvoiceFollows)
{
    session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
    session_->commit();
    // Held in a local variable to the end of the test, because sending, previewing and cancelling
    // all happen while it is needed. It starts after the switch to company 1 has been committed.
    const auto manager = host::startDemoManager(*session_);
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
        // The carrier is filled in because its registration number is expected in the NF-e further
        // down.
        gui::typeAndLeave(*d.DBETransportadora, QStringLiteral("1"));
        gui::choose(*d.cmbDevolucaoFinanceiraDefault, QStringLiteral("Sem Devolução Financeira"));
        d.PageControl1->SetActivePage(d.TabSheet2);
        d.PageControl1Change(d.PageControl1);
        user.onModal("TF_PesquisaGlobal2", [](ui::TForm&) {
            // This test links invoice 8003, where the tests on company 3 link 8001.
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Sequencial Nota"), 8003));
            return ui::mrOk;
        });
        gui::click(*d.b_add_nota);
        id = d.MainTable->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
        gui::click(*d.B_Grava);
        return ui::mrOk;
    });
    gui::click(*lista->B_Novo);
    // Both checks stop the test: without a saved return there is no NF-e for the rest to work on.
    ASSERT_EQ(erros.join(QLatin1Char('\n')), QString());
    ASSERT_TRUE(id.isValid());

    // The invoice's NF-e, typed, keyed like the invoice, to the return's supplier, with its item.
    const QString daNota = QStringLiteral(" FROM NORIX_NFE.NOTA_FISCAL F, NORIX_MAT.NOTA_SAIDA N, NORIX_MAT.NOTA_DEVOLUCAO D "
                                          "WHERE F.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL "
                                          "AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA AND D.ID_NOTA_DEVOLUCAO = %1")
                               .arg(id.toInt());
    const int nfe = value(QStringLiteral("SELECT F.ID_NOTA_FISCAL") + daNota).toInt();
    EXPECT_GT(nfe, 9005);   // past the demo's notes
    const QString numero = value(QStringLiteral("SELECT N.NOTA_SAIDA") + daNota).toString();
    const QString chave = value(QStringLiteral("SELECT F.CHAVE_ACESSO") + daNota).toString();
    EXPECT_TRUE(chaveValida(chave)) << chave.toStdString();
    // The first 34 of the 44 digits can be predicted: 2 for the leading code, 4 for year and
    // month, 19 fixed ones and the invoice number padded to 9. The digits after them are covered
    // by the check digit alone.
    EXPECT_EQ(chave.left(34), QStringLiteral("41") + QDate::currentDate().toString(QStringLiteral("yyMM"))
                                  + QStringLiteral("1234567800019555001") + numero.rightJustified(9, u'0'));
    // Four columns are joined with bars and compared at once: the NF-e's state, the supplier's
    // name and postal code, and the carrier's number.
    EXPECT_EQ(value(QStringLiteral("SELECT F.SITUACAO || '|' || F.NOME_DEST || '|' || F.CEP_DEST || '|' || F.CPF_CNPJ_TRANS")
                    + daNota).toString(),
              QStringLiteral("D|Metalúrgica Santa Rita Ltda|87065-000|33444555000172"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = %1").arg(nfe)).toInt(), 1);

    // Sent, previewed and cancelled in the document manager, opened from the list on the return.
    QString danfe;
    // One visit to the document manager does all three steps in order, since the preview and the
    // cancellation follow the authorisation.
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        gui::click(*e.btnEnvia);
        // Read while the window is still open, because the cancellation below changes the state
        // again.
        EXPECT_EQ(value(QStringLiteral("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(nfe)).toString(),
                  QStringLiteral("A"));
        user.expectOpenDocumentContaining(QStringLiteral(".pdf"));
        gui::click(*e.btnPreview);
        // The path of the PDF is taken from what was shown to the user. The loop keeps the last
        // match, which is the preview just made.
        for (const test::Shown& s : user.history())
            if (s.value.endsWith(QLatin1String(".pdf")))
                danfe = s.value;
        // The question comes first, and a Yes leads to the window that asks for the reason.
        user.expectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?")).answer(ui::mrYes);
        user.onModal("TF_eDocCancelamento", [](ui::TForm& c) {
            auto& d = static_cast<TF_eDocCancelamento&>(c);
            d.MemoJustificativaCancelamento->SetText(QStringLiteral("Mercadoria devolvida por engano na digitação"));
            gui::click(*d.B_OK);
            // The click on OK closes the window, so the handler adds no result of its own.
            return ui::mrNone;
        });
        gui::click(*e.btnCancela);
        return ui::mrCancel;
    });
    gui::click(*lista->b_eDoc);
    EXPECT_EQ(erros.join(QLatin1Char('\n')), QString());
    // Without a path there is nothing to convert, so the test stops here.
    ASSERT_FALSE(danfe.isEmpty());
    QProcess texto;
    // The argument "-" makes pdftotext write to standard output. The tool has to be installed
    // where the tests run: without it the text stays empty and the two checks below fail.
    texto.start(QStringLiteral("pdftotext"), {danfe, QStringLiteral("-")});
    texto.waitForFinished(30000);
    const QString danfeTexto = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(danfeTexto.contains(QStringLiteral("Chave de Acesso: ") + chave)) << danfeTexto.toStdString();
    EXPECT_TRUE(danfeTexto.contains(QStringLiteral("Nota ") + numero)) << danfeTexto.toStdString();
    // The preview is not in a temporary folder of this test, so the test deletes the file itself.
    QFile::remove(danfe);

    // The NF-e and its invoice must both be C, with today's date on the invoice. The reason typed
    // has 44 characters, and the invoice keeps the first 40, which end at "digit".
    EXPECT_EQ(value(QStringLiteral("SELECT F.SITUACAO || '|' || N.SITUACAO || '|' || TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY') "
                                   "|| '|' || N.MOTIVO_CANCELAMENTO") + daNota).toString(),
              QStringLiteral("C|C|") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral("|Mercadoria devolvida por engano na digit"));

    // The list now files it under the cancelled ones, drawn in their colour.
    const auto listado = [&] {
        for (lista->Q_Devolucao->First(); !lista->Q_Devolucao->Eof(); lista->Q_Devolucao->Next())
            if (lista->Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->AsInteger() == id.toInt())
                return true;
        return false;
    };
    EXPECT_FALSE(listado()) << "among the issued or unissued ones";
    gui::toggle(*lista->CkbCanceladas);
    // The new filter takes effect only when the query is run again with this button.
    gui::click(*lista->b_executa);
    ASSERT_TRUE(listado());
    EXPECT_EQ(lista->Q_Devolucao->FieldByName(QStringLiteral("SITUACAO_NOTA_SAIDA"))->AsString(), QStringLiteral("C"));
    // Every title and the NF-e's creation, its user with its date and time, read whole; the columns fit the window.
    auto* grade = static_cast<QTableView*>(lista->DBGrid1->Widget());
    const QString criacao = lista->Q_Devolucao->FieldByName(QStringLiteral("CRIACAO"))->DisplayText();
    // The pattern has a space on each side, so the date must stand between other text, not at an
    // edge.
    EXPECT_TRUE(criacao.contains(QDate::currentDate().toString(QStringLiteral(" dd/MM/yyyy ")))) << criacao.toStdString();
    int larguras = 0;
    for (int i = 0; i < lista->DBGrid1->Columns()->Count(); ++i) {
        ui::TColumn* coluna = lista->DBGrid1->Columns()->Items(i);
        SCOPED_TRACE(coluna->FieldName().toStdString());
        // Titles are measured in the header's font and the creation text in the font of the cells,
        // since the two may differ.
        EXPECT_GE(coluna->Width(), QFontMetrics(grade->horizontalHeader()->font()).horizontalAdvance(coluna->Title()->Caption()));
        if (coluna->FieldName() == QLatin1String("CRIACAO"))
            EXPECT_GE(coluna->Width(), QFontMetrics(grade->font()).horizontalAdvance(criacao)) << criacao.toStdString();
        larguras += coluna->Width();
    }
    // The columns together may not exceed the visible width, so the user need not scroll sideways.
    EXPECT_LE(larguras, grade->viewport()->width());
    // Its conference listing prints every column, the value and the creation included, none cut.
    QStringList listagem;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        rpt::TReport* relatorio = static_cast<TF_Preview&>(f).ppViewer1->Report();
        // Only texts of the first page that are no wider than their own box are collected. One
        // that would be cut is missing from the list, so the searches below fail for a cut text
        // just as for an absent one.
        if (relatorio && !relatorio->Pages().empty())
            for (const rpt::TPageItem& i : relatorio->Pages().front().items)
                if (i.kind == rpt::TPageItem::Text && QFontMetricsF(i.font).horizontalAdvance(i.text) <= i.rect.width())
                    listagem << i.text;
        return ui::mrCancel;
    });
    gui::click(*lista->B_Print);
    for (const char* t : {"Valor Total", "Criação", "Razão Social"})
        EXPECT_TRUE(listagem.contains(QString::fromUtf8(t))) << t << ": " << listagem.join('|').toStdString();
    EXPECT_TRUE(listagem.contains(criacao)) << listagem.join('|').toStdString();
    EXPECT_TRUE(listagem.contains(lista->Q_Devolucao->FieldByName(QStringLiteral("VALOR_TOTAL_NOTA_SAIDA"))->DisplayText()));
    // A starting value that differs from the expected red, so a row that is never drawn makes the
    // comparison fail.
    ui::TColor cor = ui::clNone;   // not drawn
    // The list's own handler is kept and called first by the replacement, which then reads the
    // font colour it left on the canvas.
    const auto desenha = lista->DBGrid1->OnDrawColumnCell;
    lista->DBGrid1->OnDrawColumnCell = [&](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        desenha(s, r, dc, c, st);
        // The selected row is passed over, so that its highlighting cannot decide the colour.
        // While a cell is drawn, the dataset gives the fields of that cell's row.
        if (!(st & ui::gdSelected)
            && lista->Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->AsInteger() == id.toInt())
            cor = lista->DBGrid1->Canvas()->Font()->Color();
    };
    lista->Q_Devolucao->First();   // the cancelled return is drawn as a row not selected
    // Taking a picture makes the grid draw its cells, which runs the handler above.
    gui::picture(*lista);
    // The colour is compared with the check box that serves as its legend and then with red
    // itself, so the two cannot change together unnoticed.
    EXPECT_EQ(cor, lista->CkbCanceladas->Font()->Color());
    EXPECT_EQ(cor, ui::clRed);
}

} // namespace
