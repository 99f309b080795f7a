#pragma once
// The SOAP 1.1 transport over the system's HTTP client: a POST of the envelope with its SOAPAction
// and the SOAP 1.1 content type, verified TLS and the client's time-out.
#include "platform/net/HttpClient.h"
#include "platform/soap/Client.h"

#include <QSet>

#include <functional>

namespace soap {

// The envelope with the text of every element named in `names` replaced by "***": what a request
// log may show of a message that carries credentials.
QByteArray redactElements(const QByteArray& envelope, const QSet<QString>& names);

class HttpTransport : public Transport {
public:
    explicit HttpTransport(net::HttpClient& client) : client_(client) {}

    // A log of the requests sent, given each envelope with the elements named `secretNames` redacted.
    void setRequestLog(std::function<void(const QString& action, const QByteArray& envelope)> log,
                       QSet<QString> secretNames)
    {
        log_ = std::move(log);
        secretNames_ = std::move(secretNames);
    }

    // The answer's envelope; a SOAP fault answered with an HTTP error status comes back too, for the
    // reader to raise it. Any other failure raises a SoapError that says what failed.
    QByteArray post(const QUrl& endpoint, const QString& soapAction, const QByteArray& envelope) override;

private:
    net::HttpClient& client_;
    std::function<void(const QString&, const QByteArray&)> log_;
    QSet<QString> secretNames_;
};

} // namespace soap
