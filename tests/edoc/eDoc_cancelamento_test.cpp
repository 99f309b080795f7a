// Cancelling notes, voiding number ranges and writing observations from the manager window: the dialog's answers, the cancel at the local manager
// peer, and what the note's row holds afterwards for each answer (cancelled, refused, error,
// time-out); the user's right and the selection refusals.
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/dialogs/U_eDocObservacao.h"
#include "tests/edoc/EDocWindow.h"

namespace {

using edoctest::EDocWindow;
using edoctest::kChave;

// The "&" and "=" are the characters that separate fields in a form body, so an unencoded
// justification would arrive split into extra fields. At 35 characters it passes the dialog's
// minimum and also survives the cut to 40 expected in the outgoing invoice.
const QString kJustificativa = QStringLiteral("Cliente desistiu & pediu=outra nota");

// Each test scripts the user's answers first and only then opens the window, because the click on
// the cancel button runs through every question and dialog before it returns. What the tests check
// afterwards is the note's row, the window's log and the requests the peer received.
class EDocCancelamento : public EDocWindow {
protected:
    // The user confirms and answers the dialog with `justificativa`.
    void confirmaCom(const QString& justificativa, int* vistas = nullptr)
    {
        // The question comes before the dialog, so both answers must be registered before the
        // button is clicked.
        user.expectMessage("Deseja realmente Cancelar esta(s) NFe(s)?").answer(ui::mrYes);
        user.onModal("TF_eDocCancelamento", [justificativa, vistas](ui::TForm& f) {
            auto& d = static_cast<TF_eDocCancelamento&>(f);
            if (vistas)
                ++*vistas;
            d.MemoJustificativaCancelamento->SetText(justificativa);
            gui::click(*d.B_OK);
            // When OK refuses the justification, the dialog's result stays mrNone; turning that
            // into mrCancel closes the dialog instead of reporting a confirmation that did not
            // happen.
            return d.ModalResult() == ui::mrOk ? ui::mrOk : ui::mrCancel;
        });
    }

    // Returns one row with status, protocol, justification and the position of the cancellation
    // XML's root: 1 when the text begins with it, 0 when the XML is null or has no such element.
    // This overload hides the fixture's own `nota`, which has to be called with its class name.
    QList<QVariantList> nota(int id = 9001)
    {
        return rows(QStringLiteral("SELECT SITUACAO, NUMERO_PROTOCOLO_CANCELAMENTO, JUSTIFICATIVA_CANCELAMENTO, "
                                   "NVL(INSTR(XML_CANCELAMENTO, '<procCancNFe'), 0) FROM NORIX_NFE.NOTA_FISCAL "
                                   "WHERE ID_NOTA_FISCAL = %1").arg(id));
    }

    // Read it inside the window's callback, where the TF_eDoc is still open; the tests copy the
    // lines out to check them later.
    QStringList log(TF_eDoc& e) { return e.RichProgresso->Lines()->Text().split('\n', Qt::SkipEmptyParts); }

    // Matches both the nfe and the nfse cancel addresses and keeps the order of arrival. The
    // peer's requests add up during a test, so a second cancellation is found at index 1.
    QList<support::PeerRequest> cancelamentos()
    {
        QList<support::PeerRequest> r;
        for (const support::PeerRequest& req : peer.http().requests())
            if (req.target.contains("/cancela"))
                r << req;
        return r;
    }
};

// Follows one accepted cancellation to everything it must change: the note, its outgoing invoice,
// the progress log, the request sent and the session's replication flag.
TEST_F(EDocCancelamento, AcceptedCancelMarksTheNoteWithProtocolXmlAndJustification)
{
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, SITUACAO) "
         "VALUES (7001, 1, 9001, 501, 'I')");
    // Once committed, the prepared rows outlast any rollback made during the cancellation.
    session_->commit();
    confirmaCom(kJustificativa);
    QStringList linhas;
    abre(9001, [&](TF_eDoc& e) {
        gui::click(*e.btnCancela);
        linhas = log(e);
        EXPECT_TRUE(e.GroupBoxCancelamento->Visible());
        EXPECT_TRUE(e.btnCancela->Enabled());
    });
    // The last column being 1 means that the stored XML starts with the cancellation element, not
    // merely that it contains it somewhere.
    EXPECT_EQ(nota(), (QList<QVariantList>{{"C", "141260000077777", kJustificativa, 1}}));
    // Its outgoing invoice is cancelled with it, dated, the justification its reason.
    EXPECT_EQ(session_->selectValue("SELECT SITUACAO || '|' || TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY') || '|' || "
                                    "MOTIVO_CANCELAMENTO FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7001").toString(),
              "C|" + QDate::currentDate().toString("dd/MM/yyyy") + "|" + kJustificativa.left(40));
    EXPECT_TRUE(linhas.contains("Evento registrado e vinculado a NF-e")) << linhas.join('|').toStdString();
    // Each typed value is its own encoded field of the form.
    const QList<support::PeerRequest> r = cancelamentos();
    // An assertion rather than an expectation, since the lines below index r[0] and must not run
    // on an empty list.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].target, "/ManagerAPIWeb/nfe/cancela");
    EXPECT_EQ(r[0].formFields(), (net::Fields{{"ChaveNota", kChave}, {"Justificativa", kJustificativa},
                                              {"CNPJ", "12345678000195"}, {"Grupo", "grupo"}}));
    // A package variable keeps its value for the whole database session and neither commit nor
    // rollback resets it, so the cancellation has to switch replication mode off itself or later
    // work in the session would run with it on.
    EXPECT_FALSE(session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool());
}

// Every answer that is not a cancellation leaves the note in processing, its server-side cancel
// undone, and says so in red.
TEST_F(EDocCancelamento, AnswersThatDoNotCancelLeaveTheNoteInProcessing)
{
    // `prepara` sets the peer's answer, `esperado` is a piece of text that some log line must
    // contain, and `caixa` tells whether an error box is also shown.
    struct Caso { const char* nome; std::function<void(support::ManagerPeer&)> prepara; QString esperado; bool caixa; };
    // Answers are split at the bars and the third part reaches the log: "0|573|Rejeição: ..." is
    // logged as "NFe 501 não foi cancelada: Rejeição: ...". A rejection is a regular answer and
    // opens no box, while an exception or a time-out does.
    const std::vector<Caso> casos{
        {"rejeitado", [](support::ManagerPeer& p) { p.setRespostaCancelamento(kChave, "0|573|Rejeição: Duplicidade de evento"); },
         "NFe 501 não foi cancelada: Rejeição: Duplicidade de evento", false},
        {"exceção", [](support::ManagerPeer& p) { p.setRespostaCancelamento(kChave, "EXCEPTION|EManager|Prazo de cancelamento expirado"); },
         "Prazo de cancelamento expirado", true},
        {"tempo", [](support::ManagerPeer& p) {
             // The peer holds this answer for 5000 ms, far beyond the 300 ms the window is told to
             // wait below, so the client gives up first.
             p.http().answer("/ManagerAPIWeb/nfe/cancela", support::PeerAnswer::slow(5000, support::PeerAnswer::text("tarde")));
         }, "Tempo esgotado", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case left the note in "P", and only an authorised note can be cancelled, so
        // each case puts it back to "A". Clearing the justification as well makes the later null
        // check speak for this case alone.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A', JUSTIFICATIVA_CANCELAMENTO = NULL");
        session_->commit();
        c.prepara(peer);
        confirmaCom(kJustificativa);
        // The box is expected only where one is due; the rejected case registers none.
        if (c.caixa)
            user.expectMessage("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em "
                               "vermelho no campo \"Progresso\" !").withType(ui::mtError);
        QStringList linhas;
        abre(9001, [&](TF_eDoc& e) {
            // The time limit belongs to the window's own Manager, so it is set again in each
            // window opened, before the click that sends the request.
            e.Manager.http().setTimeoutMs(300);
            gui::click(*e.btnCancela);
            linhas = log(e);
        });
        // `value` gives an empty default when the row is missing, so a lost note fails the
        // expectations below instead of reading past the list.
        const QList<QVariantList> n = nota();
        EXPECT_EQ(n.value(0).value(0), "P");
        EXPECT_TRUE(n.value(0).value(2).isNull());   // the server's cancel was rolled back
        // The log also holds other progress lines, so one line containing the text is enough and
        // its position does not matter.
        bool achou = false;
        for (const QString& l : linhas)
            achou = achou || l.contains(c.esperado);
        EXPECT_TRUE(achou) << linhas.join('|').toStdString();
        // The flag must be cleared on the failing paths too, including the one where the answer
        // never arrives in time.
        EXPECT_FALSE(session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool());
    }
}

// Four refusals in a row on the same note, each undoing the cause of the one before so that its
// message can only come from its own cause. The two checks at the end cover all four.
TEST_F(EDocCancelamento, RefusalsBeforeAnythingIsSent)
{
    // A user without the right to change documents.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_UPDATE) SELECT USER, 1 FROM DUAL");
    // NO_UPDATE = 1 for the session's own user is what takes the right away.
    session_->commit();
    user.expectMessageContaining("não tem permissão para cancelar documentos fiscais").withType(ui::mtWarning);
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnCancela); });
    exec("DELETE FROM NORIX.USUARIO_PERMISSAO");

    // A note not authorised.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D'");
    // This also commits the removal of the permission row above; otherwise the first refusal's
    // cause could come back with a rollback.
    session_->commit();
    // The message names the document number, 501, and not the row's id, 9001.
    user.expectMessage("Não é permitido o cancelamento da(s) nota(s) 501 pois somente é permitido o cancelamento de "
                       "notas fiscais Autorizadas! ").withType(ui::mtWarning);
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnCancela); });

    // A note whose order has a return occurrence.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A'");
    // The occurrence is recorded against the order, so the outgoing invoice is needed to link note
    // 9001 to order 77, where the occurrence below is found.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) "
         "VALUES (9001, 1, 9001, 77)");
    exec("INSERT INTO NORIX_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, SEQUENCIAL_PEDIDO) "
         "VALUES (1, 77)");
    session_->commit();
    // Two messages follow one click: the note is reported with its number padded to eight digits,
    // 501 as 00000501, and then, with no note left to cancel, the window asks for a selection.
    user.expectMessage("Nota fiscal [00000501] \rcontem Ocorrencia de Devolução não podendo ser cancelada!")
        .withType(ui::mtInformation);
    user.expectMessage("Atenção! Selecione uma nota para prosseguir! ").withType(ui::mtWarning);
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnCancela); });

    // A window without control of the manager refuses before any check.
    exec("DELETE FROM NORIX_VEN.BOLETIM_OCORRENCIA_DEV_ITEM");
    // With the occurrence gone the note is authorised and cancellable again, which leaves the
    // control flag as the only reason to refuse.
    session_->commit();
    user.expectMessage("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.");
    abre(9001, [&](TF_eDoc& e) {
        // Set on the open window just before the click. No confirmation question is registered,
        // because this refusal comes ahead of it.
        e.FSemControle = true;
        gui::click(*e.btnCancela);
    });
    // The peer's list covers the whole test, so an empty one proves that none of the four attempts
    // reached the manager.
    EXPECT_TRUE(cancelamentos().isEmpty());
    EXPECT_EQ(nota().value(0).value(0), "A");
}

// The limit is inclusive: 14 characters are refused and 15 are accepted. The first half also
// leaves through Sair after a refusal, the second confirms in a new window.
TEST_F(EDocCancelamento, JustificationNeedsFifteenCharactersAndSairCancelsNothing)
{
    user.expectMessage("Deseja realmente Cancelar esta(s) NFe(s)?").answer(ui::mrYes);
    user.expectMessage("A justificativa deve conter mais de 15 caracteres!").withType(ui::mtError);
    user.onModal("TF_eDocCancelamento", [](ui::TForm& f) {
        auto& d = static_cast<TF_eDocCancelamento&>(f);
        d.MemoJustificativaCancelamento->SetText("quatorze chars");   // 14
        gui::click(*d.B_OK);
        // mrNone means that the refused OK left the dialog open, so the user can correct the text
        // or leave.
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        // Notes not from a load: only the justification is asked.
        EXPECT_FALSE(d.pnlMotivoCancelamento->Visible());
        EXPECT_LT(d.B_OK->Left(), d.B_Sair->Left());
        gui::savePicture(d, QDir::temp().filePath("edoc_cancelamento.png"));
        gui::click(*d.B_Sair);
        return ui::mrCancel;
    });
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnCancela); });
    EXPECT_TRUE(cancelamentos().isEmpty());
    // Answering yes to the first question changes nothing by itself; the note is touched only
    // after the dialog is confirmed.
    EXPECT_EQ(nota().value(0).value(0), "A");

    confirmaCom("quinze caracter");   // 15
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnCancela); });
    EXPECT_EQ(nota().value(0).value(0), "C");
    EXPECT_EQ(nota().value(0).value(2), "quinze caracter");
}

// A service note is cancelled only on the manager's success answer; the server's cancel marks it.
TEST_F(EDocCancelamento, ServiceNoteCancelsOnlyOnTheManagersSuccess)
{
    // The species alone turns the fixture's note into a service note, which is then opened through
    // gerenciarNFSe and its own tab instead of `abre`.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ESPECIE = 'NFSE'");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
         "VALUES (9001, 1, 9001, 501)");
    // Key 10 is the list that gerenciarNFSe(10) opens, so the note has to be in it before the
    // window is shown.
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 9001)");
    session_->commit();
    // Runs one whole cancellation, from opening the window to the log, and is called twice: once
    // for an error answer and once for a success. `linhas` is replaced on each run.
    const auto cancelaNFSe = [&](QStringList& linhas) {
        user.expectMessage("Deseja realmente Cancelar esta(s) NFe(s)?").answer(ui::mrYes);
        user.onModal("TF_eDocCancelamento", [](ui::TForm& f) {
            auto& d = static_cast<TF_eDocCancelamento&>(f);
            d.MemoJustificativaCancelamento->SetText(kJustificativa);
            gui::click(*d.B_OK);
            return ui::mrOk;
        });
        abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, [&](TF_eDoc& e) {
            marcaNFSe(e, 9001);   // an authorised note is not ticked by itself
            gui::click(*e.btnCancela);
            linhas = log(e);
        });
    };

    // The answer is keyed by the note's id and not by an access key, as the service request below
    // identifies the note by IDIntegracao and its RPS.
    peer.setRespostaCancelamento("9001", "ERRO|RPS não encontrado na prefeitura");
    QStringList linhas;
    cancelaNFSe(linhas);
    // A refused service note stays in processing, as an NF-e does, but the log shows the manager's
    // answer whole, with its "ERRO|" prefix.
    EXPECT_EQ(nota().value(0).value(0), "P");
    EXPECT_TRUE(linhas.join('|').contains("NFSe 501 não foi cancelada: ERRO|RPS não encontrado na prefeitura"))
        << linhas.join('|').toStdString();

    // The tab's selection filled key 10 with its titles: the caller lists the note again.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A'");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 9001)");
    session_->commit();
    peer.setRespostaCancelamento("9001", "OK|Cancelamento registrado");
    cancelaNFSe(linhas);
    EXPECT_EQ(nota().value(0).value(0), "C");
    EXPECT_EQ(nota().value(0).value(2), kJustificativa);
    EXPECT_TRUE(linhas.contains("Cancelamento de NFSe feito com sucesso!"));
    const QList<support::PeerRequest> r = cancelamentos();
    // The refused attempt was sent too, so there are two requests and the successful one is r[1].
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[1].target, "/ManagerAPIWeb/nfse/cancela");
    // Unlike the NF-e form, this one carries neither access key nor justification; the note is
    // identified by city, series and RPS number, and the justification is kept only in the
    // database.
    EXPECT_EQ(r[1].formFields(), (net::Fields{{"NomeCidade", "MARINGÁ"}, {"SerieRPS", "1"}, {"NumRPS", "501"},
                                              {"IDIntegracao", "9001"}, {"CNPJ", "12345678000195"}, {"Grupo", "grupo"}}));
}

// Two authorised service notes, one ticked and the cursor on the other: "Cancela" names and
// cancels the ticked one only, with one request carrying its RPS; both stay listed.
TEST_F(EDocCancelamento, ServiceNotesCancelledAreTheTickedOnes)
{
    // The class name is required because this fixture's `nota(int)` hides the base method that
    // creates a note.
    EDocWindow::nota(9002, "A", 1, QString());
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ESPECIE = 'NFSE'");
    // Different document numbers let the caption and the RPS show which of the two notes was
    // taken.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = 502 WHERE ID_NOTA_FISCAL = 9002");
    // The invoice number is derived from the id: 9001 - 8500 = 501 and 9002 - 8500 = 502, matching
    // the document numbers.
    for (int id : {9001, 9002}) {
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
             "VALUES (:1, 1, :1, :2)", {id, id - 8500});
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, :1)", {id});
    }
    session_->commit();
    peer.setRespostaCancelamento("9001", "OK|Cancelamento registrado");
    user.expectMessage("Deseja realmente Cancelar esta(s) NFe(s)?").answer(ui::mrYes);
    QString nomeadas;
    user.onModal("TF_eDocCancelamento", [&](ui::TForm& f) {
        auto& d = static_cast<TF_eDocCancelamento&>(f);
        // A hidden panel yields an empty string, so the caption check below fails if the dialog
        // does not show the names to the user.
        nomeadas = d.pnlDocumentos->Visible() ? d.lblDocumentos->Caption() : QString();
        d.MemoJustificativaCancelamento->SetText(kJustificativa);
        gui::click(*d.B_OK);
        return ui::mrOk;
    });
    QStringList listadas;
    abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, [&](TF_eDoc& e) {
        marcaNFSe(e, 9001);
        // The cursor is moved after the tick, so a cancellation that went by the current record
        // would take 9002 and be caught.
        ASSERT_TRUE(e.Q_NFSe->Locate("ID_NOTA_FISCAL", 9002));
        gui::click(*e.btnCancela);
        // Read in the same window after the cancellation, this shows that the list carries the new
        // status and has not dropped the cancelled note.
        for (e.Q_NFSe->First(); !e.Q_NFSe->Eof(); e.Q_NFSe->Next())
            listadas << e.Q_NFSe->FieldByName("ID_NOTA_FISCAL")->AsString() + "=" + e.Q_NFSe->FieldByName("SITUACAO")->AsString();
    });
    user.verify();
    EXPECT_EQ(nomeadas, "Documento(s) a cancelar: 501");
    EXPECT_EQ(rows("SELECT ID_NOTA_FISCAL, SITUACAO FROM NORIX_NFE.NOTA_FISCAL ORDER BY 1"),
              (QList<QVariantList>{{9001, "C"}, {9002, "A"}}));
    const QList<support::PeerRequest> r = cancelamentos();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].formFields(), (net::Fields{{"NomeCidade", "MARINGÁ"}, {"SerieRPS", "1"}, {"NumRPS", "501"},
                                              {"IDIntegracao", "9001"}, {"CNPJ", "12345678000195"}, {"Grupo", "grupo"}}));
    EXPECT_EQ(listadas, (QStringList{"9001=C", "9002=A"}));
}

// The observation typed once goes to every selected note of a load after the user agrees; a
// single note is written without a question; a cancelled one is shown read-only.
TEST_F(EDocCancelamento, ObservationsGoToEverySelectedNote)
{
    // One id serves as note, order and outgoing invoice, so 9101 and 9102 each form a complete
    // chain, and load 330 ties the two together. Both start with the text "antiga".
    for (int id : {9101, 9102}) {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE) VALUES (:1, 'D', 1, 1, 1, :1, '1', 'NFE')", {id});
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO) VALUES (:1, 1, 330)", {id});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO, OBSERVACOES_CORPO) VALUES (:1, 1, :1, :1, :1, 'antiga')", {id});
    }
    // Key 14 holds the load whose notes gerenciarRomaneio lists; it is filled and committed again
    // before every opening.
    const auto abreRomaneio = [&](const std::function<void(TF_eDoc&)>& acao) {
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 330)");
        session_->commit();
        abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, acao);
    };
    // Checking for "antiga" on opening proves that the dialog loads the stored text, and on the
    // second run that the refused first attempt saved nothing.
    const auto escreve = [&](const QString& texto) {
        user.onModal("TF_eDocObservacao", [texto](ui::TForm& f) {
            auto& d = static_cast<TF_eDocObservacao&>(f);
            EXPECT_EQ(d.MemoObservacoes->GetText(), "antiga");
            d.MemoObservacoes->SetText(texto);
            gui::click(*d.B_Grava);
            return ui::mrOk;
        });
    };
    const QString pergunta = QStringLiteral("Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada "
                                            "em todas NFe´s selecionadas.\rCofirma a operação?");
    // The text is typed and confirmed first and the question about several notes comes afterwards,
    // so a "no" must discard what was already typed: both rows stay as they were.
    escreve("Entregar pela doca 2");
    user.expectMessage(pergunta).withCaption("Atenção").answer(ui::mrNo);
    abreRomaneio([&](TF_eDoc& e) { gui::click(*e.btnObservacoesCompraGado); });
    EXPECT_EQ(rows("SELECT OBSERVACOES_CORPO FROM NORIX_MAT.NOTA_SAIDA ORDER BY 1"),
              (QList<QVariantList>{{"antiga"}, {"antiga"}}));

    // The line break checks that a text of several lines is stored unchanged in both notes.
    escreve("Entregar pela doca 2\nhorário comercial");
    user.expectMessage(pergunta).answer(ui::mrYes);
    abreRomaneio([&](TF_eDoc& e) { gui::click(*e.btnObservacoesCompraGado); });
    EXPECT_EQ(rows("SELECT ID_NOTA_FISCAL, OBSERVACOES_CORPO FROM NORIX_MAT.NOTA_SAIDA ORDER BY 1"),
              (QList<QVariantList>{{9101, "Entregar pela doca 2\nhorário comercial"},
                                   {9102, "Entregar pela doca 2\nhorário comercial"}}));

    // One cancelled note: no question, the text read-only.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = 'antiga'");
    // This note belongs to no load and is opened alone, so the question about several notes does
    // not apply; no message is registered for it.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, OBSERVACOES_CORPO) "
         "VALUES (9001, 1, 9001, 'antiga')");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 9001");
    session_->commit();
    user.onModal("TF_eDocObservacao", [](ui::TForm& f) {
        auto& d = static_cast<TF_eDocObservacao&>(f);
        // Even with the save button pressed afterwards, the stored text must remain "antiga".
        EXPECT_TRUE(d.MemoObservacoes->ReadOnly());
        gui::click(*d.B_Grava);
        return ui::mrOk;
    });
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnObservacoesCompraGado); });
    EXPECT_EQ(rows("SELECT OBSERVACOES_CORPO FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 9001"),
              (QList<QVariantList>{{"antiga"}}));

    // Without the right to change documents, the dialog is not opened.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_UPDATE) SELECT USER, 1 FROM DUAL");
    session_->commit();
    user.expectMessageContaining("não tem permissão para alterar as observações de documentos fiscais");
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnObservacoesCompraGado); });
}

// Both functions are static, so the answer rules are checked without a window or a peer.
TEST_F(EDocCancelamento, VoidingAnswerRules)
{
    // A null `erro` marks an answer that must be accepted; otherwise it is the exact text of the
    // exception.
    struct Caso { const char* resposta; const char* erro; };
    // The first two answers share the status 102, so the wording decides: one is accepted, the
    // other refused and passed on whole. In the comma form only the first two commas separate
    // parts, so "Erro,Classe,Mensagem, com vírgula" keeps the comma inside its message. Text with
    // no status is an error in itself.
    for (const Caso& c : {Caso{"1412|102|Inutilizacao homologada", nullptr},
                          Caso{"1412|102|REJEIÇÃO: faixa já utilizada", "1412|102|REJEIÇÃO: faixa já utilizada"},
                          Caso{"EXCEPTION,EManagerInutilizacao,Série inválida", "Série inválida"},
                          Caso{"Erro,Classe,Mensagem, com vírgula", "Mensagem, com vírgula"},
                          Caso{"sem status", "sem status"}}) {
        if (!c.erro) {
            EXPECT_NO_THROW(TF_Inutilizacao_eDoc::validaException(QString::fromUtf8(c.resposta)));
            continue;
        }
        // The failure line is reached only when nothing is thrown, so an answer wrongly accepted
        // is reported with its text.
        try {
            TF_Inutilizacao_eDoc::validaException(QString::fromUtf8(c.resposta));
            ADD_FAILURE() << "aceita: " << c.resposta;
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.erro));
        }
    }
    // The first field comes back trimmed, as "1412". Of the text, the part up to the comma is
    // dropped and the semicolon returns as a space, which gives " faixa 1 a 2 " with a space at
    // both ends.
    EXPECT_EQ(TF_Inutilizacao_eDoc::validaRetornoInutilizacao(" 1412|102|Homologado, faixa 1 a 2;"),
              (std::pair<QString, QString>{"1412", " faixa 1 a 2 "}));
}

TEST_F(EDocCancelamento, VoidingARangeStoresItWithTheManagersProtocol)
{
    // The company is kept in the package for the session, and the stored row is expected to carry
    // it as CODIGO_EMPRESA 1.
    exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    session_->commit();
    const auto preenche = [](TF_Inutilizacao_eDoc& d, const QString& motivo) {
        d.edtSerie->SetText("1");
        d.edtFaixaInicial->SetText("10");
        d.edtFaixaFinal->SetText("12");
        d.edtMotivo->SetText(motivo);
    };
    // A motive of 14 characters is refused before any request; 15 are enough.
    user.onModal("TF_Inutilizacao_eDoc", [&](ui::TForm& f) {
        // Both attempts happen in one showing of the dialog. The confirmation question comes
        // before the motive is checked, so it is expected even for the attempt that is then
        // refused.
        auto& d = static_cast<TF_Inutilizacao_eDoc&>(f);
        preenche(d, "quatorze chars");
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessage("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!").withType(ui::mtError);
        gui::click(*d.B_Inutilizar);
        preenche(d, "Numeração pulada");
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessageContaining("faixa 10 a 12").withType(ui::mtInformation);
        gui::click(*d.B_Inutilizar);
        EXPECT_EQ(d.Q_Inutilizacoes->RecordCount(), 1);
        // After a success the range is emptied, which keeps a second click from sending the same
        // numbers again.
        EXPECT_TRUE(d.edtFaixaInicial->GetText().isEmpty());
        gui::savePicture(d, QDir::temp().filePath("edoc_inutilizacao.png"));
        return ui::mrCancel;
    });
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnInutiliza); });
    // The CASE gives 1 only when the creating user is the session's own, so the check does not
    // depend on the name of the account running the test.
    EXPECT_EQ(rows("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, "
                   "INDICADOR_OPERACAO, CASE WHEN USUARIO_CRIACAO = USER THEN 1 END FROM NORIX_MAT.INUTILIZACAO_NFE"),
              (QList<QVariantList>{{"1", 10, 12, "Numeração pulada", 1, "141260000088888", 1, 1}}));
    QList<support::PeerRequest> pedidos;
    for (const support::PeerRequest& r : peer.http().requests())
        if (r.target.contains("inutiliza"))
            pedidos << r;
    // A single request confirms that the refused motive never left the dialog.
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].target, "/ManagerAPIWeb/nfe/inutiliza");
    // The year is sent as its last two digits: 2031 % 100 gives "31".
    EXPECT_EQ(pedidos[0].formFields(),
              (net::Fields{{"Grupo", "grupo"}, {"CNPJ", "12345678000195"},
                           {"Ano", QString::number(QDate::currentDate().year() % 100)}, {"Serie", "1"}, {"NFIni", "10"},
                           {"NFFin", "12"}, {"Justificativa", "Numeração pulada"}}));

    // A rejected voiding stores nothing.
    peer.http().answer("/ManagerAPIWeb/nfe/inutiliza",
                       support::PeerAnswer::text("0|241|Rejeição: Um número da faixa já foi utilizado"));
    // The scripted answer has the status form but is a rejection, so the dialog shows it whole
    // after its own first line.
    user.onModal("TF_Inutilizacao_eDoc", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Inutilizacao_eDoc&>(f);
        preenche(d, "Numeração pulada de novo");
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessage("Problemas ao inutilizar faixa de numeração!\r0|241|Rejeição: Um número da faixa já foi "
                           "utilizado").withType(ui::mtError);
        gui::click(*d.B_Inutilizar);
        EXPECT_EQ(d.edtFaixaInicial->GetText(), "10");   // kept for correction
        return ui::mrCancel;
    });
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnInutiliza); });
    // The one row left is the range stored earlier in this test.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_MAT.INUTILIZACAO_NFE"), (QList<QVariantList>{{1}}));

    // Without the right to change documents nothing opens.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_UPDATE) SELECT USER, 1 FROM DUAL");
    session_->commit();
    user.expectMessageContaining("não tem permissão para inutilizar numeração de documentos fiscais");
    // This handler is there for a dialog that must not open: if it does, the test is marked as
    // failed and the dialog is closed with mrCancel.
    user.onModal("TF_Inutilizacao_eDoc", [](ui::TForm&) { ADD_FAILURE() << "shown"; return ui::mrCancel; });
    abre(9001, [&](TF_eDoc& e) { gui::click(*e.btnInutiliza); });
}

} // namespace
