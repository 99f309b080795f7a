/*
 * Sends a shipment's data to whichever monitoring service the company has configured, and keeps
 * the database in step with it. CarregaParametros must come first: it sets the layout letter and
 * API ids that the validation, login, headers and logging all branch on. ValidaParametrizacao then
 * judges the shipment's state against the chosen action, Autenticacao leaves an authenticator and
 * its credentials in the object, and the REST form of Executa puts them on each call. Failures are
 * left in shared fields such as vErro, vStatusCode, vRecurso and vIdentificador, so a later
 * failure replaces the details of an earlier one. While a MesmaOperacao lives, resource rows and
 * reusable queries are kept in memory instead of being read or built again.
 */
#include "freight/monitoring/MonitoramentoViagens.h"

#include "edoc/api/IntegracaoLog.h"
#include "freight/monitoring/JsonMonitoramento.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "core/TComponent.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <map>

namespace freight {

// Gives one row per order, with the shipment's columns repeated; a shipment without orders or
// without its vehicle's row gives none, while a missing driver only leaves the driver's columns
// null. NVL turns a missing route id into '0', so ROTA_MONITORAMENTO_PENDENTE is what still tells
// a null id from a stored '0'. LPAD makes order 123 "000000000000123". A TIPO_RODADO outside the
// DECODE list comes out null.
const QString SqlRomaneio = QStringLiteral(R"(SELECT NVL(R.ID_VIAGEM_TRAFEGUS, '0') ID_VIAGEM_TRAFEGUS,
       NVL(P.ROTA_MONITORAMENTO_ID, '0') ROTA_MONITORAMENTO_ID, LPAD(P.SEQUENCIAL_PEDIDO, 15, '0') SEQUENCIAL_PEDIDO,
       NVL(R.STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO, R.SEQUENCIAL_ROMANEIO, R.CODIGO_VEICULO, R.CODIGO_MOTORISTA,
       R.POLYLINE_ROTEIRIZADOR, CASE WHEN P.ROTA_MONITORAMENTO_ID IS NULL THEN 1 ELSE 0 END ROTA_MONITORAMENTO_PENDENTE,
       REPLACE(R.PLACA_VEICULO, ' ', '') PLACA_VEICULO,
       DECODE(E.TIPO_RODADO, '00', '1', '03', '2', '01', '3', '04', '5', '05', '6', '02', '7', NULL) TIPO_RODADO,
       EN.CPF_CNPJ CPF_CNPJ_MOTORISTA, F.NOME, F.ID_ENTIDADE ID_ENTIDADE_MOTORISTA, F.ID_MOTORISTA_TRAFEGUS
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_FRO.EQUIPAMENTO E ON (E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO)
  LEFT JOIN NORIX_RH.FUNCIONARIO F ON (F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA)
  LEFT JOIN NORIX_VEN.ENTIDADE EN ON (EN.ID_ENTIDADE = F.ID_ENTIDADE)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
 ORDER BY P.SEQUENCIAL_PEDIDO)");

namespace {

const QString SqlParametros = QStringLiteral(R"(SELECT LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND, ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO,
       ID_API_RAVEX, ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX, ID_API_APISUL, CNPJ_EMBARCADOR_APISULLOG
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)");

// The call's address is A.URL followed directly by R.STORED_PROCEDURE: no slash is put between
// them, so one of the two columns must carry it. The resource name comes back in upper case, which
// is what ValidaRecurso compares against.
const QString SqlParametrosIntegracao = QStringLiteral(R"(SELECT A.ID_INTEGRACAO_API, A.NOME INTEGRACAO, TRIM(A.DOMINIO) OPERADOR,
       TRIM(A.USUARIO) USUARIO, TRIM(A.SENHA) SENHA, TRIM(A.TOKEN) TOKEN, UPPER(R.NOME_RECURSO) NOME_RECURSO,
       A.URL || R.STORED_PROCEDURE RECURSO, R.ID_INTEGRACAO_RECURSO, R.PONTEIRO_INTEGRACAO DATAINICIAL
  FROM NORIX_MAT.INTEGRACAO_RECURSO R
 INNER JOIN NORIX_MAT.INTEGRACAO_API A ON (A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API)
 WHERE UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)
   AND R.ID_INTEGRACAO_API = :ID_INTEGRACAO_API)");

// The token belongs to the API's row but its age to the login resource's pointer, so both are
// needed to decide whether the token can still be used.
const QString SqlValidaToken = QStringLiteral(R"(SELECT TRIM(A.TOKEN) TOKEN, R.PONTEIRO_INTEGRACAO
  FROM NORIX_MAT.INTEGRACAO_RECURSO R
 INNER JOIN NORIX_MAT.INTEGRACAO_API A ON (A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API)
 WHERE UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)
   AND R.ID_INTEGRACAO_API = :ID_INTEGRACAO_API)");

// Splits the stored id at its first slash: "123/2024" gives NUMEROSMP 123 and ANOSMP 2024. Without
// a slash NUMEROSMP is null and ANOSMP holds the whole text.
const QString SqlValidaStatusRomaneio = QStringLiteral(R"(SELECT NVL(STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO,
       CASE WHEN INSTR(ID_INTEGRACAO_APISUL, '/') > 0
            THEN SUBSTR(ID_INTEGRACAO_APISUL, 1, INSTR(ID_INTEGRACAO_APISUL, '/') - 1) END NUMEROSMP,
       CASE WHEN INSTR(ID_INTEGRACAO_APISUL, '/') > 0
            THEN SUBSTR(ID_INTEGRACAO_APISUL, INSTR(ID_INTEGRACAO_APISUL, '/') + 1)
            ELSE ID_INTEGRACAO_APISUL END ANOSMP
  FROM NORIX_VEN.ROMANEIO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// Returns just the orders still lacking a route id, so an empty result means the shipment passes.
// The ordering makes the first row the lowest order number, the one named in the refusal.
const QString SqlValidaRotaIdRomaneio = QStringLiteral(R"(SELECT ROTA_MONITORAMENTO_ID, SEQUENCIAL_PEDIDO
  FROM NORIX_VEN.PEDIDO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND ROTA_MONITORAMENTO_ID IS NULL
 ORDER BY SEQUENCIAL_PEDIDO)");

// Used as an existence test: one order with a point of interest is enough for a row to come back.
const QString SqlValidaRotaMonitoramentoPOI = QStringLiteral(R"(SELECT DISTINCT ROTA_MONITORAMENTO_POI, ROTA_MONITORAMENTO_ID
  FROM NORIX_VEN.PEDIDO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND ROTA_MONITORAMENTO_POI IS NOT NULL)");

const QString SqlPedidosRomaneio = QStringLiteral(R"(SELECT SEQUENCIAL_PEDIDO
  FROM NORIX_VEN.PEDIDO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
 ORDER BY SEQUENCIAL_PEDIDO)");

// How long a token stays in use after the login that obtained it.
constexpr double ValidadeTokenDias = 120.0 / (24 * 60);
// The most of an answer the log keeps.
constexpr int TamanhoRetornoLog = 2000;
// A local refusal or a failed call.
constexpr int FalhaLocal = 999;

// Hands back a query bound to the connection with its text set but not opened; the caller owns it,
// binds its parameters and runs it.
core::Owned<db::TQuery> consulta(db::TDatabase* base, const QString& sql)
{
    core::Owned<db::TQuery> q(new db::TQuery);
    q->SetDatabase(base);
    q->SQL.SetText(sql);
    return q;
}

// For statements that name both parameters. Where a statement may lack some of them, liga is the
// one to use, as it passes over a name it does not find.
void ligaRomaneio(db::TQuery& q, int empresa, double romaneio)
{
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    q.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
}

QString texto(const db::TQuery& q, const char* campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

double numero(const db::TQuery& q, const char* campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsFloat();
}

// Goes through a 64-bit integer because QString::number on a double keeps six significant digits
// by default: 12345678 would become "1.23457e+07". A fraction is cut off, not rounded.
QString numeroSemDecimais(double v)
{
    return QString::number(qint64(v));
}

// `maiusculo == nome.toUpper()`, without a new text where both are ASCII.
bool mesmoNomeEmMaiusculas(const QString& maiusculo, const QString& nome)
{
    // Different lengths do not yet mean different names, since upper-casing can lengthen a text
    // ("ß" becomes "SS"); the full conversion decides.
    if (maiusculo.size() != nome.size())
        return maiusculo == nome.toUpper();
    for (qsizetype i = 0; i < nome.size(); ++i) {
        const char16_t m = maiusculo[i].unicode(), n = nome[i].unicode();
        // Beyond ASCII, the letter arithmetic below does not hold, so the whole comparison is
        // handed to toUpper.
        if (m >= 128 || n >= 128)
            return maiusculo == nome.toUpper();
        // Only `nome` is raised to capitals: 'l' (108) less 32 is 'L' (76). A small letter in
        // `maiusculo` therefore never matches, just as with toUpper.
        if (m != (n >= u'a' && n <= u'z' ? char16_t(n - (u'a' - u'A')) : n))
            return false;
    }
    return true;
}

} // namespace

TMonitoramentoViagens::TMonitoramentoViagens(db::TDatabase* base)
    : base_(base ? base : db::TDatabase::FindDatabase(QStringLiteral("Data_Base")))
{
    // The methods below use base_ without checking it, so an object without a connection must not
    // come into being.
    if (!base_)
        throw core::Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    // One client serves both the login and the calls, so this 10-second limit applies to both.
    http_.setTimeoutMs(10000);
    ConfiaNasAutoridadesDaIntegracao(http_);
}

// Adds the certificates found at the configured path to the client's authorities; a missing or
// blank setting adds none. It stands outside the class so that any HttpClient can be given the
// same authorities. QSslCertificate::fromPath reads PEM unless told otherwise.
void ConfiaNasAutoridadesDaIntegracao(net::HttpClient& http)
{
    const QString ca = core::InstallationSetting(QStringLiteral("NORIX_INTEGRACAO_CA")).trimmed();
    if (!ca.isEmpty())
        http.addCaCertificates(QSslCertificate::fromPath(ca));
}

TMonitoramentoViagens::~TMonitoramentoViagens() = default;

QString TMonitoramentoViagens::chaveRomaneio() const
{
    return numeroSemDecimais(vSequencialRomaneio);
}

// Without a sink the line is simply dropped, so callers need not know whether a screen is
// listening.
void TMonitoramentoViagens::exibirLog(const QString& texto, CorLog cor)
{
    if (sink)
        sink(texto, cor);
}

// Clears what the previous operation left about its call, so a later record cannot show old texts
// under a new action. `acao` must be spelled exactly "Envia", "Resolve" or "Cancela" for the state
// checks of ValidaParametrizacao to recognise it. vErro and vStatusCode are not touched here.
void TMonitoramentoViagens::IniciaOperacao(const QString& acao)
{
    actionButton = acao;
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
}

// Loads the company's settings and chooses by the layout letter which API id becomes vIdApi. The
// result is the service's name with a leading " - ", ready to be appended to a text. For an
// unknown letter it is empty and vIdApi keeps its former value.
QString TMonitoramentoViagens::CarregaParametros()
{
    auto q = consulta(base_, SqlParametros);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(vCodigoEmpresa);
    q->Open();
    // Later comparisons are exact and against capitals, so " p" has to become "P" here.
    layoutIntegracao = texto(*q, "LAYOUT_INTEGRACAO").trimmed().toUpper();
    idApiPathfind = numero(*q, "ID_API_CARGA_PATHFIND");
    idApiTrafegus = numero(*q, "ID_API_CARGA_TRAFEGUS");
    idApiRavex = numero(*q, "ID_API_RAVEX");
    idApiApisul = numero(*q, "ID_API_APISUL");
    codigoPgrPadrao = numero(*q, "CODIGO_PGR_PADRAO");
    idEmpresaRavex = texto(*q, "ID_EMPRESA_RAVEX");
    idEmbarcadorRavex = texto(*q, "ID_EMBARCADOR_RAVEX");
    cnpjEmbarcadorApisul = texto(*q, "CNPJ_EMBARCADOR_APISULLOG");
    if (layoutIntegracao == u"P") {
        vIdApi = int(idApiPathfind);
        return QStringLiteral(" - PathFind");
    }
    if (layoutIntegracao == u"T") {
        vIdApi = int(idApiTrafegus);
        return QStringLiteral(" - Trafegus");
    }
    if (layoutIntegracao == u"X") {
        vIdApi = int(idApiRavex);
        return QStringLiteral(" - Ravex");
    }
    if (layoutIntegracao == u"A") {
        vIdApi = int(idApiApisul);
        return QStringLiteral(" - ApisulLog");
    }
    return QString();
}

// Records a refusal made before any call: status 999 marks it as local, and the sent text is
// cleared because nothing was sent. It neither throws nor ends the caller's checks; it only turns
// `resultado` false, which is why some later checks test `ok` first.
void TMonitoramentoViagens::recusa(const QString& rotulo, const QString& identificador, const QString& mensagem,
                                   bool& resultado)
{
    vStatusCode = FalhaLocal;
    vRecurso = rotulo;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(mensagem, CorLog::Vermelho);
    vErro = true;
    resultado = false;
}

// Decides whether the action may go ahead with the shipment in its stored state. The same state
// reads differently by layout: "3" is a released trip for P and a cancelled one for T. Several
// checks can refuse in one run; each shows its own line, and the fields keep the last. The state
// is read afresh from the database each time and left in statusMonitoramento.
bool TMonitoramentoViagens::ValidaParametrizacao(double AIdAPI, const QString& AIntegracao)
{
    auto q = consulta(base_, SqlValidaStatusRomaneio);
    ligaRomaneio(*q, vCodigoEmpresa, vSequencialRomaneio);
    q->Open();
    // A shipment not found, like a blank state, counts as "0", the state of a trip not yet sent.
    statusMonitoramento = q->IsEmpty() ? QStringLiteral("0") : texto(*q, "STATUS_MONITORAMENTO").trimmed();
    if (statusMonitoramento.isEmpty())
        statusMonitoramento = QStringLiteral("0");
    const QString &estado = statusMonitoramento, &acao = actionButton;
    const QString chave = chaveRomaneio();
    bool ok = true;
    const QString r1 = QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                      "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    const bool p = AIntegracao == u"P", t = AIntegracao == u"T";
    if (p) {
        if (idApiPathfind == 0)
            recusa(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), r1, ok);
        // Under P, cancelling needs a released trip. The comparison is numeric, so "3" and "03"
        // are the same state.
        if (ok && estado.toDouble() != 3 && acao == u"Cancela")
            recusa(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
                   QStringLiteral("Atenção viagem não liberada!"), ok);
    } else if (t) {
        if (idApiTrafegus == 0)
            recusa(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), r1, ok);
        // Skipped once the API is missing, so the user gets one configuration message at a time.
        if (ok && codigoPgrPadrao == 0)
            recusa(QStringLiteral("Parametrização"), QStringLiteral("Código PGR Padrão não encontrada"),
                   QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                                  "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"),
                   ok);
        // The state checks do not wait for `ok`: a shipment with both a missing setting and a
        // wrong state gets both lines.
        if (estado == u"1" && acao == u"Envia")
            recusa(QStringLiteral("Validação Romaneio Trafegus"), chave,
                   QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"), ok);
        if (estado == u"3" && acao == u"Cancela")
            recusa(QStringLiteral("Validação Romaneio Trafegus"), chave, QStringLiteral("Atenção, Viagem Cancelada"), ok);
    } else if (AIntegracao == u"X") {
        if (idApiRavex == 0)
            recusa(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), r1, ok);
    }
    if (AIntegracao != u"X") {
        // Must be worked out before the refusals below, since recusa overwrites vRecurso, which
        // serves as the label for layouts other than P and T.
        const QString rotulo = p ? QStringLiteral("Validação Romaneio Pathfind")
                                 : t ? QStringLiteral("Validação Romaneio Trafegus") : vRecurso;
        if (estado == u"0" && acao == u"Resolve")
            recusa(rotulo, chave, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"), ok);
        // The other layouts keep no such state: a refusal there would stop a send it does not concern.
        if ((p || t) && estado == u"3" && (acao == u"Envia" || acao == u"Resolve"))
            recusa(rotulo, chave, p ? QStringLiteral("Viagem Liberada") : QStringLiteral("Atenção Viagem Cancelada"), ok);
        // For P, state "2" is a trip awaiting release: "Envia" is refused and the user pointed to
        // "Resolve", which passes this check.
        if ((p || t) && estado == u"2" && acao == u"Envia")
            recusa(rotulo, chave,
                   p ? QStringLiteral("Viagem em Liberação, utilize a opção Resolve") : QStringLiteral("Atenção Viagem Enviada!"),
                   ok);
    }
    if (p) {
        auto rota = consulta(base_, SqlValidaRotaIdRomaneio);
        ligaRomaneio(*rota, vCodigoEmpresa, vSequencialRomaneio);
        rota->Open();
        // Any order without a route id stops a P shipment; the message names the first, so after
        // correcting it the user may be told of the next.
        if (!rota->IsEmpty())
            recusa(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
                   QStringLiteral("Atenção, pedido ") + numeroSemDecimais(numero(*rota, "SEQUENCIAL_PEDIDO"))
                       + QStringLiteral(" não possui id de monitoramento informado "),
                   ok);
        // Looked at only when nothing was refused so far, so this message cannot replace an
        // earlier refusal in the fields.
        if (ok) {
            auto poi = consulta(base_, SqlValidaRotaMonitoramentoPOI);
            ligaRomaneio(*poi, vCodigoEmpresa, vSequencialRomaneio);
            poi->Open();
            if (poi->IsEmpty()) {
                // No order has a point of interest: name them all, so the user knows which to fix.
                auto pedidos = consulta(base_, SqlPedidosRomaneio);
                ligaRomaneio(*pedidos, vCodigoEmpresa, vSequencialRomaneio);
                pedidos->Open();
                // Gathers the numbers so that they go out in a single line, for example "101,
                // 102", and a single refusal.
                QStringList numeros;
                for (; !pedidos->Eof(); pedidos->Next())
                    numeros << numeroSemDecimais(numero(*pedidos, "SEQUENCIAL_PEDIDO"));
                recusa(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                       QStringLiteral("Atenção, pedido ") + numeros.join(QStringLiteral(", "))
                           + QStringLiteral(" não possui poi de monitoramento informado "),
                       ok);
            }
        }
    }
    return ok;
}

// What is remembered while a MesmaOperacao lives: resource rows by API and name, and queries by
// their SQL text. An absent resource is remembered too, as an empty optional, so it is looked up
// once. A resource row changed in the database meanwhile is not seen until the operation ends.
struct TMonitoramentoViagens::Operacao {
    QHash<QString, std::optional<RecursoIntegracao>> recursos;
    std::map<QString, core::Owned<db::TQuery>> consultas;
    // The resource asked for last, by the name as the caller wrote it: a send asks for the same
    // one for its call and again for the call's log row, thousands of times.
    struct Ultimo {
        double api = 0;
        QString nome;
        // Empty here means the resource was asked for and does not exist; nothing asked yet is
        // told by `ultimo` itself being empty.
        std::optional<RecursoIntegracao> recurso;
    };
    std::optional<Ultimo> ultimo;
};

// Scopes may be nested: the outermost finds no operation, creates it and becomes its owner, while
// inner ones join it. dono_ has to be settled before operacao_ is created, otherwise no scope
// would own it.
TMonitoramentoViagens::MesmaOperacao::MesmaOperacao(TMonitoramentoViagens& m) : m_(m), dono_(!m.operacao_)
{
    if (dono_)
        m_.operacao_ = std::make_unique<Operacao>();
}

// An inner scope ending leaves the memory to the outer one; the owner's end drops the rows and the
// queries, so a reference from consultaDaOperacao must not be held past it.
TMonitoramentoViagens::MesmaOperacao::~MesmaOperacao()
{
    if (dono_)
        m_.operacao_.reset();
}

// Gives the query for `sql`, kept for reuse inside an operation and otherwise placed in `avulsa`,
// which must then outlive the returned reference. Inside an operation equal texts share one query
// object, so it must not be asked for again while its rows are still being read.
db::TQuery& TMonitoramentoViagens::consultaDaOperacao(const QString& sql, core::Owned<db::TQuery>& avulsa)
{
    core::Owned<db::TQuery>& q = operacao_ ? operacao_->consultas[sql] : avulsa;
    // The map's operator[] leaves an empty entry for a new text, so this one test covers both the
    // first use in an operation and the loose query.
    if (!q)
        q = consulta(base_, sql);
    return *q;
}

// Finds a resource's row in three steps, cheapest first: the last one asked for, the operation's
// table, the database. Outside an operation every call reads the database. All three paths set
// ultimoRecurso when the row exists, so callers cannot tell which answered.
std::optional<RecursoIntegracao> TMonitoramentoViagens::ParametrosIntegracao(double AIdAPI, const QString& ARecurso)
{
    QString chave;
    if (operacao_) {
        const auto& ultimo = operacao_->ultimo;
        // Compares the name as it was written, which spares the upper-casing and the key; another
        // spelling merely falls to the table below.
        if (ultimo && ultimo->api == AIdAPI && ultimo->nome == ARecurso) {
            if (ultimo->recurso)
                ultimoRecurso = ultimo->recurso->nomeRecurso;
            return ultimo->recurso;
        }
        // API 12 with "login" gives "12/LOGIN", the same key for any spelling, as the SQL also
        // ignores case. Seventeen digits keep two different doubles from sharing a key.
        chave = QString::number(AIdAPI, 'g', 17) + u'/' + ARecurso.toUpper();
        const auto lido = operacao_->recursos.constFind(chave);
        if (lido != operacao_->recursos.cend()) {
            if (*lido)
                ultimoRecurso = (*lido)->nomeRecurso;
            operacao_->ultimo = Operacao::Ultimo{AIdAPI, ARecurso, *lido};
            return *lido;
        }
    }
    std::optional<RecursoIntegracao> r = leRecurso(AIdAPI, ARecurso);
    if (operacao_) {
        // Stored even when empty, so a resource that is not configured costs one query per
        // operation and not one per record.
        operacao_->recursos.insert(chave, r);
        operacao_->ultimo = Operacao::Ultimo{AIdAPI, ARecurso, r};
    }
    return r;
}

// Reads the database whatever the operation remembers. An absent resource gives an empty optional
// and leaves ultimoRecurso as it was.
std::optional<RecursoIntegracao> TMonitoramentoViagens::leRecurso(double AIdAPI, const QString& ARecurso)
{
    auto q = consulta(base_, SqlParametrosIntegracao);
    q->ParamByName(QStringLiteral("NOME_RECURSO"))->SetAsString(ARecurso);
    q->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(AIdAPI);
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    RecursoIntegracao r;
    r.idIntegracaoApi = numero(*q, "ID_INTEGRACAO_API");
    r.idIntegracaoRecurso = numero(*q, "ID_INTEGRACAO_RECURSO");
    r.integracao = texto(*q, "INTEGRACAO");
    r.operador = texto(*q, "OPERADOR");
    r.usuario = texto(*q, "USUARIO");
    r.senha = texto(*q, "SENHA");
    r.token = texto(*q, "TOKEN");
    r.nomeRecurso = texto(*q, "NOME_RECURSO");
    r.recurso = texto(*q, "RECURSO");
    r.dataInicial = texto(*q, "DATAINICIAL");
    ultimoRecurso = r.nomeRecurso;
    return r;
}

// True when the resource exists, has user and password, and carries an address. On refusal it
// fills the failure fields but does not set vErro or abort: that is left to the caller, as
// RecursoOuAborta and Autenticacao do. `row` is assigned in either case and may be empty after a
// false.
bool TMonitoramentoViagens::ValidaRecurso(double AIdAPI, const QString& ARecurso, std::optional<RecursoIntegracao>& row)
{
    row = ParametrosIntegracao(AIdAPI, ARecurso);
    bool ok = true;
    auto falha = [&](const QString& identificador, const QString& mensagem) {
        vStatusCode = FalhaLocal;
        vRecurso = ARecurso;
        vJsonEnvio.clear();
        vIdentificador = identificador;
        exibirLog(mensagem, CorLog::Vermelho);
        ok = false;
    };
    // With no row at all this check and the next both speak; the second call of `falha` then
    // leaves "Recurso Pendente" as the identifier.
    if (!row || row->usuario.isEmpty() || row->senha.isEmpty())
        falha(QStringLiteral("Autenticação Pendente"),
              QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
    if (!row || !mesmoNomeEmMaiusculas(row->nomeRecurso, ARecurso))
        falha(QStringLiteral("Recurso Pendente"),
              QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ")
                  + numeroSemDecimais(AIdAPI) + QStringLiteral(", verifique no console de Integração."));
    // A call to a resource without an address would go nowhere.
    if (ok && row->recurso.trimmed().isEmpty())
        falha(QStringLiteral("Recurso Pendente"),
              QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" sem endereço na API ")
                  + numeroSemDecimais(AIdAPI) + QStringLiteral(", verifique no console de Integração."));
    return ok;
}

// For callers that cannot go on without the resource. The last line reads *row unchecked, which
// relies on core::Abort not returning. `nome` replaces the resource name in vRecurso, so the
// record shows the caller's label.
RecursoIntegracao TMonitoramentoViagens::RecursoOuAborta(double AIdAPI, const QString& ARecurso, const QString& nome)
{
    std::optional<RecursoIntegracao> row;
    if (!ValidaRecurso(AIdAPI, ARecurso, row)) {
        vRecurso = nome;
        vErro = true;
        core::Abort();
    }
    return *row;
}

// Runs in a transaction through the parameterised Executa. The company is part of the condition,
// so the same shipment number in another company is not touched.
void TMonitoramentoViagens::GravaStatus(const QString& status)
{
    Executa(QStringLiteral(R"(UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :STATUS
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
            {{QStringLiteral("STATUS"), status},
             {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio},
             {QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa}});
}

// Prepares the credentials later calls will carry. T takes user and password as they are, P and X
// reuse a stored token or log in for a new one, and other layouts leave the authenticator
// unchanged. A badly configured resource aborts; a login that brings no token returns false with
// vErro set, so the caller must look at the result.
bool TMonitoramentoViagens::Autenticacao(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Executando Autenticação"));
    std::optional<RecursoIntegracao> row;
    if (!ValidaRecurso(AIdAPI, ARecurso, row)) {
        vRecurso = QStringLiteral("Authenticate");
        vErro = true;
        core::Abort();
    }
    const QString layout = layoutIntegracao;
    // Basic credentials travel with each call, so there is no login and no token to store.
    if (layout == u"T") {
        autenticador_ = Autenticador::Basico;
        usuarioBasico_ = row->usuario;
        senhaBasica_ = row->senha;
        return true;
    }
    if (layout != u"P" && layout != u"X")
        return true;

    // Read directly and not through ParametrosIntegracao, whose row may have been remembered
    // earlier in the operation and hold an older token.
    auto q = consulta(base_, SqlValidaToken);
    q->ParamByName(QStringLiteral("NOME_RECURSO"))->SetAsString(ARecurso);
    q->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(AIdAPI);
    q->Open();
    const QString guardado = q->IsEmpty() ? QString() : texto(*q, "TOKEN");
    // An empty or unreadable pointer gives an invalid date, which below counts as an expired token
    // and leads to a login.
    const QDateTime ponteiro = QDateTime::fromString(q->IsEmpty() ? QString() : texto(*q, "PONTEIRO_INTEGRACAO").trimmed(),
                                                     QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The 120 minutes are 0.0833 of a day, the unit of TDateTime: a token obtained at 08:00 is
    // used up to and including 10:00, and after that a new login is made.
    if (!guardado.isEmpty() && ponteiro.isValid()
        && core::Now().value <= core::TDateTime::fromQDateTime(ponteiro).value + ValidadeTokenDias) {
        accessToken = guardado;
    } else {
        const bool ravex = layout == u"X";
        QByteArray corpo;
        QString envioLog;
        net::HttpRequest pedido;
        pedido.method = "POST";
        pedido.url = QUrl(row->recurso);
        // X expects a form, P a JSON object. The form is not JSON and semSegredos could not mask
        // its password, so the log gets "{}" in its place.
        if (ravex) {
            corpo = net::encodeFields({{QStringLiteral("password"), row->senha},
                                       {QStringLiteral("username"), row->usuario},
                                       {QStringLiteral("grant_type"), QStringLiteral("password")}});
            pedido.headers << net::Header("Content-Type", "application/x-www-form-urlencoded");
            envioLog = QStringLiteral("{}");
        } else {
            corpo = QJsonDocument(QJsonObject{{QStringLiteral("operationCode"), row->operador},
                                              {QStringLiteral("userCode"), row->usuario},
                                              {QStringLiteral("uuid"), row->senha}})
                        .toJson(QJsonDocument::Compact);
            pedido.headers << net::Header("Content-Type", "application/json");
            // Masking changes the log's copy alone: "uuid" is logged as "***", while `corpo` keeps
            // the real value for the request.
            envioLog = semSegredos(QString::fromUtf8(corpo));
        }
        pedido.body = corpo;
        net::HttpReply resposta;
        QString token;
        // The login's body carries the password, so for any other scheme no request is made. The
        // error set here leaves `token` empty, and the failure branch below reports it like a
        // failed call.
        if (pedido.url.scheme() != u"https") {
            resposta.error = net::ErrorKind::InvalidUrl;
            resposta.errorText = QStringLiteral("credenciais só seguem para endereços https");
        } else {
            resposta = http_.perform(pedido);
        }
        // A refusal by the service usually explains itself in its body, so that is kept as well;
        // when no answer came, errorText is what the user sees.
        const QString retorno = resposta.ok() || resposta.error == net::ErrorKind::HttpStatus ? resposta.text() : QString();
        if (resposta.ok()) {
            const QJsonDocument doc = QJsonDocument::fromJson(resposta.body);
            if (doc.isObject())
                token = json::textoValor(doc.object().value(ravex ? QStringLiteral("access_token") : QStringLiteral("token")));
        }
        // Judged by the token and not by the status: a 200 answer that is no JSON object or lacks
        // the field fails as well. vStatusCode keeps the HTTP status, while the log row is written
        // with 999 so that such a 200 is not taken for a success.
        if (token.isEmpty()) {
            vStatusCode = resposta.status;
            vRecurso = QStringLiteral("Authenticate");
            vJsonEnvio = envioLog;
            vIdentificador = QStringLiteral("Validação Token Pendente");
            exibirLog(QStringLiteral("Erro ao executar ") + (retorno.isEmpty() ? resposta.errorText : semSegredos(retorno)),
                      CorLog::Vermelho);
            vErro = true;
            // The failed login must not lend a stale token another 120 minutes.
            GravarLogIntegracao(ARecurso, 0, QStringLiteral("Atualização Token Falha"), semSegredos(retorno), envioLog,
                                chaveRomaneio(), FalhaLocal, AIdAPI, false);
            return false;
        }
        accessToken = token;
        // The token is stored before the log row that moves the pointer. If this update throws,
        // the pointer stays where it was and an old token does not pass for a new one.
        base_->RunInTransaction([&] {
            auto u = consulta(base_, QStringLiteral(R"(UPDATE NORIX_MAT.INTEGRACAO_API SET TOKEN = :TOKEN
 WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API)"));
            u->ParamByName(QStringLiteral("TOKEN"))->SetAsString(accessToken);
            u->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(row->idIntegracaoApi);
            u->ExecSQL();
        });
        // Moves the login resource's pointer, from which the next Autenticacao counts the 120
        // minutes.
        GravarLogIntegracao(ARecurso, 0, QStringLiteral("Atualização Token"), semSegredos(retorno), envioLog,
                            chaveRomaneio(), resposta.status, AIdAPI);
    }
    // Reached with either a stored or a new token in accessToken; cabecalhos sends it as Bearer
    // from here on.
    autenticador_ = Autenticador::Portador;
    return true;
}

// Makes one REST call with the current authenticator and reports the outcome in the result,
// without writing a log row. `falhou` means there is no answer to read; a 4xx is not `falhou`, so
// callers must also judge `status`.
RespostaRest TMonitoramentoViagens::Executa(const QByteArray& metodo, const QString& endereco, const QByteArray& corpo,
                                            const net::Headers& extras)
{
    RespostaRest r;
    net::HttpRequest pedido;
    pedido.method = metodo;
    // The calls of a send go to a handful of addresses, one after another.
    if (endereco != ultimoEndereco_) {
        ultimaUrl_ = QUrl(endereco);
        ultimoEndereco_ = endereco;
    }
    pedido.url = ultimaUrl_;
    // An empty body becomes an empty JSON object, whatever the method, to agree with the JSON
    // content type in the headers.
    pedido.body = corpo.isEmpty() ? QByteArray("{}") : corpo;
    // With an authenticator set, the headers would carry credentials, so any scheme but https ends
    // here before a request is made. The message gives the host and leaves out the rest of the
    // address, which may hold keys.
    if (autenticador_ != Autenticador::Nenhum && pedido.url.scheme() != u"https") {
        r.falhou = true;
        r.erro = QStringLiteral("Credenciais só seguem para endereços https: ") + pedido.url.host();
        return r;
    }
    // A copy of the remembered list: the extras go on this request alone and do not reach the next
    // one.
    pedido.headers = cabecalhos();
    pedido.headers << extras;
    const net::HttpReply resposta = http_.perform(pedido);
    r.status = resposta.status;
    vUltimoStatus = resposta.status;
    // A 404 is passed on with its text, since the service may explain the refusal there; a 503
    // sets `falhou` and carries only the error text.
    if (resposta.ok() || (resposta.error == net::ErrorKind::HttpStatus && resposta.status < 500)) {
        r.texto = resposta.text();
    } else {
        // Server errors fail the call like a lost connection; their status stays for the record.
        r.falhou = true;
        r.erro = resposta.errorText;
    }
    return r;
}

// Returns the remembered header list, rebuilt when something it was made from has changed. The
// reference is to the object's own list, which a later call may replace, so it should be copied
// before use.
const net::Headers& TMonitoramentoViagens::cabecalhos()
{
    // The setting is read for every call, as before: a change reaches the next one.
    const bool trafegus = layoutIntegracao == u"T";
    const QString aplicacao = trafegus ? core::InstallationSetting(QStringLiteral("NORIX_TRAFEGUS_APP")).trimmed() : QString();
    Cabecalhos& c = cabecalhos_;
    // Each value that goes into the list is compared here. A new header made from another value
    // needs that value in Cabecalhos and in this test, or a change to it would go on being sent in
    // its old form.
    if (c.feitos && c.trafegus == trafegus && c.autenticador == autenticador_ && c.token == accessToken
        && c.usuario == usuarioBasico_ && c.senha == senhaBasica_ && c.aplicacao == aplicacao)
        return c.lista;
    c = Cabecalhos{true, trafegus, autenticador_, accessToken, usuarioBasico_, senhaBasica_, aplicacao, {}};
    c.lista << net::Header("Content-Type", "application/json");
    // Basic joins user and password with ':' and encodes the UTF-8 bytes in Base64; with no
    // authenticator neither header is added.
    if (autenticador_ == Autenticador::Basico)
        c.lista << net::Header("Authorization", "Basic " + (usuarioBasico_ + u':' + senhaBasica_).toUtf8().toBase64());
    else if (autenticador_ == Autenticador::Portador)
        c.lista << net::Header("Authorization", "Bearer " + accessToken.toUtf8());
    if (trafegus)
        c.lista << net::Header("X-App-Trafegus", aplicacao.toUtf8());
    return c.lista;
}

// Turns a 4xx status into an exception whose text tells the user where to look: address,
// credentials or network rules. Other statuses, 5xx and 0 included, return quietly, so a normal
// return does not mean the call succeeded.
void TMonitoramentoViagens::TrataErroComunicacao(int status)
{
    if (status == 400 || status == 404)
        throw core::Exception(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (status == 401)
        throw core::Exception(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (status == 403)
        throw core::Exception(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    // 403 and 404 have already thrown, so this takes 402 and 405 to 499: a 422, for example, gets
    // the general message.
    if (status >= 402 && status <= 499)
        throw core::Exception(QStringLiteral("Falha de Comunicação"));
}

// Writes one log row for a call, with secrets masked in both texts. The row hangs on the
// resource's id, so nothing is written for a resource that is not configured. With AMovePonteiro
// false the resource's pointer stays in place, as a failed login needs.
void TMonitoramentoViagens::GravarLogIntegracao(const QString& ARecurso, int AOperacao, const QString& AIdentificador,
                                               const QString& AJsonRetorno, const QString& AJsonEnvio,
                                               const QString& AChave, int AStatusCode, double AIdAPI,
                                               bool AMovePonteiro)
{
    const std::optional<RecursoIntegracao> row = ParametrosIntegracao(AIdAPI, ARecurso);
    if (!row)
        return;
    integracao::LinhaLog linha;
    linha.idRecurso = row->idIntegracaoRecurso;
    const QString operacao = integracao::nomeOperacao(AOperacao);
    linha.identificador = AIdentificador.isEmpty() ? operacao : AIdentificador + u' ' + operacao;
    linha.chave = AChave;
    linha.situacao = integracao::situacaoPorStatus(AStatusCode);
    linha.envio = semSegredos(AJsonEnvio);
    // Masked first and cut to 2000 characters afterwards: a cut JSON text no longer parses, and
    // semSegredos returns such a text as it came, secrets included.
    linha.retorno = semSegredos(AJsonRetorno).left(TamanhoRetornoLog);
    // Under T the message is whatever the caller left in vMsgRetorno, so it must be set before
    // logging; the others repeat the masked and shortened answer.
    linha.mensagem = layoutIntegracao == u"T" ? vMsgRetorno : linha.retorno;
    linha.quando = core::Now();
    // obterRotas keeps its pointer even when the caller asks for a move; its name is matched in
    // any case.
    linha.movePonteiro = AMovePonteiro && ARecurso.compare(QStringLiteral("obterRotas"), Qt::CaseInsensitive) != 0;
    // Made at the first row and kept for the object's life, so operations that log nothing do not
    // create it.
    if (!gravadorLog_)
        gravadorLog_ = std::make_unique<integracao::GravadorLog>(*base_);
    gravadorLog_->Grava(linha);
}

namespace {

// Binds a value if the statement has the parameter and ignores it otherwise, which lets LeLinhas
// offer the same keys to every statement. An empty QVariant clears the parameter, text is bound as
// text, and anything else as a double, exact for whole numbers up to 2^53.
void liga(db::TQuery& q, const QString& nome, const QVariant& valor)
{
    db::TParam* p = q.Params().FindParam(nome);
    if (!p)
        return;
    if (valor.isNull())
        p->Clear();
    else if (valor.typeId() == QMetaType::QString)
        p->SetAsString(valor.toString());
    else
        p->SetAsFloat(valor.toDouble());
}

} // namespace

// Writes a number's text as a whole number: "007" gives "7", "123.0" gives "123" and "12.9" gives
// "12". Text that is no number gives "0".
QString SemDecimais(const QString& texto)
{
    // Keys and ids are whole numbers: read as such, without the decimal parser.
    bool inteiro = false;
    const qlonglong n = texto.toLongLong(&inteiro);
    // Below 10^15 a double holds whole numbers exactly, so this short way and the decimal one
    // agree; longer numbers take the second.
    if (inteiro && n > -1000000000000000LL && n < 1000000000000000LL)
        return QString::number(n);
    return QString::number(qint64(texto.toDouble()));
}

// Runs a query for the current shipment and returns its rows as texts held in memory. They stay
// valid after the query is closed or the operation ends, so the caller may send and write while
// going through them.
QList<Linha> TMonitoramentoViagens::LeLinhas(const QString& sql, const QList<QPair<QString, QVariant>>& extras)
{
    core::Owned<db::TQuery> avulsa;
    db::TQuery& q = consultaDaOperacao(sql, avulsa);
    liga(q, QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio);
    liga(q, QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa);
    liga(q, QStringLiteral("CODIGO_EMPRESA_TODAS"), vCodigoEmpresa);
    // Bound after the shipment's own keys, so an extra of the same name takes their place.
    for (const auto& [nome, valor] : extras)
        liga(q, nome, valor);
    q.Open();
    QStringList nomes;
    std::vector<bool> datas;
    for (int i = 0; i < q.FieldCount(); ++i) {
        nomes << q.Fields(i)->FieldName().toUpper();
        // Columns whose name starts with "DATA", such as DATAINICIAL, are also kept as moments, so
        // a date need not be read back from its text.
        datas.push_back(nomes.back().startsWith(QStringLiteral("DATA")));
    }
    QList<Linha> linhas;
    for (; !q.Eof(); q.Next()) {
        Linha l;
        // Qt shares the list's storage between copies, so the names are held once however many
        // rows there are.
        l.nomes_ = nomes;
        l.textos_.reserve(nomes.size());
        for (int i = 0; i < nomes.size(); ++i) {
            const db::TField* f = q.Fields(i);
            l.textos_ << f->AsString();
            // A null date gets no entry, and Linha::momento then answers with an empty optional
            // instead of a zero date.
            if (datas[size_t(i)] && !f->IsNull())
                l.momentos_.append({i, f->AsDateTime()});
        }
        linhas << std::move(l);
    }
    // Inside an operation the same query object comes back for the next record; it has to be
    // closed to be bound and opened again.
    q.Close();
    return linhas;
}

// Index of a column, or -1 when there is none. LeLinhas stores the names in upper case and the
// comparison is exact, so `nome` must be in capitals.
qsizetype Linha::coluna(const char* nome) const
{
    const QLatin1StringView procurado(nome);
    // Of two columns of one name, the later is the one read.
    for (qsizetype i = nomes_.size() - 1; i >= 0; --i)
        if (nomes_[i].size() == procurado.size() && nomes_[i] == procurado)
            return i;
    return -1;
}

// Searched from the end, like coluna, so the later of two equal names wins. Empty for an unknown
// column, a null value or a column whose name does not start with "DATA".
std::optional<core::TDateTime> Linha::momento(const char* nome) const
{
    const QLatin1StringView procurado(nome);
    for (auto it = momentos_.crbegin(); it != momentos_.crend(); ++it)
        if (nomes_[it->first] == procurado)
            return it->second;
    return std::nullopt;
}

// Replaces a column's text or adds the column at the end. Names and texts are appended together
// because one index serves both; the added name detaches this row's list from the shared one, so
// other rows do not gain the column.
void Linha::define(const char* nome, const QString& texto)
{
    const qsizetype i = coluna(nome);
    if (i >= 0) {
        textos_[i] = texto;
        return;
    }
    nomes_ << QString::fromLatin1(nome);
    textos_ << texto;
}

// Opens no transaction of its own, unlike Executa, so that the caller can commit the id together
// with other writes. The statement must name :ID and :CHAVE; inside an operation the same prepared
// query object serves record after record.
void TMonitoramentoViagens::GravaId(const QString& sql, const QString& id, double chave)
{
    core::Owned<db::TQuery> avulsa;
    db::TQuery& q = consultaDaOperacao(sql, avulsa);
    q.ParamByName(QStringLiteral("ID"))->SetAsString(id);
    q.ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
    q.ExecSQL();
}

// Runs one statement in RunInTransaction with a query of its own, not kept for reuse. Parameters
// go through liga, so a misspelt name is passed over without an error.
void TMonitoramentoViagens::Executa(const QString& sql, const QList<QPair<QString, QVariant>>& parametros)
{
    base_->RunInTransaction([&] {
        auto q = consulta(base_, sql);
        for (const auto& [nome, valor] : parametros)
            liga(*q, nome, valor);
        q->ExecSQL();
    });
}

QString TMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& value)
{
    return json::campoTexto(json, value);
}

// Changes the first comma into a point, "12,5" to "12.5"; a text without a comma comes back
// unchanged.
QString TMonitoramentoViagens::decimalPonto(const QString& texto)
{
    QString t = texto;
    const int i = t.indexOf(u',');
    if (i >= 0)
        t[i] = u'.';
    return t;
}

// Converted to UTC before it is formatted, because the pattern writes a fixed "Z": 10:00 at three
// hours behind UTC goes out as 13:00:00.000Z.
QString TMonitoramentoViagens::dataIso(const core::TDateTime& quando)
{
    return quando.toQDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString TMonitoramentoViagens::semSegredos(const QString& texto)
{
    return json::semSegredos(texto);
}

} // namespace freight
