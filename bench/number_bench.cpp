// Oracle's number rules against plain SQLite: SUM and a filtered COUNT over 1,000,000 NUMBER(15,2)
// values, and a join of a text key with a numeric column. Each engine statement runs next to the
// same statement on a plain SQLite database holding the same rows, in the same run.
#include "bench/Fixture.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The same rows are loaded into an engine session and into a bare SQLite database, then three
// pairs of statements run over them. engine() and plain() each take one SQL text, run it once per
// pass and read a single value, which goes to DoNotOptimize so the work is kept. Both fetch the
// shared fixture before their timed loop, so loading stays out of the results. A change to the
// rows or to a statement must be made on both sides, or the pair stops being comparable.
constexpr int kRows = 1000000;
constexpr int kKeys = 10000;

struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    sqlite3* plain = nullptr;

    Fixture()
    {
        session->execute(QStringLiteral("CREATE TABLE NORIX.BENCH_MONEY (ID NUMBER, VALOR NUMBER(15,2), CHAVE VARCHAR2(10))"));
        session->execute(QStringLiteral("CREATE TABLE NORIX.BENCH_KEYS (COD NUMBER PRIMARY KEY, NOME VARCHAR2(20))"));
        sqlite3_open(":memory:", &plain);
        // SQLite gives a NUMBER column numeric affinity and a VARCHAR2 column text affinity, so
        // comparing chave with cod converts the text to a number first.
        sqlite3_exec(plain,
                     "CREATE TABLE money (id NUMBER, valor NUMBER(15,2), chave VARCHAR2(10));"
                     "CREATE TABLE keys (cod NUMBER PRIMARY KEY, nome VARCHAR2(20));",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* plainMoney = nullptr;
        sqlite3_prepare_v2(plain, "INSERT INTO money VALUES (?, ?, ?)", -1, &plainMoney, nullptr);
        auto money = session->prepare(QStringLiteral("INSERT INTO NORIX.BENCH_MONEY (ID, VALOR, CHAVE) VALUES (:1, :2, :3)"));
        // A single transaction spans the inserts into both plain tables, up to the COMMIT below;
        // otherwise SQLite would commit each row on its own.
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 0; r < kRows; ++r) {
            // Values run from 0.01 to 1000.00 and repeat every 100,000 rows. Row 50050 gives
            // 500.51, so the filter on 500.5 keeps about half of them.
            const double valor = (r % 100000) / 100.0 + 0.01;   // cents, as typed
            // Twice as many distinct texts as there are keys: "0" to "9999" find a match and
            // "10000" to "19999" do not, so the join yields 500,000 of the 1,000,000 rows.
            const QString chave = QString::number(r % (kKeys * 2));
            money->bind(QStringLiteral("1"), r);
            money->bind(QStringLiteral("2"), valor);
            money->bind(QStringLiteral("3"), chave);
            money->execute();
            const QByteArray key = chave.toUtf8();
            sqlite3_bind_int(plainMoney, 1, r);
            sqlite3_bind_double(plainMoney, 2, valor);
            // SQLite takes its own copy of the text, because `key` is gone at the end of this
            // pass.
            sqlite3_bind_text(plainMoney, 3, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_step(plainMoney);
            sqlite3_reset(plainMoney);
        }
        sqlite3_finalize(plainMoney);
        auto keys = session->prepare(QStringLiteral("INSERT INTO NORIX.BENCH_KEYS (COD, NOME) VALUES (:1, :2)"));
        for (int k = 0; k < kKeys; ++k) {
            keys->bind(QStringLiteral("1"), k);
            keys->bind(QStringLiteral("2"), QStringLiteral("Chave %1").arg(k));
            keys->execute();
            // Both %1 markers are filled by the one arg call: 7 gives (7, 'Chave 7'), the same row
            // the engine received.
            const QByteArray sql = QStringLiteral("INSERT INTO keys VALUES (%1, 'Chave %1')").arg(k).toUtf8();
            sqlite3_exec(plain, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
        session->commit();
    }
};

bench::Fixture<Fixture> atual;

Fixture& fixture()
{
    return atual.get();
}

void engine(benchmark::State& state, const char* sql)
{
    Fixture& f = fixture();
    // The conversion from UTF-8 and the whole selectValue call are timed on each pass, whereas
    // plain() prepares its statement once before the loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.session->selectValue(QString::fromUtf8(sql)));
}

void plain(benchmark::State& state, const char* sql)
{
    Fixture& f = fixture();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(f.plain, sql, -1, &stmt, nullptr);
    for (auto _ : state) {
        // The last pass left the statement on its row, so it has to be reset before it can run
        // again; on the first pass this changes nothing.
        sqlite3_reset(stmt);
        sqlite3_step(stmt);
        benchmark::DoNotOptimize(sqlite3_column_double(stmt, 0));
    }
    sqlite3_finalize(stmt);
}

void BM_EngineSum(benchmark::State& s) { engine(s, "SELECT SUM(VALOR) FROM NORIX.BENCH_MONEY"); }
void BM_PlainSum(benchmark::State& s) { plain(s, "SELECT SUM(valor) FROM money"); }
void BM_EngineFilteredCount(benchmark::State& s)
{
    engine(s, "SELECT COUNT(*) FROM NORIX.BENCH_MONEY WHERE VALOR > 500.5");
}
void BM_PlainFilteredCount(benchmark::State& s) { plain(s, "SELECT COUNT(*) FROM money WHERE valor > 500.5"); }
void BM_EngineTextKeyJoin(benchmark::State& s)
{
    engine(s, "SELECT COUNT(*) FROM NORIX.BENCH_MONEY M, NORIX.BENCH_KEYS K WHERE M.CHAVE = K.COD");
}
void BM_PlainTextKeyJoin(benchmark::State& s)
{
    plain(s, "SELECT COUNT(*) FROM money m, keys k WHERE m.chave = k.cod");
}

// Registered in pairs, so each engine result is listed directly above its plain counterpart.
BENCHMARK(BM_EngineSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFilteredCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFilteredCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTextKeyJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextKeyJoin)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::run(argc, argv);
}
