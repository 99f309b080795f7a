#pragma once
// Types shared by every part of the embedded database that stands in for the host's Oracle server.
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace server {

// The Oracle type a result column or bind reports, so that a field gets the right class.
enum class OracleType { Unknown, Number, Varchar2, Date, Clob, Blob };

QString oracleTypeName(OracleType type);

// An error as the Oracle server would raise it: "ORA-00001: unique constraint (...) violated".
class OracleError : public std::runtime_error {
public:
    OracleError(int code, const QString& text);
    int code() const { return code_; }           // 1 for ORA-00001, 20001 for ORA-20001, ...
    const QString& text() const { return text_; } // the whole message, code prefix included
private:
    int code_;
    QString text_;
};

// Values cross the engine's boundary as QVariant: invalid = NULL, qlonglong or double = NUMBER,
// QString = VARCHAR2/CLOB, QByteArray = BLOB. Dates are day numbers (double, days since 30/12/1899,
// the time as fraction); a DATE column reports OracleType::Date so the caller knows.

} // namespace server
