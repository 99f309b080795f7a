/*
 * Maps exception names to Oracle codes and codes to full errors, both by scanning one table in
 * order, so the two directions cannot disagree.
 */
#include "server/plsql/Exceptions.h"

namespace server::plsql {

namespace {

struct Predefined {
    const char* name;
    int code;
    const char* message;
};

constexpr Predefined predefined[] = {
    {"NO_DATA_FOUND", 1403, "ORA-01403: no data found"},
    {"TOO_MANY_ROWS", 1422, "ORA-01422: exact fetch returns more than requested number of rows"},
    {"DUP_VAL_ON_INDEX", 1, "ORA-00001: unique constraint violated"},
    {"VALUE_ERROR", 6502, "ORA-06502: PL/SQL: numeric or value error"},
    {"ZERO_DIVIDE", 1476, "ORA-01476: divisor is equal to zero"},
    {"INVALID_NUMBER", 1722, "ORA-01722: invalid number"},
};

} // namespace

int predefinedExceptionCode(const QString& name)
{
    for (const Predefined& p : predefined) {
        // The comparison is case-sensitive, so the name has to arrive in upper case.
        if (name == QLatin1String(p.name))
            return p.code;
    }
    return 0;
}

OracleError predefinedError(int code)
{
    for (const Predefined& p : predefined) {
        if (p.code == code)
            return OracleError(code, QString::fromLatin1(p.message));
    }
    // A code outside the table still yields an error, its number padded to five digits: 942 gives
    // ORA-00942.
    return OracleError(code, QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0')));
}

} // namespace server::plsql
