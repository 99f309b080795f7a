// The demo's cargo manifests from the host (norix-host --mdfe): sent and authorised at the demo's
// manager, one closed and another cancelled through the window's buttons, read back after the
// window closed.
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/dialogs/U_eDocObservacao.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "platform/data/Connection.h"
#include "host/PluginHost.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Plays the user in the manifest window over a throwaway demo database, then checks the rows left
// behind and what the demo manager received. Each test opens the database, starts the manager on
// it, and registers with `user.onModal` what to do inside the window. Only then does it call the
// host function that shows the window, because the handler runs during that call. The tables are
// read after the call returns, so they show what was stored and not what the window displays.
class MDFeHost : public gui::GuiTest {};

// Ticks only the manifest `id` on the tab, as the user clicks its box.
void marcaSomente(TF_eDoc& e, int id)
{
    // Rows can still be ticked from the step before. Without this, cancelling 802 would also take
    // in whatever was left selected, such as 801 after its closing.
    gui::click(*e.b_DesmarcarTodos);
    // A failed ASSERT_TRUE returns from this helper only, which is why the helper must return
    // void; the calling handler carries on. A successful Locate leaves the cursor on the row that
    // Edit and Post then change.
    ASSERT_TRUE(e.Q_MDFe->Locate("ID_MDFE", id));
    e.Q_MDFe->Edit();
    e.Q_MDFe->FieldByName("SEL")->SetValue(1);
    e.Q_MDFe->Post();
}

TEST_F(MDFeHost, SendCloseAndCancelTheDemosManifests)
{
    // Declared first so that it is destroyed last: the directory is deleted only after the manager
    // and the session using the database file in it are gone.
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    QString log;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_EQ(e.Q_MDFe->RecordCount(), 3);
        // No row is ticked beforehand, yet all three manifests end up authorised, so the send
        // relies on the rows' initial selection.
        gui::click(*e.btnEnvia);
        gui::savePicture(e, QDir::temp().filePath("edoc_mdfe_host_envio.png"));

        marcaSomente(e, 801);
        // The answer has to be registered before the click, since the question comes up while the
        // click is being handled.
        user.expectMessage("Deseja realmente Encerrar esta(s) MDFe(s)?").answer(ui::mrYes);
        gui::click(*e.btnEncerra);

        marcaSomente(e, 802);
        user.expectMessage("Deseja realmente Cancelar esta(s) MDFe(s)?").answer(ui::mrYes);
        user.onModal("TF_eDocCancelamento", [](ui::TForm& d) {
            auto& dialogo = static_cast<TF_eDocCancelamento&>(d);
            dialogo.MemoJustificativaCancelamento->SetText("Carga desistida pelo cliente antes da saída");
            gui::click(*dialogo.B_OK);
            return ui::mrOk;
        });
        gui::click(*e.btnCancela);
        // Copied out while the window exists; it serves only to explain a mismatch in the rows
        // below.
        log = e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath("edoc_mdfe_host.png"));
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runMDFeManager(db::embeddedConnection(*session), opcoes, {801, 802, 803}, out, err), 0) << erros.toStdString();
    user.verify();

    // After the send all three share one protocol. 801 is then closed (E, with a closing date),
    // 802 cancelled (C, with its own protocol and the typed reason), and 803 stays A, which shows
    // that ticking kept the actions apart. NVL2 reduces the file and the date to 1 or 0, so the
    // test needs only their presence.
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_MDFE, SITUACAO_MDFE, NUMERO_PROTOCOLO, NVL2(ARQUIVO_MDFE, 1, 0), "
                                        "NVL2(DATA_ENCERRAMENTO, 1, 0), NUMERO_PROTOCOLO_CANCELAMENTO, "
                                        "JUSTIFICATIVA_CANCELAMENTO FROM NORIX_FIS.MDFE ORDER BY ID_MDFE"),
              (QList<QVariantList>{{801, "E", "941260000011111", 1, 1, QVariant(), QVariant()},
                                   {802, "C", "941260000011111", 1, 0, "141260000077777",
                                    "Carga desistida pelo cliente antes da saída"},
                                   {803, "A", "941260000011111", 1, 0, QVariant(), QVariant()}}))
        << log.toStdString();
    // What the manager received: one batch of the three, each with its shape's parts.
    const QStringList arquivos = manager->arquivosRecebidos();
    // Stops here on a wrong count, because `first()` below needs a non-empty list.
    ASSERT_EQ(arquivos.size(), 1);
    for (const char* parte : {"INCLUIRINFCIOT", "incluirveicReboque", "CNPJ_rodo_29=98765432000110", "incluirdisp",
                              "INCLUIRINFCONTRATANTE", "incluirinfPrazo", "PIX_215=joao@pix.com.br"})
        EXPECT_TRUE(arquivos.first().contains(QString::fromUtf8(parte))) << parte;
    // The window closed 801 and cancelled 802, yet one entry is expected, so this list does not
    // hold both operations.
    EXPECT_EQ(manager->eventosMDFe().size(), 1);
}

// The demo's load from the host (norix-host --loads 9601): its invoices, its trip's CT-e and its
// manifests in the tabs; the trip's typed CT-e get their observation, read back.
TEST_F(MDFeHost, TheDemosLoadShowsItsTripAndEditsItsTypedCTe)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_EQ(e.Q_Romaneio->RecordCount(), 2);
        EXPECT_TRUE(e.TabSheetViagem->TabVisible());
        EXPECT_TRUE(e.TabSheetMDFe->TabVisible());
        // The trip tab is brought to the front before its rows and the DACTE caption are checked.
        e.PageControl1->ClickTab(e.TabSheetViagem);
        EXPECT_EQ(e.Q_Viagem->RecordCount(), 3);
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DACTE");
        // The two in typing start ticked.
        user.expectMessage(QString::fromUtf8("Atenção! Existe mais de uma CTe selecionada. Esta observação será "
                                             "aplicada em todas CTe´s selecionadas.\rCofirma a operação?"))
            .answer(ui::mrYes);
        user.onModal("TF_eDocObservacao", [&](ui::TForm& d) {
            auto& o = static_cast<TF_eDocObservacao&>(d);
            o.MemoObservacoes->SetText("Descarga pelo portão 3");
            gui::click(*o.B_Grava);
            // Hands back the result that the click on B_Grava set, not a fixed one, so the save
            // depends on the button itself closing the dialog properly.
            return o.ModalResult();
        });
        gui::click(*e.btnObservacoesViagem);
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runLoadManager(db::embeddedConnection(*session), opcoes, {9601}, out, err), 0) << erros.toStdString();
    user.verify();
    // 961 and 962, the two ticked ones, both get the text from a single dialog; the authorised 963
    // was not ticked and keeps its null.
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_CTE, SITUACAO, OBSERVACOES_GERAIS FROM NORIX_FIS.CTE ORDER BY ID_CTE"),
              (QList<QVariantList>{{961, "D", "Descarga pelo portão 3"}, {962, "D", "Descarga pelo portão 3"},
                                   {963, "A", QVariant()}}));
}

} // namespace
