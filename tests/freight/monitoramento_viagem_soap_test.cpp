// A load of layout R sent as a trip to the SOAP trip service and cancelled again, against the local
// peer that plays the service: what reaches the wire, what the load row keeps (read back through
// the test's own session), the copies, and every refusal before the call. Load 700 of company 1:
// customer 10's order 81 without a delivery place and its order 82 at place 2 (two deliveries of
// one customer), customer 11's order 83 without representative; one NF-e each, in situation "I".
#include "bindings/Bindings.h"
#include "freight/monitoring/U_IntegracaoMonitoramento.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <ctime>

namespace {

namespace M = U_IntegracaoMonitoramento;
using support::RavexPeer;

const QString Senha = QStringLiteral("s3nh@-da-viagem");

class ViagemSOAP : public gui::GuiTest {
public:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        // The plant's clock: three hours behind UTC, so that a local time labelled UTC shows.
        fuso_ = qgetenv("TZ");
        qputenv("TZ", "BRT3");
        tzset();
        bindings::RegisterAll();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        peer_.viagens().credenciais(QStringLiteral("norix"), Senha);
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (1, 'Campinas', 'SP', 3509502)");
        exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE, LOGRADOURO) VALUES ('13000-000', 1, 'Rua A')");
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CEP, CIDADE) "
             "VALUES (1, 'Frigorífico Campinas', '12345678000195', 'SP', '13000-000', 'Campinas')");
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, "
             "WEB_SERVICE_URL, WEB_SERVICE_USUARIO, WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO, TEMPERATURA_MINIMA, "
             "TEMPERATURA_MAXIMA, TIPO_MONITORAMENTO) VALUES (1, 1, 'R', :U, 'norix', :S, 'CANC-9', -18, -12, 'FRIO')",
             {peer_.urlViagens().toString(), Senha});
        exec("INSERT INTO NORIX_FIN.REGIAO_VENDA (SEQUENCIAL_REGIAO_VENDA, NOME) VALUES (4, 'Interior SP')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, FONE) VALUES (501, 'João Motorista', '19 99999-0000')");
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) "
             "VALUES (1, 31, 'João Motorista', 501)");
        exec("INSERT INTO NORIX_PEC.PESAGEM (ID_PESAGEM, CODIGO_EMPRESA, PESO_BRUTO) VALUES (77, 1, 18250.5)");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_REGIAO_VENDA, CODIGO_MOTORISTA, "
             "PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA, ID_PESAGEM) VALUES (700, 1, 4, 31, 'ABC1D23', 991, 77)");
        exec("INSERT INTO NORIX_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, FONE, E_MAIL) "
             "VALUES (5, 'Representações Oeste', '19 3333-0000', 'oeste@example.invalid')");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, LATITUDE, "
             "LONGITUDE) VALUES (10, 'Açougue São João', '11222333000181', 'Rua B', '12', 'Centro', 'Sumaré', '-22.82', '-47,27')");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE) "
             "VALUES (11, 'Mercado Batel', '22333444000190', 'Rua C', '7', 'Batel', 'Curitiba')");
        exec("INSERT INTO NORIX_VEN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, CODIGO_LOCAL, ENDERECO, NUMERO, "
             "BAIRRO, CIDADE) VALUES (2, 10, 'LJ-02', 'Av. D', '400', 'Jardim', 'Hortolândia')");
        // Order 82 is loaded first: its delivery comes first.
        pedido(81, 10, 2, "NULL", 5, "TO_DATE('2026-12-19 10:00', 'YYYY-MM-DD HH24:MI')");
        pedido(82, 10, 1, "2", 5, "NULL");
        pedido(83, 11, 3, "NULL", 0, "NULL");
        nota(1001, 81, 98621, 1234.5);
        nota(1002, 82, 98622, 0.25);
        nota(1003, 83, 98623, 0.04);
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET VALOR_TOTAL = 1234.56 WHERE SEQUENCIAL_NOTA_SAIDA = 1001");
        exec("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (1, 'KG')");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) "
             "VALUES (300, 'P-10', 'Alcatra', 1)");
        exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (1, 1001, 300, 12, 18.5, 0.25)");
        // The item's batch: produced on the 18th at 06:00 local time, no expiry date.
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "QUANTIDADE_PESO, QUANTIDADE_FATURAR) VALUES (1, 81, 300, 12, 18.5, 12)");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, PESO) VALUES (1, 1, 18.5)");
        exec("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, DATA_PRODUCAO, TARA_TOTAL) "
             "VALUES (1, 1, TO_DATE('2026-12-18 06:00', 'YYYY-MM-DD HH24:MI'), 1.5)");
    }
    void TearDown() override
    {
        qunsetenv("NORIX_INTEGRACAO_CA");
        qunsetenv("NORIX_HTTP_TIMEOUT_MS");
        database_.reset();
        session_.reset();
        if (fuso_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", fuso_);
        tzset();
        gui::GuiTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    void pedido(int numero, int cliente, int ordem, const char* local, int representante, const char* entrega)
    {
        exec(QStringLiteral("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, "
                            "CODIGO_CLIENTE, ORDEM_CARREGAMENTO, SEQUENCIAL_LOCAL_ENTREGA, CODIGO_REPRESENTANTE, DATA_ENTREGA) "
                            "VALUES (%1, 1, 700, %2, %3, %4, %5, %6)")
                 .arg(numero)
                 .arg(cliente)
                 .arg(ordem)
                 .arg(QLatin1String(local))
                 .arg(representante ? QString::number(representante) : QStringLiteral("NULL"))
                 .arg(QLatin1String(entrega)));
    }
    void nota(int sequencial, int pedido, int numero, double valor)
    {
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, "
             "NOTA_SAIDA, SERIE, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO, SITUACAO, DATA_SAIDA) "
             "VALUES (:S, 1, :P, 700, :N, '1', :V, 10, 9, 'I', TO_DATE('2026-12-18 17:00', 'YYYY-MM-DD HH24:MI'))",
             {sequencial, pedido, numero, valor});
    }
    QVariantList romaneio(int numero = 700)
    {
        return support::rowsOf(*session_,
                               "SELECT NVL(STATUS_MONITORAMENTO, '-'), NVL(PROTOCOLO_ENVIO_MONI, -1), "
                               "NVL2(DATA_ENVIO_MONITORAMENTO, 'data', '-'), NVL(USUARIO_ENVIO_MONITORAMENTO, '-'), "
                               "NVL(XML_ENVIO_MONITORAMENTO, '-'), NVL(XML_RETORNO_MONITORAMENTO, '-'), "
                               "NVL2(DATA_CANCELAMENTO_MONI, 'data', '-'), NVL(USUARIO_CANCELAMENTO_MONI, '-') "
                               "FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                               {numero})
            .value(0);
    }

    struct Envio {
        bool tratado = false;
        QString xmlEnvio, xmlRetorno, mensagem;
        qint32 codigo = 0;
    };
    Envio envia(double romaneio = 700)
    {
        Envio e;
        e.tratado = M::EnviaViagemMonitoramento(e.xmlEnvio, e.xmlRetorno, e.codigo, e.mensagem, true, romaneio, 1);
        return e;
    }
    QByteArray ultimoPedido() { return peer_.http().lastRequest().body; }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    support::MonitoramentoPeer peer_;
    QByteArray fuso_;
};

// The texts of every element of that local name in a document, in document order.
QStringList textos(const QString& doc, const QString& nome)
{
    QStringList r;
    QXmlStreamReader x(doc);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == nome)
            r << x.readElementText(QXmlStreamReader::IncludeChildElements);
    return r;
}

// The local names of the children of the first element of that name.
QStringList filhos(const QString& doc, const QString& nome)
{
    QStringList r;
    QXmlStreamReader x(doc);
    while (!x.atEnd() && !(x.readNext() == QXmlStreamReader::StartElement && x.name() == nome)) {
    }
    int profundidade = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement && ++profundidade == 1)
            r << x.name().toString();
        else if (t == QXmlStreamReader::EndElement && profundidade-- == 0)
            break;
    }
    return r;
}

// The trip with its three deliveries: each invoice once, the totals with one decimal, the dates
// as true UTC, the trip's id, state, date, user and both copies on the load, the password only on
// the wire.
TEST_F(ViagemSOAP, EnvioAceitoGravaAViagemNoRomaneio)
{
    const Envio e = envia();
    ASSERT_TRUE(e.tratado);
    EXPECT_EQ(e.codigo, RavexPeer::PrimeiraViagem) << e.mensagem.toStdString();
    EXPECT_EQ(e.mensagem, QStringLiteral("5001 - Viagem importada com sucesso"));

    const QString fio = QString::fromUtf8(ultimoPedido());
    EXPECT_EQ(peer_.http().lastRequest().header("SOAPAction"), "\"http://sivirafull.invalid/sivirafull/Service.asmx/ImportarViagem\"");
    EXPECT_EQ(textos(fio, "Senha"), QStringList{Senha});
    EXPECT_EQ(textos(fio, "Numero"), (QStringList{"98622", "98621", "98623"}));   // each invoice once
    EXPECT_EQ(textos(fio, "Codigo").mid(0, 1), QStringList{"LJ-02"});
    EXPECT_EQ(textos(fio, "Latitude"), (QStringList{"0", "-22.82", "0"}));
    EXPECT_EQ(textos(fio, "Longitude").value(1), "-47.27");
    EXPECT_EQ(textos(fio, "NomeVendedor"), (QStringList{"Representações Oeste", "Representações Oeste", ""}));
    // The trip's value, then each delivery's and its invoice's: 0.25, 1234.56 and 0.04 with one
    // decimal, 1234.85 in all.
    EXPECT_EQ(textos(fio, "Valor"), (QStringList{"1234.9", "0.3", "0.25", "1234.6", "1234.56", "0", "0.04"}));
    EXPECT_EQ(textos(fio, "Peso").value(0), "18250.5");
    // 10:00 at the plant is 13:00 UTC; a batch without expiry goes as nil, its production date as UTC.
    EXPECT_EQ(textos(fio, "EstimativaInicio").value(0), "2026-12-19T13:00:00Z");
    EXPECT_TRUE(fio.contains("<ValidoAte i:nil=\"true\"/>")) << fio.toStdString();
    EXPECT_EQ(textos(fio, "FabricadoEm"), QStringList{"2026-12-18T09:00:00Z"});
    EXPECT_EQ(textos(fio, "PesoTotalBruto"), QStringList{"20"});   // the batch's tare and weight

    const QVariantList r = romaneio();
    EXPECT_EQ(r.mid(0, 4), (QVariantList{"A", RavexPeer::PrimeiraViagem, "data", "NORIX_DEMO"}));
    EXPECT_EQ(r.value(4).toString(), e.xmlEnvio);
    EXPECT_EQ(r.value(5).toString(), e.xmlRetorno);
    EXPECT_FALSE(e.xmlEnvio.contains(Senha));
    EXPECT_EQ(textos(e.xmlEnvio, "Senha"), QStringList{M::MascaraSenha});
    EXPECT_EQ(textos(e.xmlEnvio, "Login"), QStringList{"norix"});
}

// The request copy holds every member of the trip, delivery, invoice and item in declaration
// order, set or not; the answer copy names its object after the operation.
TEST_F(ViagemSOAP, CopiasTrazemTodosOsMembros)
{
    const Envio e = envia();
    ASSERT_GT(e.codigo, 0) << e.mensagem.toStdString();
    EXPECT_EQ(filhos(e.xmlEnvio, "Viagem"),
              (QStringList{"Identificador", "EstimativaInicio", "EstimativaFim", "IdCliente", "IdEmbarcador", "IdUnidade",
                           "CNPJUnidade", "IdCooperativa", "IdTransportadora", "CodigoOrigem", "Origem", "CodigoDestino",
                           "Destino", "TemperaturaMinima", "TemperaturaMaxima", "Produto", "Observacoes", "Motorista",
                           "Placa", "FoneMotorista", "Tipo", "Peso", "Valor", "Cubagem", "ViagemPrioritaria", "Entregas",
                           "NumeroOrdemCarregamento", "QtdCaixas", "PossuiOrdemEspecial", "InicioCarregamento",
                           "FimCarregamento", "InicioPreFrio"}));
    EXPECT_EQ(filhos(e.xmlEnvio, "Entregas"), (QStringList{"Entrega", "Entrega", "Entrega"}));
    EXPECT_EQ(filhos(e.xmlEnvio, "Entrega").size(), 21);
    EXPECT_EQ(filhos(e.xmlEnvio, "NotaFiscal").size(), 37);
    EXPECT_EQ(filhos(e.xmlEnvio, "Item").size(), 15);
    // Unset members: empty, 0 or False; dates in the plant's own time.
    for (const auto& [membro, valor] : {std::pair{"NumeroOrdemCarregamento", ""}, {"QtdCaixas", "0"},
                                        {"PossuiOrdemEspecial", "False"}, {"InicioCarregamento", ""},
                                        {"EstimativaInicio", "2026-12-19 10:00:00"}, {"TemperaturaMinima", "-18"},
                                        {"CodigoOrigem", "3509502"}, {"Motorista", "João Motorista"}}) {
        SCOPED_TRACE(membro);
        EXPECT_EQ(textos(e.xmlEnvio, QString::fromUtf8(membro)).value(0), QString::fromUtf8(valor));
    }

    QXmlStreamReader x(e.xmlRetorno);
    QStringList caminho;
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement)
            caminho << x.qualifiedName().toString() + u'@' + x.namespaceUri().toString();
    const QString url = peer_.urlViagens().toString();
    EXPECT_EQ(caminho, (QStringList{"soap:Envelope@http://schemas.xmlsoap.org/soap/envelope/",
                                    "soap:Body@http://schemas.xmlsoap.org/soap/envelope/",
                                    "ImportarViagemResponse@" + url, "ImportarViagemResponse@" + url, "Id@" + url,
                                    "Mensagem@" + url, "Identificador@" + url}));
    EXPECT_EQ(textos(e.xmlRetorno, "Id"), QStringList{"5001"});
    EXPECT_EQ(textos(e.xmlRetorno, "Identificador"), QStringList{"700"});
    EXPECT_EQ(textos(e.xmlEnvio, "Login").size(), 1);
}

// Totals of at most four decimals, exact, with one decimal and a tie away from zero.
TEST(TotalViagem, UmaCasaDecimal)
{
    const std::vector<std::pair<std::vector<double>, QString>> casos{
        {{1234.56}, "1234.6"}, {{0.25}, "0.3"}, {{0.04}, "0.0"}, {{}, "0.0"}, {{0.1, 0.2, 0.05}, "0.4"},
        {{-0.25}, "-0.3"}, {{1e9, 0.05}, "1000000000.1"}};
    for (const auto& [parcelas, esperado] : casos) {
        M::Total t;
        for (double p : parcelas)
            t.soma(p);
        EXPECT_EQ(t.texto(), esperado);
    }
}

// The workstation's number format is never touched, and the wire's numbers never follow it.
TEST_F(ViagemSOAP, FormatoNumericoDaEstacaoIntocado)
{
    for (const QChar separador : {QLatin1Char(','), QLatin1Char('.')}) {
        core::formatSettings().decimalSeparator = separador;
        exec("UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL");
        const Envio e = envia();
        EXPECT_GT(e.codigo, 0) << e.mensagem.toStdString();
        EXPECT_EQ(core::formatSettings().decimalSeparator, separador);
        EXPECT_EQ(textos(QString::fromUtf8(ultimoPedido()), "Valor").value(0), "1234.9") << e.mensagem.toStdString();
    }
    core::formatSettings().decimalSeparator = QLatin1Char(',');
}

// Answers that are no success: a refusal keeps the copies and leaves the load pending; a fault, a
// hang past the time-out or a closed connection write nothing.
TEST_F(ViagemSOAP, RespostasSemSucesso)
{
    struct Caso {
        const char* nome;
        support::PeerAnswer resposta;
        qint32 codigo;
        QString mensagem;   // its beginning
        QString status;
    };
    const std::vector<Caso> casos{
        {"recusa", RavexPeer::resposta("ImportarViagem", -7, "Placa não cadastrada"), -7, "-7 - Placa não cadastrada", "P"},
        {"falha", RavexPeer::falha("Object reference not set"), -1,
         "Falha no envio do XML. Erro: SOAP fault soap:Server: Object reference not set", "-"},
        {"trava", support::PeerAnswer::slow(3000, RavexPeer::resposta("ImportarViagem", 1, "tarde")), -1,
         "Falha no envio do XML. Erro: SOAP call http://sivirafull.invalid/sivirafull/Service.asmx/ImportarViagem failed: "
         "Tempo esgotado (400 ms)", "-"},
        {"desliga", [] { support::PeerAnswer a; a.hangUp = true; return a; }(), -1, "Falha no envio do XML. Erro: ", "-"},
    };
    qputenv("NORIX_HTTP_TIMEOUT_MS", "400");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        peer_.http().answer(RavexPeer::Caminho, c.resposta);
        const Envio e = envia();
        EXPECT_EQ(e.codigo, c.codigo);
        EXPECT_TRUE(e.mensagem.startsWith(c.mensagem)) << e.mensagem.toStdString();
        const QVariantList r = romaneio();
        EXPECT_EQ(r.mid(0, 4), (QVariantList{c.status, -1, "-", "-"}));
        EXPECT_EQ(r.value(5).toString() != u"-", c.status == u"P");
        exec("UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL, XML_ENVIO_MONITORAMENTO = NULL, "
             "XML_RETORNO_MONITORAMENTO = NULL");
    }
}

// Refused before the call, nothing on the wire and the load as it was: settings that do not
// allow it, a load that is not there, an invoice of more items than the service numbers.
TEST_F(ViagemSOAP, RecusasAntesDaChamada)
{
    struct Caso {
        const char* preparo;
        bool tratado;
        QString mensagem;
        double romaneio = 700;
    };
    const std::vector<Caso> casos{
        {"UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 0", false, ""},
        {"UPDATE NORIX_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'r'", false, ""},
        {"UPDATE NORIX_VEN.PARAMETROS SET WEB_SERVICE_URL = NULL", true, "URL do webservice não está parametrizado!"},
        {"UPDATE NORIX_VEN.PARAMETROS SET WEB_SERVICE_USUARIO = NULL", true, "O Usuário do webservice não está parametrizado!"},
        {"UPDATE NORIX_VEN.PARAMETROS SET WEB_SERVICE_SENHA = NULL", true, "A Senha do webservice não está parametrizado!"},
        {"UPDATE NORIX_VEN.PARAMETROS SET WEB_SERVICE_URL = REPLACE(WEB_SERVICE_URL, 'https:', 'http:')", true,
         "O webservice de monitoramento só é chamado por https: http://127.0.0.1"},
        {"UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1", true,
         "Falha no envio do XML. Erro: Romaneio 699 não encontrado.", 699},
        {"UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C'", true,
         "Falha no envio do XML. Erro: O romaneio 700 não tem notas fiscais emitidas para o monitoramento."},
        {"256 itens", true, "Falha no envio do XML. Erro: A nota fiscal 98623 tem mais de 255 itens"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.preparo);
        // Undone after the case.
        if (QByteArray(c.preparo) == "256 itens")
            for (int i = 1; i <= 256; ++i)
                session_->execute("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, "
                                  "SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO) "
                                  "VALUES (:I, 1003, 300, 1, 1, 1)",
                                  {10 + i});
        else
            session_->execute(QString::fromLatin1(c.preparo));
        const Envio e = envia(c.romaneio);
        EXPECT_EQ(e.tratado, c.tratado);
        EXPECT_EQ(e.codigo, -1);
        if (c.mensagem.isEmpty())
            EXPECT_TRUE(e.mensagem.isEmpty()) << e.mensagem.toStdString();
        else
            EXPECT_TRUE(e.mensagem.startsWith(c.mensagem)) << e.mensagem.toStdString();
        EXPECT_EQ(peer_.http().requestCount(), 0);
        EXPECT_EQ(romaneio().value(0), "-");
        session_->rollback();
    }
}

// A trip put at the service is cancelled there and the load marked "C"; a cancellation the
// service refuses, or one that cannot name its trip or load, leaves the load as it was.
TEST_F(ViagemSOAP, CancelamentoDaViagem)
{
    ASSERT_EQ(envia().codigo, RavexPeer::PrimeiraViagem);
    struct Caso {
        qint32 protocolo;
        QString romaneio;
        qint32 codigo;
        QString mensagem;
        bool chamou;
    };
    const std::vector<Caso> casos{
        {0, "700", -1, "O romaneio 700 não tem o protocolo da viagem no monitoramento.", false},
        {RavexPeer::PrimeiraViagem, "70O", -1, "Romaneio inválido para o cancelamento da viagem: \"70O\".", false},
        {4711, "700", -2, "-2 - Viagem 4711 não encontrada", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        peer_.http().clearRequests();
        QString mensagem, xml;
        qint32 codigo = 0;
        EXPECT_TRUE(M::CancelaViagemMonitoramento(c.protocolo, c.romaneio, QString(), mensagem, true, codigo, xml, 1));
        EXPECT_EQ(codigo, c.codigo);
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_EQ(peer_.http().requestCount(), c.chamou ? 1 : 0);
        EXPECT_EQ(romaneio().value(0), "A");
    }
    QString mensagem, xml;
    qint32 codigo = 0;
    ASSERT_TRUE(M::CancelaViagemMonitoramento(RavexPeer::PrimeiraViagem, "700", QString(), mensagem, true, codigo, xml, 1));
    EXPECT_EQ(mensagem, "5001 - Viagem cancelada");
    const QString fio = QString::fromUtf8(ultimoPedido());
    EXPECT_EQ(peer_.http().lastRequest().header("SOAPAction"), "\"http://sivirafull.invalid/sivirafull/Service.asmx/CancelarViagem\"");
    EXPECT_EQ(textos(fio, "Anomalia"), QStringList{"CANC-9"});
    EXPECT_EQ(textos(fio, "IdViagem"), QStringList{"5001"});
    EXPECT_EQ(filhos(xml, "CancelarViagemResponse"), QStringList{"CancelarViagemResponse"});
    const QVariantList r = romaneio();
    EXPECT_EQ(r.value(0), "C");
    EXPECT_EQ(r.mid(6, 2), (QVariantList{"data", "NORIX_DEMO"}));
}

} // namespace
