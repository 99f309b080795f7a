// The demo's service invoices from the host (norix-host --nfse): sent through the tab's button to
// the demo's manager, the company in Maringá with the standard layout and the one in Birigui with
// its own; the invoices of the company without NF-e printed on its stored form; the layout list
// (norix-host --invoice-layouts). Rows read back after the windows closed.
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/layouts/U_LayoutNotaFiscal.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "tests/edoc/TabelaNFSe.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/report/report_fixture.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Two tests call the host's entry points in-process on a fresh demo database and play the user
// through modal handlers. The handlers are registered on `user` before each run, because the
// window opens, is used and closes inside that one call. What a handler sees in a window is copied
// into captured locals, and the assertions then compare these with the database rows, the files
// the manager received and the recorded print jobs. One test takes the sending route, the other
// the printing route, which must leave the manager untouched.
class NFSeHost : public gui::GuiTest {};

TEST_F(NFSeHost, SendTheDemosServiceInvoices)
{
    // Declared first so that it is destroyed last: locals go in reverse order, so the session and
    // the manager end before the folder holding demo.db is removed.
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    // The manager's own NFS-e table, as the host makes it for the demo: its RPS came back from the
    // city hall without their key, which the user types in the dialog each handle of the answer opens.
    auto tabelaNFSe = host::startDemoEdocNFSe(*session, opcoes.database);
    ASSERT_TRUE(tabelaNFSe);
    QStringList rpsDosDialogos;
    // Runs once for each key dialog. The message has to be expected before the click, since B_OK
    // raises it during the click; the dialog's own ModalResult is returned so the key counts as
    // confirmed.
    user.onModal("TF_eDocSetaChaveNFSe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_eDocSetaChaveNFSe&>(f);
        rpsDosDialogos << d.edNFSe->GetText();
        gui::type(*d.edChave, QStringLiteral("ABCD-XYZW"));
        user.expectMessage(QStringLiteral("Ok, chave aplicada!"));
        gui::click(*d.B_OK);
        return d.ModalResult();
    });
    QString log;
    // Shared by both runs, so the log is appended to, not replaced. The row count in the picture
    // name keeps the runs apart: two notes give edoc_nfse_host_2.png, the single one
    // edoc_nfse_host_1.png.
    auto envia = [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_TRUE(e.btnEnvia->Enabled());
        gui::click(*e.btnEnvia);
        log += e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath(QStringLiteral("edoc_nfse_host_%1.png").arg(e.Q_NFSe->RecordCount())));
        return ui::mrCancel;
    };
    user.onModal("TF_eDoc", envia);
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runNFSeManager(db::embeddedConnection(*session), opcoes, {9801, 9802}, out, err), 0)
        << erros.toStdString();
    // The second run keeps the same session, manager and handlers and changes only the company, so
    // the dialogs, files and rows checked below add up over both runs.
    opcoes.company = 5;
    EXPECT_EQ(host::runNFSeManager(db::embeddedConnection(*session), opcoes, {9803}, out, err), 0)
        << erros.toStdString();
    user.verify();

    // NVL2 turns the stored text into 1 when present and 0 when null, so the check covers that a
    // text was kept without comparing its content.
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_NOTA_FISCAL, SITUACAO, NUMERO_PROTOCOLO, NVL2(ARQUIVO_TX2, 1, 0) "
                                        "FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9801, 9802, 9803) "
                                        "ORDER BY ID_NOTA_FISCAL"),
              (QList<QVariantList>{{9801, "A", "2026000000123", 1}, {9802, "A", "2026000000123", 1},
                                   {9803, "A", "2026000000123", 1}}))
        << log.toStdString();
    EXPECT_EQ(rpsDosDialogos, (QStringList{"61", "62", "11"}));
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    // The protocol begins with the key typed in the dialog, followed by today's date at midnight;
    // this shows that the typed key reached the manager's table.
    const QString protocolo = "ABCD-XYZW_" + hoje + " 00:00:00_1_2705101";
    const QString dia = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(edoctest::linhasTspdNFSe(tabelaNFSe->arquivo()),
              (QList<QStringList>{{"61", "1", "12345678000195", "ENVIADA", protocolo, dia, "61", ""},
                                  {"62", "1", "12345678000195", "ENVIADA", protocolo, dia, "62", ""},
                                  {"11", "1", "23456789000104", "ENVIADA", protocolo, dia, "11", ""}}));
    const QStringList arquivos = manager->arquivosRecebidos();
    // Three notes make two files because each run sends one batch. The assertion stops the test
    // here, before the indexing below could go out of range.
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_TRUE(arquivos[0].startsWith("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=MARINGÁ\r\n"));
    EXPECT_TRUE(arquivos[0].contains("ValorExtenso=três mil e duzentos reais e cinquenta centavos"));
    EXPECT_TRUE(arquivos[1].startsWith("formato=tx2\r\nnomecidade=BIRIGUI\r\n"));
    EXPECT_EQ(arquivos[1].count("INCLUIRFATURA"), 2);
}

// Records the jobs instead of printing them and offers a single printer, whose name must match the
// answer given to the printer prompt.
class Formularios : public reporttest::RecordingSpooler {
public:
    QStringList PrinterNames() const override { return {QStringLiteral("Matricial")}; }
};

TEST_F(NFSeHost, PrintTheInvoicesOfTheCompanyWithoutNFe)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    opcoes.company = 6;
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    Formularios spooler;
    user.onModal("TF_eDocValidaNumeroNota", [](ui::TForm& f) {
        auto& d = static_cast<TF_eDocValidaNumeroNota&>(f);
        d.Edit1->SetText("1201");
        gui::click(*d.SpeedButton2);
        return d.ModalResult();
    });
    // One printer prompt is expected for the whole run, although it prints two notes.
    user.expectPrinter().answer(QStringLiteral("Matricial"));
    QString log;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_TRUE(e.Pnl_Impressao->Visible());
        gui::click(*e.btnImprimeNota);
        log = e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath("edoc_impressao_host.png"));
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runNFSeManager(db::embeddedConnection(*session), opcoes, {9804, 9805}, out, err), 0)
        << erros.toStdString();
    user.verify();
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_NOTA_FISCAL, SITUACAO FROM NORIX_NFE.NOTA_FISCAL "
                                        "WHERE ID_NOTA_FISCAL IN (9804, 9805) ORDER BY ID_NOTA_FISCAL"),
              (QList<QVariantList>{{9804, "A"}, {9805, "A"}}))
        << log.toStdString();
    ASSERT_EQ(spooler.jobs.size(), 2u);
    EXPECT_TRUE(spooler.jobs[0].pages[0].Texts().contains("Parafuso sextavado 10 mm"));
    EXPECT_TRUE(spooler.jobs[1].pages[0].Texts().contains("quatrocentos e oitenta reais e cinquenta centavos"));
    EXPECT_EQ(spooler.jobs[1].target.paperName, "Custom");
    // Both notes reached 'A' through printing alone: the manager received no file.
    EXPECT_TRUE(manager->arquivosRecebidos().isEmpty());

    // The layout list shows the demo's stored form.
    int linhas = 0;
    user.onModal("TF_LayoutNotaFiscal", [&](ui::TForm& f) {
        linhas = static_cast<TF_LayoutNotaFiscal&>(f).MainTable->RecordCount();
        gui::savePicture(f, QDir::temp().filePath("edoc_layouts_host.png"));
        return ui::mrCancel;
    });
    EXPECT_EQ(host::runInvoiceLayouts(db::embeddedConnection(*session), opcoes, out, err), 0) << erros.toStdString();
    EXPECT_EQ(linhas, 1);
    // The settings are shared state reached by reference, so they are reset to keep this test's
    // printer choice out of later tests.
    rpt::PrinterSettings() = {};
}

} // namespace
