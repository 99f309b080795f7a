/*
 * Reads the names, columns, unique keys, sequences and links of a SQLite database into hash
 * tables, and answers lookups by Oracle name from them without touching the database again. The
 * reads go through one row helper, which decides which SQLite errors count as "no rows" and which
 * are raised. A full load fills a separate catalog inside one read transaction and swaps it in at
 * the end, so a failure leaves the old content. Keys are stored in upper case, and lookups raise
 * their arguments to upper case to match. The version number grows with each change.
 */
#include "server/sql/Catalog.h"

#include <QStringBuilder>

#include <sqlite3.h>

namespace server::sql {

namespace {

// SQLite owns the returned buffer and may reuse it at the next step, so the text is copied into a
// QString. SQL NULL becomes a null QString.
QString columnText(sqlite3_stmt* stmt, int i)
{
    const auto* p = reinterpret_cast<const char16_t*>(sqlite3_column_text16(stmt, i));
    return p ? QString::fromUtf16(p) : QString();
}

// A read of the dictionary that failed raises the engine's error for it (the file busy past the
// wait of its busy handler: ORA-00054). The caller keeps the catalog it had: a partial one would
// answer "does not exist" for objects that exist.
[[noreturn]] void dictionaryReadFailed(sqlite3* db, int rc, const Catalog::ReadFailure& fail)
{
    // `fail` is expected to throw; if it is empty or returns, the general errors below are raised
    // instead.
    if (fail)
        fail(rc);
    // The low byte is the primary code, so extended codes are caught too: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw OracleError(54, QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"));
    throw OracleError(604, QStringLiteral("ORA-00604: error occurred at recursive SQL level 1: %1")
                               .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// What a read of the dictionary may meet without failing.
enum class Tolerate {
    MissingTable,   // a bookkeeping table not created yet: no rows
    BrokenView,     // the columns of a view whose tables are gone: no rows (the view fails when used)
};

// Runs a query and hands each row to `row`.
template <typename F>
void forEachRow(sqlite3* db, const Catalog::ReadFailure& fail, const char* sql, F&& row, const QString& arg = QString(),
                Tolerate tolerate = Tolerate::MissingTable)
{
    // Only the general SQLITE_ERROR can be tolerated; a busy or damaged file is raised in both
    // modes. The test reads the connection's last message, so it has to run before another call on
    // the connection replaces it.
    const auto tolerated = [&](int rc) {
        if ((rc & 0xff) != SQLITE_ERROR)
            return false;
        return tolerate == Tolerate::BrokenView || qstrncmp(sqlite3_errmsg(db), "no such table", 13) == 0;
    };
    sqlite3_stmt* stmt = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); rc != SQLITE_OK) {
        // After a failed prepare the statement is null, and finalizing null does nothing.
        sqlite3_finalize(stmt);
        if (tolerated(rc))
            return;
        dictionaryReadFailed(db, rc, fail);
    }
    // A null argument means the query has no parameter. The length is in bytes, two for each
    // UTF-16 unit, so a name of 10 units binds 20 bytes.
    if (!arg.isNull())
        sqlite3_bind_text16(stmt, 1, arg.utf16(), int(arg.size() * 2), SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    try {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
    } catch (...) {
        // The callback may throw. Without this the statement would stay open, leak, and keep its
        // read of the file alive.
        sqlite3_finalize(stmt);
        throw;
    }
    if (rc != SQLITE_DONE && !tolerated(rc)) {
        // The error as the step left it: finalizing keeps the connection's error code and text.
        sqlite3_finalize(stmt);
        dictionaryReadFailed(db, rc, fail);
    }
    sqlite3_finalize(stmt);
}

// The reads of one load see one state of the file: another session's DDL lands before or after.
class ReadTransaction {
public:
    // SQLite has no nested BEGIN, so a transaction is started only when the connection is in
    // autocommit mode; otherwise the reads join the caller's. If BEGIN fails, the constructor
    // throws and the destructor does not run.
    ReadTransaction(sqlite3* db, const Catalog::ReadFailure& fail) : db_(db), own_(sqlite3_get_autocommit(db) != 0)
    {
        if (own_)
            if (const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
                dictionaryReadFailed(db_, rc, fail);
    }
    ~ReadTransaction()
    {
        // Some errors make SQLite roll back by itself. Autocommit is then on again and there is
        // nothing left to commit.
        if (own_ && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);   // it wrote nothing: only its lock goes
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
private:
    sqlite3* db_;
    bool own_;
};

} // namespace

ColumnInfo columnInfoFromDeclaredType(const QString& declaredType)
{
    ColumnInfo info;
    const QString decl = declaredType.trimmed().toUpper();
    // The type splits at the first parenthesis: "TIMESTAMP(6) WITH TIME ZONE" has the base
    // "TIMESTAMP". The rest of the text after the closing parenthesis is dropped.
    const int paren = int(decl.indexOf(QLatin1Char('(')));
    const QString base = (paren < 0 ? decl : decl.left(paren)).trimmed();
    int first = 0;
    int second = 0;
    if (paren >= 0) {
        const QString inner = decl.mid(paren + 1).section(QLatin1Char(')'), 0, 0);
        // Cutting at the space drops a length unit: "VARCHAR2(60 CHAR)" gives 60. Text that is no
        // number gives 0, as the "*" of "NUMBER(*,2)" does.
        first = inner.section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt();
        second = inner.section(QLatin1Char(','), 1, 1).trimmed().toInt();
    }
    if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR")
        || base == QLatin1String("NVARCHAR2") || base == QLatin1String("NCHAR") || base == QLatin1String("TEXT")) {
        info.type = OracleType::Varchar2;
        info.size = first;
        if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")) {
            info.blankPadded = true;
            info.size = paren < 0 ? 1 : first;   // CHAR alone is CHAR(1)
        }
    } else if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")
               || base == QLatin1String("FLOAT") || base == QLatin1String("REAL") || base == QLatin1String("DOUBLE")
               || base == QLatin1String("DOUBLE PRECISION")) {
        info.type = OracleType::Number;
        info.precision = first;
        info.scale = second;
    } else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("SMALLINT")) {
        info.type = OracleType::Number;
        info.precision = 38;
    } else if (base == QLatin1String("DATE") || base.startsWith(QLatin1String("TIMESTAMP"))) {
        // Without a precision the suffix stays in the base, as in "TIMESTAMP WITH TIME ZONE",
        // hence the test on the start of the name.
        info.type = OracleType::Date;
    } else if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB") || base == QLatin1String("LONG")) {
        info.type = OracleType::Clob;
    } else if (base == QLatin1String("BLOB") || base == QLatin1String("RAW") || base == QLatin1String("LONG RAW")) {
        info.type = OracleType::Blob;
    }
    // A type that matched no branch, or an empty one, comes back with the defaults of ColumnInfo.
    return info;
}

const CatalogColumn* CatalogTable::column(const QString& name) const
{
    for (const CatalogColumn& c : columns)   // names of two lengths never match in any case
        if (c.name.size() == name.size() && c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    // The pointer returned above points into `columns` and lasts as long as that vector is
    // unchanged.
    return nullptr;
}

const QStringList& Catalog::schemas()
{
    static const QStringList all = {
        QStringLiteral("NORIX"),     QStringLiteral("NORIX_FIN"), QStringLiteral("NORIX_MAT"),
        QStringLiteral("NORIX_VEN"), QStringLiteral("NORIX_FIS"), QStringLiteral("NORIX_NFE"),
        QStringLiteral("NORIX_PEC"), QStringLiteral("NORIX_PDV"), QStringLiteral("NORIX_GER"),
        QStringLiteral("NORIX_RH"),  QStringLiteral("NORIX_PCP"), QStringLiteral("NORIX_FRO"),
        QStringLiteral("NORIX_AGR"), QStringLiteral("NORIX_ACAD"), QStringLiteral("NORIX_MAN"),
        QStringLiteral("NORIX_COOP")};
    return all;
}

bool Catalog::isSchema(const QString& name)
{
    return schemas().contains(name, Qt::CaseInsensitive);
}

// Replaces the whole content, so pointers handed out earlier by findTable() and tables() must not
// be used after a successful load.
void Catalog::load(sqlite3* db, const ReadFailure& fail)
{
    Catalog fresh;
    {
        // The inner block ends the transaction before the new content is taken over.
        const ReadTransaction reading(db, fail);
        fresh.read(db, fail);
    }
    // A new catalog counts from 0, so the old count is carried on: 7 becomes 8, and a cache that
    // noted 7 sees the change.
    fresh.version_ = version_ + 1;
    *this = std::move(fresh);
}

void Catalog::read(sqlite3* db, const ReadFailure& fail)
{

    // The session tables, the object list and the view types are gathered first, because building
    // each table below needs all three.
    QSet<QString> sessionTables;
    forEachRow(db, fail, "SELECT NAME FROM \"SYS.SESSION_TABLES\"",
               [&](sqlite3_stmt* s) { sessionTables.insert(upperName(columnText(s, 0))); });

    // Objects are collected before their columns are read, so the listing statement is finished
    // when the queries on single tables begin.
    struct Found { QString name; bool view; bool temp; };
    std::vector<Found> found;
    forEachRow(db, fail, "SELECT name, type = 'view', 0 FROM sqlite_schema WHERE type IN ('table', 'view') "
                   "UNION ALL SELECT name, type = 'view', 1 FROM sqlite_temp_schema WHERE type IN ('table', 'view')",
               [&](sqlite3_stmt* s) {
                   found.push_back({columnText(s, 0), sqlite3_column_int(s, 1) != 0, sqlite3_column_int(s, 2) != 0});
               });

    // Oracle types of view columns that SQLite cannot tell (computed ones).
    QHash<QString, QHash<QString, QString>> viewTypes;
    forEachRow(db, fail, "SELECT VIEW_NAME, NAME, TYPE FROM \"SYS.VIEW_COLUMNS\"", [&](sqlite3_stmt* s) {
        viewTypes[upperName(columnText(s, 0))].insert(columnText(s, 1), columnText(s, 2));
    });

    for (const Found& f : found) {
        const int dot = int(f.name.indexOf(QLatin1Char('.')));
        // "NORIX_MAT.NOTA_DEVOLUCAO" has its dot at 9: the 9 characters before it are the schema,
        // and those from 10 on are the name. The first dot decides, so a later one stays in the
        // name.
        if (dot <= 0)
            continue;   // SQLite's own tables and anything not named "SCHEMA.NAME"
        CatalogTable table;
        table.sqliteName = f.name;
        table.schema = f.name.left(dot).toUpper();
        table.name = f.name.mid(dot + 1).toUpper();
        table.isView = f.view;
        table.sessionPrivate = f.temp || sessionTables.contains(upperName(f.name));
        const auto& types = viewTypes.value(upperName(f.name));
        const char* pragma = f.temp ? "SELECT name, type, \"notnull\" FROM pragma_table_info(?1, 'temp') ORDER BY cid"
                                    : "SELECT name, type, \"notnull\" FROM pragma_table_info(?1, 'main') ORDER BY cid";
        forEachRow(db, fail, pragma, [&](sqlite3_stmt* s) {
            CatalogColumn column;
            column.name = columnText(s, 0);
            // A type recorded for a view column wins over the one SQLite reports. The column name
            // has to match in exact case here.
            const QString declared = types.contains(column.name) ? types.value(column.name) : columnText(s, 1);
            column.info = columnInfoFromDeclaredType(declared);
            column.info.name = column.name;
            column.notNull = sqlite3_column_int(s, 2) != 0;
            table.columns.push_back(std::move(column));
        }, f.name, f.view ? Tolerate::BrokenView : Tolerate::MissingTable);
        // A temporary table shadows a permanent one of the same name, as SQLite resolves it.
        const QString key = upperName(f.name);
        // This holds in whichever order the two are listed: a temporary table replaces the entry,
        // a permanent one never does.
        if (f.temp || !tables_.contains(key)) {
            // The owner is recorded only the first time, since a schema listed twice would look
            // like two owners to findTable(). It is read before the table is moved away.
            if (!tables_.contains(key))
                schemasByName_[table.name].append(table.schema);
            tables_.insert(key, std::move(table));
        }
    }

    // Unique keys, one row per key column in key order: of the shared tables, and of the
    // session-private ones as this connection has them.
    QString lastIndex;
    // The sort puts the columns of an index side by side in key order, which the grouping below
    // relies on. Partial indexes are left out, among them the WITH NULLS companions.
    forEachRow(db, fail, "SELECT m.name, il.name, ii.name, 0, ii.seqno FROM sqlite_schema m, pragma_index_list(m.name, 'main') il, "
                   "pragma_index_info(il.name, 'main') ii WHERE m.type = 'table' AND il.\"unique\" AND il.partial = 0 "
                   "UNION ALL SELECT m.name, il.name, ii.name, 1, ii.seqno FROM sqlite_temp_schema m, "
                   "pragma_index_list(m.name, 'temp') il, pragma_index_info(il.name, 'temp') ii "
                   "WHERE m.type = 'table' AND il.\"unique\" AND il.partial = 0 ORDER BY 1, 2, 5",
               [&](sqlite3_stmt* s) {
                   auto it = tables_.find(upperName(columnText(s, 0)));
                   // When a temporary table shadows a permanent one, the entry describes the
                   // temporary one, and key rows of the other are skipped here.
                   if (it == tables_.end() || it->sessionPrivate != (sqlite3_column_int(s, 3) != 0))
                       return;
                   const QString index = columnText(s, 1);
                   // A new index name opens a new key. An index on (A, B) gives two rows: the
                   // first opens the list with A, the second appends B.
                   if (index != lastIndex || it->uniqueKeys.empty())
                       it->uniqueKeys.emplace_back();
                   lastIndex = index;
                   it->uniqueKeys.back().append(upperName(columnText(s, 2)));
               });

    readSequences(db, fail);
    // Links are recognised by the "@" that linkSchema() puts in front; dropping it turns "@MASTER"
    // back into "MASTER".
    forEachRow(db, fail, "SELECT name FROM pragma_database_list WHERE name LIKE '@%'",
               [&](sqlite3_stmt* s) { links_.insert(upperName(columnText(s, 0).mid(1))); });
}

QString Catalog::linkSchema(const QString& link)
{
    return QLatin1Char('@') + upperName(link);
}

// The set is read aside and then moved in, so a failed read keeps the old sequences. One statement
// sees one state of the file, so no transaction is needed.
void Catalog::loadSequences(sqlite3* db, const ReadFailure& fail)
{
    Catalog fresh;
    fresh.readSequences(db, fail);
    sequences_ = std::move(fresh.sequences_);
    ++version_;
}

void Catalog::readSequences(sqlite3* db, const ReadFailure& fail)
{
    // Adds to the set without clearing it; both callers start from an empty catalog.
    forEachRow(db, fail, "SELECT NAME FROM \"SYS.SEQUENCES\"",
               [&](sqlite3_stmt* s) { sequences_.insert(upperName(columnText(s, 0))); });
}

bool Catalog::hasLink(const QString& link) const
{
    return links_.contains(upperName(link));
}

void Catalog::addLink(const QString& link)
{
    links_.insert(upperName(link));
    ++version_;
}

const CatalogTable* Catalog::findTable(const QString& schema, const QString& name) const
{
    const QString upper = upperName(name);
    if (!schema.isEmpty()) {
        // The key is built as read() stores it, schema and name in upper case joined by a dot.
        auto it = tables_.constFind(QString(upperName(schema) % QLatin1Char('.') % upper));
        return it == tables_.constEnd() ? nullptr : &*it;
    }
    // Without a schema, a name owned by NORIX_FIN and NORIX_MAT but not by NORIX is ambiguous and
    // gives null, as an unknown name does.
    const QStringList owners = schemasByName_.value(upper);
    if (owners.contains(QLatin1String("NORIX")))
        return findTable(QStringLiteral("NORIX"), upper);
    if (owners.size() == 1)
        return findTable(owners.first(), upper);
    return nullptr;
}

bool Catalog::hasSequence(const QString& qualifiedName) const
{
    return sequences_.contains(upperName(qualifiedName));
}

QString Catalog::findSequence(const QString& schema, const QString& name) const
{
    const QString upper = upperName(name);
    if (!schema.isEmpty()) {
        const QString q = upperName(schema) + QLatin1Char('.') + upper;
        return sequences_.contains(q) ? q : QString();
    }
    if (sequences_.contains(QLatin1String("NORIX.") + upper))
        return QLatin1String("NORIX.") + upper;
    // No sequence in NORIX has the name, so the others are scanned. A second match makes it
    // ambiguous and gives an empty result, whatever the order of the set.
    QString only;
    for (const QString& q : sequences_) {
        if (q.section(QLatin1Char('.'), 1) == upper) {
            if (!only.isEmpty())
                return QString();
            only = q;
        }
    }
    return only;
}

QStringList Catalog::sessionPrivateDdl(sqlite3* db, const ReadFailure& fail)
{
    QStringList ddl;
    // If the bookkeeping table does not exist yet, the list is empty.
    forEachRow(db, fail, "SELECT DDL FROM \"SYS.SESSION_TABLES\" ORDER BY NAME",
               [&](sqlite3_stmt* s) { ddl.append(columnText(s, 0)); });
    return ddl;
}

std::vector<const CatalogTable*> Catalog::tables() const
{
    // The order is that of the hash and means nothing; a caller that needs a stable order has to
    // sort.
    std::vector<const CatalogTable*> all;
    all.reserve(tables_.size());
    for (const CatalogTable& t : tables_)
        all.push_back(&t);
    return all;
}

} // namespace server::sql
