#pragma once
// Turns one Oracle statement into what SQLite runs, once per distinct text.
#include "server/LruCache.h"
#include "server/Session.h"
#include "server/sql/Catalog.h"
#include "server/sql/Tokenizer.h"

#include <QHash>
#include <memory>
#include <optional>

namespace server::sql {

// The type of a bound value where it decides a comparison (bind name -> Number or Date).
using BindTypes = QHash<QString, OracleType>;

// Block variables in a cache key: the same text means another statement with other variables.
QString blockVariablesKey(const BlockVariables& variables);

enum class StatementKind { Query, Insert, Update, Delete, Merge, Ddl, Block, Commit, Rollback,
                           LockTable, SetRole, Other };

struct Translation {
    StatementKind kind = StatementKind::Other;
    QString original;                   // the Oracle text ("SET ROLE" alone for a role: no password)
    // SQLite statements to run in order. None for a block, COMMIT, ROLLBACK, SET ROLE, LOCK TABLE, and
    // for "UPDATE DUAL ..." on a database without NORIX.DUAL: the kind says what the engine does.
    // DDL may bring bookkeeping statements (SYS.SEQUENCES, SYS.SESSION_TABLES, SYS.VIEW_COLUMNS).
    QStringList sqlite;
    QStringList parameters;             // Oracle bind names, upper case, order of first appearance
    QStringList sqliteParameters;       // the matching SQLite names (":NAME" in sqlite text)
    // Result columns of a query, Oracle names and types. A bind selected as a value reports
    // OracleType::Unknown: its type is the bound value's.
    std::vector<ColumnInfo> columns;
    // Binds compared with text: bound to a number or a date, the text is converted to that type
    // (as Oracle does), so the statement is translated again with those binds' types.
    QStringList typedBinds;
    bool takesWriteLock = false;        // LOCK TABLE ... IN EXCLUSIVE MODE, SELECT ... FOR UPDATE
    bool changesCatalog = false;        // DDL: the catalog must be reloaded afterwards
    // CREATE or DROP SEQUENCE: only rows of SYS.SEQUENCES change, so only the catalog's
    // sequences need reading again (unless the statement also created SYS.SEQUENCES itself).
    bool changesSequencesOnly = false;
    // One row inserted from binds, literals and sequence numbers, or one row updated by a whole
    // unique key with values worked out from the row and the statement alone, by one SQLite
    // statement: SQLite checks everything that can fail before it writes, so a failure leaves
    // nothing to undo (a number taken stays taken, as Oracle keeps it).
    bool writesOneRowWhole = false;
    // An UPDATE of a unique key's column. SQLite checks keys row by row, Oracle when the statement
    // ends (every key shifted by one, two keys swapped): when SQLite refuses a key, the rows are
    // written again whole (Engine::updateCheckingKeysAtEnd). `rows` gives each row's rowid and
    // new values in the table's column order, binds as in `sqlite`; `deleteRow` takes ?1 the
    // rowid, `insertRow` ?1 the rowid and ?2... the values.
    struct KeysAtEnd {
        QString rows;
        QString deleteRow;
        QString insertRow;
    };
    std::optional<KeysAtEnd> keysAtEnd;
};

// One per connection (not thread-safe). The most recently used texts are cached (up to
// `cacheCapacity`) until the catalog's version changes; a SET ROLE text is never cached, since it
// holds a password.
class Translator {
public:
    explicit Translator(const Catalog& catalog, qsizetype cacheCapacity = 4096);
    // Throws server::OracleError naming the offending token for what it cannot translate.
    std::shared_ptr<const Translation> translate(const QString& oracleSql);
    // The same, for a text its caller has already tokenized. `defaultLink`: the database link the
    // statement runs behind (a stand-in called through it), which its names without a link reach.
    // `variables`: those of the PL/SQL block the statement belongs to (Session::prepare).
    std::shared_ptr<const Translation> translate(const QString& oracleSql, std::vector<Token> tokens,
                                                 const QString& defaultLink = QString(),
                                                 const BlockVariables& variables = BlockVariables());
    // The same text with the given binds typed (see Translation::typedBinds); cached as well.
    std::shared_ptr<const Translation> translate(const QString& oracleSql, const BindTypes& bindTypes,
                                                 const QString& defaultLink = QString(),
                                                 const BlockVariables& variables = BlockVariables());
    void clearCache();

private:
    const Catalog& catalog_;
    quint64 catalogVersion_ = 0;
    LruCache<QString, std::shared_ptr<const Translation>> cache_;

    std::shared_ptr<const Translation> cachedOrNew(const QString& oracleSql, const BindTypes& bindTypes,
                                                   std::vector<Token>* tokens, const QString& defaultLink,
                                                   const BlockVariables& variables);
};

} // namespace server::sql
