/*
 * Gives the Oracle names of the column types, with UNKNOWN as the fallback, and builds the
 * exception that carries an error's number beside its message.
 */
#include "server/OracleTypes.h"

namespace server {

QString oracleTypeName(OracleType type)
{
    switch (type) {
    case OracleType::Number: return QStringLiteral("NUMBER");
    case OracleType::Varchar2: return QStringLiteral("VARCHAR2");
    case OracleType::Date: return QStringLiteral("DATE");
    case OracleType::Clob: return QStringLiteral("CLOB");
    case OracleType::Blob: return QStringLiteral("BLOB");
    case OracleType::Unknown: break;
    }
    return QStringLiteral("UNKNOWN");
}

// The base class takes a UTF-8 copy, so what() gives the same message.
OracleError::OracleError(int code, const QString& text)
    : std::runtime_error(text.toStdString()), code_(code), text_(text)
{
}

} // namespace server
