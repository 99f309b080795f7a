#pragma once
// The exception classes the system raises and catches by kind.
#include <QString>
#include <exception>

namespace core {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }
    virtual const char* className() const { return "Exception"; }
private:
    QString message_;
    QByteArray utf8_;
};

// The silent abort: ends the current action without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    const char* className() const override { return "EAbort"; }
};
[[noreturn]] void Abort();

class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EConvertError"; }
};

// A failure reported by the database: the Oracle code (1 for ORA-00001) and its text.
class EDatabaseError : public Exception {
public:
    EDatabaseError(QString message, int oracleCode = 0)
        : Exception(std::move(message)), code_(oracleCode) {}
    int oracleCode() const { return code_; }
    const char* className() const override { return "EDatabaseError"; }
private:
    int code_;
};

} // namespace core
