#pragma once
// The client side of a port: a call writes the request, hands it to a transport with the
// operation's SOAP action and reads the response back.
#include "platform/soap/Envelope.h"

#include <QUrl>

namespace soap {

// Carries an envelope to an endpoint and returns the envelope answered. A SOAP fault comes back
// as the answer (the reader raises it); every other failure raises a SoapError.
class Transport {
public:
    virtual ~Transport() = default;
    virtual QByteArray post(const QUrl& endpoint, const QString& soapAction, const QByteArray& envelope) = 0;
};

class PortClient {
public:
    PortClient(Transport& transport, QUrl endpoint, Registries& registries = Registries::global())
        : transport_(transport), endpoint_(std::move(endpoint)), registries_(registries)
    {
    }
    virtual ~PortClient() = default;
    virtual const PortInfo& port() const = 0;
    const QUrl& endpoint() const { return endpoint_; }

protected:
    std::unique_ptr<TRemotable> invoke(const OperationInfo& op, const std::vector<Argument>& arguments);
    QString invokeText(const OperationInfo& op, const std::vector<Argument>& arguments);

private:
    QByteArray exchange(const OperationInfo& op, const std::vector<Argument>& arguments);
    Transport& transport_;
    QUrl endpoint_;
    Registries& registries_;
};

} // namespace soap
