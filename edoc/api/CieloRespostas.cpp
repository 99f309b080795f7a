#include "edoc/api/CieloRespostas.h"

#include "platform/core/Exceptions.h"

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

constexpr double HorasValidade = 360.0 / 24.0;

[[noreturn]] void recusa(const QString& texto)
{
    throw core::Exception(texto);
}

QJsonObject objeto(const QByteArray& resposta)
{
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(resposta, &erro);
    if (erro.error != QJsonParseError::NoError || !d.isObject())
        recusa(QStringLiteral("Retorno da API não é um objeto JSON."));
    return d.object();
}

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
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
    } else if (v.isString()) {
        bool ok = false;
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
    if (m.hasMatch() && m.capturedStart() > 10)
        texto.truncate(m.capturedStart());
    QDateTime d = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(texto, Qt::ISODate);
    if (!d.isValid() || d.date().year() < 1900 || d.date().year() > 9999)
        recusa(QStringLiteral("Retorno da API com a data \"") + QString::fromLatin1(campo) + QStringLiteral("\" inválida."));
    return core::TDateTime::fromQDateTime(QDateTime(d.date(), d.time()));
}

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
    for (const auto& [n, palavras] : tabela)
        if (palavras.contains(p))
            return n;
    return 0;
}

PagamentoPedido LePagamentoPedido(const QByteArray& resposta)
{
    const QJsonObject o = objeto(resposta);
    const QJsonArray itens = exige(exige(o, "cart").toObject(), "items").toArray();
    if (itens.isEmpty())
        recusa(QStringLiteral("Retorno da API sem itens no carrinho."));
    PagamentoPedido p;
    const QJsonValue preco = itens.first().toObject().value(QStringLiteral("unitPrice"));
    p.valor = double(preco.isUndefined() ? 0 : inteiro(preco, "unitPrice")) / 100.0;
    const QJsonObject pagamento = exige(o, "payment").toObject();
    p.evento = data(exige(pagamento, "createdDate"), "createdDate");
    p.vigencia = core::TDateTime(data(exige(pagamento, "finishedDate"), "finishedDate").value + HorasValidade);
    p.status = status(exige(pagamento, "status"));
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
    if (l.id.trimmed().isEmpty() || l.url.trimmed().isEmpty())
        recusa(QStringLiteral("Retorno da API sem o link de pagamento."));
    l.valor = double(inteiro(exige(o, "price"), "price")) / 100.0;
    const QJsonValue validade = o.value(QStringLiteral("expirationDate"));
    l.vigencia = validade.isUndefined() || validade.isNull() ? core::TDateTime(agora.value + HorasValidade)
                                                              : data(validade, "expirationDate");
    return l;
}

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

int LeStatusOperacao(const QByteArray& resposta)
{
    const qint64 s = inteiro(exige(objeto(resposta), "status"), "status");
    return s < -1000 || s > 1000 ? -1 : int(s);
}

Token LeToken(const QByteArray& resposta)
{
    const QJsonObject o = objeto(resposta);
    Token t;
    t.acesso = exige(o, "access_token").toString();
    exige(o, "token_type");
    t.segundos = inteiro(exige(o, "expires_in"), "expires_in");
    if (t.acesso.isEmpty() || t.segundos <= 0 || t.segundos > 10LL * 365 * 86400)
        recusa(QStringLiteral("Retorno da API com um token inválido."));
    return t;
}

} // namespace edoc::cartao
