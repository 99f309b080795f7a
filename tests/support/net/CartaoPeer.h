#pragma once
// A local peer that plays the card operator's payment-link service over https (the test identity):
// it issues bearer tokens for the configured user and password ("/oauth2/token", HTTP Basic), tells
// an order's payment ("/orders/<number>") and captures or voids it ("/orders/<number>/capture",
// "/orders/<number>/void", with "?amount=" in cents or the whole pre-authorisation). It keeps payment
// links ("/links": POST creates, "/links/<id>" PUT changes, GET reads, DELETE removes) and tells a
// link's payments ("/links/<id>/payments"); a link it does not know is answered 404 without a body,
// as an expired one is. Calls without a current token are answered 401; tests script each order's
// payment and each link's.
#include "tests/support/net/HttpPeer.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>

namespace support {

class CartaoPeer {
public:
    CartaoPeer(const QString& usuario, const QString& senha);
    HttpPeer& http() { return http_; }
    // The API's base address, as NORIX_MAT.INTEGRACAO_API.URL holds it.
    QString url() const;

    // The payment of an order number as the query answers it (status word, unit price in cents,
    // dates as ISO texts).
    void pagamento(const QString& orderNumber, const QString& status, qint64 centavos, const QString& criado,
                   const QString& finalizado, const QString& bandeira = QStringLiteral("Visa"));
    // What a capture or a void of the order answers as its "status" (2 and 5 when not scripted).
    void statusOperacao(const QString& orderNumber, int status);
    // A link's payments answer its first order with this payment (status word, price in cents).
    void pagamentoLink(const QString& idLink, const QString& orderNumber, const QString& status, qint64 centavos,
                       const QString& criado);
    // New links answer this "expirationDate" (none when empty).
    void setValidadeLink(const QString& expiracao) { expiracao_ = expiracao; }
    // The documents the links were created or changed with, in order ("POST ..." / "PUT <id> ...").
    QStringList corposLink() const;
    // The ids of the links still kept.
    QStringList links() const;
    // Tokens expire this many seconds after they are issued.
    void setValidadeToken(int segundos) { validade_ = segundos; }

    int tokensEmitidos() const;
    // "capture 1234" / "void 1234" with the amount asked, or without it: the whole amount.
    QStringList operacoes() const;

private:
    PeerAnswer responde(const PeerRequest& r);
    HttpPeer http_;
    QString usuario_, senha_;
    mutable QMutex mutex_;
    QHash<QString, QJsonObject> pagamentos_;
    QHash<QString, int> status_;
    QStringList tokens_;
    QStringList operacoes_;
    QHash<QString, QJsonObject> links_, pagamentosLink_;
    QStringList corposLink_;
    QString expiracao_;
    int proximoLink_ = 0;
    int validade_ = 1200;
};

} // namespace support
