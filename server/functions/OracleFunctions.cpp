/*
 * Numbers the rows a query block keeps and installs the built-ins on a connection. For a row, the
 * candidate function offers the number it would get, and the accept function then advances the
 * block's counter if the row's condition held. Both reach the same map of counters through
 * SQLite's user data, so they must be registered with the same pointer.
 */
#include "server/functions/OracleFunctions.h"
#include "server/sql/Dictionary.h"
#include "server/sql/InternalFunctions.h"

#include <sqlite3.h>
#include <unordered_map>
#include "server/functions/FunctionCall.h"

namespace server {

namespace {

// ROWNUM counters of the connection's running statements, by the id the translator gave the block.
using RownumCounters = std::unordered_map<sqlite3_int64, sqlite3_int64>;

sqlite3_int64& rownumCounter(sqlite3_context* ctx, sqlite3_value** argv)
{
    auto& counters = *static_cast<RownumCounters*>(sqlite3_user_data(ctx));
    // An id not seen before gets a counter of 0 from operator[].
    sqlite3_int64& kept = counters[sqlite3_value_int64(argv[0])];
    if (sqlite3_value_int64(argv[1]) == 1)
        kept = 0;   // the first candidate: the block runs anew
    return kept;
}

void rownumCandidate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int64(ctx, rownumCounter(ctx, argv) + 1);
}

void rownumAccept(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_int64& kept = rownumCounter(ctx, argv);
    // A NULL condition rejects the row, as in a WHERE clause.
    const bool passed = sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int64(argv[2]) != 0;
    // A rejected row leaves the counter alone, so its number is offered again: if the second of
    // three rows fails, the results are 1, 0 and 2.
    sqlite3_result_int64(ctx, passed ? ++kept : 0);
}

} // namespace

void registerOracleFunctions(sqlite3* db, const NlsSettings* nls)
{
    // The map must live as long as both functions. Only the second registration carries the
    // destructor, because one on each would delete the map twice.
    auto* counters = new RownumCounters;
    sqlite3_create_function_v2(db, sql::fn::RownumCandidate, 2, SQLITE_UTF8, counters, &rownumCandidate, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, sql::fn::RownumAccept, 3, SQLITE_UTF8, counters, &rownumAccept, nullptr, nullptr,
                               [](void* p) { delete static_cast<RownumCounters*>(p); });
    functions::registerComparisonFunctions(db, nls);
    functions::registerNumericFunctions(db, nls);
    functions::registerStringFunctions(db, nls);
    functions::registerDateFunctions(db, nls);
    functions::registerConversionFunctions(db, nls);
    functions::registerAggregateFunctions(db, nls);
    functions::registerDecimalArithmetic(db, nls);
    sql::registerDictionaryFunctions(db, nls);
}

} // namespace server
