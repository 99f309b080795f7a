// Calls over HTTP to a local peer that plays the service: what reached the peer, and what each
// kind of answer becomes.
#include "platform/soap/HttpTransport.h"
#include "tests/bindings/FreightFixture.h"
#include "tests/support/net/HttpPeer.h"

using namespace freight_test;
using support::HttpPeer;
using support::PeerAnswer;

namespace {

// Runs real port objects over HTTP against a local peer and looks at both ends of the call. A test
// first gives the peer its answer for a path, then builds the client, the transport and the port
// on top of each other, makes a call, and checks either the typed result or the error. Afterwards
// the peer's last request shows what went over the wire. The helper here wraps a body in a SOAP
// 1.1 envelope so that the answers differ only in their content.
QByteArray envelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body>" + body + "</s:Body></s:Envelope>";
}

// A good answer to ConfirmarFrete. The wrapper elements are in the service's namespace and the
// members in that of the data contract; the failure cases reuse it for the slow answer.
const QByteArray kBooleanAnswer = envelope(
    "<ConfirmarFreteResponse xmlns=\"http://tempuri.org/\"><ConfirmarFreteResult "
    "xmlns:a=\"http://schemas.datacontract.org/2004/07/ZOZ.WebService\"><a:Mensagem>Frete confirmado</a:Mensagem>"
    "<a:Objeto>true</a:Objeto><a:Status>true</a:Status></ConfirmarFreteResult></ConfirmarFreteResponse>");

TEST(SoapTransport, CallReachesThePeerAndReadsItsAnswer)
{
    HttpPeer peer;
    // The answer has to be in place before the call, which waits for it.
    peer.answer("/Cargas.svc", PeerAnswer::text(kBooleanAnswer, 200, "text/xml; charset=utf-8"));
    net::HttpClient http;
    soap::HttpTransport transport(http);
    fr::ICargas cargas(transport, peer.url(QStringLiteral("/Cargas.svc")), registries());
    fr::WebService_Carga::Protocolos protocolo;
    // The only field set, so the request is expected to open with it.
    protocolo.setprotocoloIntegracaoCarga(42);
    const auto resultado = cargas.ConfirmarFrete(&protocolo);
    // The result is dereferenced below, so a null one must end the test here.
    ASSERT_TRUE(resultado);
    EXPECT_TRUE(resultado->Objeto());
    EXPECT_EQ(resultado->Mensagem(), QStringLiteral("Frete confirmado"));

    const auto request = peer.lastRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    // The quotes are part of the header's value, as SOAP 1.1 writes it.
    EXPECT_EQ(request.header("SOAPAction"), QByteArray("\"http://tempuri.org/ICargas/ConfirmarFrete\""));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    // Fixes the prefix n1 and its declaration on the parameter element. The text stops at "42<",
    // leaving the rest of the request to the schema check.
    EXPECT_TRUE(request.body.contains("<ConfirmarFrete><protocolo xmlns:n1=\"http://schemas.datacontract.org/2004/07/"
                                      "Dominio.ObjetosDeValor.WebService.Carga\"><n1:protocoloIntegracaoCarga>42<"))
        << request.body.constData();
    // An empty string means the request body agrees with the port's schema.
    EXPECT_EQ(schemaErrors(request.body, QStringLiteral("ICargas")), QString());
}

TEST(SoapTransport, FailuresBecomeErrorsThatNameThem)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        // The whole message for a fault, a part of it for any other error.
        const char* message;
        bool fault;
    };
    // The rows part at the fault flag: HTTP 500 with a fault in its body gives a SoapFault with
    // the service's text, while the same status with plain text gives an error that names 500. The
    // time-out and garbage rows expect the operation's name, since there is no readable answer to
    // quote.
    const Case cases[] = {
        {"fault with HTTP 500",
         PeerAnswer::text(envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Carga não encontrada</faultstring>"
                                   "</s:Fault>"), 500, "text/xml; charset=utf-8"),
         "SOAP fault s:Server: Carga não encontrada", true},
        {"HTTP 500 without a fault", PeerAnswer::text("Internal Server Error", 500), "500", false},
        {"a hang cut by the time-out", PeerAnswer::slow(5000, PeerAnswer::text(kBooleanAnswer)), "ConfirmarFrete", false},
        {"garbage", PeerAnswer::garbage("\x01\x02 not http at all\r\n\r\n"), "ConfirmarFrete", false},
        {"not an envelope", PeerAnswer::text("{\"erro\": true}", 200, "application/json"), "not well-formed", false},
        {"an endless answer", PeerAnswer::stream(qint64(8) * 1024 * 1024 * 1024), "maior que o limite de 1048576 bytes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A peer and client for each case, so a connection left hanging by one answer cannot
        // disturb the next.
        HttpPeer peer;
        peer.answer("/Cargas.svc", c.answer);
        net::HttpClient http;
        // Far below the 5000 ms of the slow answer, so the time-out ends that case and the test
        // stays short.
        http.setTimeoutMs(400);
        // 1024 * 1024 is the 1048576 that the message quotes; the endless answer offers 8 GiB, so
        // the limit has to stop it.
        http.setMaxAnswerBytes(1024 * 1024);
        soap::HttpTransport transport(http);
        fr::ICargas cargas(transport, peer.url(QStringLiteral("/Cargas.svc")), registries());
        fr::WebService_Carga::Protocolos protocolo;
        try {
            cargas.ConfirmarFrete(&protocolo);
            ADD_FAILURE() << "no error";
        } catch (const soap::SoapFault& e) {
            EXPECT_TRUE(c.fault) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        } catch (const soap::SoapError& e) {
            EXPECT_FALSE(c.fault) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(SoapTransport, HttpsIsVerifiedAndCredentialsNeverReachTheLog)
{
    HttpPeer peer(support::testTlsIdentity());
    const QByteArray answer = envelope("<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\"><ObterDadosNFeResult>"
                                       "&lt;nfe/&gt;</ObterDadosNFeResult></ObterDadosNFeResponse>");
    peer.answer("/InvoiceCare.asmx", PeerAnswer::text(answer, 200, "text/xml; charset=utf-8"));
    {
        net::HttpClient untrusting;   // the test's authority is not the system's: refused
        soap::HttpTransport transport(untrusting);
        fr::InvoiceCareServicesSoap listagem(transport, peer.url(QStringLiteral("/InvoiceCare.asmx")), registries());
        EXPECT_THROW(listagem.ObterDadosNFe(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("1")), soap::SoapError);
    }
    net::HttpClient http;
    // The one difference from the client above: with the test's authority added, the same peer is
    // accepted.
    http.addCaCertificates(support::testCaCertificates());
    soap::HttpTransport transport(http);
    QStringList log;
    // Element names, not values: the log finds what to hide by the name of the element around it.
    QSet<QString> secrets;
    for (int i = 0; i < fr::kSecretNameCount; ++i)
        secrets.insert(QString::fromLatin1(fr::kSecretNames[i]));
    // The lambda keeps a reference to log, so log must exist for as long as calls are made through
    // this transport.
    transport.setRequestLog([&](const QString& action, const QByteArray& body) { log << action + u' ' + QString::fromUtf8(body); },
                            secrets);
    fr::InvoiceCareServicesSoap listagem(transport, peer.url(QStringLiteral("/InvoiceCare.asmx")), registries());
    // The password holds characters that XML must escape, which tests the request and the log
    // together.
    EXPECT_EQ(listagem.ObterDadosNFe(QStringLiteral("usuario.nfe"), QStringLiteral("s3nh@&<forte>"), QStringLiteral("3524")),
              QStringLiteral("<nfe/>"));
    EXPECT_TRUE(peer.lastRequest().body.contains("<Password>s3nh@&amp;&lt;forte&gt;</Password>"))
        << "the password goes on the wire";
    // One entry only, since the refused call went through another transport with no log set.
    // ASSERT, because log[0] is read next.
    ASSERT_EQ(log.size(), 1);
    // Looks for the letters before the first special character, which are the same in the escaped
    // and the plain password.
    EXPECT_FALSE(log[0].contains(QStringLiteral("s3nh"))) << log[0].toStdString();
    EXPECT_FALSE(log[0].contains(QStringLiteral("usuario.nfe"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("<Password>***</Password>"))) << log[0].toStdString();
    // Other values stay readable, so the log is still of use: the masking must not blank the whole
    // body.
    EXPECT_TRUE(log[0].contains(QStringLiteral("<chaveNFe>3524</chaveNFe>")));
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("http://tempuri.org/ObterDadosNFe ")));
}

} // namespace
