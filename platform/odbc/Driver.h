#pragma once
// What every ODBC connection of the process shares: the driver manager's environment and the
// reading of a handle's diagnostics.
#include <QString>
#include <sql.h>
#include <vector>

namespace odbc {

// The process's ODBC 3 environment, made on first use and never freed: connections of every
// plug-in share it. Raises core::Exception when the driver manager cannot make one.
SQLHENV environment();

struct Diagnostic {
    QString state;     // SQLSTATE, five characters
    int native = 0;    // the server's own code
    QString text;
};
// The diagnostic records a call left on `handle`, in order.
std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

} // namespace odbc
