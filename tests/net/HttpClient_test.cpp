// The HTTP client against the local peer: what reaches the wire, and each way a request fails.
#include "platform/net/HttpClient.h"
#include "tests/fuzz/http_answer/http_answer.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/Printers.h"
#include "tests/support/net/HttpPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using net::ErrorKind;
using support::HttpPeer;
using support::PeerAnswer;

namespace {

// A port on 127.0.0.1 where nobody listens.
quint16 closedPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

std::string str(const QString& s) { return s.toStdString(); }

} // namespace

TEST(HttpClient, GetSendsHeadersAndReturnsTheAnswer)
{
    HttpPeer peer;
    PeerAnswer answer = PeerAnswer::text("corpo da resposta");
    answer.headers.append(net::Header("X-Servico", "ok"));
    peer.answer("/api/status", answer);

    net::HttpClient client;
    const net::HttpReply reply =
        client.get(peer.url(QStringLiteral("/api/status?x=1")), { { "Cookie", "sessao=abc" }, { "Accept", "text/plain" } });

    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "corpo da resposta");
    EXPECT_EQ(reply.header("x-servico"), "ok");
    ASSERT_EQ(peer.requestCount(), 1);
    const support::PeerRequest got = peer.lastRequest();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, "/api/status");
    EXPECT_EQ(got.query, "x=1");
    EXPECT_EQ(got.header("Cookie"), "sessao=abc");
    EXPECT_EQ(got.header("Accept"), "text/plain");
    EXPECT_TRUE(got.raw.startsWith("GET /api/status?x=1 HTTP/1.1\r\n"));
    EXPECT_TRUE(got.body.isEmpty());
}

TEST(HttpClient, PostSendsTheRawBodyWithItsContentType)
{
    HttpPeer peer;
    peer.answer("/soap", PeerAnswer::text("<ok/>", 200, "text/xml"));
    const QByteArray body = "<?xml version=\"1.0\"?>\r\n<Envelope>ação &amp; 100%</Envelope>";

    net::HttpClient client;
    const net::HttpReply reply = client.post(peer.url(QStringLiteral("/soap")), body,
                                             "text/xml; charset=utf-8", { { "SOAPAction", "\"urn:x\"" } });

    EXPECT_EQ(reply.body, "<ok/>");
    const support::PeerRequest got = peer.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(got.header("Content-Length"), QByteArray::number(body.size()));
    EXPECT_EQ(got.header("SOAPAction"), "\"urn:x\"");
}

TEST(HttpClient, EachFormFieldAndQueryValueIsEncodedOnItsOwn)
{
    // Values that would start another field, or end the line, if they were concatenated.
    const net::Fields fields = {
        { QStringLiteral("chave"), QStringLiteral("1&admin=1") },
        { QStringLiteral("texto"), QStringLiteral("a b=c;d+e%f") },
        { QStringLiteral("linha"), QStringLiteral("x\r\nHost: outro") },
        { QStringLiteral("acento"), QStringLiteral("Situação") },
        { QStringLiteral("vazio"), QString() },
    };
    const QByteArray encoded = "chave=1%26admin%3D1&texto=a%20b%3Dc%3Bd%2Be%25f&linha=x%0D%0AHost%3A%20outro"
                               "&acento=Situa%C3%A7%C3%A3o&vazio=";
    EXPECT_EQ(net::encodeFields(fields), encoded);

    HttpPeer peer;
    peer.answer("/form", PeerAnswer::text("ok"));
    net::HttpClient client;
    client.postForm(peer.url(QStringLiteral("/form")), fields);
    EXPECT_EQ(peer.lastRequest().body, encoded);
    EXPECT_EQ(peer.lastRequest().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(peer.lastRequest().formFields(), fields);

    client.get(net::withQuery(peer.url(QStringLiteral("/form")), fields));
    EXPECT_EQ(peer.lastRequest().query, encoded);
    EXPECT_EQ(peer.lastRequest().queryFields(), fields);
}

TEST(HttpClient, EachFailureSaysWhatFailed)
{
    HttpPeer peer;
    peer.answer("/erro", PeerAnswer::text("falha interna: tabela X", 500));
    peer.answer("/proibido", PeerAnswer::text("sem acesso", 403));
    peer.answer("/lento", PeerAnswer::slow(20000, PeerAnswer::text("tarde demais")));
    peer.answer("/lixo", PeerAnswer::garbage("\x01\x02 isto nao e HTTP \xff\r\n\r\n"));
    peer.answer("/status-2", PeerAnswer::garbage("HTTP/1.1 2 OK\r\nContent-Length: 2\r\n\r\nok"));
    PeerAnswer hangUp;
    hangUp.hangUp = true;
    peer.answer("/desliga", hangUp);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort());

    struct Case {
        QString url;
        ErrorKind kind;
        QString text;        // the message the user reads
        int status;
        QByteArray body;
    };
    const QString base = peer.url(QString()).toString();
    const std::vector<Case> cases = {
        { refused, ErrorKind::Refused, QStringLiteral("Conexão recusada por %1.").arg(refused), 0, {} },
        { base + "/erro", ErrorKind::HttpStatus,
          base + "/erro respondeu HTTP 500 (Internal Server Error).", 500, "falha interna: tabela X" },
        { base + "/proibido", ErrorKind::HttpStatus, base + "/proibido respondeu HTTP 403 (Forbidden).", 403,
          "sem acesso" },
        { base + "/lento", ErrorKind::TimedOut,
          QStringLiteral("Tempo esgotado (300 ms) aguardando resposta de %1/lento.").arg(base), 0, {} },
        { base + "/lixo", ErrorKind::Protocol, {}, 0, {} },
        { base + "/status-2", ErrorKind::Protocol,
          "Resposta inválida de " + base + "/status-2: status HTTP 2 não é um resultado.", 2, "ok" },
        { base + "/desliga", ErrorKind::Protocol, {}, 0, {} },
        { QStringLiteral("http://:/api"), ErrorKind::InvalidUrl, QStringLiteral("Endereço inválido: \"http:///api\"."), 0, {} },
        { QStringLiteral(""), ErrorKind::InvalidUrl, QStringLiteral("Endereço inválido: \"\"."), 0, {} },
        { QStringLiteral("ftp://127.0.0.1/x"), ErrorKind::InvalidUrl,
          QStringLiteral("Endereço inválido: \"ftp://127.0.0.1/x\"."), 0, {} },
        { QStringLiteral("api/sem/servidor"), ErrorKind::InvalidUrl,
          QStringLiteral("Endereço inválido: \"api/sem/servidor\"."), 0, {} },
    };
    net::HttpClient client;
    client.setTimeoutMs(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.url));
        const net::HttpReply reply = client.perform({ "GET", QUrl(c.url), {}, {}, 0 });
        EXPECT_EQ(net::errorKindName(reply.error), net::errorKindName(c.kind));
        EXPECT_FALSE(reply.errorText.isEmpty());
        if (!c.text.isEmpty())
            EXPECT_EQ(reply.errorText, c.text);
        else
            EXPECT_TRUE(reply.errorText.startsWith(QStringLiteral("Resposta inválida de %1").arg(c.url)))
                << str(reply.errorText);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        // The throwing form carries the same.
        try {
            client.get(QUrl(c.url));
            ADD_FAILURE() << "no HttpError";
        } catch (const net::HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.message(), reply.errorText);
            EXPECT_EQ(e.body(), c.body);
        }
    }
}

// A request that may change something at the service reaches it once: a connection ended before
// the answer fails the call, where Qt would send the request again by itself. An idempotent one
// may be sent again.
TEST(HttpClient, ARequestThatChangesSomethingIsNeverSentTwiceUnasked)
{
    HttpPeer peer;
    PeerAnswer hangUp;
    hangUp.hangUp = true;
    peer.answer("/desliga", hangUp);
    peer.answer("/ok", PeerAnswer::text("registrado"));
    net::HttpClient client;
    client.setTimeoutMs(5000);
    for (const QByteArray method : {QByteArray("POST"), QByteArray("PATCH")}) {
        for (const QByteArray& body : {QByteArray("{\"boleto\": 1}"), QByteArray()}) {
            SCOPED_TRACE(method.toStdString() + " " + body.toStdString());
            const int antes = peer.requestCount();
            const net::HttpReply reply = client.perform({method, peer.url(QStringLiteral("/desliga")), {}, body, 0});
            EXPECT_EQ(reply.error, ErrorKind::Protocol);
            EXPECT_EQ(peer.requestCount() - antes, 1);
            // The client goes on: the next request is answered, on a connection of its own.
            EXPECT_EQ(client.perform({method, peer.url(QStringLiteral("/ok")), {}, body, 0}).body, "registrado");
            EXPECT_EQ(peer.lastRequest().body, body);
        }
    }
    const int antes = peer.requestCount();
    EXPECT_EQ(client.perform({"PUT", peer.url(QStringLiteral("/desliga")), {}, "x", 0}).error, ErrorKind::Protocol);
    EXPECT_GE(peer.requestCount() - antes, 1);
}

// A run of such requests to a service that keeps its connections open goes on one connection, not
// a TLS handshake each; after a failed one the next goes on a connection of its own.
TEST(HttpClient, ARunOfRequestsSharesAKeptConnectionUntilOneFails)
{
    HttpPeer peer;
    peer.setKeepAlive(true);
    PeerAnswer hangUp;
    hangUp.hangUp = true;
    peer.answer("/desliga", hangUp);
    peer.answer("/ok", PeerAnswer::text("registrado"));
    net::HttpClient client;
    client.setTimeoutMs(5000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.perform({"POST", peer.url(QStringLiteral("/ok")), {}, "{\"item\": " + QByteArray::number(i) + "}", 0}).body,
                  "registrado");
    EXPECT_EQ(peer.requestCount(), 3);
    EXPECT_EQ(peer.connectionCount(), 1);
    EXPECT_EQ(peer.lastRequest().body, "{\"item\": 2}");
    EXPECT_EQ(client.perform({"POST", peer.url(QStringLiteral("/desliga")), {}, "x", 0}).error, ErrorKind::Protocol);
    EXPECT_EQ(peer.requestCount(), 4);
    EXPECT_EQ(client.perform({"POST", peer.url(QStringLiteral("/ok")), {}, "y", 0}).body, "registrado");
    EXPECT_EQ(peer.requestCount(), 5);
    EXPECT_EQ(peer.connectionCount(), 2);
}

TEST(HttpClient, MessagesNeverShowTheQueryOrUserPart)
{
    const QUrl url(QStringLiteral("http://usuario:senha@127.0.0.1:%1/api?token=segredo").arg(closedPort()));
    net::HttpClient client;
    const net::HttpReply reply = client.perform({ "GET", url, { { "Cookie", "k=segredo2" } }, {}, 0 });
    EXPECT_EQ(reply.error, ErrorKind::Refused);
    EXPECT_FALSE(reply.errorText.contains(QStringLiteral("segredo"))) << str(reply.errorText);
    EXPECT_FALSE(reply.errorText.contains(QStringLiteral("senha"))) << str(reply.errorText);
}

TEST(HttpClient, TimeOutComesFromTheSettingWithADefault)
{
    qputenv("NORIX_HTTP_TIMEOUT_MS", "250");
    net::HttpClient fromSetting;
    qputenv("NORIX_HTTP_TIMEOUT_MS", "não é número");
    net::HttpClient withBadSetting;
    qunsetenv("NORIX_HTTP_TIMEOUT_MS");
    EXPECT_EQ(fromSetting.timeoutMs(), 250);
    EXPECT_EQ(withBadSetting.timeoutMs(), 30000);

    HttpPeer peer;
    peer.answer("/lento", PeerAnswer::slow(20000, PeerAnswer::text("tarde")));
    const net::HttpReply reply = fromSetting.perform({ "GET", peer.url(QStringLiteral("/lento")), {}, {}, 0 });
    EXPECT_EQ(reply.error, ErrorKind::TimedOut);
    EXPECT_TRUE(reply.errorText.startsWith(QStringLiteral("Tempo esgotado (250 ms)"))) << str(reply.errorText);
    // A request may carry its own.
    const net::HttpReply own = fromSetting.perform({ "GET", peer.url(QStringLiteral("/lento")), {}, {}, 120 });
    EXPECT_TRUE(own.errorText.startsWith(QStringLiteral("Tempo esgotado (120 ms)"))) << str(own.errorText);
}

TEST(HttpClient, WaitingKeepsTheEventLoopRunningAndCanBeCanceled)
{
    HttpPeer peer;
    peer.answer("/lento", PeerAnswer::slow(60000, PeerAnswer::text("tarde")));
    net::HttpClient client;
    client.setTimeoutMs(60000);

    // A handler of the waiting thread runs (as a window's Cancel button would) and cancels;
    // a second request started meanwhile is refused, not nested.
    net::HttpReply nested;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (peer.requestCount() == 0)
            return;
        poll.stop();
        nested = client.perform({ "GET", peer.url(QStringLiteral("/outro")), {}, {}, 0 });
        client.cancel();
    });
    poll.start(1);
    const net::HttpReply reply = client.perform({ "GET", peer.url(QStringLiteral("/lento")), {}, {}, 0 });
    EXPECT_EQ(reply.error, ErrorKind::Canceled);
    EXPECT_EQ(reply.errorText, QStringLiteral("Requisição a %1 cancelada.").arg(peer.url(QStringLiteral("/lento")).toString()));
    EXPECT_EQ(nested.error, ErrorKind::Network);
    EXPECT_TRUE(nested.errorText.contains(QStringLiteral("outra requisição"))) << str(nested.errorText);
    EXPECT_EQ(peer.requestCount(), 1);

    // From another thread.
    std::thread canceller([&] {
        while (peer.requestCount() < 2)
            std::this_thread::yield();
        client.cancel();
    });
    const net::HttpReply second = client.perform({ "GET", peer.url(QStringLiteral("/lento")), {}, {}, 0 });
    canceller.join();
    EXPECT_EQ(second.error, ErrorKind::Canceled);

    // The client works again afterwards.
    peer.answer("/rapido", PeerAnswer::text("ok"));
    EXPECT_EQ(client.get(peer.url(QStringLiteral("/rapido"))).body, "ok");
}

TEST(HttpClient, HttpsVerifiesThePeerCertificate)
{
    HttpPeer trusted(support::testTlsIdentity());
    trusted.answer("/seguro", PeerAnswer::text("cifrado"));
    HttpPeer wrongName(support::testTlsIdentityForOtherName());
    wrongName.answer("/seguro", PeerAnswer::text("cifrado"));
    HttpPeer plain;

    net::HttpClient unknownCa;
    const net::HttpReply untrusted = unknownCa.perform({ "GET", trusted.url(QStringLiteral("/seguro")), {}, {}, 0 });
    EXPECT_EQ(untrusted.error, ErrorKind::Tls);
    EXPECT_TRUE(untrusted.errorText.startsWith(QStringLiteral("Falha na conexão segura (TLS) com https://127.0.0.1:")))
        << str(untrusted.errorText);
    EXPECT_TRUE(untrusted.body.isEmpty());

    net::HttpClient client;
    client.addCaCertificates(support::testCaCertificates());
    EXPECT_EQ(client.get(trusted.url(QStringLiteral("/seguro"))).body, "cifrado");

    const net::HttpReply mismatch = client.perform({ "GET", wrongName.url(QStringLiteral("/seguro")), {}, {}, 0 });
    EXPECT_EQ(mismatch.error, ErrorKind::Tls);
    EXPECT_TRUE(mismatch.body.isEmpty());

    QUrl toPlain = plain.url(QStringLiteral("/x"));
    toPlain.setScheme(QStringLiteral("https"));
    const net::HttpReply noTls = client.perform({ "GET", toPlain, {}, {}, 2000 });
    EXPECT_EQ(noTls.error, ErrorKind::Tls) << str(noTls.errorText);
}

// An answer longer than the limit, or one still pouring in when the time is up, fails as it
// arrives: it is never held whole, whatever its size or framing.
TEST(HttpClient, AnswersAreBoundInSizeAndTime)
{
    constexpr qint64 limite = 1024 * 1024;
    const qint64 gigas = qint64(8) * 1024 * 1024 * 1024;
    HttpPeer peer;
    peer.answer("/no-limite", PeerAnswer::text(QByteArray(limite, 'a')));
    peer.answer("/um-byte-a-mais", PeerAnswer::text(QByteArray(limite + 1, 'a')));
    peer.answer("/declarado", PeerAnswer::stream(gigas));
    peer.answer("/em-pedacos", PeerAnswer::stream(gigas, true));
    const QString base = peer.url(QStringLiteral("")).toString();
    struct Caso {
        const char* path;
        qint64 limite;
        int timeoutMs;
        ErrorKind kind;
        QString mensagem;
    };
    const QString grande = QStringLiteral("Resposta de %1%2 maior que o limite de 1048576 bytes.");
    const Caso casos[] = {
        {"/no-limite", limite, 30000, ErrorKind::None, {}},
        {"/um-byte-a-mais", limite, 30000, ErrorKind::TooLarge, grande.arg(base, "/um-byte-a-mais")},
        {"/declarado", limite, 30000, ErrorKind::TooLarge, grande.arg(base, "/declarado")},
        {"/em-pedacos", limite, 30000, ErrorKind::TooLarge, grande.arg(base, "/em-pedacos")},
        // No limit in reach: the clock ends the exchange while the bytes still flow.
        {"/declarado", gigas * 2, 300, ErrorKind::TimedOut,
         QStringLiteral("Tempo esgotado (300 ms) aguardando resposta de %1/declarado.").arg(base)},
        {"/em-pedacos", gigas * 2, 300, ErrorKind::TimedOut,
         QStringLiteral("Tempo esgotado (300 ms) aguardando resposta de %1/em-pedacos.").arg(base)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.path);
        net::HttpClient client;
        client.setMaxAnswerBytes(c.limite);
        client.setTimeoutMs(c.timeoutMs);
        const net::HttpReply reply = client.perform({"GET", peer.url(QString::fromLatin1(c.path)), {}, {}, 0});
        EXPECT_EQ(reply.error, c.kind) << str(reply.errorText);
        EXPECT_EQ(reply.errorText, c.mensagem);
        if (c.kind == ErrorKind::None) {
            EXPECT_EQ(reply.body, QByteArray(limite, 'a'));
            continue;
        }
        EXPECT_TRUE(reply.body.isEmpty());   // nothing of a cut-off answer
        EXPECT_THROW(client.get(peer.url(QString::fromLatin1(c.path))), net::HttpError);
    }
}

TEST(HttpClient, TheAnswerSizeLimitComesFromTheSettingWithADefault)
{
    qunsetenv("NORIX_HTTP_MAX_ANSWER_BYTES");
    EXPECT_EQ(net::HttpClient().maxAnswerBytes(), 64 * 1024 * 1024);
    qputenv("NORIX_HTTP_MAX_ANSWER_BYTES", "1000");
    net::HttpClient client;
    EXPECT_EQ(client.maxAnswerBytes(), 1000);
    HttpPeer peer;
    peer.answer("/x", PeerAnswer::text(QByteArray(1001, 'x')));
    EXPECT_EQ(client.perform({"GET", peer.url(QStringLiteral("/x")), {}, {}, 0}).error, ErrorKind::TooLarge);
    // A request may ask for its own.
    EXPECT_TRUE(client.perform({"GET", peer.url(QStringLiteral("/x")), {}, {}, 0, 2000}).ok());
    qputenv("NORIX_HTTP_MAX_ANSWER_BYTES", "nada");
    EXPECT_EQ(net::HttpClient().maxAnswerBytes(), 64 * 1024 * 1024);
    qunsetenv("NORIX_HTTP_MAX_ANSWER_BYTES");
}

// The text of an answer is read in the charset it declares.
TEST(HttpClient, AnswerTextHonoursTheDeclaredCharset)
{
    const QByteArray latin1 = "Autoriza\xe7\xe3o concedida";
    struct Caso {
        QByteArray contentType;
        QByteArray body;
    };
    const Caso casos[] = {
        {"text/plain; charset=ISO-8859-1", latin1},
        {"text/plain;charset=\"iso-8859-1\"", latin1},
        {"text/html; charset=windows-1252", latin1},
        {"text/plain; charset=utf-8", "Autoriza\xc3\xa7\xc3\xa3o concedida"},
        {"text/plain", "Autoriza\xc3\xa7\xc3\xa3o concedida"},                          // UTF-8 unless told
        {"text/plain; charset=nao-existe", "Autoriza\xc3\xa7\xc3\xa3o concedida"},      // unknown: UTF-8
    };
    HttpPeer peer;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contentType.toStdString());
        peer.answer("/texto", PeerAnswer::text(c.body, 200, c.contentType));
        net::HttpClient client;
        EXPECT_EQ(client.get(peer.url(QStringLiteral("/texto"))).text(), QStringLiteral("Autorização concedida"));
    }
}

// The fuzz corpus of HTTP answers, replayed.
TEST(HttpClient, FuzzCorpusReplays)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/http_answer/corpus"), fuzz::httpAnswer, 20);
}
