// norix-host's start-up as a user meets it: the process loads the plug-in, opens its window
// offscreen, saves its picture and exits. On a fresh demo database it first creates the database
// and its demo rows; the baseline is the same start on the database an earlier start left.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void startHost(benchmark::State& state, const QString& database, const QString& home)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(NORIX_HOST_BINARY),
               {QStringLiteral("--plugin"), QStringLiteral("matplug"), QStringLiteral("--db"), database,
                QStringLiteral("--screenshot"), QDir(home).filePath(QStringLiteral("window.png"))});
    if (!host.waitForFinished(120000) || host.exitCode() != 0)
        state.SkipWithError(host.readAllStandardError().constData());
}

// Each start creates its database anew (the earlier start's is removed, untimed).
void BM_HostStart_FreshDemo(benchmark::State& state)
{
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("demo.db"));
    startHost(state, database, home.path());   // what a first start on this machine leaves behind
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(database + QLatin1String(suffix));
        state.ResumeTiming();
        startHost(state, database, home.path());
    }
}
BENCHMARK(BM_HostStart_FreshDemo)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Baseline: each start opens the database the first one created.
void BM_HostStart_ExistingDemo(benchmark::State& state)
{
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("demo.db"));
    startHost(state, database, home.path());
    for (auto _ : state)
        startHost(state, database, home.path());
}
BENCHMARK(BM_HostStart_ExistingDemo)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
