/*
 * Turns a call into a request envelope, posts it with the operation's registered SOAP action and
 * parses the answer; both invoke methods go through exchange and differ in returning an object or
 * the result element's content as text.
 */
#include "platform/soap/Client.h"

namespace soap {

QByteArray PortClient::exchange(const OperationInfo& op, const std::vector<Argument>& arguments)
{
    const QByteArray request = writeRequest(registries_, port(), op, arguments);
    const QString action = registries_.invokable.operation(port(), op).soapAction;
    return transport_.post(endpoint_, action, request);
}

std::unique_ptr<TRemotable> PortClient::invoke(const OperationInfo& op, const std::vector<Argument>& arguments)
{
    return readResponse(registries_, port(), op, exchange(op, arguments));
}

QString PortClient::invokeText(const OperationInfo& op, const std::vector<Argument>& arguments)
{
    return readTextResponse(registries_, port(), op, exchange(op, arguments));
}

} // namespace soap
