// norix-sql end to end: the built client on a database file.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "server/Session.h"
#include <functional>
#include <memory>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun norixSql(const QStringList& args, const QByteArray& input = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/norix-sql"), args);
    EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));   // a hang guard: a sanitized build on a busy machine is slow
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(NorixSql, RunsStatementsAndBlocksOnAFileAndStopsAtTheFirstError)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("teste.db"));

    ToolRun created = norixSql({"--db", db, "CREATE TABLE NORIX.T (ID NUMBER(5), NOME VARCHAR2(20), DIA DATE);"
                                        "INSERT INTO NORIX.T (ID, NOME, DIA) VALUES (1, 'um', TO_DATE('05/03/2024', 'DD/MM/YYYY'));"
                                        "insert into norix.t (id) values (2)"});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_EQ(created.out, QString());

    ToolRun block = norixSql({"--db", db}, "BEGIN\n"
                                       "  INSERT INTO NORIX.T (ID, NOME) VALUES (3, 'a;b');\n"
                                       "END;\n"
                                       "/\n"
                                       "SELECT ID, NOME, NOME || '!' \"Rótulo\", DIA FROM NORIX.T ORDER BY ID;\n");
    EXPECT_EQ(block.exitCode, 0) << block.err.toStdString();
    EXPECT_EQ(block.out, QStringLiteral("ID\tNOME\tRótulo\tDIA\n"
                                        "1\tum\tum!\t05/03/2024\n"
                                        "2\t\t!\t\n"
                                        "3\ta;b\ta;b!\t\n"));

    ToolRun failed = norixSql({"--db", db, "DELETE NORIX.T; SELECT * FROM NORIX.NAO_EXISTE; DELETE NORIX.T"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith(QLatin1String("ORA-00942: table or view does not exist"))) << failed.err.toStdString();

    // The failed run committed nothing.
    ToolRun counted = norixSql({"--db", db, "SELECT COUNT(*) N FROM NORIX.T"});
    EXPECT_EQ(counted.out, QStringLiteral("N\n3\n"));
}

TEST(NorixSql, RoleOpensOnlyWithTheInstallationsPassword)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NORIX_ROLE_PASSWORD", "Segredo42XYZ");
    ToolRun right = norixSql({"SET ROLE NORIX_USER IDENTIFIED BY Segredo42XYZ"}, {}, environment);
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    for (const char* statement : {"SET ROLE NORIX_USER IDENTIFIED BY segredo42xyz", "SET ROLE NORIX_USER"}) {
        ToolRun wrong = norixSql({statement}, {}, environment);
        EXPECT_EQ(wrong.exitCode, 1);
        EXPECT_EQ(wrong.err, QStringLiteral("ORA-01979: missing or invalid password for role 'NORIX_USER'\n"));
    }
    // A database created without the setting has a role that no password opens.
    environment.remove("NORIX_ROLE_PASSWORD");
    EXPECT_EQ(norixSql({"SET ROLE NORIX_USER IDENTIFIED BY Segredo42XYZ"}, {}, environment).exitCode, 1);
}

} // namespace

namespace {

TEST(NorixSql, HelpDescribesItAndUnknownOptionsAreRefused)
{
    const ToolRun help = norixSql({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* part : {"--db", "';'", "'/'", "standard input"})
        EXPECT_TRUE(help.out.contains(QLatin1String(part))) << part << " missing from: " << help.out.toStdString();

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("nada.db"));
    struct Refused { QStringList args; const char* message; };
    const Refused refused[] = {
        {{"--database", db, "SELECT 1 FROM DUAL;"}, "unknown option --database"},
        {{"--db", db, "-x", "SELECT 1 FROM DUAL;"}, "unknown option -x"},
        {{"--db"}, "--db needs a file name"},
    };
    for (const Refused& r : refused) {
        const ToolRun run = norixSql(r.args);
        EXPECT_EQ(run.exitCode, 2) << r.message;
        EXPECT_TRUE(run.err.contains(QLatin1String(r.message))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("usage:")));
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Nothing ran: no database was created by a refused command line.
    EXPECT_FALSE(QFile::exists(db));
}

// Processes started together against a file that does not exist yet: one creates it, the others
// open that complete file, and every process's committed work is in it.
TEST(NorixSql, ProcessesCreatingOneNewDatabaseTogetherLoseNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("novo.db"));
    constexpr int kProcesses = 6;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int p = 0; p < kProcesses; ++p) {
        auto process = std::make_unique<QProcess>();
        process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/norix-sql"),
                       {"--db", db});
        ASSERT_TRUE(process->waitForStarted());
        processes.push_back(std::move(process));
    }
    // Their input is written only once all have started, so their openings overlap.
    for (int p = 0; p < kProcesses; ++p) {
        processes[p]->write(QStringLiteral("CREATE TABLE NORIX.T_P%1 (ID NUMBER(5));\n"
                                           "INSERT INTO NORIX.T_P%1 (ID) VALUES (%1);\n"
                                           "INSERT INTO NORIX.T_P%1 (ID) SELECT ID + 100 FROM NORIX.T_P%1;\n")
                                .arg(p).toUtf8());
        processes[p]->closeWriteChannel();
    }
    std::vector<int> succeeded;
    for (int p = 0; p < kProcesses; ++p) {
        ASSERT_TRUE(processes[p]->waitForFinished(60000));
        const QString err = QString::fromUtf8(processes[p]->readAllStandardError());
        if (processes[p]->exitCode() == 0)
            succeeded.push_back(p);
        else   // a process that could not get the database in time says so with Oracle's error
            EXPECT_TRUE(err.startsWith(QLatin1String("ORA-00054"))) << err.toStdString();
    }
    EXPECT_FALSE(succeeded.empty());
    for (int p : succeeded) {
        const ToolRun check = norixSql({"--db", db, QStringLiteral("SELECT SUM(ID) FROM NORIX.T_P%1;").arg(p)});
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
        EXPECT_EQ(check.out, QStringLiteral("SUM(ID)\n%1\n").arg(2 * p + 100)) << "process " << p;
    }
    // The schema is whole: its tables and the catalog answer.
    const ToolRun schema = norixSql({"--db", db, "SELECT COUNT(*) FROM NORIX.CONFIG_NORIX;"});
    EXPECT_EQ(schema.exitCode, 0) << schema.err.toStdString();
    EXPECT_EQ(schema.out, QStringLiteral("COUNT(*)\n0\n"));
    // Nothing is left beside it.
    const QStringList left = QDir(dir.path()).entryList({"*.creating-*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// A file dialog's model opens and closes every file of the folder it lists. On Linux closing any
// descriptor of a file used to drop every lock the process held on it, and the next program to
// close the database found itself alone and deleted the journal the first one was writing to.
// Each case lists the folder its way: the file dialog the windows show (the print dialog's output
// file, the XML export's folder), which reads each file to name its type, and plain reads.
TEST(NorixSql, ASecondProgramKeepsTheJournalOfAFirstWhoseFilesWereOpenedAndClosed)
{
    const auto leComoODialogo = [](const QString& pasta, int arquivos) {
        QFileDialog dialogo(nullptr, QStringLiteral("Imprimir para arquivo..."), pasta);
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setViewMode(QFileDialog::Detail);
        dialogo.show();
        auto* modelo = dialogo.findChild<QFileSystemModel*>();
        ASSERT_NE(modelo, nullptr);
        const QModelIndex raiz = modelo->index(pasta);
        QElapsedTimer espera;
        espera.start();
        while (modelo->rowCount(raiz) < arquivos && espera.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(modelo->rowCount(raiz), arquivos);
        for (int linha = 0; linha < arquivos; ++linha)
            modelo->data(modelo->index(linha, 2, raiz));   // the "Type" column, as the view shows it
        dialogo.close();
        QCoreApplication::processEvents();
    };
    const auto leUmAUm = [](const QString& pasta, int) {
        for (const QString& name : QDir(pasta).entryList(QDir::Files)) {
            QFile listed(QDir(pasta).filePath(name));
            ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
            listed.read(16);
            listed.close();
        }
    };
    const struct {
        const char* nome;
        std::function<void(const QString&, int)> lista;
    } casos[] = {{"the file dialog", leComoODialogo}, {"plain reads", leUmAUm}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("x.db"));
        auto host = server::Session::openFile(db);
        host->execute("CREATE TABLE NORIX.T (ID NUMBER(5))");
        host->execute("INSERT INTO NORIX.T (ID) VALUES (1)");
        host->commit();
        const QStringList journal = {db + QStringLiteral("-wal"), db + QStringLiteral("-shm")};
        for (const QString& file : journal)
            ASSERT_TRUE(QFile::exists(file)) << file.toStdString();

        caso.lista(dir.path(), int(QDir(dir.path()).entryList(QDir::Files).size()));
        const ToolRun reader = norixSql({"--db", db, "SELECT COUNT(*) N FROM NORIX.T"});
        EXPECT_EQ(reader.out, QStringLiteral("N\n1\n")) << reader.err.toStdString();
        for (const QString& file : journal)
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString() << " was removed by the second program";

        // The first program goes on writing where the second one reads.
        host->execute("INSERT INTO NORIX.T (ID) VALUES (2)");
        host->commit();
        EXPECT_EQ(norixSql({"--db", db, "SELECT COUNT(*) N FROM NORIX.T"}).out, QStringLiteral("N\n2\n"));
        host.reset();
        EXPECT_EQ(norixSql({"--db", db, "SELECT MAX(ID) N FROM NORIX.T"}).out, QStringLiteral("N\n2\n"));
    }
}

} // namespace

#include "tests/server/link_moves.h"

namespace {

// A process moving rows across a database link, killed at random moments: each row ends in
// exactly one of the two files, every time. The long run is bench/link_kill.cpp.
TEST(NorixSql, MovesAcrossALinkKilledAtAnyMomentLeaveEachRowInOneFile)
{
    QTemporaryDir dir;
    const QString norixSql = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/norix-sql");
    const linkmoves::Files files = linkmoves::prepare(norixSql, QDir(dir.path()));
    std::mt19937 random(std::random_device{}());
    int killedWhileMoving = 0;
    int roundsWithRowsAcross = 0;
    for (int round = 0; round < 12; ++round) {
        // Every fourth round is killed within its first moves, the others after some were committed.
        const linkmoves::Round r = linkmoves::killRound(norixSql, files, random, round % 4);
        EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_EQ(r.lost, QList<int>()) << "round " << round << ": rows in neither file";
        EXPECT_EQ(r.doubled, QList<int>()) << "round " << round << ": rows in both files";
        killedWhileMoving += r.killedWhileMoving;
        roundsWithRowsAcross += r.inMaster > 0;
    }
    // The kills came while rows were on their way.
    EXPECT_GT(killedWhileMoving, 6);
    EXPECT_GT(roundsWithRowsAcross, 0);
}

} // namespace
