#pragma once
// The company's database server behind the data classes' seam (platform/data/Connection.h),
// reached through an ODBC data source (unixODBC and the driver that the server's vendor provides).
//
// Statements go to the server as the system wrote them, untranslated: only their ":name" binds
// become the driver's "?" markers, each bound by name. Values cross as the embedded engine hands
// them over: numbers exact to 38 digits (qlonglong, double when its 15 digits hold the value,
// server::WideNumber past that; read from the driver as text, never through a double), DATE and
// TIMESTAMP as day numbers, long texts and LOBs whole, NULLs as invalid QVariants. Rows are fetched
// in blocks; prepared statements are kept per connection (NORIX_STATEMENT_CACHE texts, 1000 when
// not set) and handed to one cursor at a time.
//
// Errors raise server::OracleError: the server's own "ORA-nnnnn" text passes through with its
// code; other servers' states map to the Oracle error of the same meaning (a unique key to
// ORA-00001, a lock held with NOWAIT to ORA-00054, a statement time-out to ORA-01013, ...). A
// statement waits at most NORIX_STATEMENT_TIMEOUT seconds when that setting is set (for a lock,
// say); by default as long as the server lets it.
//
// Passwords go to the driver's login and nowhere else: no message, log or error holds them.
#include "platform/data/Connection.h"

namespace odbc {

// A login on the data source `dataSource` (its name as the ODBC configuration lists it) with `user`
// and `password`; when `user` is empty, the data source's own login.
std::unique_ptr<db::Connection> connectServer(const QString& dataSource, const QString& user, const QString& password);

// A connection over an ODBC connection handle (SQLHDBC) that the host opened and keeps: it is put
// in manual-commit mode, as the system ends its own transactions, and never closed here. Second
// logins go to the handle's data source.
std::unique_ptr<db::Connection> borrowServer(void* hdbc);

// The ODBC connection handle (SQLHDBC) behind a server connection, for a host to lend; nullptr for
// any other connection.
void* nativeHandle(const db::Connection& connection);

} // namespace odbc
