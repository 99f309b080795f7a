// A data grid over a large query: opening and showing it, and going to its last row, for 10,000
// and 100,000 rows. The grid's own share must not grow with the rows it does not show; going to
// the end reads the whole result, so the dataset alone is measured beside it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/Fixture.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/TForm.h"
#include "platform/ui/db/DBGrids.h"
#include "server/Session.h"

namespace {

constexpr int kRows = 100000;

struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    Fixture()
    {
        session->execute(QStringLiteral("CREATE TABLE NORIX.BENCH_GRID (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), "
                                        "VALOR NUMBER(15,2), DATA DATE, OBS VARCHAR2(60))"));
        auto insert = session->prepare(QStringLiteral(
            "INSERT INTO NORIX.BENCH_GRID (ID, NOME, VALOR, DATA, OBS) VALUES (:ID, :NOME, :VALOR, :DATA, :OBS)"));
        for (int r = 1; r <= kRows; ++r) {
            insert->bind(QStringLiteral("ID"), r);
            insert->bind(QStringLiteral("NOME"), QStringLiteral("Material %1").arg(r));
            insert->bind(QStringLiteral("VALOR"), r * 1.25);
            insert->bind(QStringLiteral("DATA"), 45000.0 + r % 1000);
            insert->bind(QStringLiteral("OBS"), QStringLiteral("Observação da linha %1").arg(r));
            insert->execute();
        }
        session->commit();
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }
};

bench::Fixture<Fixture> atual;

Fixture& fixture()
{
    return atual.get();
}

// A form with a grid over the first `rows` rows, the query not yet open.
struct Window {
    core::Owned<ui::TForm> form{core::Create<ui::TForm>(nullptr)};
    db::TQuery* query = new db::TQuery(form.get());
    db::TDataSource* source = new db::TDataSource(form.get());
    ui::TDBGrid* grid = new ui::TDBGrid(form.get());

    explicit Window(int rows)
    {
        form->SetClientWidth(800);
        form->SetClientHeight(500);
        query->SetDatabaseName(QStringLiteral("Data_Base"));
        query->SQL.SetText(QStringLiteral("SELECT * FROM NORIX.BENCH_GRID WHERE ID <= %1 ORDER BY ID").arg(rows));
        source->SetDataSet(query);
        grid->SetParent(form.get());
        grid->SetAlign(ui::alClient);
        grid->SetDataSource(source);
    }
    void openAndShow()
    {
        query->Open();
        form->Show();
        QCoreApplication::processEvents();
        grid->Widget()->repaint();
    }
};

void BM_GridOpenAndShow(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        Window w(int(state.range(0)));
        w.openAndShow();
        state.PauseTiming();
        w.form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridOpenAndShow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Ctrl+End in the grid: the dataset reads the rest of the result and the grid shows the last rows.
void BM_GridScrollToEnd(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        Window w(int(state.range(0)));
        w.openAndShow();
        state.ResumeTiming();
        w.query->Last();
        QCoreApplication::processEvents();
        w.grid->Widget()->repaint();
        state.PauseTiming();
        if (w.query->RecNo() != state.range(0))
            state.SkipWithError("the grid is not at the last row");
        w.form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridScrollToEnd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same Last() with no grid: what reading the result costs by itself.
void BM_DataSetLastWithoutGrid(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL.SetText(QStringLiteral("SELECT * FROM NORIX.BENCH_GRID WHERE ID <= %1 ORDER BY ID").arg(state.range(0)));
        q.Open();
        state.ResumeTiming();
        q.Last();
    }
}
BENCHMARK(BM_DataSetLastWithoutGrid)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::run(argc, argv);
}
