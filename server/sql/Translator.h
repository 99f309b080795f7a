#pragma once
// Turns one Oracle statement into what SQLite runs, once per distinct text.
#include "server/Session.h"
#include "server/sql/Catalog.h"

#include <QHash>
#include <memory>

namespace server::sql {

enum class StatementKind { Query, Insert, Update, Delete, Merge, Ddl, Block, Commit, Rollback,
                           LockTable, SetRole, Other };

struct Translation {
    StatementKind kind = StatementKind::Other;
    QString original;
    QStringList sqlite;                 // SQLite statements to run in order (none for a block)
    QStringList parameters;             // Oracle bind names, upper case, order of first appearance
    QStringList sqliteParameters;       // the matching SQLite names (":NAME" in sqlite text)
    std::vector<ColumnInfo> columns;    // result columns of a query, Oracle names and types
    bool takesWriteLock = false;        // LOCK TABLE ... IN EXCLUSIVE MODE, SELECT ... FOR UPDATE
    bool changesCatalog = false;        // DDL: the catalog must be reloaded afterwards
};

class Translator {
public:
    explicit Translator(const Catalog& catalog);
    // Throws server::OracleError naming the offending token for what it cannot translate.
    std::shared_ptr<const Translation> translate(const QString& oracleSql);
    void clearCache();

private:
    const Catalog& catalog_;
    quint64 catalogVersion_ = 0;
    QHash<QString, std::shared_ptr<const Translation>> cache_;
};

} // namespace server::sql
