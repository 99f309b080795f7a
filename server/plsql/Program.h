#pragma once
// The compiled form of an anonymous block. Names are resolved once, at compile time: variables to
// slots, SQL texts to their final form with each variable turned into a bind of its own, so that
// running never reads the block's text again.
#include "server/plsql/Interpreter.h"

#include <optional>
#include <variant>
#include <vector>

namespace server::plsql {

enum class VarType { Number, Integer, Varchar2, Date, Boolean, Record };

struct Variable {
    QString name;
    VarType type = VarType::Number;
    int size = 0;          // VARCHAR2(n)
    int precision = 0;     // NUMBER(p,s); 0 when free
    int scale = -1;        // NUMBER(p,s); -1 when free
    bool constant = false;
    bool notNull = false;
};

// Where a value named in the block lives.
struct Ref {
    // Attribute: of the implicit cursor (SQL%FOUND, SQL%NOTFOUND, SQL%ROWCOUNT, SQL%ISOPEN: name
    // FOUND ...), or the error being handled (SQLCODE, SQLERRM).
    enum Kind { BlockBind, Slot, Field, Attribute };
    Kind kind = BlockBind;
    QString name;          // the bind name, the field of a record, or the attribute
    int slot = -1;         // variable or record slot
    int offset = 0;        // where the block names it
};

// SQL to run on the session: variables of the block travel as binds named PLSQL_n. In an
// expression (run as SELECT ... FROM DUAL) the text names those binds; a SQL statement keeps the
// names as written, and `variables` says which bind each is, where no column of the statement
// bears the name.
struct SqlText {
    QString text;
    std::vector<std::pair<QString, Ref>> binds;   // bind name -> where its value comes from
    BlockVariables variables;                     // name in `text` -> bind name
    bool dml = false;                             // INSERT, UPDATE, DELETE or MERGE: sets SQL%...
};

struct Expr;
struct Arg;

// A call written as NAME.NAME(args): a stand-in routine when one is registered under the name.
struct CallSpec {
    QString routine;       // "SCHEMA.PACKAGE.NAME", upper case
    QString link;          // routine@LINK: it runs behind that database link
    std::vector<Arg> args;
    int offset = 0;
};

struct Expr {
    enum Kind { Literal, Reference, Call, Sql };
    Kind kind = Sql;
    QVariant literal;
    OracleType literalType = OracleType::Unknown;
    Ref ref;
    std::shared_ptr<CallSpec> call;   // Call: a stand-in function, else evaluated as `sql`
    SqlText sql;                      // SELECT <expression> FROM DUAL
    bool condition = false;           // yields TRUE, FALSE or NULL
    QString source;                   // as written, for messages
};

struct Arg {
    QString name;                     // named notation (p => v), upper case; empty when positional
    Expr value;
    bool assignable = false;          // a bind or a variable: may receive an OUT value
    Ref target;
};

struct Target {
    Ref ref;
};

struct Statement;
using Statements = std::vector<Statement>;

struct Declaration {
    int slot = -1;
    std::optional<Expr> initial;
};

struct Handler {
    std::vector<int> codes;           // Oracle error codes caught; empty for OTHERS
    bool others = false;
    Statements body;
};

struct Block {
    std::vector<Declaration> declarations;
    Statements body;
    std::vector<Handler> handlers;
};

struct NullStatement {};
struct Assignment { Target target; Expr value; };
struct ProcedureCall { CallSpec call; };
struct RaiseApplicationError { Expr code; Expr message; };
struct SqlStatement { SqlText sql; };                 // DML and LOCK TABLE
struct SelectInto { SqlText sql; std::vector<Target> into; };
struct Commit {};
struct Rollback {};
struct Branch { Expr condition; Statements body; };
struct If { std::vector<Branch> branches; Statements otherwise; };
struct CursorFor { int record = -1; SqlText query; Statements body; };
struct Raise { int code = 0; };                      // 0: raise again the error being handled
struct NestedBlock { std::shared_ptr<Block> block; };

struct Statement {
    std::variant<NullStatement, Assignment, ProcedureCall, RaiseApplicationError, SqlStatement,
                 SelectInto, Commit, Rollback, If, CursorFor, Raise, NestedBlock> node;
};

class Program {
public:
    QString text;
    std::vector<Variable> variables;  // every slot of every nested block
    Block main;
    QStringList parameters;           // block binds, order of first appearance
};

// ORA-06550 at the place `offset` of the block's text, with the PL/SQL message under it.
[[noreturn]] void raiseCompileError(const QString& text, int offset, const QString& plsMessage);

} // namespace server::plsql
