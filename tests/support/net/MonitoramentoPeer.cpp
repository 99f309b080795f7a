/*
 * Answers HTTP requests the way several fleet and cargo services would, so that tests can run
 * against one local peer. The first path segment picks the service and the second the resource;
 * two services are handed whole to their own members, and the others are answered here from small
 * in-memory tables. Tests seed those tables with known records and planned routes, requests change
 * them, and later requests see the change. One counter supplies the numbers for new ids and tokens
 * across the services answered here, and one mutex covers the tables, since scripting and serving
 * may happen on different threads.
 */
#include "tests/support/net/MonitoramentoPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace support {

namespace {

// The status defaults to 200, so a refusal that a service expresses only in its body needs no
// status argument.
PeerAnswer json(const QJsonObject& o, int status = 200)
{
    return PeerAnswer::text(QJsonDocument(o).toJson(QJsonDocument::Compact), status, "application/json");
}

// The key field of a Trafegus insert, and the code field it answers.
struct Registro {
    const char* chave;
    const char* codigo;
};
// Keyed by the resource name in the path, so being listed here is also what sends a Trafegus
// request down the register branch of atende.
const QHash<QString, Registro> Registros{{QStringLiteral("veiculo"), {"placa", "codigo_veiculo"}},
                                         {QStringLiteral("motorista"), {"cpf_motorista", "codigo_motorista"}},
                                         {QStringLiteral("ajudante"), {"cpf_ajudante", "codigo_ajudante"}},
                                         {QStringLiteral("transportador"), {"documento_transportador", "codigo_transportador"}}};

} // namespace

MonitoramentoPeer::MonitoramentoPeer() : peer_(testTlsIdentity())
{
    // The handler captures this object's address, so the object has to stay where it is for as
    // long as the peer can receive requests.
    peer_.setHandler([this](const PeerRequest& r) { return atende(r); });
}

void MonitoramentoPeer::conhece(const QString& tipo, const QString& chave, const QString& codigo)
{
    QMutexLocker lock(&mutex_);
    // The key is the resource name, a slash and the record's key, such as "veiculo/ABC1D23",
    // exactly as atende builds it from the path. Seeding the same record again replaces its code.
    conhecidos_.insert(tipo + u'/' + chave, codigo);
}

PeerAnswer MonitoramentoPeer::atende(const PeerRequest& r)
{
    // Held for the whole answer, including the delegated services and atendeRavex, so a request's
    // lookup and the change that follows it cannot be interleaved with another's.
    QMutexLocker lock(&mutex_);
    // Segments are read with value(n) from here on, which yields an empty string past the end, so
    // a short path reads as a missing key instead of going out of range.
    const QStringList partes = QUrl::fromPercentEncoding(r.path).split(u'/', Qt::SkipEmptyParts);
    const QString servico = partes.value(0), recurso = partes.value(1);
    // A body that is empty or not JSON becomes an empty object, and its fields then read as empty
    // strings.
    const QJsonObject corpo = QJsonDocument::fromJson(r.body).object();
    if (servico == u"apisul")
        return smp_.atende(r);
    if (servico == u"sivirafull")
        return viagens_.atende(r);
    if (servico == u"trafegus") {
        // Only the presence of the header matters; its content is not compared with anything.
        if (r.header("Authorization").isEmpty())
            return json({{QStringLiteral("error"), QStringLiteral("sem credenciais")}}, 401);
        if (Registros.contains(recurso)) {
            if (r.method == "GET") {
                const QString codigo = conhecidos_.value(recurso + u'/' + partes.value(2));
                // An unknown record is still a 200, with an empty object: the missing "codigo" is
                // what tells the caller to insert it.
                return json(codigo.isEmpty() ? QJsonObject{} : QJsonObject{{QStringLiteral("codigo"), codigo}});
            }
            const Registro reg = Registros.value(recurso);
            if (r.method == "PUT") {
                // A change of a record it knows: by plate or CPF, a driver by its own code.
                const QString chave = partes.value(2);
                QString codigo = conhecidos_.value(recurso + u'/' + chave);
                // A driver's path carries the code, not the CPF, so the table is searched by
                // value. With "motorista/111" stored as "8", a PUT on motorista/8 finds that key
                // and keeps "8"; a code belonging to another kind of record fails the prefix test
                // and ends in the 404.
                if (recurso == u"motorista")
                    codigo = conhecidos_.key(chave).startsWith(QStringLiteral("motorista/")) ? chave : QString();
                if (codigo.isEmpty())
                    return json({{QStringLiteral("error"), QStringLiteral("registro desconhecido")}}, 404);
                return json({{recurso == u"ajudante" ? QStringLiteral("codigo_ajudante") : QStringLiteral("codigo"), codigo}});
            }
            // An insert wraps its record in an array named after the resource. With the counter at
            // 7, a "veiculo" item with placa ABC1D23 is stored as "veiculo/ABC1D23" with code "8",
            // and the answer is a "veiculo" array holding codigo_veiculo "8". A later GET by that
            // plate then finds it.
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
        // Asked first because its paths are more specific; an empty result means the general
        // answers below apply.
        if (const std::optional<PeerAnswer> a = atendeRavex(r, partes))
            return *a;
        if (recurso == u"token")
            return json({{QStringLiteral("access_token"), QStringLiteral("rvx-") + QString::number(++proximo_)}});
        if (recurso == u"viagens" && partes.value(2) == u"identificador")
            return viagensRavex_.contains(partes.value(3))
                       ? json({{QStringLiteral("success"), QStringLiteral("true")}, {QStringLiteral("data"), viagensRavex_.value(partes.value(3))}})
                       : json({{QStringLiteral("success"), QStringLiteral("false")}});
        // The size test keeps longer paths under "viagens" from being taken for a new trip. The id
        // is stored under the caller's "identificador", which the lookup above uses.
        if (recurso == u"viagens" && partes.size() == 2 && r.method == "POST") {
            const QString id = QStringLiteral("RVX") + QString::number(++proximo_);
            viagensRavex_.insert(corpo.value(QStringLiteral("identificador")).toString(), id);
            return json({{QStringLiteral("success"), QStringLiteral("true")}, {QStringLiteral("data"), id}});
        }
        // Any other Ravex call succeeds with a fresh id, so this service never reaches the 404 at
        // the end.
        return json({{QStringLiteral("success"), QStringLiteral("true")},
                     {QStringLiteral("data"), QStringLiteral("RVX") + QString::number(++proximo_)}});
    } else if (servico == u"pathfind") {
        if (recurso == u"login")
            return json({{QStringLiteral("token"), QStringLiteral("pf-") + QString::number(++proximo_)}});
        if (recurso == u"carregamento")
            return json({{QStringLiteral("message"), QStringLiteral("ok")}});
        // Only the POST reports work in progress; a query with another method reports it done at
        // once, so a caller that polls finishes on its first query.
        if (recurso == u"liberacao" && r.method == "POST")
            return json({{QStringLiteral("status"), QStringLiteral("PROCESSING")}}, 202);
        if (recurso == u"liberacao")
            return json({{QStringLiteral("status"), QStringLiteral("DONE")}});
        if (recurso == u"reverter")
            return json({{QStringLiteral("status"), QStringLiteral("REVERTED")}});
    }
    // Reached by unknown services, and by Trafegus or Pathfind calls that no branch above matched.
    return PeerAnswer::text("no answer for " + r.path, 404);
}

void MonitoramentoPeer::planeja(const RotaPlanejada& rota)
{
    QMutexLocker lock(&mutex_);
    // Routes are listed in the order they were planned.
    rotas_ << rota;
}

QStringList MonitoramentoPeer::rotasCanceladas()
{
    QMutexLocker lock(&mutex_);
    return canceladas_;
}

// Returns an answer, or nullopt to let atende go on. It takes no lock because atende already holds
// the mutex while calling it.
std::optional<PeerAnswer> MonitoramentoPeer::atendeRavex(const PeerRequest& r, const QStringList& partes)
{
    const QString recurso = partes.value(1);
    const auto sucesso = [](const QJsonValue& dado) {
        return json({{QStringLiteral("success"), QStringLiteral("true")}, {QStringLiteral("data"), dado}});
    };
    if (r.method == "GET" && recurso == u"estados" && !partes.value(2).isEmpty())
        return sucesso(QJsonObject{{QStringLiteral("id"), QStringLiteral("UF-") + partes.value(2)}});
    if (r.method == "GET" && recurso == u"cidades") {
        if (partes.value(2).isEmpty() || partes.value(3).isEmpty())
            return json({{QStringLiteral("success"), QStringLiteral("false")}});
        // The id is new on every call, so asking twice for the same city gives two different ids.
        return sucesso(QJsonObject{{QStringLiteral("id"), QStringLiteral("CID-") + QString::number(++proximo_)}});
    }
    if (r.method == "GET" && recurso == u"transportadoras" && !partes.value(2).isEmpty())
        return sucesso(QJsonObject{{QStringLiteral("id"), QStringLiteral("TR-") + partes.value(2)}});
    // A trip's deliveries, known by their customer's reference point once sent.
    if (recurso == u"viagens" && partes.value(3) == u"entregas" && partes.size() == 4 && r.method == "POST") {
        const QString ponto = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("pontoReferenciaId")).toString();
        const QString id = QStringLiteral("RVX") + QString::number(++proximo_);
        // Deliveries are grouped by trip id, then by reference point; sending the same point again
        // for a trip replaces its delivery id.
        entregas_[partes.value(2)].insert(ponto, id);
        return sucesso(id);
    }
    // For /ravex/viagens/RVX7/entregas/pontoReferencia/55, segment 2 is the trip RVX7 and segment
    // 5 the point 55.
    if (recurso == u"viagens" && partes.value(3) == u"entregas" && partes.value(4) == u"pontoReferencia" && r.method == "GET") {
        const QString id = entregas_.value(partes.value(2)).value(partes.value(5));
        if (partes.value(5).isEmpty() || id.isEmpty())
            return json({{QStringLiteral("success"), QStringLiteral("false")}, {QStringLiteral("message"), QStringLiteral("entrega desconhecida")}});
        return sucesso(id);
    }
    // Forgets the trip and its deliveries but returns nothing here: control runs on to the nullopt
    // below, and atende's general success answers the call. The trip table is keyed by identifier,
    // hence the search by value for the id in the path.
    if (recurso == u"viagens" && partes.value(3) == u"cancelar" && r.method == "PUT") {
        entregas_.remove(partes.value(2));
        viagensRavex_.remove(viagensRavex_.key(partes.value(2)));
    }
    // A register already at Ravex, changed: a reference point answers its id, a vehicle its own.
    if (r.method == "PUT" && (recurso == u"pontosReferencia" || recurso == u"veiculos") && !partes.value(2).isEmpty())
        return recurso == u"veiculos" ? sucesso(partes.value(2)) : sucesso(QJsonObject{{QStringLiteral("id"), partes.value(2)}});
    if (recurso != u"rotas")
        return std::nullopt;
    const QString id = partes.value(2);
    if (r.method == "GET" && id.isEmpty()) {
        QJsonArray dados;
        // A cancelled route leaves this listing but stays in the table, so its items can still be
        // read by id.
        for (const RotaPlanejada& rota : rotas_)
            if (!canceladas_.contains(rota.id))
                dados << QJsonObject{{QStringLiteral("id"), rota.id},
                                     {QStringLiteral("distanciaAjustadaemMetros"), rota.metros},
                                     {QStringLiteral("veiculo"), QJsonObject{{QStringLiteral("Placa"), rota.placa}}}};
        return sucesso(dados);
    }
    for (const RotaPlanejada& rota : rotas_) {
        if (rota.id != id)
            continue;
        if (r.method == "GET" && partes.value(3) == u"itens") {
            QJsonArray itens;
            for (const auto& [pedido, ordem] : rota.pedidos)
                itens << QJsonObject{{QStringLiteral("pedido"),
                                      QJsonObject{{QStringLiteral("numero"), pedido},
                                                  {QStringLiteral("ordemCarregamento"),
                                                   ordem < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(ordem)}}}};
            return sucesso(itens);
        }
        if (r.method == "PUT" && partes.value(3) == u"cancelar") {
            // Recorded in order of arrival for rotasCanceladas; cancelling a route again adds its
            // id again.
            canceladas_ << id;
            return sucesso(QStringLiteral("Rota ") + id + QStringLiteral(" cancelada"));
        }
        // Only acknowledged: the route keeps its orders, and "itens" goes on listing them.
        if (r.method == "PUT" && partes.value(3) == u"pedidos")
            return sucesso(QStringLiteral("Pedidos da rota ") + id + QStringLiteral(" cancelados"));
    }
    // Also the answer for a known route asked with a method or sub-path not handled above. The
    // refusal is in the "success" text, under HTTP status 200.
    return json({{QStringLiteral("success"), QStringLiteral("false")}, {QStringLiteral("message"), QStringLiteral("rota desconhecida")}});
}

} // namespace support
