#pragma once
// Failures of the SOAP runtime: a message it refuses to write or read, and a fault the service answered.
#include "core/Exceptions.h"

namespace soap {

class SoapError : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "ESOAPError"; }
};

// A SOAP 1.1 Fault answered by the service; the message names the fault code and its text.
class SoapFault : public SoapError {
public:
    SoapFault(QString faultCode, QString faultString, QString detail)
        : SoapError(QStringLiteral("SOAP fault %1: %2").arg(faultCode, faultString)),
          faultCode_(std::move(faultCode)), faultString_(std::move(faultString)), detail_(std::move(detail))
    {
    }
    const QString& faultCode() const { return faultCode_; }
    const QString& faultString() const { return faultString_; }
    const QString& detail() const { return detail_; }
    const char* className() const override { return "ERemotableException"; }
private:
    QString faultCode_, faultString_, detail_;
};

} // namespace soap
