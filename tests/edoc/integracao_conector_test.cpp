// The integration connector against a local https peer (the test identity, its authority trusted
// through NORIX_INTEGRACAO_CA): what reaches the wire, what the caller gets back and the log row
// its own login writes, read back through the test's session.
#include "edoc/api/QuorvaneCheckoutConn.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "server/Users.h"
#include "tests/support/Database.h"
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// The log test searches every logged column for this text and for Token, so both must stay
// distinctive enough not to turn up in an ordinary row.
const char* const Senha = "s3nh@-da-api";
const char* const Token = "tok-9f8e7d6c5b4a";

// Each test gets its own session, database and peer. The peer is a member, so it is already
// listening when SetUp asks for its url. Members are destroyed in reverse order, so database_ goes
// before the session_ it was attached to.
class ConectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connector's own login enables the role with the installation's password.
        qputenv("NORIX_ROLE_PASSWORD", "PAPEL42XYZ");
        session_ = support::freshDatabase();
        server::replaceUsers(*session_, true);   // the image may have been made without it
        database_ = support::attachDataBase(*session_);
        // RequestJson is handed no connection, so these parameters are what the connector logs in
        // with. Clearing them is how a later test provokes a failed login.
        database_->Params.SetText(QStringLiteral("SERVER NAME=CONECTOR\nUSER NAME=NORIX_DEMO\n"));
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        api(peer_.url(QStringLiteral("/api/")).toString());
        // The name is stored in mixed case while chama() asks for it in lower case, so each logged
        // call also relies on the lookup ignoring case. STORED_PROCEDURE holds the service path
        // that RetornaNomeServico gives back.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) "
             "VALUES (7, 1, 'CapturarTransacao', 'v1/orders')");
    }
    // Environment variables belong to the whole process, so values left here would reach the tests
    // that run next. Unsetting one that a test has already removed does no harm.
    void TearDown() override
    {
        qunsetenv("NORIX_INTEGRACAO_CA");
        qunsetenv("NORIX_ROLE_PASSWORD");
    }

    // The commit is needed because the connector reads through a login of its own, which would not
    // see rows still pending in this session.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    // Replaces the whole table with one row that always has id 1, so the resource row from SetUp
    // keeps pointing at it. A null url is stored as NULL. The spaces around the user are
    // deliberate, for the trimming check.
    void api(const QVariant& url)
    {
        exec("DELETE FROM NORIX_MAT.INTEGRACAO_API");
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) "
             "VALUES (1, 'Checkout', :URL, ' loja ', :SENHA, :TOKEN)",
             {url, Senha, Token});
    }
    // Tests read the columns by position: 0 resource, 1 operation, 2 key, 3 situation, 4 pending
    // flag, 5 sent, 6 returned, 7 message, 8 time. Ordering by id makes last() the newest call,
    // and it needs at least one row.
    QList<QVariantList> log()
    {
        return support::rowsOf(*session_, "SELECT ID_INTEGRACAO_RECURSO, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO, "
                                          "JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, TIMESTAMP_LOG "
                                          "FROM NORIX_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    }
    QString ultimaMensagem()
    {
        return support::rowsOf(*session_, "SELECT ULTIMA_MENSAGEM FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 7")
            .value(0).value(0).toString();
    }
    struct Chamada {
        QString resultado, retorno;
        // No expected status is -1, so a call that never sets its status fails the comparison.
        int status = -1;
    };
    // Builds a new connector for each call, so nothing held in one carries over to the next.
    // verifica asks for the validity check and vigente says whether the link is still valid.
    Chamada chama(const QString& operacao, const QString& parametro = QStringLiteral("ORD-1/capture"),
                  TAutenticacao autenticacao = TAutenticacao::OAUTH2, bool verifica = false, bool vigente = true,
                  const QString& recurso = QStringLiteral("capturartransacao"))
    {
        TQuorvaneCheckoutConn conector;
        Chamada c;
        QJsonObject corpo{{"amount", 1250}};
        c.resultado = conector.RequestJson("1", operacao, "v1/orders", recurso, "8801", corpo, parametro, c.status,
                                           c.retorno, operacao, autenticacao, verifica, vigente);
        return c;
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    support::HttpPeer peer_{support::testTlsIdentity()};
};

// Takes the expected error from the connector's own formatter, so comparisons through it check
// only the message. The JSON layout itself is pinned by the literal strings in the tests for the
// missing address and the wrong certificate.
QString erro(const QString& mensagem)
{
    return TQuorvaneCheckoutConn::RetornaErroJson(mensagem);
}

TEST_F(ConectorTest, EachStatusIsAnsweredAndLoggedByItsRange)
{
    struct Caso {
        int status;
        bool ok;
        const char* situacao;
        int pendente;
        const char* ultima;
    };
    // The rows sit on both sides of each range edge: 199/200, 299/300, 414/415, 499/500 and
    // 511/512. The result and the log use different ranges: 199 returns OK to the caller yet is
    // logged as unknown and pending.
    const Caso casos[] = {
        {199, true, "ERRO DESCONHECIDO", 1, "Integração com pendências"},
        {200, true, "Integração Concluida", 0, "Integração OK"},
        {299, true, "Integração Concluida", 0, "Integração OK"},
        {300, false, "Integração Pendente (Cliente)", 1, "Integração com pendências"},
        {414, false, "Integração Pendente (Cliente)", 1, "Integração com pendências"},
        {415, false, "ERRO DESCONHECIDO", 1, "Integração com pendências"},
        {499, false, "ERRO DESCONHECIDO", 1, "Integração com pendências"},
        {500, false, "Integração Pendente (Servidor)", 1, "Integração com pendências"},
        {511, false, "Integração Pendente (Servidor)", 1, "Integração com pendências"},
        {512, false, "ERRO DESCONHECIDO", 1, "Integração com pendências"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        // The body repeats the status, for example {"status":300}, so an answer left over from the
        // previous case would not match.
        const QByteArray corpo = "{\"status\":" + QByteArray::number(c.status) + "}";
        peer_.answer("/api/v1/orders/ORD-1/capture", support::PeerAnswer::text(corpo, c.status, "application/json"));
        const Chamada r = chama("U");
        EXPECT_EQ(r.status, c.status);
        // An informational status carries no answer the client could read.
        const QString lido = c.status < 200 ? QString() : QString::fromUtf8(corpo);
        EXPECT_EQ(r.retorno, lido);
        EXPECT_EQ(r.resultado, c.ok ? QStringLiteral("OK") : erro("Erro ao executar " + QString::fromUtf8(corpo)));
        const auto rows = log();
        // Exactly one new row per call: the first pass expects 1, the tenth 10. Being fatal, it
        // also keeps last() away from an empty list.
        ASSERT_EQ(rows.size(), ++n);
        const QVariantList& row = rows.last();
        EXPECT_EQ(row.at(0).toInt(), 7);
        EXPECT_EQ(row.at(1).toString(), QStringLiteral("ALTERAÇÃO"));
        EXPECT_EQ(row.at(2).toString(), QStringLiteral("8801"));
        EXPECT_EQ(row.at(3).toString(), QString::fromUtf8(c.situacao));
        EXPECT_EQ(row.at(4).toInt(), c.pendente);
        EXPECT_EQ(row.at(5).toString(), QStringLiteral("{\"amount\":1250}"));
        // A failed call keeps the raw answer for the caller and logs the error it was given.
        EXPECT_EQ(row.at(6).toString(), c.ok ? lido : r.resultado);
        EXPECT_EQ(row.at(7).toString(), row.at(6).toString());
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.ultima));
    }
}

TEST_F(ConectorTest, TheRequestGoesToTheJoinedPathWithItsVerbBodyAndCredentials)
{
    // Of "/api//" one slash is dropped, leaving "/api/"; joining "/v1/orders" and "/ORD-1/capture"
    // then gives the double slash expected below.
    api(peer_.url(QStringLiteral("/api//")).toString());   // only the last slash goes
    peer_.setHandler([](const support::PeerRequest&) { return support::PeerAnswer::text("{}", 200, "application/json"); });
    struct Caso {
        const char* letra;
        QByteArray verbo;
        const char* identificador;
    };
    for (const Caso& c : {Caso{"I", "POST", "INCLUSÃO"}, Caso{"U", "PUT", "ALTERAÇÃO"}, Caso{"G", "GET", "CONSULTA"},
                          Caso{"D", "DELETE", "EXCLUSÃO"}, Caso{"X", "PATCH", "PATCH"}}) {
        SCOPED_TRACE(c.letra);
        EXPECT_EQ(chama(c.letra).resultado, QStringLiteral("OK"));
        const support::PeerRequest r = peer_.lastRequest();
        EXPECT_EQ(r.method, c.verbo);
        EXPECT_EQ(r.path, QByteArray("/api//v1/orders/ORD-1/capture"));
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer ") + Token);
        // The body is expected for every verb, GET and DELETE included.
        EXPECT_EQ(r.body, QByteArray("{\"amount\":1250}"));
        EXPECT_EQ(log().last().at(1).toString(), QString::fromUtf8(c.identificador));
    }
    // An empty suffix is the bare service path; Basic sends the trimmed user and the password.
    api(peer_.url(QStringLiteral("/api/")).toString());
    EXPECT_EQ(chama("G", QString(), TAutenticacao::BASIC).resultado, QStringLiteral("OK"));
    // No slash is left hanging after the service path when the suffix is empty.
    EXPECT_EQ(peer_.lastRequest().path, QByteArray("/api/v1/orders"));
    EXPECT_EQ(peer_.lastRequest().header("Authorization"), "Basic " + QByteArray("loja:").append(Senha).toBase64());
    // No secret reaches the log.
    for (const QVariantList& row : log())
        for (const QVariant& v : row) {
            EXPECT_FALSE(v.toString().contains(QString::fromLatin1(Senha)));
            EXPECT_FALSE(v.toString().contains(QString::fromLatin1(Token)));
        }
}

TEST_F(ConectorTest, AnExpiredLinkIsTheSyntheticAnswerOnlyWhenItsValidityHasPassed)
{
    // A workstation three hours behind UTC, at 21:30 local time.
    const QByteArray fuso = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // Changing TZ alone is not enough: the C library takes up the new zone here. This must come
    // before the QDateTime below, which is read as local time.
    tzset();
    // 21:30:05.250 plus three hours is 00:30:05.250 on the 10th, so the expected date changes too
    // and a missing conversion shows in both parts.
    core::setClockForTesting(QDateTime(QDate(2026, 3, 9), QTime(21, 30, 5, 250)));
    peer_.answer("/api/v1/orders/ORD-1/capture", support::PeerAnswer::text("", 404));
    const Chamada expirado = chama("G", "ORD-1/capture", TAutenticacao::OAUTH2, true, false);
    // Clock and zone are restored before the first assertion, so a fatal failure cannot leave them
    // changed for later tests.
    core::setClockForTesting(QDateTime());
    // An unset TZ and an empty one mean different things, so a null value is restored by
    // unsetting.
    if (fuso.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", fuso);
    tzset();
    EXPECT_EQ(expirado.resultado, QStringLiteral("OK"));
    EXPECT_EQ(expirado.status, 404);
    const QJsonObject o = QJsonDocument::fromJson(expirado.retorno.toUtf8()).object();
    // Real UTC, not the local time labelled "Z".
    EXPECT_EQ(o.value("createdDate").toString(), QStringLiteral("2026-03-10T00:30:05.250Z"));
    const QJsonObject pagamento = o.value("orders").toArray().at(0).toObject().value("payment").toObject();
    EXPECT_EQ(pagamento.value("status").toString(), QStringLiteral("EXPIRED"));
    // toString() gives an empty string for a JSON number, so this also requires the price to be
    // sent as text.
    EXPECT_EQ(pagamento.value("price").toString(), QStringLiteral("0"));
    ASSERT_EQ(log().size(), 1);
    // The synthetic answer reaches only the caller: status and log still show the 404, with an
    // empty returned text.
    EXPECT_EQ(log().last().at(3).toString(), QStringLiteral("Integração Pendente (Cliente)"));
    EXPECT_EQ(log().last().at(6).toString(), QString());

    // Still valid, or an answer with text, or no verification: the 404 is an error.
    EXPECT_EQ(chama("G", "ORD-1/capture", TAutenticacao::OAUTH2, true, true).resultado, erro("Erro ao executar "));
    EXPECT_EQ(chama("G", "ORD-1/capture", TAutenticacao::OAUTH2, false, false).resultado, erro("Erro ao executar "));
    peer_.answer("/api/v1/orders/ORD-1/capture", support::PeerAnswer::text("nada", 404));
    EXPECT_EQ(chama("G", "ORD-1/capture", TAutenticacao::OAUTH2, true, false).resultado, erro("Erro ao executar nada"));
}

TEST_F(ConectorTest, AMissingAddressOrResourceAndAnAbsentLogin)
{
    peer_.answer("/api/v1/orders/ORD-1/capture", support::PeerAnswer::text("{}", 200));
    // A call whose resource has no row is sent but not logged (the token request's case).
    EXPECT_EQ(chama("I", "ORD-1/capture", TAutenticacao::BASIC, false, true, QString()).resultado, QStringLiteral("OK"));
    EXPECT_EQ(peer_.requestCount(), 1);
    EXPECT_TRUE(log().isEmpty());

    api(QVariant());
    const Chamada semUrl = chama("U");
    // No answer came from the peer here: the connector sets 500 itself, and that number, not the
    // errorCode in the text, decides the logged situation.
    EXPECT_EQ(semUrl.status, 500);
    EXPECT_EQ(semUrl.resultado, QStringLiteral("{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"URL API não informado.\"}"));
    EXPECT_EQ(semUrl.retorno, semUrl.resultado);
    EXPECT_EQ(log().last().at(3).toString(), QStringLiteral("Integração Pendente (Servidor)"));
    TQuorvaneCheckoutConn conector;
    EXPECT_FALSE(conector.RecursoHabilitado("1", "CapturarTransacao"));
    // Without an address the name asked for comes back unchanged; once there is one, the same
    // connector returns the service path, so it sees the new row without being rebuilt.
    EXPECT_EQ(conector.RetornaNomeServico("1", "CapturarTransacao"), QStringLiteral("CapturarTransacao"));
    api(peer_.url().toString());
    EXPECT_TRUE(conector.RecursoHabilitado("1", "CAPTURARTRANSACAO"));
    EXPECT_EQ(conector.RetornaNomeServico("1", "capturarTransacao"), QStringLiteral("v1/orders"));
    EXPECT_FALSE(conector.RecursoHabilitado("2", "CapturarTransacao"));

    // Kept for last, since no connector call after this could log in.
    database_->Params.SetText(QString());
    int status = 0;
    QString retorno;
    TQuorvaneCheckoutConn semLogin;
    EXPECT_EQ(semLogin.RequestJson("1", "U", "v1/orders", "CapturarTransacao", "1", {}, {}, status, retorno, "U",
                                   TAutenticacao::OAUTH2, false, true),
              erro("Não foi possível conectar ao banco de dados."));
}

TEST_F(ConectorTest, CredentialsGoOnlyToAVerifiedHttpsPeer)
{
    // Plain http: refused before anything is sent.
    support::HttpPeer plano;
    plano.answer("/v1/orders/ORD-1/capture", support::PeerAnswer::text("{}"));
    api(plano.url().toString());
    EXPECT_TRUE(chama("U").resultado.contains(QStringLiteral("https")));
    EXPECT_EQ(plano.requestCount(), 0);

    // A certificate for another name, and an authority the client was not told to trust.
    support::HttpPeer outroNome{support::testTlsIdentityForOtherName()};
    api(outroNome.url().toString());
    EXPECT_TRUE(chama("U").resultado.startsWith(QStringLiteral("{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"Erro ao executar ")));
    // The handshake fails first, so no HTTP request, and no Authorization header, gets to the
    // peer.
    EXPECT_EQ(outroNome.requestCount(), 0);
    // From here peer_ presents the same identity the other tests accept; only the trust in its
    // authority is gone.
    qunsetenv("NORIX_INTEGRACAO_CA");
    api(peer_.url().toString());
    peer_.answer("/v1/orders/ORD-1/capture", support::PeerAnswer::text("{}"));
    EXPECT_NE(chama("U").resultado, QStringLiteral("OK"));
    EXPECT_EQ(peer_.requestCount(), 0);
    EXPECT_EQ(log().last().at(3).toString(), QStringLiteral("ERRO DESCONHECIDO"));

    // Nobody listening: the refused connection's own row.
    quint16 porta;
    {
        support::HttpPeer fechado{support::testTlsIdentity()};
        // Opening a peer yields a port that was free, and leaving the block closes it, so nothing
        // should be listening there.
        porta = fechado.port();
    }
    api(QStringLiteral("https://127.0.0.1:%1").arg(porta));
    const Chamada recusada = chama("U");
    // A refused connection has no HTTP status, so the connector reports 10061, a value outside the
    // HTTP ranges that has its own log text.
    EXPECT_EQ(recusada.status, 10061);
    EXPECT_EQ(log().last().at(3).toString(), QStringLiteral("Conexão Recusada (Servidor não está online)"));
}

} // namespace
