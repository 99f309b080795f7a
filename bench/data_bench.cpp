// The data classes against the engine's raw speed: walking a large result, executing one
// parametrised statement many times, applying many cached inserts.
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "server/Engine.h"
#include "server/Session.h"
#include "server/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kWalkRows = 100000;
const QString kWalkSql = QStringLiteral("SELECT * FROM NORIX.BENCH_WALK");

// One database for the whole run: a 100,000 x 20 table (8 numbers, 8 texts, 4 dates).
struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    Fixture()
    {
        QStringList cols, names, binds;
        for (int i = 0; i < 20; ++i) {
            const QString type = i < 8 ? QStringLiteral("NUMBER(15,2)") : i < 16 ? QStringLiteral("VARCHAR2(40)")
                                                                            : QStringLiteral("DATE");
            cols << QStringLiteral("C%1 %2").arg(i).arg(type);
            names << QStringLiteral("C%1").arg(i);
            binds << QStringLiteral(":C%1").arg(i);
        }
        session->execute(QStringLiteral("CREATE TABLE NORIX.BENCH_WALK (%1)").arg(cols.join(QStringLiteral(", "))));
        session->execute(QStringLiteral("CREATE TABLE NORIX.BENCH_ROWS (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER)"));
        auto insert = session->prepare(QStringLiteral("INSERT INTO NORIX.BENCH_WALK (%1) VALUES (%2)")
                                           .arg(names.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))));
        for (int r = 0; r < kWalkRows; ++r) {
            for (int i = 0; i < 20; ++i) {
                QVariant v = i < 8 ? QVariant(r * 1.25 + i) : i < 16 ? QVariant(QStringLiteral("Texto %1 da linha %2").arg(i).arg(r))
                                                                : QVariant(45000.0 + r % 1000 + i * 0.125);
                insert->bind(names[i], v);
            }
            insert->execute();
        }
        session->commit();
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_TQueryWalk(benchmark::State& state)
{
    fixture();
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL.SetText(kWalkSql);
    for (auto _ : state) {
        q.Open();
        const int n = q.FieldCount();
        for (; !q.Eof(); q.Next())
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.Fields(i)->Value());
        q.Close();
    }
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}
// Timed warm: the query object is reused, as a list window reopens its query.
BENCHMARK(BM_TQueryWalk)->Unit(benchmark::kMillisecond)->MinTime(4);

// The same translated statement stepped with SQLite's C API, each column read into a value of the
// kind the dataset keeps: a number, a QString, a date.
void BM_RawSqliteWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto st = f.session->engine().statement(kWalkSql);
    const QByteArray sqlite = st.translation->sqlite.last().toUtf8();
    std::vector<server::OracleType> types;
    for (const auto& c : st.translation->columns)
        types.push_back(c.type);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(f.session->handle(), sqlite.constData(), int(sqlite.size()), &stmt, nullptr);
    std::vector<QVariant> row(types.size());
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < int(types.size()); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    row[i] = QVariant();
                else if (types[i] == server::OracleType::Varchar2)
                    row[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                               sqlite3_column_bytes(stmt, i));
                else if (types[i] == server::OracleType::Date)
                    row[i] = QVariant::fromValue(core::TDateTime(sqlite3_column_double(stmt, i)));
                else
                    row[i] = sqlite3_column_double(stmt, i);
                benchmark::DoNotOptimize(row[i]);
            }
            ++rows;
        }
        sqlite3_reset(stmt);
        if (rows != kWalkRows)
            state.SkipWithError("wrong row count");
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}
BENCHMARK(BM_RawSqliteWalk)->Unit(benchmark::kMillisecond)->MinTime(4);

const QString kInsertSql = QStringLiteral(
    "INSERT INTO NORIX.BENCH_ROWS (ID, NOME, VALOR) /*PRG# 1*/ VALUES (:ID, NVL(:NOME, 'x'), ROUND(:VALOR, 2))");

// One parametrised statement run 10,000 times through one query object.
void BM_ExecSQL10k(benchmark::State& state)
{
    Fixture& f = fixture();
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL.SetText(kInsertSql);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            q.ParamByName(QStringLiteral("ID"))->SetAsInteger(i);
            q.ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("nome"));
            q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(i * 0.5);
            q.ExecSQL();
        }
        state.PauseTiming();
        f.session->rollback();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExecSQL10k)->Unit(benchmark::kMillisecond);

// What one translation of that statement costs (a fresh translator each time, no cache): the
// 10,000 executions above pay it once.
void BM_TranslateOnce(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        server::sql::Translator translator(f.session->engine().catalog());
        benchmark::DoNotOptimize(translator.translate(db::parseParameters(kInsertSql).text));
    }
}
BENCHMARK(BM_TranslateOnce)->Unit(benchmark::kMicrosecond);

// 10,000 rows appended to a cached-updates query and applied in one transaction.
void BM_Apply10kCachedInserts(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL.SetText(QStringLiteral("SELECT ID, NOME, VALOR FROM NORIX.BENCH_ROWS WHERE 1 = 2"));
        db::TUpdateSQL upd;
        upd.InsertSQL.SetText(QStringLiteral("INSERT INTO NORIX.BENCH_ROWS (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)"));
        q.CachedUpdates = true;
        q.SetUpdateObject(&upd);
        q.Open();
        for (int i = 0; i < 10000; ++i) {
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
        f.session->execute(QStringLiteral("DELETE FROM NORIX.BENCH_ROWS"));
        f.session->commit();
        q.SetUpdateObject(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Apply10kCachedInserts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
