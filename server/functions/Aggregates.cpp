// LISTAGG and WM_CONCAT: values of a group joined into one text. ORA_SINGLE_ROW: the value of a
// subquery that must give at most one row.
//
// SQLite 3.40 has no ORDER BY inside an aggregate, so LISTAGG(x, sep) WITHIN GROUP (ORDER BY k1
// [DESC], ...) is written ORA_LISTAGG(x, sep, 'AD...', k1, ...): one letter per key, A ascending
// (NULLs last) or D descending (NULLs first), Oracle's defaults; the rows are sorted here.
#include "server/functions/FunctionCall.h"
#include "server/sql/InternalFunctions.h"

#include <QStringList>
#include <algorithm>

namespace server::functions {

namespace {

struct SortKey {
    int type = SQLITE_NULL;
    double number = 0;
    QString text;
};

struct Entry {
    QString value;
    std::vector<SortKey> keys;
};

struct ListState {
    QString separator;
    QString directions;
    std::vector<Entry> entries;
};

// Oracle's VARCHAR2 limit for LISTAGG; WM_CONCAT returns a CLOB and has none.
constexpr int kListAggMaxBytes = 4000;

ListState* state(sqlite3_context* ctx, bool create)
{
    auto** slot = static_cast<ListState**>(sqlite3_aggregate_context(ctx, create ? sizeof(ListState*) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new ListState;
    return *slot;
}

const NlsSettings& nlsOf(sqlite3_context* ctx) { return *static_cast<const NlsSettings*>(sqlite3_user_data(ctx)); }

// `separator`: WM_CONCAT's fixed one, or nullptr to take LISTAGG's second argument.
void step(sqlite3_context* ctx, int argc, sqlite3_value** argv, const char* separator, bool ordered)
{
    ListState* s = state(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    try {
        Call call(ctx, argc, argv, nlsOf(ctx));
        if (s->entries.empty()) {
            s->separator = separator ? QString::fromLatin1(separator) : (argc > 1 ? call.text(1) : QString());
            if (ordered && argc > 2)
                s->directions = call.text(2).toUpper();
        }
        if (call.isNull(0))
            return;
        Entry e{call.text(0), {}};
        for (int i = 3; ordered && i < argc; ++i) {
            SortKey k;
            k.type = call.isNull(i) ? SQLITE_NULL : sqlite3_value_type(argv[i]);
            if (k.type == SQLITE_INTEGER || k.type == SQLITE_FLOAT)
                k.number = sqlite3_value_double(argv[i]);
            else if (k.type != SQLITE_NULL)
                k.text = call.text(i);
            e.keys.push_back(std::move(k));
        }
        s->entries.push_back(std::move(e));
    } catch (const OracleError& e) {
        const QByteArray text = e.text().toUtf8();
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
    }
}

void listAggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) { step(ctx, argc, argv, nullptr, false); }
void orderedStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) { step(ctx, argc, argv, nullptr, true); }
void wmConcatStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) { step(ctx, argc, argv, ",", false); }

// -1, 0 or 1 as a sorts before, with or after b under the key's direction.
int compareKeys(const SortKey& a, const SortKey& b, bool descending)
{
    const bool nullA = a.type == SQLITE_NULL;
    const bool nullB = b.type == SQLITE_NULL;
    if (nullA || nullB)   // NULLs count as the largest values
        return nullA == nullB ? 0 : (nullA ? 1 : -1) * (descending ? -1 : 1);
    int order = 0;
    if (a.type != SQLITE_TEXT && b.type != SQLITE_TEXT)
        order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    else
        order = a.text.compare(b.text);
    return descending ? -order : order;
}

void finish(sqlite3_context* ctx, bool limited)
{
    ListState* s = state(ctx, false);
    if (!s || s->entries.empty()) {
        sqlite3_result_null(ctx);
        delete s;
        return;
    }
    if (!s->entries.front().keys.empty()) {
        std::stable_sort(s->entries.begin(), s->entries.end(), [&](const Entry& a, const Entry& b) {
            for (std::size_t k = 0; k < a.keys.size(); ++k) {
                const bool descending = int(k) < s->directions.size() && s->directions[k] == u'D';
                if (const int order = compareKeys(a.keys[k], b.keys[k], descending))
                    return order < 0;
            }
            return false;
        });
    }
    QStringList values;
    values.reserve(qsizetype(s->entries.size()));
    for (const Entry& e : s->entries)
        values.append(e.value);
    const QString out = values.join(s->separator);
    delete s;
    const QByteArray utf8 = out.toUtf8();
    if (limited && utf8.size() > kListAggMaxBytes) {
        sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
        return;
    }
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void listAggFinal(sqlite3_context* ctx) { finish(ctx, true); }
void wmConcatFinal(sqlite3_context* ctx) { finish(ctx, false); }

// The value of a subquery's one row. Kept without a copy for numbers, the common case.
struct SingleRow {
    int rows;
    int type;
    sqlite3_int64 integer;
    double real;
    sqlite3_value* other;   // text or blob
};

void singleRowStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (s->rows++) {
        sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
        return;
    }
    s->type = sqlite3_value_type(argv[0]);
    if (s->type == SQLITE_INTEGER)
        s->integer = sqlite3_value_int64(argv[0]);
    else if (s->type == SQLITE_FLOAT)
        s->real = sqlite3_value_double(argv[0]);
    else if (s->type != SQLITE_NULL)
        s->other = sqlite3_value_dup(argv[0]);
}

// Also called to clean up after a failed step, so it always lets go of the kept value.
void singleRowFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->rows) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (s->type) {
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, s->integer); break;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, s->real); break;
    case SQLITE_NULL: sqlite3_result_null(ctx); break;
    default: sqlite3_result_value(ctx, s->other);
    }
    sqlite3_value_free(s->other);
    s->other = nullptr;
}

void addAggregate(sqlite3* db, const char* name, int argc, const NlsSettings* nls,
                  void (*stepFn)(sqlite3_context*, int, sqlite3_value**), void (*finalFn)(sqlite3_context*))
{
    sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                               const_cast<NlsSettings*>(nls), nullptr, stepFn, finalFn, nullptr);
}

} // namespace

void registerAggregateFunctions(sqlite3* db, const NlsSettings* nls)
{
    addAggregate(db, "LISTAGG", 1, nls, &listAggStep, &listAggFinal);
    addAggregate(db, "LISTAGG", 2, nls, &listAggStep, &listAggFinal);
    addAggregate(db, "ORA_LISTAGG", -1, nls, &orderedStep, &listAggFinal);
    addAggregate(db, "WM_CONCAT", 1, nls, &wmConcatStep, &wmConcatFinal);
    sqlite3_create_function_v2(db, sql::fn::SingleRow, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                               nullptr, nullptr, &singleRowStep, &singleRowFinal, nullptr);
}

} // namespace server::functions
