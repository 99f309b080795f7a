// Rows moved across a database link by norix-sql, killed (SIGKILL) at random moments for a few
// hundred rounds: how many rows ended in neither file or in both (both must stay 0), and what the
// atomic commit across two files costs against moving the same rows between two tables of one file.
//   <build dir>/bench/bench_link_kill [rounds]     (300 unless told)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/server/link_moves.h"

namespace {

// Seconds norix-sql takes for `moves` moves run to the end: across the link, or, as the baseline,
// between two tables of the main file.
double movesTime(const QString& norixSql, const linkmoves::Files& f, int moves, bool acrossLink)
{
    QByteArray script = linkmoves::moveScript(moves);
    if (!acrossLink)
        script.replace("NORIX.MOVIDA@MASTER", "NORIX.MOVIDA_OUTRA");
    QElapsedTimer t;
    t.start();
    int code = 0;
    const QString out = linkmoves::run(norixSql, {QStringLiteral("--db"), f.main}, script,
                                       acrossLink ? f.master : QString(), &code);
    if (code != 0)
        std::fprintf(stderr, "moves failed: %s\n", qPrintable(out));
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    const QString norixSql = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/norix-sql");
    QTemporaryDir dir;
    const linkmoves::Files files = linkmoves::prepare(norixSql, QDir(dir.path()));
    std::mt19937 random(std::random_device{}());

    int killedWhileMoving = 0, unsound = 0, lost = 0, doubled = 0, acrossAtKill = 0;
    QElapsedTimer t;
    t.start();
    for (int round = 1; round <= rounds; ++round) {
        const int steps = std::uniform_int_distribution<int>(0, 3)(random);
        const linkmoves::Round r = linkmoves::killRound(norixSql, files, random, steps);
        killedWhileMoving += r.killedWhileMoving;
        lost += int(r.lost.size());
        doubled += int(r.doubled.size());
        acrossAtKill += r.inMaster > 0 && r.inMain > 0;
        if (!r.sound()) {
            ++unsound;
            std::printf("round %d: lost %d, in both %d %s\n", round, int(r.lost.size()), int(r.doubled.size()),
                        qPrintable(r.failure));
        }
    }
    std::printf("%d rounds in %.1f s: %d killed while moving, %d with rows on both sides at the kill\n", rounds,
                double(t.elapsed()) / 1000, killedWhileMoving, acrossAtKill);
    std::printf("rows lost: %d, rows in both files: %d, unsound rounds: %d\n", lost, doubled, unsound);

    // The cost of the atomic commit: the same moves between two tables of one file (write-ahead log).
    linkmoves::run(norixSql, {QStringLiteral("--db"), files.main},
                   "CREATE TABLE NORIX.MOVIDA_OUTRA (ID NUMBER(9) PRIMARY KEY);");
    constexpr int Moves = 400;
    const double across = movesTime(norixSql, files, Moves, true);
    const double oneFile = movesTime(norixSql, files, Moves, false);
    std::printf("%d committed moves: across the link %.2f s (%.1f ms each), within one file %.2f s "
                "(%.1f ms each): %.1fx\n",
                Moves, across, across * 1000 / Moves, oneFile, oneFile * 1000 / Moves, across / oneFile);
    return unsound == 0 ? 0 : 1;
}
