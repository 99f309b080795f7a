// norix-host's start-up as a user meets it, for each plug-in: the process loads it, opens its window
// offscreen, saves its picture and exits. On a fresh demo database it first creates the database
// and its demo rows; the baseline is the same start on the database an earlier start left.
// Besides the wall time, "cpu_ms" is the processor time the host itself took per start (user and
// system, as the kernel counts it for the child), which a busy machine disturbs far less.
#include "bench/Smoke.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>

namespace {

double childrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

void startHost(benchmark::State& state, const char* plugin, const QString& database, const QString& home,
               double* cpuMs = nullptr)
{
    const double before = childrenCpuMs();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(NORIX_HOST_BINARY),
               {QStringLiteral("--plugin"), QString::fromLatin1(plugin), QStringLiteral("--db"), database,
                QStringLiteral("--screenshot"), QDir(home).filePath(QStringLiteral("window.png"))});
    if (!host.waitForFinished(120000) || host.exitCode() != 0)
        state.SkipWithError(host.readAllStandardError().constData());
    if (cpuMs)
        *cpuMs += childrenCpuMs() - before;
}

// Ten starts a repetition, three repetitions; one start in the test run's smoke pass.
const int Inicios = bench::smokeRun() ? 1 : 10;
const int Repeticoes = bench::smokeRun() ? 1 : 3;

void cpuPorInicio(benchmark::State& state, double cpuMs)
{
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
}

void removeDemoFiles(const QTemporaryDir& home)
{
    // The demo database and its master and origin beside it, with their journals.
    for (const QString& file : QDir(home.path()).entryList({QStringLiteral("demo*.db*")}, QDir::Files))
        QFile::remove(home.filePath(file));
}

// Each start creates its databases anew (the earlier start's are removed, untimed). The cache
// folder keeps what the first start on this machine made, as it has for every start of a user's
// after the first one of the day (the demo rows are of one day).
void BM_HostStart_FreshDemo(benchmark::State& state, const char* plugin)
{
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("demo.db"));
    startHost(state, plugin, database, home.path());   // what a first start on this machine leaves behind
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeDemoFiles(home);
        state.ResumeTiming();
        startHost(state, plugin, database, home.path(), &cpuMs);
    }
    cpuPorInicio(state, cpuMs);
}
BENCHMARK_CAPTURE(BM_HostStart_FreshDemo, matplug, "matplug")->Unit(benchmark::kMillisecond)->Iterations(Inicios)->Repetitions(Repeticoes)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_HostStart_FreshDemo, devplug, "devplug")->Unit(benchmark::kMillisecond)->Iterations(Inicios)->Repetitions(Repeticoes)
    ->ReportAggregatesOnly(true);

// Baseline: each start opens the database the first one created.
void BM_HostStart_ExistingDemo(benchmark::State& state, const char* plugin)
{
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("demo.db"));
    startHost(state, plugin, database, home.path());
    double cpuMs = 0;
    for (auto _ : state)
        startHost(state, plugin, database, home.path(), &cpuMs);
    cpuPorInicio(state, cpuMs);
}
BENCHMARK_CAPTURE(BM_HostStart_ExistingDemo, matplug, "matplug")->Unit(benchmark::kMillisecond)->Iterations(Inicios)->Repetitions(Repeticoes)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_HostStart_ExistingDemo, devplug, "devplug")->Unit(benchmark::kMillisecond)->Iterations(Inicios)->Repetitions(Repeticoes)
    ->ReportAggregatesOnly(true);

// The two side by side, for the ratio on a machine that other programs share: each iteration a
// start on a fresh demo and one on the file it made, the least processor time of each kind
// counted ("fresh_ms", "existing_ms") and their ratio.
void BM_HostStart_FreshAgainstExisting(benchmark::State& state, const char* plugin)
{
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("demo.db"));
    startHost(state, plugin, database, home.path());
    double fresh = 1e9, existing = 1e9;
    for (auto _ : state) {
        removeDemoFiles(home);
        double cpuMs = 0;
        startHost(state, plugin, database, home.path(), &cpuMs);
        fresh = std::min(fresh, cpuMs);
        cpuMs = 0;
        startHost(state, plugin, database, home.path(), &cpuMs);
        existing = std::min(existing, cpuMs);
    }
    state.counters["fresh_ms"] = fresh;
    state.counters["existing_ms"] = existing;
    state.counters["ratio"] = fresh / existing;
}
BENCHMARK_CAPTURE(BM_HostStart_FreshAgainstExisting, matplug, "matplug")->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_HostStart_FreshAgainstExisting, devplug, "devplug")->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

BENCHMARK_MAIN();
