// The trip-monitoring service's SOAP port of layout R as the library's load registers it: its
// operations and actions, a trip written as the service reads it (golden, and valid against the
// XML Schema generated from the model) and the answer of the trip's import and cancel read back.
#include "bindings/ravex/Ports.h"
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

namespace rv = bindings::ravex;
namespace S = rv::Service;

const QString kRavexXsd = QStringLiteral(NORIX_RAVEX_XSD_DIR);
const QUrl kRavexEndereco(QStringLiteral("http://127.0.0.1:1/sivirafull/Service.asmx"));

std::unique_ptr<soap::TXSDecimal> decimalRavex(const char* texto)
{
    return std::make_unique<soap::TXSDecimal>(*soap::TXSDecimal::fromString(QString::fromLatin1(texto)));
}

std::unique_ptr<soap::TXSDateTime> dataRavex(const char* texto)
{
    return std::make_unique<soap::TXSDateTime>(*soap::TXSDateTime::fromString(QString::fromLatin1(texto)));
}

TEST(RavexBinding, PortaRegistradaComSuasOperacoesEAcoes)
{
    auto& reg = registries();
    const auto port = reg.invokable.port(rv::SiviraFullWebServiceSoap::kPort);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->invokeOptions & soap::ioDocument);
    EXPECT_EQ(port->encoding, QStringLiteral("utf-8"));
    EXPECT_EQ(rv::SiviraFullWebServiceSoap::kPort.operationCount, 27);
    const soap::OperationInfo& cancelar = rv::SiviraFullWebServiceSoap::kPort.operations[17];
    EXPECT_STREQ(cancelar.name, "CancelarViagem");
    EXPECT_EQ(reg.invokable.operation(rv::SiviraFullWebServiceSoap::kPort, cancelar).soapAction,
              port->nameSpace + QStringLiteral("/CancelarViagem"));
    for (const char* nome : {"Viagem", "Entrega", "NotaFiscal", "Item", "Retorno", "ArrayOfEntrega", "ArrayOfItemDevolucao",
                             "CoordenadaRoteiro", "ItemDevolucao"}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(reg.types.find(port->nameSpace, QLatin1String(nome)));
    }
}

// A trip with one delivery, one invoice and one item: the members without the optional mark always
// present (integers and Booleans with their value, a nillable date never given as nil), optional
// strings only when set, the lists as their item elements; the password travels as the second
// parameter.
TEST(RavexBinding, ImportarViagemEscreveAViagemComoOServicoLe)
{
    S::Viagem viagem;
    viagem.setIdentificador(QStringLiteral("9862"));
    viagem.setEstimativaInicio(dataRavex("2024-03-05T10:00:00.000Z"));
    viagem.setEstimativaFim(dataRavex("2024-03-06T10:00:00.000Z"));
    viagem.setCNPJUnidade(QStringLiteral("61234567800062"));
    viagem.setIdTransportadora(991);
    viagem.setPeso(decimalRavex("641"));
    viagem.setValor(decimalRavex("1234.6"));
    viagem.setCubagem(decimalRavex("0"));
    auto item = std::make_unique<S::Item>();
    item->setSequencia(1);
    item->setCodigo(QStringLiteral("P-10"));
    item->setQuantidade(decimalRavex("12"));
    item->setValorUnitario(decimalRavex("0.25"));
    item->setPesoUnitario(decimalRavex("1.5"));
    item->setPesoTotalBruto(decimalRavex("20"));
    item->setPesoTotalLiquido(decimalRavex("18"));
    item->setPesoLiquidoUnitario(decimalRavex("0"));
    item->setCubagemUnitaria(decimalRavex("0"));
    item->setDiasValidade(30);
    soap::RecordArray<S::Item> itens;
    itens.append(std::move(item));
    auto nota = std::make_unique<S::NotaFiscal>();
    nota->setSequencia(2);
    nota->setNumero(QStringLiteral("98621"));
    nota->setSerie(1);
    nota->setTipoOperacao(QStringLiteral("E"));
    nota->setEstimativaInicio(dataRavex("2024-03-05T10:00:00.000Z"));
    nota->setEstimativaFim(dataRavex("2024-03-05T10:00:00.000Z"));
    nota->setItens(std::move(itens));
    soap::RecordArray<S::NotaFiscal> notas;
    notas.append(std::move(nota));
    auto entrega = std::make_unique<S::Entrega>();
    entrega->setSequencia(2);
    entrega->setCodigo(QStringLiteral("11222333000181"));
    entrega->setEstimativaInicio(dataRavex("2024-03-05T10:00:00.000Z"));
    entrega->setEstimativaFim(dataRavex("2024-03-05T10:00:00.000Z"));
    entrega->setNotasFiscais(std::move(notas));
    soap::RecordArray<S::Entrega> entregas;
    entregas.append(std::move(entrega));
    viagem.setEntregas(std::move(entregas));

    RecordingTransport transport;
    transport.answer = golden(QStringLiteral("unrelated-answer.xml"));
    rv::SiviraFullWebServiceSoap port(transport, kRavexEndereco, registries());
    try {
        port.ImportarViagem(QStringLiteral("demo"), QStringLiteral("segredo"), &viagem);
    } catch (const soap::SoapError&) {
        // The request is what counts here.
    }
    EXPECT_EQ(transport.lastAction, registries().invokable.port(rv::SiviraFullWebServiceSoap::kPort)->nameSpace
                                        + QStringLiteral("/ImportarViagem"));
    const QString nome = QStringLiteral("ImportarViagem.request.xml");
    if (qEnvironmentVariableIsSet("NORIX_WRITE_GOLDEN")) {   // a developer re-recording, never a test run
        QFile f(QStringLiteral(NORIX_TESTS_DIR "/bindings/golden/") + nome);
        f.open(QIODevice::WriteOnly);
        f.write(transport.lastRequest);
    }
    const QString pedido = QString::fromUtf8(transport.lastRequest);
    EXPECT_EQ(pedido, QString::fromUtf8(golden(nome)));
    EXPECT_EQ(schemaErrors(transport.lastRequest, QStringLiteral("SiviraFullWebServiceSoap"), kRavexXsd).toStdString(), "");
    EXPECT_TRUE(pedido.contains(QStringLiteral("<InicioCarregamento i:nil=\"true\"/>"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("<QtdCaixas>0</QtdCaixas>"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("<PossuiOrdemEspecial>false</PossuiOrdemEspecial>")));
    EXPECT_FALSE(pedido.contains(QStringLiteral("<Origem")));   // an optional string never set
    EXPECT_FALSE(pedido.contains(QStringLiteral("<Lote")));
}

// The answers of the import and the cancel: a Retorno read back from each.
TEST(RavexBinding, RetornoDaImportacaoEDoCancelamento)
{
    auto& reg = registries();
    const QString ns = reg.invokable.port(rv::SiviraFullWebServiceSoap::kPort)->nameSpace;
    RecordingTransport transport;
    rv::SiviraFullWebServiceSoap port(transport, kRavexEndereco, reg);
    const auto resposta = [&](const char* operacao, const char* corpo) {
        return (R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                R"(<soap:Body><)" + QString::fromLatin1(operacao) + R"(Response xmlns=")" + ns + R"("><)"
                + QString::fromLatin1(operacao) + "Result>" + QString::fromLatin1(corpo) + "</"
                + QString::fromLatin1(operacao) + "Result></" + QString::fromLatin1(operacao)
                + "Response></soap:Body></soap:Envelope>")
            .toUtf8();
    };
    transport.answer = resposta("ImportarViagem", "<Id>4711</Id><Mensagem>Viagem importada</Mensagem>"
                                                  "<Identificador>9862</Identificador>");
    S::Viagem viagem;   // its two estimates are the members that hold an object and may not be nil
    viagem.setEstimativaInicio(dataRavex("2024-03-05T10:00:00.000Z"));
    viagem.setEstimativaFim(dataRavex("2024-03-05T10:00:00.000Z"));
    const auto r = port.ImportarViagem(QStringLiteral("demo"), QStringLiteral("segredo"), &viagem);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Id(), 4711);
    EXPECT_EQ(r->Mensagem(), QStringLiteral("Viagem importada"));
    EXPECT_EQ(r->Identificador(), QStringLiteral("9862"));

    // A trip without its estimates is refused before anything is sent.
    const int antes = transport.lastRequest.size();
    transport.lastRequest.clear();
    S::Viagem vazia;
    EXPECT_THROW(port.ImportarViagem(QStringLiteral("demo"), QStringLiteral("segredo"), &vazia), soap::SoapError);
    EXPECT_TRUE(transport.lastRequest.isEmpty());
    EXPECT_GT(antes, 0);

    transport.answer = resposta("CancelarViagem", "<Id>-3</Id><Mensagem>Viagem inexistente</Mensagem>");
    const auto c = port.CancelarViagem(QStringLiteral("demo"), QStringLiteral("segredo"), 4711, QStringLiteral("9862"),
                                       QString(), QStringLiteral("CANC"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Id(), -3);
    EXPECT_FALSE(c->Identificador_Specified());
    const QString pedido = QString::fromUtf8(transport.lastRequest);
    const QStringList ordem{"<Login>", "<Senha>", "<IdViagem>4711<", "<Identificador>9862<", "<Cnpj", "<Anomalia>CANC<"};
    int anterior = -1;
    for (const QString& parte : ordem) {
        const int em = pedido.indexOf(parte);
        EXPECT_GT(em, anterior) << parte.toStdString() << "\n" << pedido.toStdString();
        anterior = em;
    }
}

} // namespace
