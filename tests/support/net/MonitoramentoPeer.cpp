#include "tests/support/net/MonitoramentoPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace support {

namespace {

PeerAnswer json(const QJsonObject& o, int status = 200)
{
    return PeerAnswer::text(QJsonDocument(o).toJson(QJsonDocument::Compact), status, "application/json");
}

// The key field of a Trafegus insert, and the code field it answers.
struct Registro {
    const char* chave;
    const char* codigo;
};
const QHash<QString, Registro> Registros{{QStringLiteral("veiculo"), {"placa", "codigo_veiculo"}},
                                         {QStringLiteral("motorista"), {"cpf_motorista", "codigo_motorista"}},
                                         {QStringLiteral("ajudante"), {"cpf_ajudante", "codigo_ajudante"}},
                                         {QStringLiteral("transportador"), {"documento_transportador", "codigo_transportador"}}};

} // namespace

MonitoramentoPeer::MonitoramentoPeer() : peer_(testTlsIdentity())
{
    peer_.setHandler([this](const PeerRequest& r) { return atende(r); });
}

void MonitoramentoPeer::conhece(const QString& tipo, const QString& chave, const QString& codigo)
{
    QMutexLocker lock(&mutex_);
    conhecidos_.insert(tipo + u'/' + chave, codigo);
}

PeerAnswer MonitoramentoPeer::atende(const PeerRequest& r)
{
    QMutexLocker lock(&mutex_);
    const QStringList partes = QUrl::fromPercentEncoding(r.path).split(u'/', Qt::SkipEmptyParts);
    const QString servico = partes.value(0), recurso = partes.value(1);
    const QJsonObject corpo = QJsonDocument::fromJson(r.body).object();
    if (servico == u"apisul")
        return smp_.atende(r);
    if (servico == u"trafegus") {
        if (r.header("Authorization").isEmpty())
            return json({{QStringLiteral("error"), QStringLiteral("sem credenciais")}}, 401);
        if (Registros.contains(recurso)) {
            if (r.method == "GET") {
                const QString codigo = conhecidos_.value(recurso + u'/' + partes.value(2));
                return json(codigo.isEmpty() ? QJsonObject{} : QJsonObject{{QStringLiteral("codigo"), codigo}});
            }
            const Registro reg = Registros.value(recurso);
            const QJsonObject item = corpo.value(recurso).toArray().first().toObject();
            const QString codigo = QString::number(++proximo_);
            conhecidos_.insert(recurso + u'/' + item.value(QLatin1String(reg.chave)).toString(), codigo);
            return json({{recurso, QJsonArray{QJsonObject{{QLatin1String(reg.codigo), codigo}}}}});
        }
        if (recurso == u"viagem" && r.method == "POST")
            return json({{QStringLiteral("cod_viagem"), QString::number(++proximo_)},
                         {QStringLiteral("mensagem"), QJsonArray{QStringLiteral("Viagem inserida")}}});
        if (recurso == u"viagem" && r.method == "PUT")
            return json({{QStringLiteral("mensagem"), QJsonArray{QStringLiteral("Status alterado")}}}, 201);
    } else if (servico == u"ravex") {
        if (recurso == u"token")
            return json({{QStringLiteral("access_token"), QStringLiteral("rvx-") + QString::number(++proximo_)}});
        if (recurso == u"viagens" && partes.value(2) == u"identificador")
            return json({{QStringLiteral("success"), QStringLiteral("false")}});
        return json({{QStringLiteral("success"), QStringLiteral("true")},
                     {QStringLiteral("data"), QStringLiteral("RVX") + QString::number(++proximo_)}});
    } else if (servico == u"pathfind") {
        if (recurso == u"login")
            return json({{QStringLiteral("token"), QStringLiteral("pf-") + QString::number(++proximo_)}});
        if (recurso == u"carregamento")
            return json({{QStringLiteral("message"), QStringLiteral("ok")}});
        if (recurso == u"liberacao" && r.method == "POST")
            return json({{QStringLiteral("status"), QStringLiteral("PROCESSING")}}, 202);
        if (recurso == u"liberacao")
            return json({{QStringLiteral("status"), QStringLiteral("DONE")}});
        if (recurso == u"reverter")
            return json({{QStringLiteral("status"), QStringLiteral("REVERTED")}});
    }
    return PeerAnswer::text("no answer for " + r.path, 404);
}

} // namespace support
