#include "freight/monitoring/JsonMonitoramento.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Whether a name starts at i, or the text there cannot be searched.
    const auto nomeEm = [&](qsizetype i) {
        const char16_t u = texto[i];
        if (u >= 128 || u == u'\\')
            return true;
        switch (minuscula(u)) {
        case u'p': return segue(i, "assword");
        case u's': return segue(i, "enha");
        case u'u': return segue(i, "uid");
        case u't': return segue(i, "oken");
        default: return false;
        }
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time, looking for a pair of letters each name holds at a known place
    // from its start ("sw" of password at 3, "nh" of senha at 2, "uu" of uuid at 0, "ke" of
    // token at 2), rare in the texts logged; each pair found is then read as above. OR-ing 0x20
    // makes a letter small and may make other characters look like one: those fail the reading.
    constexpr qsizetype MaiorDistancia = 3;
    const __m128i minusculas = _mm_set1_epi16(0x20);
    const auto par = [](__m128i a, __m128i b, char primeira, char segunda) {
        return _mm_and_si128(_mm_cmpeq_epi16(a, _mm_set1_epi16(primeira)), _mm_cmpeq_epi16(b, _mm_set1_epi16(segunda)));
    };
    for (; tamanho - i >= 9; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texto + i));
        const __m128i a = _mm_or_si128(v, minusculas);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texto + i + 1)), minusculas);
        // Signed: a character from 0x8000 up compares below zero.
        const __m128i fora = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(127)), _mm_cmplt_epi16(v, _mm_setzero_si128())),
                                          _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
        if (_mm_movemask_epi8(fora))
            return false;
        const __m128i pares = _mm_or_si128(_mm_or_si128(par(a, b, 's', 'w'), par(a, b, 'n', 'h')),
                                           _mm_or_si128(par(a, b, 'u', 'u'), par(a, b, 'k', 'e')));
        for (int bits = _mm_movemask_epi8(pares); bits; bits &= bits - 1) {
            const qsizetype j = i + (__builtin_ctz(unsigned(bits)) >> 1);
            for (qsizetype k = std::max<qsizetype>(0, j - MaiorDistancia); k <= j; ++k)
                if (nomeEm(k))
                    return false;
        }
    }
    // A name whose pair lies in the rest may start a few characters before it.
    i = std::max<qsizetype>(0, i - MaiorDistancia);
#endif
    for (; i < tamanho; ++i)
        if (nomeEm(i))
            return false;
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
