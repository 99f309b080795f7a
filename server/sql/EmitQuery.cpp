// Query blocks: FROM items and their scopes, (+) joins, ROWNUM, compounds and ORDER BY.
#include "server/sql/Emitter.h"
#include "server/sql/InternalFunctions.h"

#include <atomic>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace server::sql::detail {

namespace {

// The names are in upper case and QSet compares exactly, so a call is recognised only if its path
// holds the upper-case name. The set is built on the first call and shared from then on.
const QSet<QString>& aggregateFunctions()
{
    static const QSet<QString> names = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("LISTAGG"),
                                        QStringLiteral("WM_CONCAT"), QStringLiteral("STDDEV"),
                                        QStringLiteral("VARIANCE")};
    return names;
}

// Searches the expression tree of one query block. A call with OVER is a window function and
// doesn't collapse rows, so it doesn't count itself, but its arguments are still searched:
// SUM(COUNT(*)) OVER () is found through the inner COUNT. Subqueries end the search, because an
// aggregate in there groups the subquery's rows and not this block's.
bool containsAggregate(const Expr& e)
{
    // A qualified call such as PKG.SUM has two path parts and is not taken for the built-in
    // aggregate.
    if (e.kind == Expr::Kind::Call && e.path.size() == 1 && !e.over && aggregateFunctions().contains(e.path.first()))
        return true;
    if (e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists)
        return false;
    for (const ExprPtr& a : e.args)
        if (a && containsAggregate(*a))
            return true;
    if (e.operand && containsAggregate(*e.operand))
        return true;
    return e.elseExpr && containsAggregate(*e.elseExpr);
}

// Flattens nested ANDs from left to right: A = 1 AND (B = 2 OR C = 3) AND D = 4 gives three
// entries, with the OR kept whole. A null expression, meaning no WHERE, adds nothing. The entries
// point into the parsed tree, so the statement must outlive the list.
void splitConjuncts(const Expr* e, std::vector<const Expr*>& out)
{
    if (!e)
        return;
    if (e->kind == Expr::Kind::Binary && e->text == QLatin1String("AND")) {
        splitConjuncts(e->args[0].get(), out);
        splitConjuncts(e->args[1].get(), out);
        return;
    }
    out.push_back(e);
}

// ROWNUM of this query block (a subquery has its own).
bool containsRownum(const Expr& e)
{
    if (isRownum(e))
        return true;
    // The left operand of IN (subquery) is evaluated for each row of this block, so a ROWNUM there
    // belongs to this block, while one inside the subquery does not.
    if (e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists || (e.kind == Expr::Kind::In && e.query))
        return e.kind == Expr::Kind::In && containsRownum(*e.args[0]);
    for (const ExprPtr& a : e.args)
        if (a && containsRownum(*a))
            return true;
    return (e.operand && containsRownum(*e.operand)) || (e.elseExpr && containsRownum(*e.elseExpr));
}

// Decides whether a WHERE term goes to fromClause as an outer-join condition or stays in the
// WHERE. One marked column anywhere in the term is enough, except inside a subquery, which has
// joins of its own.
bool containsOuterMark(const Expr& e)
{
    if (e.kind == Expr::Kind::Name && e.outerJoin)
        return true;
    if (e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists)
        return false;
    for (const ExprPtr& a : e.args)
        if (a && containsOuterMark(*a))
            return true;
    return (e.operand && containsOuterMark(*e.operand)) || (e.elseExpr && containsOuterMark(*e.elseExpr));
}

} // namespace

// `tableSql`: the table's own SQLite text, schema-qualified when it lies behind a link.
Source Emitter::tableSource(const CatalogTable& t, const QString& alias, const QString& tableSql)
{
    Source s;
    s.schema = t.schema;
    s.table = t.name;
    s.view = t.isView;
    s.aliased = !alias.isEmpty();
    s.name = s.aliased ? alias : t.name;
    s.qualifier = quoteName(s.aliased ? alias : t.sqliteName);
    // The qualifier has to work in front of every column. A plain local table is its own
    // qualifier, but a table behind a link reads "schema"."T" and needs AS "T" so that "T"."COL"
    // still resolves.
    s.fromSql = s.aliased || tableSql != s.qualifier ? QString(tableSql % QLatin1String(" AS ") % s.qualifier) : s.qualifier;
    // A pointer into the catalog and not a copy, so the source must not outlive the catalog's
    // entry.
    s.catalogTable = &t;
    s.columns.reserve(t.columns.size());
    for (const CatalogColumn& c : t.columns)
        s.columns.push_back(c.info);
    // Tables of more than 16 columns get a lookup by upper-case name. It is kept per catalog
    // table, so a second mention of the table in the same emitter finds it filled; an empty one
    // means it has not been built yet.
    if (s.columns.size() > 16) {
        QHash<QString, int>& index = tableIndexes_[&t];
        if (index.isEmpty())
            for (size_t i = s.columns.size(); i-- > 0;)   // backwards: the first of a name stays
                index.insert(upperName(s.columns[i].name), int(i));
        s.tableIndex = &index;
    }
    return s;
}

// Two path parts are schema and table; otherwise the first part is looked up with an empty schema.
// The reference returned belongs to the catalog.
const CatalogTable& Emitter::table(const QStringList& path) const
{
    const CatalogTable* t = path.size() == 2 ? catalog_.findTable(path[0], path[1]) : catalog_.findTable(QString(), path[0]);
    if (!t)
        raiseOracle(942, QStringLiteral("table or view does not exist: %1").arg(path.join(QLatin1Char('.'))));
    return *t;
}

// A link that isn't written falls back to defaultLink_. If that is empty too, the result is empty,
// which tableSql reads as a local table. A link unknown to the catalog raises here, before any
// text is built for it.
QString Emitter::link(const QString& written) const
{
    const QString l = written.isEmpty() ? defaultLink_ : written;
    if (!l.isEmpty() && !catalog_.hasLink(l))
        raiseOracle(2019, QStringLiteral("connection description for remote database not found"));
    return l;
}

QString Emitter::tableSql(const CatalogTable& t, const QString& link) const
{
    // Session-private tables are the session's own, on whichever side it runs.
    if (link.isEmpty() || t.sessionPrivate)
        return quoteName(t.sqliteName);
    // The parts are quoted one by one: quoting the joined text would make a single identifier with
    // a dot in it.
    return quoteName(Catalog::linkSchema(link)) + QLatin1Char('.') + quoteName(t.sqliteName);
}

// Appends exactly one Source for each FROM item, DUAL included. fromClause depends on this, as it
// reads scope.sources[i] and b.from[i] as a pair.
void Emitter::addSource(Scope& scope, const FromItem& item)
{
    Source s;
    if (item.subquery) {
        // The null parent means that an inline view can't refer to columns of the enclosing block
        // or of its neighbours in the FROM list.
        QueryResult r = query(*item.subquery, nullptr);
        // SQLite drops the ORDER BY of an inline view unless it has a LIMIT; Oracle's "ROWNUM over an
        // ordered subquery" needs the order kept.
        if (!item.subquery->orderBy.empty() && !r.limited)
            r.sql += QLatin1String(" LIMIT -1");
        s.name = item.alias;
        s.aliased = !item.alias.isEmpty();
        // SQLite text needs a qualifier for the view's columns even if the query gave none, so one
        // is numbered: _V1, _V2 and so on. The source's name stays empty in that case.
        const QString alias = s.aliased ? item.alias : QStringLiteral("_V%1").arg(++generatedAliases_);
        s.qualifier = quoteName(alias);
        s.fromSql = QLatin1Char('(') + r.sql + QLatin1String(") AS ") + s.qualifier;
        s.columns = std::move(r.columns);
    } else if (isDual(item.path)) {
        // Called only for its check: DUAL behind an unknown link raises the same error as any
        // other table would.
        link(item.link);
        // This source has no fromSql. fromClause and numberRows skip it, and a star expands its
        // one column to the literal 'X'.
        s.dual = true;
        s.name = item.alias.isEmpty() ? QStringLiteral("DUAL") : item.alias;
        s.aliased = !item.alias.isEmpty();
        ColumnInfo dummy = typeOf(OracleType::Varchar2, 1);
        dummy.name = QStringLiteral("DUMMY");
        s.columns.push_back(dummy);
    } else {
        const CatalogTable& t = table(item.path);
        s = tableSource(t, item.alias, tableSql(t, link(item.link)));
    }
    // Set after the branches, because the table branch replaces the whole Source.
    s.usingColumns = item.usingColumns;
    scope.sources.push_back(std::move(s));
}

// Adds the table that a statement writes to. DUAL is looked up here as the catalog table
// NORIX.DUAL, since the form addSource gives it has no table text to write to.
const CatalogTable& Emitter::addTarget(Scope& scope, const Statement& st)
{
    const CatalogTable& t = table(isDual(st.table) ? QStringList{QStringLiteral("NORIX"), QStringLiteral("DUAL")}
                                                   : st.table);
    scope.sources.push_back(tableSource(t, st.alias, tableSql(t, link(st.tableLink))));
    return t;
}

// --------------------------------------------------------------------------------------------- queries

QueryResult Emitter::blockOrNested(const Block& b, Scope* parent, bool inCompound)
{
    // A member of a compound may itself be a query in parentheses, which SQLite doesn't accept as
    // it stands. It is either unwrapped or turned into a SELECT over a subquery.
    if (!b.nested)
        return block(b, parent, inCompound);
    const Query& q = *b.nested;
    // Parentheses around one block without ORDER BY change nothing, so they are dropped, however
    // many levels there are.
    if (q.blocks.size() == 1 && q.orderBy.empty())
        return blockOrNested(q.blocks.front(), parent, inCompound);
    QueryResult inner = query(q, parent);
    QueryResult r;
    // Only columns and text are handed on. The inner query's limited flag isn't, since its LIMIT
    // now lies inside the subquery and no longer ends the text.
    r.columns = inner.columns;
    r.sql = QLatin1String("SELECT * FROM (") + inner.sql + QLatin1Char(')');
    return r;
}

// Emits a whole query in one of three forms: a single block, a single query in parentheses, or a
// compound whose members are joined from left to right. Only the single block sorts by expressions
// over its tables; the other two sort through compoundOrderBy, by result column.
QueryResult Emitter::query(const Query& q, Scope* parent)
{
    if (q.blocks.size() == 1) {
        const Block& b = q.blocks.front();
        if (b.nested) {
            QueryResult r = query(*b.nested, parent);
            if (!q.orderBy.empty()) {
                // The inner query may already end in ORDER BY or LIMIT, so a second ORDER BY needs
                // a SELECT around it.
                r.sql = QLatin1String("SELECT * FROM (") + r.sql + QLatin1String(")");
                // compoundOrderBy can also replace r.sql with a wrapped form, and the clause it
                // returns fits only the text as it stands after the call.
                const QString order = compoundOrderBy(q.orderBy, r.columns, r.sql);
                r.sql += order;
            }
            return r;
        }
        // A single block: ORDER BY sees its tables and its result names.
        return block(b, parent, false, &q.orderBy);
    }
    QueryResult result;
    const std::vector<ColumnInfo>* targets = assignTargets_;
    // SQLite takes at most 500 members in one compound. One operator throughout is associative:
    // the members go in groups, each a nested query. Mixed operators apply left to right, so the
    // members so far become one nested query (the parser bounds how many such steps there are).
    constexpr size_t kGroup = 400;
    // MINUS is left out even when it is the only operator: A MINUS B MINUS C removes both B and C
    // from A, whereas A MINUS (B MINUS C) would put back rows that are in C.
    const bool uniform = std::all_of(q.setOperators.cbegin(), q.setOperators.cend(), [&](const QString& op) {
        return op == q.setOperators.first() && op != QLatin1String("MINUS");
    });
    bool groupOpen = false;
    for (size_t i = 0; i < q.blocks.size(); ++i) {
        // block() takes assignTargets_ and clears it, so without this line only the first member
        // would have its values converted to the assignment's types.
        assignTargets_ = targets;
        QueryResult member = blockOrNested(q.blocks[i], parent, true);
        if (i == 0) {
            // The first member gives the compound its column names. Its singleRow flag isn't taken
            // over, because a union of one-row members can give several rows.
            result.columns = member.columns;
            result.sql = member.sql;
            continue;
        }
        // Must come before the loop below, which uses one index for both column lists.
        if (member.columns.size() != result.columns.size())
            raiseOracle(1789, QStringLiteral("query block has incorrect number of result columns"));
        // A column whose type is still Unknown takes it from the next member. A type once known is
        // kept, whatever later members have.
        for (size_t c = 0; c < member.columns.size(); ++c)
            if (result.columns[c].type == OracleType::Unknown)
                result.columns[c].type = member.columns[c].type;
        QString op = q.setOperators[int(i - 1)];
        if (op == QLatin1String("MINUS"))
            op = QStringLiteral("EXCEPT");
        QString joint = QLatin1Char(' ') + op + QLatin1Char(' ');
        // With 900 members joined by UNION ALL, members 0 to 399 stand as they are, member 400
        // opens a nested SELECT that is closed before member 800, and member 800 opens another
        // that is closed after the loop. The outer compound then has 402 members.
        if (i % kGroup == 0 && uniform) {
            if (groupOpen)
                result.sql += QLatin1Char(')');
            joint += QLatin1String("SELECT * FROM (");
            groupOpen = true;
        } else if (i % kGroup == 0) {
            // At member 400 the text so far becomes one member, followed by members 400 to 799:
            // 401 in all. At member 800 this is wrapped again. The order of evaluation stays left
            // to right.
            result.sql = QLatin1String("SELECT * FROM (") + result.sql + QLatin1Char(')');
        }
        result.sql += joint + member.sql;
    }
    if (groupOpen)
        result.sql += QLatin1Char(')');
    if (!q.orderBy.empty()) {
        const QString order = compoundOrderBy(q.orderBy, result.columns, result.sql);
        result.sql += order;
    }
    return result;
}

// Oracle puts nulls last in ascending and first in descending order. SQLite treats NULL as the
// smallest value, which gives the opposite in both cases, so the placement is written out even
// when the query doesn't state it.
QString orderDirection(const OrderItem& item)
{
    QString text = QLatin1String(item.descending ? " DESC" : "");
    if (!item.nulls.isEmpty())
        return text + QLatin1String(" NULLS ") + item.nulls;
    return text + QLatin1String(item.descending ? " NULLS FIRST" : " NULLS LAST");
}

// Turns each ORDER BY item into the 1-based position of a result column and returns the clause to
// append. If a sort column may hold a stored decimal, sql is also rewritten, so the caller has to
// use both results together.
QString Emitter::compoundOrderBy(const std::vector<OrderItem>& items, const std::vector<ColumnInfo>& columns,
                                 QString& sql)
{
    std::vector<int> positions;
    bool decimalKeys = false;
    for (const OrderItem& item : items) {
        const Expr& e = *item.expr;
        int position = 0;
        if (e.kind == Expr::Kind::Number) {
            // toInt gives 0 for text that is no integer, such as 1.5, and the range check below
            // then rejects it.
            position = e.text.toInt();
        } else {
            // An expression matches a result column by the name the parser derives from its source
            // text, the same way block() names a column without an alias. The first matching
            // column wins; 0 is left if none matches.
            const QString wanted = e.kind == Expr::Kind::Name ? e.path.last() : parser_.columnNameOf(e.firstToken, e.lastToken);
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    position = int(c) + 1;
                    break;
                }
            }
        }
        if (position < 1 || position > int(columns.size()))
            raiseOracle(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"));
        positions.push_back(position);
        // Only the type is known at this point, as a compound's column has no single expression
        // behind it, so the test runs on a Value that has nothing else set.
        Value key;
        key.type = columns[size_t(position - 1)];
        decimalKeys = decimalKeys || mayBeStoredDecimal(key);
    }
    QStringList terms;
    // Positions are enough if no sort column needs a key, and the compound's text stays as it is:
    // ORDER BY 2 DESC NULLS FIRST, 1 NULLS LAST.
    if (!decimalKeys) {
        for (size_t i = 0; i < items.size(); ++i)
            terms.append(QString::number(positions[i]) + orderDirection(items[i]));
        return QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
    }
    // SQLite sorts a stored decimal after every integer and double, and orders a compound only by
    // its columns as they are: the compound becomes a source with named columns, sorted by keys.
    QStringList names, outer;
    // The generated names are unique even if two result columns share a name, so a sort key can't
    // pick the wrong one. The outer SELECT gives the columns their real names back.
    for (size_t c = 0; c < columns.size(); ++c) {
        names.append(QStringLiteral("\"_C%1\"").arg(c + 1));
        outer.append(names.last() + QLatin1String(" AS ") + quoteName(columns[c].name));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        Value key;
        key.type = columns[size_t(positions[i] - 1)];
        const QString& name = names[positions[i] - 1];
        terms.append((mayBeStoredDecimal(key) ? QStringLiteral("%1(%2)").arg(QLatin1String(fn::NumberSortKey), name) : name)
                     + orderDirection(items[i]));
    }
    // For columns A and B this builds SELECT "_C1" AS "A", "_C2" AS "B" FROM (WITH "_U"("_C1",
    // "_C2") AS (compound) SELECT * FROM "_U"). The WITH clause is what names the compound's
    // columns by position.
    sql = QLatin1String("SELECT ") + outer.join(QLatin1String(", ")) + QLatin1String(" FROM (WITH \"_U\"(")
          + names.join(QLatin1String(", ")) + QLatin1String(") AS (") + sql + QLatin1String(") SELECT * FROM \"_U\")");
    return QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
}

// Sorts a single block. An item is tried as a position, then as the name of a result column, and
// then as an expression over the block's tables. The first two need selectAliases and
// selectValues, which block() sets once the select list is complete.
QString Emitter::orderBy(const std::vector<OrderItem>& items, Scope& scope)
{
    QStringList terms;
    for (const OrderItem& item : items) {
        const Expr& e = *item.expr;
        QString term;
        Value key;
        if (e.kind == Expr::Kind::Number) {
            term = e.text;
            // A position names a result column: its value decides whether it needs the key.
            const int position = e.text.toInt();
            // The key function needs the value itself: wrapped around the number 2 it would give
            // the same key for every row. So the text of the second result column replaces the
            // position, but only if that column may hold a stored decimal.
            if (scope.selectValues && position >= 1 && position <= scope.selectValues->size()) {
                key.type = (*scope.selectAliases)[size_t(position - 1)];
                if (mayBeStoredDecimal(key))
                    term = (*scope.selectValues)[position - 1];
            }
        } else if (e.kind == Expr::Kind::Name && e.path.size() == 1 && scope.selectAliases) {
            // A result name wins over a table column of the same name. A qualified name such as
            // T.A doesn't get here and is resolved as an expression.
            for (const ColumnInfo& c : *scope.selectAliases) {
                if (c.name == e.path.first()) {
                    term = quoteName(c.name);
                    key.type = c;
                    break;
                }
            }
        }
        if (term.isEmpty()) {
            key = expr(e, scope);
            term = key.sql;
        }
        // SQLite sorts a stored decimal after every integer and double.
        if (mayBeStoredDecimal(key))
            term = QStringLiteral("%1(%2)").arg(QLatin1String(fn::NumberSortKey), term);
        terms.append(term + orderDirection(item));
    }
    return QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
}

// Reads a comparison with ROWNUM as a row limit. No value means that it can't be written as one,
// an empty string that it holds for every row, and any other text is the number of rows to take.
// ROWNUM may stand on either side.
std::optional<QString> Emitter::rownumLimit(const Expr& e)
{
    if (e.kind != Expr::Kind::Binary || !isComparison(e.text))
        return std::nullopt;
    QString op = e.text;
    const Expr* other = nullptr;
    if (isRownum(*e.args[0])) {
        other = e.args[1].get();
    } else if (isRownum(*e.args[1])) {
        other = e.args[0].get();
        // n >= ROWNUM reads as ROWNUM <= n
        if (op == QLatin1String("<")) op = QStringLiteral(">");
        else if (op == QLatin1String(">")) op = QStringLiteral("<");
        else if (op == QLatin1String("<=")) op = QStringLiteral(">=");
        else if (op == QLatin1String(">=")) op = QStringLiteral("<=");
    } else {
        return std::nullopt;
    }
    if (other->kind == Expr::Kind::Number) {
        // Fractions round to the rows that really pass: ROWNUM <= 2.5 gives floor, 2; ROWNUM < 2.5
        // gives ceil minus one, 2; ROWNUM < 3 also gives 2. Negative results are raised to 0,
        // because SQLite takes a negative LIMIT as no limit.
        const double n = other->text.toDouble();
        long long rows = 0;
        if (op == QLatin1String("="))
            rows = n == 1 ? 1 : 0;                       // ROWNUM = 2 is never true
        else if (op == QLatin1String("<="))
            rows = std::max(0LL, (long long)std::floor(n));
        else if (op == QLatin1String("<"))
            rows = std::max(0LL, (long long)std::ceil(n) - 1);
        else if (op == QLatin1String(">"))
            return n < 1 ? QString() : QStringLiteral("0");   // the first row fails, so all do
        else if (op == QLatin1String(">="))
            return n <= 1 ? QString() : QStringLiteral("0");
        else
            return std::nullopt;
        return QString::number(rows);
    }
    // The bind's value isn't known while the text is built, so SQLite computes the count when the
    // statement runs. With <= a bind of 5 gives 5, and -3 gives 0 through MAX, where a LIMIT of -3
    // would return all rows.
    if (other->kind == Expr::Kind::Bind) {
        const QString b = bind(other->text);
        if (op == QLatin1String("="))
            return QStringLiteral("(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(b);
        if (op == QLatin1String("<="))
            return QStringLiteral("MAX(0, CAST(%1 AS INTEGER))").arg(b);
        if (op == QLatin1String("<"))
            return QStringLiteral("MAX(0, CAST(%1 AS INTEGER) - 1)").arg(b);
    }
    // Comparisons such as ROWNUM > :b depend on the value for whether they hold for all rows or
    // none. splitRownum then treats them as complex, and the rows are tested one at a time.
    return std::nullopt;
}

int Emitter::sourceOf(const Expr& e, Scope& scope, bool& found)
{
    // Which source of this scope a column name belongs to (-1: another scope, or none).
    found = false;
    // T.COL has one qualifier part and S.T.COL two. With none, every source is a candidate and the
    // first in FROM order that has the column is taken.
    const qsizetype qualifierParts = e.path.size() - 1;
    for (size_t i = 0; i < scope.sources.size(); ++i) {
        const Source& s = scope.sources[i];
        if (qualifierParts > 0 && !s.namedBy(e.path, qualifierParts))
            continue;
        if (s.findColumn(e.path.last())) {
            found = true;
            return int(i);
        }
    }
    return -1;
}

// Collects the indexes of the sources a condition refers to: marked for columns with (+), plain
// for the others. A plain name that belongs to no source here is left out, as it may come from an
// enclosing block, but a marked one has to be found. Once below OR or IN, underOrIn stays set for
// everything deeper.
void Emitter::resolveRefs(const Expr& e, Scope& scope, std::set<int>& marked, std::set<int>& plain, bool underOrIn)
{
    if (e.kind == Expr::Kind::Name) {
        bool found = false;
        const int s = sourceOf(e, scope, found);
        if (e.outerJoin) {
            if (underOrIn)
                raiseOracle(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"));
            if (!found)
                raiseInvalidIdentifier(e.path);
            marked.insert(s);
        } else if (found) {
            plain.insert(s);
        }
        return;
    }
    if (e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists)
        return;
    const bool orIn = underOrIn || e.kind == Expr::Kind::In
                      || (e.kind == Expr::Kind::Binary && e.text == QLatin1String("OR"));
    for (const ExprPtr& a : e.args)
        if (a)
            resolveRefs(*a, scope, marked, plain, orIn);
    if (e.operand)
        resolveRefs(*e.operand, scope, marked, plain, orIn);
    if (e.elseExpr)
        resolveRefs(*e.elseExpr, scope, marked, plain, orIn);
}

// Whether the conditions set every column of one of the block's table's unique keys equal to a
// value from outside the table: the block then gives at most one row. A text column compared with
// a number or date is converted, and converted values need not be unique, so it pins nothing.
bool Emitter::pinsUniqueKey(const std::vector<const Expr*>& conditions, Scope& scope)
{
    // With a second source the pinned row could be paired with several of its rows, so only a
    // block over one table qualifies.
    if (scope.sources.size() != 1)
        return false;
    const Source& source = scope.sources.front();
    if (source.dual || source.view || source.table.isEmpty())
        return false;
    const CatalogTable* t = source.catalogTable ? source.catalogTable : catalog_.findTable(source.schema, source.table);
    if (!t || t->uniqueKeys.empty())
        return false;
    QSet<QString> pinned;
    for (const Expr* c : conditions) {
        // The conditions are joined by AND, so each equality holds for every row returned. Any
        // other kind of condition can only remove rows and is ignored.
        if (c->kind != Expr::Kind::Binary || c->text != QLatin1String("="))
            continue;
        // Both ways round are tried, so 5 = ID pins ID just as ID = 5 does.
        for (int side = 0; side < 2; ++side) {
            const Expr& columnExpr = *c->args[size_t(side)];
            const Expr& other = *c->args[size_t(1 - side)];
            bool found = false;
            if (columnExpr.kind != Expr::Kind::Name || sourceOf(columnExpr, scope, found) != 0 || !found)
                continue;
            const CatalogColumn* column = t->column(columnExpr.path.last());
            if (!column)
                continue;
            OracleType otherType = OracleType::Unknown;
            switch (other.kind) {
            case Expr::Kind::Bind: break;
            case Expr::Kind::String: otherType = OracleType::Varchar2; break;
            case Expr::Kind::Number: otherType = OracleType::Number; break;
            case Expr::Kind::Name:
                if (sourceOf(other, scope, found); found)
                    continue;   // the table's own column
                // The name comes from an enclosing block and is constant for one run of this one.
                // Only its type matters here, so it is resolved without SQL text.
                otherType = name(other, scope, /*withSql=*/false).type.type;
                break;
            default:
                continue;
            }
            const bool textColumn = column->info.type == OracleType::Varchar2 || column->info.type == OracleType::Clob;
            if (textColumn && (otherType == OracleType::Number || otherType == OracleType::Date))
                continue;
            pinned.insert(upperName(column->name));
        }
    }
    // One fully pinned key is enough. With the keys (A, B) and (C), A = 1 AND B = 2 qualifies,
    // while A = 1 alone doesn't. The pinned names are in upper case and are compared exactly with
    // those in the catalog's keys.
    return std::any_of(t->uniqueKeys.begin(), t->uniqueKeys.end(), [&](const QStringList& key) {
        return std::all_of(key.begin(), key.end(), [&](const QString& c) { return pinned.contains(c); });
    });
}

// Builds the FROM clause from the sources already in the scope, in one of two ways. Without (+)
// conditions the items are joined as written; with them the join order is worked out from what the
// conditions refer to. Empty text is returned if there is nothing but DUAL to select from.
QString Emitter::fromClause(const Block& b, Scope& scope, const std::vector<const Expr*>& outerConditions)
{
    const size_t n = scope.sources.size();
    if (outerConditions.empty()) {
        QString sql;
        bool first = true;
        for (size_t i = 0; i < n; ++i) {
            const Source& s = scope.sources[i];
            const FromItem& item = b.from[i];
            if (s.dual)
                continue;   // one row of nothing: SQLite needs no FROM for it
            if (first) {
                sql = s.fromSql;
                first = false;
                continue;
            }
            switch (item.join) {
            case FromItem::Join::Comma: sql += QLatin1String(", "); break;
            case FromItem::Join::Inner: sql += QLatin1String(" JOIN "); break;
            case FromItem::Join::Left: sql += QLatin1String(" LEFT JOIN "); break;
            case FromItem::Join::Right: sql += QLatin1String(" RIGHT JOIN "); break;
            case FromItem::Join::Full: sql += QLatin1String(" FULL JOIN "); break;
            case FromItem::Join::Cross: sql += QLatin1String(" CROSS JOIN "); break;
            }
            sql += s.fromSql;
            if (item.on) {
                sql += QLatin1String(" ON ") + expr(*item.on, scope).sql;
            } else if (!item.usingColumns.isEmpty()) {
                QStringList cols;
                for (const QString& c : item.usingColumns)
                    cols.append(quoteName(c));
                sql += QLatin1String(" USING (") + cols.join(QLatin1String(", ")) + QLatin1Char(')');
            }
        }
        return sql.isEmpty() ? QString() : QLatin1String(" FROM ") + sql;
    }

    // Oracle's (+): each outer-joined table becomes a LEFT JOIN placed after the tables its
    // conditions refer to, with those conditions as its ON clause.
    for (const FromItem& item : b.from)
        if (item.join != FromItem::Join::Comma)
            raiseOracle(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"));
    // All three lists are indexed by source. dependsOn holds the sources that must be joined
    // first, as an ON clause can only use tables to its left.
    std::vector<std::vector<const Expr*>> onConditions(n);
    std::vector<std::set<int>> dependsOn(n);
    std::vector<bool> outer(n, false);
    for (const Expr* c : outerConditions) {
        std::set<int> marked, plain;
        resolveRefs(*c, scope, marked, plain, false);
        // Exactly one table may carry the mark in a condition: A.X(+) = B.Y(+) marks two and
        // leaves open which of them is the optional side.
        if (marked.size() != 1)
            raiseOracle(1468, QStringLiteral("a predicate may reference only one outer-joined table"));
        const int target = *marked.begin();
        // A condition may also use the outer table's columns without the mark. As a dependency
        // this would make the table wait for itself and never be placed.
        plain.erase(target);
        plain.erase(-1);
        outer[size_t(target)] = true;
        onConditions[size_t(target)].push_back(c);
        dependsOn[size_t(target)].insert(plain.begin(), plain.end());
    }
    std::vector<bool> placed(n, false);
    QString sql;
    // The tables that aren't outer-joined come first, separated by commas, so every LEFT JOIN
    // after them can refer to any of them.
    for (size_t i = 0; i < n; ++i) {
        if (outer[i] || scope.sources[i].dual)
            continue;
        sql += (sql.isEmpty() ? QString() : QStringLiteral(", ")) + scope.sources[i].fromSql;
        placed[i] = true;
    }
    // Without such a table there is nothing to start from, as with A.X(+) = B.X AND B.Y(+) = A.Y.
    if (sql.isEmpty())
        raiseOracle(1416, QStringLiteral("two tables cannot be outer-joined to each other"));
    // Lets expr accept columns marked (+), which is right only while the ON clauses are being
    // written.
    scope.allowOuterMark = true;
    // Each round places the tables whose dependencies are already placed. For FROM A, C, B with
    // B.X(+) = A.X and C.Y(+) = B.Y, round one passes over C and places B, and round two places C.
    // A round that can make progress places at least one table, so n rounds are enough.
    for (size_t round = 0; round < n; ++round) {
        for (size_t i = 0; i < n; ++i) {
            if (placed[i] || !outer[i])
                continue;
            bool ready = true;
            for (int d : dependsOn[i])
                ready = ready && placed[size_t(d)];
            if (!ready)
                continue;
            QStringList conditions;
            for (const Expr* c : onConditions[i])
                conditions.append(expr(*c, scope).sql);
            sql += QLatin1String(" LEFT JOIN ") + scope.sources[i].fromSql + QLatin1String(" ON ")
                   + conditions.join(QLatin1String(" AND "));
            placed[i] = true;
        }
    }
    scope.allowOuterMark = false;
    // What is still unplaced depends on itself through other tables, as a cycle among outer-joined
    // tables does.
    for (size_t i = 0; i < n; ++i)
        if (!placed[i] && !scope.sources[i].dual)
            raiseOracle(1416, QStringLiteral("two tables cannot be outer-joined to each other"));
    return QLatin1String(" FROM ") + sql;
}

// The ids are unique in the whole process, and the atomic keeps them so when several threads emit
// SQL at once. They are written into the statement's text, so two blocks in one statement never
// share a counter.
long long Emitter::nextRownumCounter()
{
    static std::atomic<long long> counters{0};
    return ++counters;
}

// Moves the block's FROM and its remaining WHERE into a subquery that numbers the rows, and
// returns the FROM clause that replaces the old one. It also redirects the scope: expressions
// emitted afterwards read their columns and ROWNUM from "_R". Whatever needs the original table
// names must therefore be emitted before this call.
QString Emitter::numberRows(Scope& scope, const QString& from, const std::vector<const Expr*>& kept,
                            const std::vector<const Expr*>& rownumConditions, const std::optional<QString>& limit)
{
    // The rows that pass the rest of the WHERE, in the order they come, with every column of every
    // source under a name of its own and their number among them as "_K".
    QStringList columns;
    for (size_t i = 0; i < scope.sources.size(); ++i) {
        Source& s = scope.sources[i];
        if (s.dual)
            continue;
        // The prefix is the source's position, so the ID columns of two joined tables become _1_ID
        // and _2_ID and don't clash in the subquery's result.
        const QString prefix = QStringLiteral("_%1_").arg(i + 1);
        for (const ColumnInfo& c : s.columns)
            columns.append(s.qualifier + QLatin1Char('.') + quoteName(c.name) + QLatin1String(" AS ")
                           + quoteName(prefix + c.name));
        // A subquery's result has no rowid, so that of a real table is carried along as a column.
        // Views and inline views have none to carry.
        if (!s.view && !s.table.isEmpty())
            columns.append(QStringLiteral("CAST(%1.rowid AS TEXT) AS %2").arg(s.qualifier, quoteName(prefix + QLatin1String("ROWID"))));
    }
    QString candidates = QLatin1String("SELECT ") + (columns.isEmpty() ? QString() : columns.join(QLatin1String(", ")) + QLatin1String(", "))
                         + QLatin1String("ROW_NUMBER() OVER () AS \"_K\"") + from;
    // These conditions run inside the candidates query, so they have to be emitted while the
    // sources still have their own qualifiers, before renameSources.
    QStringList conditions;
    for (const Expr* c : kept)
        conditions.append(expr(*c, scope).sql);
    if (!conditions.isEmpty())
        candidates += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));

    auto renameSources = [&](const QString& qualifier) {
        for (size_t i = 0; i < scope.sources.size(); ++i) {
            Source& s = scope.sources[i];
            if (s.dual)
                continue;
            s.qualifier = qualifier;
            s.columnPrefix = QStringLiteral("_%1_").arg(i + 1);
        }
    };
    QString numberedRows;
    // The caller passes no limit if a condition is complex. Conditions that hold for every row,
    // such as ROWNUM > 0, also arrive without one and take the second branch, where they accept
    // every candidate.
    if (rownumConditions.empty() || limit) {
        // Only ROWNUM <= n forms: the first n candidates are the rows, numbered as they come.
        numberedRows = QStringLiteral("SELECT *, \"_K\" AS \"_RN\" FROM (%1)").arg(candidates);
        if (limit)
            numberedRows += QLatin1String(" LIMIT ") + *limit;
    } else {
        // A candidate gets the number after the last row kept; it is kept when the conditions hold
        // with that number. The counter belongs to this block's text and restarts with the first
        // candidate ("_K" = 1), so re-running the statement or a correlated subquery starts anew.
        const QString id = QString::number(nextRownumCounter());
        // The sources are renamed twice. The ROWNUM conditions run at the level of "_C", where a
        // row has only a provisional number; the rest of the block reads "_R", where the numbers
        // are final.
        renameSources(QStringLiteral("\"_C\""));
        scope.rownumSql = QStringLiteral("%1(%2, \"_C\".\"_K\")").arg(QLatin1String(fn::RownumCandidate), id);
        // With ROWNUM <> 2 the first candidate gets 1 and is kept. The second gets 2 and fails, so
        // the third gets 2 again and fails as well: the result is one row. A plain filter over
        // ROW_NUMBER() would wrongly let the third row through.
        QStringList tests;
        for (const Expr* c : rownumConditions)
            tests.append(expr(*c, scope).sql);
        // LIMIT -1 keeps SQLite from merging this level into the outer query, where it could
        // evaluate the counting call more than once per row.
        numberedRows = QStringLiteral("SELECT * FROM (SELECT \"_C\".*, %1(%2, \"_C\".\"_K\", %3) AS \"_RN\" FROM (%4) AS \"_C\" LIMIT -1) WHERE \"_RN\" > 0")
                           .arg(QLatin1String(fn::RownumAccept), id, tests.join(QLatin1String(" AND ")), candidates);
    }
    renameSources(QStringLiteral("\"_R\""));
    scope.rownumSql = QStringLiteral("\"_R\".\"_RN\"");
    return QStringLiteral(" FROM (%1) AS \"_R\"").arg(numberedRows);
}

// Sorts the AND terms of a WHERE. A term that reads as a limit goes into both rownumConditions and
// limit: if another term turns out to be complex, the limit can't be used and every ROWNUM term
// has to be tested row by row.
Emitter::RownumSplit Emitter::splitRownum(const Expr* where)
{
    RownumSplit split;
    std::vector<const Expr*> conjuncts;
    splitConjuncts(where, conjuncts);
    for (const Expr* c : conjuncts) {
        // Has to be tried before containsRownum, which is true for these terms too. Several limits
        // are combined: ROWNUM <= 5 AND ROWNUM < 3 becomes MIN(5, 2).
        if (std::optional<QString> l = rownumLimit(*c)) {
            split.rownumConditions.push_back(c);
            if (!l->isEmpty())   // empty: always true
                split.limit = split.limit ? QStringLiteral("MIN(%1, %2)").arg(*split.limit, *l) : *l;
        } else if (containsRownum(*c)) {
            split.rownumConditions.push_back(c);
            split.complex = true;
        } else {
            split.others.push_back(c);
        }
    }
    return split;
}

// Gives the condition for a statement that writes to a table and uses ROWNUM in its WHERE. It
// stands for the whole WHERE, since the terms without ROWNUM are tested inside the subquery. No
// value means that there is no ROWNUM and the WHERE can be emitted as usual.
std::optional<QString> Emitter::rownumWriteCondition(const Statement& st)
{
    if (!st.where || !containsRownum(*st.where))
        return std::nullopt;
    Scope scope;
    addTarget(scope, st);
    const RownumSplit where = splitRownum(st.where.get());
    const QString from = numberRows(scope, QLatin1String(" FROM ") + scope.sources.front().fromSql, where.others,
                                    where.rownumConditions, where.complex ? std::nullopt : where.limit);
    // The target is the scope's only source, hence the prefix _1_. The cast undoes the one to text
    // in numberRows.
    return QStringLiteral("rowid IN (SELECT CAST(\"_R\".\"_1_ROWID\" AS INTEGER)%1)").arg(from);
}

// Emits one SELECT block. The order of the steps matters: the sources must be known before a name
// can be resolved, the FROM clause is written before numberRows renames the sources, and the
// select list, GROUP BY, HAVING and ORDER BY come after, so that they read the renamed columns.
QueryResult Emitter::block(const Block& b, Scope* parent, bool inCompound, const std::vector<OrderItem>* orderItems)
{
    // The targets are meant for this block's own result columns. They are cleared before anything
    // else is emitted, or the select lists of inline views and subqueries would be converted as
    // well.
    const std::vector<ColumnInfo>* targets = std::exchange(assignTargets_, nullptr);
    Scope scope;
    scope.parent = parent;
    scope.sources.reserve(b.from.size());
    for (const FromItem& item : b.from)
        addSource(scope, item);

    // WHERE: ROWNUM limits become LIMIT, (+) conditions become LEFT JOINs, the rest stays.
    RownumSplit where = splitRownum(b.where.get());
    const std::vector<const Expr*>& rownumConditions = where.rownumConditions;
    const bool complexRownum = where.complex;
    std::optional<QString> limit = where.limit;
    std::vector<const Expr*> kept;
    std::vector<const Expr*> outerConditions;
    for (const Expr* c : where.others) {
        if (containsOuterMark(*c))
            outerConditions.push_back(c);
        else
            kept.push_back(c);
    }
    // DISTINCT counts as aggregation here because it too merges rows after they were numbered. A
    // LIMIT at the end of such a block would count groups or distinct rows instead of the rows
    // read.
    const bool aggregated = b.distinct || !b.groupBy.empty() || b.having
                            || std::any_of(b.items.begin(), b.items.end(),
                                           [](const SelectItem& i) { return containsAggregate(*i.expr); });
    const bool ordered = orderItems && !orderItems->empty();
    // ROWNUM in HAVING, GROUP BY or ORDER BY, or in the select list of an aggregated block, is
    // used after the rows were merged or moved. It has to be a stored column by then, which
    // numberRows provides.
    bool rownumAfterWhere = (b.having && containsRownum(*b.having))
                            || std::any_of(b.groupBy.begin(), b.groupBy.end(), [](const ExprPtr& g) { return containsRownum(*g); });
    if (ordered)
        for (const OrderItem& item : *orderItems)
            rownumAfterWhere = rownumAfterWhere || containsRownum(*item.expr);
    if (aggregated)
        for (const SelectItem& item : b.items)
            rownumAfterWhere = rownumAfterWhere || containsRownum(*item.expr);
    // Oracle numbers rows as they pass the WHERE, before it groups or sorts them. On one table the
    // first n rows of a grouped query are picked by rowid in a subquery; every other form numbers
    // the rows in a subquery of its own (see numberRows).
    bool limitByRowid = false;
    // Picking rows by rowid needs a single real table: views and inline views have no rowid, and
    // in a join one rowid can stand for several rows.
    const bool oneTable = scope.sources.size() == 1 && !scope.sources.front().dual
                          && !scope.sources.front().view && !b.from.front().subquery;
    const bool numbered = complexRownum || rownumAfterWhere || (limit && aggregated && !oneTable);
    if (limit && aggregated && !numbered)
        limitByRowid = true;

    // The ON conditions need the tables' own qualifiers, so this has to come before numberRows.
    QString from = fromClause(b, scope, outerConditions);
    if (numbered) {
        from = numberRows(scope, from, kept, rownumConditions, complexRownum ? std::nullopt : limit);
        // The conditions and the limit are now inside the numbering subquery. Left here, they
        // would be applied a second time.
        kept.clear();
        limit.reset();
    }

    QueryResult result;
    // True only if at most one row is certain: a select from DUAL alone, an aggregate without
    // GROUP BY, or a literal limit of 0 or 1. The limit is compared as text, so MIN(1, 5) or a
    // bind isn't recognised and the flag just stays false.
    result.singleRow = (b.groupBy.empty()
                        && (std::all_of(scope.sources.begin(), scope.sources.end(), [](const Source& s) { return s.dual; })
                            || std::any_of(b.items.begin(), b.items.end(),
                                           [](const SelectItem& i) { return containsAggregate(*i.expr); })))
                       || (limit && (*limit == QLatin1String("0") || *limit == QLatin1String("1")));
    QStringList values;   // SQLite text of each result column, in order
    std::vector<bool> selectedBinds;
    values.reserve(qsizetype(b.items.size()));
    result.columns.reserve(b.items.size());
    scope.allowRownum = true;
    for (const SelectItem& item : b.items) {
        const Expr& e = *item.expr;
        if (e.kind == Expr::Kind::Star) {
            bool any = false;
            for (Source& s : scope.sources) {
                // T.* takes only the sources that go by that name, a plain star all of them.
                if (!e.path.isEmpty()) {
                    if (!s.namedBy(e.path))
                        continue;
                }
                any = true;
                for (const ColumnInfo& c : s.columns) {
                    // columnPrefix matters after numberRows, when the column reads "_R"."_1_ID".
                    // The result column keeps its plain name ID.
                    values.append(s.dual ? QStringLiteral("'X'") : s.qualifier + QLatin1Char('.') + quoteName(s.columnPrefix + c.name));
                    selectedBinds.push_back(false);
                    result.columns.push_back(c);
                }
            }
            // Nothing matched the qualifier, as with X.* where no source is called X.
            if (!any)
                raiseInvalidIdentifier(e.path);
            continue;
        }
        Value v = expr(e, scope);
        ColumnInfo column = v.type;
        if (!item.alias.isEmpty())
            column.name = item.alias;
        else if (!v.columnName.isEmpty())
            column.name = v.columnName;
        else
            column.name = parser_.columnNameOf(e.firstToken, e.lastToken);
        // A bare NULL has no type of its own and is reported as text, so that the result column
        // doesn't stay Unknown.
        if (v.nullLiteral && column.type == OracleType::Unknown)
            column.type = OracleType::Varchar2;
        values.append(v.sql);
        selectedBinds.push_back(v.bind);
        result.columns.push_back(column);
    }
    scope.allowRownum = false;
    // Converts by position, up to the shorter of the two lists. Only the SQL text changes; the
    // result columns keep the types of the selected expressions.
    if (targets) {
        for (int i = 0; i < values.size() && size_t(i) < targets->size(); ++i) {
            Value v;
            v.sql = values[i];
            v.type = result.columns[size_t(i)];
            v.bind = selectedBinds[size_t(i)];
            values[i] = assignTo((*targets)[size_t(i)], v);
        }
    }

    QString tail = from;
    // After numbering, kept is empty and pins no column, so the answer from above stands in that
    // case.
    result.singleRow = result.singleRow || (b.groupBy.empty() && !b.from.empty() && !b.from.front().subquery
                                            && pinsUniqueKey(kept, scope));
    QStringList conditions;
    for (const Expr* c : kept)
        conditions.append(expr(*c, scope).sql);
    // SELECT D, COUNT(*) FROM T WHERE ROWNUM <= 10 GROUP BY D ends up with WHERE "T".rowid IN
    // (SELECT "T".rowid FROM "T" LIMIT 10). The other conditions move into the subquery, because
    // only rows that pass them are counted.
    if (limitByRowid) {
        const Source& s = scope.sources.front();
        QString rows = QLatin1String("SELECT ") + s.qualifier + QLatin1String(".rowid FROM ") + s.fromSql;
        if (!conditions.isEmpty())
            rows += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
        conditions = QStringList{s.qualifier + QLatin1String(".rowid IN (") + rows + QLatin1String(" LIMIT ")
                                 + *limit + QLatin1Char(')')};
        limit.reset();
    }
    if (!conditions.isEmpty())
        tail += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    if (!b.groupBy.empty()) {
        QStringList groups;
        for (const ExprPtr& g : b.groupBy)
            groups.append(expr(*g, scope).sql);
        tail += QLatin1String(" GROUP BY ") + groups.join(QLatin1String(", "));
    }
    if (b.having)
        tail += QLatin1String(" HAVING ") + expr(*b.having, scope).sql;
    const QLatin1String select(b.distinct ? "SELECT DISTINCT " : "SELECT ");

    // An aggregated block doesn't get here, as its limit was reset by the numbering or by the
    // rowid subquery. So select is never SELECT DISTINCT in this branch, where the added columns
    // would make every row distinct.
    if (limit && ordered) {
        // Oracle numbers the rows before it sorts them: take the first n, then sort those. The inner
        // query names its columns _C1, _C2 ... and carries the sort keys that are no result column.
        QStringList inner;
        QStringList outer;
        for (int i = 0; i < values.size(); ++i) {
            inner.append(values[i] + QStringLiteral(" AS \"_C%1\"").arg(i + 1));
            outer.append(QStringLiteral("\"_C%1\" AS ").arg(i + 1) + quoteName(result.columns[size_t(i)].name));
        }
        QStringList terms;
        for (const OrderItem& item : *orderItems) {
            const Expr& e = *item.expr;
            // 0 means that the item is no result column and needs a column of its own.
            int position = 0;
            if (e.kind == Expr::Kind::Number) {
                position = e.text.toInt();
                if (position < 1 || position > values.size())
                    raiseOracle(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"));
            } else if (e.kind == Expr::Kind::Name && e.path.size() == 1) {
                for (size_t c = 0; c < result.columns.size() && !position; ++c)
                    if (result.columns[c].name == e.path.first())
                        position = int(c) + 1;
            }
            QString term;
            Value key;
            if (position) {
                term = QStringLiteral("\"_C%1\"").arg(position);
                key.type = result.columns[size_t(position - 1)];
            } else {
                // Numbered by the term's place in the ORDER BY: if the first term is a result
                // column and the second an expression, the latter is "_O2".
                term = QStringLiteral("\"_O%1\"").arg(terms.size() + 1);
                key = expr(e, scope);
                inner.append(key.sql + QLatin1String(" AS ") + term);
            }
            if (mayBeStoredDecimal(key))
                term = QStringLiteral("%1(%2)").arg(QLatin1String(fn::NumberSortKey), term);
            terms.append(term + orderDirection(item));
        }
        // The rows are numbered in a column rather than cut by LIMIT: SQLite may apply an inner
        // LIMIT without ORDER BY after the outer sort.
        inner.append(QStringLiteral("ROW_NUMBER() OVER () AS \"_R\""));
        // SELECT A FROM T WHERE ROWNUM <= 5 ORDER BY B gives SELECT "_C1" AS "A" FROM (SELECT
        // "T"."A" AS "_C1", "T"."B" AS "_O1", ROW_NUMBER() OVER () AS "_R" FROM "T") WHERE "_R" <=
        // 5 ORDER BY "_O1" NULLS LAST, if B can't hold a stored decimal.
        result.sql = QLatin1String("SELECT ") + outer.join(QLatin1String(", ")) + QLatin1String(" FROM (") + select
                     + inner.join(QLatin1String(", ")) + tail + QLatin1String(") WHERE \"_R\" <= ") + *limit
                     + QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
        // limited isn't set, because the text ends in ORDER BY without a LIMIT. As an inline view
        // it still needs the LIMIT -1 that addSource adds to keep the order.
        return result;
    }

    // Written into one string: a select list of hundreds of columns would otherwise cost a few
    // temporary strings each.
    qsizetype length = select.size() + tail.size();
    // The 8 covers the comma and space, " AS " with its two spaces, and the two quotes around the
    // name.
    for (int i = 0; i < values.size(); ++i)
        length += values[i].size() + result.columns[size_t(i)].name.size() + 8;
    QString sql;
    sql.reserve(length);
    sql += select;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            sql += QLatin1String(", ");
        sql += values[i];
        sql += QLatin1String(" AS ");
        appendQuotedName(sql, {result.columns[size_t(i)].name});
    }
    sql += tail;
    if (ordered) {
        // Both point to locals of this call and must be complete by now, since orderBy looks up
        // positions and result names in them.
        scope.selectAliases = &result.columns;
        scope.selectValues = &values;
        sql += orderBy(*orderItems, scope);
    }
    // Only a block that neither sorts nor aggregates still has its limit here, so a plain LIMIT
    // takes the same first rows that ROWNUM would.
    if (limit) {
        sql += QLatin1String(" LIMIT ") + *limit;
        result.limited = true;
        // A compound's members take no LIMIT of their own in SQLite.
        if (inCompound) {
            sql = QLatin1String("SELECT * FROM (") + sql + QLatin1Char(')');
            // The flag describes the end of the text, and the LIMIT is now inside the parentheses.
            result.limited = false;
        }
    }
    result.sql = sql;
    return result;
}

} // namespace server::sql::detail
