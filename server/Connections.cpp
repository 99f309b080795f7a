#include "server/Connections.h"

#include "server/FileLocks.h"
#include "server/MemoryVfs.h"
#include "server/OracleTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QtEndian>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace server {

namespace {

constexpr size_t KeptConnections = 4;

struct Registry {
    std::mutex mutex;
    QHash<QString, int> openByLocation;       // connections per memory database
    std::vector<std::unique_ptr<Connection>> kept;
};

Registry& registry()
{
    static Registry* const r = new Registry();   // outlives every session, also at exit
    return *r;
}

// A database file in write-ahead mode that neither it nor its folder can be written in (a
// write-protected copy on a write-protected disk or share) has no place for the index files that
// SQLite needs to read it, and would refuse every query. When no write-ahead log is pending beside
// it, the file alone holds the whole database and nobody here can change it: it is read as it is.
bool readAsItIs(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0
        || ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) == 0)
        return false;
    QFile file(path);
    char version[2] = {};
    if (!file.open(QIODevice::ReadOnly) || !file.seek(18) || file.read(version, 2) != 2 || version[0] != 2)
        return false;
    return QFileInfo(path + QStringLiteral("-wal")).size() == 0;
}

// SQLite counts the memory it holds under a global mutex at every allocation; nothing here reads
// that count. The setting only takes before SQLite starts, so it comes before the first open.
void configureSqliteOnce()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

} // namespace

void waitWhenBusy(Connection& connection, int limitMs)
{
    connection.busy.limitMs = limitMs;
    sqlite3_busy_handler(
        connection.db,
        [](void* slot, int attempt) {
            auto& wait = *static_cast<BusyWait*>(slot);
            // Short sleeps first, as SQLite's own timeout takes them: most waits are for a commit.
            static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
            if (attempt == 0)
                wait.waitedMs = 0;
            const int delay = std::min(attempt < int(std::size(delays)) ? delays[attempt] : 100,
                                       wait.limitMs - wait.waitedMs);
            if (delay <= 0) {
                wait.gaveUp = true;
                return 0;
            }
            sqlite3_sleep(delay);
            wait.waitedMs += delay;
            return 1;
        },
        &connection.busy);
}

Connection::~Connection()
{
    if (db)
        sqlite3_close_v2(db);
}

std::unique_ptr<Connection> openConnection(const QString& location, bool memory)
{
    configureSqliteOnce();
    auto c = std::make_unique<Connection>();
    c->location = location;
    c->memory = memory;
    QByteArray uri = memory ? (QStringLiteral("file:") + location + QStringLiteral("?vfs=")
                               + QLatin1String(memoryVfsName())).toUtf8()
                            : location.toUtf8();
    if (!memory)
        keepDatabaseLocksAcrossForeignCloses();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (memory)
        flags |= SQLITE_OPEN_URI;
    if (!memory && readAsItIs(location)) {
        uri = (QUrl::fromLocalFile(QFileInfo(location).absoluteFilePath()).toString(QUrl::FullyEncoded)
               + QStringLiteral("?immutable=1")).toUtf8();
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    }
    if (sqlite3_open_v2(uri.constData(), &c->db, flags, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(c->db));
        throw OracleError(12154, QStringLiteral("ORA-12154: could not open the database %1: %2")
                                     .arg(memory ? QStringLiteral("in memory") : location, message));
    }
    if (memory) {
        std::lock_guard guard(registry().mutex);
        ++registry().openByLocation[location];
    }
    return c;
}

std::unique_ptr<Connection> takeKeptConnection(const QByteArray& image)
{
    std::unique_ptr<Connection> c;
    {
        std::lock_guard guard(registry().mutex);
        if (registry().kept.empty())
            return nullptr;
        c = std::move(registry().kept.back());
        registry().kept.pop_back();
        ++registry().openByLocation[c->location];
    }
    // No other connection shares the database and this one holds no lock: the file can be rewritten.
    // SQLite drops its cached pages when it finds the 16 bytes from the file's change counter on
    // changed; the schema cookie is the image's again, so the parsed schema stays (a different
    // one is parsed anew). An image of other rows may carry the same bytes there as the file
    // had: its change counter is then moved on, as a commit would.
    constexpr int VersionsAt = 24, ValidForAt = 92;
    char before[16] = {};
    sqlite3_file* file = nullptr;
    sqlite3_file_control(c->db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    bool written = file && image.size() >= 100
                   && file->pMethods->xRead(file, before, sizeof before, VersionsAt) == SQLITE_OK
                   && file->pMethods->xWrite(file, image.constData(), int(image.size()), 0) == SQLITE_OK
                   && file->pMethods->xTruncate(file, image.size()) == SQLITE_OK;
    if (written && std::memcmp(before, image.constData() + VersionsAt, sizeof before) == 0) {
        const quint32 counter = qToBigEndian(qFromBigEndian<quint32>(image.constData() + VersionsAt) + 1);
        written = file->pMethods->xWrite(file, &counter, 4, VersionsAt) == SQLITE_OK
                  && file->pMethods->xWrite(file, &counter, 4, ValidForAt) == SQLITE_OK;
    }
    if (!written) {
        releaseConnection(std::move(c), false);   // closed, and no longer counted as open
        return nullptr;
    }
    return c;
}

void releaseConnection(std::unique_ptr<Connection> c, bool schemaUnchanged)
{
    if (!c->memory)
        return;
    std::lock_guard guard(registry().mutex);
    Registry& r = registry();
    const int stillOpen = --r.openByLocation[c->location];
    if (stillOpen == 0)
        r.openByLocation.remove(c->location);
    const bool reusable = schemaUnchanged && stillOpen == 0 && c->mainSchemaVersion >= 0 && c->links.isEmpty()
                          && sqlite3_get_autocommit(c->db) && !sqlite3_next_stmt(c->db, nullptr);
    if (reusable && r.kept.size() < KeptConnections) {
        c->session = nullptr;
        r.kept.push_back(std::move(c));
    }
}

} // namespace server
