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
// Stand-in routines are registered under Routines::sqliteName(qualified name).

// Pure, registered by the function library (registerOracleFunctions):
inline constexpr const char* Concat = "ORA_CONCAT";         // a || b with Oracle's NULL rules
inline constexpr const char* Divide = "ORA_DIV";            // exact division, ORA-01476 on zero
inline constexpr const char* ToDateImplicit = "ORA_IMPLICIT_DATE";     // text -> date by NLS format
inline constexpr const char* ToNumberImplicit = "ORA_IMPLICIT_NUMBER"; // text -> number by NLS
inline constexpr const char* ToCharImplicit = "ORA_IMPLICIT_CHAR";     // number/date -> text by NLS
inline constexpr const char* Like = "ORA_LIKE";             // case-sensitive LIKE with ESCAPE

} // namespace server::sql::fn
