#pragma once
// The syntax tree of one Oracle statement, as the parser builds it and the translator rewrites it.
// Names are kept as written: unquoted ones upper-cased by the tokenizer, quoted ones as they are.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace server::sql::ast {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::shared_ptr<Query>;

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    QString nulls;                 // "", "FIRST" or "LAST"
};

struct Over {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
};

struct Expr {
    enum class Kind {
        Number,     // text: the literal
        String,     // text: the value ('' stays empty: it is NULL)
        Null,
        Bind,       // text: the bind name
        Name,       // path: dotted parts; outerJoin when followed by (+)
        Star,       // path: the qualifier of t.* (empty for *)
        Unary,      // text: "-", "+", "NOT", "PRIOR"; args[0]
        Binary,     // text: operator or AND/OR; args[0], args[1]
        Call,       // path: function name parts; args; distinct; starArg; over; argNames;
                    // text "FROM" for TRIM(side c FROM s), whose args are s, side, c
        Case,       // operand (simple CASE), args: when, then, when, then...; elseExpr
        Subquery,   // query
        Exists,     // query; negated
        In,         // args[0] the operand, the rest the list, or query; negated
        Between,    // args[0] between args[1] and args[2]; negated
        IsNull,     // args[0]; negated
        Like,       // args[0] like args[1] [escape args[2]]; negated
        Tuple,      // args: (a, b, ...)
        Cast,       // args[0]; text: the declared type
    };

    Kind kind;
    QString text;
    QStringList path;
    std::vector<ExprPtr> args;
    QStringList argNames;          // Call with named arguments (name => value): one per arg, "" if positional
    ExprPtr operand;
    ExprPtr elseExpr;
    QueryPtr query;
    std::unique_ptr<Over> over;
    std::vector<OrderItem> withinGroup;   // LISTAGG(...) WITHIN GROUP (ORDER BY ...)
    bool negated = false;
    bool distinct = false;
    bool starArg = false;
    bool outerJoin = false;
    QString link;                  // Name (a sequence) or Call through a database link: seq.NEXTVAL@LINK
    int firstToken = 0;            // token span, for default column names and error messages
    int lastToken = 0;

    explicit Expr(Kind k) : kind(k) {}
};

struct SelectItem {
    ExprPtr expr;                  // Star for * and t.*
    QString alias;
    bool aliasQuoted = false;
};

struct FromItem {
    enum class Join { Comma, Inner, Left, Right, Full, Cross };
    Join join = Join::Comma;       // how it joins the items before it
    QStringList path;              // a table: [schema,] name
    QString link;                  // table@LINK: the table of the database behind that link
    QueryPtr subquery;             // or an inline view
    QString alias;
    ExprPtr on;
    QStringList usingColumns;
    int token = 0;
};

struct Block {
    QueryPtr nested;               // a parenthesised query used as a member of a compound
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct Query {
    std::vector<Block> blocks;     // more than one: a compound
    QStringList setOperators;      // between blocks: UNION, UNION ALL, MINUS, INTERSECT
    std::vector<OrderItem> orderBy;
    bool forUpdate = false;
};

struct Assignment {                // UPDATE ... SET col = expr, (a, b) = (subquery)
    QStringList columns;
    ExprPtr value;
};

struct ColumnDef {
    QString name;
    QString type;                  // declared Oracle type text, normalised ("VARCHAR2(60)")
    QString defaultSql;            // filled by the translator from defaultExpr
    ExprPtr defaultExpr;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
};

struct TableConstraint {            // [CONSTRAINT name] PRIMARY KEY (...) | UNIQUE (...) | FOREIGN KEY (...) REFERENCES t [(...)] [ON DELETE ...]
    enum class OnDelete { Refuse, Cascade, SetNull };   // Oracle's three delete rules
    QString name;                  // empty when unnamed
    bool primaryKey = false;
    QStringList columns;
    QStringList references;        // FOREIGN KEY: the parent table, [schema,] name; empty otherwise
    QStringList referencedColumns; // empty: the parent's primary key
    OnDelete onDelete = OnDelete::Refuse;
};

struct Statement {
    enum class Kind { Query, Insert, Update, Delete, CreateTable, CreateView, CreateSequence, CreateIndex,
                      Drop, LockTable, Commit, Rollback, SetRole, Block, Truncate, NoOp };
    Kind kind = Kind::NoOp;
    QueryPtr query;                // Query, Insert ... SELECT, CreateView
    QStringList table;             // target: [schema,] name
    QString tableLink;             // target@LINK
    QString alias;
    QStringList columns;           // Insert column list, CreateView column list, CreateIndex columns
    std::vector<ExprPtr> values;   // Insert VALUES
    std::vector<Assignment> assignments;
    ExprPtr where;
    std::vector<ColumnDef> columnDefs;
    std::vector<TableConstraint> tableConstraints;
    bool temporary = false;        // GLOBAL TEMPORARY
    bool orReplace = false;
    bool unique = false;           // UNIQUE INDEX
    QString objectType;            // Drop: TABLE, VIEW, SEQUENCE, INDEX
    QStringList indexName;
    QString startWith = QStringLiteral("1");
    QString incrementBy = QStringLiteral("1");
    std::vector<QStringList> lockTables;
};

} // namespace server::sql::ast
