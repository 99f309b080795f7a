// The NF-e send path of the manager window against the local manager peer: the batch send and its
// answer written into the invoice rows, the EPEC re-send, resolve and discard, the stored XML and
// the selection checks; each read back from the database.
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/edoc/nfe_tags_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QTcpServer>

namespace {

using nfe_fixture::kChaveVenda;

// Drives the NF-e manager window against a local peer that plays the manager, then reads the
// outcome back from the database. SetUp builds a fresh database with the company's parameters and
// sales note 9101 (number 1001, key kChaveVenda, situation D), and the parameters point the window
// at the peer's port. A test scripts the peer's answer, opens the window through abre, clicks a
// button or calls a method, and compares the situation column with the files and discarded keys
// the peer recorded. Rows changed in a test are committed before the window works on them.
class NFeEnvio : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        // The company row carries the peer's port and the same password that the peer is given
        // just below, so the two calls have to agree. The peer already exists here, because
        // members are constructed before SetUp runs.
        nfe_fixture::empresa(*session_, peer.port(), senha);
        peer.setCredenciais("12345678000195", "grupo", "usuario", senha);
        nfe_fixture::venda(*session_);
        // Committed so that a rollback during a test cannot take the fixture's rows away.
        session_->commit();
    }

    // Goes through rowsOf and drops the result. It does not commit; the callers do that
    // themselves.
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    // Returns the first row. With no row, value(0) gives an empty list, and a further value(n) an
    // invalid QVariant, so a missing note shows up as a failed comparison and not as an index
    // error.
    QVariantList linha(const QString& sql, const QVariantList& binds = {})
    {
        return support::rowsOf(*session_, sql, binds).value(0);
    }
    // Reads the situation from the database and not from the window, so it shows what was really
    // stored. An unknown id gives an empty string.
    QString situacao(int id)
    {
        return linha("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {id}).value(0).toString();
    }

    // The window is reachable only through the reference given to acao, so whatever a test wants
    // from it, such as the progress log, is copied out inside the lambda.
    void abre(int id, const std::function<void(TF_eDoc&)>& acao) { edoctest::abreNaNota(user, id, acao); }

    static db::TQuery* seleciona(TF_eDoc& e, const QList<int>& ids) { return edoctest::selecionaNotas(e, ids); }

    // Builds a status answer of twelve fields joined by "|": protocol, key, code, reason,
    // situation and so on. The note number comes from the key, nine digits from position 25: in a
    // key ending 0000010051000010051 they are 000001005, giving 1005.
    static QString linhaStatus(const QString& chave, const QString& situacao, const QString& motivo,
                               const QString& codigo = QStringLiteral("100"))
    {
        return QStringList({"141260000012345", chave, codigo, motivo, situacao, "0", "", "", "15/12/2026 16:10:00",
                            QString::number(chave.mid(25, 9).toInt()), "1", ""})
            .join(u'|');
    }

    support::ManagerPeer peer;
    // Differs from run to run, so nothing may compare it with a literal; the database and the
    // peers take it from this member.
    const QString senha = QStringLiteral("segredo-%1").arg(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<server::Session> session_;
    // Declared after session_ and therefore destroyed before it, since it is attached to that
    // session.
    core::Owned<db::TDatabase> database_;
};

TEST_F(NFeEnvio, SendAuthorisesTheNoteAndKeepsItsXml)
{
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.btnEnvia->Enabled());
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath("edoc_nfe_envio.png"));
    });
    // What reached the manager: the batch with its number, the format and the document.
    const QStringList arquivos = peer.arquivosRecebidos();
    ASSERT_EQ(arquivos.size(), 1);
    const QStringList linhas = arquivos.first().split("\r\n");
    // The file starts with two batch lines, NumLote and Formato, and the document runs from
    // INCLUIR to SALVAR. That last() is SALVAR also proves there is no line break after it.
    EXPECT_TRUE(linhas.value(0).startsWith("NumLote="));
    EXPECT_EQ(linhas.value(1), "Formato=tx2");
    EXPECT_EQ(linhas.value(2), "INCLUIR");
    EXPECT_EQ(linhas.last(), "SALVAR");
    EXPECT_TRUE(linhas.contains("ID_A03=NFe" + kChaveVenda));

    // What the note holds now.
    const QVariantList nota = linha("SELECT SITUACAO, NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY'), "
                                    "USUARIO_TRANSMISSAO, ARQUIVO_NFE, ARQUIVO_TX2 FROM NORIX_NFE.NOTA_FISCAL "
                                    "WHERE ID_NOTA_FISCAL = 9101");
    EXPECT_EQ(nota.value(0).toString(), "A");
    EXPECT_EQ(nota.value(1).toString(), "141260000099999");
    EXPECT_EQ(nota.value(2).toString(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(nota.value(3).toString(), "NORIX_DEMO");
    EXPECT_TRUE(nota.value(4).toString().startsWith("<?xml")) << nota.value(4).toString().toStdString();
    EXPECT_TRUE(nota.value(4).toString().endsWith("</nfeProc>"));
    // The note keeps the document without the batch header: mid(2) drops the NumLote and Formato
    // lines and the rest is joined with the same line breaks.
    EXPECT_EQ(nota.value(5).toString(), linhas.mid(2).join("\r\n"));

    for (const char* esperado : {"Montando lote de envio NFe...", "NFe 1001 adicionado ao lote.",
                                 "Enviando Lote...aguardando retorno da SEFAZ", "Processando retorno...",
                                 "NFe: 1001 : Autorizado o uso da NF-e"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(esperado))) << esperado << "\n" << log.toStdString();
}

// The answer of each status word, written into the row; "D" also discards at the manager.
TEST_F(NFeEnvio, AplicarSituacaoNFeTable)
{
    struct Caso {
        const char* situacao;
        const char* final;
        int descartes;
    };
    // The four single letters A, G, C and D end up in the row as they are. ENVIADA, REGISTRADA and
    // E are not final answers, so the row stays at P, the same value that P itself gives.
    const Caso casos[] = {{"A", "A", 0}, {"G", "G", 0}, {"C", "C", 0}, {"P", "P", 0},
                          {"D", "D", 1}, {"ENVIADA", "P", 0}, {"REGISTRADA", "P", 0}, {"E", "P", 0}};
    abre(9101, [&](TF_eDoc& e) {
        for (const Caso& c : casos) {
            // Puts the row back to one starting point for each case. Emission form 5 is chosen
            // here so that the return to 1 after "D" can be told from a row nobody touched.
            exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 5, JUSTIFICATIVA_CONTINGENCIA = 'x', "
                 "NUMERO_PROTOCOLO = NULL WHERE ID_NOTA_FISCAL = 9101");
            session_->commit();
            // The peer's list grows through the whole loop, so a case is judged by the difference
            // from this count.
            const int antes = peer.chavesDescartadas().size();
            edoc::TRetornoManager r;
            r.id_documento = 9101;
            r.chaveAcesso = kChaveVenda;
            r.situacao = QString::fromUtf8(c.situacao);
            r.protocolo = "141260000054321";
            r.dataAutorizacao = "15/12/2026 16:10:00";
            r.protocoloCancelamento = "141260000077777";
            r.dataCancelamento = "16/12/2026 09:00:00";
            r.xmlDestinatario = "<nfeProc>autorizada</nfeProc>";
            // Called directly with a hand-filled answer, so the table depends on no reply from the
            // peer except for the discard that "D" causes.
            e.aplicarSituacaoNFe(r, true);
            EXPECT_EQ(situacao(9101), QString::fromUtf8(c.final)) << c.situacao;
            EXPECT_EQ(peer.chavesDescartadas().size() - antes, c.descartes) << c.situacao;
            const QVariantList nota = linha("SELECT NUMERO_PROTOCOLO, ARQUIVO_NFE, NUMERO_PROTOCOLO_CANCELAMENTO, "
                                            "FORMA_EMISSAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101");
            if (QString::fromUtf8(c.situacao) == "A") {
                EXPECT_EQ(nota.value(0).toString(), "141260000054321");
                EXPECT_EQ(nota.value(1).toString(), "<nfeProc>autorizada</nfeProc>");
            }
            if (QString::fromUtf8(c.situacao) == "C") {
                EXPECT_EQ(nota.value(2).toString(), "141260000077777");
            }
            // Back to typing: normal emission again.
            EXPECT_EQ(nota.value(3).toInt(), QString::fromUtf8(c.situacao) == "D" ? 1 : 5) << c.situacao;
        }
    });
}

TEST_F(NFeEnvio, EpecAnswerIsDiscardedAndSentAgainOnce)
{
    // Still in EPEC after the re-send too: no second re-send.
    peer.setDocumento(kChaveVenda, QStringList({"", kChaveVenda, "124", "Recebido pelo Sistema de Registro de "
                                                "Eventos EPEC com vinculacao do evento na NF-e",
                                                "RECEBIDA", "0", "", "", "", "1001", "1", ""}));
    abre(9101, [&](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    const QStringList arquivos = peer.arquivosRecebidos();
    // The first file goes out plain; the EPEC answer causes one discard and a second file with
    // ignorarmodo=true after SALVAR. The peer keeps giving the same EPEC answer, so a third file
    // here would mean the re-send repeats itself. The note is left at P.
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_FALSE(arquivos.at(0).contains("ignorarmodo=true"));
    EXPECT_TRUE(arquivos.at(1).endsWith("SALVAR\r\nignorarmodo=true"));
    EXPECT_EQ(peer.chavesDescartadas(), QStringList({kChaveVenda}));
    EXPECT_EQ(situacao(9101), "P");
}

TEST_F(NFeEnvio, OneFailingLineDoesNotStopTheOthers)
{
    // Digits 26 to 34 of this key hold 000001005, matching the note number 1005 given below.
    const QString chave2 = QStringLiteral("41261212345678000195550010000010051000010051");
    nfe_fixture::nota(*session_, 9105, 1005, chave2);
    nfe_fixture::item(*session_, 91051, 9105, 1, "77", "Arruela de pressão", 10, 2.5);
    session_->commit();
    // The first note's authorisation date cannot be read: its row fails, the second's still counts.
    peer.setDocumento(kChaveVenda, linhaStatus(kChaveVenda, "AUTORIZADA", "Autorizado o uso da NF-e").split(u'|')
                                       .replaceInStrings("15/12/2026 16:10:00", "31/02/2026 99:99:99"));
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        // Called with an explicit selection of two notes, where the button tests send the note the
        // window was opened on.
        e.enviarNFeFacade(seleciona(e, {9101, 9105}));
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_EQ(situacao(9101), "P");   // sent, no final answer recorded: resolved later
    EXPECT_EQ(situacao(9105), "A");
    EXPECT_TRUE(log.contains("NFe: 1001 : Problemas ao setar a NFe para Autorizada")) << log.toStdString();
    EXPECT_TRUE(log.contains("NFe: 1005 : Autorizado o uso da NF-e")) << log.toStdString();
}

TEST_F(NFeEnvio, ABuildErrorLeavesTheBatchInTyping)
{
    const QString chave2 = QStringLiteral("41261212345678000195550010000010051000010051");
    nfe_fixture::nota(*session_, 9105, 1005, chave2);
    // A note without access key cannot be built. One such note holds back the whole selection:
    // 9101 is complete, yet it also stays at D and the peer receives no file.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CHAVE_ACESSO = NULL WHERE ID_NOTA_FISCAL = 9105");
    session_->commit();
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        e.enviarNFeFacade(seleciona(e, {9101, 9105}));
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_TRUE(log.contains("Atenção! A Chave de acesso não foi gerada corretamente!"));
    EXPECT_EQ(situacao(9101), "D");
    EXPECT_EQ(situacao(9105), "D");
    EXPECT_TRUE(peer.arquivosRecebidos().isEmpty());
}

TEST_F(NFeEnvio, SelectionOfMoreThanFiftyIsRefused)
{
    // Adds ids 9200 to 9249 with numbers 2000 to 2049. The number is padded to nine digits in the
    // middle of the key (2000 becomes 000002000), which keeps the keys 44 digits long and
    // distinct.
    for (int i = 0; i < 50; ++i)
        nfe_fixture::nota(*session_, 9200 + i, 2000 + i, QString("4126121234567800019555001%1").arg(2000 + i, 9, 10, QChar('0'))
                                                              + "1000020001");
    session_->commit();
    user.expectMessage("Atenção! Envio não permitido, selecione no máximo 50 NFe´s").answer(ui::mrOk);
    // With 9101 the selection has 51 notes, one above the limit, so the first call below must end
    // in the message and send nothing.
    QList<int> ids{9101};
    for (int i = 0; i < 50; ++i)
        ids << 9200 + i;
    abre(9101, [&](TF_eDoc& e) {
        e.enviarNFeFacade(seleciona(e, ids));
        ids.removeLast();   // fifty pass the limit and are sent
        e.enviarNFeFacade(seleciona(e, ids));
    });
    ASSERT_EQ(peer.arquivosRecebidos().size(), 1);
    // The pattern includes the line breaks on both sides so that it matches whole lines. The first
    // INCLUIR counts too, as the two batch lines stand before it.
    EXPECT_EQ(peer.arquivosRecebidos().first().count("\r\nINCLUIR\r\n"), 50);
    EXPECT_EQ(linha("SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL WHERE SITUACAO = 'A'").value(0).toInt(), 50);
}

TEST_F(NFeEnvio, ResolveKeepsProcessingWhenTheManagerCannotBeReached)
{
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 9101");
    session_->commit();
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
    // Has to be read before close(), after which the server no longer reports a port.
    const quint16 porta = fechado.serverPort();
    fechado.close();   // nothing listens there now: refused
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        exec("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = :1", {QString::number(porta)});
        session_->commit();
        // The port was changed while the window was already open, so the window has to take over
        // the parameters again before the resolve goes to the closed port.
        e.setarParametrosEDoc(QVariant());
        gui::click(*e.btnResolve);
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_EQ(situacao(9101), "P");
    EXPECT_TRUE(peer.chavesDescartadas().isEmpty());
    EXPECT_TRUE(log.contains("Consultando NFe ..."));
}

// The manager answering with an error status and a message of its own: the message reaches the
// log in red; a note whose situation could not be read stays as it was, and a refused resolve is
// an error answer like any other. An error status without a message is no answer: the note stays.
TEST_F(NFeEnvio, ResolveShowsTheManagersOwnMessageOfAnErrorStatus)
{
    struct Caso {
        const char* caminho;
        int status;
        const char* corpo;
        const char* noLog;
        const char* final;
        bool descarta;
    };
    // The exception body has three parts separated by "|"; the log shows the second and third
    // joined by a blank. The refused resolve takes the note to D and discards it, while the other
    // two cases leave it at P.
    const Caso casos[] = {
        {"/ManagerAPIWeb/nfe/consulta", 503, "Servico temporariamente indisponivel", "Servico temporariamente indisponivel",
         "P", false},
        {"/ManagerAPIWeb/nfe/resolve", 500, "EXCEPTION|ESpdManLote|Lote rejeitado pela SEFAZ",
         "ESpdManLote Lote rejeitado pela SEFAZ", "D", true},
        {"/ManagerAPIWeb/nfe/resolve", 502, "", "respondeu HTTP 502", "P", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.corpo);
        // A peer of its own for each case: the scripted HTTP answer does not reach the next case,
        // and the discard count starts at zero.
        support::ManagerPeer manager;
        manager.setCredenciais("12345678000195", "grupo", "usuario", senha);
        manager.setDocumento(kChaveVenda, linhaStatus(kChaveVenda, "ENVIADA", "Lote enviado").split(u'|'));
        manager.http().answer(c.caminho, support::PeerAnswer::text(c.corpo, c.status));
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 9101");
        exec("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = :1", {QString::number(manager.port())});
        session_->commit();
        QString log;
        abre(9101, [&](TF_eDoc& e) {
            gui::click(*e.btnResolve);
            log = e.RichProgresso->Lines()->Text();
        });
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.noLog))) << log.toStdString();
        EXPECT_EQ(situacao(9101), QString::fromUtf8(c.final));
        EXPECT_EQ(manager.chavesDescartadas().size(), c.descarta ? 1 : 0);
    }
}

TEST_F(NFeEnvio, ResolveByTheManagersAnswer)
{
    struct Caso {
        const char* falha;      // empty: the resolve succeeds and the note is authorised
        const char* final;
        bool descarta;
    };
    // A general refusal returns the note to D and discards it at the manager. When the manager
    // does not know the note, or the certificate has expired, the note also returns to D but no
    // discard is sent.
    const Caso casos[] = {{"", "A", false},
                          {"Lote rejeitado: schema inválido", "D", true},
                          {"EspdManNFeHandleNotFoundException: nota não encontrada", "D", false},
                          {"Certificado Vencido em 01/12/2026", "D", false}};
    for (const Caso& c : casos) {
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 9101");
        session_->commit();
        peer.setDocumento(kChaveVenda, linhaStatus(kChaveVenda, "ENVIADA", "Lote enviado").split(u'|'));
        if (*c.falha)
            peer.setFalhaResolve(kChaveVenda, QString::fromUtf8(c.falha));
        const int antes = peer.chavesDescartadas().size();
        abre(9101, [&](TF_eDoc& e) {
            // Changed only once the window is open, so that until then the peer still reports the
            // note as ENVIADA.
            if (!*c.falha)   // after the resolve the manager reports it authorised
                peer.setDocumento(kChaveVenda, linhaStatus(kChaveVenda, "AUTORIZADA", "Autorizado o uso da NF-e").split(u'|'));
            // With the selection query closed, resolverNFe has to work from the id and key it is
            // given.
            e.Q_NFeSelecionada->Close();
            e.resolverNFe(9101, kChaveVenda);
        });
        EXPECT_EQ(situacao(9101), QString::fromUtf8(c.final)) << c.falha;
        EXPECT_EQ(peer.chavesDescartadas().size() - antes, c.descarta ? 1 : 0) << c.falha;
    }
}

// The demo's typed return invoice goes to the demo's manager and comes back authorised.
class NFeEnvioDemo : public gui::GuiTest {};

TEST_F(NFeEnvioDemo, TheDemosTypedInvoiceIsSent)
{
    auto session = support::freshDatabase();
    host::loadDemoRows(*session);
    auto database = support::attachDataBase(*session);
    auto manager = host::startDemoManager(*session);
    ui::Application->CreateForm(F_eDoc);
    // Registered before gerenciarNFe, which shows the windows: the handler plays the user while
    // TF_eDoc is open, and its return value closes it.
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        gui::click(*static_cast<TF_eDoc&>(f).btnEnvia);
        return ui::mrCancel;
    });
    int vales = 0;
    user.onModal("TF_Preview", [&](ui::TForm&) {
        ++vales;
        return ui::mrCancel;
    });
    const TNFe r = F_eDoc->gerenciarNFe(9003);
    core::FreeAndNil(F_eDoc);
    EXPECT_EQ(vales, 1);   // the demo's pallets
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(support::rowsOf(*session, "SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9003"),
              QList<QVariantList>({{"A"}}));
    ASSERT_EQ(manager->arquivosRecebidos().size(), 1);
    // The line breaks at both ends make this a match of the whole line, not of part of a longer
    // value.
    EXPECT_TRUE(manager->arquivosRecebidos().first().contains("\r\nrefNFe_BA02=41261112345678000190550010000004561000004568\r\n"));
    EXPECT_TRUE(manager->arquivosRecebidos().first().contains("\r\nnDraw_I51=20260004444\r\nnRE_I53=261100223344\r\n"));
}

// The demo's manager in EPEC registers the typed note in contingency; back in normal mode the
// window warns of it and lists it among the EPEC notes still to transmit.
TEST_F(NFeEnvioDemo, ANoteSentInEpecWaitsInTheEpecListOnceBackInNormalMode)
{
    auto session = support::freshDatabase();
    host::loadDemoRows(*session);
    auto database = support::attachDataBase(*session);
    auto manager = host::startDemoManager(*session);
    manager->setModo("EPEC");
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_EQ(e.comboModo->GetText(), "EPEC");
        // A contingency reason is picked before the send, as the window is in EPEC mode.
        e.ComboBoxMotivoContingencia->SetItemIndex(0);
        gui::click(*e.btnEnvia);
        return ui::mrCancel;
    });
    user.onModal("TF_Preview", [](ui::TForm&) { return ui::mrCancel; });   // the demo's pallets
    ui::Application->CreateForm(F_eDoc);
    F_eDoc->gerenciarNFe(9003);
    core::FreeAndNil(F_eDoc);
    // Registered in EPEC, the note is not yet authorised: it waits at P with emission form 4.
    EXPECT_EQ(support::rowsOf(*session, "SELECT SITUACAO, FORMA_EMISSAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9003"),
              QList<QVariantList>({{"P", 4}}));

    manager->setModo("Normal");
    QStringList listadas;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_TRUE(e.pnlAlerta->Visible());
        EXPECT_EQ(e.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 1 (Transmitir)");
        // Registered inside the outer handler because the click below opens this list while
        // TF_eDoc is still showing. The rows are copied out here, before the list closes.
        user.onModal("TF_eDocContingenciaEPEC", [&](ui::TForm& c) {
            db::TQuery* q = static_cast<TF_eDocContingenciaEPEC&>(c).Q_Nota;
            for (q->First(); !q->Eof(); q->Next())
                listadas << q->FieldByName("NUMERO_DOCUMENTO")->AsString() + ' ' + q->FieldByName("RAZAO")->AsString();
            return ui::mrCancel;
        });
        gui::click(*e.btnContingencia);
        return ui::mrCancel;
    });
    ui::Application->CreateForm(F_eDoc);
    F_eDoc->gerenciarNFe(9003);
    core::FreeAndNil(F_eDoc);
    EXPECT_TRUE(listadas.contains("1533 Lubrificantes do Vale S.A.")) << listadas.join(", ").toStdString();
}

} // namespace

namespace {

// A note that took pallets shows its voucher once it is sent: a copy for the customer and one
// for the carrier. Monitoring hand-offs stay silent for a company that does not use them.
TEST_F(NFeEnvio, PalletVoucherFollowsTheSend)
{
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL_PALETE (ID_NOTA_FISCAL, TIPO_PALETE, QUANTIDADE) VALUES (9101, 'PBR', 12)");
    session_->commit();
    QStringList textos;
    int vias = 0;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        auto& previa = static_cast<TF_Preview&>(f);
        const rpt::TPreparedReport& paginas = previa.ppViewer1->Report()->Pages();
        for (std::size_t i = 0; i < paginas.size(); ++i) {
            textos << paginas[i].Texts();
            // Counts the copy label on each page; one label per copy gives two in total, whatever
            // way the copies are spread over pages.
            vias += int(paginas[i].FindAll(QStringLiteral("ppDBValeVIA")).size());
        }
        gui::savePicture(f, QDir::temp().filePath("edoc_vale_pallet.png"));
        return ui::mrCancel;
    });
    QString log;
    abre(9101, [&](TF_eDoc& e) {
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
    });
    EXPECT_EQ(situacao(9101), "A");
    EXPECT_EQ(vias, 2);
    for (const char* esperado : {"VALE PALLET", "1ª Via - Cliente", "2ª Via - Transportadora",
                                 "Metalúrgica Santa Rita Ltda", "Transportes Rápidos Ltda", "15/12/2026", "PBR", "12"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(log.contains("Monitoramento")) << log.toStdString();
    EXPECT_FALSE(log.contains("Rastreabilidade")) << log.toStdString();
}

// Without pallets there is no voucher window.
TEST_F(NFeEnvio, NoPalletsNoVoucher)
{
    int previas = 0;
    // The handler merely counts, so an unexpected voucher shows as a wrong number at the end.
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm&) {
        ++previas;
        return ui::mrCancel;
    });
    abre(9101, [&](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    EXPECT_EQ(situacao(9101), "A");
    EXPECT_EQ(previas, 0);
}

} // namespace
