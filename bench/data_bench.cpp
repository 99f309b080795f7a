// The data classes against SQLite doing the same work through its C API, side by side in one run:
// walking results of 10,000, 100,000 and 1,000,000 rows x 20 columns (warm, warm alternated with
// its baseline round by round, and the first open of a query never seen), what walking 1,000,000
// rows keeps in memory, and 10,000 inserts executed or applied from the cache against bound
// inserts in one transaction, and 10,000 updates.
#include "bench/Fixture.h"
#include "bench/ProcessMemory.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "server/Engine.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>

namespace {

// 8 numbers, 8 texts and 4 dates, as a list window's rows carry them.
enum class Kind { Number, Text, Date };
constexpr int kColumns = 20;
Kind kindOf(int column) { return column < 8 ? Kind::Number : column < 16 ? Kind::Text : Kind::Date; }

QString walkTable(int rows) { return QStringLiteral("NORIX.BENCH_WALK_%1").arg(rows); }
QString walkSql(int rows) { return QStringLiteral("SELECT * FROM ") + walkTable(rows); }

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

// One database for the whole run, its walk tables made when first asked for.
struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};
    std::map<int, bool> made;

    Fixture()
    {
        session->execute(QStringLiteral("CREATE TABLE NORIX.BENCH_ROWS (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER)"));
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }

    // The rows are written by SQLite itself in the kinds the engine stores (numbers and day
    // numbers as reals, texts as UTF-8): building a million rows through the engine would take
    // longer than the benchmarks.
    void walkTable(int rows)
    {
        if (made[rows])
            return;
        made[rows] = true;
        QStringList cols, values;
        for (int i = 0; i < kColumns; ++i) {
            const Kind k = kindOf(i);
            cols << QStringLiteral("C%1 %2").arg(i).arg(k == Kind::Number ? "NUMBER(15,2)" : k == Kind::Text ? "VARCHAR2(40)" : "DATE");
            values << (k == Kind::Number ? QStringLiteral("r * 1.25 + %1").arg(i)
                       : k == Kind::Text ? QStringLiteral("'Texto %1 da linha ' || r").arg(i)
                                         : QStringLiteral("45000.0 + r % 1000 + %1 * 0.125").arg(i));
        }
        const QString table = ::walkTable(rows);
        session->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(QStringLiteral(", "))));
        const QByteArray fill = QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r < %1) "
                                               "INSERT INTO \"%2\" SELECT %3 FROM n")
                                    .arg(rows - 1).arg(table, values.join(QStringLiteral(", "))).toUtf8();
        check(sqlite3_exec(session->handle(), fill.constData(), nullptr, nullptr, nullptr), session->handle());
    }

    // The statement the engine runs for `oracleSql`, as SQLite text.
    QByteArray translated(const QString& oracleSql)
    {
        return session->engine().statement(oracleSql).translation->sqlite.last().toUtf8();
    }
};

bench::Fixture<Fixture> atual;

Fixture& fixture()
{
    return atual.get();
}

// The benchmark's row count, its walk table made when first asked for.
int walkRows(const benchmark::State& state)
{
    const int rows = int(state.range(0));
    fixture().walkTable(rows);
    return rows;
}

// Every value of the record read through its field in the field's own type.
void readRecord(const db::TQuery& q)
{
    for (int i = 0; i < kColumns; ++i) {
        db::TField* f = q.Fields(i);
        switch (kindOf(i)) {
        case Kind::Number: benchmark::DoNotOptimize(f->AsFloat()); break;
        case Kind::Text: benchmark::DoNotOptimize(f->AsString()); break;
        case Kind::Date: benchmark::DoNotOptimize(f->AsDateTime()); break;
        }
    }
}

// The same values read from SQLite in the same types: numbers and dates as doubles, texts as
// QStrings, which is what a Qt program holds text in.
void readSqliteRow(sqlite3_stmt* stmt)
{
    for (int i = 0; i < kColumns; ++i) {
        if (kindOf(i) == Kind::Text) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            benchmark::DoNotOptimize(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
        } else {
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
        }
    }
}

template <class ReadRow = void (*)(sqlite3_stmt*)>
void walkSqlite(benchmark::State& state, sqlite3_stmt* stmt, int rows, ReadRow readRow = readSqliteRow)
{
    int n = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        readRow(stmt);
        ++n;
    }
    sqlite3_reset(stmt);
    if (n != rows)
        state.SkipWithError("wrong row count");
}

sqlite3_stmt* prepare(const QByteArray& sql)
{
    sqlite3* db = fixture().session->handle();
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr), db);
    return stmt;
}

// A query on the benchmark's connection, not yet open.
void useDatabase(db::TQuery& q, const QString& sql)
{
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL.SetText(sql);
}

// Opens the query, reads every record in its fields' types and leaves the query open.
void openAndWalk(db::TQuery& q)
{
    q.Open();
    for (; !q.Eof(); q.Next())
        readRecord(q);
}

// ---------------------------------------------------------------- memory of a 1,000,000-row walk
// First, while the heap is still unused: the peak is the growth of the resident set over the walk.

constexpr int kMemoryRows = 1000000;

void BM_Memory_TQueryWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    f.walkTable(kMemoryRows);
    for (auto _ : state) {
        db::TQuery q;
        useDatabase(q, walkSql(kMemoryRows));
        benchmem::startPeak();
        const double before = benchmem::residentBytes();
        openAndWalk(q);
        const double peak = benchmem::peakBytes() - before;
        state.counters["peak_MB"] = peak / benchmem::MB;
        state.counters["bytes_per_row"] = peak / kMemoryRows;
        q.Close();
    }
    // What the same rows take in SQLite's own file pages (table b-tree, leaves and interior).
    sqlite3_stmt* pages = prepare("SELECT SUM(pgsize) FROM dbstat WHERE name = '" + walkTable(kMemoryRows).toUtf8() + "'");
    if (sqlite3_step(pages) == SQLITE_ROW)
        state.counters["sqlite_pages_MB"] = sqlite3_column_double(pages, 0) / benchmem::MB;
    sqlite3_finalize(pages);
}
BENCHMARK(BM_Memory_TQueryWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: SQLite stepping the same rows with typed reads.
void BM_Memory_SqliteTypedWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    f.walkTable(kMemoryRows);
    const QByteArray sql = f.translated(walkSql(kMemoryRows));
    for (auto _ : state) {
        benchmem::startPeak();
        const double before = benchmem::residentBytes();
        sqlite3_stmt* stmt = prepare(sql);
        walkSqlite(state, stmt, kMemoryRows);
        sqlite3_finalize(stmt);
        state.counters["peak_MB"] = (benchmem::peakBytes() - before) / benchmem::MB;
    }
}
BENCHMARK(BM_Memory_SqliteTypedWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- walks

void walkSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

// Warm: the query object is reused, as a list window reopens its query.
void BM_Walk_TQuery(benchmark::State& state)
{
    const int rows = walkRows(state);
    db::TQuery q;
    useDatabase(q, walkSql(rows));
    for (auto _ : state) {
        openAndWalk(q);
        q.Close();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Walk_TQuery)->Apply(walkSizes);

// Baseline: the translated statement stepped with typed column reads.
void BM_Walk_SqliteTyped(benchmark::State& state)
{
    Fixture& f = fixture();
    const int rows = walkRows(state);
    sqlite3_stmt* stmt = prepare(f.translated(walkSql(rows)));
    for (auto _ : state)
        walkSqlite(state, stmt, rows);
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Walk_SqliteTyped)->Apply(walkSizes);

// For reference: the same walk turning every value into a QVariant of the kind the dataset keeps.
void BM_Walk_SqliteVariant(benchmark::State& state)
{
    Fixture& f = fixture();
    const int rows = walkRows(state);
    sqlite3_stmt* stmt = prepare(f.translated(walkSql(rows)));
    const auto readVariants = [](sqlite3_stmt* stmt) {
        for (int i = 0; i < kColumns; ++i) {
            QVariant v;
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                v = QVariant();
            else if (kindOf(i) == Kind::Text)
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                      sqlite3_column_bytes(stmt, i));
            else if (kindOf(i) == Kind::Date)
                v = QVariant::fromValue(core::TDateTime(sqlite3_column_double(stmt, i)));
            else
                v = sqlite3_column_double(stmt, i);
            benchmark::DoNotOptimize(v);
        }
    };
    for (auto _ : state)
        walkSqlite(state, stmt, rows, readVariants);
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Walk_SqliteVariant)->Apply(walkSizes);

// The warm walk against its baseline, alternated 15 times in one run (the one that goes
// first changes every round, so neither always finds the caches as the other left them), each timed
// in the thread's processor time, and the minimum of each: a busy machine only ever adds to a
// round, so the minima are the closest to the work itself. Run it pinned to one core:
//   taskset -c 2 build/bench/bench_data --benchmark_filter=WalkAgainstSqlite
constexpr int kRounds = 15;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <class Work>
double cpuMsOf(Work&& work)
{
    const double start = threadCpuMs();
    work();
    return threadCpuMs() - start;
}

void BM_WalkAgainstSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    const int rows = walkRows(state);
    db::TQuery q;
    useDatabase(q, walkSql(rows));
    sqlite3_stmt* stmt = prepare(f.translated(walkSql(rows)));
    const auto ours = [&] {
        openAndWalk(q);
        q.Close();
    };
    const auto sqlite = [&] { walkSqlite(state, stmt, rows); };
    for (auto _ : state) {
        double oursMs = std::numeric_limits<double>::infinity();
        double sqliteMs = oursMs;
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                oursMs = std::min(oursMs, cpuMsOf(ours));
                sqliteMs = std::min(sqliteMs, cpuMsOf(sqlite));
            } else {
                sqliteMs = std::min(sqliteMs, cpuMsOf(sqlite));
                oursMs = std::min(oursMs, cpuMsOf(ours));
            }
        }
        state.counters["tquery_min_ms"] = oursMs;
        state.counters["sqlite_min_ms"] = sqliteMs;
        state.counters["ratio"] = oursMs / sqliteMs;
    }
    sqlite3_finalize(stmt);
}
BENCHMARK(BM_WalkAgainstSqlite)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first open of a query: a new query object with a text the engine has not seen (a comment
// makes each one new), so translation, preparation and the walk are all paid.
void BM_FirstOpen_TQuery(benchmark::State& state)
{
    const int rows = walkRows(state);
    static int serial = 0;
    for (auto _ : state) {
        db::TQuery q;
        useDatabase(q, QStringLiteral("SELECT /* %1 */ * FROM %2").arg(++serial).arg(walkTable(rows)));
        openAndWalk(q);
        q.Close();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FirstOpen_TQuery)->Apply(walkSizes);

// Baseline: SQLite preparing, stepping with typed reads and finalizing the translated text.
void BM_FirstOpen_SqliteTyped(benchmark::State& state)
{
    Fixture& f = fixture();
    const int rows = walkRows(state);
    const QByteArray sql = f.translated(walkSql(rows));
    for (auto _ : state) {
        sqlite3_stmt* stmt = prepare(sql);
        walkSqlite(state, stmt, rows);
        sqlite3_finalize(stmt);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FirstOpen_SqliteTyped)->Apply(walkSizes);

// ---------------------------------------------------------------- 10,000 inserts in one transaction

constexpr int kInserts = 10000;
const QString kInsertSql = QStringLiteral("INSERT INTO NORIX.BENCH_ROWS (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)");

void emptyRows(Fixture& f)
{
    f.session->execute(QStringLiteral("DELETE FROM NORIX.BENCH_ROWS"));
    f.session->commit();
}

// One parametrised statement executed 10,000 times through one query object, then committed.
void BM_Insert10k_ExecSQL(benchmark::State& state)
{
    Fixture& f = fixture();
    db::TQuery q;
    useDatabase(q, kInsertSql);
    for (auto _ : state) {
        f.database->StartTransaction();
        for (int i = 0; i < kInserts; ++i) {
            q.ParamByName(QStringLiteral("ID"))->SetAsInteger(i);
            q.ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("nome %1").arg(i));
            q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(i * 0.5);
            q.ExecSQL();
        }
        f.database->Commit();
        state.PauseTiming();
        emptyRows(f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert10k_ExecSQL)->Unit(benchmark::kMillisecond);

// 10,000 rows appended to a cached-updates query, applied and committed (the appends untimed).
void BM_Insert10k_CachedApply(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        db::TQuery q;
        useDatabase(q, QStringLiteral("SELECT ID, NOME, VALOR FROM NORIX.BENCH_ROWS WHERE 1 = 2"));
        db::TUpdateSQL upd;
        upd.InsertSQL.SetText(kInsertSql);
        q.CachedUpdates = true;
        q.SetUpdateObject(&upd);
        q.Open();
        for (int i = 0; i < kInserts; ++i) {
            q.Append();
            q.Fields(0)->SetAsInteger(i);
            q.Fields(1)->SetAsString(QStringLiteral("nome %1").arg(i));
            q.Fields(2)->SetAsFloat(i * 0.5);
            q.Post();
        }
        state.ResumeTiming();
        f.database->StartTransaction();
        q.ApplyUpdates();
        f.database->Commit();
        q.CommitUpdates();
        state.PauseTiming();
        emptyRows(f);
        q.SetUpdateObject(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert10k_CachedApply)->Unit(benchmark::kMillisecond);

// Baseline: the same rows bound into one prepared SQLite insert, in one transaction.
void BM_Insert10k_SqliteBound(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* db = f.session->handle();
    sqlite3_stmt* insert = prepare("INSERT INTO \"NORIX.BENCH_ROWS\" (ID, NOME, VALOR) VALUES (?1, ?2, ?3)");
    for (auto _ : state) {
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (int i = 0; i < kInserts; ++i) {
            const QByteArray nome = QStringLiteral("nome %1").arg(i).toUtf8();
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_text(insert, 2, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, i * 0.5);
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        state.PauseTiming();
        emptyRows(f);
        state.ResumeTiming();
    }
    sqlite3_finalize(insert);
}
BENCHMARK(BM_Insert10k_SqliteBound)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- 10,000 updates in one transaction

void fillRows(Fixture& f)
{
    emptyRows(f);
    const QByteArray fill = QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r < %1) "
                                           "INSERT INTO \"NORIX.BENCH_ROWS\" SELECT r, 'nome ' || r, r * 0.5 FROM n")
                                .arg(kInserts - 1).toUtf8();
    check(sqlite3_exec(f.session->handle(), fill.constData(), nullptr, nullptr, nullptr), f.session->handle());
}

// One row's modify statement as a cached update writes it (the key among the columns set),
// executed 10,000 times through one query object, then committed.
void BM_Update10k_ExecSQL(benchmark::State& state)
{
    Fixture& f = fixture();
    fillRows(f);
    db::TQuery q;
    useDatabase(q, QStringLiteral("UPDATE NORIX.BENCH_ROWS SET ID = :ID, NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
    for (auto _ : state) {
        f.database->StartTransaction();
        for (int i = 0; i < kInserts; ++i) {
            q.ParamByName(QStringLiteral("ID"))->SetAsInteger(i);
            q.ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("outro %1").arg(i));
            q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(i * 0.25);
            q.ParamByName(QStringLiteral("OLD_ID"))->SetAsInteger(i);
            q.ExecSQL();
        }
        f.database->Commit();
    }
}
BENCHMARK(BM_Update10k_ExecSQL)->Unit(benchmark::kMillisecond);

// Baseline: the same rows updated by one prepared SQLite statement, in one transaction.
void BM_Update10k_SqliteBound(benchmark::State& state)
{
    Fixture& f = fixture();
    fillRows(f);
    sqlite3* db = f.session->handle();
    sqlite3_stmt* update = prepare("UPDATE \"NORIX.BENCH_ROWS\" SET ID = ?1, NOME = ?2, VALOR = ?3 WHERE ID = ?4");
    for (auto _ : state) {
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (int i = 0; i < kInserts; ++i) {
            const QByteArray nome = QStringLiteral("outro %1").arg(i).toUtf8();
            sqlite3_bind_int64(update, 1, i);
            sqlite3_bind_text(update, 2, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(update, 3, i * 0.25);
            sqlite3_bind_int64(update, 4, i);
            check(sqlite3_step(update), db);
            sqlite3_reset(update);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_finalize(update);
}
BENCHMARK(BM_Update10k_SqliteBound)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::run(argc, argv);
}
