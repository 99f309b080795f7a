/*
 * A recursive-descent parser that turns the text of one Oracle statement into a Statement tree, or
 * throws an OracleError with an ORA code and the place it stopped. parseStatement picks a branch
 * by the leading words; the branches share parseQuery for SELECTs and parseExpr for expressions,
 * and those two call each other for subqueries. Everything moves one cursor, pos_, over tokens_:
 * the at... tests only look, accept... steps on a match, expect... raises without one. Expression
 * nodes record the tokens they span, from which columnNameOf can rebuild source text. Nesting and
 * operator chains are bounded so that deep input raises an error before it exhausts the stack.
 */
#include "server/sql/Parser.h"

#include "server/OracleTypes.h"

#include <QSet>

namespace server::sql {

using namespace ast;

// The code is padded to five digits, so 907 gives "ORA-00907: ...". This throws, so callers rely
// on nothing after it being run.
void raiseOracle(int code, const QString& message)
{
    throw OracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message));
}

namespace {

// Words that end an expression or a list, so they are never taken as an alias.
const QSet<QString>& reservedWords()
{
    // Lookup is by exact text, so unquoted identifiers have to arrive in upper case. If LEFT were
    // not listed, `FROM a LEFT JOIN b` would read LEFT as the alias of a. Adding a word has a cost
    // too: expectName then refuses it as an unquoted table or column name.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("MINUS"),
        QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("INTO"),
        QStringLiteral("FOR"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("ON"), QStringLiteral("USING"), QStringLiteral("JOIN"), QStringLiteral("INNER"),
        QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("SET"), QStringLiteral("VALUES"), QStringLiteral("WHEN"),
        QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("AS"),
        QStringLiteral("IS"), QStringLiteral("IN"), QStringLiteral("LIKE"), QStringLiteral("BETWEEN"),
        QStringLiteral("DISTINCT"), QStringLiteral("WITH"), QStringLiteral("BY"), QStringLiteral("ESCAPE"),
        QStringLiteral("NOWAIT"), QStringLiteral("CASE"), QStringLiteral("EXISTS"), QStringLiteral("ALL"),
        QStringLiteral("NULL"), QStringLiteral("PRIOR"), QStringLiteral("OUTER"), QStringLiteral("RETURNING")};
    return words;
}

// Puts the operands into args as left, then right, and makes the span run from the first token of
// the left one to the last token of the right one. Both must be non-null.
ExprPtr makeBinary(const QString& op, ExprPtr left, ExprPtr right)
{
    auto e = std::make_unique<Expr>(Expr::Kind::Binary);
    e->text = op;
    // The spans are read before the operands are moved into args; after the moves left and right
    // are null.
    e->firstToken = left->firstToken;
    e->lastToken = right->lastToken;
    e->args.push_back(std::move(left));
    e->args.push_back(std::move(right));
    return e;
}

} // namespace

Parser::Parser(const QString& text) : tokens_(tokenize(text)), text_(text) {}
// Takes tokens made beforehand. They must come from this same text, because error messages and
// columnNameOf cut pieces out of text_ by each token's offset and length.
Parser::Parser(const QString& text, std::vector<Token> tokens) : tokens_(std::move(tokens)), text_(text) {}

// Returns the current token and steps past it, except at End, where the cursor stays. A loop that
// keeps calling it therefore sees End again instead of running off the list.
const Token& Parser::next()
{
    const Token& t = peek();
    if (t.kind != TokenKind::End)
        ++pos_;
    return t;
}

bool Parser::acceptWord(const char* word)
{
    if (!atWord(word))
        return false;
    ++pos_;
    return true;
}

void Parser::expectWord(const char* word, int code, const char* message)
{
    if (!acceptWord(word))
        fail(code, message);
}

bool Parser::acceptPunct(const char* p)
{
    if (!atPunct(p))
        return false;
    ++pos_;
    return true;
}

// The error depends on which character is missing: 907 for ")", 906 for "(", 917 for a comma and
// 936 for any other.
void Parser::expectPunct(const char* p)
{
    if (acceptPunct(p))
        return;
    if (QLatin1String(p) == QLatin1String(")"))
        fail(907, "missing right parenthesis");
    if (QLatin1String(p) == QLatin1String("("))
        fail(906, "missing left parenthesis");
    if (QLatin1String(p) == QLatin1String(","))
        fail(917, "missing comma");
    fail(936, "missing expression");
}

bool Parser::acceptOperator(const char* op)
{
    if (!atOperator(op))
        return false;
    ++pos_;
    return true;
}

// An index past the list is clamped to the last token, so an error raised at the very end can
// still be described. The quoted text is the source as written, cut to 40 characters.
QString Parser::describeToken(int index) const
{
    const Token& t = tokens_[size_t(std::min<int>(index, int(tokens_.size()) - 1))];
    if (t.kind == TokenKind::End)
        return QStringLiteral("at the end of the statement");
    return QStringLiteral("near \"%1\"").arg(text_.mid(t.offset, t.length).left(40));
}

void Parser::fail(int code, const char* message) const
{
    // Adds the place to the message, as in `ORA-00936: missing expression near "FROM"`. Both parts
    // go into one arg() call, so a token that itself contains %1, such as a LIKE pattern, is not
    // substituted a second time.
    raiseOracle(code, QStringLiteral("%1 %2").arg(QLatin1String(message), describeToken(pos_)));
}

// A quoted identifier is not reserved whatever it spells, so "ORDER" in quotes works as a name or
// an alias.
bool Parser::isReserved(const Token& t) const
{
    return t.kind == TokenKind::Identifier && reservedWords().contains(t.value);
}

// Each recursive path has to pass through here: parseExpr, parseQuery, and the self-calls of
// parseNot and parseUnary. All share one budget of 200. A parenthesis in an expression costs one
// level, while a scalar subquery inside another's select list costs two, one for the query and one
// for the expression. Each enter() needs a matching leave() on the normal way out.
void Parser::enter()
{
    // Text nested this deep is no statement of the system: refuse it before the stack runs out.
    if (++depth_ > 200)
        fail(907, "missing right parenthesis");
}

// Called after each operator is added, with the number of operators so far: 1000 pass, the 1001st
// raises. Such chains are built in a loop, so enter() does not see them although the tree gets one
// level deeper with each operator. Plain comma lists from parseExprList are not counted.
void Parser::checkChain(int length) const
{
    // A left-deep chain this long would nest the tree past what its readers' stack can take.
    if (length > 1000)
        fail(1795, "maximum number of expressions in a list is 1000");
}

// Returns the token's value for a quoted identifier or an unreserved word. The caller passes the
// error, since the same missing name is 903 for a table and 904 for a column.
QString Parser::expectName(int code, const char* message)
{
    const Token& t = peek();
    if ((t.kind == TokenKind::Identifier && !isReserved(t)) || t.kind == TokenKind::QuotedIdentifier) {
        ++pos_;
        return t.value;
    }
    fail(code, message);
}

QStringList Parser::parseDottedName(int code, const char* message)
{
    QStringList parts{expectName(code, message)};
    while (atPunct(".")) {
        ++pos_;
        parts.append(expectName(code, message));
    }
    return parts;
}

// Joins the source text of the tokens with nothing between them, so spacing is lost: `nvl( x,
// 'a')` becomes NVL(X,'A'). String literals are upper-cased like the rest; only quoted identifiers
// keep their case.
QString Parser::columnNameOf(int firstToken, int lastToken) const
{
    QString name;
    for (int i = firstToken; i <= lastToken && size_t(i) < tokens_.size(); ++i) {
        const Token& t = tokens_[size_t(i)];
        if (t.kind == TokenKind::End)
            break;
        const QString raw = text_.mid(t.offset, t.length);
        name += t.kind == TokenKind::QuotedIdentifier ? raw : raw.toUpper();
    }
    return name;
}

// ---------------------------------------------------------------------------------------- statements

Statement Parser::parseStatement()
{
    // Most branches fall through to the shared check for an optional semicolon and the end of the
    // text. SET ROLE and anonymous blocks return before it.
    Statement st;
    const Token& first = peek();
    if (first.kind == TokenKind::End)
        fail(900, "invalid SQL statement");
    if (atWord("SELECT") || atWord("WITH") || atPunct("(")) {
        if (atWord("WITH"))
            fail(900, "invalid SQL statement");   // no statement of the system uses WITH
        st.kind = Statement::Kind::Query;
        st.query = parseQuery();
    } else if (atWord("INSERT")) {
        // The helper's result replaces st as a whole, so each helper sets kind itself.
        st = parseInsert();
    } else if (atWord("UPDATE")) {
        st = parseUpdate();
    } else if (atWord("DELETE")) {
        st = parseDelete();
    } else if (atWord("CREATE")) {
        st = parseCreate();
    } else if (atWord("DROP")) {
        st = parseDrop();
    } else if (atWord("LOCK")) {
        st = parseLock();
    } else if (atWord("TRUNCATE")) {
        ++pos_;
        expectWord("TABLE");
        st.kind = Statement::Kind::Truncate;
        st.table = parseDottedName(903, "invalid table name");
    } else if (atWord("COMMIT") || atWord("ROLLBACK")) {
        // The kind is read from the current word, so it has to be set before the cursor moves on.
        st.kind = atWord("COMMIT") ? Statement::Kind::Commit : Statement::Kind::Rollback;
        ++pos_;
        acceptWord("WORK");
        if (st.kind == Statement::Kind::Rollback && atWord("TO"))
            fail(900, "invalid SQL statement");   // savepoints are not used by the system
    } else if (atWord("SET") && atWord("ROLE", 1)) {
        // parseSetRole checks its own ending, with errors that do not quote the statement, so the
        // shared check below is skipped.
        st = parseSetRole();
        return st;
    } else if (atWord("BEGIN") || atWord("DECLARE")) {
        // Only the kind is reported. Nothing of the block is read, not even the first word, so its
        // contents are not checked here.
        st.kind = Statement::Kind::Block;
        return st;
    } else {
        fail(900, "invalid SQL statement");
    }
    acceptPunct(";");
    // Anything left over means a branch stopped early, for instance at a clause it does not know.
    // Without this test the rest of the statement would be dropped silently.
    if (peek().kind != TokenKind::End)
        fail(933, "SQL command not properly ended");
    return st;
}

// The alias is optional: without one, alias keeps its value and the cursor stays. AS is reserved
// and not skipped here, so `FROM t AS x` is refused, as Oracle does for tables.
void Parser::parseTableAlias(QString& alias)
{
    const Token& t = peek();
    if ((t.kind == TokenKind::Identifier && !isReserved(t)) || t.kind == TokenKind::QuotedIdentifier) {
        alias = t.value;
        ++pos_;
    }
}

Statement Parser::parseInsert()
{
    Statement st;
    st.kind = Statement::Kind::Insert;
    ++pos_;
    expectWord("INTO");
    st.table = parseDottedName(903, "invalid table name");
    if (acceptOperator("@"))
        st.tableLink = expectName();
    parseTableAlias(st.alias);
    // An opening parenthesis may start a column list or a subquery. `(SELECT` and `((` are left
    // for parseQuery below; anything else is read as column names. Without a list, st.columns
    // stays empty.
    if (atPunct("(") && !atWord("SELECT", 1) && !atPunct("(", 1)) {
        ++pos_;
        do {
            QStringList col = parseDottedName(904, "invalid identifier");
            // Only the last part is kept, so a column written T.A is stored as A.
            st.columns.append(col.last());
        } while (acceptPunct(","));
        expectPunct(")");
    }
    if (acceptWord("VALUES")) {
        expectPunct("(");
        st.values = parseExprList();
        expectPunct(")");
    } else if (atWord("SELECT") || atPunct("(")) {
        st.query = parseQuery();
    } else {
        fail(926, "missing VALUES keyword");
    }
    return st;
}

// Each assignment holds one or more columns and a single value. `SET (a, b) = (SELECT x, y FROM
// t)` gives columns [A, B] with one Subquery expression; whether the counts agree is not checked
// here.
Statement Parser::parseUpdate()
{
    Statement st;
    st.kind = Statement::Kind::Update;
    ++pos_;
    st.table = parseDottedName(903, "invalid table name");
    if (acceptOperator("@"))
        st.tableLink = expectName();
    parseTableAlias(st.alias);
    // SET is reserved, which keeps parseTableAlias from taking it as the table's alias just
    // before.
    expectWord("SET", 971, "missing SET keyword");
    do {
        Assignment a;
        if (acceptPunct("(")) {
            do {
                a.columns.append(parseDottedName(904, "invalid identifier").last());
            } while (acceptPunct(","));
            expectPunct(")");
        } else {
            a.columns.append(parseDottedName(904, "invalid identifier").last());
        }
        if (!acceptOperator("="))
            fail(927, "missing equal sign");
        a.value = parseExpr();
        st.assignments.push_back(std::move(a));
    } while (acceptPunct(","));
    if (acceptWord("WHERE"))
        st.where = parseExpr();
    return st;
}

Statement Parser::parseDelete()
{
    Statement st;
    st.kind = Statement::Kind::Delete;
    ++pos_;
    acceptWord("FROM");   // Oracle allows DELETE table WHERE ...
    st.table = parseDottedName(903, "invalid table name");
    if (acceptOperator("@"))
        st.tableLink = expectName();
    parseTableAlias(st.alias);
    if (acceptWord("WHERE"))
        st.where = parseExpr();
    return st;
}

// Returns the type in one normal spelling without blanks: `NUMBER(10, 2)` gives NUMBER(10,2) and
// `VARCHAR2(20 CHAR)` gives VARCHAR2(20). Only unsigned numbers or * are accepted in the
// parentheses, so a negative scale is refused with ORA-00902.
QString Parser::parseTypeName()
{
    QString type = expectName(902, "invalid datatype");
    if (type == QLatin1String("LONG") && atWord("RAW")) {
        ++pos_;
        type += QLatin1String(" RAW");
    } else if (type == QLatin1String("DOUBLE") && atWord("PRECISION")) {
        ++pos_;
        type += QLatin1String(" PRECISION");
    }
    if (acceptPunct("(")) {
        QStringList numbers;
        do {
            if (acceptOperator("*")) {
                // A star as precision is written out as 38, the most digits Oracle declares for a
                // NUMBER, so `NUMBER(*,0)` becomes NUMBER(38,0).
                numbers.append(QStringLiteral("38"));
            } else {
                const Token& t = next();
                if (t.kind != TokenKind::Number)
                    fail(902, "invalid datatype");
                numbers.append(t.value);
            }
            // The length unit is read past and not kept; the short circuit takes at most one of
            // the two words.
            acceptWord("BYTE") || acceptWord("CHAR");
        } while (acceptPunct(","));
        expectPunct(")");
        type += QLatin1Char('(') + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return type;
}

QStringList Parser::parseParenthesisedColumns()
{
    expectPunct("(");
    QStringList cols;
    do {
        cols.append(expectName(904, "invalid identifier"));
    } while (acceptPunct(","));
    expectPunct(")");
    return cols;
}

// Reads one entry of the CREATE TABLE list, either a table constraint or a column, and appends it
// to st. Constraint keywords are tested first, because PRIMARY, UNIQUE and FOREIGN are not
// reserved and would otherwise pass as column names.
void Parser::parseColumnDef(Statement& st)
{
    // Table constraints
    TableConstraint constraint;
    if (acceptWord("CONSTRAINT"))
        constraint.name = expectName(904, "invalid identifier");
    if (atWord("PRIMARY") || atWord("UNIQUE")) {
        // Both kinds of key share one record: UNIQUE is the one with primaryKey false.
        constraint.primaryKey = atWord("PRIMARY");
        ++pos_;
        if (constraint.primaryKey)
            expectWord("KEY");
        constraint.columns = parseParenthesisedColumns();
        st.tableConstraints.push_back(std::move(constraint));
        return;
    }
    if (acceptWord("FOREIGN")) {
        expectWord("KEY");
        constraint.columns = parseParenthesisedColumns();
        parseReferences(constraint);
        st.tableConstraints.push_back(std::move(constraint));
        return;
    }
    if (atWord("CHECK"))
        fail(900, "invalid SQL statement");   // the schema files declare no such constraints

    ColumnDef def;
    def.name = expectName(904, "invalid identifier");
    def.type = parseTypeName();
    QString inlineName;   // of CONSTRAINT name REFERENCES ...
    // Column options may come in any order; the first word that is none of them ends the column
    // and is left for the caller, which expects a comma or the closing parenthesis.
    for (;;) {
        if (acceptWord("DEFAULT")) {
            // A default stops below the comparison level, so in `DEFAULT 0 NOT NULL` the value is
            // 0 and NOT NULL is left for the next round of this loop.
            def.defaultExpr = parseAdditive();
        } else if (atWord("NOT") && atWord("NULL", 1)) {
            pos_ += 2;
            def.notNull = true;
        } else if (acceptWord("NULL")) {
        } else if (atWord("PRIMARY")) {
            ++pos_;
            expectWord("KEY");
            def.primaryKey = true;
        } else if (acceptWord("UNIQUE")) {
            def.unique = true;
        } else if (acceptWord("CONSTRAINT")) {
            inlineName = expectName(904, "invalid identifier");
            if (!atWord("REFERENCES"))
                inlineName.clear();   // the name of a NOT NULL or key: not kept
        } else if (atWord("REFERENCES")) {
            // The column form of a foreign key: kept as a table constraint over this column.
            TableConstraint reference;
            // The name is taken out as it is used, so a second REFERENCES on the same column does
            // not inherit it.
            reference.name = std::exchange(inlineName, QString());
            reference.columns = {def.name};
            parseReferences(reference);
            st.tableConstraints.push_back(std::move(reference));
        } else {
            break;
        }
    }
    st.columnDefs.push_back(std::move(def));
}

// Expects the cursor on REFERENCES; both forms of foreign key end up here. Without a column list
// referencedColumns stays empty, which in Oracle means the parent's primary key. Without an ON
// DELETE rule onDelete keeps its initial value.
void Parser::parseReferences(TableConstraint& constraint)
{
    expectWord("REFERENCES");
    constraint.references = parseDottedName(903, "invalid table name");
    if (atPunct("("))
        constraint.referencedColumns = parseParenthesisedColumns();
    // Oracle knows no ON UPDATE and no other delete rule.
    if (acceptWord("ON")) {
        expectWord("DELETE");
        if (acceptWord("CASCADE")) {
            constraint.onDelete = TableConstraint::OnDelete::Cascade;
        } else {
            expectWord("SET");
            expectWord("NULL");
            constraint.onDelete = TableConstraint::OnDelete::SetNull;
        }
    }
}

// Reads the modifiers first, then branches on the object word. Each object branch returns by
// itself, leaving the end of the statement for parseStatement to check.
Statement Parser::parseCreate()
{
    Statement st;
    ++pos_;
    if (atWord("OR") && atWord("REPLACE", 1)) {
        pos_ += 2;
        st.orReplace = true;
    }
    if (atWord("GLOBAL") && atWord("TEMPORARY", 1)) {
        pos_ += 2;
        st.temporary = true;
    }
    if (acceptWord("TABLE")) {
        st.kind = Statement::Kind::CreateTable;
        st.table = parseDottedName(903, "invalid table name");
        expectPunct("(");
        do {
            parseColumnDef(st);
        } while (acceptPunct(","));
        expectPunct(")");
        // The ON COMMIT choice between keeping and deleting rows is checked for form but not
        // stored in the statement.
        if (acceptWord("ON")) {
            expectWord("COMMIT");
            if (!acceptWord("PRESERVE") && !acceptWord("DELETE"))
                fail(905, "missing keyword");
            expectWord("ROWS");
        }
        return st;
    }
    // Only tables may be temporary, and the table branch has already returned by now.
    if (st.temporary)
        fail(901, "invalid CREATE command");
    if (acceptWord("VIEW")) {
        st.kind = Statement::Kind::CreateView;
        st.table = parseDottedName(903, "invalid table name");
        if (acceptPunct("(")) {
            do {
                st.columns.append(expectName(904, "invalid identifier"));
            } while (acceptPunct(","));
            expectPunct(")");
        }
        expectWord("AS");
        st.query = parseQuery();
        return st;
    }
    if (acceptWord("SEQUENCE")) {
        st.kind = Statement::Kind::CreateSequence;
        st.table = parseDottedName(903, "invalid table name");
        // Options are taken in any order until an unknown word. Only START WITH and INCREMENT BY
        // are stored, as text with its sign, so `INCREMENT BY -1` gives "-1". The others are
        // accepted and dropped.
        for (;;) {
            auto number = [&]() {
                QString sign = acceptOperator("-") ? QStringLiteral("-") : QString();
                const Token& t = next();
                if (t.kind != TokenKind::Number)
                    fail(936, "missing expression");
                return sign + t.value;
            };
            if (acceptWord("START")) {
                expectWord("WITH");
                st.startWith = number();
            } else if (acceptWord("INCREMENT")) {
                expectWord("BY");
                st.incrementBy = number();
            } else if (acceptWord("MINVALUE") || acceptWord("MAXVALUE") || acceptWord("CACHE")) {
                // The number has to be consumed although it is not kept, or the loop would stop on
                // it and the statement would fail as not properly ended.
                number();
            } else if (acceptWord("NOCACHE") || acceptWord("NOCYCLE") || acceptWord("CYCLE") || acceptWord("ORDER")
                       || acceptWord("NOORDER") || acceptWord("NOMINVALUE") || acceptWord("NOMAXVALUE")) {
            } else {
                break;
            }
        }
        return st;
    }
    // The server routines the system calls are built in (server/packages); the client creates none.
    for (const char* unit : {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE"}) {
        // Checked by name so that these get a message saying what CREATE supports, instead of the
        // bare "invalid CREATE command" at the end.
        if (atWord(unit)) {
            const QString what = atWord("PACKAGE") && atWord("BODY", 1) ? QStringLiteral("PACKAGE BODY")
                                                                         : QString::fromLatin1(unit);
            raiseOracle(901, QStringLiteral("invalid CREATE command: CREATE %1 is not supported by this database. "
                                            "CREATE makes tables, views, sequences and indexes; the server's "
                                            "procedures, functions and packages that the system calls are built in")
                                 .arg(what));
        }
    }
    if (acceptWord("UNIQUE"))
        st.unique = true;
    if (acceptWord("INDEX")) {
        st.kind = Statement::Kind::CreateIndex;
        st.indexName = parseDottedName(953, "invalid index name");
        expectWord("ON");
        st.table = parseDottedName(903, "invalid table name");
        expectPunct("(");
        do {
            // Unlike a view's columns, an index column is stored as a piece of SQL: the name in
            // double quotes, followed by DESC when given. `(code, dt DESC)` gives "CODE" and "DT"
            // DESC. Only plain names are accepted, not expressions.
            QString col = QLatin1Char('"') + expectName(904, "invalid identifier") + QLatin1Char('"');
            if (acceptWord("DESC"))
                col += QLatin1String(" DESC");
            else
                acceptWord("ASC");
            st.columns.append(col);
        } while (acceptPunct(","));
        expectPunct(")");
        return st;
    }
    fail(901, "invalid CREATE command");
}

// An object word outside the four listed leaves objectType empty, which is the sign to fail with
// ORA-00950. CASCADE CONSTRAINTS and PURGE are accepted after any of the four and not recorded.
Statement Parser::parseDrop()
{
    Statement st;
    st.kind = Statement::Kind::Drop;
    ++pos_;
    for (const char* type : {"TABLE", "VIEW", "SEQUENCE", "INDEX"}) {
        if (acceptWord(type)) {
            st.objectType = QLatin1String(type);
            break;
        }
    }
    if (st.objectType.isEmpty())
        fail(950, "invalid DROP option");
    st.table = parseDottedName(903, "invalid table name");
    if (acceptWord("CASCADE"))
        expectWord("CONSTRAINTS");
    acceptWord("PURGE");
    return st;
}

Statement Parser::parseLock()
{
    Statement st;
    st.kind = Statement::Kind::LockTable;
    ++pos_;
    expectWord("TABLE");
    do {
        // Each table keeps its own dotted path, so one statement can name several.
        st.lockTables.push_back(parseDottedName(903, "invalid table name"));
    } while (acceptPunct(","));
    expectWord("IN");
    // ROW SHARE, SHARE, SHARE ROW EXCLUSIVE, EXCLUSIVE ...: the engine has one write lock for all.
    while (acceptWord("ROW") || acceptWord("SHARE") || acceptWord("EXCLUSIVE") || acceptWord("UPDATE")) {
    }
    expectWord("MODE");
    // NOWAIT is accepted but not recorded, so the executing side cannot tell it was written.
    acceptWord("NOWAIT");
    return st;
}

Statement Parser::parseSetRole()
{
    // SET ROLE name [IDENTIFIED BY password] [, ...]: the engine has no roles, so there is nothing to
    // run. The password is read past and kept nowhere.
    Statement st;
    st.kind = Statement::Kind::SetRole;
    pos_ += 2;
    do {
        // ALL is reserved, so expectName would refuse it; it has to be tried first.
        if (!acceptWord("ALL") && !acceptWord("NONE"))
            expectName(1919, "role does not exist");
        if (acceptWord("IDENTIFIED")) {
            if (!acceptWord("BY"))
                raiseOracle(905, QStringLiteral("missing keyword"));
            // Any single token counts as the password. The errors from here on use raiseOracle
            // instead of fail, which would quote the source text at the cursor in the message.
            const Token& pw = next();
            if (pw.kind == TokenKind::End)
                raiseOracle(988, QStringLiteral("missing or invalid password(s)"));
        }
    } while (acceptPunct(","));
    acceptPunct(";");
    if (peek().kind != TokenKind::End)
        raiseOracle(933, QStringLiteral("SQL command not properly ended"));
    return st;
}

// --------------------------------------------------------------------------------------------- queries

QueryPtr Parser::parseQuery()
{
    // Reads set operators into a flat list in text order, with no precedence among them:
    // setOperators[i] stands between blocks[i] and blocks[i + 1], so there is one block more than
    // operators. ORDER BY and FOR UPDATE are read after the last block and belong to the whole
    // query.
    enter();
    auto query = std::make_shared<Query>();
    query->blocks.push_back(parseQueryTerm());
    for (;;) {
        QString op;
        if (acceptWord("UNION"))
            op = acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
        else if (acceptWord("MINUS"))
            op = QStringLiteral("MINUS");
        else if (acceptWord("INTERSECT"))
            op = QStringLiteral("INTERSECT");
        else
            break;
        query->setOperators.append(op);
        query->blocks.push_back(parseQueryTerm());
    }
    // Mixed operators nest one level per few hundred members when translated: bound them like any
    // other left-deep chain. One operator throughout has no such limit.
    const QStringList& ops = query->setOperators;
    // MINUS is bounded even when it is the only operator. A chain of only UNION, only UNION ALL or
    // only INTERSECT is not. For a single block the operator list is empty, both counts are 0 and
    // the check is skipped.
    if (ops.contains(QStringLiteral("MINUS")) || ops.count(ops.value(0)) != ops.size())
        checkChain(int(query->blocks.size()));

    if (atWord("ORDER") && atWord("BY", 1)) {
        pos_ += 2;
        query->orderBy = parseOrderBy();
    }
    parseForUpdate(*query);
    leave();
    return query;
}

// A parenthesised member becomes a Block with only `nested` set, and that inner query may have its
// own set operators and ORDER BY. Readers of a Block have to look at `nested` before its other
// fields.
Block Parser::parseQueryTerm()
{
    if (atPunct("(")) {
        ++pos_;
        Block block;
        block.nested = parseQuery();
        expectPunct(")");
        return block;
    }
    return parseBlock();
}

// Only the fact of FOR UPDATE is stored. The OF columns, the WAIT interval, NOWAIT and SKIP LOCKED
// are checked for form and dropped.
void Parser::parseForUpdate(Query& query)
{
    if (!(atWord("FOR") && atWord("UPDATE", 1)))
        return;
    pos_ += 2;
    query.forUpdate = true;
    if (acceptWord("OF")) {
        do {
            parseDottedName(904, "invalid identifier");
        } while (acceptPunct(","));
    }
    if (acceptWord("WAIT")) {
        if (next().kind != TokenKind::Number)
            fail(30005, "missing or invalid WAIT interval");
    } else if (!acceptWord("NOWAIT") && atWord("SKIP")) {
        ++pos_;
        expectWord("LOCKED");
    }
}

Block Parser::parseBlock()
{
    Block block;
    if (!acceptWord("SELECT"))
        fail(928, "missing SELECT keyword");
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        block.distinct = true;
    else
        acceptWord("ALL");
    parseSelectList(block);
    // FROM is required, as in Oracle before the short form without a table; constants are selected
    // FROM DUAL.
    if (!acceptWord("FROM"))
        fail(923, "FROM keyword not found where expected");
    parseFromList(block);
    if (acceptWord("WHERE"))
        block.where = parseExpr();
    if (atWord("CONNECT") || atWord("START"))
        fail(900, "invalid SQL statement");
    // Two rounds let HAVING stand before GROUP BY, which Oracle allows: the first round then takes
    // HAVING and the second GROUP BY.
    for (int round = 0; round < 2; ++round) {
        if (atWord("GROUP") && atWord("BY", 1)) {
            pos_ += 2;
            block.groupBy = parseExprList();
        }
        if (acceptWord("HAVING"))
            block.having = parseExpr();
    }
    return block;
}

void Parser::parseSelectList(Block& block)
{
    do {
        SelectItem item;
        // Remembers where the item starts, because the span set below has to cover it all,
        // including a star, which gets no span of its own.
        const int start = pos_;
        if (atOperator("*")) {
            ++pos_;
            item.expr = std::make_unique<Expr>(Expr::Kind::Star);
        } else {
            // t.* and schema.t.*
            int k = 0;
            // Looks ahead over name-and-dot pairs without moving the cursor. For `s.t.*` k ends at
            // 4, where the star is, the path becomes [S, T] and five tokens are consumed. For
            // `t.col` k ends at 2 with no star there, and parseExpr reads the item again from its
            // first token.
            while ((peek(k).kind == TokenKind::Identifier || peek(k).kind == TokenKind::QuotedIdentifier)
                   && atPunct(".", k + 1))
                k += 2;
            if (k > 0 && atOperator("*", k)) {
                auto star = std::make_unique<Expr>(Expr::Kind::Star);
                for (int j = 0; j < k; j += 2)
                    star->path.append(peek(j).value);
                pos_ += k + 1;
                item.expr = std::move(star);
            } else {
                item.expr = parseExpr();
            }
        }
        item.expr->firstToken = start;
        // Set before the alias is read, so the alias is not part of the span.
        item.expr->lastToken = pos_ - 1;
        if (item.expr->kind != Expr::Kind::Star) {
            const bool as = acceptWord("AS");
            const Token& t = peek();
            if (t.kind == TokenKind::QuotedIdentifier || (t.kind == TokenKind::Identifier && !isReserved(t))) {
                // aliasQuoted keeps whether the alias was written in quotes, which the value alone
                // no longer shows.
                item.alias = t.value;
                item.aliasQuoted = t.kind == TokenKind::QuotedIdentifier;
                ++pos_;
            } else if (as) {
                fail(923, "FROM keyword not found where expected");
            }
        }
        block.items.push_back(std::move(item));
        // Counts items as written; a star is one item here, however many columns it stands for.
        if (block.items.size() > 1000)
            fail(1792, "maximum number of columns in a table or view is 1000");
    } while (acceptPunct(","));
}

// The result is a flat list in which each item after the first says how it joins what stands
// before it. The first item's join is not set here and means nothing.
void Parser::parseFromList(Block& block)
{
    block.from.push_back(parseFromItem());
    for (;;) {
        FromItem::Join join;
        if (acceptPunct(",")) {
            join = FromItem::Join::Comma;
        } else if (atWord("JOIN") || atWord("INNER")) {
            acceptWord("INNER");
            expectWord("JOIN");
            join = FromItem::Join::Inner;
        } else if (atWord("LEFT") || atWord("RIGHT") || atWord("FULL")) {
            join = atWord("LEFT") ? FromItem::Join::Left : atWord("RIGHT") ? FromItem::Join::Right : FromItem::Join::Full;
            ++pos_;
            acceptWord("OUTER");
            expectWord("JOIN");
        } else if (atWord("CROSS")) {
            ++pos_;
            expectWord("JOIN");
            join = FromItem::Join::Cross;
        } else {
            break;
        }
        FromItem item = parseFromItem();
        item.join = join;
        // Comma and CROSS joins take no condition; every other kind must have ON or USING, so for
        // those either `on` or `usingColumns` is filled.
        if (join != FromItem::Join::Comma && join != FromItem::Join::Cross) {
            if (acceptWord("ON")) {
                item.on = parseExpr();
            } else if (acceptWord("USING")) {
                expectPunct("(");
                do {
                    item.usingColumns.append(expectName(904, "invalid identifier"));
                } while (acceptPunct(","));
                expectPunct(")");
            } else {
                fail(905, "missing keyword");
            }
        }
        block.from.push_back(std::move(item));
    }
}

// Fills either `subquery` or `path`. A parenthesis has to hold a query, so a parenthesised join
// such as `(a JOIN b ON ...)` fails with ORA-00928.
FromItem Parser::parseFromItem()
{
    FromItem item;
    // Keeps the index of the item's first token.
    item.token = pos_;
    if (acceptPunct("(")) {
        item.subquery = parseQuery();
        expectPunct(")");
    } else {
        item.path = parseDottedName(903, "invalid table name");
        // At most schema.table is allowed; a third part is refused.
        if (item.path.size() > 2)
            fail(933, "SQL command not properly ended");
        if (acceptOperator("@"))
            item.link = expectName();
    }
    parseTableAlias(item.alias);
    return item;
}

// Also used for WITHIN GROUP and OVER. `nulls` stays empty when the text does not say FIRST or
// LAST, leaving the default placement to whoever reads the item.
std::vector<OrderItem> Parser::parseOrderBy()
{
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = parseExpr();
        if (acceptWord("DESC"))
            item.descending = true;
        else
            acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST"))
                item.nulls = QStringLiteral("FIRST");
            else if (acceptWord("LAST"))
                item.nulls = QStringLiteral("LAST");
            else
                fail(905, "missing keyword");
        }
        items.push_back(std::move(item));
    } while (acceptPunct(","));
    return items;
}

// ----------------------------------------------------------------------------------------- expressions

std::vector<ExprPtr> Parser::parseExprList()
{
    std::vector<ExprPtr> list;
    do {
        list.push_back(parseExpr());
    } while (acceptPunct(","));
    return list;
}

// Entry point for a full expression. Precedence comes from the call order, loosest first: OR, AND,
// NOT, comparison, additive, multiplicative, sign, primary. Callers that must stop before AND or a
// comparison call parseAdditive instead.
ExprPtr Parser::parseExpr()
{
    enter();
    ExprPtr e = parseOr();
    leave();
    return e;
}

// Builds a left-deep tree: `a OR b OR c` becomes (a OR b) OR c. The loop's step runs checkChain
// after each operator is added.
ExprPtr Parser::parseOr()
{
    ExprPtr left = parseAnd();
    for (int chain = 0; acceptWord("OR"); checkChain(++chain))
        left = makeBinary(QStringLiteral("OR"), std::move(left), parseAnd());
    return left;
}

ExprPtr Parser::parseAnd()
{
    ExprPtr left = parseNot();
    for (int chain = 0; acceptWord("AND"); checkChain(++chain))
        left = makeBinary(QStringLiteral("AND"), std::move(left), parseNot());
    return left;
}

// NOT binds looser than a comparison, so `NOT a = b` negates the whole comparison.
ExprPtr Parser::parseNot()
{
    if (atWord("NOT")) {
        const int start = pos_++;
        // Repeated NOTs recurse here without going through parseExpr, so each has to count as a
        // level of its own.
        enter();
        auto e = std::make_unique<Expr>(Expr::Kind::Unary);
        e->text = QStringLiteral("NOT");
        e->args.push_back(parseNot());
        leave();
        e->firstToken = start;
        e->lastToken = pos_ - 1;
        return e;
    }
    return parseComparison();
}

// Loops so that a test can follow another one, each wrapping the result so far as its first
// argument. Operands are read with parseAdditive, which leaves AND, OR and NOT to the callers.
ExprPtr Parser::parseComparison()
{
    ExprPtr left = parseAdditive();
    // Taken now because `left` is moved into each new node, whose span still has to begin at the
    // first operand.
    const int start = left->firstToken;
    for (int chain = 0;; checkChain(++chain)) {
        static const char* const comparisons[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        bool compared = false;
        for (const char* op : comparisons) {
            if (acceptOperator(op)) {
                QString text = QLatin1String(op);
                if (text == QLatin1String("!=") || text == QLatin1String("^="))
                    text = QStringLiteral("<>");
                // = ANY / = SOME / = ALL are not used by the system
                if (atWord("ANY") || atWord("SOME") || atWord("ALL"))
                    fail(900, "invalid SQL statement");
                left = makeBinary(text, std::move(left), parseAdditive());
                compared = true;
                break;
            }
        }
        if (compared)
            continue;
        bool negated = false;
        // NOT is consumed only when IN, LIKE or BETWEEN follows, and then becomes the node's
        // `negated` flag rather than a Unary node. IS NOT NULL is handled separately, since there
        // NOT comes after IS.
        if (atWord("NOT") && (atWord("IN", 1) || atWord("LIKE", 1) || atWord("BETWEEN", 1))) {
            ++pos_;
            negated = true;
        }
        if (acceptWord("IS")) {
            auto e = std::make_unique<Expr>(Expr::Kind::IsNull);
            e->negated = acceptWord("NOT");
            expectWord("NULL", 908, "missing NULL keyword");
            e->args.push_back(std::move(left));
            left = std::move(e);
        } else if (acceptWord("IN")) {
            auto e = std::make_unique<Expr>(Expr::Kind::In);
            e->negated = negated;
            e->args.push_back(std::move(left));
            expectPunct("(");
            // args[0] is the tested value. A subquery goes into `query`, while listed values
            // follow in args: `x IN (1, 2)` gives [x, 1, 2]. The second test catches a subquery
            // whose first member is itself in parentheses.
            if (atWord("SELECT") || (atPunct("(") && atWord("SELECT", 1))) {
                e->query = parseQuery();
            } else {
                for (ExprPtr& item : parseExprList())
                    e->args.push_back(std::move(item));
            }
            expectPunct(")");
            left = std::move(e);
        } else if (acceptWord("LIKE")) {
            auto e = std::make_unique<Expr>(Expr::Kind::Like);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            // A third argument is present only when ESCAPE was written, so readers tell the two
            // forms apart by the size of args.
            if (acceptWord("ESCAPE"))
                e->args.push_back(parseAdditive());
            left = std::move(e);
        } else if (acceptWord("BETWEEN")) {
            auto e = std::make_unique<Expr>(Expr::Kind::Between);
            e->negated = negated;
            e->args.push_back(std::move(left));
            // In `x BETWEEN 1 AND 5 AND y = 2` the low bound has to stop at the first AND;
            // parseExpr would swallow it as a logical AND. The args become [x, 1, 5], and the
            // second AND is left for parseAnd.
            e->args.push_back(parseAdditive());
            expectWord("AND");
            e->args.push_back(parseAdditive());
            left = std::move(e);
        } else {
            break;
        }
        left->firstToken = start;
        left->lastToken = pos_ - 1;
    }
    return left;
}

// Concatenation shares one level with + and -, all read left to right: `10 - 3 - 2` becomes (10 -
// 3) - 2, and `a || b + c` becomes (a || b) + c.
ExprPtr Parser::parseAdditive()
{
    ExprPtr left = parseMultiplicative();
    for (int chain = 0;; checkChain(++chain)) {
        QString op;
        if (atOperator("+"))
            op = QStringLiteral("+");
        else if (atOperator("-"))
            op = QStringLiteral("-");
        else if (atOperator("||"))
            op = QStringLiteral("||");
        else
            break;
        ++pos_;
        left = makeBinary(op, std::move(left), parseMultiplicative());
    }
    return left;
}

ExprPtr Parser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (int chain = 0;; checkChain(++chain)) {
        QString op;
        if (atOperator("*"))
            op = QStringLiteral("*");
        else if (atOperator("/"))
            op = QStringLiteral("/");
        else
            break;
        ++pos_;
        left = makeBinary(op, std::move(left), parseUnary());
    }
    return left;
}

// A sign binds tighter than * and /, so `-a * b` is (-a) * b. Unary plus is kept as a node too,
// with the sign in text.
ExprPtr Parser::parseUnary()
{
    if (atOperator("-") || atOperator("+")) {
        const int start = pos_;
        auto e = std::make_unique<Expr>(Expr::Kind::Unary);
        e->text = next().value;
        // A run of signs recurses straight into this method, so it is counted here as parseNot
        // counts its own.
        enter();
        e->args.push_back(parseUnary());
        leave();
        e->firstToken = start;
        e->lastToken = pos_ - 1;
        return e;
    }
    return parsePrimary();
}

// Reads the smallest units. Each case leaves the cursor just after what it read, and the common
// end sets the span, which is why parseCase and parseNameOrCall return nodes without one.
ExprPtr Parser::parsePrimary()
{
    const int start = pos_;
    const Token& t = peek();
    ExprPtr e;
    switch (t.kind) {
    case TokenKind::Number:
        e = std::make_unique<Expr>(Expr::Kind::Number);
        e->text = t.value;
        ++pos_;
        break;
    case TokenKind::String:
        e = std::make_unique<Expr>(Expr::Kind::String);
        e->text = t.value;
        ++pos_;
        break;
    case TokenKind::Bind:
        e = std::make_unique<Expr>(Expr::Kind::Bind);
        e->text = t.value;
        ++pos_;
        break;
    case TokenKind::Punctuation:
        if (t.value == QLatin1String("(")) {
            ++pos_;
            if (atWord("SELECT") || (atPunct("(") && atWord("SELECT", 1))) {
                e = std::make_unique<Expr>(Expr::Kind::Subquery);
                e->query = parseQuery();
                expectPunct(")");
            } else {
                std::vector<ExprPtr> list = parseExprList();
                expectPunct(")");
                // One expression in parentheses is returned itself, with no node for the
                // parentheses: the shape of the tree keeps the grouping. Two or more become a
                // Tuple, as in `(a, b) IN (...)`.
                if (list.size() == 1) {
                    e = std::move(list.front());
                    // keep the parentheses in the span so the column name shows them
                } else {
                    e = std::make_unique<Expr>(Expr::Kind::Tuple);
                    e->args = std::move(list);
                }
            }
            break;
        }
        fail(936, "missing expression");
    case TokenKind::Identifier:
        // NULL, CASE and EXISTS are reserved, so they have to be handled before the reserved-word
        // test further down refuses them.
        if (t.value == QLatin1String("NULL")) {
            ++pos_;
            e = std::make_unique<Expr>(Expr::Kind::Null);
            break;
        }
        if (t.value == QLatin1String("CASE")) {
            e = parseCase();
            break;
        }
        if (t.value == QLatin1String("EXISTS") && atPunct("(", 1)) {
            pos_ += 2;
            e = std::make_unique<Expr>(Expr::Kind::Exists);
            e->query = parseQuery();
            expectPunct(")");
            break;
        }
        if (t.value == QLatin1String("CAST") && atPunct("(", 1)) {
            pos_ += 2;
            e = std::make_unique<Expr>(Expr::Kind::Cast);
            e->args.push_back(parseExpr());
            expectWord("AS");
            e->text = parseTypeName();
            expectPunct(")");
            break;
        }
        // DATE is not reserved: it opens a literal only when a string follows directly, and
        // otherwise is read as an ordinary name.
        if (t.value == QLatin1String("DATE") && peek(1).kind == TokenKind::String) {
            // ANSI date literal DATE 'YYYY-MM-DD'
            pos_ += 2;
            e = std::make_unique<Expr>(Expr::Kind::Call);
            // The literal becomes a call, so `DATE '2020-01-31'` reads the same as
            // TO_DATE('2020-01-31', 'YYYY-MM-DD') and needs no node kind of its own.
            e->path = QStringList{QStringLiteral("TO_DATE")};
            auto value = std::make_unique<Expr>(Expr::Kind::String);
            // The cursor is already past both tokens, so the string is the one just behind it.
            value->text = peek(-1).value;
            auto mask = std::make_unique<Expr>(Expr::Kind::String);
            mask->text = QStringLiteral("YYYY-MM-DD");
            e->args.push_back(std::move(value));
            e->args.push_back(std::move(mask));
            break;
        }
        if (isReserved(t))
            fail(936, "missing expression");
        e = parseNameOrCall();
        break;
    case TokenKind::QuotedIdentifier:
        e = parseNameOrCall();
        break;
    default:
        fail(936, "missing expression");
    }
    // Overwrites the span an inner expression already had, so that one in parentheses includes
    // them: for `(a + b)` it starts at the opening parenthesis.
    e->firstToken = start;
    e->lastToken = pos_ - 1;
    return e;
}

// The branches lie flat in args as pairs, condition then result. `CASE x WHEN 1 THEN 'a' ELSE 'b'
// END` gives operand x, args [1, 'a'] and elseExpr 'b'. Without an operand each condition is a
// test of its own; without ELSE elseExpr stays null.
ExprPtr Parser::parseCase()
{
    ++pos_;
    auto e = std::make_unique<Expr>(Expr::Kind::Case);
    if (!atWord("WHEN"))
        e->operand = parseExpr();
    if (!atWord("WHEN"))
        fail(905, "missing keyword");
    while (acceptWord("WHEN")) {
        e->args.push_back(parseExpr());
        expectWord("THEN");
        e->args.push_back(parseExpr());
    }
    if (acceptWord("ELSE"))
        e->elseExpr = parseExpr();
    expectWord("END");
    return e;
}

// Decides between a name, a name with the outer-join mark and a call by what follows the dotted
// path. The path is not resolved: A.B may be a table's column or a package's function, and the
// reader of the tree has to tell.
ExprPtr Parser::parseNameOrCall()
{
    QStringList path;
    path.reserve(3);   // schema.table.column, schema.package.function
    path.append(next().value);
    // Reserved words are accepted after a dot here, unlike in parseDottedName, which puts each
    // part through expectName.
    while (atPunct(".") && (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::QuotedIdentifier)) {
        path.append(peek(1).value);
        pos_ += 2;
    }
    // schema.seq.NEXTVAL@LINK, schema.package.function@LINK(...)
    QString link;
    if (atOperator("@") && (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::QuotedIdentifier)) {
        link = peek(1).value;
        pos_ += 2;
    }
    // `(+)` is tested before the plain parenthesis, which would otherwise open an argument list
    // and fail on the lone plus.
    if (link.isEmpty() && atPunct("(") && atOperator("+", 1) && atPunct(")", 2)) {
        pos_ += 3;
        auto e = std::make_unique<Expr>(Expr::Kind::Name);
        e->path = std::move(path);
        e->outerJoin = true;
        return e;
    }
    if (!atPunct("(")) {
        auto e = std::make_unique<Expr>(Expr::Kind::Name);
        e->path = std::move(path);
        e->link = std::move(link);
        return e;
    }
    auto call = std::make_unique<Expr>(Expr::Kind::Call);
    call->path = std::move(path);
    call->link = std::move(link);
    ++pos_;
    // When parseTrimFrom returns true it has consumed the closing parenthesis too, so the call is
    // complete. When it returns false it has consumed nothing, and TRIM(s) goes on as an ordinary
    // call.
    if (call->path.size() == 1 && call->path.first() == QLatin1String("TRIM") && parseTrimFrom(*call))
        return call;
    parseCallArguments(*call);
    if (atWord("WITHIN") && atWord("GROUP", 1)) {
        pos_ += 2;
        expectPunct("(");
        expectWord("ORDER");
        expectWord("BY");
        call->withinGroup = parseOrderBy();
        expectPunct(")");
    }
    // OVER comes after WITHIN GROUP, so a call may have both. A non-null `over` is what marks a
    // call as analytic.
    if (atWord("OVER"))
        call->over = parseOver();
    else if (atWord("KEEP"))
        fail(900, "invalid SQL statement");
    return call;
}

// Expects the cursor just after the opening parenthesis. `TRIM(LEADING '0' FROM code)` gives args
// [CODE, 'LEADING', '0'], the order that ORA_TRIM(s, side, c) takes.
bool Parser::parseTrimFrom(Expr& call)
{
    // TRIM([LEADING|TRAILING|BOTH] [c] FROM s): args become s, the side and c (blank by default).
    QString side = QStringLiteral("BOTH");
    if (atWord("LEADING") || atWord("TRAILING") || atWord("BOTH"))
        side = next().value;
    else {
        int depth = 0;   // a plain TRIM(s) has no FROM at its own level
        bool hasFrom = false;
        for (int k = 0; peek(k).kind != TokenKind::End; ++k) {
            if (atPunct("(", k))
                ++depth;
            else if (atPunct(")", k) && depth-- == 0)
                break;
            else if (depth == 0 && atWord("FROM", k)) {
                hasFrom = true;
                break;
            }
        }
        if (!hasFrom)
            return false;
    }
    ExprPtr character;
    // The character may be left out, as in `TRIM(LEADING FROM s)`; a blank is filled in further
    // down.
    if (!atWord("FROM"))
        character = parseExpr();
    expectWord("FROM");
    call.args.push_back(parseExpr());
    auto sideLiteral = std::make_unique<Expr>(Expr::Kind::String);
    sideLiteral->text = side;
    call.args.push_back(std::move(sideLiteral));
    if (!character) {
        character = std::make_unique<Expr>(Expr::Kind::String);
        character->text = QStringLiteral(" ");
    }
    call.args.push_back(std::move(character));
    // Marks the rewritten form, so that these three arguments can be told from a call written with
    // three.
    call.text = QStringLiteral("FROM");
    expectPunct(")");
    return true;
}

// Expects the cursor after the opening parenthesis and consumes the closing one. An empty list
// returns at once with args empty.
void Parser::parseCallArguments(Expr& call)
{
    if (acceptPunct(")"))
        return;
    // `COUNT(*)` sets starArg and leaves args empty, so it differs from COUNT() only by that flag.
    if (atOperator("*") && atPunct(")", 1)) {
        pos_ += 2;
        call.starArg = true;
        return;
    }
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        call.distinct = true;
    else
        acceptWord("ALL");
    bool named = false;
    do {
        QString name;
        if ((peek().kind == TokenKind::Identifier || peek().kind == TokenKind::QuotedIdentifier)
            && atOperator("=>", 1)) {
            name = peek().value;
            pos_ += 2;
            named = true;
        }
        // One name is stored per argument, empty for a positional one, so that both lists keep the
        // same indexes: `F(1, B => 2)` gives names ["", "B"]. When no argument is named the list
        // is cleared, so an empty argNames means all are positional.
        call.argNames.append(name);
        call.args.push_back(parseExpr());
    } while (acceptPunct(","));
    if (!named)
        call.argNames.clear();
    expectPunct(")");
}

// Both clauses are optional, so `OVER ()` yields an Over with empty lists. A window frame with
// ROWS or RANGE is refused instead of being ignored, which would change the result.
std::unique_ptr<Over> Parser::parseOver()
{
    ++pos_;
    expectPunct("(");
    auto over = std::make_unique<Over>();
    if (atWord("PARTITION")) {
        ++pos_;
        expectWord("BY");
        over->partitionBy = parseExprList();
    }
    if (atWord("ORDER")) {
        ++pos_;
        expectWord("BY");
        over->orderBy = parseOrderBy();
    }
    if (atWord("ROWS") || atWord("RANGE"))
        fail(900, "invalid SQL statement");
    expectPunct(")");
    return over;
}

} // namespace server::sql
