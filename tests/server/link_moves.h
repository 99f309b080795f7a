#pragma once
// Rows moved between a database file and the file behind its link MASTER by a norix-sql process
// killed (SIGKILL) at a random moment: afterwards every row must be in exactly one of the two files.
// Shared by the suite's short run and bench/link_kill.cpp's long one.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <random>

namespace linkmoves {

constexpr int Rows = 20;

struct Files {
    QString main;
    QString master;
};

struct Round {
    bool killedWhileMoving = false;   // the process was still at its moves when it was killed
    int inMain = 0;
    int inMaster = 0;
    QList<int> lost;                  // in neither file
    QList<int> doubled;               // in both
    QString failure;                  // a check that could not run
    bool sound() const { return failure.isEmpty() && lost.isEmpty() && doubled.isEmpty(); }
};

// The environment of the children: no link the caller's own settings name.
inline QProcessEnvironment environment(const QString& master = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("NORIX_DBLINK_")))
            env.remove(name);
    if (!master.isEmpty())
        env.insert(QStringLiteral("NORIX_DBLINK_MASTER"), master);
    return env;
}

inline QString run(const QString& norixSql, const QStringList& args, const QByteArray& input = {},
                   const QString& master = {}, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(environment(master));
    p.start(norixSql, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Both files with the table, rows 1 to Rows in the main file.
inline Files prepare(const QString& norixSql, const QDir& dir)
{
    Files f{dir.filePath(QStringLiteral("local.db")), dir.filePath(QStringLiteral("master.db"))};
    const QByteArray table = "CREATE TABLE NORIX.MOVIDA (ID NUMBER(9) PRIMARY KEY);\n";
    QByteArray rows = table;
    for (int id = 1; id <= Rows; ++id)
        rows += "INSERT INTO NORIX.MOVIDA (ID) VALUES (" + QByteArray::number(id) + ");\n";
    run(norixSql, {QStringLiteral("--db"), f.main}, rows);
    run(norixSql, {QStringLiteral("--db"), f.master}, table);
    return f;
}

// Moves committed between two of the script's progress answers.
constexpr int MovesPerStep = 5;

// Moves each row over the link and back, one row a transaction, `moves` times in all, answering
// "passo" after every MovesPerStep of them.
inline QByteArray moveScript(int moves)
{
    QByteArray s = "SELECT 'movendo' INICIO FROM DUAL;\n";
    for (int m = 0; m < moves; ++m) {
        const QByteArray id = QByteArray::number(m % Rows + 1);
        const bool there = (m / Rows) % 2 == 0;
        const QByteArray from = there ? "NORIX.MOVIDA" : "NORIX.MOVIDA@MASTER";
        const QByteArray to = there ? "NORIX.MOVIDA@MASTER" : "NORIX.MOVIDA";
        s += "INSERT INTO " + to + " (ID) SELECT ID FROM " + from + " WHERE ID = " + id + ";\n";
        s += "DELETE FROM " + from + " WHERE ID = " + id + ";\nCOMMIT;\n";
        if ((m + 1) % MovesPerStep == 0)
            s += "SELECT 'passo' PASSO FROM DUAL;\n";
    }
    return s;
}

inline QSet<int> idsIn(const QString& norixSql, const QString& file, QString& failure)
{
    int code = 0;
    const QString out = run(norixSql, {QStringLiteral("--db"), file, QStringLiteral("SELECT ID FROM NORIX.MOVIDA")},
                            {}, {}, &code);
    QSet<int> ids;
    if (code != 0) {
        failure = out;
        return ids;
    }
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        ids.insert(lines[i].toInt());
    return ids;
}

// One process moving rows, killed at a random moment 0 to maxDelayMs after `steps` of its
// progress answers (after its first move began when 0: a slow disk may commit none in that time);
// then each file opened on its own (which finishes or undoes what the kill interrupted) and the
// rows counted.
inline Round killRound(const QString& norixSql, const Files& f, std::mt19937& random, int steps,
                       int maxDelayMs = 250)
{
    static const QByteArray script = moveScript(4000);
    Round r;
    QProcess mover;
    mover.setProcessEnvironment(environment(f.master));
    mover.start(norixSql, {QStringLiteral("--db"), f.main});
    mover.waitForStarted();
    mover.write(script);
    mover.closeWriteChannel();
    // The first query's answer says the moves begin, each "passo" that five more are committed.
    QByteArray answers;
    QElapsedTimer waited;
    waited.start();
    while ((!answers.contains("movendo") || answers.count("passo") < steps) && mover.state() == QProcess::Running
           && waited.elapsed() < 60000) {
        mover.waitForReadyRead(100);
        answers += mover.readAllStandardOutput();
    }
    QThread::msleep(std::uniform_int_distribution<int>(0, maxDelayMs)(random));
    r.killedWhileMoving = mover.state() == QProcess::Running;
    mover.kill();
    mover.waitForFinished(60000);
    const QSet<int> main = idsIn(norixSql, f.main, r.failure);
    const QSet<int> master = idsIn(norixSql, f.master, r.failure);
    r.inMain = int(main.size());
    r.inMaster = int(master.size());
    for (int id = 1; id <= Rows; ++id) {
        if (!main.contains(id) && !master.contains(id))
            r.lost.append(id);
        else if (main.contains(id) && master.contains(id))
            r.doubled.append(id);
    }
    return r;
}

} // namespace linkmoves
