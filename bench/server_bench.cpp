// The engine's fixed costs against SQLite doing the same work directly: a fresh database from the
// prepared schema image, the translation of a wide statement against SQLite preparing it, the first
// translation of a small and of the largest real statement against executing them, and what a
// million distinct statement texts leave behind.
#include "bench/ProcessMemory.h"
#include "materials/U_Parametros_Materiais.h"
#include "platform/data/TParams.h"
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

// ---------------------------------------------------------------- real statements

// The materials window's reserve-job check: a small real statement.
const QString kSmallStatement = QStringLiteral(
    "SELECT P.HR_EXECUCAO_RESERVA HORARIO_JOB ,\n"
    "       substr(NORIX.CONVERTE_NUMERO_EM_HORAS(P.HR_EXECUCAO_RESERVA),1,10)  DESC_HR_EXECUCAO_JOB\n"
    " FROM NORIX_MAT.PARAMETRO_MATERIAIS P \nWHERE P.CODIGO_EMPRESA <> :CODIGO_EMPRESA \n"
    "  AND P.GERA_RESERVA_PREVENTIVA = 1\n  AND :TIPO = 'R'");

// The materials list (18 kB, every column with its lookups): the largest statement the system sends.
QString largeStatement() { return QString::fromUtf8(TF_Parametros_Materiais::SqlParametros); }

QString statementOf(int which) { return db::parseParameters(which == 0 ? kSmallStatement : largeStatement()).text; }

void realStatements(benchmark::internal::Benchmark* b)
{
    b->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}

// The first translation of the statement: a fresh translator, so nothing is cached.
void BM_TranslateReal(benchmark::State& state)
{
    auto session = server::Session::openMemory();
    const QString sql = statementOf(int(state.range(0)));
    for (auto _ : state) {
        server::sql::Translator translator(session->engine().catalog());
        benchmark::DoNotOptimize(translator.translate(sql));
    }
}
BENCHMARK(BM_TranslateReal)->Apply(realStatements);

// Baseline: its first execution by SQLite: preparing the translated text and stepping it to the
// end (one company's row, as the window reads it).
void BM_ExecuteTranslatedReal(benchmark::State& state)
{
    auto session = server::Session::openMemory();
    session->execute(QStringLiteral("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA) VALUES (1, 1)"));
    session->commit();
    const QByteArray text = session->engine().statement(statementOf(int(state.range(0)))).translation->sqlite.last().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(session->handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(session->handle()));
            break;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {}
        sqlite3_finalize(stmt);
    }
}
BENCHMARK(BM_ExecuteTranslatedReal)->Apply(realStatements);

// ---------------------------------------------------------------- the statement cache

// A million distinct texts, each executed once (as a program that writes values into its SQL
// does): what the process keeps above where it started.
void BM_DistinctStatements(benchmark::State& state)
{
    auto session = server::Session::openMemory();
    for (auto _ : state) {
        benchmem::startPeak();
        const double before = benchmem::residentBytes();
        for (int i = 0; i < state.range(0); ++i)
            session->selectValue(QStringLiteral("SELECT %1 + ID_PARAMETRO_MATERIAIS FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = %1").arg(i));
        malloc_trim(0);
        state.counters["kept_MB"] = (benchmem::residentBytes() - before) / benchmem::MB;
        state.counters["peak_MB"] = (benchmem::peakBytes() - before) / benchmem::MB;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DistinctStatements)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
