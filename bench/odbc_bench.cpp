// The server path: a query of 10,000 and 100,000 rows x 20 columns walked through TQuery over ODBC
// against a PostgreSQL server, beside the same rows read in the same run through the driver's plain
// API (SQLFetch and SQLGetData into the same Qt types) and by psql itself. The server is started
// for the run by scripts/test-postgres in a temporary folder and stopped after (or the test run's).
#include "bench/ProcessMemory.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/odbc/ServerConnection.h"
#include "tests/odbc/ServerSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <map>

namespace {

// 8 numbers, 8 texts and 4 dates, as a list window's rows carry them.
enum class Kind { Number, Text, Date };
constexpr int kColumns = 20;
Kind kindOf(int column) { return column < 8 ? Kind::Number : column < 16 ? Kind::Text : Kind::Date; }

QString walkTable(int rows) { return QStringLiteral("bench_walk_%1").arg(rows); }
QString walkSql(int rows) { return QStringLiteral("SELECT * FROM ") + walkTable(rows); }

// The server for the whole run, its walk tables made when first asked for: the test run's own
// where NORIX_TEST_PG_DIR names its folder, else one started here and stopped after.
struct Server {
    QTemporaryDir folder;
    QString dir;
    bool ours = false;
    odbctest::ServerSettings settings;
    std::shared_ptr<db::Connection> connection;
    core::Owned<db::TDatabase> database{new db::TDatabase()};
    std::map<int, bool> made;

    Server()
    {
        if (qEnvironmentVariableIsSet("NORIX_TEST_PG_DIR")) {
            dir = qEnvironmentVariable("NORIX_TEST_PG_DIR");
        } else {
            ours = true;
            dir = folder.filePath(QStringLiteral("postgres"));
            // The server runs as an unprivileged user where the run is root's: it must reach its folder.
            QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFile::ReadGroup | QFile::ExeGroup
                                                     | QFile::ReadOther | QFile::ExeOther);
            QProcess start;
            start.start(QStringLiteral("bash"), {QStringLiteral(NORIX_SOURCE_DIR "/scripts/test-postgres"),
                                                 QStringLiteral("start"), dir});
            start.waitForFinished(120000);
        }
        settings = odbctest::serverSettingsIn(dir);
        if (!settings.unavailable.isEmpty())
            return;
        connection = odbc::connectServer(settings.dsn, settings.user, settings.password);
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(connection);
    }

    ~Server()
    {
        database.reset();
        connection.reset();
        if (ours)
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(NORIX_SOURCE_DIR "/scripts/test-postgres"),
                                                       QStringLiteral("stop"), dir});
    }

    bool ready() const { return settings.unavailable.isEmpty(); }

    void walkTable(int rows)
    {
        if (made[rows])
            return;
        made[rows] = true;
        // The test run's server may hold them from an earlier run of this program.
        db::execute(*connection, QStringLiteral("DROP TABLE IF EXISTS %1").arg(::walkTable(rows)));
        QStringList cols, values;
        for (int i = 0; i < kColumns; ++i) {
            const Kind k = kindOf(i);
            cols << QStringLiteral("c%1 %2").arg(i).arg(k == Kind::Number ? "NUMERIC(15,2)" : k == Kind::Text ? "VARCHAR(40)" : "TIMESTAMP(0)");
            values << (k == Kind::Number ? QStringLiteral("r * 1.25 + %1").arg(i)
                       : k == Kind::Text ? QStringLiteral("'Texto %1 da linha ' || r").arg(i)
                                         : QStringLiteral("TIMESTAMP '2023-03-15 00:00:00' + (r % 1000) * INTERVAL '1 day' + "
                                                          "INTERVAL '3 hours' * %1").arg(i));
        }
        db::execute(*connection, QStringLiteral("CREATE TABLE %1 (%2)").arg(::walkTable(rows), cols.join(QStringLiteral(", "))));
        db::execute(*connection, QStringLiteral("INSERT INTO %1 SELECT %2 FROM generate_series(0, %3) r")
                                     .arg(::walkTable(rows), values.join(QStringLiteral(", ")))
                                     .arg(rows - 1));
        connection->commit();
    }
};

std::unique_ptr<Server> theServer;   // stopped before the application object goes

Server& server()
{
    if (!theServer)
        theServer = std::make_unique<Server>();
    return *theServer;
}

// The benchmark's row count, its table made when first asked for; false when there is no server.
bool prepareRows(benchmark::State& state, int& rows)
{
    if (!server().ready()) {
        state.SkipWithError(("no PostgreSQL server: " + server().settings.unavailable).toUtf8().constData());
        return false;
    }
    rows = int(state.range(0));
    server().walkTable(rows);
    return true;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Every value of the record read through its field in the field's own type.
void BM_Fetch_TQuery(benchmark::State& state)
{
    int rows = 0;
    if (!prepareRows(state, rows))
        return;
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL.SetText(walkSql(rows));
    for (auto _ : state) {
        benchmem::startPeak();
        const double before = benchmem::residentBytes();
        q.Open();
        int n = 0;
        for (; !q.Eof(); q.Next(), ++n) {
            for (int i = 0; i < kColumns; ++i) {
                db::TField* f = q.Fields(i);
                switch (kindOf(i)) {
                case Kind::Number: benchmark::DoNotOptimize(f->AsFloat()); break;
                case Kind::Text: benchmark::DoNotOptimize(f->AsString()); break;
                case Kind::Date: benchmark::DoNotOptimize(f->AsDateTime()); break;
                }
            }
        }
        state.counters["peak_MB"] = (benchmem::peakBytes() - before) / benchmem::MB;
        q.Close();
        if (n != rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Fetch_TQuery)->Apply(sizes);

// Baseline: the driver's plain API, one row at a time, each value read into the same Qt types
// (numbers and dates as doubles from the driver's conversions, texts as QStrings). Its peak is
// what the driver itself keeps of the result.
void BM_Fetch_PlainOdbc(benchmark::State& state)
{
    int rows = 0;
    if (!prepareRows(state, rows))
        return;
    const auto dbc = static_cast<SQLHDBC>(odbc::nativeHandle(*server().connection));
    const QByteArray sql = walkSql(rows).toUtf8();
    for (auto _ : state) {
        benchmem::startPeak();
        const double before = benchmem::residentBytes();
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.constData())), SQL_NTS);
        int n = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            ++n;
            for (SQLUSMALLINT i = 1; i <= kColumns; ++i) {
                SQLLEN indicator = 0;
                switch (kindOf(i - 1)) {
                case Kind::Number: {
                    double v = 0;
                    SQLGetData(stmt, i, SQL_C_DOUBLE, &v, 0, &indicator);
                    benchmark::DoNotOptimize(v);
                    break;
                }
                case Kind::Text: {
                    SQLWCHAR text[64];
                    SQLGetData(stmt, i, SQL_C_WCHAR, text, sizeof text, &indicator);
                    benchmark::DoNotOptimize(QString::fromUtf16(reinterpret_cast<const char16_t*>(text), indicator / 2));
                    break;
                }
                case Kind::Date: {
                    SQL_TIMESTAMP_STRUCT t{};
                    SQLGetData(stmt, i, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator);
                    benchmark::DoNotOptimize(t);
                    break;
                }
                }
            }
        }
        state.counters["peak_MB"] = (benchmem::peakBytes() - before) / benchmem::MB;
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (n != rows)
            state.SkipWithError("wrong row count");
    }
    server().connection->rollback();
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Fetch_PlainOdbc)->Apply(sizes);

// For reference: psql fetching the same rows and writing them as text, a process per run.
void BM_Fetch_Psql(benchmark::State& state)
{
    int rows = 0;
    if (!prepareRows(state, rows))
        return;
    const Server& s = server();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.settings.password);
    for (auto _ : state) {
        QProcess psql;
        psql.setProcessEnvironment(env);
        psql.setStandardOutputFile(QProcess::nullDevice());
        psql.start(QStringLiteral("psql"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), s.settings.port,
                                            QStringLiteral("-U"), s.settings.user, QStringLiteral("-d"), QStringLiteral("postgres"),
                                            QStringLiteral("-At"), QStringLiteral("-c"), walkSql(rows)});
        psql.waitForFinished(-1);
        if (psql.exitCode() != 0)
            state.SkipWithError("psql failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Fetch_Psql)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theServer.reset();
    return 0;
}
