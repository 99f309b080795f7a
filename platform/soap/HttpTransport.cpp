/*
 * Sends a SOAP envelope over HTTP and sorts the outcome into an envelope for the caller or a
 * SoapError. When a log is set, post first gives it a redacted copy, then builds the request from
 * the untouched envelope. A reply with an error status still counts as an answer if holdsFault
 * finds a SOAP fault in its body.
 */
#include "platform/soap/HttpTransport.h"

#include "platform/soap/Envelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace soap {

QByteArray redactElements(const QByteArray& envelope, const QSet<QString>& names)
{
    // Rewritten token by token, so that no form of the secret (entities, CDATA) survives.
    QXmlStreamReader in(envelope);
    QByteArray out;
    QXmlStreamWriter w(&out);
    int hidden = 0;   // depth inside a secret element
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement:
            if (hidden) {
                ++hidden;
                break;
            }
            w.writeStartElement(in.qualifiedName().toString());
            for (const auto& ns : in.namespaceDeclarations())
                w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            w.writeAttributes(in.attributes());
            // Compared by local name and case-sensitively, so the element matches under whatever
            // prefix it carries.
            if (names.contains(in.name().toString())) {
                w.writeCharacters(QStringLiteral("***"));
                hidden = 1;
            }
            break;
        case QXmlStreamReader::EndElement:
            // With one child inside a secret element, hidden goes 1, 2, 1, then 0 at the secret's
            // own end tag, which is written to close the start tag already in the output.
            if (hidden && --hidden)
                break;
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!hidden)
                w.writeCharacters(in.text().toString());
            break;
        default:
            break;
        }
    }
    // The reader stops at the first error, so the output would be cut short; a fixed text replaces
    // it.
    if (in.hasError())
        return QByteArrayLiteral("(not well-formed XML, not shown)");
    return out;
}

namespace {

bool holdsFault(const QByteArray& body)
{
    QXmlStreamReader xml(body);
    int depth = 0;
    while (!xml.atEnd() && depth < 4) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == u"Fault" && xml.namespaceUri() == QLatin1String(kEnvelopeNamespace))
                return true;
        } else if (xml.tokenType() == QXmlStreamReader::DTD) {
            // A SOAP 1.1 message has no document type declaration, so such a body is not taken for
            // a fault.
            return false;
        }
    }
    return false;
}

} // namespace

QByteArray HttpTransport::post(const QUrl& endpoint, const QString& soapAction, const QByteArray& envelope)
{
    if (log_)
        log_(soapAction, redactElements(envelope, secretNames_));
    net::HttpRequest request;
    request.method = "POST";
    request.url = endpoint;
    request.body = envelope;
    // The charset follows the envelope's own declaration, so that header and body agree.
    const QString encoding = declaredEncoding(envelope);
    request.headers = {{"Content-Type", "text/xml; charset=" + (encoding.isEmpty() ? QByteArray("utf-8") : encoding.toLatin1())},
                       {"SOAPAction", '"' + soapAction.toUtf8() + '"'}};
    const net::HttpReply reply = client_.perform(request);
    if (reply.ok())
        return reply.body;
    if (reply.error == net::ErrorKind::HttpStatus && holdsFault(reply.body))
        return reply.body;
    throw SoapError(QStringLiteral("SOAP call %1 failed: %2").arg(soapAction, reply.errorText));
}

} // namespace soap
