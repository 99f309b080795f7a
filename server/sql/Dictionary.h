#pragma once
// Oracle's dictionary views that the system's SQL reads, over the engine's own catalogue. They are
// views of the database itself, so they show its tables as they are at the moment they are read:
// - SYS.ALL_TAB_COLUMNS: the columns of the system's tables and views (the shared ones and the
//   session's own), with OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION,
//   DATA_SCALE, NULLABLE ('Y'/'N'), COLUMN_ID and CHAR_LENGTH as Oracle gives them. The engine's
//   own bookkeeping (schema SYS) is left out.
// - SYS.ALL_USERS: the database's users (USERNAME, USER_ID), its roles left out.
// Both are reached without a schema, as Oracle's public synonyms make them.
#include <QStringList>

struct sqlite3;

namespace server {
struct NlsSettings;
}

namespace server::sql {

// SQLite statements creating the views, for a database that has its users' table (SYS.USER$).
QStringList dictionaryViewsDdl();

// ORA_COLUMN_TYPE(declared type, field): the DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE or
// CHAR_LENGTH Oracle's dictionary gives a column declared so ("NUMBER(15,2)", "VARCHAR2(60)").
inline constexpr const char* ColumnTypeFunction = "ORA_COLUMN_TYPE";
void registerDictionaryFunctions(sqlite3* db, const NlsSettings* nls);

} // namespace server::sql
