/*
 * Writes a dataset's changed record through an INSERT, UPDATE or DELETE statement whose parameters
 * are filled from the record's fields, those beginning with OLD_ from the values as read. Apply
 * runs the handler, then SetParams, then ExecSQL. Under upWhereChanged, ExecSQL has a parsed
 * UPDATE rewritten: the row is locked and compared first, and assignments that change nothing fall
 * away. The checking read and the shortened UPDATE share one helper query, so the statements as
 * written and the shapes cached from their text stay as they are. A row that is gone, or holds
 * another session's value, ends in ERecordChanged.
 */
#include "platform/data/TUpdateSQL.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "server/sql/Tokenizer.h"

#include <cmath>

namespace db {

namespace {

using server::sql::Token;
using server::sql::TokenKind;

TQuery* makeQuery(core::TComponent* owner, const char* name)
{
    auto* q = new TQuery(owner);
    q->SetName(QLatin1String(name));
    return q;
}

// RETURNING ends a clause too, so it never becomes part of a value or condition; a rewritten
// UPDATE carries it along with the rest of the text.
bool endsClause(const Token& t)
{
    return t.kind == TokenKind::End || t.is(TokenKind::Punctuation, ";") || t.isWord("RETURNING");
}

// Reads "UPDATE t SET col = expr, ... [WHERE cond]" and "DELETE [FROM] t [WHERE cond]" into their
// parts; anything else (a column list in parentheses, WHERE CURRENT OF, a subquery as the table)
// stays unparsed and is sent as written.
TUpdateSQL::Shape readShape(const QString& text)
{
    TUpdateSQL::Shape s;
    s.text = text;
    const std::vector<Token> tokens = server::sql::tokenize(text);
    const Token& first = tokens.front();
    // Set even when the rest cannot be parsed, since ExecSQL expects exactly one affected row of
    // these three. A block starting with BEGIN gets no such count check.
    s.oneRow = first.isWord("INSERT") || first.isWord("UPDATE") || first.isWord("DELETE");
    s.isUpdate = first.isWord("UPDATE");
    if (!s.isUpdate && !first.isWord("DELETE"))
        return s;
    std::size_t i = 1;
    if (!s.isUpdate && tokens[i].isWord("FROM"))
        ++i;
    const int tableBegin = tokens[i].offset;
    std::size_t j = i;
    // The table runs up to SET or WHERE, alias included: "UPDATE PESSOA P SET" gives "PESSOA P".
    // For a DELETE without a condition it ends with the statement.
    for (; !endsClause(tokens[j]) && !tokens[j].isWord(s.isUpdate ? "SET" : "WHERE"); ++j)
        if (tokens[j].is(TokenKind::Punctuation, "("))
            return s;
    if (j == i || (s.isUpdate && !tokens[j].isWord("SET")))
        return s;
    s.table = text.mid(tableBegin, tokens[j].offset - tableBegin).trimmed();
    // Names of the parameters among the tokens from `from` up to but not including `to`, each
    // once, in order of appearance.
    const auto bindsIn = [&](std::size_t from, std::size_t to) {
        QStringList binds;
        for (std::size_t k = from; k < to; ++k)
            if (tokens[k].kind == TokenKind::Bind && !binds.contains(tokens[k].value))
                binds << tokens[k].value;
        return binds;
    };
    // Up to the next comma, WHERE or end of the statement outside parentheses.
    const auto expressionEnd = [&](std::size_t from, bool stopAtComma) {
        // Commas and WHERE inside parentheses belong to the expression: in "NVL(:X, 0), B = 1" the
        // first comma is met at depth 1 and passed over, the second at depth 0 ends the value.
        int depth = 0;
        std::size_t k = from;
        for (; !endsClause(tokens[k]); ++k) {
            if (tokens[k].is(TokenKind::Punctuation, "("))
                ++depth;
            else if (tokens[k].is(TokenKind::Punctuation, ")"))
                --depth;
            else if (depth == 0 && (tokens[k].isWord("WHERE") || (stopAtComma && tokens[k].is(TokenKind::Punctuation, ","))))
                break;
        }
        return k;
    };
    if (s.isUpdate) {
        s.headEnd = tokens[j].offset + tokens[j].length;
        ++j;
        for (;;) {
            TUpdateSQL::Assignment a;
            a.begin = tokens[j].offset;
            std::size_t k = j;
            // A qualified name keeps its last part only: for "P.MULTA" the column is first P,
            // then, past the dot, MULTA. The text from a.begin still holds the qualifier for
            // statements built later.
            for (;;) {
                if (tokens[k].kind != TokenKind::Identifier && tokens[k].kind != TokenKind::QuotedIdentifier)
                    return s;
                a.column = tokens[k].value;
                if (!tokens[k + 1].is(TokenKind::Punctuation, "."))
                    break;
                k += 2;
            }
            if (!tokens[k + 1].is(TokenKind::Operator, "="))
                return s;
            const std::size_t value = k + 2;
            const std::size_t end = expressionEnd(value, true);
            if (end == value)
                return s;
            // Offsets into the text rather than copies are kept, so an assignment can be cut out
            // exactly as it was written.
            a.valueBegin = tokens[value].offset;
            a.end = tokens[end - 1].offset + tokens[end - 1].length;
            a.binds = bindsIn(value, end);
            s.assignments.push_back(std::move(a));
            j = end;
            if (!tokens[j].is(TokenKind::Punctuation, ","))
                break;
            ++j;
        }
    } else {
        s.headEnd = tokens[j].offset;
    }
    if (tokens[j].isWord("WHERE")) {
        if (tokens[j + 1].isWord("CURRENT"))
            return s;
        const std::size_t end = expressionEnd(j + 1, false);
        if (end == j + 1)
            return s;
        s.conditionBegin = tokens[j + 1].offset;
        s.conditionEnd = tokens[end - 1].offset + tokens[end - 1].length;
        s.conditionBinds = bindsIn(j + 1, end);
        // Finds the column each condition parameter stands for, used to name the record in an
        // error. In "ID = :OLD_COD" the column beside the equals sign, ID, is taken; without such
        // a neighbour the parameter's own name serves, less its OLD_. Only the first appearance
        // counts, and conditionColumns stays parallel to conditionBinds.
        for (const QString& bind : s.conditionBinds) {
            QString column = bind.startsWith(QLatin1String("OLD_")) ? bind.mid(4) : bind;
            for (std::size_t k = j + 1; k < end; ++k) {
                if (tokens[k].kind != TokenKind::Bind || tokens[k].value != bind)
                    continue;
                if (k >= 2 && tokens[k - 1].is(TokenKind::Operator, "=") && tokens[k - 2].kind == TokenKind::Identifier)
                    column = tokens[k - 2].value;
                else if (k + 2 < end && tokens[k + 1].is(TokenKind::Operator, "=") && tokens[k + 2].kind == TokenKind::Identifier)
                    column = tokens[k + 2].value;
                break;
            }
            s.conditionColumns << column;
        }
        j = end;
    }
    // Whatever is left before the end of the statement means the text was not fully understood, so
    // it must not be rewritten from these parts.
    s.parsed = endsClause(tokens[j]);
    return s;
}

// Oracle keeps an empty text as NULL.
bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Two empty values are the same whether unset or empty text, so a field going from NULL to "" does
// not count as changed.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) == isNullValue(b);
    return a == b;
}

// `expression` with each bind of a field's value made the bind of its value as read.
template <class IsField>
QString withOldValues(const QString& expression, const IsField& isField)
{
    // Copies the text between the replaced parameters unchanged: "NVL(:MULTA, 0)" becomes
    // "NVL(:OLD_MULTA, 0)". Parameters already on OLD_, or naming no field, stay.
    QString out;
    int at = 0;
    for (const Token& t : server::sql::tokenize(expression)) {
        if (t.kind != TokenKind::Bind || t.value.startsWith(QLatin1String("OLD_")) || !isField(t.value))
            continue;
        out += expression.mid(at, t.offset - at) + QStringLiteral(":OLD_") + t.value;
        at = t.offset + t.length;
    }
    return out + expression.mid(at);
}

// Whether a column holding `stored` holds `value`, as the column keeps it: a number at the
// column's scale, a date to the second, text without a CHAR's padding.
bool holdsValue(const QVariant& stored, const QVariant& value, const server::ColumnInfo& column)
{
    if (isNullValue(stored) || isNullValue(value))
        return isNullValue(stored) == isNullValue(value);
    // A date is taken as its day number, so it can be compared with a plain number.
    const auto number = [](const QVariant& v) {
        return v.userType() == qMetaTypeId<core::TDateTime>() ? v.value<core::TDateTime>().value : v.toDouble();
    };
    switch (column.type) {
    case server::OracleType::Number: {
        // Wide numbers are compared by their text, as a conversion to double could make different
        // ones equal.
        if (isWideNumber(stored) || isWideNumber(value))
            return (isWideNumber(stored) ? wideNumberText(stored) : stored.toString())
                   == (isWideNumber(value) ? wideNumberText(value) : value.toString());
        const double a = number(stored), b = number(value);
        // With scale 2, 10.004 and 10 both become 1000 and match, while 10.006 becomes 1001 and
        // does not. Without a declared precision, or with a scale outside 0 to 15, only a tiny
        // relative difference is let through.
        if (column.precision > 0 && column.scale >= 0 && column.scale <= 15) {
            const double unit = std::pow(10.0, column.scale);
            return std::llround(a * unit) == std::llround(b * unit);
        }
        return a == b || std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b));
    }
    case server::OracleType::Date:
        // Day numbers times 86400 are whole seconds, so noise in the fraction of a day does not
        // make two equal times differ.
        return std::llround(number(stored) * 86400.0) == std::llround(number(value) * 86400.0);
    case server::OracleType::Varchar2: {
        QString a = stored.toString(), b = value.toString();
        if (column.blankPadded) {
            while (a.endsWith(u' '))
                a.chop(1);
            while (b.endsWith(u' '))
                b.chop(1);
        }
        return a == b;
    }
    default:
        return stored == value;
    }
}

// Memo and blob columns are left out of the comparison, as are fields whose flags lack pfInWhere;
// their changes are written unchecked.
bool comparable(const TField* f)
{
    return f->DataType() != ftMemo && f->DataType() != ftBlob && (f->ProviderFlags & pfInWhere);
}

} // namespace

// The queries are made inside the initialisers because the three SQL members are initialised from
// their lines.
TUpdateSQL::TUpdateSQL(core::TComponent* owner)
    : core::TComponent(owner),
      InsertSQL((queries_[ukInsert] = makeQuery(this, "InsertQuery"))->SQL),
      ModifySQL((queries_[ukModify] = makeQuery(this, "ModifyQuery"))->SQL),
      DeleteSQL((queries_[ukDelete] = makeQuery(this, "DeleteQuery"))->SQL)
{
}

// The dataset would otherwise go on pointing at a destroyed update object.
TUpdateSQL::~TUpdateSQL()
{
    if (dataSet_)
        dataSet_->SetUpdateObject(nullptr);
}

void TUpdateSQL::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // The new dataset is stored before the old one is told, so a call coming back here from
    // SetUpdateObject already finds the link changed. The old one is told only while it still
    // points at this object.
    TDataSet* previous = std::exchange(dataSet_, dataSet);
    if (previous && previous->UpdateObject() == this)
        previous->SetUpdateObject(nullptr);
}

void TUpdateSQL::dataSetDestroyed(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        dataSet_ = nullptr;
}

// Parsed again only when the text differs from the one last read. The reference, and pointers to
// its assignments, hold while the statement's lines stay the same; the helper query's text does
// not touch them.
const TUpdateSQL::Shape& TUpdateSQL::shape(TUpdateKind kind)
{
    Shape& s = shapes_[kind];
    const QString text = Query(kind)->SQL.Text();
    if (s.text != text || s.text.isNull())
        s = readShape(text);
    return s;
}

void TUpdateSQL::SetParams(TUpdateKind kind)
{
    if (!dataSet_)
        DatabaseError(QStringLiteral("No dataset for the update object"), this);
    TParams& params = Query(kind)->Params();
    // OLD_COD takes the value COD had when read, and COD its present value. Taking the field's
    // type first gives even an empty value a type to be bound with.
    for (int i = 0; i < params.Count(); ++i) {
        TParam* p = params.Items(i);
        const bool old = p->Name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        TField* field = dataSet_->FindField(old ? p->Name.mid(4) : p->Name);
        if (!field)
            continue;   // left as the caller set it, as on the platform
        p->DataType = field->DataType();
        p->SetValue(old ? field->OldValue() : field->Value());
    }
}

void TUpdateSQL::Apply(TUpdateKind kind)
{
    // The handler runs first, so values it gives to parameters that name a field are overwritten
    // by SetParams, while those of other parameters reach the statement.
    if (OnApply)
        OnApply(*this, kind);
    SetParams(kind);
    ExecSQL(kind);
}

// Loads the one helper query with `text` and fills its parameters, so the returned query is good
// only until the next call. Values come from the statement's own parameters, which SetParams or
// the caller must have set before.
TQuery* TUpdateSQL::statementFor(TUpdateKind kind, const QString& text)
{
    TQuery* q = Query(kind);
    if (!rewritten_)
        rewritten_ = makeQuery(this, "CheckedQuery");
    rewritten_->SQL.SetText(text);
    rewritten_->SetDatabase(q->Database());
    TParams& params = rewritten_->Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam* p = params.Items(i);
        if (const TParam* given = q->Params().FindParam(p->Name)) {
            p->Assign(*given);
        } else if (TField* f = dataSet_->FindField(p->Name.mid(4))) {   // an OLD_ value the check added
            p->DataType = f->DataType();
            p->SetValue(f->OldValue());
        }
    }
    return rewritten_;
}

void TUpdateSQL::ExecSQL(TUpdateKind kind)
{
    TQuery* q = Query(kind);
    if (!dataSet_)
        DatabaseError(QStringLiteral("No dataset for the update object"), this);
    // The statement has to run on the dataset's own database, where the transaction of the apply
    // is.
    if (TDatabase* database = dataSet_->UpdateDatabase())
        q->SetDatabase(database);
    const Shape& s = shape(kind);
    // Inserts have no earlier row to compare with. A DELETE or an unparsed UPDATE is sent as
    // written, but still reports a changed record when it finds no row.
    const bool checked = dataSet_->UpdateMode == upWhereChanged && kind != ukInsert && s.oneRow;
    TQuery* sent = q;
    if (checked && s.parsed && s.isUpdate && s.conditionBegin >= 0) {
        const QString text = writtenChanges(kind);
        if (text.isEmpty())
            return;   // nothing changes: nothing to write
        sent = statementFor(kind, text);
    }
    sent->ExecSQL();
    // For a single-row statement any count but 1 is an error: 0 under the check means the record
    // is gone or no longer meets the condition, and the rest, such as 2 rows, is a failed update.
    // This comes after the statement ran, so undoing it is left to the caller's transaction.
    if (!s.oneRow || sent->RowsAffected() == 1)
        return;
    if (checked && sent->RowsAffected() == 0)
        recordChanged(kind);
    DatabaseError(QStringLiteral("Update failed"), this);
}

// The UPDATE that writes the record's changes, as the "where changed" rule has it: the row locked
// and read inside the apply's transaction, each column the record changes compared with the value
// read (or that value through the statement's expression, as an earlier apply of this dataset
// stored it: NVL, TRUNC ...; or the value being written, which a routine of the same save may have
// put there already), at the precision the column keeps; one that moved raises ERecordChanged.
// Assignments that would only put back what was read are left out, so another session's value
// stays; empty when nothing is left to write.
QString TUpdateSQL::writtenChanges(TUpdateKind kind)
{
    const Shape& s = shape(kind);
    // Calculated and lookup fields do not count here: only a field that holds a column's data has
    // an old value to compare.
    const auto dataField = [&](const QString& name) {
        TField* f = dataSet_->FindField(name);
        return f && f->FieldKind() == fkData ? f : nullptr;
    };
    const QSet<QString> shownWithDefault = fieldsReadWithDefault();
    enum class Plan { Write, Check, WriteIfEmpty };   // WriteIfEmpty: shows a default of an empty column
    struct Planned {
        const Assignment* assignment;
        TField* column;
        Plan plan;
        int stored = -1, written = -1, ofOld = -1;   // result columns of the read
    };
    std::vector<Planned> plans;
    for (const Assignment& a : s.assignments) {
        TField* column = dataField(a.column);
        // An assignment without parameters, such as "D = SYSDATE", is always written, as no field
        // can tell whether it changes anything.
        bool changes = a.binds.isEmpty() || (column && !sameValue(column->Value(), column->OldValue()));
        // fromFields stays true only while every parameter is a data field's value; one set by the
        // caller may differ from the row, so its assignment may not be dropped.
        bool fromFields = !changes, anyNull = false;
        for (const QString& bind : a.binds) {
            if (bind.startsWith(QLatin1String("OLD_")) && dataField(bind.mid(4)))
                continue;   // the value as read
            const TField* f = dataField(bind);
            if (!f)
                fromFields = false;   // set by the caller: written as the statement says
            else if (!sameValue(f->Value(), f->OldValue()))
                changes = true;
            else
                anyNull = anyNull || isNullValue(f->Value());
        }
        const QString expression = s.text.mid(a.valueBegin, a.end - a.valueBegin).trimmed();
        // Plain means the value is a lone parameter: ":MULTA" has 6 characters, the name's 5 plus
        // the colon, while "NVL(:MULTA, 0)" is longer.
        const bool plain = a.binds.size() == 1 && expression.size() == a.binds.front().size() + 1;
        const bool comparableColumn = column && comparable(column);
        if (!changes && fromFields) {
            if (comparableColumn && shownWithDefault.contains(column->FieldName().toUpper()))
                plans.push_back({&a, column, Plan::WriteIfEmpty});
            // An expression giving an empty value its default (NVL(:X, 0)) changes the column.
            else if (!plain && anyNull)
                plans.push_back({&a, column, comparableColumn ? Plan::Check : Plan::Write});
            continue;   // otherwise it puts back what was read: left out
        }
        // A changed column is checked where it can be compared; a value from the caller, or a
        // column without a comparable field, is written straight away.
        plans.push_back({&a, column, changes && comparableColumn ? Plan::Check : Plan::Write});
    }
    const auto isField = [&](const QString& name) { return dataField(name) != nullptr; };
    QStringList selected;
    for (Planned& p : plans) {
        if (p.plan == Plan::Write)
            continue;
        const Assignment& a = *p.assignment;
        const QString expression = s.text.mid(a.valueBegin, a.end - a.valueBegin).trimmed();
        // Each checked column takes one result column, or three when its value is an expression:
        // "A = :A, B = NVL(:B, 0)" reads A as 0, B as 1, the new value NVL(:B, 0) as 2 and
        // NVL(:OLD_B, 0) as 3. Letting the server work out the expressions gives the values
        // exactly as it would store them.
        p.stored = int(selected.size());
        selected << s.text.mid(a.begin, a.valueBegin - a.begin).section(QLatin1Char('='), 0, 0).trimmed();
        if (expression.compare(QLatin1Char(':') + p.column->FieldName(), Qt::CaseInsensitive) != 0) {
            p.written = int(selected.size());
            selected << expression;
            p.ofOld = int(selected.size());
            selected << withOldValues(expression, isField);
        }
    }
    if (!selected.isEmpty()) {
        // The statement's own condition finds the row, and FOR UPDATE holds it until the
        // transaction ends, so nobody can change it between this comparison and the write.
        TQuery* read = statementFor(kind, QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                              + s.table + QStringLiteral(" WHERE ")
                                              + s.text.mid(s.conditionBegin, s.conditionEnd - s.conditionBegin)
                                              + QStringLiteral(" FOR UPDATE"));
        Connection& connection = read->Database()->connection();
        bool moved = false;
        {
            std::unique_ptr<server::Cursor> cursor = fromServer([&] { return connection.prepare(read->Text()); });
            bindParams(*cursor, read->Params(), this);
            fromServer([&] { cursor->execute(); });
            // No row under the condition counts as changed, and the comparisons below are then
            // skipped.
            moved = !fromServer([&] { return cursor->next(); });
            for (Planned& p : plans) {
                if (moved || p.stored < 0)
                    continue;
                const server::ColumnInfo& info = cursor->column(p.stored);
                const QVariant stored = cursor->value(p.stored);
                // The row counts as untouched if it holds the value read, or what the expression
                // makes of that value: read empty and stored through NVL(:B, 0), a 0 is still
                // ours.
                const bool asRead = holdsValue(stored, p.column->OldValue(), info)
                                    || (p.ofOld >= 0 && holdsValue(stored, cursor->value(p.ofOld), info));
                if (p.plan == Plan::WriteIfEmpty) {
                    // Written only where the column is empty (the window showed its default);
                    // a value another session put there meanwhile stays.
                    p.plan = isNullValue(stored) && !asRead ? Plan::Write : Plan::Check;
                    if (p.plan == Plan::Check)
                        p.stored = -2;   // left out
                    continue;
                }
                const QVariant written = p.written < 0 ? p.column->Value() : cursor->value(p.written);
                const bool emptyShownWithDefault
                    = isNullValue(stored) && shownWithDefault.contains(p.column->FieldName().toUpper());
                // Read 10 and writing 12, a stored 10 or 12 passes and an 11 is a conflict. An
                // empty column shown with a default passes too, as the value read was never in it.
                moved = !asRead && !holdsValue(stored, written, info) && !emptyShownWithDefault;
            }
        }
        // Raised outside the block above, once the cursor has been released.
        if (moved)
            recordChanged(kind);
    }
    QStringList kept;
    // A stored of -1 marks an assignment that needed no reading and is still written; only -2
    // drops one.
    for (const Planned& p : plans)
        if (p.stored != -2)
            kept << s.text.mid(p.assignment->begin, p.assignment->end - p.assignment->begin);
    if (kept.isEmpty())
        return QString();
    // The head up to SET, the kept assignments, then everything after the last one: with only B
    // changed, "UPDATE T SET A = :A, B = :B WHERE ID = :OLD_ID" becomes "UPDATE T SET B = :B WHERE
    // ID = :OLD_ID".
    return s.text.left(s.headEnd) + QLatin1Char(' ') + kept.join(QStringLiteral(", ")) + s.text.mid(s.assignments.back().end);
}

// The fields the dataset's own query reads through NVL or COALESCE of the column of their name
// ("NVL(P.MULTA, 0) MULTA"): their value as read may be a default the column is empty of.
QSet<QString> TUpdateSQL::fieldsReadWithDefault()
{
    // A dataset that is no TQuery has no text to look at and so gives no fields.
    const auto* query = dynamic_cast<const TQuery*>(dataSet_);
    const QString text = query ? query->Text() : QString();
    if (text != readWithDefault_.text || readWithDefault_.text.isNull()) {
        readWithDefault_.text = text;
        readWithDefault_.fields.clear();
        std::vector<Token> tokens;
        try {
            tokens = server::sql::tokenize(text);
        } catch (const std::exception&) {
            // A text the database refuses: nothing read through a default.
        }
        // In "NVL(P.MULTA, 0) MULTA" the first argument gives MULTA, the default is skipped up to
        // the closing parenthesis, and the alias is the same name, so MULTA is taken. Another
        // alias, or an expression such as A + B as first argument, is passed over.
        for (std::size_t i = 0; i + 3 < tokens.size(); ++i) {
            if ((!tokens[i].isWord("NVL") && !tokens[i].isWord("COALESCE")) || !tokens[i + 1].is(TokenKind::Punctuation, "("))
                continue;
            std::size_t k = i + 2;
            QString column;
            while (k + 1 < tokens.size() && (tokens[k].kind == TokenKind::Identifier || tokens[k].kind == TokenKind::QuotedIdentifier)) {
                column = tokens[k].value.toUpper();
                if (!tokens[k + 1].is(TokenKind::Punctuation, "."))
                    break;
                k += 2;
            }
            if (column.isEmpty() || !tokens[k + 1].is(TokenKind::Punctuation, ","))
                continue;
            // Depth starts at 1 for the parenthesis of NVL itself, so calls nested in the default
            // do not end the search early.
            int depth = 1;
            for (k += 2; k < tokens.size() && depth > 0 && tokens[k].kind != TokenKind::End; ++k) {
                if (tokens[k].is(TokenKind::Punctuation, "("))
                    ++depth;
                else if (tokens[k].is(TokenKind::Punctuation, ")"))
                    --depth;
            }
            if (depth == 0 && k < tokens.size() && tokens[k].isWord("AS"))
                ++k;
            if (depth == 0 && k < tokens.size() && tokens[k].kind == TokenKind::Identifier && tokens[k].value == column)
                readWithDefault_.fields.insert(column);
        }
    }
    return readWithDefault_.fields;
}

// Always throws. The record is named by the first word of the table and the condition's values, as
// in "PESSOA (ID = 7)", taken from the statement's own parameters and not the helper query's.
void TUpdateSQL::recordChanged(TUpdateKind kind)
{
    const Shape& s = shape(kind);
    QString record = s.table.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    QStringList key;
    for (qsizetype i = 0; i < s.conditionBinds.size(); ++i) {
        const TParam* p = Query(kind)->Params().FindParam(s.conditionBinds[i]);
        key << s.conditionColumns[i] + QStringLiteral(" = ") + (p ? p->AsString() : QString());
    }
    if (!key.isEmpty())
        record += QStringLiteral(" (") + key.join(QStringLiteral(", ")) + QLatin1Char(')');
    throw ERecordChanged(record, this, kind);
}

// Reads the row as the database holds it now, without locking it, through the condition of the
// UPDATE. Values are keyed by field name in capitals; nothing comes back when the statement cannot
// be used for this or no row is found.
std::optional<QHash<QString, QVariant>> TUpdateSQL::ReadRecord(TUpdateKind kind)
{
    const Shape& s = shape(kind);
    if (!dataSet_ || !s.parsed || !s.isUpdate || s.conditionBegin < 0)
        return std::nullopt;
    QStringList columns, fields;
    for (const Assignment& a : s.assignments) {
        const TField* f = dataSet_->FindField(a.column);
        // A field assigned twice is read once, which keeps columns and fields in step.
        if (!f || f->FieldKind() != fkData || fields.contains(f->FieldName().toUpper()))
            continue;
        columns << s.text.mid(a.begin, a.valueBegin - a.begin).section(QLatin1Char('='), 0, 0).trimmed();
        fields << f->FieldName().toUpper();
    }
    // With no column to read, a constant still tells whether the row exists: the result is then an
    // empty table of values rather than none.
    if (columns.isEmpty())
        columns << QStringLiteral("1");
    // Must come before statementFor, which copies the values for the condition from these
    // parameters.
    SetParams(kind);
    TQuery* q = statementFor(kind, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                       + s.table + QStringLiteral(" WHERE ")
                                       + s.text.mid(s.conditionBegin, s.conditionEnd - s.conditionBegin));
    q->Open();
    std::optional<QHash<QString, QVariant>> found;
    if (!q->IsEmpty()) {
        found.emplace();
        for (int i = 0; i < fields.size(); ++i)
            found->insert(fields[i], q->Fields(i)->Value());
    }
    // Closed before returning, as the next check or write loads another text into the same query.
    q->Close();
    return found;
}

} // namespace db
