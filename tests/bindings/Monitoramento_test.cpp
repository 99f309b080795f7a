// The risk-management port as the library's load registers it, the SMP insertion as it is written
// (golden, and valid against the XML Schema generated from the model) and its answer read back.
#include "bindings/monitoramento/Ports.h"
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

namespace mon = bindings::monitoramento;
namespace Modelo = mon::ApisulLog_Integracao_Modelo;
namespace Retorno = mon::ApisulLog_Integracao_Modelo_Retorno;

// Checks how several ports are registered, then follows messages both ways. The ISMP tests go
// through the port's proxy into a RecordingTransport, which keeps the envelope and returns a
// canned answer; the PamCard tests call the soap read and write functions directly. Written
// requests are compared with a golden file and then validated by xmllint against the schemas in
// this directory, which both groups share. With NORIX_WRITE_GOLDEN set, the golden file is
// rewritten before it is compared.
const QString kXsd = QStringLiteral(NORIX_MONITORAMENTO_XSD_DIR);

// Reads the operation names from the static table but the action and types from the registries, so
// it covers both the declaration and what registration makes of it. The order of the names matters
// too, because operations are addressed by position.
TEST(MonitoramentoBinding, ISMPRegisteredWithItsOperationsActionsAndTypes)
{
    auto& reg = registries();
    const auto port = reg.invokable.port(mon::ISMP::kPort);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->nameSpace, QStringLiteral("http://tempuri.org/"));
    EXPECT_EQ(port->encoding, QStringLiteral("utf-8"));
    EXPECT_TRUE(port->invokeOptions & soap::ioDocument);
    QStringList ops;
    for (int i = 0; i < mon::ISMP::kPort.operationCount; ++i)
        ops << QLatin1String(mon::ISMP::kPort.operations[i].name);
    EXPECT_EQ(ops, QStringList({"InsereSMP", "BuscaSMP", "BuscaListaSMP", "CancelaSMP", "InserePontoSMP", "FinalizaSMP",
                                "BuscaTiposCarga", "BuscaTipoCarga", "BuscaSMPPlanoViagem", "AtualizaPreSMPCarregamento",
                                "ReprogramaSMP", "InserePreSMP"}));
    // Position 3 is CancelaSMP in the list above. The action is the namespace, then the port's
    // name, a slash and the operation's name.
    EXPECT_EQ(reg.invokable.operation(mon::ISMP::kPort, mon::ISMP::kPort.operations[3]).soapAction,
              QStringLiteral("http://tempuri.org/ISMP/CancelaSMP"));
    // The prefix that .NET data contracts put before a CLR namespace by default; each case below
    // adds its own namespace to it.
    const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
    // The first entry has to spell out std::pair: the bare braces after it take no part in
    // deduction and convert to the type it fixes, a pair of const char pointers.
    for (const auto& [ns, nome] : {std::pair{"ApisulLog.Integracao.Modelo", "SMPModeloIntegracao"},
                                   {"ApisulLog.Integracao.Modelo", "ArrayOfCoordenada"},
                                   {"ApisulLog.Integracao.Modelo.Retorno", "RetornoInsereSMP"},
                                   {"ApisulLog.Modelo.Retorno", "ArrayOfRetornoMensagem"},
                                   {"ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP", "PreSMPModeloIntegracao"}}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(reg.types.find(dc + QLatin1String(ns), QLatin1String(nome)));
    }
}

// The route planner's port: registered with its three text operations, the action the namespace
// followed directly by the operation's name.
TEST(MonitoramentoBinding, VisiLogRegistradoComAcaoPorOperacao)
{
    auto& reg = registries();
    const auto& info = mon::VisiLog_Rotas_PRO_WSSoap::kPort;
    const auto port = reg.invokable.port(info);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->invokeOptions & soap::ioDocument);
    QStringList ops;
    for (int i = 0; i < info.operationCount; ++i)
        ops << QLatin1String(info.operations[i].name);
    EXPECT_EQ(ops, QStringList({"getRotas", "deletePedidosLote", "getRotasPer"}));
    // Position 2 is getRotasPer. Unlike in ISMP's actions, no port name stands between the
    // namespace and the operation.
    EXPECT_EQ(reg.invokable.operation(info, info.operations[2]).soapAction, port->nameSpace + QStringLiteral("getRotasPer"));
}

// What the SMP send fills: a vehicle with its tracker, a driver, the origin and a delivery point
// with two loads, an empty observation; the token is the operation's first parameter.
TEST(MonitoramentoBinding, InsereSMPWritesTheSMPInWireOrder)
{
    // The tree is built from the leaves up: each child is filled first and then moved into its
    // array or parent, after which the local pointer is empty and must not be used again.
    Modelo::SMPModeloIntegracao smp;
    // The result of fromString is dereferenced at once, so the literal has to parse. It carries
    // its own offset, which keeps the test independent of the machine's time zone.
    smp.setDataInicioViagem(std::make_unique<soap::TXSDateTime>(*soap::TXSDateTime::fromString(u"2026-12-19T00:00:00.000-03:00")));
    smp.setIdTipoOperacao(2);
    smp.setCNPJEmbarcador(QStringLiteral("12345678000195"));
    smp.setCNPJTransportadora(QStringLiteral("99111222000133"));
    // The setter is called with a null string rather than left out, so the golden file also fixes
    // how that is written.
    smp.setObservacao(QString());
    auto veiculo = std::make_unique<Modelo::VeiculoModeloIntegracao>();
    veiculo->setPlaca(QStringLiteral("MON1A23"));
    veiculo->setAutonomo(true);
    auto rastreador = std::make_unique<Modelo::RastreadorModeloIntegracao>();
    rastreador->setNumero(QStringLiteral("R-77"));
    rastreador->setIdFabricante(4);
    soap::RecordArray<Modelo::RastreadorModeloIntegracao> rastreadores;
    rastreadores.append(std::move(rastreador));
    veiculo->setRastreadores(std::move(rastreadores));
    soap::RecordArray<Modelo::VeiculoModeloIntegracao> veiculos;
    veiculos.append(std::move(veiculo));
    smp.setVeiculos(std::move(veiculos));
    auto motorista = std::make_unique<Modelo::MotoristaModeloIntegracao>();
    motorista->setNome(QStringLiteral("Carlos Motorista"));
    motorista->setNumeroDocumento(QStringLiteral("52998224725"));
    soap::RecordArray<Modelo::MotoristaModeloIntegracao> motoristas;
    motoristas.append(std::move(motorista));
    smp.setMotoristas(std::move(motoristas));
    soap::RecordArray<Modelo::SMPPontoModeloIntegracao> pontos;
    auto origem = std::make_unique<Modelo::SMPPontoModeloIntegracao>();
    origem->setIdentificador(QStringLiteral("61"));
    origem->setIdTipoPontoSMP(1);
    pontos.append(std::move(origem));
    auto entrega = std::make_unique<Modelo::SMPPontoModeloIntegracao>();
    entrega->setIdentificador(QStringLiteral("9921"));
    entrega->setIdTipoPontoSMP(2);
    soap::RecordArray<Modelo::SMPPontoCargaModeloIntegracao> cargas;
    // Two loads with a different number of decimals, taken from text to TXSDecimal without a
    // double in between.
    for (const char* valor : {"1234.5", "0.25"}) {
        auto carga = std::make_unique<Modelo::SMPPontoCargaModeloIntegracao>();
        carga->setProjeto(QStringLiteral("DEMAIS PERCURSOS"));
        carga->setValorCarga(std::make_unique<soap::TXSDecimal>(*soap::TXSDecimal::fromString(QString::fromLatin1(valor))));
        cargas.append(std::move(carga));
    }
    entrega->setCargas(std::move(cargas));
    pontos.append(std::move(entrega));
    smp.setPontos(std::move(pontos));

    RecordingTransport transport;
    // The answer does not belong to this operation; the transport just needs something to return
    // once it has stored the request.
    transport.answer = golden(QStringLiteral("unrelated-answer.xml"));
    // RecordingTransport opens no connection, so the address is merely recorded.
    mon::ISMP port(transport, QUrl(QStringLiteral("http://127.0.0.1:1/ApisulLog.Integracao.SMP.svc")), registries());
    // post stores the envelope before the answer is read, so a SoapError over the answer leaves
    // the request intact. If the error came before post, lastAction and lastRequest would be empty
    // and the checks below would fail. Any other exception fails the test.
    try {
        port.InsereSMP(31415, &smp);
    } catch (const soap::SoapError&) {
        // The request is what counts here.
    }
    EXPECT_EQ(transport.lastAction, QStringLiteral("http://tempuri.org/ISMP/InsereSMP"));
    const QString nome = QStringLiteral("InsereSMP.request.xml");
    // The block also ends the life of f, which closes the file before golden() opens it again
    // below. While recording, the comparison therefore reads what was just written, and the schema
    // check is the one that still judges the message.
    if (qEnvironmentVariableIsSet("NORIX_WRITE_GOLDEN")) {   // a developer re-recording, never a test run
        QFile f(QStringLiteral(NORIX_TESTS_DIR "/bindings/golden/") + nome);
        f.open(QIODevice::WriteOnly);
        f.write(transport.lastRequest);
    }
    EXPECT_EQ(QString::fromUtf8(transport.lastRequest), QString::fromUtf8(golden(nome)));
    // An empty string means valid. A missing xmllint fails this too, because schemaErrors then
    // returns a text of its own.
    EXPECT_EQ(schemaErrors(transport.lastRequest, QStringLiteral("ISMP"), kXsd), QString());
}

// The insertion's answer: the result's own fields after its bases', messages read as records.
TEST(MonitoramentoBinding, RetornoInsereSMPReadsBack)
{
    RecordingTransport transport;
    // The prefixes mirror the namespaces of the types: a for the members of the result, b for the
    // messages inside its lists, and the default namespace for the response and result elements.
    transport.answer = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
                       R"(<InsereSMPResponse xmlns="http://tempuri.org/"><InsereSMPResult)"
                       R"( xmlns:a="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno")"
                       R"( xmlns:b="http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno">)"
                       R"(<a:MensagensErro/><a:TransacaoOk>true</a:TransacaoOk><a:MensagensAviso/>)"
                       R"(<a:MensagensSucesso><b:RetornoMensagem><b:Codigo>7</b:Codigo><b:Mensagem>SMP gerada</b:Mensagem>)"
                       R"(</b:RetornoMensagem></a:MensagensSucesso><a:AnoSMP>2024</a:AnoSMP><a:IdSMP>55</a:IdSMP>)"
                       R"(<a:NumeroSMP>1234</a:NumeroSMP></InsereSMPResult></InsereSMPResponse></s:Body></s:Envelope>)";
    mon::ISMP port(transport, QUrl(QStringLiteral("http://127.0.0.1:1/ApisulLog.Integracao.SMP.svc")), registries());
    // Nothing is set, as the canned answer does not depend on the request; the call still has to
    // write this empty SMP without an error.
    Modelo::SMPModeloIntegracao smp;
    const auto r = port.InsereSMP(1, &smp);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->TransacaoOk());
    EXPECT_EQ(r->NumeroSMP(), 1234);
    EXPECT_EQ(r->AnoSMP(), 2024);
    // Fatal, because the next lines index the first message.
    ASSERT_EQ(r->MensagensSucesso().size(), 1);
    EXPECT_EQ(r->MensagensSucesso()[0]->Codigo(), 7);
    EXPECT_EQ(r->MensagensSucesso()[0]->Mensagem(), QStringLiteral("SMP gerada"));
    // The element is present but empty, which must read as a list of no messages.
    EXPECT_EQ(r->MensagensErro().size(), 0);
}

} // namespace

namespace Cartao = mon::PamCard;

// The card port: its own namespace, no encoding and no action; the request's field list registered
// under the item name its elements carry.
TEST(PamCardBinding, WSTransacionalRegistradoSemAcaoNemCodificacao)
{
    auto& reg = registries();
    const auto& info = mon::WSTransacional::kPort;
    const auto port = reg.invokable.port(info);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->nameSpace, QStringLiteral("http://pamcard.invalid"));
    // QString compares a null string equal to an empty one, so this accepts either; the same holds
    // for the action below.
    EXPECT_EQ(port->encoding, QString());
    EXPECT_TRUE(port->invokeOptions & soap::ioDocument);
    EXPECT_EQ(reg.invokable.operation(info, info.operations[0]).soapAction, QString());
    EXPECT_EQ(reg.invokable.operation(info, info.operations[0]).returnName, QStringLiteral("return"));
    // The list has no wrapper, so each item carries the member's name, fields, and not the name of
    // its type, fieldTO.
    EXPECT_EQ(reg.types.itemName(Cartao::requestTO::kType, QStringLiteral("fields")), QStringLiteral("fields"));
    for (const char* nome : {"responseTO", "requestTO", "fieldTO"})
        EXPECT_TRUE(reg.types.find(QStringLiteral("http://pamcard.invalid"), QLatin1String(nome))) << nome;
}

// The request of `execute`: the operation in the port's namespace, everything inside it in none, the
// fields side by side in the request without an element around them.
TEST(PamCardBinding, ExecuteEscritoComMembrosSemNamespace)
{
    struct Campo {
        const char* chave;
        const char* valor;   // null: never set
    };
    struct Caso {
        const char* golden;
        std::vector<Campo> campos;
        // How many fields elements the envelope must hold; the expected number of value elements
        // is derived from it.
        int elementosFields;
    };
    // The first case leaves the value out of its middle field, so a writer that shifted or
    // invented values would show.
    const Caso casos[] = {
        {"execute.request.xml", {{"viagem.id", "1234"}, {"viagem.cartao", nullptr}, {"viagem.valor", "1234.56"}}, 3},
        {"execute-vazio.request.xml", {}, 0},   // the list set, but empty
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        Cartao::requestTO pedido;
        pedido.setcontext(QStringLiteral("ConsultaViagem"));
        soap::RecordArray<Cartao::fieldTO> campos;
        for (const Campo& f : c.campos) {
            auto campo = std::make_unique<Cartao::fieldTO>();
            campo->setkey(QLatin1String(f.chave));
            // Skipping the setter is what leaves value unspecified; the count of value elements
            // below relies on it.
            if (f.valor)
                campo->setvalue(QLatin1String(f.valor));
            campos.append(std::move(campo));
        }
        pedido.setfields(std::move(campos));
        const auto& info = mon::WSTransacional::kPort;
        // No transport is needed here: writeRequest returns the envelope itself. The braces hold
        // the operation's one argument, by address.
        const QByteArray envelope = soap::writeRequest(registries(), info, info.operations[0], {&pedido});
        const QString nome = QLatin1String(c.golden);
        if (qEnvironmentVariableIsSet("NORIX_WRITE_GOLDEN")) {   // a developer re-recording, never a test run
            QFile f(QStringLiteral(NORIX_TESTS_DIR "/bindings/golden/") + nome);
            f.open(QIODevice::WriteOnly);
            f.write(envelope);
        }
        EXPECT_EQ(QString::fromUtf8(envelope), QString::fromUtf8(golden(nome)));
        EXPECT_EQ(schemaErrors(envelope, QStringLiteral("WSTransacional"), kXsd), QString());
        // Matches the bare start tag, so an element with a prefix or a namespace declaration would
        // not be counted. This shows both the number and the missing namespace.
        EXPECT_EQ(envelope.count("<fields>"), c.elementosFields);
        // One field has no value: 3 fields give 2 value elements. The condition keeps the empty
        // case at 0 instead of -1.
        EXPECT_EQ(envelope.count("<value>"), c.elementosFields ? c.elementosFields - 1 : 0);
    }
}

// The answer: `return` in no namespace holding one `fields` per field; items in the port's
// namespace are not the service's answer.
TEST(PamCardBinding, RespostaDeExecuteLidaDeVolta)
{
    const auto& info = mon::WSTransacional::kPort;
    // The namespace is bound to the prefix ns2 and not as a default, so return and everything
    // inside it stay in no namespace.
    const QByteArray resposta = R"(<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/"><S:Body>)"
                                R"(<ns2:executeResponse xmlns:ns2="http://pamcard.invalid"><return>)"
                                R"(<fields><key>mensagem.codigo</key><value>0</value></fields>)"
                                R"(<fields><key>viagem.cartao</key></fields>)"
                                R"(</return></ns2:executeResponse></S:Body></S:Envelope>)";
    soap::RecordArray<Cartao::fieldTO> campos;
    soap::readArrayResponse(registries(), info, info.operations[0], resposta, &campos);
    // Fatal, since both fields are indexed below.
    ASSERT_EQ(campos.size(), 2);
    EXPECT_EQ(campos[0]->key(), QStringLiteral("mensagem.codigo"));
    EXPECT_EQ(campos[0]->value(), QStringLiteral("0"));
    EXPECT_EQ(campos[1]->key(), QStringLiteral("viagem.cartao"));
    // A field without a value element reads as unspecified, which a caller can tell apart from a
    // value that was sent.
    EXPECT_FALSE(campos[1]->value_Specified());

    // Start and end tags are both renamed, so the document stays well formed and the namespace of
    // the items is all that differs. The reader must then throw and not return an empty list.
    QByteArray qualificada = resposta;
    qualificada.replace("<fields>", "<ns2:fields>").replace("</fields>", "</ns2:fields>");
    EXPECT_THROW(soap::readArrayResponse(registries(), info, info.operations[0], qualificada, &campos), soap::SoapError);
}

// A request read back as the service would: each `fields` element one more field, in order.
TEST(PamCardBinding, CamposSoltosLidosDeVoltaEmOrdem)
{
    Cartao::requestTO pedido;
    soap::RecordArray<Cartao::fieldTO> campos;
    for (const char* chave : {"a", "b", "c"}) {
        auto campo = std::make_unique<Cartao::fieldTO>();
        campo->setkey(QLatin1String(chave));
        campos.append(std::move(campo));
    }
    pedido.setfields(std::move(campos));
    // Writes the record alone, without an envelope, under the root element arg0 in the given
    // namespace.
    const QByteArray doc = soap::writeRecordDocument(registries(), pedido, QStringLiteral("http://pamcard.invalid"),
                                                     QStringLiteral("arg0"));
    // The bytes do not choose the type, kType does, and that is what makes the static_cast below
    // valid. lido owns the record, so it must live as long as r is used.
    const auto lido = soap::readRecordDocument(registries(), Cartao::requestTO::kType, doc);
    const auto& r = static_cast<const Cartao::requestTO&>(*lido);
    ASSERT_TRUE(r.fields_Specified());
    ASSERT_EQ(r.fields().size(), 3);
    // The last key in third place shows that the repeated elements were appended in order and did
    // not replace one another.
    EXPECT_EQ(r.fields()[2]->key(), QStringLiteral("c"));
    // context was not set before writing, so reading back must leave it unspecified and not turn
    // it into an empty string.
    EXPECT_FALSE(r.context_Specified());
}
