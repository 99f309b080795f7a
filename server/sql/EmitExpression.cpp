// Expressions: names, pseudo-columns, calls of built-ins and server routines, operators with
// Oracle's implicit conversions, and the Oracle type of each result.
#include "server/sql/Emitter.h"
#include "server/functions/Decimal.h"
#include "server/sql/BuiltinArity.h"
#include "server/sql/InternalFunctions.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace server::sql::detail {

namespace {

// call() asks this set for a result's type after it has dealt with TRUNC and ROUND of a date, so
// those two count as numbers here only when their first argument is not known to be a date. A
// function that no set and no later branch of call() covers keeps an unknown type, and comparisons
// then add no conversion on its account.
const QSet<QString>& numberFunctions()
{
    static const QSet<QString> names = {
        QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("LENGTH"),
        QStringLiteral("INSTR"), QStringLiteral("TO_NUMBER"), QStringLiteral("MOD"), QStringLiteral("ABS"),
        QStringLiteral("SIGN"), QStringLiteral("CEIL"), QStringLiteral("FLOOR"), QStringLiteral("POWER"),
        QStringLiteral("SQRT"), QStringLiteral("MONTHS_BETWEEN"), QStringLiteral("ASCII"),
        QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"),
        QStringLiteral("STDDEV"), QStringLiteral("VARIANCE"), QStringLiteral("EXP"), QStringLiteral("LN"),
        QStringLiteral("LOG"), QStringLiteral("BITAND"), QStringLiteral("REMAINDER"), QStringLiteral("TRUNC"),
        QStringLiteral("ROUND"), QStringLiteral("LENGTHB"), QStringLiteral("REGEXP_INSTR"),
        QStringLiteral("REGEXP_COUNT")};
    return names;
}

// A result typed from this set has no column name and is no literal, so assignTo() cannot take its
// shortcut and wraps it in the length check when it goes into a sized VARCHAR2 column.
const QSet<QString>& textFunctions()
{
    static const QSet<QString> names = {
        QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
        QStringLiteral("INITCAP"), QStringLiteral("TRIM"), QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),
        QStringLiteral("LPAD"), QStringLiteral("RPAD"), QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"),
        QStringLiteral("CHR"), QStringLiteral("CONCAT"), QStringLiteral("LISTAGG"),
        QStringLiteral("REGEXP_REPLACE"), QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("SOUNDEX"),
        QStringLiteral("RAWTOHEX"), QStringLiteral("DUMP"), QStringLiteral("SUBSTRB"), QStringLiteral("TO_NCHAR")};
    return names;
}

// Functions whose first argument Oracle reads as text: a date or number there is converted first.
const QSet<QString>& textArgumentFunctions()
{
    static const QSet<QString> names = {
        QStringLiteral("SUBSTR"), QStringLiteral("INSTR"), QStringLiteral("LENGTH"), QStringLiteral("UPPER"),
        QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("TRIM"), QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"), QStringLiteral("LPAD"), QStringLiteral("RPAD"), QStringLiteral("REPLACE"),
        QStringLiteral("TRANSLATE")};
    return names;
}

// The type given here is what makes TO_DATE(...) = '01/01/2025' convert the text: comparedAs()
// sees a date beside a text. TRUNC and ROUND are absent because their type follows their argument.
const QSet<QString>& dateFunctions()
{
    static const QSet<QString> names = {QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"),
                                        QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY"),
                                        QStringLiteral("TO_TIMESTAMP"), QStringLiteral("NEW_TIME")};
    return names;
}

} // namespace

// Gives the placeholder for a bind and records its name at the first use, so a repeated :x shares
// one parameter. The two lists grow together and must stay parallel: an index means the same bind
// in both. Their order is the order in which expressions are translated, so callers must translate
// operands in the order they are written.
QString Emitter::bind(const QString& name)
{
    if (!out_.parameters.contains(name)) {
        out_.parameters.append(name);
        out_.sqliteParameters.append(QLatin1Char(':') + name);
    }
    return QLatin1Char(':') + name;
}

// A bind whose type is known in advance becomes an ordinary typed value with its bind flag unset,
// and conversions then treat it like a column of that type. Without a known type the flag is set,
// which tells the rest of the translation that the kind of value is settled only at execution.
Value Emitter::bindValue(const QString& name)
{
    Value v;
    v.sql = bind(name);
    v.bindName = name;
    if (bindTypes_ && bindTypes_->contains(name))
        v.type = typeOf(bindTypes_->value(name));
    else
        v.bind = true;
    return v;
}

// Wraps a value in the implicit conversion that the target's type calls for. Text becomes a date
// or a number, and dates and numbers become text through asText(). Where no rule applies, as for a
// number going to a date or an untyped bind going to a text column, the SQL passes through as it
// is, so the result is not proof that the value has the target's type.
QString Emitter::convertFor(const ColumnInfo& target, const Value& v)
{
    if (v.nullLiteral)
        return v.sql;
    if (target.type == OracleType::Date && isText(v))
        return QStringLiteral("%1(%2)").arg(QLatin1String(fn::ToDateImplicit), v.sql);
    if (target.type == OracleType::Number && isText(v))
        return QStringLiteral("%1(%2)").arg(QLatin1String(fn::ToNumberImplicit), v.sql);
    if ((target.type == OracleType::Varchar2 || target.type == OracleType::Clob) && !v.bind)
        return asText(v);
    return v.sql;
}

namespace {

// A literal that a NUMBER(p,s) column stores as written.
bool fitsAsWritten(const ColumnInfo& target, const Value& v)
{
    if (!v.plainNumber)
        return false;
    // For NUMBER(5,2), 123.45 has two fraction digits and three integer digits, which is within 5
    // - 2, so it fits. 1234.5 has four integer digits and goes through the run-time check instead.
    functions::Decimal d;
    // A signed literal arrives from expr() as (-5), so the outer parentheses come off before the
    // digits are parsed.
    if (!functions::Decimal::parse(v.sql.startsWith(u'(') ? v.sql.mid(1, v.sql.size() - 2) : v.sql, d))
        return false;
    return d.fractionDigitCount() <= target.scale && d.integerDigitCount() <= target.precision - target.scale;
}

} // namespace

ColumnInfo Emitter::assignmentTarget(const QString& schema, const QString& table, const CatalogColumn& column)
{
    // The copied column type gets the full quoted name, schema and table included, because
    // assignTo() hands target.name to the length and padding functions as their last argument.
    ColumnInfo target = column.info;
    target.name = quoteName(schema) + QLatin1Char('.') + quoteName(table) + QLatin1Char('.') + quoteName(column.name);
    return target;
}

QString Emitter::assignTo(const ColumnInfo& target, const Value& v)
{
    // The SQL is built from the inside out: conversion first, then the length or precision check,
    // then the blank padding. The order matters, since the checks must see the value in the
    // column's own type. A NULL literal skips all three.
    QString sql = convertFor(target, v);
    // A literal or column no longer than the column needs no look at each value.
    const bool fits = (v.charLiteral || !v.columnName.isEmpty()) && v.type.type == OracleType::Varchar2
                      && v.type.size > 0 && v.type.size <= target.size;
    // A CHAR target is left out here because the padding call at the end receives the same size
    // and name. A five-letter literal going into VARCHAR2(10) passes unwrapped, while a
    // VARCHAR2(60) column going into VARCHAR2(30) is wrapped, as its values may be too long.
    if (target.type == OracleType::Varchar2 && !target.blankPadded && target.size > 0 && !v.nullLiteral && !fits)
        sql = QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(fn::FitText), sql, QString::number(target.size),
                                                   quoteText(target.name));
    if (target.type == OracleType::Number && target.precision > 0 && target.precision <= 38 && !v.nullLiteral
        && !fitsAsWritten(target, v)) {
        // One arg() call: a chained one would also fill a "%1" written inside the statement's text.
        sql = QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(fn::FitNumber), sql, QString::number(target.precision),
                                                   QString::number(target.scale));
    }
    if (!target.blankPadded || v.nullLiteral)
        return sql;
    // A target without a name gets the form with two arguments; there is no column to pass along.
    if (target.name.isEmpty())
        return QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn::BlankPad), sql, QString::number(target.size));
    return QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(fn::BlankPad), sql, QString::number(target.size),
                                                quoteText(target.name));
}

// The letter tells the conversion function what it is given. Dates are held as day numbers, so at
// run time a date could not be told from a NUMBER, and the type known here has to travel with the
// call. Values of other types, unknown ones included, are returned unchanged.
QString Emitter::asText(const Value& v)
{
    if (v.type.type == OracleType::Date)
        return QStringLiteral("%1(%2, 'D')").arg(QLatin1String(fn::ToCharImplicit), v.sql);
    if (v.type.type == OracleType::Number)
        return QStringLiteral("%1(%2, 'N')").arg(QLatin1String(fn::ToCharImplicit), v.sql);
    return v.sql;
}

// Finds the type to which a mixed comparison converts. Unknown means that no conversion is needed
// or known, not that the operands are untyped: two numbers give Unknown, and so do a number and a
// date. A number column against '10' gives Number, and a date against text gives Date, even with a
// number among the values. Untyped binds do not count as numbers or dates.
ColumnInfo Emitter::comparedAs(std::initializer_list<const Value*> values)
{
    bool number = false, date = false, text = false;
    for (const Value* v : values) {
        if (v->nullLiteral)
            continue;
        number = number || (!v->bind && v->type.type == OracleType::Number);
        date = date || (!v->bind && v->type.type == OracleType::Date);
        text = text || isText(*v);
    }
    if (date && text)
        return typeOf(OracleType::Date);
    if (number && text)
        return typeOf(OracleType::Number);
    return ColumnInfo();
}

// Compares the values in pairs, and the pair need not include the left operand of an IN: for :b IN
// (1, '2') the two members alone give Number. Date outranks Number whatever the order: it replaces
// a Number found earlier, while a Number is taken only when nothing was found before. The work
// grows with the square of the list's length.
ColumnInfo Emitter::comparedAs(const std::vector<Value>& values)
{
    ColumnInfo type;
    for (const Value& v : values) {
        for (const Value& w : values) {
            const ColumnInfo t = comparedAs({&v, &w});
            if (t.type == OracleType::Date || (t.type == OracleType::Number && type.type == OracleType::Unknown))
                type = t;
        }
    }
    return type;
}

// Records the name of an untyped bind that meets a value known to be text. A bind with a known
// type is not recorded itself, but it can be the text that another bind meets. NULL literals say
// nothing about a type and are passed over.
void Emitter::noteTextComparedBinds(std::initializer_list<const Value*> values)
{
    for (const Value* b : values) {
        if (!b->bind || b->bindName.isEmpty() || out_.typedBinds.contains(b->bindName))
            continue;
        for (const Value* other : values)
            if (other != b && !other->bind && !other->nullLiteral && isText(*other))
                out_.typedBinds.append(b->bindName);
    }
}

namespace {

// Undoes quoteText(): drops the outer quotes and halves the doubled ones, so 'it''s' gives it's.
// The value must be a character literal, since on other SQL this would cut off its first and last
// characters.
QString literalText(const Value& v)
{
    QString text = v.sql.mid(1, v.sql.size() - 2);
    return text.replace(QLatin1String("''"), QLatin1String("'"));
}

QString withoutTrailingBlanks(QString text)
{
    // A text of blanks only ends up empty. Quoted again it is '', which SQLite compares as an
    // empty text and not as NULL.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A CHAR value as it compares blank-padded: without its trailing blanks.
QString charKey(const Value& v)
{
    if (v.charLiteral)
        return quoteText(withoutTrailingBlanks(literalText(v)));
    return QStringLiteral("%1(%2)").arg(QLatin1String(fn::CharKey), v.sql);
}

// Blank-padded comparison of two CHAR values: the shorter is padded with blanks, which compares
// as both without their trailing blanks. A literal against a CHAR(n) column is padded to n instead,
// so the column's index still serves.
std::pair<QString, QString> blankPaddedOperands(const Value& left, const Value& right)
{
    // Gives the literal padded to the column's length, or nothing when the pair is not a literal
    // against a CHAR(n) column. Against CHAR(5), 'AB' becomes AB followed by three blanks. A
    // literal still longer than n after its trailing blanks are dropped, such as 'ABCDEF', cannot
    // be brought to that length, and the caller falls back to comparing without trailing blanks.
    auto paddedTo = [](const Value& literal, const Value& column) -> std::optional<QString> {
        if (!literal.charLiteral || !column.type.blankPadded || column.type.size <= 0)
            return std::nullopt;
        const QString text = withoutTrailingBlanks(literalText(literal));
        if (text.size() > column.type.size)
            return std::nullopt;
        return quoteText(text + QString(column.type.size - text.size(), QLatin1Char(' ')));
    };
    if (auto r = paddedTo(right, left))
        return {left.sql, *r};
    if (auto l = paddedTo(left, right))
        return {*l, right.sql};
    // Two CHAR columns of one length hold values already padded alike, so they compare as stored
    // and neither side needs a function call around it.
    if (left.type.blankPadded && right.type.blankPadded && left.type.size == right.type.size && left.type.size > 0)
        return {left.sql, right.sql};
    return {charKey(left), charKey(right)};
}

// a op b as b op' a
QString mirrored(const QString& op)
{
    // Needed when the column stands on the right of a bound value: :p > price is fitted to the
    // column's step as price < :p would be. Only the operator told to the fitting function is
    // turned; the operands keep their places in the SQL.
    if (op == QLatin1String("<")) return QStringLiteral(">");
    if (op == QLatin1String(">")) return QStringLiteral("<");
    if (op == QLatin1String("<=")) return QStringLiteral(">=");
    if (op == QLatin1String(">=")) return QStringLiteral("<=");
    // Equality and inequality read the same from either side.
    return op;
}

} // namespace

QString Emitter::comparison(const Value& left, const QString& op, const Value& right)
{
    // The operands come in already translated, and the steps build on each other. First the common
    // type is found and both sides are converted to it, or character values are matched
    // blank-padded. Then an ordering of numbers gets the form that suits how the numbers may be
    // held. The result is a parenthesised condition that can be joined to others.
    noteTextComparedBinds({&left, &right});
    QString l = left.sql;
    QString r = right.sql;
    const ColumnInfo t = comparedAs({&left, &right});
    // With a NUMBER column against '10', only the text side is wrapped. convertFor() leaves the
    // number as it is, which keeps a bare column usable for an index.
    if (t.type != OracleType::Unknown) {
        l = convertFor(t, left);
        r = convertFor(t, right);
    } else if (hasCharSemantics(left) && hasCharSemantics(right)) {
        std::tie(l, r) = blankPaddedOperands(left, right);
    }
    // Each NUMBER has one form in SQLite, so = and <> hold as they are; an ordering with a value
    // that may be a stored decimal compares the numbers themselves.
    auto number = [&](const Value& v) {
        // An untyped bind counts as a number here because it may hold one at execution. Text
        // counts only when this comparison converts it to a number.
        return v.type.type == OracleType::Number || (t.type == OracleType::Number && isText(v)) || v.bind;
    };
    // Text converted to a number can have more digits than a double holds, so its result is
    // treated as a possible stored decimal, whatever the text looks like.
    auto stored = [&](const Value& v) {
        return mayBeStoredDecimal(v) || (t.type == OracleType::Number && isText(v) && !v.bind);
    };
    const bool ordering = op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("!=")
                          && op != QLatin1String("^=");
    // The function's result is compared with zero under the operator as written: a < b becomes a
    // test that the comparison of a with b is below zero. The operator is not turned round,
    // because the operands go in with left first.
    if (ordering && number(left) && number(right) && (stored(left) || stored(right)))
        return QStringLiteral("(%1(%2, %3) %4 0)").arg(QLatin1String(fn::CompareNumbers), l, r, op);
    // A bound value may be a long decimal: against a column of few digits it is moved to the
    // column's step, once per execution, so the column's index still serves.
    auto shortColumn = [](const Value& v) {
        return v.type.type == OracleType::Number && v.type.precision > 0 && !v.bind && !v.plainNumber
               && !v.nullLiteral && !mayBeStoredDecimal(v);
    };
    // The operator goes along because the direction of the move depends on it. In a column with
    // two decimals, price < 10.005 holds for the same rows as price < 10.01, while price > 10.005
    // holds for the same rows as price > 10.00. The column's own SQL stays bare in both branches.
    if (ordering && shortColumn(left) && right.bind)
        r = QStringLiteral("%1(%2, %3, '%4')").arg(QLatin1String(fn::NumberBoundForColumn), r,
                                                   QString::number(left.type.scale), op);
    else if (ordering && shortColumn(right) && left.bind)
        l = QStringLiteral("%1(%2, %3, '%4')").arg(QLatin1String(fn::NumberBoundForColumn), l,
                                                   QString::number(right.type.scale), mirrored(op));
    return QLatin1Char('(') % l % QLatin1Char(' ') % op % QLatin1Char(' ') % r % QLatin1Char(')');
}

// ------------------------------------------------------------------------------------------ expressions

Value Emitter::expr(const Expr& e, Scope& scope)
{
    // Translating has side effects: binds are registered as they are met, so operands must be
    // translated once and in written order. The value starts with an unknown type and no flags.
    // Conditions such as NOT, EXISTS, IN and LIKE leave it so and fill in only the SQL.
    Value v;
    switch (e.kind) {
    case Expr::Kind::Number: {
        // Oracle's NUMBER stops short of 1e126; SQLite would read 1e400 as infinity.
        if (const double x = e.text.toDouble(); !std::isfinite(x) || std::fabs(x) >= 1e126)
            raiseOracle(1426, QStringLiteral("numeric overflow"));
        v.sql = e.text;
        v.type = typeOf(OracleType::Number);
        v.plainNumber = true;
        // Digits past what SQLite's integer or double holds exactly go in as the stored decimal.
        functions::Decimal d;
        // The literal is rounded to the precision of a NUMBER first, and the form of the rounded
        // value decides. If it needs the stored form, the SQL becomes a blob literal. The plain
        // flag must then go, because fitsAsWritten() would try to parse that blob as digits.
        if (functions::Decimal::parse(e.text, d)
            && d.roundToPrecision().form() == functions::Decimal::Form::Stored) {
            v.sql = QStringLiteral("X'%1'").arg(QString::fromLatin1(d.toStored().toHex()));
            v.plainNumber = false;
        }
        return v;
    }
    case Expr::Kind::String:
        if (e.text.isEmpty()) {   // Oracle has no empty text: '' is NULL
            v.sql = QStringLiteral("NULL");
            v.nullLiteral = true;
            v.type = typeOf(OracleType::Varchar2);
            return v;
        }
        v.sql = quoteText(e.text);
        // The length recorded here is what lets assignTo() skip the run-time check for a literal
        // that is short enough. The literal flag also lets a comparison pad the text to a CHAR
        // column's length.
        v.type = typeOf(OracleType::Varchar2, int(e.text.size()));
        v.charLiteral = true;
        return v;
    case Expr::Kind::Null:
        // Unlike '', the keyword NULL carries no type. In NVL(NULL, 5) the search for the leading
        // type therefore passes over it and the result is a number, while NVL('', 5) is text.
        v.sql = QStringLiteral("NULL");
        v.nullLiteral = true;
        return v;
    case Expr::Kind::Bind:
        return bindValue(e.text);
    case Expr::Kind::Name:
        return name(e, scope);
    case Expr::Kind::Star:
        // This relies on raiseOracle() not returning: otherwise control would run on into the
        // unary case, which reads an operand.
        raiseOracle(936, QStringLiteral("missing expression"));
    case Expr::Kind::Unary: {
        Value a = expr(*e.args[0], scope);
        if (e.text == QLatin1String("NOT")) {
            v.sql = QLatin1String("NOT (") + a.sql + QLatin1Char(')');
            return v;
        }
        // The sign makes the result a number whatever the operand was. A numeric operand also
        // passes on its precision and scale, so that later comparisons still know how many digits
        // to expect, but not its name, since -x is no longer the column.
        v.type = typeOf(OracleType::Number);
        if (a.type.type == OracleType::Number) {
            v.type = a.type;
            v.type.name.clear();
        }
        // Keeps -5 recognisable as a literal, so that assigning it to a NUMBER(p,s) column can be
        // decided from its digits.
        v.plainNumber = a.plainNumber;
        // SQLite's own minus would read a stored decimal as zero.
        if (e.text == QLatin1String("-") && (mayBeStoredDecimal(a) || isText(a) || a.type.type == OracleType::Unknown))
            v.sql = QStringLiteral("%1(0, %2)").arg(QLatin1String(fn::Subtract), a.sql);
        else
            v.sql = QLatin1Char('(') + e.text + a.sql + QLatin1Char(')');
        return v;
    }
    case Expr::Kind::Binary:
        return binary(e, scope);
    case Expr::Kind::Call:
        return call(e, scope);
    case Expr::Kind::Case: {
        std::optional<Value> operand;
        std::vector<Value> whens, thens;
        if (e.operand)
            operand = expr(*e.operand, scope);
        // The arguments alternate between conditions and results. Each pair is translated
        // together, so binds are registered in the order in which they stand in the statement.
        for (size_t i = 0; i + 1 < e.args.size(); i += 2) {
            whens.push_back(expr(*e.args[i], scope));
            thens.push_back(expr(*e.args[i + 1], scope));
        }
        QString sql = QStringLiteral("CASE");
        // CASE x WHEN a: each WHEN is the comparison x = a, with its implicit conversions.
        for (size_t i = 0; i < whens.size(); ++i) {
            // The operand is translated once, but its SQL text is repeated in each WHEN. Going
            // through comparison() with "=" gives each branch its own conversion: one WHEN may
            // compare as a number and another as text.
            const QString when = operand ? comparison(*operand, QStringLiteral("="), whens[i]) : whens[i].sql;
            sql += QLatin1String(" WHEN ") + when + QLatin1String(" THEN ") + thens[i].sql;
            // The first result with a known type that is not a NULL literal types the whole CASE.
            // In CASE WHEN a THEN NULL WHEN b THEN 5 END that is the 5, so the result is a number.
            if (v.type.type == OracleType::Unknown && !thens[i].nullLiteral)
                v.type = thens[i].type;
        }
        if (e.elseExpr) {
            Value other = expr(*e.elseExpr, scope);
            sql += QLatin1String(" ELSE ") + other.sql;
            if (v.type.type == OracleType::Unknown && !other.nullLiteral)
                v.type = other.type;
        }
        v.sql = sql + QLatin1String(" END");
        return v;
    }
    case Expr::Kind::Subquery: {
        // The current scope becomes the parent of the subquery's, which is how name() finds the
        // columns of the outer query from inside.
        QueryResult r = query(*e.query, &scope);
        if (r.singleRow) {
            v.sql = QLatin1Char('(') % r.sql % QLatin1Char(')');
        } else {
            // SQLite takes a subquery's first row; Oracle fails on a second one. The columns are
            // renamed by position, since a subquery's own names may repeat.
            QStringList names, values;
            // For two columns the SQL reads (WITH "_S"("_1", "_2") AS (...) SELECT f("_1"),
            // f("_2") FROM "_S"), with f the single-row function. Counting starts at 1, so the
            // names match between the column list and the selection.
            for (size_t i = 1; i <= r.columns.size(); ++i) {
                names.append(QStringLiteral("\"_%1\"").arg(i));
                values.append(QStringLiteral("%1(\"_%2\")").arg(QLatin1String(fn::SingleRow)).arg(i));
            }
            // The three texts go in through one arg() call, so a percent sign followed by a digit
            // inside the subquery's own SQL is not taken for a place to fill.
            v.sql = QStringLiteral("(WITH \"_S\"(%1) AS (%2) SELECT %3 FROM \"_S\")")
                        .arg(names.join(QLatin1String(", ")), r.sql, values.join(QLatin1String(", ")));
        }
        // A subquery with one column acts as a scalar and takes that column's type. With several,
        // the type stays unknown and rowColumns describes the row. The type must be copied before
        // the columns are moved away below.
        if (r.columns.size() == 1)
            v.type = r.columns.front();
        v.type.name.clear();
        v.rowColumns = std::move(r.columns);
        return v;
    }
    case Expr::Kind::Exists: {
        QueryResult r = query(*e.query, &scope);
        v.sql = QLatin1String(e.negated ? "NOT EXISTS (" : "EXISTS (") + r.sql + QLatin1Char(')');
        return v;
    }
    case Expr::Kind::In: {
        // leftSql starts as the operand's plain SQL and is replaced only when a conversion is
        // needed. There is one left side for the whole list, so whatever form it takes must be
        // right for each member.
        Value left = expr(*e.args[0], scope);
        QString list;
        QString leftSql = left.sql;
        if (e.query) {
            QueryResult r = query(*e.query, &scope);
            list = r.sql;
            // Only a subquery with one column is examined for conversion. With a tuple on the left
            // and several columns on the right, both sides go in as translated.
            if (r.columns.size() == 1) {
                Value column;
                column.type = r.columns.front();
                // For a text column against a subquery of numbers, the left side is converted to a
                // number and the subquery's column goes through unchanged. For a number against a
                // subquery of texts it is the other way round: the conversion lands on "_X",
                // inside the WITH.
                if (const ColumnInfo t = comparedAs({&left, &column}); t.type != OracleType::Unknown) {
                    // The subquery's column converts too: text IN (SELECT number ...) compares numbers.
                    column.sql = QStringLiteral("\"_X\"");
                    leftSql = convertFor(t, left);
                    list = QStringLiteral("WITH \"_I\"(\"_X\") AS (%1) SELECT %2 FROM \"_I\"").arg(r.sql, convertFor(t, column));
                }
            }
        } else {
            // The left operand sits at index 0 and the members follow, so the member at index i
            // goes to place i - 1 in items.
            std::vector<Value> values{left};
            for (size_t i = 1; i < e.args.size(); ++i)
                values.push_back(expr(*e.args[i], scope));
            // Each member is paired with the left operand and not with its neighbours. In n IN
            // (:b, 'A') with a numeric n, the bind must not be marked as text because of the 'A'
            // beside it.
            for (size_t i = 1; i < values.size(); ++i)
                noteTextComparedBinds({&values[0], &values[i]});
            // One mixed pair decides for the whole list: with a text column and the members 1 and
            // '2', the left side and both members are read as numbers.
            const ColumnInfo t = comparedAs(values);
            QStringList items;
            if (t.type != OracleType::Unknown) {
                leftSql = convertFor(t, left);
                for (size_t i = 1; i < values.size(); ++i)
                    items.append(convertFor(t, values[i]));
            } else if (hasCharSemantics(left)) {
                // Each member compares blank-padded: literals padded to the column where that
                // serves for all, else both sides without their trailing blanks.
                bool keyed = false;
                // The first pass pads literals and watches whether a member needs the left side
                // changed. Take a CHAR(3) column with the members 'A' and 'ABCD': the first is
                // padded to three characters, but the second is too long and asks for the keyed
                // form. The second pass then redoes the character members with that key, because a
                // padded literal would not match a left side without its trailing blanks.
                for (size_t i = 1; i < values.size(); ++i) {
                    if (!hasCharSemantics(values[i])) {
                        items.append(values[i].sql);
                        continue;
                    }
                    auto [l, r] = blankPaddedOperands(left, values[i]);
                    keyed = keyed || l != left.sql;
                    items.append(r);
                }
                if (keyed) {
                    leftSql = charKey(left);
                    for (size_t i = 1; i < values.size(); ++i)
                        items[int(i - 1)] = hasCharSemantics(values[i]) ? charKey(values[i]) : values[i].sql;
                }
            } else {
                for (size_t i = 1; i < values.size(); ++i)
                    items.append(values[i].sql);
            }
            list = items.join(QLatin1String(", "));
        }
        v.sql = QLatin1Char('(') + leftSql + QLatin1String(e.negated ? " NOT IN (" : " IN (") + list + QLatin1String("))");
        return v;
    }
    case Expr::Kind::Between: {
        Value x = expr(*e.args[0], scope);
        Value low = expr(*e.args[1], scope);
        Value high = expr(*e.args[2], scope);
        noteTextComparedBinds({&x, &low, &high});
        const ColumnInfo t = comparedAs({&x, &low, &high});
        // A common type of Number means that some text is converted, and converted text may turn
        // out to be a stored decimal.
        const bool storedDecimals = mayBeStoredDecimal(x) || mayBeStoredDecimal(low) || mayBeStoredDecimal(high)
                                    || t.type == OracleType::Number;
        const bool boundLimits = x.type.type == OracleType::Number && (low.bind || high.bind);
        // In these cases the plain operator would compare wrongly or miss the index, so the range
        // is written as two comparisons, each with its own padding, number comparison or bound
        // fitted to the column. The SQL of x then appears twice. NOT goes around both halves
        // together, so it negates the range and not just the lower limit.
        if ((t.type == OracleType::Unknown && hasCharSemantics(x)) || storedDecimals || boundLimits) {
            v.sql = QLatin1String(e.negated ? "(NOT (" : "((") + comparison(x, QStringLiteral(">="), low)
                    + QLatin1String(" AND ") + comparison(x, QStringLiteral("<="), high) + QLatin1String("))");
            return v;
        }
        // What remains can use SQLite's BETWEEN. For a date column between '01/01/2025' and
        // '31/01/2025', both limits are converted and the column stays bare.
        auto operand = [&](const Value& a) { return t.type == OracleType::Unknown ? a.sql : convertFor(t, a); };
        v.sql = QLatin1Char('(') + operand(x) + QLatin1String(e.negated ? " NOT BETWEEN " : " BETWEEN ")
                + operand(low) + QLatin1String(" AND ") + operand(high) + QLatin1Char(')');
        return v;
    }
    case Expr::Kind::IsNull: {
        Value x = expr(*e.args[0], scope);
        v.sql = QLatin1Char('(') + x.sql + QLatin1String(e.negated ? " IS NOT NULL)" : " IS NULL)");
        return v;
    }
    case Expr::Kind::Like: {
        // Oracle's LIKE is case-sensitive and reads numbers and dates as text.
        QStringList args{asText(expr(*e.args[0], scope)), asText(expr(*e.args[1], scope))};
        // LIKE's optional ESCAPE character is passed as a third argument. The value and the
        // pattern come first, in that order.
        if (e.args.size() > 2)
            args.append(expr(*e.args[2], scope).sql);
        v.sql = QStringLiteral("%1%2(%3)").arg(QLatin1String(e.negated ? "NOT " : ""), QLatin1String(fn::Like),
                                                args.join(QLatin1String(", ")));
        return v;
    }
    case Expr::Kind::Tuple: {
        QStringList items;
        for (const ExprPtr& a : e.args)
            items.append(expr(*a, scope).sql);
        v.sql = QLatin1Char('(') + items.join(QLatin1String(", ")) + QLatin1Char(')');
        return v;
    }
    case Expr::Kind::Cast: {
        Value x = expr(*e.args[0], scope);
        v.type = columnInfoFromDeclaredType(e.text);
        // Text is converted by the session's rules before SQLite's own CAST is applied, since that
        // CAST would quietly take the leading digits of a text, or zero. A date has no SQLite type
        // of its own, so its conversion is all there is to do. Other types raise ORA-00902.
        switch (v.type.type) {
        case OracleType::Number: v.sql = QStringLiteral("CAST(%1 AS NUMERIC)").arg(convertFor(v.type, x)); break;
        case OracleType::Date: v.sql = convertFor(v.type, x); break;
        case OracleType::Varchar2:
        case OracleType::Clob: v.sql = QStringLiteral("CAST(%1 AS TEXT)").arg(asText(x)); break;
        default: raiseOracle(902, QStringLiteral("invalid datatype: %1").arg(e.text));
        }
        // A cast to CHAR(n) pads like a column of that type: CAST('AB' AS CHAR(5)) goes through
        // the padding function with 5.
        if (v.type.blankPadded)
            v.sql = QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn::BlankPad), v.sql, QString::number(v.type.size));
        return v;
    }
    }
    // Reached only by a kind that no case handles. The function ends without a return, which again
    // depends on raiseOracle() not coming back.
    raiseOracle(936, QStringLiteral("missing expression"));
}

// a || b || c ...: one ORA_CONCAT call per hundred operands (SQLite takes at most 127 arguments),
// not one nested call per operator, which SQLite's parser could not take past a hundred.
Value Emitter::concatenation(const Expr& e, Scope& scope)
{
    // a || b || c is parsed as ((a || b) || c), so the loop walks down the left side and gathers
    // c, then b, and the leftmost operand last. The reversal restores the written order, which the
    // numbering of binds needs. A parenthesised a || (b || c) keeps its right part as one operand,
    // translated on its own.
    std::vector<const Expr*> operands;
    const Expr* x = &e;
    for (; x->kind == Expr::Kind::Binary && x->text == QLatin1String("||"); x = x->args[0].get())
        operands.push_back(x->args[1].get());
    operands.push_back(x);
    std::reverse(operands.begin(), operands.end());
    QStringList texts;
    bool clob = false;   // an operand declared CLOB
    bool lob = false;    // ... or one whose type the statement does not show (a bind, say)
    for (const Expr* o : operands) {
        const Value operand = expr(*o, scope);
        clob = clob || operand.type.type == OracleType::Clob;
        lob = lob || operand.bind || (operand.type.type == OracleType::Unknown && !operand.nullLiteral);
        texts.append(asText(operand));
    }
    // The function and the result's type are decided separately. A bind among the operands selects
    // the function for large text, as its length is not known, but the result is typed CLOB only
    // when an operand is known to be one.
    lob = lob || clob;
    const QLatin1String function(lob ? fn::ConcatLob : fn::Concat);
    Value v;
    for (qsizetype k = 0; k < texts.size();) {
        QStringList args;
        if (!v.sql.isEmpty())
            args.append(v.sql);
        // From the second call on, one of the hundred places holds the result so far. For 250
        // operands the first call takes 100, the second that result and 99 more, and the third the
        // remaining 51. The calls nest three deep instead of 249.
        const qsizetype take = 100 - args.size();
        args.append(texts.mid(k, take));
        k += take;
        v.sql = function + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    v.type = typeOf(clob ? OracleType::Clob : OracleType::Varchar2);
    return v;
}

Value Emitter::binary(const Expr& e, Scope& scope)
{
    // Chains of || and of arithmetic are handed over whole, because their functions flatten the
    // left spine themselves. An operator not recognised by then is taken as a comparison.
    Value v;
    const QString& op = e.text;
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        // Left first: binds are numbered in order of appearance, and the operands of `+` are not
        // evaluated in a set order.
        const QString left = expr(*e.args[0], scope).sql;
        const QString right = expr(*e.args[1], scope).sql;
        v.sql = QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + right + QLatin1Char(')');
        return v;
    }
    if (op == QLatin1String("||"))
        return concatenation(e, scope);
    if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*") || op == QLatin1String("/"))
        return arithmetic(e, scope);
    // Two separate statements fix the order in which the operands register their binds.
    Value left = expr(*e.args[0], scope);
    Value right = expr(*e.args[1], scope);
    v.sql = comparison(left, op, right);
    return v;
}

namespace {

// One ORA_ARITH call per chain of one precedence. SQLite takes a bounded number of arguments, so
// a longer chain is cut into groups, each computed first: after a '-' or '/' the group's own
// operators turn over (a - b + c = a - (b - c)), which keeps the value and the nesting shallow.
QString chainCall(const QStringList& terms, const QString& ops)
{
    constexpr qsizetype kGroup = 100;
    // There must be one operator fewer than terms: a - b + c comes in as three terms with the
    // operators "-+" and becomes a single call with that text and the three terms.
    if (terms.size() <= kGroup) {
        return QStringLiteral("%1('%2', %3)").arg(QLatin1String(fn::Arithmetic), ops, terms.join(QLatin1String(", ")));
    }
    QStringList groups;
    QString outer;
    // The operator before a group's first term joins it to the previous group, and the next count
    // - 1 operators lie inside the group. With 250 terms the groups hold 100, 100 and 50, joined
    // by the operators at indexes 99 and 199.
    for (qsizetype start = 0; start < terms.size(); start += kGroup) {
        const qsizetype count = std::min(kGroup, terms.size() - start);
        QString inner = ops.mid(start, count - 1);
        if (start > 0) {
            const QChar joined = ops[start - 1];
            outer += joined;
            if (joined == u'-' || joined == u'/') {
                for (QChar& c : inner)
                    c = c == u'+' ? u'-' : c == u'-' ? u'+' : c == u'*' ? u'/' : u'*';
            }
        }
        // A last group of one term, as with 201 terms, goes in bare, since there is nothing to
        // compute in it.
        groups.append(count == 1 ? terms[start] : chainCall(terms.mid(start, count), inner));
    }
    // The groups are themselves a chain with one operator fewer than there are groups. Above
    // 10,000 terms there are more than a hundred groups and they are cut again; each round leaves
    // about a hundredth of the terms, so the recursion ends.
    return chainCall(groups, outer);
}

} // namespace

Value Emitter::arithmetic(const Expr& e, Scope& scope)
{
    // The operators of one precedence along the left spine: a - b + c is ((a - b) + c).
    const bool additive = e.text == QLatin1String("+") || e.text == QLatin1String("-");
    // Mixing precedences in one chain would lose the grouping, so the walk stops at an operator of
    // the other pair. In a * b + c the product is the leftmost term and is translated by its own
    // call of expr().
    auto samePrecedence = [&](const Expr& x) {
        if (x.kind != Expr::Kind::Binary)
            return false;
        return additive ? x.text == QLatin1String("+") || x.text == QLatin1String("-")
                        : x.text == QLatin1String("*") || x.text == QLatin1String("/");
    };
    // For a - b + c the spine collects the + and then the -, and a is the leftmost operand.
    // Reading the spine backwards gives the terms a, b, c and the operators "-+", in written
    // order. The loop takes the place of recursion down the left side, which can be very deep in
    // long sums.
    std::vector<const Expr*> spine;
    const Expr* leftmost = &e;
    while (samePrecedence(*leftmost)) {
        spine.push_back(leftmost);
        leftmost = leftmost->args[0].get();
    }
    std::vector<Value> terms;
    QString ops;
    terms.push_back(expr(*leftmost, scope));
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        ops += (*it)->text;
        terms.push_back(expr(*(*it)->args[1], scope));
    }

    // Text in arithmetic is read as a number by the session's NLS settings, as Oracle does.
    auto numeric = [](const Value& x) {
        return isText(x) ? QStringLiteral("%1(%2)").arg(QLatin1String(fn::ToNumberImplicit), x.sql) : x.sql;
    };
    const bool anyDate = std::any_of(terms.begin(), terms.end(),
                                     [](const Value& t) { return t.type.type == OracleType::Date; });
    Value v;
    v.type = typeOf(OracleType::Number);
    // Without a date the grouping does not change the types, so the whole chain fits in one call.
    // Two terms, or a chain with a date in it, take the pairwise path below, where the type is
    // worked out at each operator.
    if (!anyDate && terms.size() > 2) {
        QStringList sql;
        for (const Value& t : terms)
            sql.append(numeric(t));
        v.sql = chainCall(sql, ops);
        return v;
    }

    // Pairwise, left to right: dates are day numbers, so date + n and date - n are dates and
    // date - date is a number of days.
    Value left = std::move(terms.front());
    // left holds the result so far, with its type, and the operator at i joins it to the term at i
    // + 1. In d2 - d1 + 1 with two dates, the first step gives a number of days, so the second is
    // plain number arithmetic and the result is not checked as a date.
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const Value& right = terms[size_t(i) + 1];
        const QChar op = ops[i];
        const bool leftDate = left.type.type == OracleType::Date;
        const bool rightDate = right.type.type == OracleType::Date;
        const char* decimalOp = op == u'+' ? fn::Add : op == u'-' ? fn::Subtract : op == u'*' ? fn::Multiply : fn::Divide;
        Value r;
        // SQLite reads a stored decimal as 0 in its own arithmetic: a day count that may be one
        // goes through the decimal operation, so a date past the years Oracle keeps raises.
        const Value& count = leftDate ? right : left;
        // Set only when exactly one side is a date. SYSDATE + 1 uses SQLite's own addition, while
        // SYSDATE + :n goes through the decimal operation, as the bind may hold a long decimal.
        const bool wideCount = leftDate != rightDate && (mayBeStoredDecimal(count) || count.bind);
        // SQLite's operators are left for what is known to be held plainly, such as date - date or
        // a date with a short day count. Division goes to the decimal function too, since SQLite
        // drops the fraction when it divides two integers.
        if (op == u'/' || (!leftDate && !rightDate) || wideCount)
            r.sql = QStringLiteral("%1(%2, %3)").arg(QLatin1String(decimalOp), numeric(left), numeric(right));
        else
            r.sql = QLatin1Char('(') + numeric(left) + QLatin1Char(' ') + op + QLatin1Char(' ') + numeric(right) + QLatin1Char(')');
        // Date plus number, number plus date and date minus number are dates, and the sum is
        // checked against the range of dates. The check sits inside the loop, so in a longer chain
        // an intermediate date out of range is caught too.
        if ((op == u'+' && leftDate != rightDate) || (op == u'-' && leftDate && !rightDate)) {
            r.sql = QStringLiteral("%1(%2)").arg(QLatin1String(fn::DateInRange), r.sql);
            r.type = typeOf(OracleType::Date);
        } else {
            r.type = typeOf(OracleType::Number);
        }
        left = std::move(r);
    }
    return left;
}

const QString& rownumRefusal()
{
    // The text is kept in one place so that the same wording can be used, or recognised,
    // elsewhere.
    static const QString text = QStringLiteral("invalid SQL statement: ROWNUM is not allowed here");
    return text;
}

Value Emitter::name(const Expr& e, Scope& scope, bool withSql)
{
    // The order of the lookups decides what a word means: pseudo-columns, then ROWID, then columns
    // from the innermost scope outward, then sequences, then package functions, and last the
    // variables of a PL/SQL block. The first that fits wins. Moving a step would change the
    // meaning of names that exist in two places.
    Value v;
    const QStringList& path = e.path;
    if (e.outerJoin && !scope.allowOuterMark)
        raiseOracle(30563, QStringLiteral("outer join operator (+) is not allowed here"));
    if (path.size() == 1) {
        const QString& word = path.first();
        if (word == QLatin1String("SYSDATE") || word == QLatin1String("SYSTIMESTAMP")
            || word == QLatin1String("CURRENT_DATE")) {
            v.sql = QLatin1String(fn::Sysdate) + QLatin1String("()");
            v.type = typeOf(OracleType::Date);
            return v;
        }
        if (word == QLatin1String("USER")) {
            v.sql = QLatin1String(fn::User) + QLatin1String("()");
            v.type = typeOf(OracleType::Varchar2, 30);
            return v;
        }
        if (word == QLatin1String("SESSIONTIMEZONE")) {
            v.sql = QLatin1String(fn::SessionTimeZone) + QLatin1String("()");
            v.type = typeOf(OracleType::Varchar2, 6);
            return v;
        }
        if (word == QLatin1String("UID")) {
            v.sql = QLatin1String(fn::Uid) + QLatin1String("()");
            v.type = typeOf(OracleType::Number);
            return v;
        }
        // A scope that supplies its own expression for ROWNUM has it used as given, before the
        // test of whether ROWNUM is allowed here.
        if (word == QLatin1String("ROWNUM") && !scope.rownumSql.isEmpty()) {
            v.sql = scope.rownumSql;
            v.type = typeOf(OracleType::Number);
            return v;
        }
        if (word == QLatin1String("ROWNUM")) {
            if (!scope.allowRownum)
                raiseOracle(900, rownumRefusal());
            // Numbered as the rows come, before this block's ORDER BY, as Oracle does.
            v.sql = QStringLiteral("ROW_NUMBER() OVER ()");
            v.type = typeOf(OracleType::Number);
            return v;
        }
    }

    // ROWID: the row's address, a read-only pseudo-column of a table. SQLite's rowid stands in for
    // it, as text, since Oracle hands a ROWID to the client as text; a view or inline view has none.
    // An inline view may name one of its columns ROWID; that column is what is meant then.
    if (path.size() <= 3 && path.last() == QLatin1String("ROWID")) {
        const qsizetype qualifierParts = path.size() - 1;
        bool column = false;
        for (Scope* s = &scope; s && !column; s = s->parent) {
            const Source* hit = nullptr;
            // Without a qualifier each source of the scope counts, so a bare ROWID over two
            // sources is ambiguous. A scope with no match passes the search to the enclosing one.
            for (const Source& src : s->sources) {
                if (qualifierParts > 0 && !src.namedBy(path, qualifierParts))
                    continue;
                if (hit)
                    raiseOracle(918, QStringLiteral("column ambiguously defined: ROWID"));
                hit = &src;
            }
            if (!hit)
                continue;
            // When the source has a real column of this name, the search stops without a result
            // and the column lookup further down resolves it like other names.
            column = std::any_of(hit->columns.begin(), hit->columns.end(), [](const ColumnInfo& c) {
                return c.name == QLatin1String("ROWID");
            });
            if (column)
                break;
            if (hit->dual) {
                v.sql = QStringLiteral("'1'");   // DUAL's one row
            } else if (!hit->columnPrefix.isEmpty() && !hit->view && !hit->table.isEmpty()) {
                // A table whose columns are reached under a prefix offers its row address in the
                // same way, as a column named with the prefix followed by ROWID.
                v.sql = hit->qualifier + QLatin1Char('.') + quoteName(hit->columnPrefix + QLatin1String("ROWID"));
            } else if (hit->view || hit->table.isEmpty()) {
                raiseOracle(1446, QStringLiteral("cannot select ROWID from, or sample, a view with DISTINCT, "
                                                 "GROUP BY, etc."));
            } else {
                v.sql = QLatin1String("CAST(") + hit->qualifier + QLatin1String(".rowid AS TEXT)");
            }
            v.type = typeOf(OracleType::Varchar2, 18);
            v.columnName = QStringLiteral("ROWID");
            return v;
        }
    }

    // A column of a table in this scope or an enclosing one.
    if (path.size() <= 3) {
        const QString& column = path.last();
        const qsizetype qualifierParts = path.size() - 1;
        // The scope nearest to the reference wins: a column found there hides one of the same name
        // further out, and only sources of one scope can make a name ambiguous.
        for (Scope* s = &scope; s; s = s->parent) {
            const Source* hit = nullptr;
            const ColumnInfo* hitColumn = nullptr;
            bool qualifierMatched = false;
            for (const Source& src : s->sources) {
                if (qualifierParts > 0) {
                    if (!src.namedBy(path, qualifierParts))
                        continue;
                    qualifierMatched = true;
                }
                if (const ColumnInfo* c = src.findColumn(column)) {
                    // After a join with USING (id), both tables have ID, but the later one lists
                    // it among its USING columns. A bare id is then not ambiguous and stands for
                    // the column of the first source that matched.
                    if (hit && !src.usingColumns.contains(c->name, Qt::CaseInsensitive))
                        raiseOracle(918, QStringLiteral("column ambiguously defined: %1").arg(column));
                    if (!hit) {
                        hit = &src;
                        hitColumn = c;
                    }
                }
            }
            if (hit) {
                // The size, precision and padding travel with the value, and assignTo() and
                // comparison() rely on them to leave out checks. The name goes to columnName
                // instead, which marks the value as a bare column.
                v.type = *hitColumn;
                v.type.name.clear();
                v.columnName = hitColumn->name;
                // A caller that needs only the type and the name gets them here, with the SQL left
                // empty.
                if (!withSql) {
                    return v;
                } else if (hit->dual) {
                    v.sql = QStringLiteral("'X'");
                } else {
                    // The three extra characters are the dot and the two quotes; a doubled quote
                    // in a name would only make the string grow.
                    v.sql.reserve(hit->qualifier.size() + hit->columnPrefix.size() + hitColumn->name.size() + 3);
                    v.sql += hit->qualifier;
                    v.sql += QLatin1Char('.');
                    appendQuotedName(v.sql, {hit->columnPrefix, hitColumn->name});
                }
                return v;
            }
            // Once the qualifier names a source here, the search does not go outward: an inner
            // alias hides an outer one of the same name, even when the column exists only in the
            // outer table.
            if (qualifierMatched)
                raiseInvalidIdentifier(path);
        }
    }

    // seq.NEXTVAL, schema.seq.CURRVAL
    if (isSequenceReference(e)) {
        // The sequence's name is the part before the last; the first part is a schema only when
        // there are three.
        const QString sequence = catalog_.findSequence(path.size() == 3 ? path[0] : QString(), path[path.size() - 2]);
        if (sequence.isEmpty())
            raiseOracle(2289, QStringLiteral("sequence does not exist: %1")
                                  .arg(path.mid(0, path.size() - 1).join(QLatin1Char('.'))));
        const QString l = link(e.link);
        const QString linked = l.isEmpty() ? sequence : sequence + QLatin1Char('@') + l;
        bool advances = path.last() == QLatin1String("NEXTVAL");
        // Where planSequenceAdvances() has made an entry, the reference recorded there advances
        // the sequence and the others read the current value, whichever word they use. For VALUES
        // (s.CURRVAL, s.NEXTVAL) the first one advances, so both give the same new number.
        // References are recognised by their address, so the expressions planned must be the very
        // ones translated, not copies.
        if (const auto first = advancingReferences_.find(linked); first != advancingReferences_.end())
            advances = first->second == &e;
        v.sql = QStringLiteral("%1(%2)").arg(QLatin1String(advances ? fn::NextVal : fn::CurrVal), quoteText(linked));
        v.type = typeOf(OracleType::Number);
        v.columnName = path.last();
        return v;
    }

    // A function of a server package called without parentheses: NORIX.PKG_NORIX.GET_EMPRESA
    if (path.size() >= 2) {
        // A procedure returns nothing and is passed over here. The null argument list means a call
        // without arguments, which routineCall() accepts when the parameters have defaults.
        if (const Routine* routine = findRoutine(path); routine && routine->returns)
            return routineCall(*routine, nullptr, scope, e.link);
    }
    // In a PL/SQL block's statement, a variable: only where no column bears its name.
    if (variables_ && path.size() <= 2 && e.link.isEmpty()) {
        // The path is joined with a dot, so a field such as rec.field is looked up under that
        // name. The map gives the bind that carries the variable's value.
        const auto variable = variables_->constFind(path.join(QLatin1Char('.')));
        if (variable != variables_->constEnd())
            return bindValue(*variable);
    }
    raiseInvalidIdentifier(path);
}

void Emitter::planSequenceAdvances(const std::vector<const Expr*>& values)
{
    // The references in evaluation order: arguments and operands left to right. Subqueries are
    // left out: Oracle takes no NEXTVAL there. A walk with its own stack: operator chains are deep.
    std::vector<const Expr*> references;
    // The stack gives back last what was put in first, so the values go in reversed and the first
    // one is looked at first.
    std::vector<const Expr*> pending(values.rbegin(), values.rend());
    while (!pending.empty()) {
        const Expr* e = pending.back();
        pending.pop_back();
        if (isSequenceReference(*e)) {
            references.push_back(e);
            continue;
        }
        // Pushed in the reverse of the order wanted: the operand comes off first, then the
        // arguments from the left, and the ELSE last. That matches the order in which a CASE is
        // evaluated, and the first reference found depends on it.
        if (e->elseExpr)
            pending.push_back(e->elseExpr.get());
        for (auto a = e->args.rbegin(); a != e->args.rend(); ++a)
            pending.push_back(a->get());
        if (e->operand)
            pending.push_back(e->operand.get());
    }
    // A single reference needs no plan: it advances or reads as it is written.
    if (references.size() < 2)
        return;
    struct Named {
        const Expr* first = nullptr;
        bool advanced = false;
        int count = 0;
    };
    std::unordered_map<QString, Named> sequences;
    for (const Expr* r : references) {
        const QString sequence = catalog_.findSequence(r->path.size() == 3 ? r->path[0] : QString(),
                                                       r->path[r->path.size() - 2]);
        if (sequence.isEmpty())
            continue;   // refused when the reference itself is translated
        const QString l = link(r->link);
        // The key must be built just as name() builds it, with the link after an @, or the plan
        // would not be found when the reference is translated.
        Named& named = sequences[l.isEmpty() ? sequence : sequence + QLatin1Char('@') + l];
        if (!named.first)
            named.first = r;
        named.advanced = named.advanced || r->path.last() == QLatin1String("NEXTVAL");
        ++named.count;
    }
    // A plan is made only when a NEXTVAL is among several references to one sequence. Two CURRVALs
    // keep their plain meaning and advance nothing.
    for (const auto& [sequence, named] : sequences)
        if (named.advanced && named.count > 1)
            advancingReferences_[sequence] = named.first;
}

void Emitter::planSequenceAdvances(const Query& q)
{
    // A compound's rows each come from one member, which Oracle refuses NEXTVAL in anyway.
    if (q.blocks.size() != 1)
        return;
    std::vector<const Expr*> values;
    for (const SelectItem& item : q.blocks.front().items)
        values.push_back(item.expr.get());
    planSequenceAdvances(values);
}

const Routine* Emitter::findRoutine(const QStringList& path)
{
    // Returns null when no routine bears the name. Callers differ in what follows: name() goes on
    // to the block's variables, while call() raises an invalid identifier.
    const QString qualified = path.join(QLatin1Char('.'));
    const Routine* routine = Routines::instance().find(qualified);
    // A package named without its schema is one of NORIX's, as its public synonyms make it.
    if (!routine && path.size() == 2 && !Catalog::isSchema(path[0]))
        routine = Routines::instance().find(QLatin1String("NORIX.") + qualified);
    return routine;
}

Value Emitter::routineCall(const Routine& routine, const Expr* e, Scope& scope, const QString& writtenLink)
{
    auto wrongArguments = [&]() {
        raiseOracle(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                              .arg(routine.qualifiedName));
    };
    // Arguments by position; named ones (name => value) go to their parameter's place.
    const size_t count = routine.parameters.size();
    std::vector<const Expr*> args;
    if (e) {
        if (e->argNames.isEmpty()) {
            for (const ExprPtr& a : e->args)
                args.push_back(a.get());
        } else {
            // A null place means that no argument was given for that parameter. With three
            // parameters, f(a, p3 => 1) gives a, null, 1.
            args.assign(count, nullptr);
            for (size_t i = 0; i < e->args.size(); ++i) {
                size_t position = i;
                if (!e->argNames[int(i)].isEmpty()) {
                    // The parameter count serves as "not found": a name that matches no parameter
                    // leaves position there, and the test below refuses it together with a surplus
                    // positional argument.
                    position = count;
                    for (size_t p = 0; p < count; ++p)
                        if (routine.parameters[p].name.compare(e->argNames[int(i)], Qt::CaseInsensitive) == 0)
                            position = p;
                }
                if (position >= count)
                    wrongArguments();
                args[position] = e->args[i].get();
            }
            // Places left empty at the end are dropped, so only gaps before a given argument need
            // their default written out in the call.
            while (!args.empty() && !args.back())
                args.pop_back();
        }
    }
    if (args.size() > count)
        wrongArguments();
    QStringList sqlArgs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i]) {
            sqlArgs.append(expr(*args[i], scope).sql);
            continue;
        }
        // A gap in the middle cannot be left out of a positional call, so the declared default is
        // written in its place. A number is written with 17 significant digits, enough to read
        // back the same double.
        const RoutineParameter& p = routine.parameters[i];
        if (!p.hasDefault)
            wrongArguments();
        const QVariant& d = p.defaultValue;
        if (!d.isValid() || d.isNull())
            sqlArgs.append(QStringLiteral("NULL"));
        else if (d.typeId() == QMetaType::QString)
            sqlArgs.append(quoteText(d.toString()));
        else
            sqlArgs.append(QString::number(d.toDouble(), 'g', 17));
    }
    // Parameters left out at the end take their defaults inside the stand-in.
    for (size_t i = args.size(); i < count; ++i)
        if (!routine.parameters[i].hasDefault)
            wrongArguments();
    Value v;
    // Over a link, one general function receives the link, then the routine's name, then the
    // arguments. The name is put in front first and the link before it, which gives that order.
    if (const QString l = link(writtenLink); !l.isEmpty()) {
        sqlArgs.prepend(quoteText(routine.qualifiedName));
        sqlArgs.prepend(quoteText(l));
        v.sql = QLatin1String(fn::AtLink) + QLatin1Char('(') + sqlArgs.join(QLatin1String(", ")) + QLatin1Char(')');
    } else {
        v.sql = Routines::sqliteName(routine.qualifiedName) + QLatin1Char('(') + sqlArgs.join(QLatin1String(", "))
                + QLatin1Char(')');
    }
    v.type = typeOf(routine.returns.value_or(OracleType::Unknown));
    return v;
}

Value Emitter::call(const Expr& e, Scope& scope)
{
    Value v;
    // A name with a dot must be a routine that returns a value, since a procedure cannot stand in
    // an expression. A single word is taken as a built-in.
    if (e.path.size() > 1) {
        const Routine* routine = findRoutine(e.path);
        if (!routine || !routine->returns)
            raiseInvalidIdentifier(e.path);
        return routineCall(*routine, &e, scope, e.link);
    }
    const QString& name = e.path.first();
    // COUNT(*) has no argument list to count, and TRIM(... FROM ...) has its operands laid out
    // differently, so neither goes through the check.
    if (!e.starArg && e.text != QLatin1String("FROM"))
        checkBuiltinArguments(name, int(e.args.size()));
    std::vector<Value> args;
    args.reserve(e.args.size());
    for (const ExprPtr& a : e.args)
        args.push_back(expr(*a, scope));
    const bool firstIsDate = !args.empty() && args[0].type.type == OracleType::Date;

    // NVL(date, '01/01/2025'): Oracle converts the later arguments to the first one's type, and
    // the result has it. '' is a NULL of type VARCHAR2: NVL('', 5) is the text '5'.
    const bool sameTypeAsFirst = name == QLatin1String("NVL") || name == QLatin1String("COALESCE")
                                 || name == QLatin1String("GREATEST") || name == QLatin1String("LEAST");
    // Arguments of unknown type at the front are skipped: in NVL(:b, 5) the 5 sets the type. Only
    // the arguments after it are converted, so the bind goes in as it is.
    size_t leading = 0;
    while (sameTypeAsFirst && leading < args.size() && args[leading].type.type == OracleType::Unknown)
        ++leading;
    const ColumnInfo leadingType = leading < args.size() ? args[leading].type : ColumnInfo();
    const bool decode = name == QLatin1String("DECODE") && args.size() >= 3;
    QStringList sqlArgs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i == 0 && textArgumentFunctions().contains(name))
            sqlArgs.append(asText(args[i]));
        else if (sameTypeAsFirst && i > leading && leadingType.type != OracleType::Unknown)
            sqlArgs.append(convertFor(leadingType, args[i]));
        else
            sqlArgs.append(args[i].sql);
    }
    ColumnInfo decodeType;
    QString decodeCase;
    if (decode) {
        // DECODE(x, s1, r1, ..., [default]): x and every search value take the first search value's
        // type, every result the first result's (text when that is NULL or text).
        auto isResult = [&](size_t i) { return i >= 2 && (i % 2 == 0 || i + 1 == args.size()); };
        const Value& search = args[1];
        const Value& result = args[2];
        for (size_t i = 0; i < args.size(); ++i) {
            if (isResult(i))
                continue;
            if (i > 1)
                noteTextComparedBinds({&search, &args[i]});
            // When the first search value shows no type, there is nothing to convert to, and the
            // others go in as written.
            if (search.bind || search.nullLiteral || search.type.type == OracleType::Unknown)
                continue;
            if (search.type.type == OracleType::Number || search.type.type == OracleType::Date)
                sqlArgs[int(i)] = convertFor(search.type, args[i]);
            else if (search.type.type == OracleType::Varchar2)
                sqlArgs[int(i)] = asText(args[i]);
        }
        // A first result that is an untyped bind leaves the type unknown, and the results then
        // stay unconverted.
        if (result.nullLiteral || result.type.type == OracleType::Varchar2 || result.type.type == OracleType::Clob)
            decodeType = typeOf(OracleType::Varchar2);
        else if (!result.bind)
            decodeType = typeOf(result.type.type);
        for (size_t i = 2; i < args.size(); ++i) {
            if (!isResult(i) || decodeType.type == OracleType::Unknown)
                continue;
            sqlArgs[int(i)] = decodeType.type == OracleType::Varchar2 ? asText(args[i]) : convertFor(decodeType, args[i]);
        }
        // Oracle evaluates a search value only when it comes to it, and converts only the result it
        // returns: as a CASE, a text that is no number raises ORA-01722 only where Oracle's would.
        // Two nulls match (IS); each value is in its type's one form, so IS compares them as Oracle
        // does. An expression too large to repeat per search value stays a call.
        const bool typedSearch = !search.bind && !search.nullLiteral && search.type.type != OracleType::Unknown;
        // The SQL of x is repeated for each search value, so its length is limited, and SQL
        // containing a SELECT is not repeated, as the subquery would be written out again for each
        // search value.
        if (typedSearch && sqlArgs[0].size() <= 400 && !sqlArgs[0].contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            decodeCase = QStringLiteral("CASE");
            size_t i = 1;
            // DECODE(x, 1, 'a', 'b') gives CASE WHEN x IS 1 THEN 'a' ELSE 'b' END. The loop takes
            // search and result in pairs; an argument left without a partner is the default.
            for (; i + 1 < args.size(); i += 2)
                decodeCase += QLatin1String(" WHEN ") + sqlArgs[0] + QLatin1String(" IS ") + sqlArgs[int(i)]
                              + QLatin1String(" THEN ") + sqlArgs[int(i + 1)];
            if (i < args.size())
                decodeCase += QLatin1String(" ELSE ") + sqlArgs[int(i)];
            decodeCase += QLatin1String(" END");
        }
    }

    // SQLite's MIN and MAX would rank a stored decimal above every integer and double.
    const bool byNumberKey = (name == QLatin1String("MIN") || name == QLatin1String("MAX")) && args.size() == 1
                             && mayBeStoredDecimal(args[0]);
    // The argument is turned into a key that sorts in numeric order, and the winning key is turned
    // back into a number around the finished call.
    if (byNumberKey)
        sqlArgs[0] = QStringLiteral("%1(%2)").arg(QLatin1String(fn::NumberSortKey), sqlArgs[0]);

    QString sqliteName = name;
    if (e.text == QLatin1String("FROM")) {
        sqliteName = QLatin1String(fn::TrimFrom);
    } else if (!e.withinGroup.empty()) {
        // SQLite has no ordered aggregates: the library's ORA_LISTAGG sorts by the keys it is given,
        // one direction letter per key.
        if (name != QLatin1String("LISTAGG"))
            raiseOracle(900, QStringLiteral("invalid SQL statement: WITHIN GROUP is supported for LISTAGG only"));
        sqliteName = QLatin1String(fn::OrderedListAgg);
        // The aggregate reads its arguments by position, so a missing separator is filled with
        // NULL. LISTAGG(n, ',') WITHIN GROUP (ORDER BY d DESC, n) passes n, ',', 'DA', d, n: the
        // letters match the keys one for one.
        if (sqlArgs.size() < 2)
            sqlArgs.append(QStringLiteral("NULL"));
        QString directions;
        QStringList keys;
        for (const OrderItem& item : e.withinGroup) {
            directions += QLatin1Char(item.descending ? 'D' : 'A');
            keys.append(expr(*item.expr, scope).sql);
        }
        sqlArgs.append(quoteText(directions));
        sqlArgs.append(keys);
    } else if (firstIsDate && name == QLatin1String("TRUNC")) {
        // Which function is meant has to be decided here from the argument's type, since a date
        // reaches SQLite as a plain day number.
        sqliteName = QLatin1String(fn::TruncDate);
    } else if (firstIsDate && name == QLatin1String("ROUND")) {
        sqliteName = QLatin1String(fn::RoundDate);
    } else if (firstIsDate && name == QLatin1String("TO_CHAR")) {
        sqliteName = QLatin1String(fn::ToCharDate);
    }

    QString sql = sqliteName + QLatin1Char('(');
    if (e.starArg)
        sql += QLatin1Char('*');
    else
        sql += QLatin1String(e.distinct ? "DISTINCT " : "") + sqlArgs.join(QLatin1String(", "));
    sql += QLatin1Char(')');
    if (e.over) {
        QStringList parts;
        if (!e.over->partitionBy.empty()) {
            QStringList p;
            for (const ExprPtr& x : e.over->partitionBy)
                p.append(expr(*x, scope).sql);
            parts.append(QLatin1String("PARTITION BY ") + p.join(QLatin1String(", ")));
        }
        // The parts are joined with blanks here, so the first character of what orderBy() returns
        // is dropped.
        if (!e.over->orderBy.empty())
            parts.append(orderBy(e.over->orderBy, scope).mid(1));
        sql += QLatin1String(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // The key is turned back outside the OVER clause, because the window belongs to the aggregate
    // and the conversion applies to its result.
    v.sql = byNumberKey ? QStringLiteral("%1(%2)").arg(QLatin1String(fn::NumberFromSortKey), sql) : sql;
    if (!decodeCase.isEmpty())
        v.sql = decodeCase;

    // The Oracle type of the result.
    auto firstKnown = [&](size_t from) {
        // A NULL literal is skipped even when it is '', which has a type: NVL2(x, '', 5) is a
        // number by its third argument.
        for (size_t i = from; i < args.size(); ++i)
            if (args[i].type.type != OracleType::Unknown && !args[i].nullLiteral)
                return args[i].type;
        return ColumnInfo();
    };
    // This must come before the set of number functions, which also lists TRUNC and ROUND and
    // would turn a truncated date into a number.
    if ((name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) && firstIsDate)
        v.type = typeOf(OracleType::Date);
    else if (dateFunctions().contains(name))
        v.type = typeOf(OracleType::Date);
    else if (numberFunctions().contains(name)) {
        v.type = typeOf(OracleType::Number);
        // Counts and positions are integers SQLite holds as they are.
        static const QSet<QString> counts = {
            QStringLiteral("COUNT"), QStringLiteral("LENGTH"), QStringLiteral("LENGTHB"), QStringLiteral("INSTR"),
            QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"),
            QStringLiteral("ASCII"), QStringLiteral("REGEXP_INSTR"), QStringLiteral("REGEXP_COUNT"),
            QStringLiteral("SIGN")};
        // The largest number of 18 digits is below 2^63, about 9.2 times 10^18, so it fits
        // SQLite's integer.
        if (counts.contains(name))
            v.type.precision = 18;
    }
    else if (textFunctions().contains(name))
        v.type = typeOf(OracleType::Varchar2);
    else if (sameTypeAsFirst)
        v.type = leadingType;
    else if (name == QLatin1String("MAX") || name == QLatin1String("MIN") || name == QLatin1String("FIRST_VALUE")
             || name == QLatin1String("LAST_VALUE"))
        v.type = firstKnown(0);
    else if (name == QLatin1String("LAG") || name == QLatin1String("LEAD"))
        v.type = args.empty() ? ColumnInfo() : args[0].type;
    else if (name == QLatin1String("NVL2"))
        v.type = firstKnown(1);
    else if (decode)
        v.type = decodeType;
    else if (name == QLatin1String("EMPTY_CLOB") || name == QLatin1String("TO_CLOB")
               || name == QLatin1String("WM_CONCAT"))
        v.type = typeOf(OracleType::Clob);
    else if (name == QLatin1String("EMPTY_BLOB") || name == QLatin1String("TO_BLOB"))
        v.type = typeOf(OracleType::Blob);
    // Of character data these give VARCHAR2, which compares without padding.
    static const QSet<QString> varchar2Results = {QStringLiteral("NVL"), QStringLiteral("NVL2"),
                                                  QStringLiteral("COALESCE"), QStringLiteral("GREATEST"),
                                                  QStringLiteral("LEAST")};
    // The type may have been copied from a CHAR argument together with its padding flag. If the
    // flag stayed, a comparison with the result would pad literals to the column's length.
    if (varchar2Results.contains(name))
        v.type.blankPadded = false;
    v.type.name.clear();
    return v;
}

} // namespace server::sql::detail
