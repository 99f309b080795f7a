// The SMP of a load of layout A driven through the monitoring window (Envia sends, Resolve
// searches, Cancela cancels) against the local peer that plays the risk-management service's SOAP
// port: what goes on the wire, what the load and the integration log keep, read back through the
// test's own session. Load 700 of company 1: orders 81 (loaded first, a customer) and 82 (loaded
// last, at a delivery place), one NF-e each.
#include "bindings/Bindings.h"
#include "edoc/U_eDoc.h"
#include "freight/monitoring/Apisul.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "globals/U_NORIX.h"
#include "host/DemoDatabase.h"
#include "host/Monitoramento.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "tests/freight/EntregaAoMonitoramento.h"
#include "tests/freight/JanelaMonitoramentoTest.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The base URL seeded in SetUp ends in "apisul/" and the resource row adds the service file name;
// the two joined must give this path, or the answers registered under it are not the ones the
// window gets.
const QByteArray Caminho = "/apisul/ApisulLog.Integracao.SMP.svc";

// Seeds one complete load on top of the window fixture and gives the tests short ways to cancel,
// to script the peer and to read the load and log back. A test changes the seeded rows with exec
// before it opens the window.
class MonitoramentoSMP : public JanelaMonitoramentoTest {
public:
    void SetUp() override
    {
        // Comes first because the seeding below already needs the inherited peer and database
        // helpers.
        JanelaMonitoramentoTest::SetUp();
        bindings::RegisterAll();   // as the plug-in's load does
        // The URL is taken from the running peer, so the window's calls land on it. The token is
        // stored as text but has to read as an integer; the "token" failure case replaces it with
        // letters.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) "
             "VALUES (9, 'ApisulLog', :U, 'usr', 'pwd', '314159')",
             {peer_.url().toString() + "apisul/"});
        // Ties the resource name SMP to integration 9; STORED_PROCEDURE here holds the last part
        // of the service path rather than a database procedure.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
             "STORED_PROCEDURE) VALUES (91, 9, 'SMP', 'ApisulLog.Integracao.SMP.svc')");
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, "
             "CODIGO_MUNICIPIO) VALUES (1, 'Frigorífico Campinas', '12.345.678/0001-95', 'SP', 'Rua A', '10', 'Centro', "
             "'13000-000', 'Campinas', '3509502')");
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, "
             "ID_API_APISUL, CNPJ_EMBARCADOR_APISULLOG) VALUES (1, 1, 'A', 9, '12345678000195')");
        exec("INSERT INTO NORIX_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO) VALUES (3, 'CARRETA')");
        // The plate has a hyphen here and a blank in the load's own row. The request is expected
        // to carry ABC1D23, so neither separator may reach the wire.
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, UF_PLACA, CODIGO_TIPO, RASTREADOR, "
             "ID_FABRICANTE_RASTREADOR, ID_TIPO_COMUNICACAO) VALUES (9, 'ABC-1D23', 'SP', 3, 'RST-55', 12, 2)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) "
             "VALUES (501, 'João Motorista', '11122233344', 'F')");
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) "
             "VALUES (1, 31, 'João Motorista', 501)");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC) "
             "VALUES (4, 'Transportes Rápidos', '99888777000166')");
        // The departure has a time of day, 15:40, on purpose: the request is expected to give the
        // same date at midnight.
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA, "
             "PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA, DATA_SAIDA, OBSERVACOES) "
             "VALUES (700, 1, 9, 31, 'ABC 1D23', 4, TO_DATE('2026-12-19 15:40', 'YYYY-MM-DD HH24:MI'), '')");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (1, 'Sumaré', 'SP', 3552403)");
        // The street is 48 characters long, so that with the comma and the number 1234 it would
        // take 53. Cut to 45 it gives 45 + 1 + 4 = 50, the limit the address test checks.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, UF, ENDERECO, NUMERO, BAIRRO, "
             "CEP, CIDADE, CODIGO_CIDADE) VALUES (10, 'Açougue', 'AÇOUGUE SÃO JOÃO', '11.222.333/0001-81', 'SP', :E, "
             "'1234', 'Centro', '13170-000', 'Sumaré', 1)",
             {QString(48, u'R')});
        // This customer has no street, number, postal code or city. What the request shows for its
        // point can therefore come only from delivery place 2, seeded next.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, UF) "
             "VALUES (11, 'Mercado', 'MERCADO', '22333444000190', 'PR')");
        exec("INSERT INTO NORIX_VEN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, CEP, "
             "CIDADE, UF) VALUES (2, 11, 'Rua do Centro', '7', 'Batel', '80420-000', 'Curitiba', 'PR')");
        // Order 81 has loading position 1 and no delivery place, so its point uses the customer's
        // own address. Order 82 has position 2 and must come out ahead of it.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
             "ORDEM_CARREGAMENTO, SEQUENCIAL_LOCAL_ENTREGA) VALUES (81, 1, 700, 10, 1, NULL)");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
             "ORDEM_CARREGAMENTO, SEQUENCIAL_LOCAL_ENTREGA) VALUES (82, 1, 700, 11, 2, 2)");
        // Situation 'I' marks an invoice that counts towards the cargo value; a later test adds
        // one with 'C' to show that it does not.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, "
             "CODIGO_CLIENTE, VALOR_TOTAL, SITUACAO) VALUES (1001, 1, 81, 700, 10, 1234.5, 'I')");
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, "
             "CODIGO_CLIENTE, VALOR_TOTAL, SITUACAO) VALUES (1002, 1, 82, 700, 11, 0.25, 'I')");
    }
    // Identifier, monitoring status and return code of load 700. NVL turns nulls into "-" and -1,
    // so an untouched load reads {"-", "-", -1} and differs from a cancelled one, whose status is
    // "0". If the row were gone, value(0) would give an empty list and the comparison would fail
    // without an out-of-range access.
    QVariantList romaneio()
    {
        return linhas("SELECT NVL(ID_INTEGRACAO_APISUL, '-'), NVL(STATUS_MONITORAMENTO, '-'), "
                      "NVL(CODIGO_RETORNO_APISUL, -1) FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 700")
            .value(0);
    }
    // The log rows: identifier, key and situation, in order.
    QList<QVariantList> logs()
    {
        return linhas("SELECT IDENTIFICADOR, CHAVE, SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    }
    // Needs abre() to have run, since it clicks through janela_. The reply to the confirmation is
    // queued before the click because the question comes up while the click is being handled.
    void cancela()
    {
        user.expectMessage("Atenção! Confirma o cancelamento?!").answer(ui::mrYes);
        gui::click(*janela_->btnCancela);
    }
    // An answer of the service to every operation.
    void responde(const QByteArray& corpoResultado, const QByteArray& operacao = "InsereSMP", int status = 200)
    {
        // The operation name forms both wrapper elements, for instance CancelaSMPResponse around
        // CancelaSMPResult. The prefixes a and b are declared on the Result element, so
        // corpoResultado can use them without declaring them itself.
        peer_.http().answer(Caminho, support::PeerAnswer::text(
                                         R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)"
                                             + operacao + R"(Response xmlns="http://tempuri.org/"><)" + operacao
                                             + R"(Result xmlns:a="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno")"
                                               R"( xmlns:b="http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno">)"
                                             + corpoResultado + "</" + operacao + "Result></" + operacao
                                             + "Response></s:Body></s:Envelope>",
                                         status, "text/xml; charset=utf-8"));
    }
};

// The texts of every element of that local name in a document, in document order.
QStringList textos(const QByteArray& doc, const QString& nome)
{
    // Names are compared whole and without prefix, so asking for "Numero" does not pick up
    // "NumeroDocumento". An absent element gives an empty list, while an empty one gives a list
    // with one empty text; the Observacao check depends on that difference.
    QStringList r;
    QXmlStreamReader x(doc);
    // The reader also reports its end after a parse error, so a malformed document ends the loop
    // with the texts found so far.
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == nome)
            r << x.readElementText(QXmlStreamReader::IncludeChildElements);
    return r;
}

// Only the first slash splits: "12/20/24" gives "12" and "20/24". Without a slash the whole text
// counts as the year and the number stays empty, as "2024" shows.
TEST(DivideSMP, NumeroAntesDaPrimeiraBarraEAnoDepois)
{
    const struct {
        const char* valor;
        const char* numero;
        const char* ano;
    } casos[] = {{"1234/2024", "1234", "2024"}, {"", "", ""}, {"2024", "", "2024"}, {"12/20/24", "12", "20/24"}};
    // The input is streamed into both checks so that a failure tells which row of the table it
    // came from.
    for (const auto& c : casos) {
        const freight::NumeroAnoSMP s = freight::DivideSMP(QString::fromLatin1(c.valor));
        EXPECT_EQ(s.numero, QLatin1String(c.numero)) << c.valor;
        EXPECT_EQ(s.ano, QLatin1String(c.ano)) << c.valor;
    }
}

// Envia puts the SMP: the vehicle with its tracker, the driver, the company as origin and one
// point per order, the order loaded last first; number/year, state and the service's code on the
// load; the lines in the window and one log row with the request, its token masked.
TEST_F(MonitoramentoSMP, EnviaPoeASMPEGuardaNumeroAnoECodigo)
{
    TF_IntegracaoMonitoramentoViagens& j = abre();
    EXPECT_EQ(j.Caption(), "Integração Monioramento de Viagem - ApisulLog");
    EXPECT_TRUE(j.btn_Envia->Visible());
    EXPECT_TRUE(j.btnCorrige->Visible());
    gui::click(*j.btn_Envia);

    // An assertion, not an expectation: the checks below read the last request and mean nothing if
    // none was sent. The window's log is printed because it holds the reason.
    ASSERT_EQ(peer_.http().requestCount(), 1) << log().toStdString();
    const support::PeerRequest pedido = peer_.http().lastRequest();
    EXPECT_EQ(pedido.path, Caminho);
    // The quotes belong to the header value, as SOAP 1.1 writes the action as a quoted URI.
    EXPECT_EQ(pedido.header("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
    const QByteArray& doc = pedido.body;
    EXPECT_EQ(textos(doc, "token"), QStringList{"314159"});
    // The load leaves at 15:40, yet the trip start goes out as midnight of that day with a fixed
    // -03:00 offset.
    EXPECT_EQ(textos(doc, "DataInicioViagem"), QStringList{"2026-12-19T00:00:00.000-03:00"});
    EXPECT_EQ(textos(doc, "IdTipoOperacao"), QStringList{"2"});
    EXPECT_EQ(textos(doc, "CNPJEmbarcador"), QStringList{"12345678000195"});
    EXPECT_EQ(textos(doc, "CNPJTransportadora"), QStringList{"99888777000166"});
    EXPECT_EQ(textos(doc, "Observacao"), QStringList{""});   // empty, and still sent
    EXPECT_EQ(textos(doc, "Placa"), QStringList{"ABC1D23"});
    EXPECT_EQ(textos(doc, "TipoVeiculo"), QStringList{"CARRETA"});
    EXPECT_EQ(textos(doc, "Numero"), QStringList{"RST-55"});
    EXPECT_EQ(textos(doc, "IdFabricante"), QStringList{"12"});
    // One per order, and it is the carrier's CNPJ, not that of the company that issued the
    // invoices.
    EXPECT_EQ(textos(doc, "EmitenteCNPJ"), QStringList({"99888777000166", "99888777000166"}));
    EXPECT_EQ(textos(doc, "NumeroDocumento"), QStringList{"11122233344"});
    EXPECT_EQ(textos(doc, "IdTipoDocumento"), QStringList{"1"});
    // Company 1 as origin, then customer 11 of order 82 and customer 10 of order 81. The lists
    // that follow keep this order, so a change in the sorting shows up in several of them at once.
    EXPECT_EQ(textos(doc, "Identificador"), QStringList({"1", "11", "10"}));
    EXPECT_EQ(textos(doc, "IdTipoPontoSMP"), QStringList({"1", "2", "2"}));
    EXPECT_EQ(textos(doc, "Apelido"), QStringList({"Frigorífico Campinas", "MERCADO", "ACOUGUE SAO JOAO"}));
    // The address leaves room for the comma and the number within 50 characters.
    EXPECT_EQ(textos(doc, "Endereco"), QStringList({"Rua A,10", "Rua do Centro,7", QString(45, u'R') + ",1234"}));
    EXPECT_EQ(textos(doc, "CEP"), QStringList({"13000000", "80420000", "13170000"}));
    EXPECT_EQ(textos(doc, "Pais"), QStringList({"BR", "BR", "BR"}));
    // The origin carries no cargo; each order's value goes as a decimal with a point.
    EXPECT_EQ(textos(doc, "ValorCarga"), QStringList({"0.25", "1234.5"}));
    // Two values for three points: like the cargo value, this belongs to the orders and not to the
    // origin.
    EXPECT_EQ(textos(doc, "Projeto"), QStringList({"DEMAIS PERCURSOS", "DEMAIS PERCURSOS"}));

    // The expected year comes from the clock, because the SMP is stored as number/year with the
    // current year and a fixed text would hold for one year only.
    const QString ano = QString::number(QDate::currentDate().year());
    EXPECT_EQ(romaneio(), (QVariantList{"1234/" + ano, "1", support::SmpPeer::CodigoSucesso}));
    // The send also marks the trip in the window itself; the failure cases check that this flag
    // stays false.
    EXPECT_TRUE(j.vViagemFaturada());
    EXPECT_TRUE(log().contains("Enviando Romaneio:700")) << log().toStdString();
    EXPECT_TRUE(log().contains("Código: 100 - SMP gerada com sucesso")) << log().toStdString();
    // A further message in a successful answer is shown as well, and does not keep the SMP from
    // being stored.
    EXPECT_TRUE(log().contains("Código: 7 - Ponto sem coordenadas")) << log().toStdString();
    EXPECT_TRUE(log().trimmed().endsWith("SMP Inserido")) << log().toStdString();
    EXPECT_EQ(logs(), (QList<QVariantList>{{"InsereSMP INCLUSÃO", "700", "Integração Concluida"}}));
    // The column is named for JSON but holds the SOAP request. Only one log row exists at this
    // point, so the query needs no filter.
    const QString envio = linhas("SELECT JSON_ENVIO FROM NORIX_MAT.INTEGRACAO_LOG").value(0).value(0).toString();
    EXPECT_TRUE(envio.contains("InsereSMP")) << envio.toStdString();
    EXPECT_FALSE(envio.contains("314159")) << envio.toStdString();

    // A second send finds the SMP and goes nowhere.
    gui::click(*j.btn_Envia);
    // The count stays at 1, so the refusal comes from what the load already holds and not from the
    // service. No log row is added either, as the last check shows.
    EXPECT_EQ(peer_.http().requestCount(), 1);
    EXPECT_TRUE(log().trimmed().endsWith("Romaneio já possui SMP")) << log().toStdString();
    EXPECT_EQ(logs().size(), 1);
}

// An order shipped to another customer is that customer's point; its cargo value is what the
// load's billing relates to it, a cancelled invoice left out.
TEST_F(MonitoramentoSMP, PontoDoClienteDeRemessaComValorDoFaturamento)
{
    exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, UF, ENDERECO, NUMERO, CEP, "
         "CIDADE) VALUES (12, 'Empório', 'EMPÓRIO DA PRAÇA', '33444555000102', 'SP', 'Av. Brasil', '500', '13480-000', "
         "'Limeira')");
    // The order keeps customer 10 as its buyer; only the shipping customer changes. The point must
    // follow the latter, with identifier 12 and the address in Limeira.
    exec("UPDATE NORIX_VEN.PEDIDO SET CODIGO_CLIENTE_REMESSA = 12 WHERE SEQUENCIAL_PEDIDO = 81");
    // A cancelled invoice of order 81. Were it counted, the cargo value would be 6234.5 instead of
    // 1234.5.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, "
         "CODIGO_CLIENTE, VALOR_TOTAL, SITUACAO) VALUES (1003, 1, 81, 700, 10, 5000, 'C')");
    // A second valid invoice for order 82, so that its value has to be a sum: 0.25 + 0.75 = 1,
    // sent as "1" without decimals.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, "
         "CODIGO_CLIENTE, VALOR_TOTAL, SITUACAO) VALUES (1004, 1, 82, 700, 11, 0.75, 'I')");
    TF_IntegracaoMonitoramentoViagens& j = abre();
    gui::click(*j.btn_Envia);
    ASSERT_EQ(peer_.http().requestCount(), 1) << log().toStdString();
    const QByteArray& doc = peer_.http().lastRequest().body;
    EXPECT_EQ(textos(doc, "Identificador"), QStringList({"1", "11", "12"}));
    // The clean-up of names is partial: Ç becomes C while Ó stays. In the first send test Ã became
    // A, and the í of the company's name was kept.
    EXPECT_EQ(textos(doc, "Apelido"), QStringList({"Frigorífico Campinas", "MERCADO", "EMPÓRIO DA PRACA"}));
    EXPECT_EQ(textos(doc, "Endereco"), QStringList({"Rua A,10", "Rua do Centro,7", "Av. Brasil,500"}));
    EXPECT_EQ(textos(doc, "Cidade"), QStringList({"Campinas", "Curitiba", "Limeira"}));
    EXPECT_EQ(textos(doc, "ValorCarga"), QStringList({"1", "1234.5"}));
    EXPECT_EQ(textos(doc, "TipoCarga"), QStringList({"DIVERSOS", "DIVERSOS"}));
}

// Resolve finds the SMP and shows its status; Cancela empties it; then neither has anything to do.
TEST_F(MonitoramentoSMP, ResolveBuscaECancelaEsvaziaASMP)
{
    TF_IntegracaoMonitoramentoViagens& j = abre();
    // Without an SMP on the load the search stops at a message, and the peer must see no request.
    gui::click(*j.btnCorrige);
    EXPECT_TRUE(log().trimmed().endsWith("Romaneio não possui SMP, necessita ser enviado")) << log().toStdString();
    EXPECT_EQ(peer_.http().requestCount(), 0);

    gui::click(*j.btn_Envia);
    gui::click(*j.btnCorrige);
    EXPECT_EQ(peer_.http().lastRequest().header("SOAPAction"), "\"http://tempuri.org/ISMP/BuscaSMP\"");
    // Looks for the number as the end of some element's text, so the check does not depend on the
    // element's name.
    EXPECT_TRUE(peer_.http().lastRequest().body.contains("1234</"));
    EXPECT_TRUE(log().trimmed().endsWith("EM MONITORAMENTO")) << log().toStdString();

    cancela();
    EXPECT_EQ(peer_.http().lastRequest().header("SOAPAction"), "\"http://tempuri.org/ISMP/CancelaSMP\"");
    EXPECT_TRUE(log().trimmed().endsWith("Cancelamento SMP Concluído")) << log().toStdString();
    // Cancelling clears the identifier and the return code to null but sets the status to "0", so
    // the load does not go back to its never-sent state of "-".
    EXPECT_EQ(romaneio(), (QVariantList{"-", "0", -1}));
    // One row per call, in the order of the clicks. The cancel is logged as CancelamentoSMP
    // although its SOAP action is CancelaSMP.
    EXPECT_EQ(logs(), (QList<QVariantList>{{"InsereSMP INCLUSÃO", "700", "Integração Concluida"},
                                           {"BuscaSMP INCLUSÃO", "700", "Integração Concluida"},
                                           {"CancelamentoSMP INCLUSÃO", "700", "Integração Concluida"}}));
    // The load has no SMP any more, so even a confirmed cancel makes no call: the count stays at
    // the three of send, search and cancel.
    cancela();
    EXPECT_EQ(peer_.http().requestCount(), 3);
    EXPECT_TRUE(log().trimmed().endsWith("Romaneio não possui SMP, necessita ser enviado")) << log().toStdString();
}

// A send that fails leaves the load as it was, shows why and writes one row: a refusal in the
// answer (every error message in red, status 400), a fault (500), a token that is not a number
// (before any call).
struct FalhaEnvio {
    // Also the suffix of the generated test's name, so it has to be unique and limited to letters,
    // digits and underscores.
    const char* caso;
    // Runs on the fixture before the window opens, to script the peer or alter the seeded rows.
    std::function<void(MonitoramentoSMP&)> prepara;
    // Requests the peer should have seen: 0 when the failure comes before the call.
    int chamadas;
    // Complete log lines, compared whole and expected once, not fragments.
    QStringList linhas;
    // What the log row must say: "Cliente" when the service refuses the data, "Servidor" for a
    // fault or for an error raised before the call.
    const char* situacao;
};

const FalhaEnvio FalhasEnvio[] = {
    {"recusa",
     [](MonitoramentoSMP& t) {
         // Sent with the default HTTP status 200, so the refusal can only be read from the body:
         // two error messages and TransacaoOk false. Both messages must be shown, not just the
         // first.
         t.responde("<a:MensagensErro><b:RetornoMensagem><b:Codigo>12</b:Codigo><b:Mensagem>Placa sem rastreador"
                    "</b:Mensagem></b:RetornoMensagem><b:RetornoMensagem><b:Codigo>31</b:Codigo><b:Mensagem>CNPJ "
                    "inválido</b:Mensagem></b:RetornoMensagem></a:MensagensErro><a:TransacaoOk>false</a:TransacaoOk>");
     },
     1, {"Código: 12 - Mensagem: Placa sem rastreador", "Código: 31 - Mensagem: CNPJ inválido"},
     "Integração Pendente (Cliente)"},
    {"falha",
     [](MonitoramentoSMP& t) {
         // Built by hand because responde() wraps its text in a Response element, whereas a fault
         // stands directly in the SOAP body.
         t.peer_.http().answer(Caminho, support::PeerAnswer::text(
                                            R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
                                            R"(<s:Fault><faultcode>s:Client</faultcode><faultstring>Token expirado)"
                                            R"(</faultstring></s:Fault></s:Body></s:Envelope>)",
                                            500, "text/xml"));
     },
     1, {"Erro: SOAP fault s:Client: Token expirado"}, "Integração Pendente (Servidor)"},
    {"token", [](MonitoramentoSMP& t) { t.exec("UPDATE NORIX_MAT.INTEGRACAO_API SET TOKEN = 'abc'"); }, 0,
     {"Erro: 'abc' is not a valid integer value"}, "Integração Pendente (Servidor)"},
};

// The parameter is an index into FalhasEnvio.
class MonitoramentoSMPFalha : public MonitoramentoSMP, public ::testing::WithParamInterface<int> {};

TEST_P(MonitoramentoSMPFalha, EnvioQueFalhaNaoTocaORomaneioEGravaUmaLinha)
{
    const FalhaEnvio& c = FalhasEnvio[GetParam()];
    // Has to come before the click, as the answer or the changed token must be in place when the
    // send runs.
    c.prepara(*this);
    TF_IntegracaoMonitoramentoViagens& j = abre();
    gui::click(*j.btn_Envia);
    EXPECT_EQ(peer_.http().requestCount(), c.chamadas);
    // Split into lines so that count() compares whole lines; a message shown twice fails just as a
    // missing one does.
    const QStringList texto = log().split(u'\n', Qt::SkipEmptyParts);
    for (const QString& l : c.linhas)
        EXPECT_EQ(texto.count(l), 1) << log().toStdString();
    EXPECT_FALSE(log().contains("SMP Inserido"));
    EXPECT_FALSE(j.vViagemFaturada());
    // All three columns are still null, including the status, which a cancel would have left at
    // "0".
    EXPECT_EQ(romaneio(), (QVariantList{"-", "-", -1}));
    EXPECT_EQ(logs(), (QList<QVariantList>{{"InsereSMP INCLUSÃO", "700", c.situacao}}));
}

// Range leaves out its upper bound, so this runs indexes 0, 1 and 2. A case added to the table
// needs a higher bound, or it is never run.
INSTANTIATE_TEST_SUITE_P(Casos, MonitoramentoSMPFalha, ::testing::Range(0, 3),
                         [](const auto& info) { return std::string(FalhasEnvio[info.param].caso); });

// A cancel the service answers without cancelling leaves the load, the log and the screen as they
// were.
TEST_F(MonitoramentoSMP, CancelamentoNaoFeitoNaoMudaNada)
{
    // Sets the SMP directly instead of sending one, which keeps the request count at 1 and gives a
    // number and year that differ from the peer's usual 1234.
    exec("UPDATE NORIX_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = '55/2025', STATUS_MONITORAMENTO = '1', "
         "CODIGO_RETORNO_APISUL = 100");
    // The transaction is reported as fine and only SMPCancelada is false, so this shows that the
    // latter decides whether the load is cleared.
    responde("<a:MensagensErro/><a:TransacaoOk>true</a:TransacaoOk><a:SMPCancelada>false</a:SMPCancelada>", "CancelaSMP");
    abre();
    cancela();
    EXPECT_EQ(peer_.http().requestCount(), 1);
    EXPECT_TRUE(peer_.http().lastRequest().body.contains(">55</"));
    EXPECT_TRUE(peer_.http().lastRequest().body.contains(">2025</"));
    // The opening line of the cancel is also the last one: no success or error text follows it.
    EXPECT_TRUE(log().trimmed().endsWith("Cancelando Romaneio:700")) << log().toStdString();
    EXPECT_EQ(romaneio(), (QVariantList{"55/2025", "1", 100}));
    EXPECT_TRUE(logs().isEmpty());
}

// A search the service fails is shown and logged once: the button's run ends with it.
TEST_F(MonitoramentoSMP, BuscaQueFalhaGravaUmaLinha)
{
    exec("UPDATE NORIX_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = '55/2025', STATUS_MONITORAMENTO = '1'");
    // An HTML page with status 502 stands for a failure in front of the service, where there is no
    // SOAP fault to read.
    peer_.http().answer(Caminho, support::PeerAnswer::text("<html>proxy</html>", 502, "text/html"));
    TF_IntegracaoMonitoramentoViagens& j = abre();
    gui::click(*j.btnCorrige);
    const QStringList texto = log().split(u'\n', Qt::SkipEmptyParts);
    // Filters by fragment, since the rest of the error text is not fixed here; the point is that
    // one error line appears and not two.
    EXPECT_EQ(texto.filter("Erro: ").size(), 1) << log().toStdString();
    EXPECT_EQ(logs(), (QList<QVariantList>{{"BuscaSMP INCLUSÃO", "700", "Integração Pendente (Servidor)"}}));
    // The SMP stays on the load after a failed search. The -1 is only the return code that the
    // update above left null.
    EXPECT_EQ(romaneio(), (QVariantList{"55/2025", "1", -1}));
}

// The manager hands a layout-A load to the window unshown; the SMP is put and the run closes green.
TEST_F(MonitoramentoSMP, GerenciadorPoeASMPDoRomaneio)
{
    // The electronic invoices take the same ids as the outgoing ones, 1001 and 1002, which lets
    // the update below link the two tables by copying the key.
    for (const char* n : {"1001", "1002"})
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO, SERIE, "
             "VALOR_TOTAL, UF_DEST) VALUES (:N, 1, 'A', :N, '1', 10, 'SP')",
             {n});
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = SEQUENCIAL_NOTA_SAIDA");
    const QString logGerenciador = freight_test::LogDaEntregaAoMonitoramento(user);
    EXPECT_TRUE(logGerenciador.contains("SMP Inserido")) << logGerenciador.toStdString();
    EXPECT_TRUE(logGerenciador.trimmed().endsWith("Envio da Integração Concluída!")) << logGerenciador.toStdString();
    // Index 1 is the monitoring status in the row that romaneio() returns.
    EXPECT_EQ(romaneio().value(1), "1");
}

// The demo's layout-A company from the host: its load's SMP put by Envia and found by Resolve,
// read back after the window closed.
class MonitoramentoSMPHost : public gui::GuiTest {};

TEST_F(MonitoramentoSMPHost, DemoPoeEBuscaASMPDoRomaneio)
{
    // Declared before the session so that it is destroyed after it: the directory and its database
    // file are removed once the session is gone.
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    opcoes.company = 67;
    auto session = host::openDemoDatabase(opcoes.database);
    host::DemoMonitoramento servicos(*session);
    QString log;
    // Registered before the run because the window is modal and the call returns only after it
    // closes. The log is copied inside the handler, while the form still exists, and the returned
    // result closes the window.
    user.onModal("TF_IntegracaoMonitoramentoViagens", [&](ui::TForm& f) {
        auto& j = static_cast<TF_IntegracaoMonitoramentoViagens&>(f);
        gui::click(*j.btn_Envia);
        gui::click(*j.btnCorrige);
        log = j.memoRetorno->PlainText();
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runMonitoringWindow(db::embeddedConnection(*session), opcoes, 9867, out, err), 0) << erros.toStdString();
    user.verify();
    EXPECT_TRUE(log.trimmed().endsWith("EM MONITORAMENTO")) << log.toStdString();
    // Read through the session opened at the start, so it shows what the run left in the database
    // and not the window's own state.
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_INTEGRACAO_APISUL, STATUS_MONITORAMENTO, CODIGO_RETORNO_APISUL "
                                        "FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9867"),
              (QList<QVariantList>{{"1234/" + QString::number(QDate::currentDate().year()), "1", 100}}));
    EXPECT_EQ(support::rowsOf(*session, "SELECT IDENTIFICADOR, SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG "
                                        "ORDER BY ID_INTEGRACAO_LOG"),
              (QList<QVariantList>{{"InsereSMP INCLUSÃO", "Integração Concluida"},
                                   {"BuscaSMP INCLUSÃO", "Integração Concluida"}}));
}

} // namespace
