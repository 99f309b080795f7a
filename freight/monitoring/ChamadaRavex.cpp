#include "freight/monitoring/ChamadaRavex.h"

#include "freight/monitoring/JsonMonitoramento.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "core/Exceptions.h"
#include "core/TComponent.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/Transaction.h"

#include <exception>

#include <QJsonDocument>
#include <QUrl>
#include <optional>

namespace freight::ravex {

QByteArray corpo(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString endereco(const QString& recurso, const Chamada& c)
{
    // The items of an NF-e go one after another to the same address.
    struct Ultimo {
        QString recurso, sufixo, endereco;
        QList<QPair<QString, QString>> marcadores;
    };
    thread_local std::optional<Ultimo> ultimo;
    if (ultimo && ultimo->recurso == recurso && ultimo->sufixo == c.sufixo && ultimo->marcadores == c.marcadores)
        return ultimo->endereco;
    QString e = recurso;
    for (const auto& [marcador, valor] : c.marcadores)
        e.replace(marcador, QString::fromUtf8(QUrl::toPercentEncoding(valor)));
    e += QString::fromUtf8(QUrl::toPercentEncoding(c.sufixo));
    ultimo = Ultimo{recurso, c.sufixo, e, c.marcadores};
    return e;
}

Resultado chama(TMonitoramentoViagens& m, const Chamada& c)
{
    Resultado r;
    std::optional<RecursoIntegracao> recurso;
    if (!m.ValidaRecurso(m.vIdApi, c.recurso, recurso)) {
        // Nothing to call without the resource: the run stops here instead of sending to an empty address.
        m.vErro = true;
        return r;
    }
    r.chamou = true;
    const RespostaRest resposta = m.Executa(c.metodo, endereco(recurso->recurso, c), c.corpo);
    r.status = resposta.falhou ? 0 : resposta.status;
    r.texto = resposta.texto;
    if (!resposta.falhou && resposta.status == 200) {
        const QStringList campos = json::camposTexto(resposta.texto, {QStringLiteral("success"), c.campoId});
        r.sucesso = campos[0] == u"true";
        if (r.sucesso)
            r.dado = campos[1];
    }
    if (!r.sucesso && !c.ausente.isEmpty() && !resposta.falhou && resposta.status == 200) {
        // The service answered that it holds no such record: told, and no failure of the run.
        r.ausente = true;
        m.exibirLog(c.ausente, CorLog::Destaque);
        return r;
    }
    if (!r.sucesso) {
        m.vStatusCode = resposta.falhou ? 0 : resposta.status;
        m.vRecurso = c.recurso;
        m.vJsonEnvio = QString::fromUtf8(c.corpo);
        m.vIdentificador = c.pendente;
        m.vErro = true;
        m.exibirLog(c.prefixo + (resposta.falhou ? resposta.erro : resposta.texto) + c.final, CorLog::Vermelho);
        // A refusal answered with a 2xx is still no success: the row says it is pending.
        const bool recusaOk = resposta.status >= 200 && resposta.status <= 299;
        if (!c.pendente.isEmpty())
            m.GravarLogIntegracao(c.recurso, c.operacao, c.pendente, resposta.texto, QString::fromUtf8(c.corpo), m.chaveRomaneio(),
                                  resposta.falhou || recusaOk ? 999 : resposta.status, m.vIdApi);
    }
    return r;
}

// Stores the id a call returned on its own row, or stops the run: an id the service holds but
// this system lost would make the next run send the record twice.
bool grava(TMonitoramentoViagens& m, const QString& sql, const QString& id, double chave,
           const std::function<void()>& registra)
{
    if (id.trimmed().isEmpty()) {
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! A Ravex não devolveu o identificador do registro, verifique no console de integração"),
                    CorLog::Vermelho);
        return false;
    }
    std::exception_ptr falhaDoRegistro;
    try {
        db::Transaction transacao(m.Base());
        m.GravaId(sql, id, chave);
        if (registra) {
            // Joined to this transaction, a failed log row undoes only its own statements.
            try {
                registra();
            } catch (...) {
                falhaDoRegistro = std::current_exception();
            }
        }
        transacao.Commit();
    } catch (const core::Exception& e) {
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Falha ao gravar o identificador ") + id + QStringLiteral(" - ") + e.message(),
                    CorLog::Vermelho);
        return false;
    }
    if (falhaDoRegistro)
        std::rethrow_exception(falhaDoRegistro);
    return true;
}

} // namespace freight::ravex
