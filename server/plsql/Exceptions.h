#pragma once
// PL/SQL's predefined exceptions: the names a handler or RAISE may use, and the Oracle errors behind them.
#include "server/OracleTypes.h"

namespace server::plsql {

int predefinedExceptionCode(const QString& name);   // 0 when the name is not a predefined exception
OracleError predefinedError(int code);              // the error as the server raises it

} // namespace server::plsql
