#pragma once
// A database session of the embedded engine: it runs the Oracle SQL and PL/SQL that the system sends.
#include "server/Nls.h"
#include "server/OracleTypes.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace server {

class Catalog;
class Engine;
class StatementRow;
struct Connection;

enum class BindDirection { In, Out, InOut };

// The variables a SQL statement of a PL/SQL block may name: NAME, or RECORD.FIELD for the record of
// a cursor loop (upper case as the tokenizer gives them), each with the bind that carries its value.
using BlockVariables = QHash<QString, QString>;

struct ColumnInfo {
    QString name;      // as Oracle would name it: unquoted names upper-cased, quoted ones as written
    OracleType type = OracleType::Unknown;
    int size = 0;      // VARCHAR2 length, 0 when unknown
    int precision = 0; // NUMBER(p,s), 0 when unknown
    int scale = 0;
    bool blankPadded = false;   // CHAR(n): Oracle stores values padded with blanks to n
};

// Receives rows read in bulk, column by column, in the kinds the engine stores: a cursor hands
// its values over without building a QVariant for each. Text arrives as UTF-8 and blob bytes as
// they are stored; both stay valid only during the call.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void null(int column) = 0;
    virtual void integer(int column, qint64 value) = 0;
    virtual void real(int column, double value) = 0;       // a date is a real day number
    virtual void text(int column, const char* utf8, int size) = 0;
    virtual void blob(int column, const char* data, int size) = 0;
    virtual void value(int column, const QVariant& value) = 0;   // from cursors that hold QVariants
    virtual void endRow() = 0;
    // A whole row of a query's statement, from cursors that read one: a sink that knows the
    // reader's type (server/StatementRow.h) reads the columns it wants itself, in any order,
    // without a virtual call per value. By default, each column in order, then endRow().
    virtual void row(const StatementRow& row, int columnCount);
};

// One statement prepared on a session: a query, a DML statement, DDL or an anonymous block.
// Binds are by name (upper-cased, without the colon; positional ":1" is named "1").
class Cursor {
public:
    virtual ~Cursor() = default;

    virtual QStringList parameterNames() const = 0;   // distinct, in order of first appearance
    virtual void bind(const QString& name, const QVariant& value,
                      BindDirection direction = BindDirection::In,
                      OracleType type = OracleType::Unknown) = 0;
    virtual void clearBindings() = 0;

    // Runs the statement. A query is then positioned before its first row.
    virtual void execute() = 0;
    virtual bool next() = 0;                           // false after the last row
    virtual int columnCount() const = 0;
    virtual const ColumnInfo& column(int index) const = 0;
    virtual QVariant value(int index) const = 0;       // of the current row
    // Reads up to `maxRows` rows into `sink`, each as its columns in order and then endRow();
    // returns how many were read, fewer than asked once the result is done.
    virtual int fetch(RowSink& sink, int maxRows);
    virtual long long rowsAffected() const = 0;
    virtual QVariant outValue(const QString& name) const = 0;  // OUT/IN OUT binds after a block
    virtual bool isQuery() const = 0;
};

class Session {
public:
    // A fresh database holding the whole schema (cheap: copied from an image built once per process).
    static std::unique_ptr<Session> openMemory(const QString& user = QStringLiteral("NORIX_DEMO"));
    // Database links as names and the files behind them.
    using Links = QList<std::pair<QString, QString>>;
    // A database file; created with the whole schema when it does not exist. It reaches the
    // database links that the settings name (NORIX_DBLINK_<LINK> holds the file of link LINK)
    // and `links` besides (see attachLink()).
    static std::unique_ptr<Session> openFile(const QString& path,
                                             const QString& user = QStringLiteral("NORIX_DEMO"),
                                             const Links& links = {});
    // Statements in SQLite's own terms (tables named "SCHEMA.TABLE", binds ?1, ?2 ...): they take
    // no Oracle translation, which would first read the whole catalog.
    using SqliteStatements = QList<std::pair<QString, QVariantList>>;
    // Creates the database file `path` holding `image` (a databaseImage()) with this installation's
    // users and the changes `own` makes, unless it exists. It appears whole or not at all: of
    // several processes creating one file, one writes it and the others find that complete file.
    // A file that links will join to others (attachLink) keeps a rollback journal from the start;
    // any other runs in write-ahead mode. True when this call created it.
    static bool createFile(const QString& path, const QByteArray& image, bool linked = false,
                           const SqliteStatements& own = {});
    ~Session();

    // A second session on the same database, as a second login would give (own transaction,
    // own session-private tables and package state).
    std::unique_ptr<Session> openSibling(const QString& user = QString()) const;

    // Database link `link` (any case) to the database file at `path`, which must exist and hold
    // the same schema: `table@LINK`, `seq.NEXTVAL@LINK` and `package.routine@LINK(...)` reach it,
    // and a name through a link not attached raises ORA-02019. The file is attached to this
    // session's connection, so one transaction spans both databases: a failure or a ROLLBACK
    // undoes the work on both sides, and a COMMIT reaches both or neither, a crash in its middle
    // included. For that both files leave write-ahead mode for a rollback journal (a writer's
    // commit then waits for the readers of the file in hand); when another program holds one in
    // write-ahead mode, a commit that writes it and another file is refused with ORA-02055.
    // Refused inside a transaction; a sibling session reaches the same links.
    void attachLink(const QString& link, const QString& path);

    std::unique_ptr<Cursor> prepare(const QString& sql);
    // A SQL statement of a PL/SQL block: a name that no column of the statement resolves is the
    // block's variable of that name, as Oracle resolves the names of a block's SQL.
    std::unique_ptr<Cursor> prepare(const QString& sql, const BlockVariables& variables);
    // Convenience: prepare, bind in order of parameterNames(), execute.
    void execute(const QString& sql, const QVariantList& binds = {});
    QVariant selectValue(const QString& sql, const QVariantList& binds = {});

    void commit();
    void rollback();
    bool inTransaction() const;
    // The database file could be opened for reading only (a write-protected file or disk): queries
    // run, and every write is refused with ORA-16000.
    bool readOnly() const;

    QString user() const;
    int userId() const;

    // The server's clock (SYSDATE), apart from the workstation's so that clock rules can be tested.
    void setClockOffsetDays(double days);
    double now() const;                               // day number

    // Package state kept per session (NORIX.PKG_NORIX's current company, NLS settings, ...).
    // A stand-in running behind a link keeps that side's own, under "key@LINK".
    QVariant packageState(const QString& key) const;
    void setPackageState(const QString& key, const QVariant& value);

    // The session's NLS settings (NORIX.SET_NLS_PARAMETERS), read by the conversion functions.
    NlsSettings& nls() const;

    // The database's committed contents as an SQLite file image, for createFile(). It holds no
    // users: an image may be kept aside, and no password goes with it.
    QByteArray databaseImage() const;

    sqlite3* handle() const;
    Engine& engine() const;

private:
    Session();
    // `image`: a memory database starts as it (a file's is on the disk already); with
    // `imageCatalog` the session takes the schema image's catalog, else it reads its own when needed.
    static std::unique_ptr<Session> open(const QString& location, bool memory, const QString& user,
                                         const QByteArray* image, bool imageCatalog = true);
    static std::unique_ptr<Session> openBlank();   // no schema: for building the schema image
    // Hands the committed contents, as an SQLite file image, to `take` piece by piece in order
    // (`total`: the whole image's size); false when `take` refused a piece.
    using ImagePieces = std::function<bool(const char* piece, qsizetype size, qsizetype total)>;
    bool readCommittedImage(const ImagePieces& take) const;
    Connection& connection() const;   // for the engine
    struct Private;
    std::unique_ptr<Private> d;
    friend class Engine;
};

} // namespace server
