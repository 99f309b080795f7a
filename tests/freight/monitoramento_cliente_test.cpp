// The trip-monitoring run context against a local https peer: logins and their tokens on the wire,
// the validation of settings and load state, and the integration-log rows, read back through the
// test's own session.
#include "freight/monitoring/JsonMonitoramento.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "tests/support/Database.h"
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using freight::CorLog;
using freight::TMonitoramentoViagens;

// Shared by the stored API row and the expectations, so a test can look for the same text on the
// wire and check that it is absent from the log.
const char* const Senha = "s3nh@-api";
// The frozen "now" of these tests. Token ages are counted back from its 10:00:00, so a pointer of
// 08:01:00 on the same day is 119 minutes old.
const QDateTime Agora(QDate(2026, 12, 19), QTime(10, 0, 0));

// Gives each test a fresh database, an https peer and a fixed clock. Tests arrange rows and read
// them back through session_; contexto() builds the object under test, whose on-screen lines end
// up in linhas_.
class MonitoramentoTest : public ::testing::Test {
protected:
    // The certificate file, the environment, the clock and the API rows must all be in place
    // before contexto() creates a run context, because the tests call the peer straight
    // afterwards.
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        QFile ca(dir_.filePath("ca.pem"));
        ca.open(QIODevice::WriteOnly);
        for (const QSslCertificate& c : support::testCaCertificates())
            ca.write(c.toPem());
        // Closing flushes what QFile still buffers; otherwise a reader of the path set below could
        // find an incomplete certificate file.
        ca.close();
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(ca.fileName()));
        // The value expected back in the X-App-Trafegus header. It is set for every layout, so the
        // Ravex test can show that the header stays out of that layout's calls.
        qputenv("NORIX_TRAFEGUS_APP", "123");
        core::setClockForTesting(Agora);
        // The blanks around the domain, user and token are deliberate: the logins below expect
        // "OP7", "usuario" and "antigo". The address ends in a slash, so the resource path "token"
        // appended to it gives /api/token.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, DOMINIO, USUARIO, SENHA, TOKEN) "
             "VALUES (5, 'Monitoramento', :URL, ' OP7 ', ' usuario ', :SENHA, ' antigo ')",
             {peer_.url("/api/").toString(), Senha});
        // A null pointer means no login is on record, so the first Autenticacao of the Ravex
        // layout has to ask the peer although a token is stored.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, "
             "PONTEIRO_INTEGRACAO) VALUES (51, 5, 'Authenticate', 'token', NULL)");
        // The route resource starts with a pointer of its own, so the log test can tell whether
        // writing a log row moved it.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, "
             "PONTEIRO_INTEGRACAO) VALUES (52, 5, 'obterRotas', 'rotas', '01/01/2026 08:00:00')");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (700, 1)");
        // contexto() only updates this row; without it the UPDATE would match nothing and the
        // layout would never be set.
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    }
    // The clock and the environment belong to the process, not to the fixture; left as they are,
    // they would leak into whichever test runs next.
    void TearDown() override
    {
        core::setClockForTesting(QDateTime());
        qunsetenv("NORIX_INTEGRACAO_CA");
        qunsetenv("NORIX_TRAFEGUS_APP");
    }

    // Commits at once, so no change made by the test is still pending when the code under test
    // reads or opens its own transaction.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    // Rows come in the order they were written. The tests index the columns: 0 resource, 1
    // identifier, 2 key, 3 situation, 4 pending flag, 5 request, 6 answer, 7 message.
    QList<QVariantList> log()
    {
        return support::rowsOf(*session_, "SELECT ID_INTEGRACAO_RECURSO, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO, "
                                          "JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO FROM NORIX_MAT.INTEGRACAO_LOG "
                                          "ORDER BY ID_INTEGRACAO_LOG");
    }
    // First column of the first row. With no row, value(0) yields an invalid QVariant, which reads
    // as an empty text instead of failing on the index.
    QVariant valor(const QString& sql) { return support::rowsOf(*session_, sql).value(0).value(0); }

    // A run context for the load 700 of company 1 in the given layout, its lines collected.
    std::unique_ptr<TMonitoramentoViagens> contexto(const char* layout)
    {
        // All three layouts point at API 5, so the layout alone decides how the run behaves. The
        // UPDATE also restores settings that an earlier case of the same test set to NULL.
        exec("UPDATE NORIX_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = :L, ID_API_RAVEX = 5, ID_API_CARGA_PATHFIND = 5, "
             "ID_API_CARGA_TRAFEGUS = 5, CODIGO_PGR_PADRAO = 9 WHERE CODIGO_EMPRESA = 1",
             {QString::fromLatin1(layout)});
        // Company, load and sink are set before the settings are loaded. A later change to
        // PARAMETROS reaches this object only through another CarregaParametros.
        auto m = std::make_unique<TMonitoramentoViagens>();
        m->vCodigoEmpresa = 1;
        m->vSequencialRomaneio = 700;
        // The lambda keeps a pointer to the fixture, so a context must not outlive its test.
        // Contexts of one test share linhas_, hence the clear() calls before lines are checked.
        m->sink = [this](const QString& t, CorLog c) { linhas_ << qMakePair(t, c); };
        m->CarregaParametros();
        return m;
    }

    QTemporaryDir dir_;
    std::unique_ptr<server::Session> session_;
    // Declared after session_ and therefore destroyed before it, so the attached database object
    // goes away while the session it was made from still exists.
    core::Owned<db::TDatabase> database_;
    support::HttpPeer peer_{support::testTlsIdentity()};
    QList<QPair<QString, CorLog>> linhas_;
};

// Writes one row per status, then compares rows and cases by index, which works because log()
// keeps the writing order. The lower-case "authenticate" must still find resource 51.
TEST_F(MonitoramentoTest, LogRowsCarryTheSituationOfTheirStatusAndTheAnswerCutTo2000)
{
    auto m = contexto("X");
    struct Caso {
        int status;
        const char* situacao;
        int pendente;
    };
    // Only 200 leaves the row not pending. 450 lies in the same hundred as 404 and is still
    // unknown, so the situation does not follow from the first digit alone.
    const Caso casos[] = {{200, "Integração Concluida", 0}, {404, "Integração Pendente (Cliente)", 1},
                          {503, "Integração Pendente (Servidor)", 1}, {999, "Integração Pendente (Falha)", 1},
                          {0, "ERRO DESCONHECIDO", 1}, {450, "ERRO DESCONHECIDO", 1}};
    // The second argument picks the word added to the identifier: 0 INCLUSÃO, 1 ALTERAÇÃO, 2
    // CONSULTA. The answer comes before the request in the argument list, the reverse of the
    // column order in log().
    for (const Caso& c : casos)
        m->GravarLogIntegracao("authenticate", 1, "Atualização Token", "{}", "{\"b\":1,\"a\":2}", "700", c.status, 5);
    const auto rows = log();
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(casos[i].status);
        EXPECT_EQ(rows[i][0].toInt(), 51);
        EXPECT_EQ(rows[i][1].toString(), QStringLiteral("Atualização Token ALTERAÇÃO"));
        EXPECT_EQ(rows[i][2].toString(), QStringLiteral("700"));
        EXPECT_EQ(rows[i][3].toString(), QString::fromUtf8(casos[i].situacao));
        EXPECT_EQ(rows[i][4].toInt(), casos[i].pendente);
        // "b" before "a" shows the request is not rebuilt from a parsed object: QJsonObject would
        // write its keys sorted.
        EXPECT_EQ(rows[i][5].toString(), QStringLiteral("{\"b\":1,\"a\":2}"));   // as written
    }
    // Resource 51 had no pointer before, so this text comes from the calls above: the frozen
    // clock, written day first.
    EXPECT_EQ(valor("SELECT PONTEIRO_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 51").toString(),
              QStringLiteral("19/12/2026 10:00:00"));

    // A long answer is cut in both columns, the request kept whole; with no identifier the kind alone.
    exec("DELETE FROM NORIX_MAT.INTEGRACAO_LOG");
    // Both texts exceed 2000 characters, so the checks tell the column that is cut from the one
    // that is not: 2500 becomes 2000, while 3000 stays 3000.
    const QString longa = QString(2500, u'x'), pedido = QString(3000, u'y');
    m->GravarLogIntegracao("obterRotas", 2, "", longa, pedido, "700", 200, 5);
    auto row = log().value(0);
    EXPECT_EQ(row[1].toString(), QStringLiteral("CONSULTA"));
    EXPECT_EQ(row[5].toString(), pedido);
    EXPECT_EQ(row[6].toString(), longa.left(2000));
    // Here the message column repeats the cut answer; in the Trafegus layout below it takes
    // vMsgRetorno instead.
    EXPECT_EQ(row[7].toString(), longa.left(2000));
    // The route import keeps its own pointer.
    EXPECT_EQ(valor("SELECT PONTEIRO_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 52").toString(),
              QStringLiteral("01/01/2026 08:00:00"));

    // Trafegus logs its own short message; a resource not configured writes nothing.
    auto t = contexto("T");
    t->vMsgRetorno = QStringLiteral("Falha");
    t->GravarLogIntegracao("Authenticate", 0, "Inserir", longa, "{}", "700", 400, 5);
    t->GravarLogIntegracao("InserirViagem", 0, "Inserir", longa, "{}", "700", 400, 5);
    const auto todas = log();
    // The route row from above plus one Trafegus row. "InserirViagem" has no row in
    // INTEGRACAO_RECURSO, so its call adds nothing and raises nothing.
    ASSERT_EQ(todas.size(), 2);
    EXPECT_EQ(todas[1][7].toString(), QStringLiteral("Falha"));
}

// Covers both directions: the request carries the password under "uuid", the answer carries a
// token. The user code must survive, which shows that single values are masked and not the whole
// text.
TEST_F(MonitoramentoTest, SecretsNeverReachTheLog)
{
    auto m = contexto("P");
    m->GravarLogIntegracao("Authenticate", 0, "Atualização Token", "{\"data\":{\"token\":\"abc\"}}",
                           "{\"userCode\":\"u\",\"uuid\":\"s3nh@-api\"}", "700", 200, 5);
    const auto row = log().value(0);
    EXPECT_FALSE(row[5].toString().contains(QString::fromLatin1(Senha)));
    EXPECT_TRUE(row[5].toString().contains(QStringLiteral("\"userCode\":\"u\"")));
    EXPECT_FALSE(row[6].toString().contains(QStringLiteral("abc")));
}

// Needs no fixture, since semSegredos works on the text alone.
TEST(MonitoramentoJson, SecretsAreMaskedWhateverTheirCaseOrSpelling)
{
    // A masked number turns into the string "***", and the search enters nested objects and
    // arrays. Text without a secret keeps even its spacing. The last input ends inside a string
    // and must come back unchanged.
    const std::pair<const char*, const char*> casos[] = {
        {R"({"Password":"x","b":1})", R"({"Password":"***","b":1})"},
        {R"({"a":{"ACCESS_TOKEN":"y"}})", R"({"a":{"ACCESS_TOKEN":"***"}})"},
        {R"({"Refresh_Token":"r","b":[]})", R"({"Refresh_Token":"***","b":[]})"},
        {R"({"toKen":"z"})", R"({"toKen":"***"})"},
        {R"([{"uuid":1},{"SeNhA":"w"}])", R"([{"uuid":"***"},{"SeNhA":"***"}])"},
        // Near misses and secrets' names inside values stay as they were written.
        {R"({"tok":"a", "senh":"b","passwor":"c","uui":"d"})", R"({"tok":"a", "senh":"b","passwor":"c","uui":"d"})"},
        {R"({"descricao":"token senha"})", R"({"descricao":"token senha"})"},
        {"{\"t\":\"Tok", "{\"t\":\"Tok"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(freight::json::semSegredos(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
    // Each name at every place of a longer text, near its end too, as it is written, with an
    // escape or with a letter beyond ASCII that reads as an ASCII one: the text is read eight
    // characters at a time.
    const QString nomes[] = {QStringLiteral("PassWord"), QStringLiteral("sEnha"), QStringLiteral("UUid"), QStringLiteral("tOKEN"),
                             QStringLiteral("\\u0074oken"), QStringLiteral("to\u212Aen")};
    for (const QString& nome : nomes) {
        // The name starts at character antes + 8: two characters, the padding, then five more.
        // From 0 to 19 that is positions 8 to 27, so every alignment within a block of eight
        // occurs.
        for (int antes = 0; antes < 20; ++antes) {
            const QString texto = QStringLiteral("{\"%1\":1,\"%2\":2}").arg(QString(antes + 1, u'a'), nome);
            // Both values are bare numbers in the input, so a quoted "***" can only come from the
            // masking.
            EXPECT_TRUE(freight::json::semSegredos(texto).contains(QStringLiteral(":\"***\""))) << texto.toStdString();
        }
    }
}

TEST_F(MonitoramentoTest, JsonFieldsAreFoundDepthFirstWithoutRegardToCase)
{
    struct Caso {
        const char* json;
        const char* nome;
        const char* esperado;
    };
    // An empty value does not end the search: {"a":"","b":{"a":"segundo"}} gives "segundo". A root
    // array, a text that is not JSON and an absent name all give an empty text, and a letter
    // beyond ASCII comes back as "?".
    const Caso casos[] = {
        {R"({"retorno":{"viagem":{"cod_viagem":"12"}}})", "COD_VIAGEM", "12"},
        {R"({"dados":[{"codigo":7},{"codigo":9}]})", "codigo", "7"},
        {R"({"a":"","b":{"a":"segundo"}})", "a", "segundo"},
        {R"({"success":true})", "success", "true"},
        {R"([{"codigo":"1"}])", "codigo", ""},
        {R"({"a":[],"codigo":"1"})", "codigo", ""},
        {R"({"nome":"São Paulo"})", "nome", "S?o Paulo"},
        {"não é json", "codigo", ""},
        {R"({"outro":"1"})", "codigo", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(TMonitoramentoViagens::getCamposJsonString(QString::fromUtf8(c.json), QString::fromUtf8(c.nome)),
                  QString::fromUtf8(c.esperado));
    }
}

TEST_F(MonitoramentoTest, FourHundredsBecomeTheUsersTextAndNothingElseRaises)
{
    // A null text marks a status that must not raise. 399 and 500 sit just outside the range, 499
    // is its upper end, and 402 and 499 take the general text because they have none of their own.
    const std::pair<int, const char*> casos[] = {
        {400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {404, "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
        {403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
        {402, "Falha de Comunicação"},
        {499, "Falha de Comunicação"},
        {200, nullptr}, {399, nullptr}, {500, nullptr}, {0, nullptr},
    };
    for (const auto& [status, texto] : casos) {
        SCOPED_TRACE(status);
        try {
            TMonitoramentoViagens::TrataErroComunicacao(status);
            // Reached only when nothing was raised, so a status that should have raised fails
            // here; the catch below covers the opposite case.
            EXPECT_EQ(texto, nullptr);
        } catch (const core::Exception& e) {
            ASSERT_NE(texto, nullptr);
            EXPECT_EQ(e.message(), QString::fromUtf8(texto));
        }
    }
}

TEST_F(MonitoramentoTest, BodyValuesTravelWithAPointAndDatesInUtc)
{
    EXPECT_EQ(TMonitoramentoViagens::decimalPonto("1234,50"), QStringLiteral("1234.50"));
    EXPECT_EQ(TMonitoramentoViagens::decimalPonto("1234"), QStringLiteral("1234"));
    const QDateTime local(QDate(2026, 12, 19), QTime(13, 5, 7, 250));
    // The expected text goes through the same toUTC conversion, so the test holds in any time zone
    // of the machine. The 250 milliseconds must survive the trip through TDateTime.
    EXPECT_EQ(TMonitoramentoViagens::dataIso(core::TDateTime::fromQDateTime(local)),
              local.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + u'Z');
}

TEST_F(MonitoramentoTest, RavexLogsInWithThePasswordGrantAndKeepsTheToken)
{
    // The peer answers by path, so this must be the stored address plus the path of resource 51.
    peer_.answer("/api/token", support::PeerAnswer::text(R"({"access_token":"novo-123","token_type":"bearer"})", 200,
                                                         "application/json"));
    auto m = contexto("X");
    // The resource name is matched without regard to case: the row says "Authenticate".
    ASSERT_TRUE(m->Autenticacao(5, "AUTHENTICATE"));
    EXPECT_EQ(m->accessToken, QStringLiteral("novo-123"));
    ASSERT_EQ(peer_.requestCount(), 1);
    const support::PeerRequest r = peer_.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // formFields() gives the fields in sending order, so the comparison fixes their order as well
    // as the trimmed user name.
    EXPECT_EQ(r.formFields(), (net::Fields{{"password", Senha}, {"username", "usuario"}, {"grant_type", "password"}}));
    EXPECT_EQ(valor("SELECT TOKEN FROM NORIX_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 5").toString(),
              QStringLiteral("novo-123"));
    const auto row = log().value(0);
    EXPECT_EQ(row[1].toString(), QStringLiteral("Atualização Token INCLUSÃO"));
    EXPECT_EQ(row[3].toString(), QStringLiteral("Integração Concluida"));
    // The form holds the password, so the log shows an empty object in its place.
    EXPECT_EQ(row[5].toString(), QStringLiteral("{}"));
    EXPECT_FALSE(row[6].toString().contains(QStringLiteral("novo-123")));

    // The calls that follow carry the token.
    peer_.answer("/api/viagem", support::PeerAnswer::text(R"({"success":"true"})", 200, "application/json"));
    const freight::RespostaRest resposta = m->Executa("GET", peer_.url("/api/viagem").toString(), {});
    EXPECT_EQ(resposta.status, 200);
    EXPECT_EQ(peer_.lastRequest().header("Authorization"), "Bearer novo-123");
    // An empty body is sent as "{}", even with GET.
    EXPECT_EQ(peer_.lastRequest().body, "{}");
    EXPECT_TRUE(peer_.lastRequest().header("X-App-Trafegus").isEmpty());
    // A token changed between two calls goes with the next.
    m->accessToken = QStringLiteral("outro-456");
    m->Executa("GET", peer_.url("/api/viagem").toString(), {});
    EXPECT_EQ(peer_.lastRequest().header("Authorization"), "Bearer outro-456");
}

// The age is "now" minus the pointer of the login resource. The two halves sit one minute either
// side of the limit: 119 minutes reuses the token, 121 logs in again.
TEST_F(MonitoramentoTest, AStoredTokenIsReusedFor120MinutesAfterItsLogin)
{
    peer_.answer("/api/token", support::PeerAnswer::text(R"({"token":"renovado"})", 200, "application/json"));
    // 119 minutes after the login: no request.
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '19/12/2026 08:01:00' WHERE ID_INTEGRACAO_RECURSO = 51");
    auto m = contexto("P");
    ASSERT_TRUE(m->Autenticacao(5, "Authenticate"));
    EXPECT_EQ(m->accessToken, QStringLiteral("antigo"));
    // An answer was ready at the peer, so a count of zero shows that the login was not attempted,
    // rather than attempted and failed.
    EXPECT_EQ(peer_.requestCount(), 0);
    EXPECT_TRUE(log().isEmpty());

    // 121 minutes after: Pathfind's JSON login, the new token stored.
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '19/12/2026 07:59:00' WHERE ID_INTEGRACAO_RECURSO = 51");
    // A new context, so the token cannot be one left in memory by the first half.
    auto n = contexto("P");
    ASSERT_TRUE(n->Autenticacao(5, "Authenticate"));
    EXPECT_EQ(n->accessToken, QStringLiteral("renovado"));
    ASSERT_EQ(peer_.requestCount(), 1);
    EXPECT_EQ(peer_.lastRequest().header("Content-Type"), "application/json");
    // Compared byte for byte: the key order matters, and the domain and user go out without their
    // stored blanks.
    EXPECT_EQ(peer_.lastRequest().body, QByteArray(R"({"operationCode":"OP7","userCode":"usuario","uuid":"s3nh@-api"})"));
    EXPECT_EQ(valor("SELECT PONTEIRO_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 51").toString(),
              QStringLiteral("19/12/2026 10:00:00"));
    EXPECT_FALSE(log().value(0)[5].toString().contains(QString::fromLatin1(Senha)));
}

TEST_F(MonitoramentoTest, AFailedLoginStopsTheRunAndLendsTheOldTokenNoTime)
{
    // The middle case is a success status with a page instead of JSON: without a token in the
    // answer, the login counts as failed all the same.
    const std::pair<support::PeerAnswer, int> casos[] = {
        {support::PeerAnswer::text(R"({"error":"invalid_grant"})", 401, "application/json"), 401},
        {support::PeerAnswer::text("<html>ok</html>", 200, "text/html"), 200},
        {support::PeerAnswer::text("{}", 500, "application/json"), 500},
    };
    for (const auto& [resposta, status] : casos) {
        SCOPED_TRACE(status);
        exec("DELETE FROM NORIX_MAT.INTEGRACAO_LOG");
        // Four hours before the frozen clock, well past the 120 minutes, so each round really
        // tries to log in.
        exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '19/12/2026 06:00:00' WHERE ID_INTEGRACAO_RECURSO = 51");
        peer_.answer("/api/token", resposta);
        auto m = contexto("X");
        linhas_.clear();
        EXPECT_FALSE(m->Autenticacao(5, "Authenticate"));
        EXPECT_TRUE(m->vErro);
        // The context keeps the peer's own status, 200 included, while the log row below is filed
        // under the general failure situation that status 999 gets.
        EXPECT_EQ(m->vStatusCode, status);
        EXPECT_EQ(m->vIdentificador, QStringLiteral("Validação Token Pendente"));
        EXPECT_EQ(m->vRecurso, QStringLiteral("Authenticate"));
        ASSERT_FALSE(linhas_.isEmpty());
        EXPECT_TRUE(linhas_.last().first.startsWith(QStringLiteral("Erro ao executar ")));
        EXPECT_EQ(linhas_.last().second, CorLog::Vermelho);
        const auto rows = log();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Atualização Token Falha INCLUSÃO"));
        EXPECT_EQ(rows[0][3].toString(), QStringLiteral("Integração Pendente (Falha)"));
        // Pointer and token must both stay as they were. A pointer moved to now would make the old
        // token count as fresh for another 120 minutes.
        EXPECT_EQ(valor("SELECT PONTEIRO_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 51").toString(),
                  QStringLiteral("19/12/2026 06:00:00"));
        EXPECT_EQ(valor("SELECT TOKEN FROM NORIX_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 5").toString(),
                  QStringLiteral(" antigo "));
    }
}

TEST_F(MonitoramentoTest, TrafegusSendsBasicCredentialsOnlyOverHttps)
{
    auto m = contexto("T");
    // Succeeds with no login on record and without a request: this layout sends its credentials
    // with each call instead.
    ASSERT_TRUE(m->Autenticacao(5, "Authenticate"));
    EXPECT_EQ(peer_.requestCount(), 0);   // no login of its own
    peer_.answer("/api/veiculo/ABC1234", support::PeerAnswer::text(R"({"codigo":"1"})", 200, "application/json"));
    const freight::RespostaRest r = m->Executa("GET", peer_.url("/api/veiculo/ABC1234").toString(), {});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.texto, QStringLiteral(R"({"codigo":"1"})"));
    // Basic authentication is the Base64 of user, colon and password; the user name has lost its
    // stored blanks here too.
    EXPECT_EQ(peer_.lastRequest().header("Authorization"), "Basic " + QByteArray("usuario:s3nh@-api").toBase64());
    EXPECT_EQ(peer_.lastRequest().header("X-App-Trafegus"), "123");

    // A server error fails the call but keeps its status; a plain http address gets no credentials.
    peer_.answer("/api/falha", support::PeerAnswer::text("{}", 502, "application/json"));
    const freight::RespostaRest erro = m->Executa("POST", peer_.url("/api/falha").toString(), "{\"a\":1}");
    // A failed call still reports the status it got, so callers must check falhou and not infer
    // failure from a missing status.
    EXPECT_TRUE(erro.falhou);
    EXPECT_EQ(erro.status, 502);
    // Built without a TLS identity, this peer speaks plain http. Its zero request count shows the
    // call is refused before anything is sent, not merely sent without the header.
    support::HttpPeer plano;
    const freight::RespostaRest recusada = m->Executa("GET", plano.url("/api/veiculo").toString(), {});
    EXPECT_TRUE(recusada.falhou);
    EXPECT_EQ(plano.requestCount(), 0);
}

TEST_F(MonitoramentoTest, AMissingResourceOrLoginStopsTheRunBeforeAnyCall)
{
    auto m = contexto("X");
    // API 5 has no resource called "Login". EAbort ends the run, but the status and identifier set
    // beforehand remain readable.
    EXPECT_THROW(m->Autenticacao(5, "Login"), core::EAbort);
    EXPECT_EQ(m->vStatusCode, 999);
    EXPECT_EQ(m->vIdentificador, QStringLiteral("Recurso Pendente"));
    ASSERT_EQ(linhas_.size(), 3);
    // This line writes the resource name in lower case; the next one repeats it as the caller gave
    // it and adds the API number.
    EXPECT_EQ(linhas_[1].first, QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
    EXPECT_EQ(linhas_[2].first,
              QStringLiteral("Atenção, recurso Login não parametrizado na API 5, verifique no console de Integração."));
    // A resource without an address is not called either.
    exec("UPDATE NORIX_MAT.INTEGRACAO_API SET URL = NULL");
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = NULL WHERE ID_INTEGRACAO_RECURSO = 51");
    auto n = contexto("X");
    // The resource name is found this time, but neither the API nor the resource has an address
    // left, and that alone stops the run.
    EXPECT_THROW(n->Autenticacao(5, "Authenticate"), core::EAbort);
    EXPECT_EQ(peer_.requestCount(), 0);
    EXPECT_TRUE(log().isEmpty());
}

// Each case sets the load's state, builds a context, starts the operation for a button and
// compares the full list of refusals in order. An empty list means the validation must pass.
TEST_F(MonitoramentoTest, ValidationRefusesByLayoutStateAndButton)
{
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, ROTA_MONITORAMENTO_ID, "
         "ROTA_MONITORAMENTO_POI) VALUES (81, 1, 700, 'R1', NULL)");
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, ROTA_MONITORAMENTO_ID, "
         "ROTA_MONITORAMENTO_POI) VALUES (82, 1, 700, 'R2', NULL)");
    struct Caso {
        const char* layout;
        const char* estado;   // nullptr: empty
        const char* acao;
        const char* ajuste;   // settings changed for the case, or nullptr
        QStringList mensagens;
    };
    const QString r1 = QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                      "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    // One line names all the orders concerned, joined by a comma; the trailing blank is part of
    // the text.
    const QString r10 = QStringLiteral("Atenção, pedido 81, 82 não possui poi de monitoramento informado ");
    // Refusals add up: a missing API setting does not keep the state check from speaking, so the
    // second case expects two lines. The point check is different and runs only when nothing was
    // refused before it.
    const Caso casos[] = {
        {"T", nullptr, "Envia", nullptr, {}},
        {"T", "1", "Envia", "ID_API_CARGA_TRAFEGUS = NULL", {r1, "Atenção Viagem Agendada, utilize a opção resolve!"}},
        {"T", "0", "Envia", "CODIGO_PGR_PADRAO = NULL",
         {"Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
          "Parâmetros Comerciais, aba Sistema Monitoramento"}},
        {"T", "2", "Envia", nullptr, {"Atenção Viagem Enviada!"}},
        {"T", "3", "Cancela", nullptr, {"Atenção, Viagem Cancelada"}},
        {"T", "3", "Resolve", nullptr, {"Atenção Viagem Cancelada"}},
        {"T", nullptr, "Resolve", nullptr, {"Atenção, viagem não enviada, utilize o botão Envia"}},
        {"T", "2", "Resolve", nullptr, {}},
        {"P", "1", "Cancela", nullptr, {"Atenção viagem não liberada!"}},   // the point check waits for a clean run
        {"P", "1", "Envia", nullptr, {r10}},
        {"P", "2", "Envia", nullptr, {"Viagem em Liberação, utilize a opção Resolve"}},
        {"X", "2", "Envia", nullptr, {}},
        {"X", "0", "Envia", "ID_API_RAVEX = NULL", {r1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + "/" + (c.estado ? c.estado : "-") + "/" + c.acao);
        // A missing state is written as NULL, which is a different case from "0".
        exec("UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :E", {c.estado ? QVariant(c.estado) : QVariant()});
        auto m = contexto(c.layout);
        if (c.ajuste) {
            // Must follow contexto(), which writes every one of these settings and would overwrite
            // the change; the context is then loaded a second time to see it.
            exec(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET ") + QString::fromLatin1(c.ajuste));
            m->CarregaParametros();
        }
        m->IniciaOperacao(QString::fromLatin1(c.acao));
        // Drops whatever was reported while loading and starting, so only the validation's own
        // lines are compared.
        linhas_.clear();
        EXPECT_EQ(m->ValidaParametrizacao(m->vIdApi, m->layoutIntegracao), c.mensagens.isEmpty());
        QStringList vistas;
        for (const auto& l : linhas_) {
            vistas << l.first;
            EXPECT_EQ(l.second, CorLog::Vermelho);
        }
        EXPECT_EQ(vistas, c.mensagens);
        EXPECT_EQ(m->vErro, !c.mensagens.isEmpty());
        if (!c.mensagens.isEmpty()) {
            EXPECT_EQ(m->vStatusCode, 999);
        }
    }
    EXPECT_TRUE(log().isEmpty());   // refusals write no row

    // Pathfind: an order without route id is named, and the point check waits for the route ids.
    exec("UPDATE NORIX_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = NULL WHERE SEQUENCIAL_PEDIDO = 82");
    exec("UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL");
    auto p = contexto("P");
    p->IniciaOperacao("Envia");
    linhas_.clear();
    // Order 81 has a route id but no point, yet only order 82 is named, for its missing id: the
    // point check has not run.
    EXPECT_FALSE(p->ValidaParametrizacao(5, "P"));
    ASSERT_EQ(linhas_.size(), 1);
    EXPECT_EQ(linhas_[0].first, QStringLiteral("Atenção, pedido 82 não possui id de monitoramento informado "));
    EXPECT_EQ(p->vIdentificador, QStringLiteral("Pedido sem id de monitoramento"));
    exec("UPDATE NORIX_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'R2', ROTA_MONITORAMENTO_POI = 'P9' WHERE SEQUENCIAL_PEDIDO = 82");
    auto q = contexto("P");
    q->IniciaOperacao("Envia");
    // Order 81 still has no point. The validation passes because both orders have route ids and
    // order 82 has a point, whereas with no point on either order the table above expects a
    // refusal.
    EXPECT_TRUE(q->ValidaParametrizacao(5, "P"));
}

} // namespace
