/*
 * Drives a load's route through Pathfind over REST: the points of interest of its orders are
 * confirmed, the trip release is requested, its outcome is polled, and a release can be reverted.
 * Successful steps store the load's monitoring state as "1" for confirmed, "2" for release
 * requested, "3" for released and "0" for reverted. Confirmation posts a JSON body covering the
 * load's routes, while the other three operations share one helper that calls an address built
 * from the first order's route. The run context passed in carries the settings, the HTTP client,
 * the failure record and the log. State is written only after the service's answer has been
 * accepted, so a failed call leaves it as it was.
 */
#include "freight/monitoring/Pathfind.h"

#include "freight/monitoring/MonitoramentoViagens.h"
#include "core/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

namespace freight {

namespace {

// DISTINCT keeps a point shared by several orders of one route from being sent twice, and orders
// without a point are left out.
const QString SqlPontos = QStringLiteral(R"(SELECT DISTINCT ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI
  FROM NORIX_VEN.PEDIDO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND ROTA_MONITORAMENTO_POI IS NOT NULL
 ORDER BY ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI)");

// Only the first row is used, so the ordering by SEQUENCIAL_PEDIDO decides which route the load's
// calls address.
const QString SqlRotaPrimeiroPedido = QStringLiteral(R"(SELECT ROTA_MONITORAMENTO_ID
  FROM NORIX_VEN.PEDIDO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
 ORDER BY SEQUENCIAL_PEDIDO)");

// The fixed texts of one operation's failure: `nome` goes to `vRecurso` and `pendente` to
// `vIdentificador`, while `prefixo` and `final` enclose the service's answer in the red line. The
// operations fill it by position, so the field order matters.
struct Falha {
    QString nome, pendente, prefixo, final;
};

// Records the failure and shows it in red.
void falha(TMonitoramentoViagens& m, const Falha& f, int status, const QString& envio, const QString& resposta)
{
    // This only fills the record and shows the line; ending the operation is left to the caller,
    // which either aborts or returns false.
    m.vStatusCode = status;
    m.vRecurso = f.nome;
    m.vJsonEnvio = envio;
    m.vJsonRetorno = resposta;
    m.vIdentificador = f.pendente;
    m.vErro = true;
    m.exibirLog(f.prefixo + resposta + f.final, CorLog::Vermelho);
}

QString enderecoDaRota(TMonitoramentoViagens& m, const RecursoIntegracao& r)
{
    const QList<Linha> pedidos = m.LeLinhas(SqlRotaPrimeiroPedido);
    // A load without orders gives an empty route, and the placeholder is then replaced by nothing.
    const QString rota = pedidos.isEmpty() ? QString() : pedidos.first()["ROTA_MONITORAMENTO_ID"];
    QString endereco = r.recurso;
    // Percent-encoding keeps the id within one path segment: a route "A/1" goes out as "A%2F1".
    return endereco.replace(QStringLiteral(":idRoute"), QString::fromUtf8(QUrl::toPercentEncoding(rota)));
}



// A call on the route's address (the route of the load's first order), with the answer's
// top-level "status".
struct ChamadaRota {
    // Callers unpack these fields by position, so their order must match the names in the
    // structured bindings.
    QString endereco;
    RespostaRest resposta;
    QString status;
};

// Leaves the judgement of the answer to the caller, because the operations accept different
// things: an HTTP code for the release, the body's "status" for the query and the reversal. A
// missing resource ends the operation here, before any call.
ChamadaRota chamaRota(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso, const Falha& f,
                      const QString& inicio, const QByteArray& metodo)
{
    m.exibirLog(inicio);
    const RecursoIntegracao r = m.RecursoOuAborta(AIdAPI, ARecurso, f.nome);
    ChamadaRota c;
    c.endereco = enderecoDaRota(m, r);
    c.resposta = m.Executa(metodo, c.endereco, "{}");
    const QJsonDocument doc = QJsonDocument::fromJson(c.resposta.texto.toUtf8());
    // Empty when the answer is not a JSON object, has no "status", or holds one that is not a
    // string: {"status":404} gives "" and {"status":"DONE"} gives "DONE".
    c.status = doc.isObject() ? doc.object().value(QStringLiteral("status")).toString() : QString();
    return c;
}

} // namespace

bool ConfirmarCarregamento(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    const Falha f{QStringLiteral("confirmarCarregamento"), QStringLiteral("Confirmação de Careregamento Pendente"),
                  QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - "),
                  QStringLiteral(", verique no console de integração")};
    m.exibirLog(QStringLiteral("Enviando Carregamento dos Pedidos"));
    const RecursoIntegracao r = m.RecursoOuAborta(AIdAPI, ARecurso, f.nome);
    // One object per route, each with the points of interest of its own orders.
    QMap<QString, QJsonArray> rotas;
    // Rows (R1, A), (R1, B), (R2, C) become
    // [{"idRoute":"R1","pois":["A","B"]},{"idRoute":"R2","pois":["C"]}].
    for (const Linha& l : m.LeLinhas(SqlPontos))
        rotas[l["ROTA_MONITORAMENTO_ID"]].append(l["ROTA_MONITORAMENTO_POI"]);
    QJsonArray corpo;
    for (auto i = rotas.cbegin(); i != rotas.cend(); ++i)
        corpo.append(QJsonObject{{QStringLiteral("idRoute"), i.key()}, {QStringLiteral("pois"), i.value()}});
    const QByteArray envio = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
    const RespostaRest resposta = m.Executa("POST", r.recurso, envio);
    // `falhou` covers missing answers and codes from 500 up, so the comparison with 200 is what
    // catches a 4xx refusal.
    if (resposta.falhou || resposta.status != 200) {
        falha(m, f, resposta.status, QString::fromUtf8(envio), resposta.mostrado());
        core::Abort();
    }
    m.GravaStatus(QStringLiteral("1"));
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Confirmação de Careregamento Concluído"), resposta.texto,
                          QString::fromUtf8(envio), m.chaveRomaneio(), resposta.status, AIdAPI);
    m.exibirLog(QStringLiteral("Carregamento de Pedidos confirmado"), CorLog::Verde);
    return true;
}

bool LiberarViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    const Falha f{QStringLiteral("liberarViagem"), QStringLiteral("Liberação de Viagem Pendente"),
                  QStringLiteral("Atenção! Falha na Liberação da Viagem - "), QString()};
    // `status` here is the body's text and goes unused; acceptance is judged by the HTTP code in
    // `resposta.status`.
    const auto [endereco, resposta, status] = chamaRota(m, AIdAPI, ARecurso, f, QStringLiteral("Enviando Liberação de Viagem"), "POST");
    // 202 means accepted but not yet completed, hence state "2" below and a separate query for the
    // outcome.
    if (resposta.falhou || resposta.status != 202) {
        falha(m, f, resposta.status, QStringLiteral("Apenas url: ") + endereco, resposta.mostrado());
        core::Abort();
    }
    m.GravaStatus(QStringLiteral("2"));
    m.exibirLog(QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                               "Liberada pelo sistema de monitoramento"),
                CorLog::Destaque);
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Liberação de Viagem Concluído"), resposta.texto, endereco,
                          m.chaveRomaneio(), resposta.status, AIdAPI);
    return true;
}

bool ConsultarLiberacaoViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    const Falha f{QStringLiteral("ConsultarLiberacaoViagem"), QStringLiteral("Processo de Liberação de Viagem Pendente"),
                  QStringLiteral("Atenção! Falha na Liberação da Viagem - "), QString()};
    const auto [endereco, resposta, status] = chamaRota(m, AIdAPI, ARecurso, f, QStringLiteral("Consultando Liberação de Viagem"), "GET");
    // An answer without a readable "status" counts as a failure even when the HTTP code is a
    // success.
    if (resposta.falhou || status.isEmpty()) {
        falha(m, f, resposta.status, QStringLiteral("Apenas url: ") + endereco, resposta.mostrado());
        core::Abort();
    }
    // Still pending is not an error: the state stays, no log row is written here, and the query
    // can be repeated until the service answers DONE.
    if (status != u"DONE") {
        m.exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), CorLog::Destaque);
        return true;
    }
    m.GravaStatus(QStringLiteral("3"));
    m.exibirLog(QStringLiteral("Processo de Liberação de Viagem Concluído"), CorLog::Verde);
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Processo de Liberação de Viagem Concluído"), resposta.texto, endereco,
                          m.chaveRomaneio(), resposta.status, AIdAPI);
    return true;
}

bool ReverterLiberacaoViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    const Falha f{QStringLiteral("ReverterLiberacaoViagem"),
                  QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente"),
                  QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - "), QString()};
    const auto [endereco, resposta, status] = chamaRota(m, AIdAPI, ARecurso, f, QStringLiteral("Cancelando Liberação de Viagem"), "POST");
    // Unlike the other operations, a failure here writes its own log row and returns false instead
    // of aborting, so the caller must check the result.
    if (resposta.falhou || status.isEmpty()) {
        falha(m, f, resposta.status, QStringLiteral("Apenas url: ") + endereco, resposta.mostrado());
        m.GravarLogIntegracao(ARecurso, 0, f.pendente, resposta.mostrado(), endereco, m.chaveRomaneio(), resposta.status,
                              AIdAPI);
        return false;
    }
    if (status != u"REVERTED") {
        // Refused: the release stands and the state stays.
        m.exibirLog(QStringLiteral("statuscode: ") + QString::number(resposta.status) + QStringLiteral(" error: ")
                        + resposta.texto,
                    CorLog::Vermelho);
        m.GravarLogIntegracao(ARecurso, 0, f.pendente, resposta.texto, endereco, m.chaveRomaneio(), resposta.status, AIdAPI);
        return false;
    }
    // Back to "0", the value the run context starts with, and only once the service has answered
    // REVERTED.
    m.GravaStatus(QStringLiteral("0"));
    m.exibirLog(QStringLiteral("Liberação de Viagem Cancelada"), CorLog::Verde);
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído"),
                          resposta.texto, endereco, m.chaveRomaneio(), resposta.status, AIdAPI);
    return true;
}

} // namespace freight
