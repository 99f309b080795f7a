#pragma once
// What the engine knows of the database's objects: Oracle schemas, tables with their Oracle column
// types, sequences and session-private tables. A table NORIX_MAT.NOTA_DEVOLUCAO lives in SQLite as
// the quoted name "NORIX_MAT.NOTA_DEVOLUCAO"; its columns keep their Oracle declared types
// ("VARCHAR2(60)", "NUMBER(15,2)", "DATE") so the catalog can read them back.
//
// Bookkeeping tables of the engine, in schema SYS (created by the translated DDL when missing):
// - "SYS.SEQUENCES"(NAME TEXT PRIMARY KEY, NEXT_VALUE NUMBER, INCREMENT_BY NUMBER): one row per
//   sequence, NAME qualified and upper case ("NORIX_MAT.SQ_NOTA"); ORA_NEXTVAL/ORA_CURRVAL use it.
// - "SYS.SESSION_TABLES"(NAME TEXT PRIMARY KEY, DDL TEXT): the global temporary tables. They live in
//   SQLite's temp schema of the connection that created them; DDL holds the SQLite "CREATE TEMP
//   TABLE ..." text, which every new session runs once (sessionPrivateDdl() lists them).
// - "SYS.VIEW_COLUMNS"(VIEW_NAME TEXT, POSITION INTEGER, NAME TEXT, TYPE TEXT): the Oracle names and
//   types of a view's columns, which SQLite cannot tell for computed ones.
#include "server/Session.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

struct sqlite3;

namespace server::sql {

inline constexpr const char* SequencesTable = "SYS.SEQUENCES";
inline constexpr const char* SessionTablesTable = "SYS.SESSION_TABLES";
inline constexpr const char* ViewColumnsTable = "SYS.VIEW_COLUMNS";
inline constexpr const char* CreateSessionTablesTable =
    "CREATE TABLE IF NOT EXISTS \"SYS.SESSION_TABLES\" (NAME TEXT PRIMARY KEY, DDL TEXT)";
inline constexpr const char* CreateViewColumnsTable =
    "CREATE TABLE IF NOT EXISTS \"SYS.VIEW_COLUMNS\" (VIEW_NAME TEXT, POSITION INTEGER, NAME TEXT, TYPE TEXT, "
    "PRIMARY KEY (VIEW_NAME, POSITION))";

// A unique key of several columns has a second, partial index beside its own: "<index or
// constraint> WITH NULLS", or "<table>(<columns>) WITH NULLS" for an unnamed constraint. It holds
// the rows whose key has some but not all columns NULL, each NULL as a value: Oracle exempts only
// rows whose key columns are all NULL, where SQLite's index exempts any row with a NULL in its key.
inline constexpr const char* NullKeysIndexSuffix = " WITH NULLS";

// "NUMBER(15,2)" -> Number, precision 15, scale 2; "VARCHAR2(60)" -> Varchar2, size 60; "DATE" ...
ColumnInfo columnInfoFromDeclaredType(const QString& declaredType);

// `name` in upper case. Names are nearly always ASCII capitals already: those are handed back as
// they are, without the Unicode case tables.
inline QString upperName(const QString& name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || u >= 0x80)
            return name.toUpper();
    }
    return name;
}

struct CatalogColumn {
    QString name;               // upper case
    ColumnInfo info;            // name, Oracle type, size, precision, scale
    bool notNull = false;
};

struct CatalogTable {
    QString schema;             // "NORIX_MAT"
    QString name;               // "NOTA_DEVOLUCAO"
    QString sqliteName;         // "NORIX_MAT.NOTA_DEVOLUCAO" (to be quoted in SQLite text)
    bool sessionPrivate = false;// a global temporary table: each session sees only its own rows
    bool isView = false;
    std::vector<CatalogColumn> columns;
    std::vector<QStringList> uniqueKeys;   // columns of the primary key and each unique index
    const CatalogColumn* column(const QString& name) const;  // any case
};

class Catalog {
public:
    static const QStringList& schemas();               // the 16 schemas of the system
    static bool isSchema(const QString& name);         // any case

    // Raises the engine's error for a failed read of the database (given SQLite's code).
    using ReadFailure = std::function<void(int rc)>;
    // (Re)reads everything from the database, in one read of the file. A read that fails (the file
    // busy past the wait of the busy handler, say) raises through `fail` (without it, ORA-00054 or
    // ORA-00604) and leaves the catalog as it was: never a part of it.
    void load(sqlite3* db, const ReadFailure& fail = {});
    // Reads only the sequences again: creating or dropping one changes no table.
    void loadSequences(sqlite3* db, const ReadFailure& fail = {});
    // A table or view by schema and name (any case). Without a schema, the name is looked up in
    // NORIX first and then in the only schema that has it.
    const CatalogTable* findTable(const QString& schema, const QString& name) const;
    bool hasSequence(const QString& qualifiedName) const;
    // The qualified name of a sequence written with or without its schema (NORIX first), or empty.
    QString findSequence(const QString& schema, const QString& name) const;
    // "CREATE TEMP TABLE ..." statements that a new session runs to get its session-private tables.
    static QStringList sessionPrivateDdl(sqlite3* db, const ReadFailure& fail = {});
    std::vector<const CatalogTable*> tables() const;
    // Database links: another database attached to the connection under the SQLite schema name
    // linkSchema(link) ("@MASTER"). Its tables are taken to be those this catalog lists.
    static QString linkSchema(const QString& link);
    bool hasLink(const QString& link) const;           // any case
    void addLink(const QString& link);
    quint64 version() const { return version_; }       // bumped by each load, so caches can tell

private:
    void read(sqlite3* db, const ReadFailure& fail);
    void readSequences(sqlite3* db, const ReadFailure& fail);
    QHash<QString, CatalogTable> tables_;              // by sqliteName in upper case
    QSet<QString> sequences_;
    QHash<QString, QStringList> schemasByName_;         // table name -> schemas that have it
    QSet<QString> links_;                               // upper case
    quint64 version_ = 0;
};

} // namespace server::sql
