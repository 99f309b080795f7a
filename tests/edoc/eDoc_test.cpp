// The manager window against the local manager peer: the entry point, the connection, the
// status and mode group, the certificate notice, the contingency strip and the result log.
#include "tests/edoc/EDocWindow.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTimer>

namespace {

using edoctest::EDocWindow;
using edoctest::kChave;

// Opens authorised note 9001, reads the screen, asks for the status once, and then checks the
// record returned and the exact requests the peer saw.
TEST_F(EDocWindow, OpensOnTheNFeWithTheServiceStatus)
{
    const TNFe r = abre(9001, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.TabSheetNFe->TabVisible());
        // For an NF-e the tabs of the other document kinds must stay hidden.
        for (ui::TTabSheet* t : {e.TabSheetDFe, e.TabSheetCTe, e.TabSheetMDFe, e.TabSheetNFSe, e.TabSheetRomaneio,
                                 e.TabSheetOrdemCompra, e.TabSheetViagem})
            EXPECT_FALSE(t->TabVisible()) << t->Name().toStdString();
        EXPECT_EQ(gui::find<ui::TDBText>(e, "DBTextNFe_CHAVE_ACESSO").Caption(), kChave);
        EXPECT_EQ(gui::find<ui::TDBText>(e, "DBTextNFe_SITUACAO_NOTA").Caption(), "Autorizada");
        // The protocol with its date and time shows whole, clear of "Feito por".
        auto& protocolo = gui::find<ui::TDBText>(e, "DBTextNFe_PROTOCOLO");
        EXPECT_TRUE(protocolo.Caption().startsWith("141260000012345 - ")) << protocolo.Caption().toStdString();
        // Measured with the control's own font: the text has to fit in the width, and the right
        // edge has to end before the next label starts.
        EXPECT_GE(protocolo.Width(), QFontMetrics(protocolo.Widget()->font()).horizontalAdvance(protocolo.Caption()));
        EXPECT_LT(protocolo.Left() + protocolo.Width(), gui::find<ui::TLabel>(e, "LblNFe12").Left());
        EXPECT_FALSE(e.GroupBoxCancelamento->Visible());
        EXPECT_EQ(e.ServerURL(), QString("http://127.0.0.1:%1").arg(peer.port()));
        // The reasons: blanks dropped, trimmed, none chosen.
        EXPECT_EQ(e.ComboBoxMotivoContingencia->Items()->Text(), "Sefaz fora do ar\nFalha de internet\n");
        EXPECT_EQ(e.ComboBoxMotivoContingencia->ItemIndex(), -1);
        EXPECT_EQ(e.lblInfoCertificado->Caption(), "");   // 400 days left: nothing to warn about

        // The environment and service labels are filled from the answer to this click.
        gui::click(*e.btnAtualizaStatus);
        EXPECT_EQ(e.lblAmbiente->Caption(), "Homologação");
        EXPECT_EQ(e.lblSefaz->Caption(), "Serviço em Operação");
        EXPECT_EQ(e.lblScan->Caption(), "Serviço SCAN em Operação");
        EXPECT_EQ(e.comboModo->GetText(), "Normal");
        EXPECT_FALSE(e.btnAtualizaStatus->Enabled());   // throttled
        EXPECT_TRUE(e.TimerAtualizaStatus->Enabled());
        // The tick is fired by hand, so the test does not wait for the interval. It re-enables the
        // button and stops the timer.
        e.TimerAtualizaStatus->Timer();
        EXPECT_TRUE(e.btnAtualizaStatus->Enabled());
        EXPECT_FALSE(e.TimerAtualizaStatus->Enabled());
        gui::savePicture(e, picturePath("edoc_nfe_status.png"));
    });
    // The window was shown exactly once, and the record handed back describes the note it was
    // opened on.
    EXPECT_EQ(vistasDaJanela, 1);
    EXPECT_EQ(r.id_nota, 9001);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.descricao_situacao, "Autorizada");

    // What reached the manager: the certificate date, the mode, the status; always with the cookie.
    QStringList alvos;
    for (const support::PeerRequest& req : peer.http().requests()) {
        alvos << QString::fromUtf8(req.target);
        // The cookie is compared whole, so a missing or reordered field fails here.
        EXPECT_EQ(req.header("Cookie"),
                  ("ManagerAPIWeb=cnpj=12345678000195&grupo=grupo&usuario=usuario&senha=" + senha + ";").toUtf8());
    }
    // The complete list in order. A single status request shows that the timer tick asked for
    // nothing.
    EXPECT_EQ(alvos, QStringList({"/ManagerAPIWeb/nfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=grupo&CNPJ=12345678000195",
                                  "/ManagerAPIWeb/nfe/modo?getconfig", "/ManagerAPIWeb/nfe/status"}));
}

TEST_F(EDocWindow, ExpiredCertificateBlocksTheWindow)
{
    // Two separate sources are set: the expiry date, which drives the notice label, and the text
    // in the status answer, which brings up the blocking panel.
    peer.setValidadeCertificado(QDate::currentDate().addDays(-2).toString("dd/MM/yyyy") + " 10:00:00");
    peer.setCertificadoVencidoEm("01/12/2026 10:00:00");
    abre(9001, [&](TF_eDoc& e) {
        EXPECT_EQ(e.lblInfoCertificado->Caption(), "O Certificado Digital expirou!");
        gui::click(*e.btnAtualizaStatus);
        EXPECT_TRUE(e.pnlStatusComunicacaoManager->Visible());
        EXPECT_EQ(e.MemoMensagemFalhaComunicacao->Text(), "\n\nAtenção! Certificado vencido em 01/12/2026 10:00:00.");
        // While the panel is up the refresh button is off and the document group hidden.
        EXPECT_FALSE(e.btnAtualizaStatus->Enabled());
        EXPECT_FALSE(e.GroupBoxEdoc->Visible());
        gui::savePicture(e, picturePath("edoc_certificado_vencido.png"));
        // A later answer without the text hides the panel again.
        peer.setCertificadoVencidoEm(QString());
        e.TimerAtualizaStatus->Timer();
        // The answer is handed in directly, so the result depends on its text alone: without the
        // expiry notice it returns false and the document group comes back.
        EXPECT_FALSE(e.verificarCertificadoVencido("AMBIENTE=Produção"));
        EXPECT_FALSE(e.pnlStatusComunicacaoManager->Visible());
        EXPECT_TRUE(e.GroupBoxEdoc->Visible());
    });
}

TEST_F(EDocWindow, CertificateCountdown)
{
    struct Caso { int dias; QString aviso; };
    // The notice starts at 49 days and 50 is still silent. Zero days reads as today even when
    // 08:00 has already passed, so the count goes by date and not by hours.
    for (const Caso& c : std::vector<Caso>{{49, "Faltam 49 Dia(s) para vencer o Certificado Digital!"},
                                           {50, ""},
                                           {0, "O Certificado Digital Vence Hoje!"}}) {
        SCOPED_TRACE(c.dias);
        peer.setValidadeCertificado(QDate::currentDate().addDays(c.dias).toString("dd/MM/yyyy") + " 08:00:00");
        // The date is read when the window opens, so every case needs a window of its own.
        abre(9001, [&](TF_eDoc& e) {
            EXPECT_EQ(e.lblInfoCertificado->Caption(), c.aviso);
            // The notice's panel shows with a notice only: no empty bar under the toolbar.
            EXPECT_EQ(e.pnlVerificaCertificado->Visible(), !c.aviso.isEmpty());
        });
    }
    // An empty date gets its own notice, not the blank label that stands for a certificate with
    // time left.
    peer.setValidadeCertificado("");
    abre(9001, [&](TF_eDoc& e) {
        EXPECT_EQ(e.lblInfoCertificado->Caption(), "Data de Validade do Certificado não encontrada!");
    });
}

TEST_F(EDocWindow, NoDocumentShowsTheWarningAndNoWindow)
{
    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado").withType(ui::mtWarning);
    // The callback fails the test if it runs at all, because this number must end in the warning
    // alone.
    const TNFe r = abre(777, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
    // The record comes back empty, and the peer was not contacted, not even for the certificate
    // date.
    EXPECT_EQ(r.id_nota, 0);
    EXPECT_EQ(r.situacao, "");
    EXPECT_EQ(peer.http().requestCount(), 0);
}

TEST_F(EDocWindow, CompanyWithoutNFeGetsThePrintPanelAndNoConnection)
{
    // With NF-e switched off for the company the print panel takes the place of the main one.
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0");
    // Situation 'C' is what brings up the cancellation group, which stays hidden for an authorised
    // note.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C'");
    abre(9001, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.Pnl_Impressao->Visible());
        EXPECT_FALSE(e.Panel1->Visible());
        EXPECT_TRUE(e.GroupBoxCancelamento->Visible());
    });
    EXPECT_EQ(peer.http().requestCount(), 0);
}

TEST_F(EDocWindow, MissingSettingIsNamedAndNothingIsSent)
{
    // The missing port is reported twice: in a box as the window opens, and in the progress log
    // when the status is asked for.
    exec("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = NULL");
    user.expectMessage("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r"
                       "Atenção! Porta não configurada!");
    abre(9001, [&](TF_eDoc& e) {
        gui::click(*e.btnAtualizaStatus);
        EXPECT_TRUE(e.RichProgresso->PlainText().contains(
            "Requisição não enviada ao Manager eDoc. Atenção! Porta não configurada!"))
            << e.RichProgresso->PlainText().toStdString();
        // The button stays enabled because no request went out, unlike after a real query.
        EXPECT_TRUE(e.btnAtualizaStatus->Enabled());
    });
    EXPECT_EQ(peer.http().requestCount(), 0);
}

TEST_F(EDocWindow, CookieValuesThatWouldBreakTheHeaderAreRefused)
{
    // A semicolon separates the pairs of a cookie, so this password would be read as "abc" plus an
    // extra pair "x=1". The message names the field and the forbidden characters, but not the
    // value.
    exec("UPDATE NORIX_NFE.PARAMETROS SET EDOC_SENHA = 'abc;x=1'");
    user.expectMessage("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r"
                       "Atenção! Senha do eDoc contém caracteres não permitidos (quebra de linha ou \";\")!");
    abre(9001, [&](TF_eDoc& e) {
        // The secret itself is shown nowhere.
        for (const test::Shown& s : user.history())
            EXPECT_FALSE(s.text.contains("abc;x=1"));
    });
    EXPECT_EQ(peer.http().requestCount(), 0);
}

TEST_F(EDocWindow, ManagerDownSwitchesToNoControlWithNothingChanged)
{
    // Listening on port 0 makes the system pick a free port. Closing it again leaves a number
    // where nothing listens, so the connection is refused at once and no time-out is needed.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 fechada = probe.serverPort();
    probe.close();
    exec("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = :1", {QString::number(fechada)});
    // Matched in part because the port at the end of the address changes from run to run.
    user.expectMessageContaining("Não foi possível localizar o certificado digital. Favor verifique o cadastro no "
                                 "Manager eDoc!\nConexão recusada por http://127.0.0.1:");
    // The whole table is kept for comparison, so a change to any column of any note would show.
    const auto antes = rows("SELECT * FROM NORIX_NFE.NOTA_FISCAL");
    abre(9001, [&](TF_eDoc& e) {
        // The window still opens, but in its no-control state with the failure panel up.
        EXPECT_TRUE(e.FSemControle);
        EXPECT_TRUE(e.pnlStatusComunicacaoManager->Visible());
        EXPECT_TRUE(e.MemoMensagemFalhaComunicacao->Text().startsWith(
            "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [Conexão recusada por"))
            << e.MemoMensagemFalhaComunicacao->Text().toStdString();
    });
    EXPECT_EQ(rows("SELECT * FROM NORIX_NFE.NOTA_FISCAL"), antes);
}

TEST_F(EDocWindow, ModeComboRules)
{
    abre(9001, [&](TF_eDoc& e) {
        // FS-DA not permitted: shown disabled and grey; picking it is refused without a request.
        EXPECT_EQ(e.comboModo->Items()->Strings(1), "FS-DA (Desabilitado)");
        EXPECT_EQ(e.comboModo->Items()->Strings(2), "SVC-RS");   // a company of PR
        // ItemColors writes the font and background colours into its last two arguments. The font
        // alone is checked: grey for the disabled mode, white when selected, black for an ordinary
        // one.
        ui::TColor fonte = 0, fundo = 0;
        e.comboModo->ItemColors(1, 0, fonte, fundo);
        EXPECT_EQ(fonte, ui::clGray);
        e.comboModo->ItemColors(0, ui::odSelected, fonte, fundo);
        EXPECT_EQ(fonte, ui::clWhite);
        e.comboModo->ItemColors(3, 0, fonte, fundo);
        EXPECT_EQ(fonte, ui::clBlack);

        const int antes = peer.http().requestCount();
        user.expectMessage("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.").withType(ui::mtWarning);
        // The choice is undone: the list returns to entry 0 and the request count does not move.
        e.comboModo->PickFromList(1);
        EXPECT_EQ(e.comboModo->ItemIndex(), 0);
        EXPECT_EQ(peer.http().requestCount(), antes);

        // EPEC, confirmed: the manager switches, the reason group shows and the status panel is read
        // in the new mode.
        EXPECT_EQ(e.lblAmbiente->Caption(), "");
        // Two boxes follow one another, the question and then the confirmation, so both are queued
        // before the pick.
        user.expectMessage("Deseja realmente mudar o Modo de Transmissão?").answer(ui::mrYes);
        user.expectMessage("Modo de Emissão alterado com sucesso para Contingência EPEC\rInforme o Motivo da "
                           "Contingência.");
        e.comboModo->PickFromList(3);
        EXPECT_EQ(peer.modo(), "EPEC");
        const auto pedidos = peer.http().requests();
        // ASSERT stops here if fewer than two requests exist, since the next line indexes from the
        // end.
        ASSERT_GE(pedidos.size(), 2);
        // The order matters: the change is sent first and the status read after it, so the panel
        // reflects the new mode.
        EXPECT_EQ(pedidos[pedidos.size() - 2].target, "/ManagerAPIWeb/nfe/modo?Modo=EPEC");
        EXPECT_EQ(pedidos.back().target, "/ManagerAPIWeb/nfe/status");
        EXPECT_EQ(e.lblAmbiente->Caption(), "Homologação");
        EXPECT_EQ(e.lblSefaz->Caption(), "Serviço em Operação");
        EXPECT_EQ(e.comboModo->GetText(), "EPEC");
        EXPECT_TRUE(e.GroupBoxMotivoContingencia->Visible());
        EXPECT_EQ(e.RichProgresso->PlainText(), "Solicitando alteração de modo ...\nrecuperando retorno ...\nModo "
                                                "alterado para EPEC");
        // EPEC gives emission form 4, the value the pending notes of the contingency strip carry.
        EXPECT_EQ(e.formaEmissaoSelecionada().codigo, 4);

        // Declined: nothing is asked of the manager.
        const int depois = peer.http().requestCount();
        user.expectMessage("Deseja realmente mudar o Modo de Transmissão?").answer(ui::mrNo);
        e.comboModo->PickFromList(0);
        EXPECT_EQ(peer.http().requestCount(), depois);
    });
}

TEST_F(EDocWindow, ModeChangeRefusedByTheManagerShowsTheRealModeAgain)
{
    // The certificate date, the configuration and the mode change share this path, so the refusal
    // answers them all. The status has another path and still gets the peer's normal answer.
    peer.http().answer("/ManagerAPIWeb/nfe/modo", support::PeerAnswer::text("EXCEPTION|EManagerModo|Modo recusado"));
    exec("UPDATE NORIX_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 1");
    user.expectMessageContaining("Não foi possível localizar o certificado digital");   // the scripted path answers all
    abre(9001, [&](TF_eDoc& e) {
        user.expectMessage("Deseja realmente mudar o Modo de Transmissão?").answer(ui::mrYes);
        // The parts after EXCEPTION are shown joined by a space: "EManagerModo|Modo recusado"
        // becomes "EManagerModo Modo recusado".
        user.expectMessage("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                           "EManagerModo Modo recusado");
        // The peer's mode was not changed, so the closing status query reports "Normal" and
        // replaces the refused choice.
        e.comboModo->PickFromList(2);
        EXPECT_EQ(e.comboModo->GetText(), "Normal");   // the status query put the real mode back
        EXPECT_EQ(peer.http().lastRequest().target, "/ManagerAPIWeb/nfe/status");
    });
}

TEST_F(EDocWindow, EpecStripCountsPendingNotes)
{
    // The four notes share one key, so a result of 3 means that notes are counted, not distinct
    // keys.
    const QString epec = QStringLiteral("41261212345678000195550010000005011400010019");
    for (int id : {9101, 9102, 9103})
        nota(id, "P", 4, epec);
    nota(9104, "A", 4, epec);   // authorised: not pending
    session_->commit();
    abre(9001, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.pnlAlerta->Visible());
        EXPECT_TRUE(e.pnlAlerta->Enabled());
        EXPECT_EQ(e.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 3 (Transmitir)");
        EXPECT_TRUE(e.TimerStandBy->Enabled());
        // Five minutes in milliseconds, 300000.
        EXPECT_EQ(e.TimerStandBy->Interval(), 5 * 60000);

        // Nothing is pending from here on, yet the strip changes only when a tick counts again.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (9101, 9102, 9103)");
        // The index is set directly, without the confirmation that picking from the list asks for.
        e.comboModo->SetItemIndex(3);   // in contingency a tick leaves the strip as it is
        e.TimerStandBy->Timer();
        EXPECT_TRUE(e.pnlAlerta->Visible());
        e.comboModo->SetItemIndex(0);
        // Back in normal mode the tick counts again, finds 0 and hides the strip.
        e.TimerStandBy->Timer();
        EXPECT_FALSE(e.pnlAlerta->Visible());
    });
}

TEST_F(EDocWindow, LogColoursAndErrorBoxesInCountry5860)
{
    abre(9001, [&](TF_eDoc& e) {
        // Without a country row the red lines go to the log and no box is expected. The empty text
        // still takes a line of its own, hence the two line breaks in a row below.
        e.exibirLog("progresso", ui::clBlack);
        e.exibirLog("", ui::clRed);
        e.exibirLog("falhou", ui::clRed);
        e.exibirLog("enviado", ui::clGreen);
        EXPECT_EQ(e.RichProgresso->PlainText(), "progresso\n\nfalhou\nenviado");
        const QString html = e.RichProgresso->Html();
        EXPECT_TRUE(html.contains("color:#ff0000")) << html.toStdString();
        EXPECT_TRUE(html.contains("color:#008000"));

        // Inserted while the window is open, and it takes effect on the following calls.
        exec("INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA) VALUES (5860)");
        e.exibirLog("só progresso", ui::clBlack);   // no box
        // In this country a red line also opens a box, with the logged text placed after a fixed
        // introduction.
        user.expectMessage("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                           "retornado.\rerro grave");
        e.exibirLog("erro grave", ui::clRed);
        // The status is never asked for there.
        const int antes = peer.http().requestCount();
        gui::click(*e.btnAtualizaStatus);
        EXPECT_EQ(peer.http().requestCount(), antes);
    });
}

TEST_F(EDocWindow, SelectedNFeIsTheKeyList)
{
    abre(9001, [&](TF_eDoc& e) {
        // Selecting also writes the chosen notes to NORIX.CLAUSULA_IN. With one note there must be
        // exactly one row, holding 9001.
        db::TQuery* q = e.selecionarNFe();
        EXPECT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(rows("SELECT CHAVE, NUMERO FROM NORIX.CLAUSULA_IN"), (QList<QVariantList>{{1, 9001}}));
        EXPECT_EQ(q->FieldByName("CHAVE_ACESSO")->AsString(), kChave);
    });
}

} // namespace

namespace {

TEST_F(EDocWindow, EmissionFormIsRecordedOnTheInvoice)
{
    abre(9001, [&](TF_eDoc& e) {
        // Entry 1 is the second reason, "Falha de internet", which form 5 must store with the
        // note.
        e.ComboBoxMotivoContingencia->SetItemIndex(1);
        e.setarFormaEmissao(9001, 5);
        EXPECT_EQ(rows("SELECT FORMA_EMISSAO, JUSTIFICATIVA_CONTINGENCIA FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9001"),
                  (QList<QVariantList>{{5, "Falha de internet"}}));
        // Back to form 1 the justification becomes null, although the reason is still selected in
        // the list.
        e.setarFormaEmissao(9001, 1);
        EXPECT_EQ(rows("SELECT FORMA_EMISSAO, JUSTIFICATIVA_CONTINGENCIA FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9001"),
                  (QList<QVariantList>{{1, QVariant()}}));
        EXPECT_EQ(e.tipoDocumentoNota(9001), 1);
    });
}

TEST_F(EDocWindow, StatusLineOfAnNFeByKeyReadsThroughTheManager)
{
    // The twelve values follow the order of the fields in the query's Campos list: protocol, key,
    // status code, reason, situation and so on. A value out of place would land in the wrong
    // field.
    peer.setDocumento(kChave, {"141260000012345", kChave, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "S",
                               "compras@exemplo.com.br", "", "10/12/2026 10:00:00", "501", "1", ""});
    abre(9001, [&](TF_eDoc& e) {
        const edoc::TRetornoManager r = e.consultarNFePorChave(kChave, 9001);
        EXPECT_EQ(r.situacao, "A");
        EXPECT_EQ(r.descricaoSituacao, "Autorizada");   // from the database
        EXPECT_EQ(r.protocolo, "141260000012345");
        // Commas and the equals sign inside the parameters must arrive percent-encoded, as %2C and
        // %3D.
        EXPECT_EQ(peer.http().lastRequest().target,
                  "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio%2Cchave%2Ccstat%2Cmotivo%2Csituacao%2Cenvemail%2C"
                  "email%2CdtCancelamento%2CdtAutorizacao%2Cnumero%2Cserie%2Cnprotcanc&Filtro=chave%3D" + kChave.toUtf8());
        edoc::TRetornoManager p;
        // The answer is passed in as text. A REGISTRADA reply in FS-DA mode leaves the note
        // pending and gives the contingency description in place of the manager's own text "x".
        e.processarRetornoManager(9001, kChave, p, false, "FS-DA", "REGISTRADA 999|" + kChave + "|999|x|ENVIADA");
        EXPECT_EQ(p.situacao, "P");
        EXPECT_EQ(p.descricaoRetorno, "NFe emitida em Contingência FS-DA");
    });
}

} // namespace

// Escape at the keyboard, through the real event loop, wherever the focus is in the window.
TEST_F(EDocWindow, EscapeClosesTheWindowWhereverTheFocusIs)
{
    // Replaces the scripted answers with real interaction, so the window runs a true modal loop.
    // The previous one is put back at the end, because this object lives only as long as the test.
    ui::QtUserInteraction live(true);
    ui::TUserInteraction* anterior = ui::Application->SetInteraction(&live);
    // The empty name leaves the focus where the window itself puts it.
    for (const char* foco : {"", "RichProgresso", "comboModo", "btnEnvia"}) {
        SCOPED_TRACE(foco);
        ui::Application->CreateForm(F_eDoc);
        bool pendurada = false;
        // The key is pressed once the window shows (the start talks to the manager first).
        QTimer tecla;
        // Started before the window opens, because gerenciarNFe does not return until it closes.
        // The ticks run inside its loop and do nothing until the form is visible and is the active
        // modal window.
        QObject::connect(&tecla, &QTimer::timeout, [&] {
            if (!F_eDoc->Visible() || QApplication::activeModalWidget() != F_eDoc->Widget()->window())
                return;
            // Stopped on the first good tick, so Escape is pressed once.
            tecla.stop();
            if (*foco)
                if (auto* c = dynamic_cast<ui::TWinControl*>(F_eDoc->FindComponent(QLatin1String(foco))); c && c->CanFocus())
                    c->SetFocus();
            QWidget* janela = F_eDoc->Widget()->window();
            // The key goes to the control that has the focus, as from a real keyboard, or to the
            // window itself if none has it.
            QWidget* alvo = janela->focusWidget() ? janela->focusWidget() : janela;
            // Posted, not sent, so it is delivered through the event loop after this callback
            // returns. Qt deletes posted events, hence the allocation with new.
            QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27))));
            QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        });
        tecla.start(20);
        // Should the key be lost, the window is closed by hand so the test ends.
        QTimer guarda;
        // Fires once at most, three seconds after the start. The flag tells a forced closing from
        // one made by the key.
        guarda.setSingleShot(true);
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            pendurada = true;
            F_eDoc->Close();
        });
        guarda.start(3000);
        F_eDoc->gerenciarNFe(9001);
        // Must stop before the form is freed, since its callback uses F_eDoc.
        guarda.stop();
        EXPECT_FALSE(pendurada) << "Escape did not close the window";
        core::FreeAndNil(F_eDoc);
    }
    ui::Application->SetInteraction(anterior);
}
