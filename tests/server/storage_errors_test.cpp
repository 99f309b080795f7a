// Failures of the disk and the files under a database reach the user with their cause: a full
// disk, a write the system refused, a write-protected file, a file that is no database, and a new
// database that does not fit. None of them is an internal error (ORA-00600).
#include "server/Session.h"
#include "tests/support/WriteProtection.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

using server::OracleError;
using server::Session;

namespace {

// While it lives, no file this process writes may grow past `bytes` (writes beyond fail with
// "File too large", as on a disk that holds no more).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

void fill(Session& s, int rows)
{
    for (int i = 0; i < rows; ++i)
        s.execute("INSERT INTO NORIX.ARMAZEM (ID, TEXTO) VALUES (:1, RPAD('x', 3000, 'x'))", {i});
    s.commit();
}

struct StorageCase {
    const char* what;
    // Runs the user's statement against `file` (a database with the table NORIX.ARMAZEM, or a path
    // where one is to be made) and lets its error out.
    std::function<void(const QString& file)> act;
    int code;
    const char* reason;   // what the message says of the cause
};

TEST(StorageErrors, NameTheirCauseAndTheFile)
{
    const StorageCase cases[] = {
        {"a full disk",
         [](const QString& file) {
             // SQLite's own bound on the file's pages fails a write as a full disk does.
             auto s = Session::openFile(file);
             sqlite3_exec(s->handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
             fill(*s, 5);
         },
         1653, "disk is full"},
        {"a write the system refuses",
         [](const QString& file) {
             auto s = Session::openFile(file);
             FileSizeLimit limit(64 * 1024);
             fill(*s, 200);
         },
         1114, "IO error writing the database"},
        {"a write-protected file",
         [](const QString& file) {
             support::WriteProtection readOnly({file});
             auto s = Session::openFile(file);
             EXPECT_TRUE(s->readOnly());
             // It can be read.
             EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM NORIX.ARMAZEM").toInt(), 0);
             fill(*s, 1);
         },
         16000, "cannot be written"},
        {"a file that is no database",
         [](const QString& file) {
             QFile damaged(file);
             damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
             damaged.write(QByteArray(8192, 'z'));
             damaged.close();
             Session::openFile(file)->selectValue("SELECT COUNT(*) FROM NORIX.ARMAZEM");
         },
         1578, "is damaged or is not a database"},
    };
    for (const StorageCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("armazem.db");
        {
            auto s = Session::openFile(file);
            s->execute("CREATE TABLE NORIX.ARMAZEM (ID NUMBER, TEXTO VARCHAR2(4000))");
        }
        try {
            c.act(file);
            ADD_FAILURE() << "no error";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), c.code) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(file)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String(c.reason))) << e.text().toStdString();
        }
    }
}

TEST(StorageErrors, ANewDatabaseThatDoesNotFitIsNotMadeAndSaysWhy)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("novo.db");
    try {
        FileSizeLimit limit(64 * 1024);
        Session::openFile(file);
        ADD_FAILURE() << "a database was made";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("ORA-12154: could not create the database %1: File too large").arg(file));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A write-protected database in a write-protected folder (a copy on a read-only disk): SQLite has
// nowhere to keep the index of a write-ahead file, yet its rows are read, and a write names it.
TEST(StorageErrors, AWriteProtectedDatabaseInAWriteProtectedFolderIsRead)
{
    QTemporaryDir dir;
    // A name that a URI would have to escape.
    const QString file = dir.filePath(QStringLiteral("cópia #1?.db"));
    {
        auto s = Session::openFile(file);
        s->execute("CREATE TABLE NORIX.ARMAZEM (ID NUMBER, TEXTO VARCHAR2(4000))");
        s->execute("INSERT INTO NORIX.ARMAZEM (ID, TEXTO) VALUES (7, 'sete')");
        s->commit();
    }
    ASSERT_FALSE(QFile::exists(file + "-wal"));
    const QFileDevice::Permissions folder = QFile::permissions(dir.path());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    {
        support::WriteProtection readOnly({file});
        auto s = Session::openFile(file);
        EXPECT_TRUE(s->readOnly());
        EXPECT_EQ(s->selectValue("SELECT TEXTO FROM NORIX.ARMAZEM WHERE ID = 7").toString(), QStringLiteral("sete"));
        try {
            s->execute("UPDATE NORIX.ARMAZEM SET TEXTO = 'oito'");
            ADD_FAILURE() << "written";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("ORA-16000: database open for read-only access: %1 cannot be written")
                                    .arg(QFileInfo(file).absoluteFilePath()));
        }
    }
    QFile::setPermissions(dir.path(), folder);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
}

// A write-protected database attached behind a link: reading through the link works, and a write
// there names that file.
TEST(StorageErrors, AWriteProtectedLinkedFileIsNamed)
{
    QTemporaryDir dir;
    const QString master = dir.filePath("master.db");
    Session::openFile(master);
    support::WriteProtection readOnly({master});
    auto local = Session::openMemory();
    local->attachLink("MASTER", master);
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO@MASTER").toInt(), 0);
    try {
        local->execute("INSERT INTO NORIX_VEN.PEDIDO@MASTER (SEQUENCIAL_PEDIDO) VALUES (1)");
        ADD_FAILURE() << "written";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("ORA-16000: database open for read-only access: %1 cannot be written")
                                .arg(QFileInfo(master).absoluteFilePath()));
    }
}

} // namespace
