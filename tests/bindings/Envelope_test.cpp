// What the ports put on the wire and read back: golden envelopes, each also valid against the XML
// Schema generated from the model, and answers read into records.
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

namespace Carga = fr::WebService_Carga;
namespace CTe = fr::WebService_CTe;
namespace Enums = fr::Embarcador_Enumeradores;
namespace Zoz = fr::ZOZ_WebService;

// The request a client call sends, through a transport that answers `answer`.
template <typename Port, typename Call>
QByteArray requestOf(Call&& call, QString* action = nullptr,
                     const QByteArray& answer = golden(QStringLiteral("unrelated-answer.xml")))
{
    // The transport keeps the last request and action in memory, so the address is only a
    // placeholder for the port's constructor.
    RecordingTransport transport;
    transport.answer = answer;
    Port port(transport, QUrl(QStringLiteral("http://127.0.0.1:1/servico")), registries());
    // The request is recorded before the answer is read, so it survives a SoapError raised while
    // reading. Other exception types still leave this function and fail the test.
    try {
        call(port);
    } catch (const soap::SoapError& e) {
        // A request test cares for the request; an answer that does not fit the operation is fine.
        Q_UNUSED(e);
    }
    if (action)
        *action = transport.lastAction;
    return transport.lastRequest;
}

// The text must match the golden file exactly, and must also pass the port's schema, where an
// empty error text means valid. The second check catches a golden file that was itself recorded
// from an invalid envelope.
void expectGolden(const QByteArray& actual, const QString& name, const QString& port)
{
    if (qEnvironmentVariableIsSet("NORIX_WRITE_GOLDEN")) {   // a developer re-recording, never a test run
        QFile f(QStringLiteral(NORIX_TESTS_DIR "/bindings/golden/") + name);
        f.open(QIODevice::WriteOnly);
        f.write(actual);
    }
    EXPECT_EQ(QString::fromUtf8(actual), QString::fromUtf8(golden(name))) << name.toStdString();
    EXPECT_EQ(schemaErrors(actual, port), QString()) << name.toStdString();
}

// A record whose fields sit on the edges of "assigned": zero, false, a null string, a null object
// and an empty list. The golden request test and the round trip both use it, so a field changed
// here changes the golden file too.
std::unique_ptr<Carga::CargaIntegracao> cargaDeExemplo()
{
    auto carga = std::make_unique<Carga::CargaIntegracao>();
    carga->setNumeroPaletes(0);
    carga->setFecharCargaAutomaticamente(false);
    carga->setObservacao(QString());
    // Above 4294967296, so a 64-bit path is needed: cut to 32 bits it would come back as
    // 705032704.
    carga->setProtocoloCotacao(5000000000LL);
    carga->setCubagemTotal(std::make_unique<soap::TXSDecimal>(*soap::TXSDecimal::fromString(u"12.345")));
    carga->setChavesCTes({QStringLiteral("3524"), QStringLiteral("3525")});
    carga->setDiasRestricaoEntrega({Enums::DiaSemana::Segunda, Enums::DiaSemana::Sexta});
    carga->setCanalEntrega(nullptr);   // assigned no object: written nil
    auto canal = std::make_unique<fr::Embarcador_Pedido::CanalVenda>();
    // Holds non-ASCII letters and the characters XML must escape (&, <, >); the round trip expects
    // the same text back.
    canal->setDescricao(QStringLiteral("Exportação & cia <1>"));
    carga->setCanalVenda(std::move(canal));
    carga->setTipoPagamento(fr::Dominio_Enumeradores::TipoPagamento::A_Pagar);
    // Assigning an empty list still counts as assigning: after the round trip CTes_Specified() is
    // true and the size is 0.
    carga->setCTes({});
    return carga;
}

// Compares both the SOAP action and the whole envelope, so an operation sent under the wrong
// action fails even if its body is right.
TEST(FreightEnvelopes, AdicionarCargaWritesWhatWasAssignedInWireOrder)
{
    const auto carga = cargaDeExemplo();
    QString action;
    // The port only gets a plain pointer; the record stays owned by the test and must live until
    // the call returns.
    const QByteArray request = requestOf<fr::ICargas>([&](fr::ICargas& p) { p.AdicionarCarga(carga.get()); }, &action);
    EXPECT_EQ(action, QStringLiteral("http://tempuri.org/ICargas/AdicionarCarga"));
    expectGolden(request, QStringLiteral("AdicionarCarga.request.xml"), QStringLiteral("ICargas"));
}

TEST(FreightEnvelopes, ParametersOfEachKind)
{
    // The request is a function, so it is built inside the loop, where the trace names the golden
    // file. The port name picks the schema the envelope is checked against.
    struct Case {
        const char* golden;
        const char* port;
        std::function<QByteArray()> request;
    };
    // The lambdas below capture these values by reference, so they must stay in scope until the
    // loop has run.
    const QList<qint32> protocolos{7, 0, -3};
    // The second item is a null string, so the array has to carry an item without text and not
    // just filled ones.
    const QStringList chaves{QStringLiteral("35240112345678000199570010000000011000000010"), QString()};
    const auto valor = soap::TXSDecimal::fromString(u"1500.10");
    const Case cases[] = {
        // an enumeration parameter travels as its value's name, a decimal as its lexical form
        {"AverbarCarga.request.xml", "ICargas", [&] {
             // The decimal is passed by address, which is how the port tells a value from none;
             // null here is the refusal tested in the next test.
             return requestOf<fr::ICargas>([&](fr::ICargas& p) {
                 p.AverbarCarga(10, 0, QStringLiteral("BK-1"), 0, QString(),
                                fr::Dominio_Enumeradores::FormaAverbacaoCTE::Provisoria, &*valor);
             });
         }},
        // an array of int in the serialization arrays namespace, items named int
        {"AgruparCargas.request.xml", "ICargas",
         [&] { return requestOf<fr::ICargas>([&](fr::ICargas& p) { p.AgruparCargas(protocolos); }); }},
        // no parameter at all: an empty request element
        {"BuscarCargasPorTransportador.request.xml", "ICargas",
         [&] { return requestOf<fr::ICargas>([&](fr::ICargas& p) { p.BuscarCargasPorTransportador(); }); }},
        // a stream of three bytes as four characters of base64
        {"EnviarArquivoXMLNFe.request.xml", "INFe",
         [&] { return requestOf<fr::INFe>([&](fr::INFe& p) { p.EnviarArquivoXMLNFe(QByteArrayLiteral("abc")); }); }},
        // an empty stream is an empty element, not nil
        {"EnviarStreamImagemCanhoto.request.xml", "INFe",
         [&] { return requestOf<fr::INFe>([&](fr::INFe& p) { p.EnviarStreamImagemCanhoto(QByteArray()); }); }},
        // an array of strings
        {"VerificarSituacaoCTe.request.xml", "ICTe",
         [&] { return requestOf<fr::ICTe>([&](fr::ICTe& p) { p.VerificarSituacaoCTe(chaves); }); }},
        // the listing port: parameters under their own names, no namespace of their content
        {"ObterDadosNFe.request.xml", "InvoiceCareServicesSoap", [&] {
             return requestOf<fr::InvoiceCareServicesSoap>([&](fr::InvoiceCareServicesSoap& p) {
                 p.ObterDadosNFe(QStringLiteral("usuario"), QStringLiteral("segredo"), QStringLiteral("3524"));
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        expectGolden(c.request(), QString::fromLatin1(c.golden), QString::fromLatin1(c.port));
    }
}

// A null is refused with a SoapError whose message names the parameter, or the record and field,
// and this happens before anything reaches the transport. The last part shows the opposite case, a
// nillable parameter, where the same null is written.
TEST(FreightEnvelopes, NullWhereNothingMayBeNullIsRefusedNamingIt)
{
    struct Case {
        std::function<void()> call;
        const char* named;
    };
    // One transport serves all three refusals, so a single check after the loop covers them all.
    RecordingTransport transport;
    fr::ICargas cargas(transport, QUrl(QStringLiteral("http://127.0.0.1:1/")), registries());
    Carga::CargaIntegracao semCubagem;
    // An explicit null differs from a field never set: the setter marks it as assigned, so the
    // writer has to deal with it and cannot just leave it out.
    semCubagem.setCubagemTotal(nullptr);   // decimal, optional but not nillable
    const Case cases[] = {
        {[&] { cargas.CriarFaixaTemperatura(QStringLiteral("F1"), QString(), nullptr, nullptr); }, "faixaInicial"},
        {[&] { cargas.AverbarCarga(1, 1, {}, 1, {}, {}, nullptr); }, "novoValorMercadoria"},
        {[&] { cargas.AdicionarCarga(&semCubagem); }, "CargaIntegracao.CubagemTotal"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "no refusal for " << c.named;
        } catch (const soap::SoapError& e) {
            // For a field inside a record the expected name is the path
            // "CargaIntegracao.CubagemTotal", not the name of the operation's parameter.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named))) << e.message().toStdString();
        }
    }
    // The recorded request is still empty, so the refusals came while the envelope was being
    // written and not from the answer.
    EXPECT_TRUE(transport.lastRequest.isEmpty()) << "nothing was sent";
    // Where the parameter is nillable, no object is written nil.
    const QByteArray request = requestOf<fr::ICargas>(
        [](fr::ICargas& p) { p.AtualizarFaixaTemperatura(QStringLiteral("F1"), QString(), nullptr, nullptr); });
    // The element is present and marked nil, which the service can tell apart from an element left
    // out.
    EXPECT_TRUE(request.contains("<faixaInicial i:nil=\"true\"/>")) << request.constData();
}

// Reads a recorded answer through the port, then checks the record tree from the result down to
// the page and its items, and last the request that the same call sent.
TEST(FreightEnvelopes, PagedAnswerReadsBackIntoRecords)
{
    const QByteArray answer = golden(QStringLiteral("BuscarCTes.response.xml"));
    // The sample answer is checked first, so a later failure points at the reader and not at an
    // invalid sample.
    EXPECT_EQ(schemaErrors(answer, QStringLiteral("ICTe")), QString());
    RecordingTransport transport;
    transport.answer = answer;
    fr::ICTe cte(transport, QUrl(QStringLiteral("http://127.0.0.1:1/")), registries());
    Carga::Protocolos protocolo;
    protocolo.setprotocoloIntegracaoCarga(15);
    const auto resultado = cte.BuscarCTes(&protocolo, Enums::TipoDocumentoRetorno::Todos, 0, 50);
    // ASSERT and not EXPECT, since the lines below dereference the result; the same holds for the
    // page and for the item count.
    ASSERT_TRUE(resultado);
    EXPECT_TRUE(resultado->Status());
    EXPECT_EQ(resultado->CodigoMensagem(), 0);
    // Zero alone cannot tell a sent 0 from a missing element. The Specified flag does: true for
    // CodigoMensagem, false for Mensagem, which the answer leaves out.
    EXPECT_TRUE(resultado->CodigoMensagem_Specified());
    EXPECT_FALSE(resultado->Mensagem_Specified());
    EXPECT_EQ(resultado->DataRetorno(), QStringLiteral("01/03/2024 10:00:00")) << "held as the service sent it";
    const auto* pagina = resultado->Objeto();
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->NumeroTotalDeRegistro(), 2);
    ASSERT_EQ(pagina->Itens().size(), 2);
    const CTe::CTe* primeiro = pagina->Itens()[0];
    EXPECT_EQ(primeiro->Chave(), QStringLiteral("35240312345678000199570010000000011000000010"));
    // Compared as text, so the decimal is checked by its digits with no floating-point rounding.
    EXPECT_EQ(primeiro->AliquotaISS()->toString(), QStringLiteral("2.5"));
    EXPECT_EQ(primeiro->CFOP(), 5353);
    // The element was sent with the value false, unlike AliquotaPis below, which was not sent at
    // all.
    EXPECT_TRUE(primeiro->Afretamento_Specified());
    EXPECT_FALSE(primeiro->Afretamento());
    EXPECT_FALSE(primeiro->AliquotaPis_Specified());
    EXPECT_TRUE(primeiro->CentroResultado_Specified());
    EXPECT_EQ(primeiro->CentroResultado(), nullptr) << "nil: present, no object";
    // A null QString equals an empty one, so this says only that the second item has no key text,
    // not whether the element was there.
    EXPECT_EQ(pagina->Itens()[1]->Chave(), QString());
    // The enumeration parameter goes out as its value's name, not as a number.
    EXPECT_TRUE(transport.lastRequest.contains("<tipoDocumentoRetorno>Todos</tipoDocumentoRetorno>"));
    EXPECT_EQ(schemaErrors(transport.lastRequest, QStringLiteral("ICTe")), QString());
}

// Writes the sample record as a document of its own, with no port or transport, reads it back and
// checks the edge fields one by one. Writing the result again must give identical bytes, which
// also covers fields not checked singly.
TEST(FreightEnvelopes, RecordsRoundTripThroughTheWire)
{
    const auto carga = cargaDeExemplo();
    auto& reg = registries();
    const QString ns = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga");
    const QByteArray xml = soap::writeRecordDocument(reg, *carga, ns, QStringLiteral("CargaIntegracao"));
    // The type to read is given at run time and the result comes back as a general record; the
    // cast below is valid only because kType is that of the same class.
    const auto lida = soap::readRecordDocument(reg, Carga::CargaIntegracao::kType, xml);
    const auto* c = static_cast<const Carga::CargaIntegracao*>(lida.get());
    EXPECT_EQ(c->ProtocoloCotacao(), 5000000000LL);
    EXPECT_EQ(c->CubagemTotal()->toString(), QStringLiteral("12.345"));
    EXPECT_EQ(c->DiasRestricaoEntrega(), (QList<Enums::DiaSemana>{Enums::DiaSemana::Segunda, Enums::DiaSemana::Sexta}));
    EXPECT_EQ(c->CanalVenda()->Descricao(), QStringLiteral("Exportação & cia <1>"));
    // Nil survives the trip as two facts: the field is specified, and it holds no object.
    EXPECT_TRUE(c->CanalEntrega_Specified());
    EXPECT_EQ(c->CanalEntrega(), nullptr);
    EXPECT_TRUE(c->NumeroPaletes_Specified());
    EXPECT_TRUE(c->Observacao_Specified());
    EXPECT_TRUE(c->CTes_Specified());
    EXPECT_EQ(c->CTes().size(), 0);
    // Never assigned in the sample, so it must not come back as specified; this is the counterpart
    // to the zero and empty fields above.
    EXPECT_FALSE(c->Adicional1_Specified());
    EXPECT_EQ(c->TipoPagamento(), fr::Dominio_Enumeradores::TipoPagamento::A_Pagar);
    // Written again, the record read gives the same document.
    EXPECT_EQ(soap::writeRecordDocument(reg, *lida, ns, QStringLiteral("CargaIntegracao")), xml);
}

TEST(FreightEnvelopes, EnumerationTextsAreTheirValueNames)
{
    auto& reg = registries();
    const QString ns = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pessoas");
    struct Case {
        fr::Embarcador_Enumeradores::TipoContaBanco value;
        const char* text;
    };
    // The C++ name Poupanca has no cedilla while the wire text has one, so the text cannot be
    // derived from the identifier; Corrente is the plain case where both agree.
    for (const Case& c : {Case{Enums::TipoContaBanco::Poupanca, "Poupança"}, Case{Enums::TipoContaBanco::Corrente, "Corrente"}}) {
        // A new record for each value, so nothing set in the first pass can satisfy the second.
        fr::Embarcador_Pessoas::DadosBancarios dados;
        dados.setTipoContaBanco(c.value);
        const QByteArray xml = soap::writeRecordDocument(reg, dados, ns, QStringLiteral("DadosBancarios"));
        // The angle brackets make the match cover the whole element content: ">Corrente<" would
        // not match a longer text that merely contains the word.
        EXPECT_TRUE(QString::fromUtf8(xml).contains(QStringLiteral(">%1<").arg(QString::fromUtf8(c.text)))) << xml.constData();
        const auto lido = soap::readRecordDocument(reg, fr::Embarcador_Pessoas::DadosBancarios::kType, xml);
        // Reading must map the text back to the same value, so both directions of the name table
        // are checked.
        EXPECT_EQ(static_cast<fr::Embarcador_Pessoas::DadosBancarios*>(lido.get())->TipoContaBanco(), c.value);
    }
}

} // namespace
