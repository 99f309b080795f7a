/*
 * Sends one JSON document to a configured integration API, turns the answer into "OK", the
 * answer's text or an exception, and records the outcome in the integration log. RequestJson reads
 * the API's row, checks address and verb, performs the call and hands the result to
 * RegistraLogIntegracao, which finds the resource row with the help of RetornaNomeRecurso. The
 * address and log queries run on the object's own Conexao, opened as the constructor's last step.
 * Both queries are reused from call to call, so they are closed before new parameters are bound.
 */
#include "edoc/integration/Conexao.h"

#include "edoc/api/IntegracaoLog.h"
#include "edoc/api/QuorvaneCheckoutConn.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Windows' "connection refused", the code the log's table keeps for a service that is not online.
constexpr int ConexaoRecusada = 10061;

// The %1 takes the condition that tells the callers apart, by resource name or by service path.
// That condition must use :VALOR, because recursoDaApi binds it. An API without an address gives
// no row, so its resources count as not enabled.
const QString SqlRecursoDaApi = QStringLiteral(R"(SELECT IR.STORED_PROCEDURE, IR.NOME_RECURSO
  FROM NORIX_MAT.INTEGRACAO_RECURSO IR
 INNER JOIN NORIX_MAT.INTEGRACAO_API IA ON (IA.ID_INTEGRACAO_API = IR.ID_INTEGRACAO_API)
 WHERE UPPER(IA.NOME) = UPPER(:NOME_API)
   AND IA.URL IS NOT NULL
   AND %1)");

// Hands back the query already open and owned by the caller, whose row can be read for as long as
// the returned handle lives.
core::Owned<db::TQuery> recursoDaApi(const QString& condicao, const QString& api, const QString& valor)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RecursoWebhook"), SqlRecursoDaApi.arg(condicao)));
    q->ParamByName(QStringLiteral("NOME_API"))->SetAsString(api);
    q->ParamByName(QStringLiteral("VALOR"))->SetAsString(valor);
    q->Open();
    return q;
}

// The failure of a step after the answer came: the log keeps the answer or the error.
struct Falha {
    // Goes into the log and then becomes the text of the core::Exception that RequestJson raises.
    QString mensagem;
    bool foraDoPadrao = false;   // the answer lacked "status" or "message"
};

} // namespace

TConexao::TConexao(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("Conexao_Webhooks"));
    Conexao = new db::TDatabase(this);
    Conexao->SetName(QStringLiteral("Conexao"));
    Conexao->LoginPrompt = false;
    // Both callbacks must be in place before Open below, since they run around the moment of
    // connecting. With LoginPrompt off, the login has to come from here.
    Conexao->BeforeConnect = [](db::TDatabase& c) { integracao::LoginDaConexaoCompartilhada(c); };
    Conexao->AfterConnect = [](db::TDatabase& c) { U_NORIX::AtivaPapelSessao(c); };

    TDadosAPI = new db::TQuery(this);
    TDadosAPI->SetName(QStringLiteral("TDadosAPI"));
    TDadosAPI->SetDatabase(Conexao);
    // One trailing slash is cut from the address, "/api/" becoming "/api", because RequestJson
    // puts its own slash before the service. Only the column is upper-cased, so the caller must
    // bind the name in upper case.
    TDadosAPI->SQL.SetText(QStringLiteral(R"(SELECT ID_INTEGRACAO_API, NOME,
       CASE WHEN SUBSTR(URL, -1) = '/' THEN SUBSTR(URL, 1, LENGTH(URL) - 1) ELSE URL END URL,
       TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA
  FROM NORIX_MAT.INTEGRACAO_API
 WHERE UPPER(NOME) = :NOME_API)"));

    TIntegracaoRecurso = new db::TQuery(this);
    TIntegracaoRecurso->SetName(QStringLiteral("TIntegracaoRecurso"));
    TIntegracaoRecurso->SetDatabase(Conexao);
    // LIKE accepts a stored path that contains the service anywhere inside it, and ROWNUM keeps a
    // single row when several fit.
    TIntegracaoRecurso->SQL.SetText(QStringLiteral(R"(SELECT ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE,
       FREQUENCIA, ID_JOB, PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM, RESOLVE_AUTOMATICO
  FROM NORIX_MAT.INTEGRACAO_RECURSO
 WHERE UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)
   AND UPPER(STORED_PROCEDURE) LIKE '%' || UPPER(:STORED_PROCEDURE) || '%'
   AND ROWNUM <= 1)"));

    const QString ca = core::InstallationSetting(QStringLiteral("NORIX_INTEGRACAO_CA")).trimmed();
    if (!ca.isEmpty())
        http_.addCaCertificates(QSslCertificate::fromPath(ca));
    Conexao->Open();
}

TConexao::~TConexao()
{
    // The cursors are closed before the connection they run on.
    TDadosAPI->Close();
    TIntegracaoRecurso->Close();
    Conexao->Close();
}

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    return !recursoDaApi(QStringLiteral("UPPER(IR.NOME_RECURSO) = UPPER(:VALOR)"), ANomeApi, ANomeRecurso)->IsEmpty();
}

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    auto q = recursoDaApi(QStringLiteral("UPPER(IR.NOME_RECURSO) = UPPER(:VALOR)"), ANomeApi, ANomeRecurso);
    return q->IsEmpty() ? ANomeRecurso : q->FieldByName(QStringLiteral("STORED_PROCEDURE"))->AsString();
}

// The reverse of RetornaNomeServico. RequestJson is given the service path, while the log's query
// also filters by resource name, so the name has to be found again. An unknown path comes back
// unchanged.
QString TConexao::RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico)
{
    auto q = recursoDaApi(QStringLiteral("UPPER(IR.STORED_PROCEDURE) = UPPER(:VALOR)"), ANomeApi, AServico);
    return q->IsEmpty() ? AServico : q->FieldByName(QStringLiteral("NOME_RECURSO"))->AsString();
}

QString TConexao::RetornaOperacao(const QString& AOperacao)
{
    return TQuorvaneCheckoutConn::RetornaOperacao(AOperacao);
}

// Works in three stages: checks that return an error JSON, the HTTP call, and the judging of the
// answer. The early returns leave AStatusCode untouched and write no log row, because nothing was
// sent. From the call on, failures found while judging the answer are thrown as Falha and end in
// the single handler below.
QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const QString& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    TDadosAPI->Close();
    TDadosAPI->ParamByName(QStringLiteral("NOME_API"))->SetAsString(ANomeApi.toUpper());
    TDadosAPI->Open();
    const QString base = TDadosAPI->IsEmpty() ? QString() : TDadosAPI->FieldByName(QStringLiteral("URL"))->AsString();
    // An unknown API and an API with an empty address both arrive here as an empty text and get
    // the same message.
    if (base.isEmpty())
        return TQuorvaneCheckoutConn::RetornaErroJson(QStringLiteral("URL API não informado."));
    const QUrl url(base + u'/' + AServico);
    // User and password travel in a header: only to a verified https address.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return TQuorvaneCheckoutConn::RetornaErroJson(
            QStringLiteral("URL API não é https: as credenciais só são enviadas a um endereço verificado."));
    // Only the first letter counts, in either case, so "i" and "Insert" both become POST. An empty
    // operation gives a null character, which matches no verb and is refused like the others.
    const QChar verbo = AOperacao.isEmpty() ? QChar() : AOperacao.at(0).toUpper();
    if (verbo != u'I' && verbo != u'U' && verbo != u'D')
        return TQuorvaneCheckoutConn::RetornaErroJson(QStringLiteral("Operação ") + AOperacao + QStringLiteral(" não é enviada."));

    net::HttpRequest pedido;
    pedido.method = verbo == u'I' ? "POST" : verbo == u'U' ? "PUT" : "DELETE";
    pedido.url = url;
    pedido.body = AJson.toUtf8();
    pedido.headers.append(net::Header("Content-Type", "application/json; charset=UTF-8"));
    pedido.headers.append(net::Header("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    pedido.headers.append(net::Header("User-Agent", "Mozilla/3.0 (compatible; Indy Library)"));
    // Read from the row opened above, so TDadosAPI must still be open at this point.
    const QString credencial = TDadosAPI->FieldByName(QStringLiteral("USUARIO"))->AsString() + u':'
        + TDadosAPI->FieldByName(QStringLiteral("SENHA"))->AsString();
    pedido.headers.append(net::Header("Authorization", "Basic " + credencial.toUtf8().toBase64()));

    const net::HttpReply resposta = http_.perform(pedido);
    QString retorno;
    try {
        if (resposta.status >= 400) {
            // An HTTP error is answered, not raised.
            AStatusCode = resposta.status;
            const QString corpo = resposta.text();
            const QString resultado = AStatusCode == 403 && corpo.trimmed().isEmpty()
                                          ? TQuorvaneCheckoutConn::RetornaErroJson(QStringLiteral("403 : Permissão negada"))
                                          : corpo;
            RegistraLogIntegracao(AServico, AMetodoLog, AStatusCode, Aid_integracao, AJson, QString(), ANomeApi, QString());
            return resultado;
        }
        // No HTTP status means that no answer came. A refused connection gets its own code, any
        // other cause gets 404.
        if (resposta.status <= 0) {
            AStatusCode = resposta.error == net::ErrorKind::Refused ? ConexaoRecusada : 404;
            throw Falha{resposta.errorText};
        }
        AStatusCode = resposta.status;
        retorno = resposta.text();
        // An answer that names its text "mensagem" is read as one naming it "message".
        const qsizetype m = retorno.indexOf(QStringLiteral("\"mensagem\""));
        if (m >= 0)
            retorno.replace(m, 10, QStringLiteral("\"message\""));
        // A plain text search: the two words may stand anywhere in the answer, even inside a
        // nested value. That is why the parsed object is asked for "status" once more further
        // down.
        if (!retorno.contains(QStringLiteral("status")) || !retorno.contains(QStringLiteral("message")))
            throw Falha{QStringLiteral("Atenção Json fora do padrão esperado pelo Quorvane ERP! Campos esperados: status e "
                                       "message, por favor verifique!"),
                        true};
        RegistraLogIntegracao(AServico, AMetodoLog, AStatusCode, Aid_integracao, AJson, retorno, ANomeApi, QString());
        // Any value but exactly "N" gives the caller the raw answer, without its status being
        // judged.
        if (AJsonRetorno != u"N")
            return retorno;
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(retorno.toUtf8(), &erro);
        if (!doc.isObject())
            throw Falha{QStringLiteral("Resposta da API não é um objeto JSON: ") + erro.errorString()};
        const QJsonObject o = doc.object();
        // The word was in the text but is not a top-level member, so there is no status to judge
        // and the answer is returned as it came.
        if (!o.contains(QStringLiteral("status")))
            return retorno;
        // The comparison is exact: "ok" in lower case or a numeric 200, read as "200", is a
        // failure.
        if (o.value(QStringLiteral("status")).toVariant().toString() != u"OK")
            throw Falha{o.value(QStringLiteral("message")).toVariant().toString()};
        return QStringLiteral("OK");
    } catch (const Falha& f) {
        // An answer of the wrong shape is logged as received, with the reason passed separately as
        // the error. Other failures are logged as an error JSON built from their message.
        const QString resultado = f.foraDoPadrao ? retorno : TQuorvaneCheckoutConn::RetornaErroJson(f.mensagem);
        // The refused code survives so that the log can tell it apart. Everything else becomes
        // 404, including an HTTP 200 whose status member was not "OK".
        if (AStatusCode != ConexaoRecusada)
            AStatusCode = 404;
        RegistraLogIntegracao(AServico, AMetodoLog, AStatusCode, Aid_integracao, AJson, resultado, ANomeApi,
                              f.foraDoPadrao ? f.mensagem : QString());
        throw core::Exception(f.mensagem);
    }
}

void TConexao::RegistraLogIntegracao(const QString& AServico, const QString& AMetodoLog, int AStatusCode,
                                     const QString& AChave, const QString& AJsonEnvio, const QString& ARetorno,
                                     const QString& ANomeApi, const QString& AErro)
{
    try {
        TIntegracaoRecurso->Close();
        TIntegracaoRecurso->ParamByName(QStringLiteral("NOME_RECURSO"))->SetAsString(RetornaNomeRecurso(ANomeApi, AServico));
        TIntegracaoRecurso->ParamByName(QStringLiteral("STORED_PROCEDURE"))->SetAsString(AServico.toUpper());
        TIntegracaoRecurso->Open();
        // A service without a resource row has nothing to hang the log on, so the call goes
        // unlogged.
        if (TIntegracaoRecurso->IsEmpty())
            return;
        integracao::LinhaLog linha;
        linha.idRecurso = TIntegracaoRecurso->FieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->AsFloat();
        TIntegracaoRecurso->Close();
        const QChar letra = AMetodoLog.isEmpty() ? QChar() : AMetodoLog.at(0).toUpper();
        linha.identificador = integracao::nomeOperacao(letra == u'I' ? 0 : letra == u'U' ? 1 : letra == u'G' ? 2
                                                      : letra == u'D' ? 3 : 4);
        linha.chave = AChave;
        linha.envio = AJsonEnvio;
        linha.retorno = ARetorno;
        // Without an error text of its own, the row shows the answer as its message.
        linha.mensagem = AErro.isEmpty() ? ARetorno : AErro;
        linha.situacao = integracao::situacaoPorStatus(AStatusCode);
        linha.quando = core::Now();
        linha.gravaUltimaMensagem = true;
        linha.resolvePendentes = true;
        integracao::GravaLinhaLog(*Conexao, linha);
    } catch (const std::exception&) {
        // The log never fails the call it records.
        TIntegracaoRecurso->Close();
    }
}
