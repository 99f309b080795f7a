#pragma once
// Oracle's built-in functions as SQLite functions, with Oracle's semantics.
#include "server/Nls.h"

struct sqlite3;

namespace server {

// Registers every built-in on the connection. `nls` belongs to the session and outlives `db`;
// the conversions that depend on the session's settings read it at each call.
void registerOracleFunctions(sqlite3* db, const NlsSettings* nls);

} // namespace server
