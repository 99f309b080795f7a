/*
 * Holds the parameters of an SQL statement and carries their values to and from a server cursor.
 * parseParameters() finds the names in the text, Rebuild() makes the list match them while keeping
 * values already set, bindParams() passes the values to the cursor, and readOutParams() brings
 * output values back after the statement has run. A parameter's DataType steers both directions,
 * and its bound flag tells a value set to NULL from one that was not set.
 */
#include "platform/data/TParams.h"
#include "core/Exceptions.h"
#include "server/Session.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {
bool isDate(const QVariant& v) { return v.userType() == qMetaTypeId<core::TDateTime>(); }
} // namespace

// Setting NULL also counts as bound, which lets bindParams() accept it. The type is inferred just
// once, from the first valid value: after an int the parameter stays ftInteger even if text is set
// later.
void TParam::SetValue(const QVariant& value)
{
    value_ = value;
    bound_ = true;
    if (DataType == ftUnknown && value.isValid())
        DataType = fieldTypeOf(value);
}

// Uses the same core formatting as TStringField::convert, so a number or date gives the same text
// through a parameter as through a string field.
QString TParam::AsString() const
{
    if (!value_.isValid())
        return QString();
    if (isDate(value_))
        return core::DateTimeToStr(value_.value<core::TDateTime>());
    if (value_.typeId() == QMetaType::Double)
        return core::FloatToStr(value_.toDouble());
    if (isWideNumber(value_))
        return wideNumberText(value_);
    return value_.toString();
}

double TParam::AsFloat() const
{
    if (!value_.isValid())
        return 0;
    if (isDate(value_))
        return value_.value<core::TDateTime>().value;
    if (value_.typeId() == QMetaType::QString)
        return core::StrToFloat(value_.toString());
    return value_.toDouble();
}

// Goes through AsFloat(), so text "12.5" is accepted and gives 13, whereas TField::AsInteger
// refuses such text. Halves round away from zero.
int TParam::AsInteger() const { return int(std::llround(AsFloat())); }

core::TDateTime TParam::AsDateTime() const
{
    if (!value_.isValid())
        return core::TDateTime();
    if (isDate(value_))
        return value_.value<core::TDateTime>();
    if (value_.typeId() == QMetaType::QString)
        return core::StrToDate(value_.toString());
    return core::TDateTime(value_.toDouble());
}

bool TParam::AsBoolean() const { return value_.isValid() && value_.toBool(); }

// Name is not copied: Rebuild() relies on this to keep the spelling of the new statement.
void TParam::Assign(const TParam& other)
{
    DataType = other.DataType;
    ParamType = other.ParamType;
    value_ = other.value_;
    bound_ = other.bound_;
}

// The list keeps ownership. Pointers stay valid when CreateParam() adds an entry, because the
// vector moves only the unique_ptrs, but a Rebuild() that replaces the list destroys the objects.
TParam* TParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        DatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index), owner_);
    return items_[index].get();
}

TParam* TParams::FindParam(const QString& name) const
{
    // Names are distinct without regard to case, so the name as written, which callers mostly
    // pass, is the same parameter; the cheaper comparison goes first.
    for (const auto& p : items_)
        if (p->Name == name)
            return p.get();
    for (const auto& p : items_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    TParam* p = FindParam(name);
    if (!p)
        DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name), owner_);
    return p;
}

// The name is not compared with those present. FindParam() returns the first match, so the caller
// has to keep names distinct.
TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    items_.push_back(std::make_unique<TParam>(name, paramType));
    items_.back()->DataType = type;
    return items_.back().get();
}

void TParams::Rebuild(const QStringList& names)
{
    // Another text with the same parameters (a block switched on or off that holds none) keeps them.
    if (std::size_t(names.size()) == items_.size()
        && std::equal(names.begin(), names.end(), items_.begin(),
                      [](const QString& n, const std::unique_ptr<TParam>& p) { return p->Name == n; }))
        return;
    // The new list is built beside the old one because FindParam() still searches items_. With A=5
    // and B held, the names b, A, C give b the state of B, A keeps 5, and C starts unbound.
    // Parameters no longer named are destroyed with the old list.
    std::vector<std::unique_ptr<TParam>> next;
    next.reserve(names.size());
    for (const QString& n : names) {
        auto p = std::make_unique<TParam>(n);
        if (const TParam* old = FindParam(n))
            p->Assign(*old);
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

// Returns the text with its :name marks still in place and the distinct names in order of
// appearance. Colons in literals, quoted names and comments are skipped: "x = :Id or y = ':z' or w
// = :id" yields just Id. Each branch copies what it consumes and moves i forward, which is what
// ends the loop.
ParsedStatement parseParameters(const QString& sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size());
    const int n = int(sql.size());
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
    };
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or quoted name runs to its closing quote; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                // In 'it''s' the quote at 3 is followed by another, so j jumps to 5; the quote at
                // 6 has none after it and closes the literal.
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Steps past the closing quote. Without one j is already n, and the limit keeps it
            // there, so an unclosed literal runs to the end of the text.
            j = std::min(j + 1, n);
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // The newline itself is left for the next pass, which copies it as plain text. A
            // comment on the last line runs to the end.
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            j = j < 0 ? n : j;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':')) {
            const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
            // A doubled colon is an escape for a single one: "a::b" becomes "a:b" and b is not
            // taken as a parameter.
            if (next == QLatin1Char(':')) {
                out.text += QLatin1Char(':');
                i += 2;
            } else if (!next.isNull() && isNameChar(next)) {
                int j = i + 1;
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                bool known = false;
                // A name repeated in another case is the same parameter, and the first spelling is
                // the one listed.
                for (const QString& p : out.parameters)
                    known = known || p.compare(name, Qt::CaseInsensitive) == 0;
                if (!known)
                    out.parameters.append(name);
                out.text += QStringView(sql).mid(i, j - i);
                i = j;
            } else {
                out.text += c;   // ":=" and a lone colon pass unchanged
                ++i;
            }
        } else {
            // Plain text up to the next quote, comment, colon or dash, copied as one run.
            int j = i + 1;
            // Starts one past i, so a dash or slash that opened no comment is consumed as plain
            // text. In "a-b" the first run is "a" and the second "-b".
            while (j < n) {
                const char16_t u = sql.at(j).unicode();
                if (u == u'\'' || u == u'"' || u == u'-' || u == u'/' || u == u':')
                    break;
                ++j;
            }
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
        }
    }
    return out;
}

// Binds each parameter by name, in the server type that its DataType calls for. NULL leaves value
// invalid but still sends the type.
void bindParams(server::Cursor& cursor, const TParams& params, const core::TComponent* owner)
{
    using server::OracleType;
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = *params.Items(i);
        const server::BindDirection direction = p.ParamType == ptOutput || p.ParamType == ptResult
                                                    ? server::BindDirection::Out
                                                : p.ParamType == ptInputOutput ? server::BindDirection::InOut
                                                                               : server::BindDirection::In;
        // Only an input with neither a type nor a value is refused. An unset input with a declared
        // type is bound as NULL, and outputs need no value beforehand.
        if (direction == server::BindDirection::In && p.DataType == ftUnknown && !p.Bound())
            DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.Name), owner);
        // A value already held in the kind its type binds as goes as it is: most are set that way.
        const QVariant& held = p.Value();
        const int heldType = held.typeId();
        QVariant value;
        OracleType type = OracleType::Unknown;
        switch (p.DataType) {
        case ftString: case ftMemo:
            type = p.DataType == ftMemo ? OracleType::Clob : OracleType::Varchar2;
            if (heldType == QMetaType::QString) {
                cursor.bind(p.Name, held, direction, type);
                // Continues the outer loop and so skips the bind after the switch, which has
                // already been done here.
                continue;
            }
            if (!p.IsNull())
                value = p.AsString();
            break;
        case ftSmallint: case ftInteger:
            type = OracleType::Number;
            // An int is widened directly; other kinds take the rounding path of AsInteger(). Both
            // are bound as 64-bit integers.
            if (heldType == QMetaType::Int)
                value = qlonglong(held.value<int>());
            else if (!p.IsNull())
                value = qlonglong(p.AsInteger());
            break;
        case ftFloat: case ftCurrency: case ftBCD:
            type = OracleType::Number;
            if (heldType == QMetaType::Double) {
                cursor.bind(p.Name, held, direction, type);
                continue;
            }
            if (!p.IsNull())
                value = isWideNumber(held) ? held : QVariant(p.AsFloat());
            break;
        case ftBoolean:
            type = OracleType::Number;
            if (!p.IsNull())
                value = qlonglong(p.AsBoolean() ? 1 : 0);
            break;
        case ftDate: case ftDateTime:
            type = OracleType::Date;
            // A date travels as its plain number, and the Date type tells the cursor how to read
            // it. readOutParams() reverses this.
            if (!p.IsNull())
                value = p.AsDateTime().value;
            break;
        case ftBlob:
            type = OracleType::Blob;
            if (!p.IsNull())
                value = p.AsBlob();
            break;
        default:
            // Without a known type the value goes as held and the type stays Unknown. A TDateTime
            // is still reduced to its number.
            value = isDate(p.Value()) ? QVariant(p.Value().value<core::TDateTime>().value) : p.Value();
        }
        cursor.bind(p.Name, value, direction, type);
    }
}

void readOutParams(const server::Cursor& cursor, TParams& params)
{
    for (int i = 0; i < params.Count(); ++i) {
        TParam& p = *params.Items(i);
        // Pure inputs keep the value they were given.
        if (p.ParamType != ptOutput && p.ParamType != ptInputOutput && p.ParamType != ptResult)
            continue;
        const QVariant v = cursor.outValue(p.Name);
        // Remembered before SetValue(), which may fill in an unknown type from the value received.
        const TFieldType type = p.DataType;
        if (v.isValid() && (type == ftDate || type == ftDateTime))
            p.SetValue(QVariant::fromValue(core::TDateTime(v.toDouble())));
        else if (v.isValid() && (type == ftFloat || type == ftCurrency || type == ftBCD))
            p.SetValue(isWideNumber(v) ? v : QVariant(v.toDouble()));
        else if (v.isValid() && (type == ftString || type == ftMemo))
            p.SetValue(v.toString());
        else
            p.SetValue(v);
        // A declared type stands whatever kind of value came back; an undeclared one keeps what
        // SetValue() inferred.
        p.DataType = type == ftUnknown ? p.DataType : type;
    }
}

} // namespace db
