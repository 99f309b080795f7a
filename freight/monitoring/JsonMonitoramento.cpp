#include "freight/monitoring/JsonMonitoramento.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace freight::json {

QString textoValor(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        // Whole numbers without a ".0", as far as they are exact; larger ones in their shortest form.
        const double d = v.toDouble();
        return std::abs(d) < 9.0e15 && d == std::trunc(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    if (v.isNull())
        return QString();
    return QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

namespace {

// Depth-first; within an object the pairs come in name order, as the JSON reader keeps them. An
// array is searched in its first element, which must be an object.
bool procura(const QJsonObject& o, const QString& nome, QString& achado)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isObject()) {
            if (procura(v.toObject(), nome, achado))
                return true;
        } else if (v.isArray()) {
            const QJsonArray a = v.toArray();
            if (a.isEmpty() || !a.first().isObject())
                throw std::runtime_error("array");
            if (procura(a.first().toObject(), nome, achado))
                return true;
        } else if (it.key().trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
            achado = textoValor(v);
            if (!achado.isEmpty())
                return true;
        }
    }
    return false;
}

bool segredo(const QString& nome)
{
    static const QStringList nomes{QStringLiteral("password"), QStringLiteral("senha"), QStringLiteral("uuid"),
                                   QStringLiteral("access_token"), QStringLiteral("refresh_token"),
                                   QStringLiteral("token")};
    return nomes.contains(nome.toLower());
}

QJsonValue mascara(const QJsonValue& v)
{
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = segredo(it.key()) ? QJsonValue(QStringLiteral("***")) : mascara(it.value());
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (auto it = a.begin(); it != a.end(); ++it)
            *it = mascara(*it);
        return a;
    }
    return v;
}


} // namespace

QString campoTexto(const QString& json, const QString& value)
{
    return camposTexto(json, {value}).value(0);
}

QStringList camposTexto(const QString& json, const QStringList& nomes)
{
    QStringList achados;
    for (qsizetype i = 0; i < nomes.size(); ++i)
        achados << QString();
    // Only 7-bit text is searched: anything else reads as "?".
    QByteArray limpo(json.size(), Qt::Uninitialized);
    char* l = limpo.data();
    for (const QChar c : json)
        *l++ = c.unicode() < 128 ? char(c.unicode()) : '?';
    const QJsonDocument doc = QJsonDocument::fromJson(limpo);
    if (!doc.isObject())
        return achados;
    const QJsonObject o = doc.object();
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        try {
            procura(o, nomes[i].trimmed(), achados[i]);
        } catch (const std::runtime_error&) {
            achados[i].clear();
        }
    }
    return achados;
}

namespace {
// No pair of the text can be named a secret: it is 7-bit, escapes no character and holds none of
// the secrets' names in any case. The log writes thousands of answers that never carry one.
bool semNomeDeSegredo(const QString& json)
{
    const auto minuscula = [](char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u; };
    const char16_t* const texto = reinterpret_cast<const char16_t*>(json.utf16());
    const qsizetype tamanho = json.size();
    // The rest of a name from its second character, matched without regard to case.
    const auto segue = [&](qsizetype i, const char* resto) {
        for (; *resto; ++resto)
            if (++i >= tamanho || minuscula(texto[i]) != char16_t(*resto))
                return false;
        return true;
    };
    for (qsizetype i = 0; i < tamanho; ++i) {
        const char16_t u = texto[i];
        if (u >= 128 || u == u'\\')
            return false;
        switch (minuscula(u)) {
        case u'p': if (segue(i, "assword")) return false; break;
        case u's': if (segue(i, "enha")) return false; break;
        case u'u': if (segue(i, "uid")) return false; break;
        case u't': if (segue(i, "oken")) return false; break;
        default: break;
        }
    }
    return true;
}
} // namespace

QString semSegredos(const QString& json)
{
    if (semNomeDeSegredo(json))
        return json;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isNull())
        return json;
    const QJsonValue original = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    const QJsonValue v = mascara(original);
    if (v == original)
        return json;   // kept as it was written, its pairs in their order
    return QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

namespace {

bool dadosDeSucesso(const QString& json, QJsonArray& dados)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    if (textoValor(o.value(QStringLiteral("success"))) != u"true")
        return false;
    dados = o.value(QStringLiteral("data")).toArray();
    return true;
}

double numeroTexto(const QJsonValue& v)
{
    QString t = textoValor(v).trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

} // namespace

bool rotasPlanejadas(const QString& json, QList<RotaPlanejada>& rotas)
{
    QJsonArray dados;
    if (!dadosDeSucesso(json, dados))
        return false;
    for (const QJsonValue& v : dados) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        rotas.append({textoValor(o.value(QStringLiteral("id"))),
                      textoValor(o.value(QStringLiteral("veiculo")).toObject().value(QStringLiteral("Placa"))),
                      numeroTexto(o.value(QStringLiteral("distanciaAjustadaemMetros")))});
    }
    return true;
}

bool pedidosDaRota(const QString& json, QList<PedidoRota>& pedidos)
{
    QJsonArray dados;
    if (!dadosDeSucesso(json, dados))
        return false;
    for (const QJsonValue& v : dados) {
        if (!v.isObject())
            continue;
        const QJsonObject p = v.toObject().value(QStringLiteral("pedido")).toObject();
        const QJsonValue ordem = p.value(QStringLiteral("ordemCarregamento"));
        const bool tem = !ordem.isNull() && !ordem.isUndefined();
        pedidos.append({numeroTexto(p.value(QStringLiteral("numero"))), tem, tem ? numeroTexto(ordem) : 0});
    }
    return true;
}

} // namespace freight::json
