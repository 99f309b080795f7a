// The data classes against SQLite doing the same work through its C API, side by side in one run:
// walking results of 10,000, 100,000 and 1,000,000 rows x 20 columns (warm, warm alternated with
// its baseline round by round, and the first open of a query never seen), what walking 1,000,000
// rows keeps in memory, 10,000 inserts executed or applied from the cache against bound
// inserts in one transaction, 10,000 updates, and small writes one statement at a time.
#include "bench/Fixture.h"
#include "bench/ProcessMemory.h"
#include "bench/Smoke.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "server/Engine.h"
#include "server/Session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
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

// ---------------------------------------------------------------- one small write at a time

// What a window or a send writes between two answers: one row inserted, updated or deleted by its
// key, a sequence's next number alone or taken by an insert, each committed on its own or among
// others in an open transaction, and a session's key list (one delete and five inserts into a
// session-private table, outside any transaction), on a memory and on a file database. Each
// through a query object with its binds set by name, against the SQLite statements the engine runs
// for it prepared once on the same connection and stepped with the same values, each in SQLite's
// own transaction where the engine commits each: the floor.
// Alternated round by round as WalkAgainstSqlite, the minima in µs per statement (per key list):
//   taskset -c 12 build/bench/bench_data --benchmark_filter=SmallWrites
enum class SmallWrite { Insert, UpdateByKey, DeleteByKey, NextValue, InsertTakingNextValue, KeyList };
constexpr const char* kSmallWriteNames[] = {"insert", "update_by_key", "delete_by_key", "nextval",
                                            "insert_nextval", "key_list"};

const QString kTinyTable = QStringLiteral("NORIX.BENCH_TINY");
const QString kTinySequence = QStringLiteral("NORIX.SQ_BENCH_TINY");

// A memory or a file database with the table and sequence the small writes use.
struct SmallWriteBase {
    QTemporaryDir dir;
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    explicit SmallWriteBase(bool file)
    {
        session = file ? server::Session::openFile(dir.filePath(QStringLiteral("small.db"))) : server::Session::openMemory();
        session->execute(QStringLiteral("CREATE TABLE %1 (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2))")
                             .arg(kTinyTable));
        session->execute(QStringLiteral("CREATE SEQUENCE %1").arg(kTinySequence));
        database->SetDatabaseName(QStringLiteral("Small_Writes"));
        database->SetHandle(session.get());
    }
    sqlite3* handle() const { return session->handle(); }
    void exec(const char* sql) const { check(sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr), handle()); }
    // The engine's SQLite statement for `oracleSql` (its last, the only one of these).
    sqlite3_stmt* prepareTranslated(const QString& oracleSql) const
    {
        const QByteArray sql = session->engine().statement(oracleSql).translation->sqlite.last().toUtf8();
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v3(handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
              handle());
        return stmt;
    }
};

bench::Fixture<SmallWriteBase> smallWriteBase;

// The statements of one kind of write, through the data classes and straight on SQLite.
class SmallWrites {
public:
    SmallWrites(SmallWriteBase& base, SmallWrite kind, bool commitEach) : b_(base), kind_(kind), commitEach_(commitEach)
    {
        const auto query = [](const QString& sql) {
            auto q = std::make_unique<db::TQuery>();
            q->SetDatabaseName(QStringLiteral("Small_Writes"));
            q->SQL.SetText(sql);
            return q;
        };
        const QString insert = QStringLiteral("INSERT INTO %1 (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)").arg(kTinyTable);
        const QString insertNext = QStringLiteral("INSERT INTO %1 (ID, NOME, VALOR) VALUES (%2.NEXTVAL, :NOME, :VALOR)")
                                       .arg(kTinyTable, kTinySequence);
        const QString update = QStringLiteral("UPDATE %1 SET NOME = :NOME, VALOR = :VALOR WHERE ID = :ID").arg(kTinyTable);
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(kTinyTable);
        const QString nextValue = QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(kTinySequence);
        // The key list as the lists fill it before a search.
        const QString clearKeys = QStringLiteral("DELETE NORIX.CLAUSULA_IN WHERE CHAVE = :Chave");
        const QString addKey = QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )");
        // A plain program's next number: the sequence's row moved on (the value read back is left to the floor).
        const QByteArray advance = QStringLiteral("UPDATE \"SYS.SEQUENCES\" SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY "
                                                  "WHERE NAME = '%1'").arg(kTinySequence).toUtf8();
        switch (kind_) {
        case SmallWrite::Insert: ours_ = query(insert); sqlite_ = b_.prepareTranslated(insert); break;
        case SmallWrite::UpdateByKey: ours_ = query(update); sqlite_ = b_.prepareTranslated(update); break;
        case SmallWrite::DeleteByKey: ours_ = query(remove); sqlite_ = b_.prepareTranslated(remove); break;
        case SmallWrite::NextValue: ours_ = query(nextValue); break;
        case SmallWrite::InsertTakingNextValue:
            ours_ = query(insertNext);
            sqlite_ = b_.prepareTranslated(insert);
            break;
        case SmallWrite::KeyList:
            ours_ = query(clearKeys);
            oursSecond_ = query(addKey);
            sqlite_ = b_.prepareTranslated(clearKeys);
            sqliteSecond_ = b_.prepareTranslated(addKey);
            break;
        }
        if (kind_ == SmallWrite::NextValue || kind_ == SmallWrite::InsertTakingNextValue)
            check(sqlite3_prepare_v2(b_.handle(), advance.constData(), int(advance.size()), &advance_, nullptr), b_.handle());
        check(sqlite3_prepare_v2(b_.handle(), "BEGIN", -1, &begin_, nullptr), b_.handle());
        check(sqlite3_prepare_v2(b_.handle(), "COMMIT", -1, &commit_, nullptr), b_.handle());
        for (int i = 0; i < kMaxRows; ++i)
            names_.append(QStringLiteral("nome da linha %1").arg(i));
        emptyTable();
        if (kind_ == SmallWrite::UpdateByKey)
            fillTable();
    }
    ~SmallWrites()
    {
        for (sqlite3_stmt* s : {sqlite_, sqliteSecond_, advance_, begin_, commit_})
            sqlite3_finalize(s);
        emptyTable();
    }

    static constexpr int kMaxRows = 2000;

    // Before each round, untimed: the rows the round's statements expect.
    void prepareRound()
    {
        if (kind_ == SmallWrite::Insert || kind_ == SmallWrite::InsertTakingNextValue)
            emptyTable();
        else if (kind_ == SmallWrite::DeleteByKey)
            fillTable();
    }

    // Both sides out of line, for a profiler to tell them apart (valgrind --toggle-collect).
    [[gnu::noinline]] void oursRound(int statements)
    {
        db::TDatabase& database = *b_.database;
        if (!commitEach_)
            database.StartTransaction();
        for (int i = 0; i < statements; ++i) {
            db::TQuery& q = *ours_;
            switch (kind_) {
            case SmallWrite::Insert:
            case SmallWrite::UpdateByKey:
                q.ParamByName(QStringLiteral("ID"))->SetAsInteger(i);
                [[fallthrough]];
            case SmallWrite::InsertTakingNextValue:
                q.ParamByName(QStringLiteral("NOME"))->SetAsString(names_[i]);
                q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(i * 0.5 + round_);
                q.ExecSQL();
                break;
            case SmallWrite::DeleteByKey:
                q.ParamByName(QStringLiteral("ID"))->SetAsInteger(i);
                q.ExecSQL();
                break;
            case SmallWrite::NextValue:
                q.Open();
                benchmark::DoNotOptimize(q.Fields(0)->AsInteger());
                q.Close();
                break;
            case SmallWrite::KeyList:
                q.ParamByName(QStringLiteral("Chave"))->SetAsInteger(0);
                q.ExecSQL();
                for (int k = 0; k < 5; ++k) {
                    oursSecond_->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(0);
                    oursSecond_->ParamByName(QStringLiteral("DADOS"))->SetAsString(QString::number(k + 1));
                    oursSecond_->ExecSQL();
                }
                break;
            }
            if (commitEach_ && kind_ != SmallWrite::KeyList)
                database.Commit();
        }
        if (!commitEach_)
            database.Commit();
        ++round_;
    }

    [[gnu::noinline]] void sqliteRound(int statements)
    {
        if (!commitEach_)
            step(begin_);
        for (int i = 0; i < statements; ++i) {
            switch (kind_) {
            case SmallWrite::Insert:
            case SmallWrite::UpdateByKey:
                bindRow(i, i);
                step(sqlite_);
                break;
            case SmallWrite::InsertTakingNextValue:
                // Both in one transaction, as the engine's single statement.
                if (commitEach_)
                    step(begin_);
                step(advance_);
                bindRow(i, i);
                step(sqlite_);
                if (commitEach_)
                    step(commit_);
                break;
            case SmallWrite::DeleteByKey:
                sqlite3_bind_int64(sqlite_, 1, i);
                step(sqlite_);
                break;
            case SmallWrite::NextValue:
                step(advance_);
                break;
            case SmallWrite::KeyList:
                sqlite3_bind_int64(sqlite_, 1, 0);
                step(sqlite_);
                for (int k = 0; k < 5; ++k) {
                    const QByteArray key = QString::number(k + 1).toUtf8();
                    sqlite3_bind_int64(sqliteSecond_, 1, 0);
                    sqlite3_bind_text(sqliteSecond_, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                    step(sqliteSecond_);
                }
                break;
            }
        }
        if (!commitEach_)
            step(commit_);
        ++round_;
    }

private:
    // ID, NOME and VALOR where the translated text has them.
    void bindRow(int i, qint64 id)
    {
        if (places_[0] < 0)
            for (int k = 0; k < 3; ++k)
                places_[k] = sqlite3_bind_parameter_index(sqlite_, std::array{":ID", ":NOME", ":VALOR"}[size_t(k)]);
        const QByteArray nome = names_[i].toUtf8();
        if (places_[0] > 0)
            sqlite3_bind_int64(sqlite_, places_[0], id);
        sqlite3_bind_text(sqlite_, places_[1], nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(sqlite_, places_[2], i * 0.5 + round_);
    }
    void step(sqlite3_stmt* stmt)
    {
        check(sqlite3_step(stmt), b_.handle());
        sqlite3_reset(stmt);
    }
    void emptyTable()
    {
        b_.exec("DELETE FROM \"NORIX.BENCH_TINY\"");
        b_.exec("DELETE FROM \"NORIX.CLAUSULA_IN\"");
    }
    void fillTable()
    {
        emptyTable();
        b_.exec(QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r < %1) "
                               "INSERT INTO \"NORIX.BENCH_TINY\" SELECT r, 'nome ' || r, r FROM n")
                    .arg(kMaxRows - 1).toUtf8().constData());
    }

    SmallWriteBase& b_;
    SmallWrite kind_;
    bool commitEach_;
    std::unique_ptr<db::TQuery> ours_, oursSecond_;
    sqlite3_stmt* sqlite_ = nullptr;
    sqlite3_stmt* sqliteSecond_ = nullptr;
    sqlite3_stmt* advance_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    QStringList names_;
    std::array<int, 3> places_{-1, -1, -1};   // of ID, NOME, VALOR once looked up; 0: none (no ID when it takes a number)
    int round_ = 0;
};

// Arguments: the kind of write, 1 to commit each statement (0: all in one transaction), 1 on a file.
void BM_SmallWritesAgainstSqlite(benchmark::State& state)
{
    const auto kind = SmallWrite(state.range(0));
    const bool commitEach = state.range(1) != 0;
    const bool file = state.range(2) != 0;
    SmallWriteBase& base = smallWriteBase.get([&] { return std::make_unique<SmallWriteBase>(file); }, file);
    SmallWrites writes(base, kind, commitEach);
    // A commit on a file waits for the disk: fewer of them.
    const int statements = bench::smokeRun() ? 20 : file && commitEach ? 300 : SmallWrites::kMaxRows;
    const int rounds = bench::smokeRun() ? 1 : kRounds;
    for (auto _ : state) {
        double oursMs = std::numeric_limits<double>::infinity();
        double sqliteMs = oursMs;
        for (int round = 0; round < rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                writes.prepareRound();
                if ((side == 0) == (round % 2 == 0))
                    oursMs = std::min(oursMs, cpuMsOf([&] { writes.oursRound(statements); }));
                else
                    sqliteMs = std::min(sqliteMs, cpuMsOf([&] { writes.sqliteRound(statements); }));
            }
        }
        state.counters["tquery_us"] = oursMs * 1e3 / statements;
        state.counters["sqlite_us"] = sqliteMs * 1e3 / statements;
        state.counters["ratio"] = oursMs / sqliteMs;
    }
    state.SetLabel(QStringLiteral("%1 %2 %3")
                       .arg(QLatin1String(kSmallWriteNames[int(kind)]), kind == SmallWrite::KeyList ? "no_transaction" : commitEach ? "commit_each" : "in_transaction",
                            file ? "file" : "memory")
                       .toStdString());
}
void smallWriteCases(benchmark::internal::Benchmark* b)
{
    for (int file = 0; file < 2; ++file)
        for (int kind = 0; kind <= int(SmallWrite::KeyList); ++kind)
            for (int commitEach = 1; commitEach >= 0; --commitEach)
                if (SmallWrite(kind) != SmallWrite::KeyList || commitEach)   // the key list commits nothing
                    b->Args({kind, commitEach, file});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SmallWritesAgainstSqlite)->Apply(smallWriteCases);

} // namespace

int main(int argc, char** argv)
{
    return bench::run(argc, argv);
}
