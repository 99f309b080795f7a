#pragma once
// The machinery behind one Session: the SQLite connection's catalog and translator, the compiled
// blocks, statement-level atomicity and the mapping of SQLite failures to Oracle's errors.
// Only the engine knows that the database is SQLite.
#include "server/LruCache.h"
#include "server/Nls.h"
#include "server/Session.h"
#include "server/sql/Catalog.h"
#include "server/sql/Translator.h"

#include <QHash>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

namespace server {

namespace plsql { class Program; }

// Values across the SQLite boundary: NULL <-> invalid QVariant, '' binds as NULL (Oracle has no
// empty text), dates as day numbers.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
QVariant columnValue(sqlite3_stmt* stmt, int index, OracleType type = OracleType::Unknown);
// The same value handed to a sink in the kind SQLite stores it, without a QVariant.
void readColumn(sqlite3_stmt* stmt, int index, OracleType type, RowSink& sink);
QVariant argumentValue(sqlite3_value* value);
void setResult(sqlite3_context* ctx, const QVariant& value);

class Engine {
public:
    explicit Engine(Session& session);
    ~Engine();

    Session& session() const { return session_; }
    sql::Catalog& catalog();                // loaded on demand after DDL
    sql::Translator& translator();
    NlsSettings& nls() { return session_.nls(); }

    // What a statement text is: a block for the interpreter or SQL for the translator. The most
    // recently used are kept, as many as the setting NORIX_STATEMENT_CACHE says (1000 when not
    // set); a cursor keeps its own statement when the cache lets it go.
    struct Statement {
        std::shared_ptr<const sql::Translation> translation;   // SQL
        std::shared_ptr<const plsql::Program> program;         // anonymous block
        QStringList parameters;
    };
    // `variables`: those of the PL/SQL block a SQL statement belongs to (Session::prepare).
    Statement statement(const QString& text, const BlockVariables& variables = BlockVariables());
    static qsizetype statementCacheCapacity();

    // Runs `work` as one statement of the Oracle transaction: a transaction is begun on the first
    // write, and a failure undoes this statement only.
    void runWrite(const std::function<void()>& work);
    // The same for a statement that SQLite undoes whole by itself when it fails (see
    // Translation::writesOneRowWhole): no savepoint of its own.
    void runWholeWrite(const std::function<void()>& work);
    // A block: on failure its work is undone (back to where it began, or to its last COMMIT).
    void runBlock(const std::function<void()>& work);
    // LOCK TABLE ... IN EXCLUSIVE MODE, SELECT ... FOR UPDATE: the write lock until the end of the
    // transaction.
    void takeWriteLock();
    void beginTransaction();
    void commit();
    void rollback();
    // Savepoints of the program's own nested work (`name` a plain identifier). savepoint() begins
    // the transaction first, so that a savepoint never stands for the transaction itself;
    // rollbackTo() undoes the work since it, keeping the sequence numbers taken, and keeps it;
    // release() forgets it and what it held stays pending. Both raise ORA-01086 once a COMMIT or
    // ROLLBACK has ended the transaction that held it.
    void savepoint(const QString& name);
    void rollbackTo(const QString& name);
    void release(const QString& name);
    // DDL commits the open transaction first and is its own transaction, as in Oracle.
    // `sequencesOnly`: it creates or drops a sequence, which leaves every table as it was.
    void runDdl(const std::function<void()>& work, bool sequencesOnly = false);
    void catalogChanged() { catalogDirty_ = true; }

    // An UPDATE whose key SQLite refused row by row, written again whole (Translation::keysAtEnd):
    // every row's new values are read first, then each row is deleted and inserted again with them
    // under its own rowid, so keys are checked against the state the statement ends in, as Oracle
    // checks them. `bind` binds the query of the rows as the statement's cursor binds it. Undone
    // whole when it fails; the rows written.
    long long updateCheckingKeysAtEnd(const sql::Translation::KeysAtEnd& keys,
                                      const std::function<void(sqlite3_stmt*)>& bind);

    // SQLite statements on this connection; a failure raises its Oracle error. `writesMain` tells
    // whether the statement writes the shared database (not only session-private tables).
    sqlite3_stmt* prepareSqlite(const QString& sqliteText, bool* writesMain = nullptr);
    // Prepared statements a finished cursor gave back, taken again by the next cursor of the same
    // text: a window that opens the same query per row prepares it once. Cursors hold the pool
    // weakly, as a cursor may outlive its session.
    class StatementPool;
    std::weak_ptr<StatementPool> statementPool() const { return pool_; }
    // A statement of `sqliteText` from the pool (nullptr when none), with whether it writes main.
    sqlite3_stmt* takePooled(const QString& sqliteText, bool* writesMain);
    // Gives a cursor's statement back (finalized when the pool is gone).
    static void givePooled(const std::weak_ptr<StatementPool>& pool, const QString& sqliteText, sqlite3_stmt* stmt,
                           bool writesMain);
    void execSqlite(const char* sqliteText);
    // Steps once: true on a row, false when done. Raises the Oracle error on failure.
    bool step(sqlite3_stmt* stmt, sql::StatementKind kind = sql::StatementKind::Other);

    // The Oracle error for the connection's last failure; an exception that a stand-in raised inside
    // the statement comes out unchanged.
    [[noreturn]] void raise(int rc, sql::StatementKind kind = sql::StatementKind::Other);
    // ORA-00054 with its cause: the file, and whether this session waited for it in vain or could
    // not wait at all (another session wrote it while this one was still reading it).
    OracleError withBusyCause(OracleError error);
    // Called by SQLite function callbacks: keep the exception to rethrow once the statement fails.
    void keepPendingError(std::exception_ptr error) { pendingError_ = error; }

    // NEXTVAL: the sequence's next number, taken for good: neither ROLLBACK nor the undo of a
    // failed statement gives it back, as Oracle's sequences are not transactional. A sequence
    // behind a link is named "SCHEMA.SEQ@LINK".
    qlonglong nextValue(const QString& sequence);
    // CURRVAL: the value NEXTVAL last gave this session, per sequence.
    std::optional<qlonglong> currentValue(const QString& sequence) const;

    // Database links (Session::attachLink): another database attached to this connection under
    // `link` (upper case), at `location` as SQLite opens it. Refused inside a transaction. Both
    // files are put in rollback-journal mode, so that a transaction across them commits atomically.
    void attachLink(const QString& link, const QString& location);
    // The link the session runs behind now: a stand-in called through a link runs there, and
    // the statements it sends without a link reach that database. Empty: this one.
    const QString& currentLink() const { return link_; }
    class LinkScope {
    public:
        LinkScope(Engine& engine, const QString& link);   // ORA-02019 for a link not attached
        ~LinkScope() { engine_.link_ = saved_; }
        LinkScope(const LinkScope&) = delete;
        LinkScope& operator=(const LinkScope&) = delete;
    private:
        Engine& engine_;
        QString saved_;
    };

    // The schema image: every schema file run on an empty database (see Schema.h).
    static QByteArray buildSchemaImage();
    // That image with this installation's users and role added, whose catalog every database
    // copied from it adopts.
    // The schema image's buffer is reused: reserve ImageRoomForUsers beyond its size to spare a copy.
    static QByteArray imageWithUsers(QByteArray schemaImage);
    static constexpr qsizetype ImageRoomForUsers = 1024 * 1024;   // users and grants take a few pages
    // A database image without the users it holds: an image kept aside holds no password (a new
    // file takes today's, see Session::createFile). Reserve ImageRoomForUsers beyond its size to
    // spare a copy.
    static QByteArray imageWithoutUsers(QByteArray image);
    // A database copied from the image starts with the image's catalog instead of reading its own.
    void adoptImageCatalog();

    // Session-private (global temporary) tables exist per connection: create any this connection lacks.
    void createSessionPrivateTables();
    void clearSessionPrivateRows();
    // PRAGMA schema_version of the shared database and of the connection's own temporary one.
    std::pair<int, int> schemaVersions();

private:
    // Opens `image` on a blank session, in its own buffer, for `change`; the changed image.
    static QByteArray changeImage(QByteArray image, const std::function<void(Session&)>& change);
    void ensureCatalog();
    void keepSequencesTaken();
    enum class SavepointVerb { Set, Release, RollbackTo };
    void runSavepointStatement(SavepointVerb verb, qsizetype depth);
    // The innermost savepoint `name` of the open transaction; raises ORA-01086 when there is none.
    qsizetype openSavepoint(const QString& name) const;
    void noteSchemaChanges();
    static sql::Catalog& imageCatalog();
    // The journal mode of `schema` (lower case) after moving it from write-ahead mode to a
    // rollback journal, which needs the file alone: "wal" while another connection holds it.
    QString useRollbackJournal(const QString& schema);
    QString pragmaText(const QString& pragma);
    void refuseCommitAcrossWriteAheadFiles();

    Session& session_;
    sql::Catalog catalog_;
    std::unique_ptr<sql::Translator> translator_;
    bool catalogDirty_ = true;
    bool buildingImage_ = false;            // the catalog is reloaded only where a statement needs it
    int schemaVersion_ = -1;                // of the shared database when the catalog was read
    LruCache<QString, Statement> statements_{statementCacheCapacity()};
    std::shared_ptr<StatementPool> pool_;
    std::exception_ptr pendingError_;
    QHash<QString, qlonglong> currentValues_;
    // Sequences advanced inside the open transaction and the next value each had then. The
    // transaction holds the write lock since, so nobody else has moved them.
    QHash<QString, qlonglong> sequencesTaken_;
    // The value a sequence had and the one it was given by the update nextValue ran last, as the
    // update's own step function saw them (see nextValue); unset before each.
    std::optional<std::pair<qlonglong, qlonglong>> sequenceStep_;
    QString sequenceBound_;                 // the name the cached update of SYS.SEQUENCES is bound to
    static void stepSequence(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    quint64 transactionEpoch_ = 0;          // bumped by each COMMIT and ROLLBACK
    std::vector<std::pair<QString, quint64>> savepoints_;   // open ones, innermost last, with their epoch
    QString link_;                          // see currentLink()
    // Where the connection's authorizer notes a statement being prepared that writes the shared
    // database; null while no prepare asks. The authorizer stays installed for the engine's life:
    // installing one expires every statement the connection has prepared.
    bool* notedMainWrites_ = nullptr;
    // Files of this connection still in write-ahead mode although a link joins them (another
    // program held them so when the link was attached), by schema name; and whether "main" is a
    // file rather than a memory database.
    QStringList writeAheadFiles_;
    bool mainIsFile_ = false;
    struct Cached;
    std::unique_ptr<Cached> cached_;
};

} // namespace server
