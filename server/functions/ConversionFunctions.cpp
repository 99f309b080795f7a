// TO_CHAR, TO_DATE, TO_NUMBER and the implicit conversions that the translator makes explicit.
#include "server/functions/DateFormat.h"
#include "server/functions/FunctionCall.h"
#include "server/functions/NumberFormat.h"

namespace server::functions {

namespace {

QString dateText(const Call& c, int value, const QString& mask)
{
    return formatDate(c.date(value), *dateMask(mask));
}

// TO_CHAR(x [, mask]). SQLite cannot tell a date from a number, so the mask decides: a number
// format model formats a number, anything else a date. Without a mask a number gives Oracle's
// canonical text and text stays as it is; dates without a mask come through ORA_TO_CHAR_DATE.
void toChar(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    if (c.count() == 1) {
        c.resultText(c.text(0));
        return;
    }
    const QString mask = c.text(1);
    if (const auto numeric = numberMask(mask)) {
        c.resultText(formatNumber(c.decimal(0), *numeric, c.nls()));
        return;
    }
    // A number past a double's digits is no day number: a date mask is no model for it.
    if (isStoredNumber(c.raw(0)))
        raise(1481, QStringLiteral("invalid number format model"));
    try {
        c.resultText(dateText(c, 0, mask));
    } catch (const OracleError& e) {
        // Digits never belong to a date mask: this was meant as a number model.
        if (e.code() == 1821 && (mask.contains(u'9') || mask.contains(u'0')))
            raise(1481, QStringLiteral("invalid number format model"));
        throw;
    }
}

// TO_CHAR(date [, mask]) for arguments the translator knows to be dates.
void toCharDate(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    c.resultText(dateText(c, 0, c.count() > 1 ? c.text(1) : c.nls().dateFormat));
}

// TO_DATE(text [, mask]); a number is taken for a date already converted.
void toDate(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    // A day number passes as the date it is; a NUMBER past a double's digits is read as its text.
    if (c.isNumeric(0) && !isStoredNumber(c.raw(0))) {
        c.resultArgument(0);
        return;
    }
    const QString mask = c.count() > 1 ? c.text(1) : c.nls().dateFormat;
    c.resultNumber(parseDate(c.text(0), *dateMask(mask)));
}

// Text of up to 18 digits with an optional sign, the common key held as text: read without
// building a string. False for anything else, which takes the general reading.
bool plainInteger(sqlite3_value* v, long long& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sqlite3_value_text(v));
    const int size = sqlite3_value_bytes(v);
    int i = 0;
    const bool negative = size > 0 && p[0] == '-';
    if (negative || (size > 0 && p[0] == '+'))
        ++i;
    if (i == size || size - i > 18)
        return false;
    long long value = 0;
    for (; i < size; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

void toNumber(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    if (c.isNumeric(0)) {
        c.resultArgument(0);
        return;
    }
    if (long long value = 0; c.count() == 1 && plainInteger(c.raw(0), value)) {
        c.resultInteger(value);
        return;
    }
    if (c.count() == 1) {
        c.resultDecimal(c.decimal(0));
        return;
    }
    const auto mask = numberMask(c.text(1));
    if (!mask)
        raise(1481, QStringLiteral("invalid number format model"));
    c.resultDecimal(parseNumber(c.text(0), *mask, c.nls()));
}

// ORA_IMPLICIT_CHAR(x, 'D'|'N'): Oracle's conversion of a date or a number to text where text is
// expected, by the session's NLS settings.
void implicitChar(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    if (c.isNumeric(0) && c.text(1).startsWith(u'D', Qt::CaseInsensitive))
        c.resultText(dateText(c, 0, c.nls().dateFormat));
    else
        c.resultText(c.text(0));
}

} // namespace

void registerConversionFunctions(sqlite3* db, const NlsSettings* nls)
{
    for (int argc : {1, 2}) {
        addScalar(db, "TO_CHAR", argc, &toChar, nls);
        addScalar(db, "ORA_TO_CHAR_DATE", argc, &toCharDate, nls);
        addScalar(db, "TO_NUMBER", argc, &toNumber, nls);
        // Reads the clock: a date without a year takes the current one.
        addScalar(db, "TO_DATE", argc, &toDate, nls, false);
    }
    addScalar(db, "ORA_IMPLICIT_DATE", 1, &toDate, nls, false);
    addScalar(db, "ORA_IMPLICIT_NUMBER", 1, &toNumber, nls);
    addScalar(db, "ORA_IMPLICIT_CHAR", 2, &implicitChar, nls);
}

} // namespace server::functions
