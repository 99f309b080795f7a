#pragma once
// SOAP 1.1 document/literal wrapped messages: the request a port's operation sends and the response it
// reads back, formed from what the bindings registered.
#include "platform/soap/Registry.h"
#include "platform/soap/SoapError.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace soap {

inline constexpr char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kSchemaNamespace[] = "http://www.w3.org/2001/XMLSchema";

// One argument of a call: a pointer to the value as its parameter's kind holds it (a QString for a
// string, a qint32 for an int, the enumeration's int, the record itself or null, the TXSDecimal or
// null, the array's list, the bytes).
using Argument = const void*;

// The encoding the XML declaration at the start of `xml` names, lower-cased; empty when it names none.
QString declaredEncoding(QByteArrayView xml);

// The request envelope of an operation, in the encoding its port registered (UTF-8 or ISO-8859-1; in
// ISO-8859-1 a character outside it is written as a character reference). Refuses, naming it, a parameter or element that holds no
// value where it is not nillable.
QByteArray writeRequest(const Registries& registries, const PortInfo& port, const OperationInfo& op,
                        const std::vector<Argument>& arguments);

// A record's members as the content of an element named `name` in `nsUri` (for tests and tools).
QByteArray writeRecordDocument(const Registries& registries, const TRemotable& record, const QString& nsUri,
                               const QString& name);

// What a reader accepts from outside: documents larger or deeper are refused before they cost more.
struct ReadLimits {
    qsizetype maxBytes = 64 * 1024 * 1024;
    int maxDepth = 64;
};

// The result record of an operation's response. A SOAP fault becomes a SoapFault; anything else that
// is not the expected response a SoapError that says what was wrong.
std::unique_ptr<TRemotable> readResponse(const Registries& registries, const PortInfo& port,
                                         const OperationInfo& op, QByteArrayView xml,
                                         const ReadLimits& limits = {});

// The answer of an operation whose result is an array: its items into `items`, the array's storage
// (a RecordArray of the item type, a QStringList...), emptied first; a nil result leaves it empty.
void readArrayResponse(const Registries& registries, const PortInfo& port, const OperationInfo& op,
                       QByteArrayView xml, void* items, const ReadLimits& limits = {});

// The answer of an operation whose result is a text type: the content of the result element as it
// stands (text unescaped; inner markup kept verbatim).
QString readTextResponse(const Registries& registries, const PortInfo& port, const OperationInfo& op,
                         QByteArrayView xml, const ReadLimits& limits = {});

// A record of `type` from a document whose root element holds its members (the reverse of
// writeRecordDocument).
std::unique_ptr<TRemotable> readRecordDocument(const Registries& registries, const TypeInfo& type,
                                               QByteArrayView xml, const ReadLimits& limits = {});

} // namespace soap
