/*
 * Turns the raw JSON answers of the card operator into plain structs, or raises core::Exception
 * when an answer cannot be used. The Le functions parse through objeto, demand fields through
 * exige and convert them through inteiro, data and status, so a refusal at any step leaves the
 * caller without a half-filled result. CampoJson works apart from them: it walks the text itself
 * in written order and answers with an empty text instead of raising. Nothing is kept between
 * calls except two constant tables.
 */
#include "edoc/api/CieloRespostas.h"

#include "core/Exceptions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace edoc::cartao {

namespace {

// In days, the unit TDateTime counts in: 360 hours make 15.0, which can be added to a value as it
// stands.
constexpr double HorasValidade = 360.0 / 24.0;

// Marked noreturn because inteiro ends in this call and has no value to return after it.
[[noreturn]] void recusa(const QString& texto)
{
    throw core::Exception(texto);
}

// A valid document whose top level is an array is refused just like broken text, so callers can go
// straight to named fields.
QJsonObject objeto(const QByteArray& resposta)
{
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(resposta, &erro);
    if (erro.error != QJsonParseError::NoError || !d.isObject())
        recusa(QStringLiteral("Retorno da API não é um objeto JSON."));
    return d.object();
}

// A null counts as missing. The kind of value is not checked here: a field of another kind passes,
// then turns empty in the caller's toString, toObject or toArray.
QJsonValue exige(const QJsonObject& o, const char* campo)
{
    const QJsonValue v = o.value(QLatin1String(campo));
    if (v.isUndefined() || v.isNull())
        recusa(QStringLiteral("Retorno da API sem o campo \"") + QString::fromLatin1(campo) + QStringLiteral("\"."));
    return v;
}

// A whole number, as a JSON number or as digits in a string.
qint64 inteiro(const QJsonValue& v, const char* campo)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound stays under 2 to the 53rd, up to which a double holds every whole number
        // exactly. 1990.0 becomes 1990, while 19.9 falls through to the refusal.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
    } else if (v.isString()) {
        bool ok = false;
        // The whole trimmed text must be digits with an optional sign: "1990" is taken, "19.90" is
        // refused.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    recusa(QStringLiteral("Retorno da API com o campo \"") + QString::fromLatin1(campo) + QStringLiteral("\" inválido."));
}

// An ISO 8601 date as it is written, without moving it to local time.
core::TDateTime data(const QJsonValue& v, const char* campo)
{
    QString texto = v.toString().trimmed();
    static const QRegularExpression fuso(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    const auto m = fuso.match(texto);
    // "2024-05-10T14:30:00-03:00" matches at position 19 and is cut to "2024-05-10T14:30:00". A
    // match within the first ten characters belongs to the date itself and is left alone.
    if (m.hasMatch() && m.capturedStart() > 10)
        texto.truncate(m.capturedStart());
    QDateTime d = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(texto, Qt::ISODate);
    if (!d.isValid() || d.date().year() < 1900 || d.date().year() > 9999)
        recusa(QStringLiteral("Retorno da API com a data \"") + QString::fromLatin1(campo) + QStringLiteral("\" inválida."));
    // Rebuilt from the date and the clock time alone, so 14:30 in the answer stays 14:30 whatever
    // zone it was written with.
    return core::TDateTime::fromQDateTime(QDateTime(d.date(), d.time()));
}

// Takes the status as a number, as digits in a string or as a word: 2, "2" and "Paid" all give 2.
// A text that starts with a digit must be a whole number, so "2x" is refused, whereas an unknown
// word gives 0.
int status(const QJsonValue& v)
{
    if (v.isDouble() || (v.isString() && !v.toString().trimmed().isEmpty() && v.toString().trimmed().at(0).isDigit()))
        return int(inteiro(v, "status"));
    return StatusPagamento(v.toString());
}

} // namespace

int StatusPagamento(const QString& palavra)
{
    QString p = palavra.trimmed();
    // Small ASCII letters lie 32 above their capitals. Accented letters stay as they came, so they
    // match the table only when already written as capitals.
    for (QChar& c : p)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    static const QList<QPair<int, QStringList>> tabela = {
        {1, {QStringLiteral("PENDENTE"), QStringLiteral("PENDING")}},
        {2, {QStringLiteral("PAGO"), QStringLiteral("PAID")}},
        {3, {QStringLiteral("NEGADO"), QStringLiteral("DENIED")}},
        {4, {QStringLiteral("EXPIRADO"), QStringLiteral("EXPIRED")}},
        {5, {QStringLiteral("CANCELADO"), QStringLiteral("CANCELED"), QStringLiteral("ANULADO"), QStringLiteral("VOIDED")}},
        {6, {QStringLiteral("NÃO FINALIZADO"), QStringLiteral("NOT FINISHED")}},
        {7, {QStringLiteral("AUTORIZADO"), QStringLiteral("AUTHORIZED")}},
        {8, {QStringLiteral("CHARGEBACK")}},
    };
    // The whole word has to match an entry: " paid " gives 2 after trimming, but "PAID OUT" gives
    // 0.
    for (const auto& [n, palavras] : tabela)
        if (palavras.contains(p))
            return n;
    return 0;
}

// Needs a cart with at least one item and a payment with both dates and a status; the card's brand
// and authorisation code may be absent.
PagamentoPedido LePagamentoPedido(const QByteArray& resposta)
{
    const QJsonObject o = objeto(resposta);
    const QJsonArray itens = exige(exige(o, "cart").toObject(), "items").toArray();
    if (itens.isEmpty())
        recusa(QStringLiteral("Retorno da API sem itens no carrinho."));
    PagamentoPedido p;
    const QJsonValue preco = itens.first().toObject().value(QStringLiteral("unitPrice"));
    // A missing unitPrice reads as 0, but one that is present and null is refused by inteiro. 1990
    // cents become 19.90.
    p.valor = double(preco.isUndefined() ? 0 : inteiro(preco, "unitPrice")) / 100.0;
    const QJsonObject pagamento = exige(o, "payment").toObject();
    p.evento = data(exige(pagamento, "createdDate"), "createdDate");
    p.vigencia = core::TDateTime(data(exige(pagamento, "finishedDate"), "finishedDate").value + HorasValidade);
    p.status = status(exige(pagamento, "status"));
    // Absent or non-text values leave these two empty rather than refusing the answer.
    p.autorizacao = pagamento.value(QStringLiteral("authorizationCode")).toString();
    p.bandeira = pagamento.value(QStringLiteral("brand")).toString();
    return p;
}

Link LeLink(const QByteArray& resposta, core::TDateTime agora)
{
    const QJsonObject o = objeto(resposta);
    Link l;
    l.id = exige(o, "id").toString();
    l.url = exige(o, "shortUrl").toString();
    // Catches what exige lets through: an empty text, or an id sent as a number, which toString
    // turns into an empty one.
    if (l.id.trimmed().isEmpty() || l.url.trimmed().isEmpty())
        recusa(QStringLiteral("Retorno da API sem o link de pagamento."));
    l.valor = double(inteiro(exige(o, "price"), "price")) / 100.0;
    const QJsonValue validade = o.value(QStringLiteral("expirationDate"));
    // An absent or null date takes the fallback of 15 days from agora; a date that is present but
    // unreadable is still refused.
    l.vigencia = validade.isUndefined() || validade.isNull() ? core::TDateTime(agora.value + HorasValidade)
                                                              : data(validade, "expirationDate");
    return l;
}

// The "orders" field itself must be there; an empty list is a normal answer. Once there is a first
// order, its payment's date, status and price are required.
PagamentoLink LePagamentosLink(const QByteArray& resposta)
{
    const QJsonArray pedidos = exige(objeto(resposta), "orders").toArray();
    PagamentoLink p;
    if (pedidos.isEmpty())
        return p;
    const QJsonObject primeiro = pedidos.first().toObject();
    p.existe = true;
    p.orderNumber = primeiro.value(QStringLiteral("orderNumber")).toString();
    const QJsonObject pagamento = exige(primeiro, "payment").toObject();
    p.evento = data(exige(pagamento, "createdDate"), "createdDate");
    p.status = status(exige(pagamento, "status"));
    p.valor = double(inteiro(exige(pagamento, "price"), "price")) / 100.0;
    return p;
}

namespace {

// A walk over text already known to be JSON, pairs in the order they are written.
class Percurso {
public:
    // Serves a single search, since i_ moves forward and is not reset.
    Percurso(const QByteArray& texto, const QString& nome) : t_(texto), nome_(nome.trimmed()) {}
    bool procura(QString& achado) { return valor(achado, 0); }

private:
    void brancos()
    {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    // The string at i_, decoded; i_ after its closing quote.
    QString texto()
    {
        const qsizetype inicio = i_++;
        // A backslash steps over the character after it too, so an escaped quote does not end the
        // string.
        while (i_ < t_.size() && t_[i_] != '"')
            i_ += t_[i_] == '\\' ? 2 : 1;
        ++i_;
        // The slice keeps its quotes and is wrapped in a one-element array, which lets Qt's parser
        // decode the escapes.
        const QJsonArray a = QJsonDocument::fromJson("[" + t_.mid(inicio, i_ - inicio) + "]").array();
        return a.isEmpty() ? QString() : a.first().toString();
    }
    // Skips a value; true when `nome` was found inside it (only objects and first elements searched).
    bool valor(QString& achado, int nivel)
    {
        brancos();
        if (i_ >= t_.size())
            return false;
        // Beyond 200 levels a value is passed over unsearched, and the search goes on with what
        // follows it.
        if (nivel > 200) {
            pula(nivel);
            return false;
        }
        const char c = t_[i_];
        if (c == '{') {
            ++i_;
            for (;;) {
                brancos();
                if (i_ >= t_.size())
                    return false;
                if (t_[i_] == '}') {
                    ++i_;
                    return false;
                }
                const QString chave = texto();
                brancos();
                ++i_;   // ':'
                brancos();
                // The name is tested before its value is entered. In {"a":{"id":1},"id":2} a
                // search for id gives 1, the first one written; a match holding an object or null
                // ends the search with an empty text.
                if (chave.trimmed().compare(nome_, Qt::CaseInsensitive) == 0) {
                    achado = simples();
                    return true;
                }
                if (valor(achado, nivel + 1))
                    return true;
                brancos();
                if (i_ < t_.size() && t_[i_] == ',')
                    ++i_;
            }
        }
        if (c == '[') {
            ++i_;
            bool primeiro = true;
            for (;;) {
                brancos();
                if (i_ >= t_.size())
                    return false;
                if (t_[i_] == ']') {
                    ++i_;
                    return false;
                }
                // In [{"a":1},{"id":2}] a search for id finds nothing: the second element is
                // skipped, yet still read through so that i_ lands after it.
                if (primeiro) {
                    if (valor(achado, nivel + 1))
                        return true;
                    primeiro = false;
                } else {
                    pula(nivel + 1);
                }
                brancos();
                if (i_ < t_.size() && t_[i_] == ',')
                    ++i_;
            }
        }
        simples();
        return false;
    }
    // Any value skipped without searching it.
    void pula(int nivel)
    {
        brancos();
        if (i_ >= t_.size())
            return;
        const char c = t_[i_];
        if (c == '{' || c == '[') {
            const char fim = c == '{' ? '}' : ']';
            ++i_;
            for (;;) {
                brancos();
                if (i_ >= t_.size())
                    return;
                if (t_[i_] == fim) {
                    ++i_;
                    return;
                }
                if (c == '{') {
                    // The key is read as a string so that a brace or bracket inside it is not
                    // taken for the end of the object.
                    texto();
                    brancos();
                    ++i_;
                }
                pula(nivel + 1);
                brancos();
                if (i_ < t_.size() && t_[i_] == ',')
                    ++i_;
            }
        }
        simples();
    }
    // The value at i_ as text (objects and arrays skipped, empty), i_ after it.
    QString simples()
    {
        brancos();
        if (i_ >= t_.size())
            return QString();
        if (t_[i_] == '"')
            return texto();
        if (t_[i_] == '{' || t_[i_] == '[') {
            pula(0);
            return QString();
        }
        const qsizetype inicio = i_;
        // These characters cover numbers as well as true, false and null. The text is kept as
        // written, so 1.50 stays "1.50".
        while (i_ < t_.size() && QByteArrayView("-+.eE0123456789truefalsn").contains(t_[i_]))
            ++i_;
        const QByteArray palavra = t_.mid(inicio, i_ - inicio);
        return palavra == "null" ? QString() : QString::fromLatin1(palavra);
    }

    const QByteArray t_;
    const QString nome_;
    qsizetype i_ = 0;
};

} // namespace

QString CampoJson(const QString& json, const QString& nome)
{
    QByteArray ascii(json.size(), '?');
    for (qsizetype i = 0; i < json.size(); ++i)
        if (json.at(i).unicode() < 128)
            ascii[i] = char(json.at(i).unicode());
    QJsonParseError erro;
    // Parsed purely to check the syntax, which Percurso relies on and does not verify. The parsed
    // document is not searched because QJsonObject sorts its keys and loses the written order.
    QJsonDocument::fromJson(ascii, &erro);
    if (erro.error != QJsonParseError::NoError)
        return QString();
    QString achado;
    // The result can be ignored: with no match achado stays empty, the same answer as for a null.
    Percurso(ascii, nome).procura(achado);
    return achado;
}

int LeStatusOperacao(const QByteArray& resposta)
{
    const qint64 s = inteiro(exige(objeto(resposta), "status"), "status");
    // Values outside -1000 to 1000 become -1 before the narrowing to int: 5000 gives -1, while
    // 1000 is kept.
    return s < -1000 || s > 1000 ? -1 : int(s);
}

Token LeToken(const QByteArray& resposta)
{
    const QJsonObject o = objeto(resposta);
    Token t;
    t.acesso = exige(o, "access_token").toString();
    // Must be present, though its value is not used.
    exige(o, "token_type");
    t.segundos = inteiro(exige(o, "expires_in"), "expires_in");
    // The lifetime must lie between 1 second and ten years of 365 days; zero or a negative number
    // is refused.
    if (t.acesso.isEmpty() || t.segundos <= 0 || t.segundos > 10LL * 365 * 86400)
        recusa(QStringLiteral("Retorno da API com um token inválido."));
    return t;
}

} // namespace edoc::cartao
