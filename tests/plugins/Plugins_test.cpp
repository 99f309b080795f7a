// The built plug-ins as the host sees them: their exported symbols, and the host program loading
// each of them against a fresh demo database without a display.
#include "server/Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the built host as a child process and judges it from outside: by exit code, printed text,
// screenshot and the database file it leaves behind. runHost starts it and gathers the results in
// a HostRun; the database is examined only once the process has ended, through a new session or as
// raw bytes. Failing starts use a copy of the host in a temporary folder with a malformed
// translation file. Both paths come from macros that the build must define as string literals.
const QString HostProgram = QStringLiteral(NORIX_HOST_PROGRAM);
const QString PluginDir = QStringLiteral(NORIX_PLUGIN_DIR);

// name serves both as the --plugin argument and as the file name without .so, and caption must
// match the window title the host prints, accents included.
struct Plugin {
    const char* name;
    const char* moduleExport;
    const char* caption;
};
const Plugin Plugins[] = {
    {"devplug", "ex_devolucao_nota_entrada", "Devoluções Notas Entrada"},
    {"matplug", "ex_F_Parametros_Materiais", "Parâmetros do Módulo Suprimentos"},
};

// An exitCode of -1 stands for a crash, so it cannot be mistaken for the 0 and 1 that the tests
// expect.
struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun runHost(const QString& program, const QStringList& arguments, const QString& databasePassword = {})
{
    QProcess host;
    // The parent's environment is the base, so search paths still work; the offscreen platform
    // lets windows open without a display. With an empty databasePassword the variable is left as
    // inherited.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!databasePassword.isEmpty())
        environment.insert("NORIX_DB_PASSWORD", databasePassword);
    host.setProcessEnvironment(environment);
    host.start(program, arguments);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. While it waits, QProcess collects both output channels, so a talkative host does not
    // block on a full pipe.
    EXPECT_TRUE(host.waitForFinished(60000)) << "the host did not end";
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromUtf8(host.readAllStandardOutput()), QString::fromUtf8(host.readAllStandardError())};
}

TEST(Plugins, ExportOnlyTheirThreeEntryPoints)
{
    for (const Plugin& p : Plugins) {
        SCOPED_TRACE(p.name);
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", PluginDir + "/" + p.name + ".so"});
        ASSERT_TRUE(nm.waitForFinished(30000));
        ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
        QSet<QString> exported;
        for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            exported << line.section(' ', -1);
        EXPECT_EQ(exported, (QSet<QString>{"DBSync", "LibExit", p.moduleExport}));
    }
}

TEST(Plugins, HostLoadsEachAndShowsItsModuleWindow)
{
    struct Case {
        const Plugin& plugin;
        bool modal;
    };
    const Case cases[] = {{Plugins[0], true}, {Plugins[1], true}, {Plugins[0], false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin.name) + (c.modal ? " modal" : " non-modal"));
        // A new folder per case means that the host starts without a database and that the picture
        // found later cannot stem from an earlier case.
        QTemporaryDir folder;
        const QString database = folder.filePath("demo.db");
        const QString picture = folder.filePath("janela.png");
        QStringList arguments = {"--plugin", c.plugin.name, "--db", database, "--screenshot", picture,
                                 "--company", "2"};
        if (!c.modal)
            arguments << "--no-modal";
        const HostRun run = runHost(HostProgram, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Both values go into one arg call, which fills the placeholders in a single pass; a
        // percent sign in the path would not be taken for another placeholder.
        EXPECT_EQ(run.out, QString("window: %1\nscreenshot: %2\n").arg(c.plugin.caption, picture));
        const QImage image(picture);
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 400);
        EXPECT_GE(image.height(), 300);
        // DBSync consumed the hand-over rows, password included, and the host kept that.
        auto session = server::Session::openFile(database);
        EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
    }
}

// The host and devplug copied into `folder` with an unreadable translation file beside them: the
// plug-in fails in DBSync.
void hostWithUnreadableTranslation(const QTemporaryDir& folder)
{
    // QFile::copy refuses to overwrite, so the folder must be fresh. A failed assertion here
    // returns from this helper alone, which is why callers check HasFatalFailure before going on.
    for (const QString& file : {HostProgram, PluginDir + "/devplug.so"})
        ASSERT_TRUE(QFile::copy(file, folder.filePath(QFileInfo(file).fileName())));
    QFile::setPermissions(folder.filePath("norix-host"), QFile::ReadOwner | QFile::ExeOwner);
    QFile ini(folder.filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The second line has no equals sign and so cannot be split into key and value. The file is
    // closed, and its text written out, when ini goes out of scope, before a caller starts the
    // host.
    ini.write("[Português]\nsem sinal de igual\n");
}

TEST(Plugins, UnreadableTranslationFileStopsThePluginAtLoad)
{
    QTemporaryDir folder;
    hostWithUnreadableTranslation(folder);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const HostRun run = runHost(folder.filePath("norix-host"), {"--db", folder.filePath("demo.db")});
    // Exit code 1 shows an orderly stop with a message; a crash inside the plug-in would arrive as
    // -1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("DBSync failed: Arquivo de tradução")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("traducaodevexpress.ini")) << run.err.toStdString();
}

// Everything SQLite keeps of a database on disk: the file and its write-ahead log.
QByteArray databaseBytes(const QString& path)
{
    QByteArray bytes;
    // Raw bytes are searched because SQLite can leave the content of deleted rows in the file,
    // where a query no longer sees it. Side files that do not exist are skipped.
    for (const QString& file : {path, path + "-wal", path + "-journal"}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            bytes += f.readAll();
    }
    return bytes;
}

TEST(Plugins, TheHandedOverPasswordNeverReachesTheDatabaseFile)
{
    QTemporaryDir folder;
    const QString database = folder.filePath("demo.db");
    // The two values differ so that a failure tells which one stayed behind, the older run's or
    // the one handed over now.
    const QByteArray oldPassword = "senha-de-uma-versao-antiga";
    const QByteArray password = "s3nha-entregue-ao-plugin";

    // A file written by an older run: its permanent hand-over table still holds a password.
    HostRun first = runHost(HostProgram, {"--db", database, "--screenshot", folder.filePath("a.png")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    {
        // The session lives in this block only, so it is gone before the host opens the same file.
        auto session = server::Session::openFile(database);
        session->execute("DROP TABLE NORIX.NORIX_SESSION");
        session->execute("CREATE TABLE NORIX.NORIX_SESSION (NAME VARCHAR2(100) NOT NULL, C_VALUE VARCHAR2(4000), "
                         "N_VALUE NUMBER)");
        session->execute("INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*PASSWORD', :1, 5)",
                         {QString::fromUtf8(oldPassword)});
        session->commit();
    }
    // This proves that the byte search finds a stored value; without it, the later checks for
    // absence could pass on a file that was never read.
    ASSERT_TRUE(databaseBytes(database).contains(oldPassword));

    // A start that fails: the plug-in stops at load, before it could consume the rows.
    QTemporaryDir broken;
    hostWithUnreadableTranslation(broken);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The host comes from the broken folder but works on the database prepared above, so the old
    // row is there when the start fails.
    const HostRun failed = runHost(broken.filePath("norix-host"), {"--db", database}, QString::fromUtf8(password));
    EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
    QByteArray bytes = databaseBytes(database);
    EXPECT_FALSE(bytes.contains(password)) << "after a failed start";
    EXPECT_FALSE(bytes.contains(oldPassword)) << "the older run's row was left";

    // A start that succeeds.
    const HostRun succeeded = runHost(HostProgram, {"--db", database, "--screenshot", folder.filePath("b.png")},
                                      QString::fromUtf8(password));
    ASSERT_EQ(succeeded.exitCode, 0) << succeeded.err.toStdString();
    bytes = databaseBytes(database);
    EXPECT_FALSE(bytes.contains(password)) << "after a successful start";
    EXPECT_FALSE(bytes.contains(oldPassword));
    // The table is the connection's own: a new session finds it empty.
    auto session = server::Session::openFile(database);
    EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
}

} // namespace
