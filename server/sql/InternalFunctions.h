#pragma once
// Names of the SQLite functions that translated statements call in place of Oracle constructs.
// The translator writes them; the engine (session-bound ones) and the function library register them.
namespace server::sql::fn {

// Session-bound, registered by the session:
inline constexpr const char* Sysdate = "ORA_SYSDATE";       // ORA_SYSDATE()      -> day number
inline constexpr const char* User = "ORA_USER";             // ORA_USER()         -> text
inline constexpr const char* Uid = "ORA_UID";               // ORA_UID()          -> number
inline constexpr const char* NextVal = "ORA_NEXTVAL";       // ORA_NEXTVAL('NORIX_MAT.SEQ_X')
inline constexpr const char* CurrVal = "ORA_CURRVAL";       // ORA_CURRVAL('NORIX_MAT.SEQ_X')
// A sequence behind a database link is named 'NORIX_MAT.SEQ_X@MASTER'.
// ORA_AT_LINK('MASTER', 'NORIX_MAT.PKG.FN', args...): a stand-in function run behind a database link.
inline constexpr const char* AtLink = "ORA_AT_LINK";
// Stand-in routines are registered under Routines::sqliteName(qualified name).

// Pure, registered by the function library (registerOracleFunctions):
inline constexpr const char* Concat = "ORA_CONCAT";         // a || b with Oracle's NULL rules, VARCHAR2
// a || b where an operand may be a CLOB (declared so, or of a type the statement does not show):
// no VARCHAR2 limit on the result.
inline constexpr const char* ConcatLob = "ORA_CONCAT_LOB";
inline constexpr const char* Divide = "ORA_DIV";            // exact division, ORA-01476 on zero
// a + b, a - b, a * b of numbers as decimals (the registered SUM and AVG total as decimals too)
inline constexpr const char* Add = "ORA_ADD";
inline constexpr const char* Subtract = "ORA_SUB";
inline constexpr const char* Multiply = "ORA_MUL";
// A chain of one precedence as one call, so long chains stay shallow for SQLite's parser:
// ORA_ARITH('+-', a, b, c) = a + b - c, operators applied left to right.
inline constexpr const char* Arithmetic = "ORA_ARITH";
// ORA_NUM_CMP(a, b): -1, 0 or 1, NULL with a NULL: orders numbers that may be stored decimals,
// which SQLite alone would put after every integer and double.
inline constexpr const char* CompareNumbers = "ORA_NUM_CMP";
// ORA_NUM_KEY(x): a BLOB whose byte order is the numbers' order, for ORDER BY such values.
inline constexpr const char* NumberSortKey = "ORA_NUM_KEY";
inline constexpr const char* NumberFromSortKey = "ORA_NUM_FROM_KEY";   // MAX(x) -> ORA_NUM_FROM_KEY(MAX(ORA_NUM_KEY(x)))
// ORA_NUMBER_FIT(x, p, s): x as a NUMBER(p,s) column stores it, rounded to s places;
// ORA-01438 when it then has more than p - s digits before the point.
inline constexpr const char* FitNumber = "ORA_NUMBER_FIT";
// ORA_NUM_BOUND(x, s, op): a value x compared by `op` with a NUMBER column of s places that SQLite
// holds as integers and doubles, moved to the column's step that orders the same: a long bound
// value would otherwise sort after every row.
inline constexpr const char* NumberBoundForColumn = "ORA_NUM_BOUND";
inline constexpr const char* ToDateImplicit = "ORA_IMPLICIT_DATE";     // text -> date by NLS format
inline constexpr const char* ToNumberImplicit = "ORA_IMPLICIT_NUMBER"; // text -> number by NLS
inline constexpr const char* ToCharImplicit = "ORA_IMPLICIT_CHAR";     // number/date -> text by NLS
// ORA_LIKE(value, pattern [, escape]) -> 1, 0 or NULL. Every LIKE of the system's SQL is written as
// this call (the connection's own LIKE stays as SQLite has it), so case-sensitivity is the function's.
inline constexpr const char* Like = "ORA_LIKE";             // case-sensitive LIKE with ESCAPE
// SQLite passes a date as a day number, so the translator calls the date forms by name when the
// argument is known to be a DATE:
inline constexpr const char* TruncDate = "ORA_TRUNC_DATE";   // TRUNC(date [, fmt])
inline constexpr const char* RoundDate = "ORA_ROUND_DATE";   // ROUND(date [, fmt])
inline constexpr const char* ToCharDate = "ORA_TO_CHAR_DATE"; // TO_CHAR(date [, fmt])
inline constexpr const char* SessionTimeZone = "ORA_SESSIONTIMEZONE";   // SESSIONTIMEZONE -> '-03:00'
// LISTAGG(x, sep) WITHIN GROUP (ORDER BY k1 [DESC], ...) -> ORA_LISTAGG(x, sep, 'AD...', k1, ...)
inline constexpr const char* OrderedListAgg = "ORA_LISTAGG";
// ORA_DATE_IN_RANGE(day number): the date itself, ORA-01841 past the years -4712..9999 Oracle keeps.
inline constexpr const char* DateInRange = "ORA_DATE_IN_RANGE";
inline constexpr const char* BlankPad = "ORA_BLANK_PAD";    // a value assigned to CHAR(n): (x, n)
// ORA_TEXT_FIT(x, n, column): x as a VARCHAR2(n) column stores it: ORA-12899 naming the column for
// text of more than n characters; anything else passes unchanged.
inline constexpr const char* FitText = "ORA_TEXT_FIT";
// ORA_CHAR_KEY(x): x without trailing blanks, '' kept as text: how a CHAR value compares blank-padded.
inline constexpr const char* CharKey = "ORA_CHAR_KEY";
inline constexpr const char* TrimFrom = "ORA_TRIM";          // TRIM(LEADING|TRAILING|BOTH c FROM s) -> ORA_TRIM(s, side, c)

// ORA_IMPLICIT_CHAR(x, 'D') formats a day number by the session's NLS_DATE_FORMAT; (x, 'N') gives a
// number as TO_CHAR(n) does; text passes through. ORA_IMPLICIT_DATE and ORA_IMPLICIT_NUMBER pass a
// value that is already a number through unchanged.

// ROWNUM conditions beyond a LIMIT: ORA_ROWNUM_CANDIDATE(id, k) is the number the k-th candidate
// row would get (one past the rows kept so far; k = 1 restarts counter `id`), and
// ORA_ROWNUM_ACCEPT(id, k, passed) keeps the row when `passed`, giving its number, else 0.
inline constexpr const char* RownumCandidate = "ORA_ROWNUM_CANDIDATE";
inline constexpr const char* RownumAccept = "ORA_ROWNUM_ACCEPT";

// Aggregates, registered by the function library. WM_CONCAT(x) is registered under its own name
// (separator ','), so WM_CONCAT(DISTINCT x) can stay as written: SQLite takes DISTINCT only on
// one-argument aggregates. SQLite 3.40 has no ORDER BY inside an aggregate, so
// LISTAGG(x, sep) WITHIN GROUP (ORDER BY k1 [DESC], k2 ...) -> ORA_LISTAGG(x, sep, 'DA', k1, k2):
// one letter per key, A ascending with NULLs last, D descending with NULLs first.
inline constexpr const char* ListAggOrdered = "ORA_LISTAGG";
// A subquery used as a value: (SELECT ORA_SINGLE_ROW(c) FROM (subquery)) gives the one row's value,
// NULL for no row, and fails with ORA-01427 on a second row (SQLite would take the first).
inline constexpr const char* SingleRow = "ORA_SINGLE_ROW";

} // namespace server::sql::fn
