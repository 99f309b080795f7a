// Two programs on one database file, one of them holding it: the other's writes wait the
// installation's time and then refuse with ORA-00054 naming the file; an object that exists is
// never reported missing, whatever read the lock meets.
#include "server/Session.h"

#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using server::OracleError;
using server::Session;

namespace {

// Another program's connection on the file, in a rollback journal (as files joined by a link
// keep one), taking the file's exclusive lock when asked.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA journal_mode = DELETE");
    }
    ~OtherProgram() { sqlite3_close_v2(db_); }
    void hold() { exec("BEGIN EXCLUSIVE"); }
    void release() { exec("COMMIT"); }
    // Takes the lock when the file is free at that moment.
    bool tryHold() { return sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    sqlite3* db_ = nullptr;
};

class BusyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("NORIX_BUSY_TIMEOUT_MS", "300");
        path = folder.filePath(QStringLiteral("banco.db"));
        Session::openFile(path)->commit();   // made, then closed
    }
    void TearDown() override { qunsetenv("NORIX_BUSY_TIMEOUT_MS"); }

    QTemporaryDir folder;
    QString path;
};

// A write meeting the file held waits the installation's time: held past it, the write is refused
// naming the file and the wait; held for less, the write goes through once the file is free.
TEST_F(BusyFile, AWriterWaitsTheSettingsTimeAndTheRefusalNamesTheFileAndTheWait)
{
    OtherProgram other(path);
    auto session = Session::openFile(path);
    const QString write = QStringLiteral("UPDATE NORIX.CONFIG_NORIX SET ATIVA_LOG_AUDITORIA = 0");
    other.hold();
    try {
        session->execute(write);
        ADD_FAILURE() << "written while another program held the file";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 54);
        EXPECT_TRUE(e.text().endsWith(QStringLiteral(": the database %1 is in use by another session (waited 300 ms)").arg(path)))
            << e.text().toStdString();
    }
    other.release();

    qputenv("NORIX_BUSY_TIMEOUT_MS", "10000");
    auto waiting = Session::openFile(path);
    other.hold();
    std::thread releases([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.release();
    });
    EXPECT_NO_THROW(waiting->execute(write));
    waiting->commit();
    releases.join();
}

// Another program takes the file again and again, for a few milliseconds each time, while new
// sessions that do not wait run their first statements: wherever the lock meets one (its catalog
// read included), it refuses as busy, and never answers that the table or the sequence is missing.
TEST_F(BusyFile, AReadMetAnywhereByAWriterNeverReportsAnObjectMissing)
{
    qputenv("NORIX_BUSY_TIMEOUT_MS", "0");
    OtherProgram other(path);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        while (!done) {
            if (other.tryHold()) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                other.release();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    QMap<int, int> codes;
    const auto newSession = [&] {
        try {
            auto session = Session::openFile(path);
            session->selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER"));
            // Found, the sequence has no current value in a new session: ORA-08002.
            session->selectValue(QStringLiteral("SELECT NORIX_PEC.SQ_FRETE_CTRC.CURRVAL FROM DUAL"));
        } catch (const OracleError& e) {
            ++codes[e.code()];
        }
    };
    for (int i = 0; i < 150; ++i)
        newSession();
    done = true;
    writer.join();
    // How many got through the lock depends on the machine's speed; once it is free, one must.
    newSession();
    EXPECT_GT(codes.value(8002), 0);
    codes.remove(8002);
    codes.remove(54);
    EXPECT_TRUE(codes.isEmpty()) << "ORA-00942: " << codes.value(942) << ", ORA-02289: " << codes.value(2289)
                                 << ", other codes: " << codes.size();
}

} // namespace
