#include "server/functions/OracleFunctions.h"
#include "server/functions/FunctionCall.h"

namespace server {

void registerOracleFunctions(sqlite3* db, const NlsSettings* nls)
{
    functions::registerComparisonFunctions(db, nls);
    functions::registerNumericFunctions(db, nls);
    functions::registerStringFunctions(db, nls);
    functions::registerDateFunctions(db, nls);
    functions::registerConversionFunctions(db, nls);
    functions::registerAggregateFunctions(db, nls);
}

} // namespace server
