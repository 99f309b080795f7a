#pragma once
// Oracle's built-in functions as SQLite functions, with Oracle's semantics.
//
// Conventions every function follows:
// - Empty text is NULL: an argument '' counts as NULL and a result that would be '' is NULL.
// - Numbers are SQLite integers or reals; integral results come back as integers. Rounding and
//   formatting work on the decimal value (15 significant digits of a real), so ROUND(1.005, 2) is
//   1.01 and ROUND(2.5) is 3, as on Oracle's NUMBER.
// - Dates are day numbers (days since 30/12/1899, time as fraction). Text where a date is expected
//   is read by the session's NLS date format, text where a number is expected by its decimal
//   separator, as Oracle's implicit conversions do.
// - SQLite cannot tell a date from a number, so the date forms have names of their own that the
//   translator calls when it knows the argument is a DATE: ORA_TRUNC_DATE, ORA_ROUND_DATE,
//   ORA_TO_CHAR_DATE (see server/sql/InternalFunctions.h). TRUNC/ROUND with a text unit ('MM') and
//   TO_CHAR with a date mask also act on dates; TO_CHAR(x) without a mask treats x as a number.
// - Errors are raised with sqlite3_result_error and a message that starts with the Oracle code,
//   "ORA-01722: invalid number"; the session turns that prefix into server::OracleError.
#include "server/Nls.h"

struct sqlite3;

namespace server {

// Registers every built-in on the connection. `nls` belongs to the session and outlives `db`;
// the conversions that depend on the session's settings read it at each call.
void registerOracleFunctions(sqlite3* db, const NlsSettings* nls);

} // namespace server
