#pragma once
// How many arguments each Oracle built-in takes, checked when a statement is translated, so that a
// wrong count is the user's error (ORA-00909/00938/00939) and never reaches the function itself.
#include <QString>

namespace server::sql {

// Raises ORA-00909 (a built-in of one fixed count), ORA-00938 (too few) or ORA-00939 (too many).
// Names that are no built-in of the table pass.
void checkBuiltinArguments(const QString& name, int count);

} // namespace server::sql
