#pragma once
// The current row of a query's statement, read column by column in the kinds the engine stores,
// straight into a sink of the caller's type: the calls are resolved at compile time, so a result
// is read without a virtual call or a QVariant per value. The rules of what a stored value means
// (dates, numbers past a double's digits, overflow) live here once.
#include "server/OracleTypes.h"
#include "server/Session.h"

#include <sqlite3.h>

#include <cmath>

namespace server {

// A NUMBER past a double's digits, from the engine's stored bytes; invalid for any other blob.
QVariant storedWideNumber(const void* data, int size);
[[noreturn]] void throwNumericOverflow();

// Hands column `i` of the statement's current row to `sink`: null(i), integer(i, qint64),
// real(i, double) (a date is a real day number), text(i, utf8, size), blob(i, data, size) or
// value(i, QVariant). Text and blob bytes stay valid only during the call.
template <class Sink>
[[gnu::always_inline]] inline void readColumnInto(sqlite3_stmt* stmt, int i, OracleType type, Sink& sink)
{
    // The column's value object reads without the per-call checks of the column accessors. It is
    // "unprotected", which is safe because a connection is used by one thread at a time
    // (SQLITE_OPEN_NOMUTEX).
    sqlite3_value* v = sqlite3_column_value(stmt, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // A date is a day number even when it happens to be a whole day stored as an integer.
        if (type == OracleType::Date)
            sink.real(i, double(sqlite3_value_int64(v)));
        else
            sink.integer(i, sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // SQLite's arithmetic overflows to infinity where Oracle's NUMBER raises.
        if (!std::isfinite(d))
            throwNumericOverflow();
        sink.real(i, d);
        return;
    }
    case SQLITE_TEXT: {
        auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        sink.text(i, p, sqlite3_value_bytes(v));
        return;
    }
    case SQLITE_BLOB: {
        auto p = static_cast<const char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        // A NUMBER past a double's digits reaches the data classes with every digit.
        if (type != OracleType::Blob) {
            if (QVariant wide = storedWideNumber(p, n); wide.isValid()) {
                sink.value(i, wide);
                return;
            }
        }
        sink.blob(i, p, n);
        return;
    }
    default:
        sink.null(i);
    }
}

// What a cursor hands a RowSink for each row of a query it reads in bulk.
class StatementRow {
public:
    StatementRow(sqlite3_stmt* stmt, const ColumnInfo* columns) : stmt_(stmt), columns_(columns) {}
    template <class Sink>
    void read(int column, Sink& sink) const { readColumnInto(stmt_, column, columns_[column].type, sink); }
private:
    sqlite3_stmt* stmt_;
    const ColumnInfo* columns_;
};

} // namespace server
