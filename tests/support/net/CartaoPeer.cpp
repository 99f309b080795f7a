/*
 * Plays the card operator's web service over TLS for the tests, with answers built from what the
 * test registered beforehand. Requests come in through the handler to responde, which first issues
 * or checks tokens, then serves the payment links, then the orders, and gives 404 for the rest.
 * Links are created by the client's own requests, while payments are put in by the test. Bodies
 * and operations received are logged for the test to compare. The test's calls and the handler
 * share this state, so both sides take mutex_ before touching it.
 */
#include "tests/support/net/CartaoPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUrlQuery>

namespace support {

namespace {

PeerAnswer json(const QJsonObject& o, int status = 200)
{
    return PeerAnswer::text(QJsonDocument(o).toJson(QJsonDocument::Compact), status, "application/json; charset=utf-8");
}

} // namespace

CartaoPeer::CartaoPeer(const QString& usuario, const QString& senha)
    : http_(testTlsIdentity()), usuario_(usuario), senha_(senha)
{
    http_.setHandler([this](const PeerRequest& r) { return responde(r); });
}

QString CartaoPeer::url() const
{
    return http_.url(QStringLiteral("/api/")).toString();
}

// The amount goes out in cents as a single item of quantity 1, so 12550 becomes a unitPrice of
// 12550 and is also the cart's total. Calling again with the same order number replaces the
// payment, which is how a test moves it to another status.
void CartaoPeer::pagamento(const QString& orderNumber, const QString& status, qint64 centavos, const QString& criado,
                           const QString& finalizado, const QString& bandeira)
{
    QMutexLocker lock(&mutex_);
    pagamentos_.insert(orderNumber,
                       QJsonObject{{"orderNumber", orderNumber},
                                   {"cart", QJsonObject{{"items", QJsonArray{QJsonObject{{"name", "Pedido"},
                                                                                         {"unitPrice", double(centavos)},
                                                                                         {"quantity", 1}}}}}},
                                   {"payment", QJsonObject{{"status", status},
                                                           {"createdDate", criado},
                                                           {"finishedDate", finalizado},
                                                           {"brand", bandeira},
                                                           {"authorizationCode", "A1B2C3"}}}});
}

// Sets the status answered to both capture and void of this order, in place of their defaults.
void CartaoPeer::statusOperacao(const QString& orderNumber, int status)
{
    QMutexLocker lock(&mutex_);
    status_.insert(orderNumber, status);
}

// The link need not exist yet: the payment is kept under its id and shown once a link with that id
// has been created.
void CartaoPeer::pagamentoLink(const QString& idLink, const QString& orderNumber, const QString& status, qint64 centavos,
                               const QString& criado)
{
    QMutexLocker lock(&mutex_);
    pagamentosLink_.insert(idLink, QJsonObject{{"orderNumber", orderNumber},
                                               {"payment", QJsonObject{{"status", status},
                                                                       {"createdDate", criado},
                                                                       {"price", double(centavos)}}}});
}

QStringList CartaoPeer::corposLink() const
{
    QMutexLocker lock(&mutex_);
    return corposLink_;
}

QStringList CartaoPeer::links() const
{
    QMutexLocker lock(&mutex_);
    QStringList v = links_.keys();
    // The order is that of text, so "lk-10" comes before "lk-2".
    v.sort();
    return v;
}

// Counts every token handed out, replaced ones included, so a test can tell whether the client
// reused its token or asked for another.
int CartaoPeer::tokensEmitidos() const
{
    QMutexLocker lock(&mutex_);
    return int(tokens_.size());
}

QStringList CartaoPeer::operacoes() const
{
    QMutexLocker lock(&mutex_);
    return operacoes_;
}

PeerAnswer CartaoPeer::responde(const PeerRequest& r)
{
    QMutexLocker lock(&mutex_);
    // Escapes are undone before the routes are compared, so an order number sent as "A%20B" is
    // looked up as "A B".
    const QString caminho = QString::fromUtf8(QByteArray::fromPercentEncoding(r.path));
    if (caminho == u"/api/oauth2/token") {
        // The credentials must match byte for byte: user "u" with password "s" is expected as
        // "Basic dTpz".
        const QByteArray esperado = "Basic " + (usuario_ + u':' + senha_).toUtf8().toBase64();
        if (r.method != "POST" || r.header("Authorization") != esperado)
            return json({{"error", "invalid_client"}}, 401);
        // Tokens are numbered from "tk-1"; issuing "tk-2" makes requests that still carry "tk-1"
        // fail with 401.
        const QString token = QStringLiteral("tk-%1").arg(tokens_.size() + 1);
        tokens_ << token;
        return json({{"access_token", token}, {"token_type", "bearer"}, {"expires_in", validade_}}, 201);
    }
    // Only the newest token opens the orders.
    if (tokens_.isEmpty() || r.header("Authorization") != "Bearer " + tokens_.last().toUtf8())
        return json({{"error", "invalid_token"}}, 401);
    const QString prefixoLink = QStringLiteral("/api/links");
    if (caminho == prefixoLink || caminho.startsWith(prefixoLink + u'/')) {
        // What follows the prefix is split into id and action: "/api/links/lk-1/payments" gives
        // "lk-1" and "payments", and the bare "/api/links" gives an empty list, which is the
        // address for creating a link.
        const QStringList partes = caminho.mid(prefixoLink.size() + 1).split(u'/', Qt::SkipEmptyParts);
        const QJsonObject corpo = QJsonDocument::fromJson(r.body).object();
        // The link as the operator answers it: its price in cents as a number.
        const auto responde = [&](const QString& id) {
            QJsonObject l = links_.value(id);
            return json(l);
        };
        // Builds the link afresh from the request body, for creation and change alike, so a field
        // left out of a PUT is not carried over from before. The price is read as text, "12550",
        // and stored as the number 12550.
        const auto guarda = [&](const QString& id) {
            QJsonObject l{{"id", id},
                          {"shortUrl", QStringLiteral("https://pag.example/") + id},
                          {"price", corpo.value(QStringLiteral("price")).toString().toDouble()},
                          {"name", corpo.value(QStringLiteral("name"))}};
            if (!expiracao_.isEmpty())
                l.insert(QStringLiteral("expirationDate"), expiracao_);
            links_.insert(id, l);
        };
        if (partes.isEmpty() && r.method == "POST") {
            // The counter only goes up, so the id of a deleted link is not given to a later one.
            const QString id = QStringLiteral("lk-%1").arg(++proximoLink_);
            corposLink_ << QStringLiteral("POST ") + QString::fromUtf8(r.body);
            guarda(id);
            return json(links_.value(id), 201);
        }
        // Without an id in the path this is empty, which matches no link, so a GET on the bare
        // address ends in 404.
        const QString id = partes.value(0);
        if (!links_.contains(id))
            return PeerAnswer::text("", 404);
        if (partes.size() == 1 && r.method == "PUT") {
            corposLink_ << QStringLiteral("PUT ") + id + u' ' + QString::fromUtf8(r.body);
            guarda(id);
            return responde(id);
        }
        if (partes.size() == 1 && r.method == "GET")
            return responde(id);
        if (partes.size() == 1 && r.method == "DELETE") {
            links_.remove(id);
            return PeerAnswer::text("", 204);
        }
        if (partes.size() == 2 && partes.at(1) == u"payments" && r.method == "GET") {
            // An existing link with no payment registered answers an empty list, not 404;
            // otherwise the list holds its one order.
            QJsonArray pedidos;
            if (pagamentosLink_.contains(id))
                pedidos.append(pagamentosLink_.value(id));
            return json({{"orders", pedidos}});
        }
        return PeerAnswer::text("", 404);
    }
    const QString prefixo = QStringLiteral("/api/orders/");
    if (!caminho.startsWith(prefixo))
        return PeerAnswer::text("", 404);
    const QStringList partes = caminho.mid(prefixo.size()).split(u'/');
    const QString numero = partes.value(0);
    if (partes.size() == 1 && r.method == "GET") {
        if (!pagamentos_.contains(numero))
            return PeerAnswer::text("", 404);
        return json(pagamentos_.value(numero));
    }
    if (partes.size() == 2 && r.method == "PUT" && (partes.at(1) == u"capture" || partes.at(1) == u"void")) {
        const QString valor = QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("amount"));
        // Logged as "capture 123 5000" when an amount was sent and as "void 123" when not.
        operacoes_ << partes.at(1) + u' ' + numero + (valor.isEmpty() ? QString() : u' ' + valor);
        // The order is not looked up and its registered payment stays as it was, so a later GET
        // still shows the status given to pagamento.
        const int padrao = partes.at(1) == u"capture" ? 2 : 5;
        return json({{"status", status_.value(numero, padrao)}, {"reasonCode", 0}});
    }
    return PeerAnswer::text("", 404);
}

} // namespace support
