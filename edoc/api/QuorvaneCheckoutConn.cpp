/*
 * Runs one REST call against an API configured in the database and turns its outcome into a result
 * text, an HTTP status and a log row. RequestJson carries the flow: it reads the API's address and
 * credentials through TDadosAPI, builds the request, sends it with http_ and hands the outcome to
 * RegistraLogIntegracao, which finds the resource through TIntegracaoRecurso and writes the row.
 * Both queries run on FDConnection and are closed and reopened for each call, so one object must
 * serve one call at a time. The remaining methods look up a resource's service path or build the
 * JSON pieces that callers send or receive.
 */
#include "edoc/api/QuorvaneCheckoutConn.h"

#include "edoc/api/IntegracaoLog.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// One trailing "/" of the address is cut because RequestJson puts its own "/" between address and
// path: "x/api/" is read as "x/api". A null URL stays null and ends in RequestJson's check for a
// missing address.
const QString SqlDadosApi = QStringLiteral(R"(SELECT ID_INTEGRACAO_API, NOME,
       CASE WHEN SUBSTR(URL, -1) = '/' THEN SUBSTR(URL, 1, LENGTH(URL) - 1) ELSE URL END URL,
       TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA, TRIM(TOKEN) TOKEN, VALIDADE_TOKEN
  FROM NORIX_MAT.INTEGRACAO_API
 WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API)");

// Names are compared without regard to case, so two rows could match; ROWNUM keeps the answer to
// one at most.
const QString SqlRecurso = QStringLiteral(R"(SELECT ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE,
       FREQUENCIA, ID_JOB, PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM, RESOLVE_AUTOMATICO
  FROM NORIX_MAT.INTEGRACAO_RECURSO
 WHERE UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)
   AND ID_INTEGRACAO_API = :ID_INTEGRACAO_API
   AND ROWNUM <= 1)");

// Windows' "connection refused", the code the log's table keeps for a service that is not online.
constexpr int ConexaoRecusada = 10061;

// Ids reach this class as text. Blanks around the number are dropped, so " 42 " gives 42, while an
// empty or non-numeric id gives 0 instead of an error and is then searched for, or sent, as 0.
double idNumerico(const QString& id)
{
    bool ok = false;
    const double v = id.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// The compact form is both the request's body and the text kept in the log, so the two cannot
// differ.
QString textoJson(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The message of the error that failed a step of the call.
struct Falha {
    // It does not derive from std::exception, so RequestJson needs a handler of its own for it.
    QString mensagem;
};

} // namespace

// Only wires the parts together: the queries get their connection and SQL here, but none is
// opened. The login is filled in by the BeforeConnect hook at the moment of connecting.
TQuorvaneCheckoutConn::TQuorvaneCheckoutConn(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("QuorvaneCheckoutConn"));
    FDConnection = new db::TDatabase(this);
    FDConnection->SetName(QStringLiteral("FDConnection"));
    FDConnection->LoginPrompt = false;
    FDConnection->BeforeConnect = [this](db::TDatabase& c) { FDConnectionBeforeConnect(c); };
    // A role is active only within its session, so it is activated after each connect and not once
    // at construction.
    FDConnection->AfterConnect = [](db::TDatabase& c) { U_NORIX::AtivaPapelSessao(c); };

    TDadosAPI = new db::TQuery(this);
    TDadosAPI->SetName(QStringLiteral("TDadosAPI"));
    TDadosAPI->SetDatabase(FDConnection);
    TDadosAPI->SQL.SetText(SqlDadosApi);

    TIntegracaoRecurso = new db::TQuery(this);
    TIntegracaoRecurso->SetName(QStringLiteral("TIntegracaoRecurso"));
    TIntegracaoRecurso->SetDatabase(FDConnection);
    TIntegracaoRecurso->SQL.SetText(SqlRecurso);

    // With a blank setting the client keeps the authorities it already has; the certificates found
    // at the path are added to them and do not replace them.
    const QString ca = core::InstallationSetting(QStringLiteral("NORIX_INTEGRACAO_CA")).trimmed();
    if (!ca.isEmpty())
        http_.addCaCertificates(QSslCertificate::fromPath(ca));
}

// The queries are closed before the connection they read from.
TQuorvaneCheckoutConn::~TQuorvaneCheckoutConn()
{
    TDadosAPI->Close();
    TIntegracaoRecurso->Close();
    FDConnection->Close();
}

void TQuorvaneCheckoutConn::FDConnectionBeforeConnect(db::TDatabase& conexao)
{
    integracao::LoginDaConexaoCompartilhada(conexao);
}

// Closes first so that the new parameters apply to a fresh execution. The query is left open: the
// caller reads it and must close it.
void TQuorvaneCheckoutConn::abreRecurso(const QString& AIdAPI, const QString& ANomeRecurso)
{
    TIntegracaoRecurso->Close();
    TIntegracaoRecurso->ParamByName(QStringLiteral("NOME_RECURSO"))->SetAsString(ANomeRecurso);
    TIntegracaoRecurso->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(idNumerico(AIdAPI));
    TIntegracaoRecurso->Open();
}

// Uses a query of its own, so a lookup leaves TIntegracaoRecurso alone. The absence of a value
// means that no row matched; a row with a blank path still yields a value, and RecursoHabilitado
// depends on that difference.
std::optional<QString> TQuorvaneCheckoutConn::servicoRecurso(const QString& AIdAPI, const QString& ANomeRecurso)
{
    core::Owned<db::TQuery> q(new db::TQuery);
    q->SetDatabase(FDConnection);
    q->SQL.SetText(QStringLiteral(R"(SELECT IR.STORED_PROCEDURE
  FROM NORIX_MAT.INTEGRACAO_RECURSO IR
 INNER JOIN NORIX_MAT.INTEGRACAO_API IA ON (IA.ID_INTEGRACAO_API = IR.ID_INTEGRACAO_API)
 WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NOME_RECURSO)
   AND IA.ID_INTEGRACAO_API = :ID_INTEGRACAO_API
   AND IA.URL IS NOT NULL)"));
    q->ParamByName(QStringLiteral("NOME_RECURSO"))->SetAsString(ANomeRecurso);
    q->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsInteger(int(idNumerico(AIdAPI)));
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("STORED_PROCEDURE"))->AsString();
}

bool TQuorvaneCheckoutConn::RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso)
{
    return servicoRecurso(AIdAPI, ANomeRecurso).has_value();
}

// Without a matching row the resource's own name serves as the path, so callers get a name to use
// even for a resource that is not configured.
QString TQuorvaneCheckoutConn::RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso)
{
    return servicoRecurso(AIdAPI, ANomeRecurso).value_or(ANomeRecurso);
}

// Looks at the first letter only, and in upper case: "DELETE" gives "delete", while "d" and an
// empty text both give "update".
QString TQuorvaneCheckoutConn::RetornaOperacao(const QString& AOperacao)
{
    if (AOperacao.startsWith(u'D'))
        return QStringLiteral("delete");
    if (AOperacao.startsWith(u'I'))
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

// The id goes out as a JSON number: "15" becomes 15 and an empty id becomes 0.
QJsonObject TQuorvaneCheckoutConn::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                                   const QString& Aid_integracao)
{
    QJsonObject o;
    o.insert(QStringLiteral("documento"), ADocumento);
    o.insert(QStringLiteral("operacao"), AOperacao);
    o.insert(QStringLiteral("id_integracao"), idNumerico(Aid_integracao));
    return o;
}

// The number returned is an index into RequestJson's verb table and also the kind that
// nomeOperacao names in the log, so the three orders must change together. Only the first
// character counts and its case matters; an empty text takes the default, 4.
int TQuorvaneCheckoutConn::RetornaMetodo(const QString& AOperacao)
{
    switch (AOperacao.isEmpty() ? char16_t(0) : AOperacao.at(0).unicode()) {
    case u'I': return 0;
    case u'U': return 1;
    case u'G': return 2;
    case u'D': return 3;
    default: return 4;
    }
}

// The message is escaped by writing it as a one-element array and cutting the brackets: ["a"]
// becomes "a" with its quotes. Quotes and line breaks in a server's answer therefore cannot break
// the JSON. The errorCode is a fixed text and does not tell the call's status.
QString TQuorvaneCheckoutConn::RetornaErroJson(const QString& AMensagem)
{
    // Qt's objects keep their keys sorted; the pairs are written in the order callers expect.
    return QStringLiteral("{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":")
        + QString::fromUtf8(QJsonDocument(QJsonArray{AMensagem}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)
        + u'}';
}

QString TQuorvaneCheckoutConn::RetornaJsonExpirado(const QString& AProductId)
{
    // The moment is taken once so that the three dates agree. It is converted to UTC before the
    // "Z" is added by hand: 09:00 at three hours behind UTC is written as 12:00:00.000Z.
    const QString data = core::Now().toQDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    // Quotes and escapes a text in the same way as RetornaErroJson.
    const auto str = [](const QString& s) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    return QStringLiteral("{\"$id\":\"1\",\"productId\":") + str(AProductId) + QStringLiteral(",\"createdDate\":\"") + data
        + QStringLiteral("\",\"orders\":[{\"$id\":\"2\",\"orderNumber\":\"\",\"createdDate\":\"") + data
        + QStringLiteral("\",\"payment\":{\"$id\":\"3\",\"price\":\"0\",\"numberOfPayments\":\"1\",\"createdDate\":\"")
        + data + QStringLiteral("\",\"status\":\"EXPIRED\"}}]}");
}

// Inside the two try blocks a failure becomes an error JSON, which is logged at the end and
// returned. The inner block keeps the message of a Falha or a standard exception; the outer one
// takes whatever else is thrown, including from the inner handlers. The successful and expired
// paths log and return on their own, so a call is logged once.
QString TQuorvaneCheckoutConn::RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                                           const QString& ARecurso, const QString& Aid_integracao,
                                           const QJsonObject& AJson, const QString& AParametro, int& AStatusCode,
                                           QString& AJsonRetorno, const QString& AMetodoLog,
                                           TAutenticacao AAutenticacao, bool AVerificaVigencia, bool ADataVigente)
{
    AJsonRetorno.clear();
    QString result = QStringLiteral("OK");
    const int verbo = RetornaMetodo(AOperacao);
    // The verb sent and the kind logged are chosen separately: "I" with a log method of "G" posts
    // the body but is recorded as a query.
    const int metodoLog = RetornaMetodo(AMetodoLog);
    // Built ahead of the try blocks so that the log has the body even when the call fails before
    // it is sent. An empty object gives "{}".
    const QString envio = textoJson(AJson);
    try {
        try {
            TDadosAPI->Close();
            TDadosAPI->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(idNumerico(AIdAPI));
            TDadosAPI->Open();
            const QString base = TDadosAPI->FieldByName(QStringLiteral("URL"))->AsString();
            if (base.isEmpty()) {
                // Nothing was sent, but the status gives the log a server error to classify.
                AStatusCode = 500;
                AJsonRetorno = RetornaErroJson(QStringLiteral("URL API não informado."));
                throw Falha{QStringLiteral("URL API não informado.")};
            }
            // Leading slashes are removed because the address is joined with one: "/orders" with
            // the parameter "15" gives "orders/15".
            QString recurso = AParametro.isEmpty() ? AServico : AServico + u'/' + AParametro;
            while (recurso.startsWith(u'/'))
                recurso.remove(0, 1);
            const QUrl url(base + u'/' + recurso);
            // User and password or token travel in a header: only to a verified https address.
            if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
                // The check comes before the request is built, so no credential has been put in a
                // header when it fails.
                AStatusCode = 500;
                throw Falha{QStringLiteral("URL API não é https: as credenciais só são enviadas a um endereço verificado.")};
            }

            net::HttpRequest pedido;
            static const QByteArray verbos[] = {"POST", "PUT", "GET", "DELETE", "PATCH"};
            pedido.method = verbos[verbo];
            pedido.url = url;
            pedido.body = envio.toUtf8();
            pedido.headers.append(net::Header("Content-Type", "application/json"));
            pedido.headers.append(net::Header("Accept", "application/json"));
            if (AAutenticacao == TAutenticacao::BASIC) {
                // The receiver splits the pair at the first colon, so a user name cannot contain
                // one; a password can.
                const QString credencial = TDadosAPI->FieldByName(QStringLiteral("USUARIO"))->AsString() + u':'
                    + TDadosAPI->FieldByName(QStringLiteral("SENHA"))->AsString();
                pedido.headers.append(net::Header("Authorization", "Basic " + credencial.toUtf8().toBase64()));
            } else {
                pedido.headers.append(net::Header(
                    "Authorization", "Bearer " + TDadosAPI->FieldByName(QStringLiteral("TOKEN"))->AsString().toUtf8()));
            }

            const net::HttpReply resposta = http_.perform(pedido);
            // A status of zero or less means that no HTTP answer arrived; the error text is then
            // the only explanation, and AJsonRetorno stays empty.
            const bool respondeu = resposta.status > 0;
            if (respondeu) {
                AJsonRetorno = resposta.text();
                AStatusCode = resposta.status;
            } else if (resposta.error == net::ErrorKind::Refused) {
                AStatusCode = ConexaoRecusada;
            }
            if (!respondeu)
                throw Falha{QStringLiteral("Erro ao executar ") + resposta.errorText};
            // Redirects count as failures too: 204 goes on to the success log, 302 does not.
            if (AStatusCode > 299) {
                // The caller receives "OK" and the synthetic answer, but AStatusCode stays 404 and
                // the log row keeps that status with an empty return.
                if (AVerificaVigencia && AJsonRetorno.isEmpty() && AStatusCode == 404 && !ADataVigente) {
                    AJsonRetorno = RetornaJsonExpirado(QString());
                    RegistraLogIntegracao(AIdAPI, ARecurso, metodoLog, AStatusCode, Aid_integracao, envio, QString());
                    return result;
                }
                throw Falha{QStringLiteral("Erro ao executar ") + AJsonRetorno};
            }
            // Logging inside the try is harmless to the result, since RegistraLogIntegracao
            // swallows its own errors.
            RegistraLogIntegracao(AIdAPI, ARecurso, metodoLog, AStatusCode, Aid_integracao, envio, AJsonRetorno);
            return result;
        } catch (const Falha& f) {
            result = RetornaErroJson(f.mensagem);
        } catch (const std::exception& e) {
            result = RetornaErroJson(QString::fromUtf8(e.what()));
        }
    } catch (...) {
        result = RetornaErroJson(QStringLiteral("Erro ao executar "));
    }
    // The row of a failed call stores the error JSON, which contains the server's answer when
    // there was one.
    RegistraLogIntegracao(AIdAPI, ARecurso, metodoLog, AStatusCode, Aid_integracao, envio, result);
    return result;
}

void TQuorvaneCheckoutConn::RegistraLogIntegracao(const QString& AIdAPI, const QString& ARecurso, int AMetodoLog,
                                                  int AStatusCode, const QString& AChave, const QString& AJsonEnvio,
                                                  const QString& ARetorno)
{
    try {
        abreRecurso(AIdAPI, ARecurso);
        // A call to a resource that is not configured for this API leaves no row, and the caller
        // is not told.
        if (TIntegracaoRecurso->IsEmpty()) {
            TIntegracaoRecurso->Close();
            return;
        }
        integracao::LinhaLog linha;
        linha.idRecurso = TIntegracaoRecurso->FieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->AsFloat();
        // The id is already copied, so the cursor is closed before the write on the same
        // connection.
        TIntegracaoRecurso->Close();
        linha.identificador = integracao::nomeOperacao(AMetodoLog);
        linha.chave = AChave;
        linha.envio = AJsonEnvio;
        linha.retorno = ARetorno;
        linha.mensagem = ARetorno;
        linha.situacao = integracao::situacaoPorStatus(AStatusCode);
        linha.quando = core::Now();
        // With movePonteiro left at its default, the row updates both the resource's pointer and
        // its last message. resolvePendentes stays false, so earlier pending rows are not settled.
        linha.gravaUltimaMensagem = true;
        integracao::GravaLinhaLog(*FDConnection, linha);
    } catch (...) {
        // The log never fails the call it records.
        TIntegracaoRecurso->Close();
    }
}
