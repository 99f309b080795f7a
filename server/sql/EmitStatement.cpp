// Whole statements: queries, DML and the Oracle DDL of the schema files.
#include "server/sql/Emitter.h"
#include "server/sql/InternalFunctions.h"

#include <QSet>
#include <algorithm>

namespace server::sql::detail {

namespace {

// The declared type text of a column, as a view's column list records it.
QString declaredTypeOf(const ColumnInfo& c)
{
    switch (c.type) {
    case OracleType::Number:
        if (c.precision > 0)
            return QStringLiteral("NUMBER(%1,%2)").arg(c.precision).arg(c.scale);
        return QStringLiteral("NUMBER");
    case OracleType::Varchar2:
        return c.size > 0 ? QStringLiteral("VARCHAR2(%1)").arg(c.size) : QStringLiteral("VARCHAR2(4000)");
    case OracleType::Date: return QStringLiteral("DATE");
    case OracleType::Clob: return QStringLiteral("CLOB");
    case OracleType::Blob: return QStringLiteral("BLOB");
    case OracleType::Unknown: break;
    }
    return QString();
}

// SQLite orders a stored decimal after every integer and double, so a query orders a NUMBER that
// may hold one (and compares it with a bound value) by ORA_NUM_KEY, which no plain index serves.
// Each index of such a column gets a twin over the keys, which serves those orders and ranges: the
// first rows of an ordered query come without reading the rest.
const QLatin1String kNumberKeySuffix(":NUMBER_KEY");

bool mayHoldStoredDecimal(const ColumnInfo& column)
{
    Value v;
    v.type = column;
    return mayBeStoredDecimal(v);
}

// The twin `twin` of an index over `columns` ("NAME" or "NAME" DESC), or nothing when no column
// needs one. `typeOf` gives a column's type by its name as written.
template <typename TypeOf>
QString numberKeyIndex(const QString& twin, const QString& table, const QStringList& columns, TypeOf typeOf)
{
    QStringList terms;
    bool needed = false;
    for (const QString& column : columns) {
        const qsizetype close = column.indexOf(QLatin1Char('"'), 1);
        const QString name = column.mid(1, close - 1);
        const std::optional<ColumnInfo> type = typeOf(name);
        if (type && mayHoldStoredDecimal(*type)) {
            needed = true;
            terms.append(QStringLiteral("%1(%2)%3").arg(QLatin1String(fn::NumberSortKey), column.left(close + 1),
                                                        column.mid(close + 1)));
        } else {
            terms.append(column);
        }
    }
    if (!needed)
        return QString();
    return QLatin1String("CREATE INDEX ") + quoteName(twin) + QLatin1String(" ON ")
           + quoteName(table) + QLatin1String(" (") + terms.join(QLatin1String(", ")) + QLatin1Char(')');
}

// The partial index that makes a unique key of several columns refuse what Oracle refuses (see
// NullKeysIndexSuffix). `index` is its name without the suffix; `temporary`: the table is a
// session's own.
QString nullKeysIndex(const QString& index, const QString& table, const QStringList& columns, bool temporary)
{
    QStringList keys, someNull, someValue;
    for (const QString& column : columns) {
        const QString c = quoteName(column);
        keys << QStringLiteral("(%1 IS NULL)").arg(c) << QStringLiteral("ifnull(%1, 0)").arg(c);
        someNull << c + QLatin1String(" IS NULL");
        someValue << c + QLatin1String(" IS NOT NULL");
    }
    return QLatin1String(temporary ? "CREATE UNIQUE INDEX temp." : "CREATE UNIQUE INDEX ")
           + quoteName(index + QLatin1String(NullKeysIndexSuffix)) + QLatin1String(" ON ") + quoteName(table)
           + QLatin1String(" (") + keys.join(QLatin1String(", ")) + QLatin1String(") WHERE (")
           + someNull.join(QLatin1String(" OR ")) + QLatin1String(") AND (") + someValue.join(QLatin1String(" OR "))
           + QLatin1Char(')');
}

// A column of the statement's target table, named alone or after the target's alias (its name
// when it has none); anything else the name could be (a sequence, a function, a block variable)
// is not.
const CatalogColumn* targetColumn(const Expr& e, const CatalogTable& t, const QString& alias)
{
    if (e.kind != Expr::Kind::Name || !e.link.isEmpty() || e.path.isEmpty() || e.path.size() > 2)
        return nullptr;
    if (e.path.size() == 2 && e.path.front().compare(alias.isEmpty() ? t.name : alias, Qt::CaseInsensitive) != 0)
        return nullptr;
    return t.column(e.path.last());
}

// Worked out from the statement's values and the row's own columns alone: no function, sequence
// or subquery that could write or read elsewhere. Such an expression may still fail (a value too
// large, say), but only while SQLite computes it, before it writes the row.
bool fromTheRowAlone(const Expr& e, const CatalogTable& t, const QString& alias)
{
    using K = Expr::Kind;
    switch (e.kind) {
    case K::Bind: case K::Number: case K::String: case K::Null: return true;
    case K::Name: return targetColumn(e, t, alias) != nullptr;
    case K::Unary:
        if (e.text == QLatin1String("PRIOR"))
            return false;
        break;
    case K::Binary: case K::Case: case K::IsNull: case K::Between: case K::Like: break;
    default: return false;
    }
    if (e.query)
        return false;
    for (const ExprPtr& a : e.args)
        if (!a || !fromTheRowAlone(*a, t, alias))
            return false;
    return (!e.operand || fromTheRowAlone(*e.operand, t, alias)) && (!e.elseExpr || fromTheRowAlone(*e.elseExpr, t, alias));
}

// The target's columns that `where` (a conjunction) sets equal to a bind or a literal, or false
// when a term of it is not worked out from the row alone.
bool columnsFixedBy(const Expr& where, const CatalogTable& t, const QString& alias, QSet<QString>& fixed)
{
    if (where.kind == Expr::Kind::Binary && where.text == QLatin1String("AND") && where.args.size() == 2)
        return columnsFixedBy(*where.args[0], t, alias, fixed) && columnsFixedBy(*where.args[1], t, alias, fixed);
    if (!fromTheRowAlone(where, t, alias))
        return false;
    if (where.kind == Expr::Kind::Binary && where.text == QLatin1String("=") && where.args.size() == 2) {
        const auto constant = [](const Expr& e) {
            return e.kind == Expr::Kind::Bind || e.kind == Expr::Kind::Number || e.kind == Expr::Kind::String;
        };
        for (int side = 0; side < 2; ++side) {
            const CatalogColumn* c = targetColumn(*where.args[size_t(side)], t, alias);
            // A number that may be a stored decimal compares through its key, and CHAR blank-padded:
            // not as the unique index holds them.
            if (c && constant(*where.args[size_t(1 - side)]) && !mayHoldStoredDecimal(c->info) && !c->info.blankPadded)
                fixed.insert(c->name);
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------- statements

void Emitter::statement(const Statement& st)
{
    switch (st.kind) {
    case Statement::Kind::Query: {
        out_.kind = StatementKind::Query;
        planSequenceAdvances(*st.query);
        QueryResult r = query(*st.query, nullptr);
        out_.sqlite.append(r.sql);
        out_.columns = std::move(r.columns);
        out_.takesWriteLock = st.query->forUpdate;
        return;
    }
    case Statement::Kind::Insert:
        insert(st);
        return;
    case Statement::Kind::Update:
        update(st);
        return;
    case Statement::Kind::Delete: {
        out_.kind = StatementKind::Delete;
        Scope scope;
        addTarget(scope, st);
        QString sql = QLatin1String("DELETE FROM ") + scope.sources.front().fromSql;
        if (std::optional<QString> numbered = rownumWriteCondition(st))
            sql += QLatin1String(" WHERE ") + *numbered;
        else if (st.where)
            sql += QLatin1String(" WHERE ") + expr(*st.where, scope).sql;
        out_.sqlite.append(sql);
        return;
    }
    case Statement::Kind::Truncate:
        out_.kind = StatementKind::Ddl;
        out_.sqlite.append(QLatin1String("DELETE FROM ") + tableSql(table(st.table), link(st.tableLink)));
        return;
    case Statement::Kind::LockTable:
        out_.kind = StatementKind::LockTable;
        out_.takesWriteLock = true;
        for (const QStringList& t : st.lockTables)
            table(t);   // ORA-00942 for a table that does not exist
        return;
    case Statement::Kind::Commit:
        out_.kind = StatementKind::Commit;
        return;
    case Statement::Kind::Rollback:
        out_.kind = StatementKind::Rollback;
        return;
    case Statement::Kind::SetRole:
        out_.kind = StatementKind::SetRole;
        return;
    case Statement::Kind::Block:
        out_.kind = StatementKind::Block;
        return;
    case Statement::Kind::NoOp:
        out_.kind = StatementKind::Other;
        return;
    case Statement::Kind::CreateTable:
    case Statement::Kind::CreateView:
    case Statement::Kind::CreateSequence:
    case Statement::Kind::CreateIndex:
    case Statement::Kind::Drop:
        out_.kind = StatementKind::Ddl;
        out_.changesCatalog = true;
        out_.changesSequencesOnly = st.kind == Statement::Kind::CreateSequence
            || (st.kind == Statement::Kind::Drop && st.objectType == QLatin1String("SEQUENCE"));
        ddl(st);
        return;
    }
}

void Emitter::insert(const Statement& st)
{
    out_.kind = StatementKind::Insert;
    const CatalogTable& t = table(st.table);
    std::vector<ColumnInfo> targets;
    QStringList names;
    if (st.columns.isEmpty()) {
        for (const CatalogColumn& c : t.columns) {
            targets.push_back(assignmentTarget(t.schema, t.name, c));
            names.append(quoteName(c.name));
        }
    } else {
        for (const QString& c : st.columns) {
            const CatalogColumn* column = t.column(c);
            if (!column)
                raiseInvalidIdentifier({c});
            targets.push_back(assignmentTarget(t.schema, t.name, *column));
            names.append(quoteName(column->name));
        }
    }
    QString sql = QLatin1String("INSERT INTO ") + tableSql(t, link(st.tableLink)) + QLatin1String(" (")
                  + names.join(QLatin1String(", ")) + QLatin1String(") ");
    size_t count = 0;
    if (st.query) {
        planSequenceAdvances(*st.query);
        assignTargets_ = &targets;
        QueryResult r = query(*st.query, nullptr);
        assignTargets_ = nullptr;
        count = r.columns.size();
        sql += r.sql;
    } else {
        count = st.values.size();
        std::vector<const Expr*> row;
        for (const ExprPtr& v : st.values)
            row.push_back(v.get());
        planSequenceAdvances(row);
        Scope scope;
        QStringList values;
        for (size_t i = 0; i < st.values.size() && i < targets.size(); ++i)
            values.append(assignTo(targets[i], expr(*st.values[i], scope)));
        sql += QLatin1String("VALUES (") + values.join(QLatin1String(", ")) + QLatin1Char(')');
        out_.writesOneRowWhole = std::all_of(st.values.begin(), st.values.end(), [](const ExprPtr& e) {
            const Expr& v = e->kind == Expr::Kind::Unary && e->text == QLatin1String("-") ? *e->args[0] : *e;
            return v.kind == Expr::Kind::Bind || v.kind == Expr::Kind::Number || v.kind == Expr::Kind::String
                   || v.kind == Expr::Kind::Null || isSequenceReference(v);
        });
    }
    if (count < targets.size())
        raiseOracle(947, QStringLiteral("not enough values"));
    if (count > targets.size())
        raiseOracle(913, QStringLiteral("too many values"));
    out_.sqlite.append(sql);
}

void Emitter::update(const Statement& st)
{
    out_.kind = StatementKind::Update;
    // "UPDATE DUAL SET DUMMY = DUMMY" is the system's way of having a row's apply write nothing: it
    // updates the schema's one-row DUAL (1 row processed) when there is one, and is nothing to run
    // otherwise.
    if (isDual(st.table) && !catalog_.findTable(QStringLiteral("NORIX"), QStringLiteral("DUAL")))
        return;
    Scope scope;
    const CatalogTable& t = addTarget(scope, st);
    // SQLite computes the new values in the table's column order, whatever the SET's order.
    std::vector<std::pair<qsizetype, const Expr*>> byColumn;
    for (const Assignment& a : st.assignments) {
        const CatalogColumn* column = a.columns.size() == 1 ? t.column(a.columns.front()) : nullptr;
        if (column)
            byColumn.emplace_back(column - t.columns.data(), a.value.get());
    }
    std::stable_sort(byColumn.begin(), byColumn.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Expr*> row;
    for (const auto& [column, value] : byColumn)
        row.push_back(value);
    planSequenceAdvances(row);
    QStringList sets;
    // Each column's new value, for writing the rows again whole (Translation::keysAtEnd).
    std::vector<QString> newValues(t.columns.size());
    bool movesKey = false;
    for (const Assignment& a : st.assignments) {
        QStringList cols;
        std::vector<ColumnInfo> targets;
        std::vector<size_t> positions;
        for (const QString& c : a.columns) {
            const CatalogColumn* column = t.column(c);
            if (!column)
                raiseInvalidIdentifier({c});
            cols.append(quoteName(column->name));
            targets.push_back(assignmentTarget(t.schema, t.name, *column));
            positions.push_back(size_t(column - t.columns.data()));
            for (const QStringList& key : t.uniqueKeys)
                movesKey = movesKey || key.contains(column->name);
        }
        Value value = expr(*a.value, scope);
        if (cols.size() == 1) {
            newValues[positions.front()] = assignTo(targets.front(), value);
            sets.append(cols.first() + QLatin1String(" = ") + newValues[positions.front()]);
            continue;
        }
        // (a, b) = (subquery): each of its columns is assigned as a single value would be.
        if (a.value->kind != Expr::Kind::Subquery)
            raiseOracle(1767, QStringLiteral("UPDATE ... SET expression must be a subquery"));
        QStringList names, assigned;
        for (size_t i = 0; i < targets.size(); ++i) {
            Value column;
            column.sql = QStringLiteral("\"_%1\"").arg(i + 1);
            if (i < value.rowColumns.size()) {
                column.type = value.rowColumns[i];
                column.type.name.clear();
            }
            names.append(column.sql);
            assigned.append(assignTo(targets[i], column));
        }
        if (value.rowColumns.size() != targets.size())
            raiseOracle(value.rowColumns.size() < targets.size() ? 947 : 913,
                        value.rowColumns.size() < targets.size() ? QStringLiteral("not enough values")
                                                                 : QStringLiteral("too many values"));
        const QString rowOfValues = QLatin1String("(WITH \"_A\"(") + names.join(QLatin1String(", "))
                                    + QLatin1String(") AS ") + value.sql + QLatin1String(" SELECT ");
        sets.append(QLatin1Char('(') + cols.join(QLatin1String(", ")) + QLatin1String(") = ") + rowOfValues
                    + assigned.join(QLatin1String(", ")) + QLatin1String(" FROM \"_A\")"));
        for (size_t i = 0; i < positions.size(); ++i)
            newValues[positions[i]] = rowOfValues + assigned[int(i)] + QLatin1String(" FROM \"_A\")");
    }
    const Source& target = scope.sources.front();
    QString where;
    const std::optional<QString> numbered = rownumWriteCondition(st);
    if (numbered)
        where = QLatin1String(" WHERE ") + *numbered;
    else if (st.where)
        where = QLatin1String(" WHERE ") + expr(*st.where, scope).sql;
    out_.sqlite.append(QLatin1String("UPDATE ") + target.fromSql + QLatin1String(" SET ") + sets.join(QLatin1String(", "))
                       + where);
    // One row at most, by a whole unique key, its new values worked out from the row and the
    // statement alone: SQLite fails such an update before it writes, so it needs no savepoint.
    if (!movesKey && !numbered && st.where && !t.isView) {
        bool plain = std::all_of(st.assignments.begin(), st.assignments.end(), [&](const Assignment& a) {
            return a.columns.size() == 1 && a.value && fromTheRowAlone(*a.value, t, st.alias);
        });
        QSet<QString> fixed;
        plain = plain && columnsFixedBy(*st.where, t, st.alias, fixed);
        out_.writesOneRowWhole = plain && std::any_of(t.uniqueKeys.begin(), t.uniqueKeys.end(), [&](const QStringList& key) {
            return !key.isEmpty() && std::all_of(key.begin(), key.end(), [&](const QString& c) { return fixed.contains(c); });
        });
    }
    if (!movesKey)
        return;
    QStringList values, columns, positional;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const QString column = quoteName(t.columns[i].name);
        values.append(newValues[i].isEmpty() ? target.qualifier + QLatin1Char('.') + column : newValues[i]);
        columns.append(column);
        positional.append(QStringLiteral("?%1").arg(i + 2));
    }
    const QString table = tableSql(t, link(st.tableLink));
    out_.keysAtEnd = Translation::KeysAtEnd{
        QLatin1String("SELECT ") + target.qualifier + QLatin1String(".rowid, ") + values.join(QLatin1String(", "))
            + QLatin1String(" FROM ") + target.fromSql + where,
        QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE rowid = ?1"),
        QLatin1String("INSERT INTO ") + table + QLatin1String(" (rowid, ") + columns.join(QLatin1String(", "))
            + QLatin1String(") VALUES (?1, ") + positional.join(QLatin1String(", ")) + QLatin1Char(')')};
}

// "CONSTRAINT name FOREIGN KEY (...) REFERENCES parent (...)" of the table `table`. The parent is a
// table of the same database (every schema's tables live in one file), so SQLite enforces the key;
// ORA-02291/ORA-02292 name the constraint (Engine reads it back from here).
QString Emitter::foreignKey(const TableConstraint& k, const QString& table, const QStringList& columns) const
{
    const QString parent = qualifiedObjectName(k.references);
    QStringList parentColumns;
    for (const QString& column : k.referencedColumns)
        parentColumns.append(upperName(column));
    if (parent != table) {
        const QStringList parts = parent.split(QLatin1Char('.'));
        const CatalogTable* t = catalog_.findTable(parts[0], parts[1]);
        if (!t || t->isView || t->sessionPrivate)
            raiseOracle(942, QStringLiteral("table or view does not exist"));
        // Without columns the key references the parent's primary key, as SQLite reads it too.
        if (!parentColumns.isEmpty() && parentColumns.size() != columns.size())
            raiseOracle(2256, QStringLiteral("number of referencing columns must match referenced columns"));
        const bool isKey = std::find(t->uniqueKeys.begin(), t->uniqueKeys.end(), parentColumns) != t->uniqueKeys.end();
        if (!parentColumns.isEmpty() && !isKey)
            raiseOracle(2270, QStringLiteral("no matching unique or primary key for this column-list"));
    }
    QStringList referenced;
    for (const QString& column : parentColumns)
        referenced.append(quoteName(column));
    return (k.name.isEmpty() ? QString() : QLatin1String("CONSTRAINT ") + quoteName(k.name) + QLatin1Char(' '))
           + QLatin1String("FOREIGN KEY (") + columns.join(QLatin1String(", ")) + QLatin1String(") REFERENCES ")
           + quoteName(parent)
           + (referenced.isEmpty() ? QString() : QLatin1String(" (") + referenced.join(QLatin1String(", ")) + QLatin1Char(')'))
           + (k.onDelete == TableConstraint::OnDelete::Cascade   ? QLatin1String(" ON DELETE CASCADE")
              : k.onDelete == TableConstraint::OnDelete::SetNull ? QLatin1String(" ON DELETE SET NULL")
                                                                 : QLatin1String(""));
}

QString Emitter::qualifiedObjectName(const QStringList& path) const
{
    // Objects created without a schema belong to NORIX, the schema the engine's user works in.
    return path.size() >= 2 ? path[0].toUpper() + QLatin1Char('.') + path[1].toUpper()
                            : QLatin1String("NORIX.") + path[0].toUpper();
}

void Emitter::ddl(const Statement& st)
{
    const QString name = qualifiedObjectName(st.table);
    const QStringList parts = name.split(QLatin1Char('.'));
    auto mustBeNew = [&]() {
        if (catalog_.findTable(parts[0], parts[1]) || catalog_.hasSequence(name))
            raiseOracle(955, QStringLiteral("name is already used by an existing object: %1").arg(name));
    };
    switch (st.kind) {
    case Statement::Kind::CreateTable: {
        mustBeNew();
        QStringList defs;
        Scope scope;
        // A primary key's columns take no NULL in Oracle; SQLite would let them.
        QSet<QString> primaryKey;
        for (const ColumnDef& c : st.columnDefs)
            if (c.primaryKey)
                primaryKey.insert(upperName(c.name));
        for (const TableConstraint& k : st.tableConstraints)
            if (k.primaryKey)
                for (const QString& column : k.columns)
                    primaryKey.insert(upperName(column));
        for (const ColumnDef& c : st.columnDefs) {
            QString def = quoteName(c.name) + QLatin1Char(' ') + c.type;
            if (c.primaryKey)
                def += QLatin1String(" PRIMARY KEY");
            if (c.notNull || primaryKey.contains(upperName(c.name)))
                def += QLatin1String(" NOT NULL");
            if (c.unique)
                def += QLatin1String(" UNIQUE");
            if (c.defaultExpr) {
                Value d = expr(*c.defaultExpr, scope);
                if (!d.nullLiteral) {
                    CatalogColumn column{c.name, columnInfoFromDeclaredType(c.type)};
                    def += QLatin1String(" DEFAULT (") + assignTo(assignmentTarget(parts[0], parts[1], column), d)
                           + QLatin1Char(')');
                }
            }
            defs.append(def);
        }
        QStringList companions;
        for (const TableConstraint& k : st.tableConstraints) {
            QStringList columns;
            for (const QString& column : k.columns)
                columns.append(quoteName(column));
            if (!k.references.isEmpty()) {
                if (st.temporary)
                    raiseOracle(14455, QStringLiteral("attempt to create referential integrity constraint on temporary table"));
                defs.append(foreignKey(k, name, columns));
                continue;
            }
            // Named as written: ORA-00001 names the constraint (Engine reads it back from here).
            defs.append((k.name.isEmpty() ? QString() : QLatin1String("CONSTRAINT ") + quoteName(k.name) + QLatin1Char(' '))
                        + QLatin1String(k.primaryKey ? "PRIMARY KEY (" : "UNIQUE (") + columns.join(QLatin1String(", "))
                        + QLatin1Char(')'));
            if (!k.primaryKey && k.columns.size() > 1) {
                const QString index = k.name.isEmpty()
                                          ? name + QLatin1Char('(') + k.columns.join(QLatin1Char(',')).toUpper() + QLatin1Char(')')
                                          : parts[0] + QLatin1Char('.') + k.name;
                companions.append(nullKeysIndex(index, name, k.columns, st.temporary));
            }
        }
        const QString body = quoteName(name) + QLatin1String(" (") + defs.join(QLatin1String(", ")) + QLatin1Char(')');
        if (!st.temporary) {
            out_.sqlite.append(QLatin1String("CREATE TABLE ") + body);
            out_.sqlite.append(companions);
            auto typeOf = [&](const QString& column) -> std::optional<ColumnInfo> {
                for (const ColumnDef& c : st.columnDefs)
                    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                        return columnInfoFromDeclaredType(c.type);
                return std::nullopt;
            };
            QList<QStringList> keys;
            for (const ColumnDef& c : st.columnDefs)
                if (c.primaryKey || c.unique)
                    keys.append({quoteName(c.name)});
            for (const TableConstraint& k : st.tableConstraints) {
                if (!k.references.isEmpty())
                    continue;
                QStringList columns;
                for (const QString& column : k.columns)
                    columns.append(quoteName(column));
                keys.append(columns);
            }
            for (qsizetype k = 0; k < keys.size(); ++k)
                if (const QString twin = numberKeyIndex(name + kNumberKeySuffix + QString::number(k + 1), name,
                                                               keys[k], typeOf);
                    !twin.isEmpty())
                    out_.sqlite.append(twin);
            return;
        }
        // A global temporary table: each connection has its own, so the DDL is kept for new sessions
        // (one text: its statements run together).
        const QString create = QLatin1String("CREATE TEMP TABLE ") + body;
        const QString kept = (QStringList{create} + companions).join(QLatin1String("; "));
        out_.sqlite.append(QLatin1String(CreateSessionTablesTable));
        out_.sqlite.append(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (NAME, DDL) VALUES (%2, %3)")
                               .arg(QLatin1String(SessionTablesTable), quoteText(name), quoteText(kept)));
        out_.sqlite.append(create);
        out_.sqlite.append(companions);
        return;
    }
    case Statement::Kind::CreateView: {
        if (!st.orReplace)
            mustBeNew();
        QueryResult r = query(*st.query, nullptr);
        if (!st.columns.isEmpty()) {
            if (st.columns.size() != int(r.columns.size()))
                raiseOracle(1730, QStringLiteral("invalid number of column names specified"));
            for (size_t i = 0; i < r.columns.size(); ++i)
                r.columns[i].name = st.columns[int(i)];
        }
        QStringList names;
        for (const ColumnInfo& c : r.columns)
            names.append(quoteName(c.name));
        out_.sqlite.append(QLatin1String("DROP VIEW IF EXISTS ") + quoteName(name));
        out_.sqlite.append(QLatin1String("CREATE VIEW ") + quoteName(name) + QLatin1String(" (")
                           + names.join(QLatin1String(", ")) + QLatin1String(") AS ") + r.sql);
        out_.sqlite.append(QLatin1String(CreateViewColumnsTable));
        out_.sqlite.append(QStringLiteral("DELETE FROM \"%1\" WHERE VIEW_NAME = %2")
                               .arg(QLatin1String(ViewColumnsTable), quoteText(name)));
        for (size_t i = 0; i < r.columns.size(); ++i) {
            const QString type = declaredTypeOf(r.columns[i]);
            if (type.isEmpty())
                continue;
            out_.sqlite.append(QStringLiteral("INSERT INTO \"%1\" VALUES (%2, %3, %4, %5)")
                                   .arg(QLatin1String(ViewColumnsTable), quoteText(name))
                                   .arg(i + 1)
                                   .arg(quoteText(r.columns[i].name), quoteText(type)));
        }
        return;
    }
    case Statement::Kind::CreateSequence:
        mustBeNew();
        out_.sqlite.append(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (NAME TEXT PRIMARY KEY, "
                                          "NEXT_VALUE NUMBER, INCREMENT_BY NUMBER)")
                               .arg(QLatin1String(SequencesTable)));
        out_.sqlite.append(QStringLiteral("INSERT INTO \"%1\" (NAME, NEXT_VALUE, INCREMENT_BY) VALUES (%2, %3, %4)")
                               .arg(QLatin1String(SequencesTable), quoteText(name), st.startWith, st.incrementBy));
        return;
    case Statement::Kind::CreateIndex: {
        // Needs no catalog: schema files create a table's indexes right after it, before any reload.
        const QString index = st.indexName.size() >= 2 ? qualifiedObjectName(st.indexName)
                                                       : parts[0] + QLatin1Char('.') + st.indexName.first().toUpper();
        out_.sqlite.append(QLatin1String(st.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoteName(index)
                           + QLatin1String(" ON ") + quoteName(name) + QLatin1String(" (")
                           + st.columns.join(QLatin1String(", ")) + QLatin1Char(')'));
        const CatalogTable* t = catalog_.findTable(parts[0], parts[1]);
        if (st.unique && st.columns.size() > 1) {
            QStringList columns;
            for (const QString& column : st.columns)   // "NAME" or "NAME" DESC
                columns.append(column.section(QLatin1Char('"'), 1, 1));
            out_.sqlite.append(nullKeysIndex(index, name, columns, t && t->sessionPrivate));
        }
        // A table the catalog does not list yet (a schema file's) gets no twin: its columns are
        // NUMBER(p,s) or other types that need none.
        if (t && !t->isView && !t->sessionPrivate) {
            auto typeOf = [&](const QString& column) -> std::optional<ColumnInfo> {
                if (const CatalogColumn* c = t->column(column))
                    return c->info;
                return std::nullopt;
            };
            if (const QString twin = numberKeyIndex(index + kNumberKeySuffix, t->sqliteName, st.columns, typeOf); !twin.isEmpty())
                out_.sqlite.append(twin);
        }
        return;
    }
    case Statement::Kind::Drop: {
        if (st.objectType == QLatin1String("SEQUENCE")) {
            if (!catalog_.hasSequence(name))
                raiseOracle(2289, QStringLiteral("sequence does not exist: %1").arg(name));
            out_.sqlite.append(QStringLiteral("DELETE FROM \"%1\" WHERE NAME = %2")
                                   .arg(QLatin1String(SequencesTable), quoteText(name)));
            return;
        }
        if (st.objectType == QLatin1String("INDEX")) {
            out_.sqlite.append(QLatin1String("DROP INDEX ") + quoteName(name));
            out_.sqlite.append(QLatin1String("DROP INDEX IF EXISTS ") + quoteName(name + QLatin1String(NullKeysIndexSuffix)));
            out_.sqlite.append(QLatin1String("DROP INDEX IF EXISTS ") + quoteName(name + kNumberKeySuffix));
            return;
        }
        const CatalogTable& t = table(st.table);
        if (t.isView != (st.objectType == QLatin1String("VIEW")))
            raiseOracle(942, QStringLiteral("table or view does not exist: %1").arg(name));
        out_.sqlite.append(QLatin1String(t.isView ? "DROP VIEW " : "DROP TABLE ") + quoteName(t.sqliteName));
        if (t.sessionPrivate && catalog_.findTable(QStringLiteral("SYS"), QStringLiteral("SESSION_TABLES")))
            out_.sqlite.append(QStringLiteral("DELETE FROM \"%1\" WHERE NAME = %2")
                                   .arg(QLatin1String(SessionTablesTable), quoteText(t.sqliteName)));
        if (t.isView && catalog_.findTable(QStringLiteral("SYS"), QStringLiteral("VIEW_COLUMNS")))
            out_.sqlite.append(QStringLiteral("DELETE FROM \"%1\" WHERE VIEW_NAME = %2")
                                   .arg(QLatin1String(ViewColumnsTable), quoteText(t.sqliteName)));
        return;
    }
    default:
        raiseOracle(900, QStringLiteral("invalid SQL statement"));
    }
}

} // namespace server::sql::detail
