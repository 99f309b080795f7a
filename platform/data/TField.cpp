/*
 * Reads, writes and formats one column of a dataset's active record. Reads go through Value(),
 * which asks the dataset, and are then turned into the wanted type; writes end in SetValue(),
 * which hands the value to the dataset and refuses a closed one. The derived classes supply
 * convert(), which brings a value of another kind into the field's own, and some also override the
 * text methods. An invalid QVariant stands for NULL throughout, and empty text becomes one.
 * Numbers too long for a double travel as server::WideNumber, so the number code tests for that
 * type before it falls back to double.
 */
#include "platform/data/TField.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDataSet.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"

#include <cmath>

namespace db {

// Does not return: both paths throw. Callers rely on this and use it as a guard, with the code
// after it assuming the condition holds. A null or unnamed component just leaves out the "Name: "
// prefix.
void DatabaseError(const QString& message, const core::TComponent* component)
{
    if (component && !component->Name().isEmpty())
        throw core::EDatabaseError(component->Name() + QStringLiteral(": ") + message);
    throw core::EDatabaseError(message);
}

// WideNumber is a registered type whose id is given at run time, so it is compared through
// qMetaTypeId and cannot be a case label in a switch.
bool isWideNumber(const QVariant& value) { return value.userType() == qMetaTypeId<server::WideNumber>(); }

// The engine writes a point, while the user reads and types the separator of the format settings:
// with a comma set, 1.5 becomes 1,5.
QString wideNumberText(const QVariant& value)
{
    QString text = value.value<server::WideNumber>().toString();
    text.replace(QLatin1Char('.'), core::formatSettings().decimalSeparator);
    return text;
}

TFieldType fieldTypeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return ftString;
    case QMetaType::Int: case QMetaType::UInt: return ftInteger;
    case QMetaType::Short: case QMetaType::UShort: return ftSmallint;
    // 64-bit integers count as float because the integer field and parameter types work with a
    // 32-bit int.
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
        return ftFloat;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QDateTime: return ftDateTime;
    default:
        // The two registered types are tested here since their ids are no compile-time constants.
        // An invalid QVariant also ends here and gives ftUnknown.
        if (isWideNumber(value))
            return ftFloat;
        return value.userType() == qMetaTypeId<core::TDateTime>() ? ftDateTime : ftUnknown;
    }
}

namespace {

bool isDate(const QVariant& v) { return v.userType() == qMetaTypeId<core::TDateTime>(); }

// The mask a number is edited with when the field has no edit format: its display format without
// the thousands grouping, so the text the user edits is one the field reads back.
QString editMaskOf(const QString& displayFormat)
{
    // Commas inside a quoted part are literal text and stay; the others are dropped. "#,##0.00"
    // gives "###0.00", while "#,##0 'a,b'" gives "###0 'a,b'".
    QString mask;
    QChar quote;
    for (const QChar c : displayFormat) {
        // Inside quotes only the same quote character closes the part, so an apostrophe between
        // double quotes is plain text.
        if (!quote.isNull())
            quote = c == quote ? QChar() : quote;
        else if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u',')
            continue;
        mask += c;
    }
    return mask;
}

// Text of a number with more digits than a double keeps: the engine's exact form of it; an
// invalid QVariant for any other text.
QVariant wideNumberOf(const QString& text)
{
    QString s = text.trimmed();
    // The parser is given a point, so the user's separator is replaced first: with a comma set,
    // "1,5" is parsed as "1.5".
    s.replace(core::formatSettings().decimalSeparator, QLatin1Char('.'));
    server::functions::Decimal d;
    if (!server::functions::Decimal::parse(s, d) || d.roundToPrecision().form() != server::functions::Decimal::Form::Stored)
        return QVariant();
    return server::wideNumberValue(d.toStored());
}

// Text goes through StrToFloat, which raises EConvertError when it is no number; callers that can
// name the value or the field catch that and raise it again with a fuller message. A date yields
// its underlying number.
double toDouble(const QVariant& v)
{
    if (isDate(v))
        return v.value<core::TDateTime>().value;
    if (v.typeId() == QMetaType::QString)
        return core::StrToFloat(v.toString());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

} // namespace

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, TFieldKind kind)
    : core::TComponent(dataSet), dataSet_(dataSet), fieldName_(fieldName), dataType_(dataType), kind_(kind)
{
    // Only the TField part is built at this point, so a virtual call made from fieldAdded would
    // not reach the derived class, and convert() is still pure.
    if (dataSet_)
        dataSet_->fieldAdded(this);
}

TField::~TField()
{
    // The derived part is already destroyed here, so the dataset must not use the field's
    // overrides while it removes it.
    if (dataSet_)
        dataSet_->fieldRemoved(this);
}

// Clears the properties, events, name and tag that code may have set, so nothing from an earlier
// use shows up in the next one. A new public property or event needs a line here too. Field name,
// data type and kind are left as they are.
void TField::resetAsDefault(int size)
{
    Size = dataType_ == ftString ? size : 0;
    ReadOnly = Required = false;
    Visible = true;
    DisplayLabel.clear();
    DisplayWidth = 0;
    Alignment = dataType_ == ftFloat || dataType_ == ftInteger ? taRightJustify : taLeftJustify;
    DisplayFormat.clear();
    EditFormat.clear();
    EditMask.clear();
    ProviderFlags = pfInUpdate | pfInWhere;
    // An emptied handler tests false, which puts textOf() and SetText() back on their default
    // paths.
    OnChange = nullptr;
    OnValidate = nullptr;
    OnGetText = nullptr;
    OnSetText = nullptr;
    if (!Name().isEmpty())
        SetName(QString());
    if (Tag())
        SetTag(0);
}

void TField::SetFieldKind(TFieldKind kind)
{
    // The check comes before the assignment, so a refused change leaves the kind as it was.
    if (dataSet_ && dataSet_->Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), dataSet_);
    kind_ = kind;
    if (dataSet_ && kind == fkCalculated)
        dataSet_->hasCalcFields_ = true;
}

// NULL and a closed or absent dataset look the same to the caller: both give an invalid QVariant,
// so the typed reads return their zero values and raise nothing.
QVariant TField::Value() const { return dataSet_ && dataSet_->Active() ? dataSet_->fieldValue(this) : QVariant(); }
QVariant TField::OldValue() const { return dataSet_ && dataSet_->Active() ? dataSet_->fieldOldValue(this) : QVariant(); }

void TField::SetValue(const QVariant& value)
{
    // Unlike a read, a write without an open dataset is an error. The dataset pointer may be null
    // here, which DatabaseError accepts.
    if (!dataSet_ || !dataSet_->Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), dataSet_);
    dataSet_->setFieldValue(this, value);
}

QString TField::textOfValue() const
{
    const QVariant v = Value();
    return v.isValid() ? v.toString() : QString();
}

// Only truly empty text is NULL here; blanks are kept. The number and date fields override this
// and trim first, so "  " is NULL for them.
void TField::SetAsString(const QString& text) { SetValue(text.isEmpty() ? QVariant() : QVariant(text)); }

double TField::floatOfValue() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return 0.0;
    // Caught and raised again so that the message quotes the stored text.
    try {
        return toDouble(v);
    } catch (const core::EConvertError&) {
        throw core::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    }
}

// Text must be a whole number, so "2.5" raises, while a stored 2.5 is rounded. NULL reads as 0.
int TField::AsInteger() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw core::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return i;
    }
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. TIntegerField::convert rounds
    // halves away from zero instead, so 2.5 becomes 3 there.
    return int(std::nearbyint(toDouble(v)));   // the platform rounds half to even here
}

// Text is parsed as a date, and a plain number is taken as the TDateTime value itself. NULL gives
// a default TDateTime.
core::TDateTime TField::dateTimeOfValue() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return core::TDateTime();
    if (isDate(v))
        return v.value<core::TDateTime>();
    if (v.typeId() == QMetaType::QString)
        return core::StrToDate(v.toString());
    return core::TDateTime(v.toDouble());
}

// Text is true when its first letter after trimming is T, Y or S in either case; other text is
// false. For the remaining kinds a nonzero number is true, and NULL is false.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) || s.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive)
               || s.startsWith(QLatin1Char('S'), Qt::CaseInsensitive);
    }
    return toDouble(v) != 0;
}

QString TField::defaultText(const QVariant& value, bool) const
{
    return value.isValid() ? value.toString() : QString();
}

QString TField::textOf(bool displayText) const
{
    QString text = defaultText(Value(), displayText);
    // The handler receives the default text and may replace it. It must not read DisplayText() or
    // Text() of the same field, which would call it again without end. The cast is needed because
    // the event takes a non-const field.
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), text, displayText);
    return text;
}

void TField::SetText(const QString& text)
{
    // An assigned handler replaces the default store: nothing reaches the dataset unless the
    // handler sets a value itself.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

// ---------------------------------------------------------------- typed fields

QVariant TStringField::convert(const QVariant& v) const
{
    if (!v.isValid())
        return v;
    // Dates, doubles and wide numbers are formatted by the core functions and not by
    // QVariant::toString, so that their text follows the format settings.
    QString s;
    if (isDate(v))
        s = core::DateTimeToStr(v.value<core::TDateTime>());
    else if (v.typeId() == QMetaType::Double)
        s = core::FloatToStr(v.toDouble());
    else if (isWideNumber(v))
        s = wideNumberText(v);
    else
        s = v.toString();
    // Empty text is NULL, as the server will store it.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant TMemoField::convert(const QVariant& v) const
{
    if (!v.isValid())
        return v;
    const QString s = v.toString();
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant TBlobField::convert(const QVariant& v) const
{
    if (!v.isValid())
        return v;
    // Text is stored as its UTF-8 bytes. Empty content becomes NULL, as in the string fields.
    const QByteArray b = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
    return b.isEmpty() ? QVariant() : QVariant(b);
}

// The order matters: blank text is NULL before any parsing could refuse it, a wide number passes
// untouched to keep its digits, and text is tried as a wide number before the lossy conversion to
// double.
QVariant TFloatField::convert(const QVariant& v) const
{
    if (!v.isValid())
        return v;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    if (isWideNumber(v))
        return v;
    if (v.typeId() == QMetaType::QString) {
        if (QVariant wide = wideNumberOf(v.toString()); wide.isValid())
            return wide;
    }
    try {
        return QVariant(toDouble(v));
    } catch (const core::EConvertError&) {
        throw core::EConvertError(QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                                      .arg(v.toString(), DisplayName()));
    }
}

// Plain text without any mask, independent of DisplayFormat and OnGetText.
QString TFloatField::textOfValue() const
{
    const QVariant v = Value();
    if (isWideNumber(v))
        return wideNumberText(v);
    return v.isValid() ? core::FloatToStr(v.toDouble()) : QString();
}

void TFloatField::SetAsString(const QString& text) { SetValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text)); }

QString TFloatField::defaultText(const QVariant& v, bool displayText) const
{
    if (!v.isValid())
        return QString();
    // An explicit EditFormat wins when editing; otherwise the display mask without grouping is
    // used. With DisplayFormat "#,##0.00" and no EditFormat, 1234.5 is edited under "###0.00".
    const QString mask = displayText ? DisplayFormat : EditFormat.isEmpty() ? editMaskOf(DisplayFormat) : EditFormat;
    // Formatted from its decimal text, since a detour through double would drop digits.
    if (isWideNumber(v))
        return mask.isEmpty() ? wideNumberText(v) : core::FormatDecimal(mask, v.value<server::WideNumber>().toString());
    if (!mask.isEmpty())
        return core::FormatFloat(mask, v.toDouble());
    return core::FloatToStr(v.toDouble());
}

// Text has to be a whole number within the range of int, so "12.5" raises EConvertError. A numeric
// 12.5 is rounded instead, halves away from zero, and gives 13.
QVariant TIntegerField::convert(const QVariant& v) const
{
    if (!v.isValid())
        return v;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const int i = s.toInt(&ok);
        if (!ok)
            throw core::EConvertError(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                                          .arg(s, DisplayName()));
        return i;
    }
    return QVariant(int(std::llround(toDouble(v))));
}

void TIntegerField::SetAsString(const QString& text) { SetValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text)); }

QString TIntegerField::defaultText(const QVariant& v, bool displayText) const
{
    if (!v.isValid())
        return QString();
    const QString mask = displayText ? DisplayFormat : EditFormat.isEmpty() ? editMaskOf(DisplayFormat) : EditFormat;
    return mask.isEmpty() ? QString::number(v.toInt()) : core::FormatFloat(mask, v.toInt());
}

// Whatever comes in leaves as a TDateTime or NULL, the form in which defaultText() reads the value
// back. A QDate becomes the start of its day, and a number is taken as the TDateTime value.
QVariant TDateTimeField::convert(const QVariant& v) const
{
    if (!v.isValid() || isDate(v))
        return v;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        return QVariant::fromValue(core::StrToDate(s));
    }
    case QMetaType::QDateTime:
        return QVariant::fromValue(core::TDateTime::fromQDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return QVariant::fromValue(core::TDateTime::fromQDateTime(v.toDate().startOfDay()));
    default:
        return QVariant::fromValue(core::TDateTime(v.toDouble()));
    }
}

// Asks for the edit form, so DisplayFormat has no effect on the text.
QString TDateTimeField::textOfValue() const
{
    const QVariant v = Value();
    return v.isValid() ? defaultText(v, false) : QString();
}

void TDateTimeField::SetAsString(const QString& text) { SetValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text)); }

QString TDateTimeField::defaultText(const QVariant& v, bool displayText) const
{
    if (!v.isValid())
        return QString();
    const core::TDateTime d = v.value<core::TDateTime>();
    // The mask applies to display only; editing uses the standard form, without the time for a
    // ftDate field. EditFormat is not consulted.
    if (displayText && !DisplayFormat.isEmpty())
        return core::FormatDateTime(DisplayFormat, d);
    return DataType() == ftDate ? core::DateToStr(d) : core::DateTimeToStr(d);
}

} // namespace db
