#pragma once
// The translator's inner workings, shared by its source files: what an expression becomes, the
// tables a query block reads, and the emitter that walks the syntax tree writing SQLite text.
#include "server/Routines.h"
#include "server/sql/Ast.h"
#include "server/sql/Catalog.h"
#include "server/sql/Parser.h"
#include "server/sql/Translator.h"

#include <QStringBuilder>
#include <optional>
#include <set>
#include <unordered_map>

namespace server::sql::detail {

using namespace ast;

// Appends `parts` as one quoted SQLite name: "part1part2", inner quotes doubled.
inline void appendQuotedName(QString& out, std::initializer_list<QStringView> parts)
{
    out += QLatin1Char('"');
    for (const QStringView part : parts) {
        if (!part.contains(QLatin1Char('"'))) {
            out += part;
            continue;
        }
        for (const QChar c : part) {
            if (c == QLatin1Char('"'))
                out += QLatin1Char('"');
            out += c;
        }
    }
    out += QLatin1Char('"');
}

inline QString quoteName(QStringView name)
{
    QString q;
    q.reserve(name.size() + 2);
    appendQuotedName(q, {name});
    return q;
}

inline QString quoteText(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

inline QString invalidIdentifier(const QStringList& path)
{
    QStringList quoted;
    for (const QString& p : path)
        quoted.append(QLatin1Char('"') + p + QLatin1Char('"'));
    return quoted.join(QLatin1Char('.')) + QLatin1String(": invalid identifier");
}

[[noreturn]] inline void raiseInvalidIdentifier(const QStringList& path)
{
    raiseOracle(904, invalidIdentifier(path));
}

inline ColumnInfo typeOf(OracleType t, int size = 0)
{
    ColumnInfo info;
    info.type = t;
    info.size = size;
    return info;
}

// What an expression became: its SQLite text and what Oracle would say of its type.
struct Value {
    QString sql;
    ColumnInfo type;
    bool bind = false;          // a bind variable: its type is known only at run time
    QString bindName;           // a bind variable, also when its type was given by the bound value
    bool nullLiteral = false;
    bool charLiteral = false;   // a text literal: Oracle types it CHAR, compared blank-padded with CHAR
    bool plainNumber = false;   // a numeric literal that SQLite holds as an integer or a double
    QString columnName;         // a column or sequence value: the name Oracle gives it in a result
    std::vector<ColumnInfo> rowColumns;   // a subquery's columns (a row value gives several)
};

// Text, or a bind that may be text: what Oracle converts implicitly where it needs a number or date.
inline bool isText(const Value& v)
{
    return v.bind || v.type.type == OracleType::Varchar2 || v.type.type == OracleType::Clob;
}

// A NUMBER that may arrive as a stored decimal (functions::Decimal::Form::Stored), which SQLite's
// own operators would order after every integer and double. Columns of NUMBER(p,s) hold only
// values fitted to p and s; a bind holds what the caller bound, an integer or a double.
inline bool mayBeStoredDecimal(const Value& v)
{
    if (v.type.type != OracleType::Number || v.bind || v.plainNumber || v.nullLiteral)
        return false;
    const int p = v.type.precision;
    return p <= 0 || (v.type.scale == 0 ? p > 18 : p > 15);
}

// CHAR values (columns, CAST AS CHAR, text literals) compare with each other blank-padded.
inline bool hasCharSemantics(const Value& v)
{
    return v.charLiteral || (v.type.blankPadded && !v.bind);
}

// A table, view, inline view or DUAL that a statement reads, as its columns are named there.
struct Source {
    QString name;               // how the statement names it: alias, or table name without one
    QString schema;             // a table without alias may also be named SCHEMA.TABLE
    QString table;
    bool aliased = false;
    bool dual = false;
    bool view = false;
    QString qualifier;          // SQLite text that qualifies its columns
    QString fromSql;            // SQLite text of the FROM item
    QString columnPrefix;       // read through a numbering subquery: its columns' names there
    std::vector<ColumnInfo> columns;
    QStringList usingColumns;
    mutable QHash<QString, int> columnIndex_;   // upper-case name -> first column of that name
    mutable size_t indexed_ = 0;                // how many columns the index covers
    // A table's columns as the catalog lists them: the index of that table, shared by every
    // source of one statement reading it (a statement with dozens of lookups in one table).
    const QHash<QString, int>* tableIndex = nullptr;
    const CatalogTable* catalogTable = nullptr;   // the table or view read, as the catalog lists it

    // The first of its columns named `name` (any case), or nullptr. A wide table is looked up
    // through an index, built when first needed: a statement naming hundreds of its columns
    // would otherwise compare each with every column.
    const ColumnInfo* findColumn(const QString& name) const
    {
        if (columns.size() <= 16) {
            for (const ColumnInfo& c : columns)   // names of two lengths never match in any case
                if (c.name.size() == name.size() && c.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &c;
            return nullptr;
        }
        if (tableIndex) {
            const auto it = tableIndex->constFind(upperName(name));
            return it == tableIndex->constEnd() ? nullptr : &columns[size_t(*it)];
        }
        if (indexed_ != columns.size()) {
            columnIndex_.clear();
            for (size_t i = columns.size(); i-- > 0;)   // backwards: the first of a name stays
                columnIndex_.insert(upperName(columns[i].name), int(i));
            indexed_ = columns.size();
        }
        const auto it = columnIndex_.constFind(upperName(name));
        return it == columnIndex_.constEnd() ? nullptr : &columns[size_t(*it)];
    }

    // Whether "X." or "SCHEMA.TABLE." before a column names this source: the first `parts` of
    // `path` (all of it when -1).
    bool namedBy(const QStringList& path, qsizetype parts = -1) const
    {
        if (parts < 0)
            parts = path.size();
        if (parts == 1)
            return name == path[0];
        return parts == 2 && !aliased && schema == upperName(path[0]) && table == upperName(path[1]);
    }
};

// The sources a query block sees; names not found there are looked up in the enclosing blocks.
struct Scope {
    Scope* parent = nullptr;
    std::vector<Source> sources;
    const std::vector<ColumnInfo>* selectAliases = nullptr;   // ORDER BY may name result columns
    const QStringList* selectValues = nullptr;                 // ... and their SQLite text, by position
    bool allowRownum = false;
    bool allowOuterMark = false;
    QString rownumSql;          // the block's rows are numbered by a subquery: ROWNUM is this
};

struct QueryResult {
    QString sql;
    std::vector<ColumnInfo> columns;
    bool limited = false;       // ends with a LIMIT
    bool singleRow = false;     // gives at most one row whatever the data (aggregate, DUAL, ROWNUM = 1)
};

inline bool isComparison(const QString& op)
{
    return op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<")
           || op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");
}

inline bool isSequenceReference(const Expr& e)
{
    return e.kind == Expr::Kind::Name && e.path.size() >= 2 && e.path.size() <= 3
           && (e.path.last() == QLatin1String("NEXTVAL") || e.path.last() == QLatin1String("CURRVAL"));
}

inline bool isRownum(const Expr& e)
{
    return e.kind == Expr::Kind::Name && e.path.size() == 1 && e.path.first() == QLatin1String("ROWNUM");
}

inline bool isDual(const QStringList& path)
{
    return path.last().compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0
           && (path.size() == 1 || path[0].compare(QLatin1String("NORIX"), Qt::CaseInsensitive) == 0
               || path[0].compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0);
}

// Oracle sorts NULL as the highest value: last ascending, first descending.
QString orderDirection(const OrderItem& item);

class Emitter {
public:
    // `defaultLink`: the database link a statement runs behind (a stand-in called through it):
    // the names it writes without a link are that database's.
    // `variables`: those of the PL/SQL block the statement belongs to, which names that no column
    // resolves reach.
    Emitter(const Catalog& catalog, const Parser& parser, Translation& out, const BindTypes* bindTypes,
            const QString& defaultLink = QString(), const BlockVariables* variables = nullptr)
        : catalog_(catalog), parser_(parser), out_(out), bindTypes_(bindTypes), defaultLink_(defaultLink),
          variables_(variables) {}

    void statement(const Statement& st);

private:
    QString bind(const QString& name);
    Value bindValue(const QString& name);   // :name, typed when the bound value's type is known
    QueryResult query(const Query& q, Scope* parent);
    QueryResult block(const Block& b, Scope* parent, bool inCompound,
                      const std::vector<OrderItem>* orderItems = nullptr);
    QueryResult blockOrNested(const Block& b, Scope* parent, bool inCompound);
    void addSource(Scope& scope, const FromItem& item);
    // The table an UPDATE or DELETE writes: DUAL there is the schema's one-row table, not the
    // row of nothing a query reads.
    const CatalogTable& addTarget(Scope& scope, const Statement& st);
    const CatalogTable& table(const QStringList& path) const;
    // The link a name written with `written` (maybe none) reaches; ORA-02019 for an unknown one.
    QString link(const QString& written) const;
    // The SQLite text naming a table, in the database behind `link` when there is one.
    QString tableSql(const CatalogTable& t, const QString& link) const;
    QString fromClause(const Block& b, Scope& scope, const std::vector<const Expr*>& outerConditions);
    void resolveRefs(const Expr& e, Scope& scope, std::set<int>& marked, std::set<int>& plain, bool underOrIn);
    int sourceOf(const Expr& e, Scope& scope, bool& found);
    std::optional<QString> rownumLimit(const Expr& e);
    // A WHERE's conjuncts: its ROWNUM conditions, the LIMIT the simple ones amount to, whether
    // any is beyond a LIMIT, and the others.
    struct RownumSplit {
        std::vector<const Expr*> rownumConditions;
        std::vector<const Expr*> others;
        std::optional<QString> limit;
        bool complex = false;
    };
    RownumSplit splitRownum(const Expr* where);
    // Numbers a block's rows as Oracle's ROWNUM does, as a subquery replacing its FROM: the rows
    // passing `kept`, then those passing the ROWNUM conditions (or the first `limit`). Afterwards
    // the scope reads its sources' columns and ROWNUM from that subquery.
    QString numberRows(Scope& scope, const QString& from, const std::vector<const Expr*>& kept,
                       const std::vector<const Expr*>& rownumConditions, const std::optional<QString>& limit);
    static long long nextRownumCounter();
    // UPDATE or DELETE whose WHERE reads ROWNUM: the condition picking the rows Oracle would write.
    std::optional<QString> rownumWriteCondition(const Statement& st);
    bool pinsUniqueKey(const std::vector<const Expr*>& conditions, Scope& scope);
    QString orderBy(const std::vector<OrderItem>& items, Scope& scope);
    // The ORDER BY of a compound or nested query, by result column; may rewrite `sql` around it.
    QString compoundOrderBy(const std::vector<OrderItem>& items, const std::vector<ColumnInfo>& columns, QString& sql);

    Value expr(const Expr& e, Scope& scope);
    // `withSql` false: only what the name is (its type and result name), where the text is not
    // needed; a column's text then stays empty.
    Value name(const Expr& e, Scope& scope, bool withSql = true);
    Value call(const Expr& e, Scope& scope);
    Value binary(const Expr& e, Scope& scope);
    Value arithmetic(const Expr& e, Scope& scope);
    Value concatenation(const Expr& e, Scope& scope);
    const Routine* findRoutine(const QStringList& path);
    Value routineCall(const Routine& routine, const Expr* e, Scope& scope, const QString& writtenLink);

    void insert(const Statement& st);
    void update(const Statement& st);
    void ddl(const Statement& st);
    QString qualifiedObjectName(const QStringList& path) const;
    QString foreignKey(const TableConstraint& k, const QString& table, const QStringList& columns) const;

    // Oracle converts text implicitly where a date or number is expected, and the reverse.
    static QString convertFor(const ColumnInfo& target, const Value& v);
    static QString asText(const Value& v);
    // Oracle compares text with a number as numbers and text with a date as dates: the type all
    // operands of one comparison (=, IN, BETWEEN, CASE, DECODE) are converted to, Unknown if none.
    static ColumnInfo comparedAs(std::initializer_list<const Value*> values);
    static ColumnInfo comparedAs(const std::vector<Value>& values);
    // `left op right` with those conversions, and blank-padded when both are CHAR values.
    QString comparison(const Value& left, const QString& op, const Value& right);
    // A bind compared with text: the engine retranslates with the bound value's type when it is
    // a number or a date (see Translation::typedBinds).
    void noteTextComparedBinds(std::initializer_list<const Value*> values);
    // A value stored into a column: converted as Oracle assigns it, blank-padded for CHAR(n),
    // refused when too long for its column (ORA-12899 naming `target.name`).
    static QString assignTo(const ColumnInfo& target, const Value& v);
    // A column as assignTo() takes it: named as Oracle's errors name it, "SCHEMA"."TABLE"."COLUMN".
    static ColumnInfo assignmentTarget(const QString& schema, const QString& table, const CatalogColumn& column);
    // Fills advancingReferences_ for one row of the statement: `values` as SQLite evaluates them,
    // in order (a query's select list, VALUES, an UPDATE's values in the table's column order).
    void planSequenceAdvances(const std::vector<const Expr*>& values);
    void planSequenceAdvances(const Query& q);

    const Catalog& catalog_;
    const Parser& parser_;
    Translation& out_;
    const BindTypes* bindTypes_;
    QString defaultLink_;
    const BlockVariables* variables_;
    // A row that names seq.NEXTVAL more than once, or with seq.CURRVAL, advances the sequence once:
    // the reference it evaluates first calls NEXTVAL, the others CURRVAL (by sequence, link included).
    std::unordered_map<QString, const Expr*> advancingReferences_;
    int generatedAliases_ = 0;
    // INSERT ... SELECT: the target columns, so the selected values convert as Oracle assigns them.
    // Taken by the next query block read (each member of a compound), not by its subqueries.
    const std::vector<ColumnInfo>* assignTargets_ = nullptr;
    // Column indexes of the wide tables this statement reads (see Source::tableIndex).
    std::unordered_map<const CatalogTable*, QHash<QString, int>> tableIndexes_;
    Source tableSource(const CatalogTable& t, const QString& alias, const QString& tableSql);
};

} // namespace server::sql::detail
