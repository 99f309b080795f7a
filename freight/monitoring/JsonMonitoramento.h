#pragma once
// Readers of the monitoring services' JSON answers, apart from the database so that the fuzz
// target can take them alone: a field found anywhere in an answer, a value as text, and a text
// with its secrets masked for the log.
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace freight::json {

// The text of the first pair named `nome` (trimmed, without regard to case), depth-first; an
// array is searched in its first element. Empty for a text that is no JSON object, an array whose
// first element is no object, or no such pair. Only 7-bit text is read: other characters are "?".
QString campoTexto(const QString& json, const QString& nome);
// The same for several names, the text read once: one result per name, in their order.
QStringList camposTexto(const QString& json, const QStringList& nomes);
// A value as the services mean it: strings as they are, numbers without a needless ".0",
// booleans as "true"/"false", null as empty, objects and arrays as compact JSON.
QString textoValor(const QJsonValue& v);
// Passwords and tokens ("password", "senha", "uuid", "access_token", "refresh_token", "token")
// replaced by "***" at any depth; a text without any is returned as it came.
QString semSegredos(const QString& json);

// The route planner's answers ({"success": "true", "data": [...]}): the planned routes (their id,
// the plate of their "veiculo" and "distanciaAjustadaemMetros", a number or its text with a
// decimal comma or point) and a route's orders ("pedido"."numero", "ordemCarregamento" unless null).
// False for an answer that is no success; elements that are no objects are skipped.
struct RotaPlanejada {
    QString id, placa;
    double metros = 0;
};
struct PedidoRota {
    double numero = 0;
    bool temOrdem = false;
    double ordem = 0;
};
bool rotasPlanejadas(const QString& json, QList<RotaPlanejada>& rotas);
bool pedidosDaRota(const QString& json, QList<PedidoRota>& pedidos);

} // namespace freight::json
