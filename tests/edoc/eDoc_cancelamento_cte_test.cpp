// Cancelling CT-e and MDF-e and voiding CT-e numbers from the manager window: what the local
// manager peer receives, and what the document's row holds afterwards for each answer.
#include "edoc/dialogs/U_Inutilizacao_CTe.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "framework/U_PesquisaGlobal5.h"
#include "tests/edoc/EDocWindow.h"

#include <QRegularExpression>

namespace {

using edoctest::EDocWindow;

// The key repeats the row that SetUp stores: CNPJ 12345678000195, model 57, series 001 and number
// 31. The tests also use it to tell the peer which document an answer is for, so change the key
// and the row together.
const QString kChaveCTe = QStringLiteral("41261212345678000195570010000000311000000319");
const QString kChaveMDFe = QStringLiteral("41261212345678000195580010000000411000000418");
// The ampersand and the accented letters have to come through form encoding intact: an unescaped
// ampersand would split the field in two. The tests compare this text unchanged in the request and
// in the stored column.
const QString kJustificativa = QStringLiteral("Frete lançado em duplicidade & errado");

// Every test starts from one committed, authorised CT-e, id 601 and number 31, issued by entity 70
// in company 1. Tests that need another state update that row or add their own before opening the
// window.
class EDocCancelamentoCTe : public EDocWindow {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the statements below already use the session.
        EDocWindow::SetUp();
        // The search form is reached through a global pointer, and the F3 search in the voiding
        // test reads its query directly, so it must exist before a dialog asks for it.
        ui::Application->CreateForm(F_PesquisaGlobal5);
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        // The time zone stored here is the value expected in the "fuso" field of the cancel
        // request.
        exec("INSERT INTO NORIX_MAT.ESTADO (UF, NOME, FUSO_HORARIO) VALUES ('PR', 'Paraná', '-03:00')");
        // The CNPJ is stored with punctuation. The cancel request is expected to carry it in this
        // form, while the voiding request is expected to carry digits only.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
             "VALUES (70, 700, 'Norix Transportes', '12.345.678/0001-95')");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE) "
             "VALUES (7, 70, 1)");
        // The last column decides the path of a cancellation: with 0 the request goes to the
        // manager peer, with 1 the CT-e is cancelled in the database alone.
        exec("INSERT INTO NORIX_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) "
             "VALUES (1, 'Próprio', 0)");
        exec("INSERT INTO NORIX_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) "
             "VALUES (2, 'Emitido fora', 1)");
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, EMITENTE_CNPJ, CHAVE_ACESSO, EMITENTE_ID_ENTIDADE, CATEGORIA) "
             "VALUES (601, 1, '57', 'CTE', '1', 31, 'A', 1, 0, '12345678000195', :1, 70, 1)",
             {kChaveCTe});
        // Without this commit, a rollback during a cancellation would take the fixture rows away
        // along with the cancel.
        session_->commit();
    }

    void TearDown() override
    {
        // The form goes before the base tears down what it was created on, and the global is left
        // null rather than dangling until the next SetUp.
        core::FreeAndNil(F_PesquisaGlobal5);
        EDocWindow::TearDown();
    }

    // The user ticks every row, cancels and confirms with the justification; `aviso`, when given,
    // is the box expected after the confirmation.
    void cancelaTudo(const QString& pergunta, TF_eDoc& e, const QString& aviso = {})
    {
        gui::click(*e.b_SelecionarTodos);
        // The answers are queued before the button is clicked, because the click at the end runs
        // the whole conversation and returns only when its boxes and dialog are closed.
        user.expectMessage(pergunta).answer(ui::mrYes);
        if (!aviso.isEmpty())
            user.expectMessageContaining(aviso);
        user.onModal("TF_eDocCancelamento", [](ui::TForm& f) {
            auto& d = static_cast<TF_eDocCancelamento&>(f);
            // The dialog is expected to open with the reason panel hidden, leaving the free-text
            // justification as the input filled here.
            EXPECT_FALSE(d.pnlMotivoCancelamento->Visible());
            d.MemoJustificativaCancelamento->SetText(kJustificativa);
            gui::click(*d.B_OK);
            return ui::mrOk;
        });
        gui::click(*e.btnCancela);
        // The progress text is copied while the window is still open, so that tests can read it
        // after abreCom returns. Each call replaces the text of the one before.
        log = e.RichProgresso->Lines()->Text();
    }

    // Returns the columns by position: status, protocol, justification, position of the closing
    // XML tag, and 1 or 0 for whether a cancel date is set. An empty list means that row 601 is
    // gone.
    QList<QVariantList> cte()
    {
        // INSTR gives 0 when the tag is absent and null when there is no XML at all. NVL turns the
        // null into 0, so any value above 0 means that the complete cancel XML was stored.
        return rows("SELECT SITUACAO, NUMERO_PROTOCOLO_CANCELAMENTO, JUSTIFICATIVA_CANCELAMENTO, "
                    "NVL(INSTR(XML_CANCELAMENTO, '</procCancCTe>'), 0), NVL2(DATA_CANCELAMENTO, 1, 0) "
                    "FROM NORIX_FIS.CTE WHERE ID_CTE = 601");
    }

    // Filters the peer's requests by the start of their target, in order of arrival. Requests pile
    // up over the whole test, so a count covers every window opened so far, not just the last one.
    QList<support::PeerRequest> pedidos(const QByteArray& caminho)
    {
        QList<support::PeerRequest> r;
        for (const support::PeerRequest& req : peer.http().requests())
            if (req.target.startsWith(caminho))
                r << req;
        return r;
    }

    QString log;
};

// No answer is programmed here, so the protocol expected in the row is the one from the peer's
// default reply.
TEST_F(EDocCancelamentoCTe, AcceptedCancelMarksTheCTeAndEndsTheTransaction)
{
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); },
            [&](TF_eDoc& e) { cancelaTudo("Deseja realmente Cancelar esta(s) CTe(s)?", e); });
    const QList<QVariantList> linha = cte();
    // This has to be an ASSERT: the lines below index the first row and would read past an empty
    // list.
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0].mid(0, 3), (QVariantList{"C", "141260000077777", kJustificativa}));
    EXPECT_GT(linha[0][3].toInt(), 0);
    EXPECT_EQ(linha[0][4], 1);
    // The expected text names NF-e even though the document cancelled is a CT-e.
    EXPECT_TRUE(log.contains("Evento registrado e vinculado a NF-e")) << log.toStdString();
    const QList<support::PeerRequest> r = pedidos("/ManagerAPIWeb/cte/cancela");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].formFields(), (net::Fields{{"ChaveNota", kChaveCTe}, {"Justificativa", kJustificativa},
                                              {"fuso", "-03:00"}, {"CNPJ", "12.345.678/0001-95"}, {"Grupo", "grupo"}}));
    // Package variables belong to the session and not to the transaction, so a commit does not
    // reset them. A replication mode left on would carry over into whatever the session does next.
    EXPECT_FALSE(session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool());
    EXPECT_FALSE(session_->inTransaction());
}

// Anything but status 101 or 135 leaves the CT-e in processing with the server's cancel undone.
TEST_F(EDocCancelamentoCTe, AnswersThatDoNotCancelLeaveTheCTeInProcessing)
{
    // Each case pairs a way of preparing the peer with the text that must then show up in the
    // progress log.
    struct Caso { const char* nome; std::function<void(support::ManagerPeer&)> prepara; QString esperado; };
    // A normal answer has three parts divided by bars: protocol, status and message. In
    // "0|220|..." the status is 220, so the CT-e must not be cancelled. An answer starting with
    // EXCEPTION carries its message in the last part.
    const std::vector<Caso> casos{
        {"rejeitado", [](support::ManagerPeer& p) { p.setRespostaCancelamento(kChaveCTe, "0|220|Rejeição: Prazo de cancelamento superior"); },
         "Rejeição: Prazo de cancelamento superior"},
        {"exceção", [](support::ManagerPeer& p) { p.setRespostaCancelamento(kChaveCTe, "EXCEPTION|EManager|Sem comunicação"); },
         "Sem comunicação"},
        {"tempo", [](support::ManagerPeer& p) {
             // The delay is far longer than the 300 ms timeout set in the loop, so the client
             // gives up before "tarde" arrives.
             p.http().answer("/ManagerAPIWeb/cte/cancela", support::PeerAnswer::slow(5000, support::PeerAnswer::text("tarde")));
         }, "Tempo esgotado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case left the CT-e in "P", and the window refuses to cancel anything not
        // authorised, so each case has to put "A" back first.
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A', DATA_CANCELAMENTO = NULL");
        // The reset must be committed, or the rollback under test would undo it too.
        session_->commit();
        c.prepara(peer);
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            // The timeout belongs to the manager of the window just opened, so it is set again in
            // each case, before the cancel is clicked.
            e.Manager.http().setTimeoutMs(300);
            cancelaTudo("Deseja realmente Cancelar esta(s) CTe(s)?", e,
                        "Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho");
        });
        const QList<QVariantList> linha = cte();
        // "P" survives although the cancel itself was rolled back, so the two cannot share one
        // transaction. Using value() gives an empty variant instead of a crash if the row is
        // missing.
        EXPECT_EQ(linha.value(0).value(0), "P");
        EXPECT_EQ(linha.value(0).value(4), 0);   // the server's cancel was rolled back
        EXPECT_TRUE(log.contains(c.esperado)) << log.toStdString();
        EXPECT_FALSE(session_->inTransaction());
    }
}

TEST_F(EDocCancelamentoCTe, CTeIssuedOutsideIsCancelledInTheDatabaseOnlyAndCommitted)
{
    // Category 2 is the one flagged as issued outside the system; nothing else about the CT-e
    // changes.
    exec("UPDATE NORIX_FIS.CTE SET CATEGORIA = 2");
    session_->commit();
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); },
            [&](TF_eDoc& e) { cancelaTudo("Deseja realmente Cancelar esta(s) CTe(s)?", e); });
    // The row ends up cancelled without a single request to the peer.
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/cancela").isEmpty());
    EXPECT_EQ(cte().value(0).value(0), "C");
    EXPECT_EQ(cte().value(0).value(4), 1);
    EXPECT_FALSE(session_->inTransaction());
}

TEST_F(EDocCancelamentoCTe, RefusalsBeforeAnythingIsSent)
{
    // A user without the right to change documents can neither cancel nor void CT-e.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_UPDATE) SELECT USER, 1 FROM DUAL");
    // Both warnings are queued in the order of the two clicks below: cancel first, then void.
    user.expectMessageContaining("não tem permissão para cancelar documentos fiscais").withType(ui::mtWarning);
    user.expectMessageContaining("não tem permissão para inutilizar numeração de documentos fiscais")
        .withType(ui::mtWarning);
    // This handler runs only if the voiding dialog opens in spite of the missing right, and then
    // it fails the test.
    user.onModal("TF_Inutilizacao_CTe", [](ui::TForm&) { ADD_FAILURE() << "shown"; return ui::mrCancel; });
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
        gui::click(*e.b_SelecionarTodos);
        gui::click(*e.btnCancela);
        gui::click(*e.btnInutiliza);
    });
    EXPECT_EQ(cte().value(0).value(0), "A");
    // Left in place, this row would make the later steps stop at the permission check instead of
    // the rule they are meant to reach.
    exec("DELETE FROM NORIX.USUARIO_PERMISSAO");

    // A CT-e whose receivable title was settled, directly or in a bank movement.
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR) VALUES (88, 1, 10)");
    // The link ties title 88 to CT-e 601; the settlements inserted below refer to the title and
    // not to the CT-e.
    exec("INSERT INTO NORIX_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) "
         "VALUES (1, 601, 88)");
    for (const char* recebimento :
         {"INSERT INTO NORIX_FIN.LIQUIDACAO_TITULO_RECEBER (ID_LIQUIDACAO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
          "VALOR_BRUTO) VALUES (1, 88, 10)",
          "INSERT INTO NORIX_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
          "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1, 88, 10, 10)"}) {
        SCOPED_TRACE(recebimento);
        // Removes the direct settlement of the first pass, so that the second pass is refused
        // because of the bank movement alone.
        exec("DELETE FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER");
        exec(recebimento);
        session_->commit();
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            // This refusal comes late: the user has already confirmed and typed the justification
            // when the warning appears.
            cancelaTudo("Deseja realmente Cancelar esta(s) CTe(s)?", e, "possui Título a Receber baixado");
        });
        EXPECT_EQ(cte().value(0).value(0), "A");
    }

    // A CT-e not authorised is refused by the selection check.
    exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'D'");
    session_->commit();
    // Here the refusal comes before the confirmation question, which is why cancelaTudo, which
    // expects that question, is not used.
    user.expectMessage("Não é permitido o cancelamento da(s) CTe(s) 31 pois somente é permitido o cancelamento de CTe "
                       "Autorizadas! ").withType(ui::mtWarning);
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
        gui::click(*e.b_SelecionarTodos);
        gui::click(*e.btnCancela);
    });
    // Covers every refusal above, since the peer keeps the requests of the whole test.
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/cancela").isEmpty());

    // A voiding needs a company the user may work with: none chosen, nothing is stored.
    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CGC) "
         "VALUES (2, 'Filial Norte', 'PR', '12.345.678/0002-76')");
    // The user is tied to company 2 while the session works in company 1, and the company box is
    // then expected to open with nothing selected.
    exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT USER, 2 FROM DUAL");
    user.onModal("TF_Inutilizacao_CTe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Inutilizacao_CTe&>(f);
        EXPECT_EQ(d.cbEmpresa->ItemIndex(), -1);
        EXPECT_EQ(d.edtEmitente->GetText(), "700");
        d.edtSerie->SetText("1");
        d.edtFaixaInicial->SetText("40");
        d.edtFaixaFinal->SetText("42");
        d.edtMotivo->SetText("Numeração pulada no sistema");
        // The boxes are queued inside the handler because the click on B_Inutilizar raises them
        // while the dialog is still open. The company is checked only after the user says yes.
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessage("A Empresa deve ser preenchida!").withType(ui::mtError);
        gui::click(*d.B_Inutilizar);
        return ui::mrCancel;
    });
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) { gui::click(*e.btnInutiliza); });
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIS.CTE_INUTILIZACAO"), (QList<QVariantList>{{0}}));
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/inutiliza").isEmpty());
}

TEST_F(EDocCancelamentoCTe, MDFeCancelsOnlyOnStatus135)
{
    // The number is the ID_MDFE of the row inserted next. The pair is inserted again before the
    // MDF-e list is opened a second time.
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 801)");
    exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO, "
         "FORMA_EMISSAO, TIPO_EMITENTE, EMITENTE_CNPJ, CHAVE_ACESSO) "
         "VALUES (801, 1, 41, '1', 'A', 'F', 1, 2, '12345678000195', :1)",
         {kChaveMDFe});
    session_->commit();
    // A lambda rather than a stored result, because the row is read once after each of the two
    // attempts.
    const auto mdfe = [&] {
        return rows("SELECT SITUACAO_MDFE, NUMERO_PROTOCOLO_CANCELAMENTO, JUSTIFICATIVA_CANCELAMENTO "
                    "FROM NORIX_FIS.MDFE WHERE ID_MDFE = 801");
    };
    // The answer carries a real-looking protocol together with status 573, so code that judged
    // success by the protocol alone would wrongly cancel the MDF-e.
    peer.setRespostaCancelamento(kChaveMDFe, "141260000055555|573|Rejeição: Duplicidade de evento");
    abreCom([](TF_eDoc& e) { e.gerenciarMDFe(); },
            [&](TF_eDoc& e) { cancelaTudo("Deseja realmente Cancelar esta(s) MDFe(s)?", e); });
    // The empty variants stand for nulls: neither the protocol nor the justification may be kept
    // from a refused attempt.
    EXPECT_EQ(mdfe(), (QList<QVariantList>{{"P", QVariant(), QVariant()}}));
    EXPECT_TRUE(log.contains("Rejeição: Duplicidade de evento")) << log.toStdString();

    exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'A'");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 801)");
    session_->commit();
    // The protocol is the same as before; just the status and the message differ, so the change of
    // outcome comes from the answer's status.
    peer.setRespostaCancelamento(kChaveMDFe, "141260000055555|135|Evento de cancelamento homologado");
    abreCom([](TF_eDoc& e) { e.gerenciarMDFe(); },
            [&](TF_eDoc& e) { cancelaTudo("Deseja realmente Cancelar esta(s) MDFe(s)?", e); });
    EXPECT_EQ(mdfe(), (QList<QVariantList>{{"C", "141260000055555", kJustificativa}}));
    EXPECT_TRUE(log.contains("Evento de cancelamento homologado")) << log.toStdString();
    const QList<support::PeerRequest> r = pedidos("/ManagerAPIWeb/mdfe/cancela");
    // One request for each attempt. The refused one is r[0], so the checks below look at r[1].
    ASSERT_EQ(r.size(), 2);
    const net::Fields campos = r[1].formFields();
    ASSERT_EQ(campos.size(), 3u);
    EXPECT_EQ(campos[1], (std::pair<QString, QString>{"Justificativa", kJustificativa}));
    // The value depends on the clock, so its shape is checked instead: date, time and a numeric
    // offset, as in 2026-12-01T10:20:30-03:00. A trailing "Z" would not match.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$").match(campos[2].second).hasMatch())
        << campos[2].second.toStdString();
    EXPECT_FALSE(session_->inTransaction());
}

TEST_F(EDocCancelamentoCTe, CTeVoidingStoresTheIssuerAndCompany)
{
    // The fields are filled again before each attempt, so the test does not depend on whether the
    // dialog keeps or clears them after a voiding.
    const auto preenche = [](TF_Inutilizacao_CTe& d) {
        d.edtSerie->SetText("1");
        d.edtFaixaInicial->SetText("40");
        d.edtFaixaFinal->SetText("42");
        d.edtMotivo->SetText("Numeração pulada no sistema");
    };
    // The company's own carrier is the default issuer.
    user.onModal("TF_Inutilizacao_CTe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Inutilizacao_CTe&>(f);
        EXPECT_EQ(d.edtEmitente->GetText(), "700");
        EXPECT_EQ(d.lblNomeEmitente->Caption(), "Norix Transportes");
        preenche(d);
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessage("Inutilizacao de numero homologado, faixa 40 a 42").withType(ui::mtInformation);
        gui::click(*d.B_Inutilizar);
        // The dialog's own list must show the new voiding at once, without being reopened.
        EXPECT_EQ(d.Q_Inutilizacoes->RecordCount(), 1);
        // The picture goes to the temporary folder for a person to look at; no check depends on
        // it.
        gui::savePicture(d, QDir::temp().filePath("edoc_inutilizacao_cte.png"));

        // An entity that is no CT-e carrier clears the issuer; the voiding is then refused.
        d.edtEmitente->SetText("500");
        // Setting the text does not move the focus, so the exit handler that looks up the issuer
        // is called directly.
        d.edtEmitenteExit(d.edtEmitente);
        EXPECT_EQ(d.lblNomeEmitente->Caption(), "");
        preenche(d);
        // As with the company, the missing issuer is reported only after the confirmation.
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessage("O Emitente deve ser preenchido!").withType(ui::mtError);
        gui::click(*d.B_Inutilizar);

        // F3 in "Emitente" searches the carriers that generate CT-e; the one chosen is checked.
        QStringList listados;
        // The search opens from inside the voiding dialog, so its handler has to be in place
        // before F3 is pressed.
        user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
            db::TQuery* q = F_PesquisaGlobal5->Query;
            // The loop leaves the query at its end, so the Locate below is needed to put it back
            // on the carrier that mrOk then picks.
            for (q->First(); !q->Eof(); q->Next())
                listados << q->FieldByName("Emitente")->AsString();
            EXPECT_TRUE(q->Locate("Emitente", 700));
            return ui::mrOk;
        });
        EXPECT_TRUE(gui::focus(*d.edtEmitente));
        gui::pressKey(*d.edtEmitente, ui::VK_F3);
        // One carrier is listed, and the code 500 typed earlier is not among the results.
        EXPECT_EQ(listados, QStringList{"700"});
        EXPECT_EQ(d.edtEmitente->GetText(), "700");
        EXPECT_EQ(d.lblNomeEmitente->Caption(), "Norix Transportes");
        return ui::mrCancel;
    });
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) { gui::click(*e.btnInutiliza); });
    // A single row shows that the attempt refused for lack of an issuer stored nothing. The issuer
    // is saved as entity id 70, not as the code 700 that the user sees.
    EXPECT_EQ(rows("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, "
                   "ID_ENTIDADE_EMIT FROM NORIX_FIS.CTE_INUTILIZACAO"),
              (QList<QVariantList>{{"1", 40, 42, "Numeração pulada no sistema", 1, "141260000088888", 70}}));
    const QList<support::PeerRequest> r = pedidos("/ManagerAPIWeb/cte/inutiliza");
    ASSERT_EQ(r.size(), 1);
    // The year is sent without its century, so 2026 gives "26".
    const QString ano = QString::number(QDate::currentDate().year() % 100);
    // The "arquivo" field repeats the other fields as key=value lines, each ended by CR LF,
    // including the last.
    const QString arquivo = "Ano=" + ano + "\r\ncnpj=12345678000195\r\nSerie=1\r\nCTIni=40\r\nCTFin=42\r\n"
                            "Justificativa=Numeração pulada no sistema\r\n";
    // "Justificativa" comes out of formFields as plain text while "arquivo" is still
    // percent-encoded, so the latter is encoded once more than the other fields. The encoded form
    // is pure ASCII, which makes fromLatin1 lossless.
    EXPECT_EQ(r[0].formFields(), (net::Fields{{"Ano", ano}, {"cnpj", "12345678000195"}, {"Serie", "1"}, {"CTIni", "40"},
                                              {"CTFin", "42"}, {"Justificativa", "Numeração pulada no sistema"},
                                              {"arquivo", QString::fromLatin1(QUrl::toPercentEncoding(arquivo))}}));
}

// The voiding starts with the issuer of the CT-e the user stands on, not the company's own carrier,
// and stores the voiding under it.
TEST_F(EDocCancelamentoCTe, CTeVoidingStartsWithTheCurrentCTesIssuer)
{
    // The second carrier differs from the first in id, code, name and CNPJ, so a mix-up between
    // the two would show in any of the checks below.
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
         "VALUES (71, 710, 'Parceiro Cargas', '98.765.432/0001-10')");
    exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE) "
         "VALUES (8, 71, 1)");
    exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
         "FORMA_EMISSAO, DOCUMENTO_MANUAL, EMITENTE_CNPJ, CHAVE_ACESSO, EMITENTE_ID_ENTIDADE, CATEGORIA) "
         "VALUES (602, 1, '57', 'CTE', '1', 32, 'A', 1, 0, '98765432000110', NULL, 71, 1)");
    user.onModal("TF_Inutilizacao_CTe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Inutilizacao_CTe&>(f);
        EXPECT_EQ(d.edtEmitente->GetText(), "710");
        EXPECT_EQ(d.lblNomeEmitente->Caption(), "Parceiro Cargas");
        d.edtSerie->SetText("2");
        d.edtFaixaInicial->SetText("7");
        // First and last number are equal: a range of one number is valid and is reported as
        // "faixa 7 a 7".
        d.edtFaixaFinal->SetText("7");
        d.edtMotivo->SetText("Número saltado pelo parceiro");
        user.expectMessage("Deseja realmente Inutilizar essa faixa de numeração?").answer(ui::mrYes);
        user.expectMessage("Inutilizacao de numero homologado, faixa 7 a 7").withType(ui::mtInformation);
        gui::click(*d.B_Inutilizar);
        return ui::mrCancel;
    });
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
        // The list also holds CT-e 601, whose issuer is 700, so the cursor must be on 602 before
        // the button is clicked. If the row is not found, the ASSERT leaves this lambda and the
        // dialog is not opened.
        ASSERT_TRUE(e.Q_Cte->Locate("ID_CTE", 602));
        // The partner carrier's requests carry its own CNPJ.
        peer.setCredenciais("98765432000110", "grupo", "usuario", senha);
        gui::click(*e.btnInutiliza);
    });
    // The company stays 1, that of the session, while the issuer is the partner's entity, 71.
    EXPECT_EQ(rows("SELECT SERIE, NUMERO_INICIAL, CODIGO_EMPRESA, ID_ENTIDADE_EMIT FROM NORIX_FIS.CTE_INUTILIZACAO"),
              (QList<QVariantList>{{"2", 7, 1, 71}}));
    const QList<support::PeerRequest> r = pedidos("/ManagerAPIWeb/cte/inutiliza");
    ASSERT_EQ(r.size(), 1);
    // The issuer's CNPJ is the second field, after "Ano", and goes out without the punctuation it
    // has in the entity's row.
    EXPECT_EQ(r[0].formFields().value(1), (QPair<QString, QString>{"cnpj", "98765432000110"}));
}

} // namespace
