// What the envelope reader refuses from outside, and how: every refusal says what was wrong.
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

// Feeds stored answers to the envelope reader and checks what each becomes: a refusal that says
// what was wrong, a service fault, a plain text or a typed record. The bytes come from corpus and
// the operation's description from op; together with the shared registries they go to
// readTextResponse when the result is a text and to readResponse otherwise. The tests vary the
// bytes, the operation they are read as and the size limit.
QByteArray corpus(const char* name)
{
    QFile f(QStringLiteral(NORIX_TESTS_DIR "/fuzz/soap_envelope/corpus/") + QLatin1String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Throws with the name when nothing matches, so a misspelt operation stops the test instead of
// passing a null on. The reference points into the port's own operation table.
const soap::OperationInfo& op(const soap::PortInfo& port, const char* name)
{
    for (int i = 0; i < port.operationCount; ++i)
        if (QLatin1String(port.operations[i].name) == QLatin1String(name))
            return port.operations[i];
    throw std::runtime_error(name);
}

TEST(SoapReader, RefusesWhatItMustNotReadNamingTheFault)
{
    struct Case {
        const char* input;
        const soap::PortInfo* port;
        const char* operation;
        // Matched as a substring, so the wording around it may change while the named fault must
        // stay.
        const char* message;   // a part of the refusal
    };
    // The same bytes can be right for one operation and wrong for another: buscar-ctes-page.xml
    // belongs to BuscarCTes, and read as BuscarCTesTk it is refused over the name of the response
    // element. The enumeration and duplicate rows also expect the record and member, so those
    // refusals must say where the trouble lies.
    const Case cases[] = {
        {"entity-expansion.xml", &fr::ICTe::kPort, "BuscarCTes", "document type declaration"},
        {"external-entity.xml", &fr::InvoiceCareServicesSoap::kPort, "ObterDadosNFe", "document type declaration"},
        {"deep-nesting.xml", &fr::ICTe::kPort, "BuscarCTes", "deeper than 64"},
        {"unknown-enumeration.xml", &fr::IMDFe::kPort, "ConsultaStatusMDFePorChaveCTe",
         "RetornoOfStatusMDFeCgwIm_SdB.Objeto: \"Desconhecido\" is not a value of the enumeration StatusMDFe"},
        {"duplicate-element.xml", &fr::IMDFe::kPort, "ConsultaStatusMDFePorChaveCTe",
         "RetornoOfStatusMDFeCgwIm_SdB.Status appears twice"},
        {"truncated.xml", &fr::ICTe::kPort, "BuscarCTes", "not well-formed"},
        {"not-an-envelope.html", &fr::ICTe::kPort, "BuscarCTes", "not a SOAP 1.1 envelope"},
        {"listing-wrong-element.xml", &fr::InvoiceCareServicesSoap::kPort, "ObterDadosNFe", "holds no ObterDadosNFeResult"},
        {"buscar-ctes-page.xml", &fr::ICTe::kPort, "BuscarCTesTk", "is BuscarCTesResponse where BuscarCTesTkResponse"},
        {"empty.bin", &fr::ICTe::kPort, "BuscarCTes", "not well-formed"},
    };
    auto& reg = registries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const soap::OperationInfo& o = op(*c.port, c.operation);
        try {
            // A text result has a reader of its own; calling the record reader for ObterDadosNFe
            // would test the wrong path.
            if (o.result.kind == soap::ValueKind::Text)
                soap::readTextResponse(reg, *c.port, o, corpus(c.input));
            else
                soap::readResponse(reg, *c.port, o, corpus(c.input));
            ADD_FAILURE() << "read without a refusal";
        } catch (const soap::SoapFault& e) {
            ADD_FAILURE() << "a fault where a refusal was expected: " << e.message().toStdString();
        } catch (const soap::SoapError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(SoapReader, SizeCapIsCheckedBeforeReading)
{
    soap::ReadLimits limits;
    // The page must be longer than 100 bytes for this to bite; the message then quotes the limit
    // that was set here.
    limits.maxBytes = 100;
    const QByteArray page = corpus("buscar-ctes-page.xml");
    try {
        soap::readResponse(registries(), fr::ICTe::kPort, op(fr::ICTe::kPort, "BuscarCTes"), page, limits);
        ADD_FAILURE() << "no refusal";
    } catch (const soap::SoapError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("more than the 100 accepted"))) << e.message().toStdString();
    }
}

TEST(SoapReader, FaultBecomesAnErrorNamingIt)
{
    try {
        soap::readResponse(registries(), fr::ICTe::kPort, op(fr::ICTe::kPort, "BuscarCTes"), corpus("fault.xml"));
        ADD_FAILURE() << "no fault";
    } catch (const soap::SoapFault& e) {
        // The code keeps its prefix as written, the detail stays markup, and the message joins
        // code and string: "SOAP fault " + "s:Client" + ": " + "Protocolo inválido".
        EXPECT_EQ(e.faultCode(), QStringLiteral("s:Client"));
        EXPECT_EQ(e.faultString(), QStringLiteral("Protocolo inválido"));
        EXPECT_EQ(e.detail(), QStringLiteral("<x>1</x>"));
        EXPECT_EQ(e.message(), QStringLiteral("SOAP fault s:Client: Protocolo inválido"));
    }
}

TEST(SoapReader, ListingAnswerKeepsItsContentAsItStands)
{
    auto& reg = registries();
    const auto& o = op(fr::InvoiceCareServicesSoap::kPort, "ObterDadosNFe");
    // Markup inside the result comes back as markup, so the entity in "a &amp; b" must not be
    // decoded.
    EXPECT_EQ(soap::readTextResponse(reg, fr::InvoiceCareServicesSoap::kPort, o, corpus("listing-markup.xml")),
              QStringLiteral("<nfe versao=\"4.00\"><chave>3524</chave><obs>a &amp; b</obs></nfe>"));
    // Here the content is escaped text, which is decoded once: &lt;nfe&gt; becomes <nfe>.
    const QByteArray escaped = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                               "<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\"><ObterDadosNFeResult>"
                               "&lt;nfe&gt;Nota de São Paulo&lt;/nfe&gt;</ObterDadosNFeResult></ObterDadosNFeResponse>"
                               "</s:Body></s:Envelope>";
    EXPECT_EQ(soap::readTextResponse(reg, fr::InvoiceCareServicesSoap::kPort, o, escaped),
              QStringLiteral("<nfe>Nota de São Paulo</nfe>"));
}

TEST(SoapReader, ScalarAnswersKeepTheirPresence)
{
    auto& reg = registries();
    const auto& o = op(fr::IMDFe::kPort, "ConsultaStatusMDFePorChaveCTe");
    // Taking out one of the two Status elements turns the refused answer into a readable one.
    const auto r = soap::readResponse(reg, fr::IMDFe::kPort, o, corpus("duplicate-element.xml").replace("<a:Status>false</a:Status>", ""));
    const auto* status = static_cast<const fr::ZOZ_WebService::RetornoOfStatusMDFeCgwIm_SdB*>(r.get());
    EXPECT_EQ(status->Objeto(), fr::Dominio_Enumeradores::StatusMDFe::Encerrado);
    EXPECT_TRUE(status->Objeto_Specified());
    // Zero alone cannot tell an absent number from a sent one; the Specified flag does, so both
    // are checked.
    EXPECT_FALSE(status->CodigoMensagem_Specified());
    EXPECT_EQ(status->CodigoMensagem(), 0);
    const auto texto = soap::readResponse(reg, fr::INFe::kPort, op(fr::INFe::kPort, "EnviarArquivoXMLNFe"),
                                          corpus("bom-text-result.xml"));
    const auto* t = static_cast<const fr::ZOZ_WebService::RetornoOfstring*>(texto.get());
    EXPECT_EQ(t->Objeto(), QStringLiteral("ok"));
    // Specified and null together: the answer carried Mensagem but no text, which differs from
    // Status, which was not there at all.
    EXPECT_TRUE(t->Mensagem_Specified());
    EXPECT_TRUE(t->Mensagem().isNull());
    EXPECT_FALSE(t->Status_Specified());
}

} // namespace
