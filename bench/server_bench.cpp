// The engine's fixed costs against SQLite doing the same work directly: a fresh database from the
// prepared schema image, and the translation of a wide statement against SQLite preparing it.
#include "server/Engine.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "server/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// A fresh session with the whole schema, as every test starts.
void BM_FreshDatabase(benchmark::State& state)
{
    server::Session::openMemory();   // the image is built once per process
    for (auto _ : state)
        benchmark::DoNotOptimize(server::Session::openMemory());
}
BENCHMARK(BM_FreshDatabase)->Unit(benchmark::kMicrosecond);

// Baseline: SQLite opening a memory database over a copy of the same image.
void BM_FreshDatabaseRawImage(benchmark::State& state)
{
    const QByteArray image = server::schema::image();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        memcpy(copy, image.constData(), size_t(image.size()));
        sqlite3_deserialize(db, "main", copy, image.size(), image.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
        sqlite3_stmt* probe = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &probe, nullptr);
        sqlite3_step(probe);
        sqlite3_finalize(probe);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_FreshDatabaseRawImage)->Unit(benchmark::kMicrosecond);

QString wideStatement()
{
    QStringList columns;
    for (int i = 0; i < 20; ++i)
        columns.append(QStringLiteral("nvl(n.valor, 0) * %1 + n.id col%1").arg(i));
    return "select /*PRG# 1610*/ " + columns.join(", ") + " from norix_mat.nota n, norix_fin.banco b "
           "where b.codigo_banco(+) = n.id and n.data_emissao between :ini and :fim order by n.id";
}

// One translation of a 20-column statement with an outer join (no cache).
void BM_TranslateWide(benchmark::State& state)
{
    auto session = server::Session::openMemory();
    session->execute("CREATE TABLE NORIX_MAT.NOTA (ID NUMBER, VALOR NUMBER, DATA_EMISSAO DATE)");
    const QString sql = wideStatement();
    for (auto _ : state) {
        server::sql::Translator translator(session->engine().catalog());
        benchmark::DoNotOptimize(translator.translate(sql));
    }
}
BENCHMARK(BM_TranslateWide)->Unit(benchmark::kMicrosecond);

// Baseline: SQLite preparing the translated text.
void BM_PrepareTranslatedWide(benchmark::State& state)
{
    auto session = server::Session::openMemory();
    session->execute("CREATE TABLE NORIX_MAT.NOTA (ID NUMBER, VALOR NUMBER, DATA_EMISSAO DATE)");
    server::sql::Translator translator(session->engine().catalog());
    const QByteArray text = translator.translate(wideStatement())->sqlite.last().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(session->handle(), text.constData(), int(text.size()), &stmt, nullptr);
        sqlite3_finalize(stmt);
    }
}
BENCHMARK(BM_PrepareTranslatedWide)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
