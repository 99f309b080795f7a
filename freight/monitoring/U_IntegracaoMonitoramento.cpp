/*
 * Reports a freight load to an outside trip-monitoring SOAP service, cancels such a trip, and
 * records the outcome on the load's row. A call first reads the company's settings and stops there
 * if monitoring is off or a setting is refused. Sending then builds a tree of trip, deliveries,
 * invoices and items from nested queries, renders a readable XML copy with the password masked,
 * calls the port and stores the answer. Positive answer codes count as accepted throughout. The
 * XML copies are walked generically from the type descriptors of the SOAP objects, apart from the
 * call that sends them.
 */
#include "freight/monitoring/U_IntegracaoMonitoramento.h"

#include "bindings/ravex/Ports.h"
#include "framework/Componentes.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/TComponent.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/Transaction.h"
#include "platform/soap/HttpTransport.h"
#include "platform/soap/SoapError.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"

#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace U_IntegracaoMonitoramento {

namespace {

namespace ws = bindings::ravex;

// One row per company is expected. leParametros treats a missing row as monitoring switched off.
const QString SqlParametrosMonitoramento = QStringLiteral(R"(SELECT UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, WEB_SERVICE_URL,
       WEB_SERVICE_USUARIO, WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)");

// The load with its company, the company's city, its sales region, driver and weighing. Only the
// load and its company's settings must exist: a load without region or driver is still a trip.
const QString SqlViagem = QStringLiteral(R"(SELECT R.SEQUENCIAL_ROMANEIO, E.CGC, R.SEQUENCIAL_TRANSPORTADORA,
       CD.CODIGO_IBGE CODIGO_MUNICIPIO_IBGE, RV.SEQUENCIAL_REGIAO_VENDA, RV.NOME NOME_REGIAO,
       PR.TEMPERATURA_MINIMA, PR.TEMPERATURA_MAXIMA, PR.TIPO_MONITORAMENTO, F.NOME MOTORISTA, ET.FONE FONE_MOTORISTA,
       R.PLACA_VEICULO, PS.PESO_BRUTO
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
 INNER JOIN NORIX_VEN.PARAMETROS PR ON (PR.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
  LEFT JOIN NORIX_FIN.CEP CE ON (CE.CEP = E.CEP)
  LEFT JOIN NORIX_FIN.CIDADE CD ON (CD.CODIGO_CIDADE = CE.CODIGO_CIDADE)
  LEFT JOIN NORIX_FIN.REGIAO_VENDA RV ON (RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA)
  LEFT JOIN NORIX_RH.FUNCIONARIO F ON (F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA)
  LEFT JOIN NORIX_VEN.ENTIDADE ET ON (ET.ID_ENTIDADE = F.ID_ENTIDADE)
  LEFT JOIN NORIX_PEC.PESAGEM PS ON (PS.ID_PESAGEM = R.ID_PESAGEM)
 WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// The invoices the trip carries: those in situation "I" that left with the load or, for a
// transshipment master, with its transshipped loads. Deliveries and invoices read the same rows,
// grouped by the order's delivery place or, without one, by its customer ("C" and the code), so
// that every invoice is in exactly one delivery.
const QString SqlNotasDe = QStringLiteral(R"(
  FROM NORIX_MAT.NOTA_SAIDA NS
 INNER JOIN NORIX_VEN.PEDIDO PD ON (PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_FIN.CLIENTE CL ON (CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE)
  LEFT JOIN NORIX_VEN.LOCAL_ENTREGA LE ON (LE.SEQUENCIAL_LOCAL_ENTREGA = PD.SEQUENCIAL_LOCAL_ENTREGA))");
// An ordinary load contributes its own invoices through the first branch. A load flagged with
// POSSUI_ROMANEIO_TRANSBORDO is skipped there and contributes those of the loads naming it as
// master with TRANSBORDO_CARGA = 1. The text ends inside an open WHERE, so a user can append
// further AND conditions, as SqlNotasEntrega does.
const QString SqlNotasOnde = QStringLiteral(R"(
 WHERE NS.SITUACAO = 'I'
   AND NS.SEQUENCIAL_ROMANEIO IN (SELECT R.SEQUENCIAL_ROMANEIO
                                    FROM NORIX_VEN.ROMANEIO R
                                   WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
                                     AND NVL(R.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0
                                  UNION
                                  SELECT T.SEQUENCIAL_ROMANEIO
                                    FROM NORIX_VEN.ROMANEIO T
                                   WHERE T.SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO
                                     AND T.TRANSBORDO_CARGA = 1))");
// The 'C' keeps the two kinds of key apart: delivery place 12 gives "12", while customer 12
// without a place gives "C12". The same expression selects, groups and later filters by :GRUPO, so
// a change here has to reach all three uses together or invoices would drop out of their delivery.
const QString SqlGrupoEntrega =
    QStringLiteral(R"(NVL(TO_CHAR(PD.SEQUENCIAL_LOCAL_ENTREGA), 'C' || TO_CHAR(PD.CODIGO_CLIENTE)))");

// Only the group key is grouped, so every other column goes through MAX to yield one value per
// delivery. Address, code and coordinates switch together between customer and delivery place on
// the same NULL test. ORDER BY 2, 1 sorts by loading order first and by the group key on ties,
// which keeps the list stable.
const QString SqlEntregas = QStringLiteral(R"(SELECT )") + SqlGrupoEntrega + QStringLiteral(R"( GRUPO, MAX(PD.ORDEM_CARREGAMENTO) SEQUENCIA,
       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.CGC ELSE LE.CODIGO_LOCAL END) CODIGO,
       MAX(CL.RAZAO_SOCIAL) REFERENCIA,
       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.LATITUDE ELSE LE.LATITUDE END) LATITUDE,
       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.LONGITUDE ELSE LE.LONGITUDE END) LONGITUDE,
       MAX(NVL(PD.DATA_ENTREGA, NS.DATA_SAIDA)) ESTIMATIVA,
       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.ENDERECO || ' ' || CL.NUMERO
                ELSE LE.ENDERECO || ' ' || LE.NUMERO END) ENDERECO,
       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.BAIRRO ELSE LE.BAIRRO END) BAIRRO,
       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.CIDADE ELSE LE.CIDADE END) CIDADE)")
                              + SqlNotasDe + SqlNotasOnde + QStringLiteral(R"(
 GROUP BY )") + SqlGrupoEntrega + QStringLiteral(R"(
 ORDER BY 2, 1)");

// An order without representative keeps its invoices on the trip: the seller is only shown.
const QString SqlNotasEntrega = QStringLiteral(R"(SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA, NS.SERIE, PD.ORDEM_CARREGAMENTO,
       CL.RAZAO_SOCIAL, NVL(PD.DATA_ENTREGA, NS.DATA_SAIDA) ESTIMATIVA, NS.PESO_BRUTO, NS.PESO_LIQUIDO,
       NS.VALOR_TOTAL, NS.OBSERVACOES_CORPO || ' ' || NS.OBSERVACOES_ADICIONAIS OBSERVACOES, PD.CODIGO_REPRESENTANTE,
       RP.RAZAO_SOCIAL NOME_VENDEDOR, RP.FONE FONE_VENDEDOR, RP.E_MAIL EMAIL_VENDEDOR)")
                                  + SqlNotasDe + QStringLiteral(R"(
  LEFT JOIN NORIX_FIN.REPRESENTANTE RP ON (RP.CODIGO_REPRESENTANTE = PD.CODIGO_REPRESENTANTE))")
                                  + SqlNotasOnde + QStringLiteral(R"(
   AND )") + SqlGrupoEntrega + QStringLiteral(R"( = :GRUPO
 ORDER BY PD.ORDEM_CARREGAMENTO, NS.NOTA_SAIDA, NS.SEQUENCIAL_NOTA_SAIDA)");

// The invoice's items with what the order's batches say of each product: production and expiry,
// batch weights and tares. The gross weight shipped is summed over the order's items apart from
// the batches, so that an item of several batches counts once.
const QString SqlItensNota = QStringLiteral(R"(SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO, UM.DESCRICAO UNIDADE, ISP.QUANTIDADE,
       ISP.VALOR_UNITARIO, ISP.PESO, LT.PESO PESO_LOTES, EX.PESO_BRUTO_EXPEDIDO, LT.TARA1, LT.TARA2,
       LT.DATA_PRODUCAO, LT.DATA_VALIDADE, TRUNC(LT.DATA_VALIDADE - SYSDATE) DIAS_VALIDADE
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO ISP
 INNER JOIN NORIX_MAT.NOTA_SAIDA NS ON (NS.SEQUENCIAL_NOTA_SAIDA = ISP.SEQUENCIAL_NOTA_SAIDA)
 INNER JOIN NORIX_VEN.PRODUTO PR ON (PR.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO)
 INNER JOIN NORIX_MAT.UNIDADE_MEDIDA UM ON (UM.CODIGO_UNIDADE_MEDIDA = NVL(ISP.CODIGO_UNIDADE_MEDIDA, PR.CODIGO_UNIDADE_MEDIDA))
  LEFT JOIN (SELECT IP.SEQUENCIAL_PRODUTO, MIN(L.DATA_PRODUCAO) DATA_PRODUCAO, MIN(L.DATA_VALIDADE) DATA_VALIDADE,
                    SUM(NVL(IPL.PESO, 0)) PESO, SUM(L.TARA_TOTAL) TARA1,
                    SUM(NVL(L.QUANTIDADE, 0) * NVL(P.EMBALAGEM_INDIVIDUAL, 0) + NVL(E.PESO, 0)
                        + NVL(P.EMBALAGEM_COLETIVA, 0)) TARA2
               FROM NORIX_VEN.ITEM_PEDIDO IP
              INNER JOIN NORIX_VEN.PRODUTO P ON (P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO)
               LEFT JOIN NORIX_VEN.EMBALAGEM E ON (E.ID_EMBALAGEM = P.ID_EMBALAGEM)
               LEFT JOIN NORIX_VEN.ITEM_PEDIDO_LOTE IPL ON (IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO)
               LEFT JOIN NORIX_PCP.LOTE_ENTRADA L ON (L.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE)
              WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
              GROUP BY IP.SEQUENCIAL_PRODUTO) LT ON (LT.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO)
  LEFT JOIN (SELECT IP.SEQUENCIAL_PRODUTO,
                    SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN IP.QUANTIDADE_PESO_BRUTO
                             ELSE NVL(IP.QUANTIDADE_PESO, 0)
                                  + CASE WHEN P.TIPO_CLASSIFICACAO = 'CCO' THEN 0
                                         ELSE (NVL(P.EMBALAGEM_INDIVIDUAL, 0) * NVL(P.QUANTIDADE_EMBALAGEM, 0)
                                               + NVL(E.PESO, 0) + NVL(P.TARA_PRODUCAO, 0)) * IP.QUANTIDADE_FATURAR END
                        END) PESO_BRUTO_EXPEDIDO
               FROM NORIX_VEN.ITEM_PEDIDO IP
              INNER JOIN NORIX_VEN.PRODUTO P ON (P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO)
               LEFT JOIN NORIX_VEN.EMBALAGEM E ON (E.ID_EMBALAGEM = P.ID_EMBALAGEM)
              WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
              GROUP BY IP.SEQUENCIAL_PRODUTO) EX ON (EX.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO)
 WHERE ISP.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
   AND NS.SITUACAO = 'I'
 ORDER BY ISP.SEQUENCIAL_ITEM_SAIDA_PRODUTO)");

// All six columns are written on every sending, so a refused resend also replaces the protocol,
// date and user left by an earlier accepted one.
const QString SqlStatusEnvio = QStringLiteral(R"(UPDATE NORIX_VEN.ROMANEIO
   SET STATUS_MONITORAMENTO = :STATUS_MONITORAMENTO,
       XML_ENVIO_MONITORAMENTO = :XML_ENVIO_MONITORAMENTO,
       XML_RETORNO_MONITORAMENTO = :XML_RETORNO_MONITORAMENTO,
       DATA_ENVIO_MONITORAMENTO = :DATA_ENVIO_MONITORAMENTO,
       USUARIO_ENVIO_MONITORAMENTO = :USUARIO_ENVIO_MONITORAMENTO,
       PROTOCOLO_ENVIO_MONI = :PROTOCOLO_ENVIO_MONI
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// Touches only the state and the cancellation's own columns: the protocol and the XML copies of
// the sending stay on the load.
const QString SqlStatusCancelamento = QStringLiteral(R"(UPDATE NORIX_VEN.ROMANEIO
   SET STATUS_MONITORAMENTO = 'C',
       DATA_CANCELAMENTO_MONI = :DATA_CANCELAMENTO_MONI,
       USUARIO_CANCELAMENTO_MONI = :USUARIO_CANCELAMENTO_MONI
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// The greatest item number the service takes (an unsigned byte).
constexpr int MaximoItensNota = 255;

// The owning wrapper ties the query to the caller's scope, so it is also released when an
// exception leaves a half-finished load.
core::Owned<db::TQuery> consultaMonitoramento(const QString& nome, const QString& sql)
{
    return core::Owned<db::TQuery>(CriaQuery(nullptr, nome, sql));
}

QString textoCampo(const db::TQuery& q, const char* campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

double numeroCampo(const db::TQuery& q, const char* campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsFloat();
}

// Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
// The value has to fit in 32 bits, since the cast does not check it.
qint32 inteiroCampo(const db::TQuery& q, const char* campo)
{
    return qint32(std::llround(numeroCampo(q, campo)));
}

// A whole number's digits, empty for NULL: keys and codes that the service takes as text.
QString digitosCampo(const db::TQuery& q, const char* campo)
{
    const db::TField* f = q.FieldByName(QString::fromLatin1(campo));
    // Going through an integer keeps every digit: formatting the double 1234567 directly with Qt's
    // default precision would give "1.23457e+06".
    return f->IsNull() ? QString() : QString::number(std::llround(f->AsFloat()));
}

// Keeps a NULL date distinct from a real one, so that callers can skip it when looking for the
// latest date or leave the member unset.
std::optional<core::TDateTime> dataCampo(const db::TQuery& q, const char* campo)
{
    const db::TField* f = q.FieldByName(QString::fromLatin1(campo));
    if (f->IsNull())
        return std::nullopt;
    return f->AsDateTime();
}

// The number as xs:decimal text, whatever the workstation's separator: "." and no exponent.
std::unique_ptr<soap::TXSDecimal> decimal(double valor)
{
    // Fifteen significant digits drop binary noise, so 0.1 stays "0.1" and 12.50 becomes "12.5".
    // Very small or very large values come out with an exponent and are rewritten with six
    // decimals: 0.00001 is first "1e-05" and then "0.000010".
    QString texto = QString::number(valor, 'g', 15);
    if (texto.contains(u'e'))
        texto = QString::number(valor, 'f', 6);
    return std::make_unique<soap::TXSDecimal>(soap::TXSDecimal::fromString(texto).value_or(soap::TXSDecimal()));
}

// Takes text that is already in decimal form, such as the result of Total::texto, without a detour
// through double. Text that does not parse yields a default-constructed decimal instead of an
// error.
std::unique_ptr<soap::TXSDecimal> decimalTexto(const QString& texto)
{
    return std::make_unique<soap::TXSDecimal>(soap::TXSDecimal::fromString(texto).value_or(soap::TXSDecimal()));
}

// Coordinates are kept as text, written with "." or ","; none (or no number) is 0.
std::unique_ptr<soap::TXSDecimal> decimalCoordenada(const QString& texto)
{
    // For example " -23,55" becomes "-23.55" before it is parsed.
    return decimalTexto(QString(texto).replace(u',', u'.').trimmed());
}

// A date of the database (the workstation's local time) as the instant in UTC.
std::unique_ptr<soap::TXSDateTime> dataUTC(core::TDateTime local)
{
    // The conversion follows the workstation's time zone for that date: 10:00 at three hours
    // behind UTC becomes 13:00. The whole date is converted, not just the hour, because 22:00
    // there already falls on the next day in UTC.
    const QDateTime utc = local.toQDateTime().toUTC();
    const QTime t = utc.time();
    // Milliseconds are scaled by 10000, so 250 is passed as 2500000. The date and time parts are
    // both taken from the converted instant, which keeps them consistent across midnight.
    return std::make_unique<soap::TXSDateTime>(utc.date(), t.hour(), t.minute(), t.second(), t.msec() * 10000, 0);
}

// An absent date gives a null pointer, which leaves the member unset. escreveMembro shows such a
// member as an empty element.
std::unique_ptr<soap::TXSDateTime> dataUTC(const std::optional<core::TDateTime>& local)
{
    return local ? dataUTC(*local) : nullptr;
}

// Appends first and then returns a reference to the element inside the list, so the caller fills
// the object in place and the list stays its owner.
template <class T> T& novo(soap::RecordArray<T>& lista)
{
    lista.append(std::make_unique<T>());
    return *lista.at(lista.size() - 1);
}

// Load keys travel as double and are turned into plain digits here, for messages. Any fraction is
// cut off, not rounded.
QString chave(double romaneio)
{
    return QString::number(qint64(romaneio));
}

// The settings of one company. The texts matter only when ativo is true, and recusaParametros
// still has to approve them before a call; anomalia is used just by the cancellation.
struct Parametros {
    bool ativo = false;
    QString url, usuario, senha, anomalia;
};

Parametros leParametros(double empresa)
{
    auto q = consultaMonitoramento(QStringLiteral("Q_ParametrosMonitoramento"), SqlParametrosMonitoramento);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    q->Open();
    Parametros p;
    // Three conditions must hold: a row exists, the flag is 1 and the layout is "R". The emptiness
    // test comes first so that the flag and layout are not evaluated without a row.
    p.ativo = !q->IsEmpty() && inteiroCampo(*q, "UTILIZA_MONITORAMENTO_VIAGEM") == 1
              && textoCampo(*q, "LAYOUT_INTEGRACAO") == u"R";
    p.url = textoCampo(*q, "WEB_SERVICE_URL");
    p.usuario = textoCampo(*q, "WEB_SERVICE_USUARIO");
    p.senha = textoCampo(*q, "WEB_SERVICE_SENHA");
    p.anomalia = textoCampo(*q, "CODIGO_CANCELAMENTO");
    return p;
}

// Why the settings do not allow a call; empty when they do. The password travels only to an
// https address.
QString recusaParametros(const Parametros& p)
{
    // Checks run in a fixed order and the first failure is the one reported, so a user with
    // several gaps sees them one at a time.
    if (p.url.isEmpty())
        return QStringLiteral("URL do webservice não está parametrizado!");
    if (p.usuario.isEmpty())
        return QStringLiteral("O Usuário do webservice não está parametrizado!");
    if (p.senha.isEmpty())
        return QStringLiteral("A Senha do webservice não está parametrizado!");
    const QUrl endereco(p.url.trimmed());
    if (endereco.scheme() != u"https" || endereco.host().isEmpty())
        return QStringLiteral("O webservice de monitoramento só é chamado por https: ") + p.url;
    return {};
}

// Exceptions of the application carry their message as a QString and are used as they are. Others
// offer only what(), whose bytes are read as UTF-8.
QString textoErro(const std::exception& e)
{
    if (const auto* c = dynamic_cast<const core::Exception*>(&e))
        return c->message();
    return QString::fromUtf8(e.what());
}

// The port of one operation, over the system's HTTP client with its time-out and verified TLS.
struct Porta {
    explicit Porta(const QString& url) : transporte(http), soap(transporte, QUrl(url.trimmed()))
    {
        // Applied in the constructor body, when the client already exists and before any caller
        // can use the port.
        freight::ConfiaNasAutoridadesDaIntegracao(http);
    }
    // The declaration order matters: members are built from top to bottom, transporte takes http
    // and soap takes transporte. Moving http below them would hand over an object not yet
    // constructed. Destruction runs in reverse, so each layer goes before the one it rests on.
    net::HttpClient http;
    soap::HttpTransport transporte;
    ws::SiviraFullWebServiceSoap soap;
};

// Looks the connection up by name on each use and throws when it is not registered, so callers can
// use the reference without a null test. Ownership stays elsewhere.
db::TDatabase& baseDados()
{
    db::TDatabase* d = db::TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!d)
        throw core::Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    return *d;
}

// Records the result of a sending. A code above zero means accepted: state "A", with server time,
// database user and the code itself as protocol. With 0 or less the state is "P" and those three
// columns become NULL. Both XML copies are stored in either case, so a refusal can be examined
// later.
void AtualizaStatusEnvioMonitoramento(const QString& xmlEnvio, const QString& xmlRetorno, qint32 codigo, double romaneio)
{
    auto q = consultaMonitoramento(QStringLiteral("Q_StatusEnvioMonitoramento"), SqlStatusEnvio);
    const bool aceito = codigo > 0;
    q->ParamByName(QStringLiteral("STATUS_MONITORAMENTO"))->SetAsString(aceito ? QStringLiteral("A") : QStringLiteral("P"));
    q->ParamByName(QStringLiteral("XML_ENVIO_MONITORAMENTO"))->SetAsMemo(xmlEnvio);
    q->ParamByName(QStringLiteral("XML_RETORNO_MONITORAMENTO"))->SetAsMemo(xmlRetorno);
    db::TParam* data = q->ParamByName(QStringLiteral("DATA_ENVIO_MONITORAMENTO"));
    db::TParam* usuario = q->ParamByName(QStringLiteral("USUARIO_ENVIO_MONITORAMENTO"));
    db::TParam* protocolo = q->ParamByName(QStringLiteral("PROTOCOLO_ENVIO_MONI"));
    if (aceito) {
        // The server's clock is used, so loads sent from different workstations carry comparable
        // times.
        data->SetAsDateTime(U_NORIX::DataHoraServidor());
        usuario->SetAsString(U_NORIX::UsuarioBanco());
        protocolo->SetAsInteger(codigo);
    } else {
        // A NULL has no value from which a type could be taken, so each parameter gets its
        // column's type explicitly before it is cleared.
        data->DataType = db::ftDateTime;
        data->Clear();
        usuario->DataType = db::ftString;
        usuario->Clear();
        protocolo->DataType = db::ftInteger;
        protocolo->Clear();
    }
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
    // The update has its own transaction, run after the service has answered. A failure here does
    // not undo what the service already accepted.
    baseDados().RunInTransaction([&] { q->ExecSQL(); });
}

// Called only after the service has accepted the cancellation; state "C" is fixed in the
// statement, so there is no refused variant as there is for a sending.
void AtualizaStatusCancelamentoMonitoramento(double romaneio)
{
    auto q = consultaMonitoramento(QStringLiteral("Q_StatusCancelamentoMonitoramento"), SqlStatusCancelamento);
    q->ParamByName(QStringLiteral("DATA_CANCELAMENTO_MONI"))->SetAsDateTime(U_NORIX::DataHoraServidor());
    q->ParamByName(QStringLiteral("USUARIO_CANCELAMENTO_MONI"))->SetAsString(U_NORIX::UsuarioBanco());
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
    baseDados().RunInTransaction([&] { q->ExecSQL(); });
}

// The items of one invoice, numbered from 1; more than the service numbers is refused.
soap::RecordArray<ravex::Item> carregaItens(double notaSaida, double pedido, const QString& numeroNota)
{
    soap::RecordArray<ravex::Item> itens;
    auto q = consultaMonitoramento(QStringLiteral("Q_ItensNotaMonitoramento"), SqlItensNota);
    // Both keys are needed: the invoice selects the items, while the order supplies the batches
    // and shipped weights that are joined to them by product.
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetAsFloat(notaSaida);
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
    q->Open();
    int sequencia = 0;
    for (; !q->Eof(); q->Next()) {
        // Counted before the item is appended: the 255th item still passes, the 256th throws. The
        // exception abandons the whole trip before anything is sent, instead of sending an invoice
        // with some items cut off.
        if (++sequencia > MaximoItensNota)
            throw core::Exception(QStringLiteral("A nota fiscal %1 tem mais de %2 itens: o monitoramento numera no máximo "
                                                 "%2 itens por nota.")
                                      .arg(numeroNota)
                                      .arg(MaximoItensNota));
        ravex::Item& item = novo(itens);
        item.setSequencia(sequencia);
        item.setCodigo(textoCampo(*q, "CODIGO_PRODUTO"));
        item.setDescricao(textoCampo(*q, "DESCRICAO"));
        item.setUnidade(textoCampo(*q, "UNIDADE"));
        item.setQuantidade(decimal(numeroCampo(*q, "QUANTIDADE")));
        item.setValorUnitario(decimal(numeroCampo(*q, "VALOR_UNITARIO")));
        item.setPesoUnitario(decimal(numeroCampo(*q, "PESO")));
        item.setPesoTotalLiquido(decimal(numeroCampo(*q, "PESO")));
        // Gross weight comes from the batches when they have any weight, otherwise from the
        // order's shipped gross weight. With 500 in batches and a TARA1 of 10 the result is 510;
        // with TARA1 NULL and TARA2 12.5 it is 512.5. The test is for NULL and not for zero, so a
        // recorded TARA1 of 0 gives exactly 500.
        const double pesoLotes = numeroCampo(*q, "PESO_LOTES");
        const db::TField* tara1 = q->FieldByName(QStringLiteral("TARA1"));
        item.setPesoTotalBruto(decimal(pesoLotes == 0 ? numeroCampo(*q, "PESO_BRUTO_EXPEDIDO")
                                                      : (tara1->IsNull() ? numeroCampo(*q, "TARA2") : tara1->AsFloat())
                                                            + pesoLotes));
        item.setPesoLiquidoUnitario(decimal(0));
        item.setCubagemUnitaria(decimal(0));
        item.setLote(QStringLiteral(" "));
        // A product without batch dates leaves these two members unset, since dataUTC passes a
        // missing date on as null.
        item.setFabricadoEm(dataUTC(dataCampo(*q, "DATA_PRODUCAO")));
        item.setValidoAte(dataUTC(dataCampo(*q, "DATA_VALIDADE")));
        // The database counts the days from its own clock and cuts the fraction towards zero: 10.7
        // days left count as 10, and an expiry 2.3 days ago counts as -2.
        item.setDiasValidade(inteiroCampo(*q, "DIAS_VALIDADE"));
    }
    return itens;
}

// The load's invoices of one delivery; their weights and values summed into the delivery's and
// the trip's totals.
soap::RecordArray<ravex::NotaFiscal> carregaNotas(double romaneio, const QString& grupo, Total& peso, Total& valor,
                                                  Total& valorViagem)
{
    soap::RecordArray<ravex::NotaFiscal> notas;
    auto q = consultaMonitoramento(QStringLiteral("Q_NotasEntregaMonitoramento"), SqlNotasEntrega);
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
    q->ParamByName(QStringLiteral("GRUPO"))->SetAsString(grupo);
    q->Open();
    // A first pass finds the latest date among the delivery's invoices, and the second pass gives
    // it to each of them. Invoices due on the 3rd and the 5th are both announced for the 5th. Rows
    // without a date are skipped in the comparison.
    std::optional<core::TDateTime> estimativa;
    for (; !q->Eof(); q->Next()) {
        if (const auto d = dataCampo(*q, "ESTIMATIVA"); d && (!estimativa || *d > *estimativa))
            estimativa = d;
    }
    const QString semBranco = QStringLiteral(" ");
    // The query is rewound and read again, because the latest date is known only after the last
    // row.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString numero = digitosCampo(*q, "NOTA_SAIDA");
        // CarregaDadosViagem only makes sure that the trip has some date. A delivery whose own
        // invoices all lack one is stopped here, inside the loop, where the message can name an
        // invoice.
        if (!estimativa)
            throw core::Exception(QStringLiteral("A nota fiscal %1 do romaneio %2 não tem data de entrega nem de saída.")
                                      .arg(numero, chave(romaneio)));
        ravex::NotaFiscal& nota = novo(notas);
        nota.setSequencia(inteiroCampo(*q, "ORDEM_CARREGAMENTO"));
        nota.setNumero(numero);
        // A series that is not a number becomes 0, as toInt returns on failure.
        nota.setSerie(textoCampo(*q, "SERIE").trimmed().toInt());
        nota.setTipoOperacao(QStringLiteral("E"));
        nota.setReferencia(textoCampo(*q, "RAZAO_SOCIAL"));
        nota.setEstimativaInicio(dataUTC(*estimativa));
        nota.setEstimativaFim(dataUTC(*estimativa));
        nota.setPeso(decimal(numeroCampo(*q, "PESO_BRUTO")));
        nota.setPesoLiquido(decimal(numeroCampo(*q, "PESO_LIQUIDO")));
        nota.setValor(decimal(numeroCampo(*q, "VALOR_TOTAL")));
        nota.setCubagem(decimal(0));
        nota.setObservacoes(textoCampo(*q, "OBSERVACOES"));
        nota.setCodigoVendedor(digitosCampo(*q, "CODIGO_REPRESENTANTE"));
        nota.setNomeVendedor(textoCampo(*q, "NOME_VENDEDOR"));
        nota.setFoneVendedor(textoCampo(*q, "FONE_VENDEDOR"));
        nota.setEmailVendedor(textoCampo(*q, "EMAIL_VENDEDOR"));
        // No promoter, supervisor or manager is read by the query; their members are filled with a
        // single space instead of being left empty.
        nota.setCodigoPromotor(semBranco);
        nota.setCodigoSupervisor(semBranco);
        nota.setCodigoGerente(semBranco);
        nota.setNomePromotor(semBranco);
        nota.setNomeSupervisor(semBranco);
        nota.setNomeGerente(semBranco);
        nota.setFonePromotor(semBranco);
        nota.setFoneSupervisor(semBranco);
        nota.setFoneGerente(semBranco);
        nota.setEmailPromotor(semBranco);
        nota.setEmailSupervisor(semBranco);
        nota.setEmailGerente(semBranco);
        nota.setDivisaoEmpresarial(1);
        // Weight is added to the delivery alone, since the trip's weight comes from the load's
        // weighing. The value goes into both the delivery's and the trip's total.
        peso.soma(numeroCampo(*q, "PESO_BRUTO"));
        valor.soma(numeroCampo(*q, "VALOR_TOTAL"));
        valorViagem.soma(numeroCampo(*q, "VALOR_TOTAL"));
        // Opens a separate item query for each invoice while this one stays on its row. An error
        // in any item leaves through here and discards the invoices gathered so far.
        nota.setItens(carregaItens(numeroCampo(*q, "SEQUENCIAL_NOTA_SAIDA"), numeroCampo(*q, "SEQUENCIAL_PEDIDO"), numero));
    }
    return notas;
}

// --- the copies: every member of the object, in declaration order

void escreveMembro(QXmlStreamWriter& w, soap::TRemotable& objeto, const soap::MemberInfo& m, TServico servico,
                   bool resposta)
{
    const QString nome = QString::fromLatin1(m.name);
    // The descriptor returns the address of the member inside the object, without its type. Each
    // case below must therefore cast to exactly the type that belongs to the kind.
    void* campo = m.field(&objeto);
    switch (m.kind) {
    case soap::ValueKind::String:
        w.writeTextElement(nome, *static_cast<const QString*>(campo));
        return;
    case soap::ValueKind::Int:
        w.writeTextElement(nome, QString::number(*static_cast<const qint32*>(campo)));
        return;
    case soap::ValueKind::Long:
        w.writeTextElement(nome, QString::number(*static_cast<const qint64*>(campo)));
        return;
    case soap::ValueKind::Boolean:
        w.writeTextElement(nome, *static_cast<const bool*>(campo) ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    case soap::ValueKind::Decimal: {
        const auto& d = *static_cast<const std::unique_ptr<soap::TXSDecimal>*>(campo);
        // An unset decimal is written as an empty element, which keeps it distinguishable from a
        // zero.
        w.writeTextElement(nome, d ? d->toString() : QString());
        return;
    }
    case soap::ValueKind::DateTime: {
        // Shown in the workstation's time, as the user reads the load's dates.
        const auto& d = *static_cast<const std::unique_ptr<soap::TXSDateTime>*>(campo);
        QString texto;
        if (d) {
            // The stored parts are read at their own offset, given in minutes and turned into
            // seconds for QTimeZone; a missing offset counts as UTC. A value of 13:00 at offset 0
            // is shown as 10:00 on a workstation three hours behind UTC. Fractions of a second are
            // not shown.
            const QDateTime instante(d->date(), QTime(d->hour(), d->minute(), d->second()),
                                     QTimeZone(d->offsetMinutes().value_or(0) * 60));
            texto = instante.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        w.writeTextElement(nome, texto);
        return;
    }
    case soap::ValueKind::Record:
        // A nested record takes the name of the member that holds it, so its members are written
        // directly here. An unset record still leaves an empty element in its place.
        if (const auto& filho = *static_cast<const std::unique_ptr<soap::TRemotable>*>(campo)) {
            w.writeStartElement(nome);
            for (int i = 0; i < filho->typeInfo().memberCount; ++i)
                escreveMembro(w, *filho, filho->typeInfo().members[i], servico, resposta);
            w.writeEndElement();
        } else {
            w.writeEmptyElement(nome);
        }
        return;
    case soap::ValueKind::Array:
        w.writeStartElement(nome);
        // Items are written just for arrays of records, each under its type's own name by
        // EscreveObjetoXMLMonitoramento. That function calls back into this one, so the recursion
        // follows the tree down from trip to items. Other arrays appear as an empty element.
        if (m.type && m.type->itemType && m.type->itemType->kind == soap::TypeKind::Record)
            for (const auto& item : static_cast<const soap::RecordArrayBase*>(campo)->items())
                EscreveObjetoXMLMonitoramento(w, *item, servico, resposta);
        w.writeEndElement();
        return;
    default:
        // Nothing the trip's messages hold: an empty element keeps the member's place.
        w.writeEmptyElement(nome);
        return;
    }
}

} // namespace

// Writes one object with all its members in descriptor order. In an answer the element is named
// after the service with "Response" added, otherwise after the type's XML name.
void EscreveObjetoXMLMonitoramento(QXmlStreamWriter& w, const soap::TRemotable& objeto, TServico servico, bool resposta)
{
    const soap::TypeInfo& tipo = objeto.typeInfo();
    w.writeStartElement(resposta ? NomeServico(servico) + QStringLiteral("Response") : QString::fromLatin1(tipo.xmlName));
    // The object is not changed despite the cast: escreveMembro reads each member through pointers
    // to const.
    auto& mutavel = const_cast<soap::TRemotable&>(objeto);   // the descriptors hand out plain pointers
    for (int i = 0; i < tipo.memberCount; ++i)
        escreveMembro(w, mutavel, tipo.members[i], servico, resposta);
    w.writeEndElement();
}

// Builds the copy kept for the user from the object itself; it is not the text that goes over the
// wire. The real password is not even a parameter: a request shows MascaraSenha in its place.
// Answers carry neither login nor password, which is why callers pass an empty login for them.
QString GeraXMLMonitoramento(const soap::TRemotable& objeto, const QString& login, const QString& nameSpace,
                             bool resposta, TServico servico)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    const QString envelope = QString::fromLatin1(soap::kEnvelopeNamespace);
    // Declared before the first element is opened, these prefixes attach to the next one, so they
    // all appear on Envelope.
    w.writeNamespace(envelope, QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeStartElement(envelope, QStringLiteral("Envelope"));
    w.writeStartElement(envelope, QStringLiteral("Body"));
    w.writeStartElement(resposta ? NomeServico(servico) + QStringLiteral("Response") : NomeServico(servico));
    // Called after the element is opened, so the default namespace belongs to this element and is
    // inherited by what is written inside it.
    w.writeDefaultNamespace(nameSpace);
    if (!resposta) {
        for (const auto& [nome, valor] : {std::pair{QStringLiteral("Login"), login}, std::pair{QStringLiteral("Senha"), MascaraSenha}}) {
            w.writeStartElement(nome);
            // An empty default namespace takes Login and Senha out of the one inherited from the
            // operation element. It has to come after the start of the element, or it would apply
            // to the next one instead.
            w.writeDefaultNamespace(QString());
            w.writeCharacters(valor);
            w.writeEndElement();
        }
    }
    EscreveObjetoXMLMonitoramento(w, objeto, servico, resposta);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The document's own declaration names its encoding, as the text is stored and read as UTF-8.
    xml.replace(QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    return xml;
}

// Fills the trip from the load's header row, then adds the deliveries, each with its invoices and
// their items. It throws when the load, its invoices or their dates are missing and may leave the
// trip partly filled, so the caller has to discard the object after an exception.
void CarregaDadosViagem(ravex::Viagem& viagem, double sequencial_romaneio)
{
    auto q = consultaMonitoramento(QStringLiteral("Q_ViagemMonitoramento"), SqlViagem);
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(sequencial_romaneio);
    q->Open();
    const QString romaneio = chave(sequencial_romaneio);
    // An empty trip would be taken by the service as a trip of its own: refused here instead.
    if (q->IsEmpty())
        throw core::Exception(QStringLiteral("Romaneio %1 não encontrado.").arg(romaneio));
    const QString semBranco = QStringLiteral(" ");
    viagem.setIdentificador(digitosCampo(*q, "SEQUENCIAL_ROMANEIO"));
    viagem.setIdCliente(0);
    viagem.setIdEmbarcador(0);
    viagem.setIdUnidade(0);
    viagem.setIdCooperativa(0);
    viagem.setViagemPrioritaria(0);
    viagem.setCNPJUnidade(textoCampo(*q, "CGC"));
    viagem.setIdTransportadora(inteiroCampo(*q, "SEQUENCIAL_TRANSPORTADORA"));
    // City and region come from outer joins. When one is missing, digitosCampo gives an empty text
    // and the trip is still built.
    viagem.setCodigoOrigem(digitosCampo(*q, "CODIGO_MUNICIPIO_IBGE"));
    viagem.setOrigem(semBranco);
    viagem.setProduto(semBranco);
    viagem.setObservacoes(semBranco);
    viagem.setCodigoDestino(digitosCampo(*q, "SEQUENCIAL_REGIAO_VENDA"));
    viagem.setDestino(textoCampo(*q, "NOME_REGIAO"));
    viagem.setTemperaturaMinima(inteiroCampo(*q, "TEMPERATURA_MINIMA"));
    viagem.setTemperaturaMaxima(inteiroCampo(*q, "TEMPERATURA_MAXIMA"));
    viagem.setMotorista(textoCampo(*q, "MOTORISTA"));
    viagem.setFoneMotorista(textoCampo(*q, "FONE_MOTORISTA"));
    viagem.setPlaca(textoCampo(*q, "PLACA_VEICULO"));
    viagem.setTipo(textoCampo(*q, "TIPO_MONITORAMENTO"));
    // The weight from the load's weighing, not the sum of the invoices, so it can differ from the
    // total of the deliveries.
    viagem.setPeso(decimal(numeroCampo(*q, "PESO_BRUTO")));
    viagem.setCubagem(decimal(0));

    auto entregas = consultaMonitoramento(QStringLiteral("Q_EntregasMonitoramento"), SqlEntregas);
    entregas->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(sequencial_romaneio);
    entregas->Open();
    if (entregas->IsEmpty())
        throw core::Exception(QStringLiteral("O romaneio %1 não tem notas fiscais emitidas para o monitoramento.").arg(romaneio));
    // Every delivery is expected when the last of the load's invoices is.
    std::optional<core::TDateTime> estimativa;
    // A full pass before any delivery is built, because each of them receives the same latest
    // date. Invoices keep the latest date of their own delivery, which may be earlier than this
    // one.
    for (; !entregas->Eof(); entregas->Next())
        if (const auto d = dataCampo(*entregas, "ESTIMATIVA"); d && (!estimativa || *d > *estimativa))
            estimativa = d;
    if (!estimativa)
        throw core::Exception(QStringLiteral("As notas fiscais do romaneio %1 não têm data de entrega nem de saída.").arg(romaneio));
    // Declared outside the loop so that it gathers the value of every delivery, while peso and
    // valor start from zero for each.
    Total valorViagem;
    soap::RecordArray<ravex::Entrega> lista;
    for (entregas->First(); !entregas->Eof(); entregas->Next()) {
        ravex::Entrega& entrega = novo(lista);
        entrega.setSequencia(inteiroCampo(*entregas, "SEQUENCIA"));
        entrega.setCodigo(textoCampo(*entregas, "CODIGO"));
        entrega.setReferencia(textoCampo(*entregas, "REFERENCIA"));
        entrega.setLatitude(decimalCoordenada(textoCampo(*entregas, "LATITUDE")));
        entrega.setLongitude(decimalCoordenada(textoCampo(*entregas, "LONGITUDE")));
        entrega.setEstimativaInicio(dataUTC(*estimativa));
        entrega.setEstimativaFim(dataUTC(*estimativa));
        entrega.setCubagem(decimal(0));
        entrega.setEndereco(textoCampo(*entregas, "ENDERECO"));
        entrega.setBairro(textoCampo(*entregas, "BAIRRO"));
        entrega.setCidade(textoCampo(*entregas, "CIDADE"));
        Total peso, valor;
        // The totals are filled as a side effect of this call, so the weight and value below can
        // be set only after it. GRUPO goes back to the database exactly as it was read, to select
        // the same invoices that formed this delivery.
        entrega.setNotasFiscais(carregaNotas(sequencial_romaneio, textoCampo(*entregas, "GRUPO"), peso, valor, valorViagem));
        entrega.setPeso(decimalTexto(peso.texto()));
        entrega.setValor(decimalTexto(valor.texto()));
    }
    // The finished list is moved into the trip, after which lista is no longer used.
    viagem.setEntregas(std::move(lista));
    viagem.setValor(decimalTexto(valorViagem.texto()));
    viagem.setEstimativaInicio(dataUTC(*estimativa));
    viagem.setEstimativaFim(dataUTC(*estimativa));
}

// Returns false only when monitoring is off for the company. True means that there is something to
// tell, not that it worked: mensagem holds the refusal, the failure or the service's answer, and
// codigo stays -1 until an answer arrives. Errors while reading the settings happen before the try
// block and reach the caller as exceptions.
bool EnviaViagemMonitoramento(QString& xmlEnvio, QString& xmlRetorno, qint32& codigo, QString& mensagem,
                              bool gravaStatus, double sequencial_romaneio, double codigo_empresa)
{
    xmlEnvio.clear();
    xmlRetorno.clear();
    mensagem.clear();
    const Parametros p = leParametros(codigo_empresa);
    codigo = -1;
    if (!p.ativo)
        return false;
    mensagem = recusaParametros(p);
    // A setting that forbids the call is reported with true, so that the caller shows the message
    // instead of treating monitoring as off.
    if (!mensagem.isEmpty())
        return true;
    try {
        Porta porta(p.url);
        ravex::Viagem viagem;
        CarregaDadosViagem(viagem, sequencial_romaneio);
        // Rendered before the call, so the caller has the copy of what was to be sent even if the
        // call fails.
        xmlEnvio = GeraXMLMonitoramento(viagem, p.usuario, p.url, false, TServico::ImportarViagem);
        const std::unique_ptr<ravex::Retorno> resposta = porta.soap.ImportarViagem(p.usuario, p.senha, &viagem);
        if (!resposta)
            throw soap::SoapError(QStringLiteral("O webservice não respondeu ao envio da viagem."));
        xmlRetorno = GeraXMLMonitoramento(*resposta, QString(), p.url, true, TServico::ImportarViagem);
        // Set before the status is saved. If that update fails, the caller receives the service's
        // code together with a failure message, which shows that the trip did reach the service.
        codigo = resposta->Id();
        mensagem = QString::number(codigo) + QStringLiteral(" - ") + resposta->Mensagem();
        // Refused answers are saved too, as state "P". When the call itself fails this step is not
        // reached and the load's row stays as it was.
        if (gravaStatus)
            AtualizaStatusEnvioMonitoramento(xmlEnvio, xmlRetorno, codigo, sequencial_romaneio);
    } catch (const core::EAbort&) {
        // An abort goes on to the caller instead of being turned into a failure message by the
        // handler below.
        throw;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha no envio do XML. Erro: ") + textoErro(e);
    }
    return true;
}

// Follows the same contract as EnviaViagemMonitoramento: false for monitoring switched off,
// otherwise true with the outcome in mensagem and codigo. The load's number arrives as text, is
// sent to the service trimmed, and is also converted to the key used for the update.
bool CancelaViagemMonitoramento(qint32 protocolo, const QString& sequencial_romaneio, const QString& cnpj,
                                QString& mensagem, bool gravaStatus, qint32& codigo, QString& xmlRetorno,
                                double codigo_empresa)
{
    xmlRetorno.clear();
    mensagem.clear();
    const Parametros p = leParametros(codigo_empresa);
    codigo = -1;
    if (!p.ativo)
        return false;
    mensagem = recusaParametros(p);
    if (!mensagem.isEmpty())
        return true;
    // Checked before the call: a trip cancelled at the service must find its load to mark.
    bool numerico = false;
    const double romaneio = sequencial_romaneio.trimmed().toDouble(&numerico);
    if (!numerico || romaneio <= 0) {
        mensagem = QStringLiteral("Romaneio inválido para o cancelamento da viagem: \"%1\".").arg(sequencial_romaneio);
        return true;
    }
    // The protocol is the positive code stored by an accepted sending. A load never accepted has
    // none, so there is no trip to name to the service.
    if (protocolo <= 0) {
        mensagem = QStringLiteral("O romaneio %1 não tem o protocolo da viagem no monitoramento.").arg(chave(romaneio));
        return true;
    }
    try {
        Porta porta(p.url);
        const std::unique_ptr<ravex::Retorno> resposta =
            porta.soap.CancelarViagem(p.usuario, p.senha, protocolo, sequencial_romaneio.trimmed(), cnpj, p.anomalia);
        if (!resposta)
            throw soap::SoapError(QStringLiteral("O webservice não respondeu ao cancelamento da viagem."));
        xmlRetorno = GeraXMLMonitoramento(*resposta, QString(), p.url, true, TServico::CancelarViagem);
        codigo = resposta->Id();
        mensagem = QString::number(codigo) + QStringLiteral(" - ") + resposta->Mensagem();
        // A refused cancellation leaves the trip as the service still has it: the load keeps its state.
        if (gravaStatus && codigo > 0)
            AtualizaStatusCancelamentoMonitoramento(romaneio);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha no envio do XML. Erro: ") + textoErro(e);
    }
    return true;
}

// Adds one line to the log; any colour other than black also makes it bold.
void AdicionaLinhaLogMonitoramento(ui::TRichEdit& log, const QString& texto, ui::TColor cor)
{
    // Colour and style are set before the line is added, because they apply to the text inserted
    // next.
    log.SelAttributes()->Color = cor;
    log.SelAttributes()->Style = cor != ui::clBlack ? ui::fsBold : 0;
    log.Lines()->Add(texto);
    if (log.CanFocus())
        log.SetFocus();
    // Lets the window repaint while a long operation is still running. Other waiting events are
    // handled here as well, so the caller's state may be touched by them before this returns.
    ui::Application->ProcessMessages();
}

// The operation's name as it appears in the element names of the XML copies. Anything other than
// ImportarViagem is named as a cancellation, so a new service needs its own case here.
QString NomeServico(TServico servico)
{
    return servico == TServico::ImportarViagem ? QStringLiteral("ImportarViagem") : QStringLiteral("CancelarViagem");
}

// Sums in whole ten-thousandths, so adding many invoices gathers no binary error: 0.1 and 0.2 are
// kept as 1000 and 2000 and give exactly 3000. Each value is rounded on entry, so 12.34567 is
// added as 123457.
void Total::soma(double valor)
{
    decimosMilesimos_ += std::llround(valor * 10000.0);
}

// The total with one decimal and "." as separator, whatever the workstation's settings.
QString Total::texto() const
{
    const qint64 absoluto = decimosMilesimos_ < 0 ? -decimosMilesimos_ : decimosMilesimos_;
    // Adding half a tenth before the division rounds halves up: 12.35 is 123500, becomes 124000
    // and gives "12.4", while 12.3456 gives "12.3". Working on the magnitude makes negative totals
    // round the same way.
    const qint64 decimos = (absoluto + 500) / 1000;
    const QString t = QString::number(decimos / 10) + u'.' + QString::number(decimos % 10);
    // The sign is left out when the rounded result is zero, so -0.04 is written as "0.0" and not
    // as "-0.0".
    return decimosMilesimos_ < 0 && decimos != 0 ? u'-' + t : t;
}

} // namespace U_IntegracaoMonitoramento
