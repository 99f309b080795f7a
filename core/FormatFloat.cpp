/*
 * Formats a number through a mask. Both entry points reduce the number to a string of decimal
 * digits and a point position, so rounding works on characters and not on a binary fraction. The
 * mask is split into sections, the one chosen by sign is parsed into literal text and digit
 * counts, and the rounded digits are trimmed, padded, grouped and joined to that text. Zero is
 * decided only after rounding and can send the work to the third section.
 */
#include "core/FormatFloat.h"
#include "core/TDateTime.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// What one section asks for: "0.0##" gives minInt 1, minDec 1 and maxDec 3. Text before the digits
// goes to prefix, text after them to suffix.
struct Section {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0, maxDec = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// A semicolon inside quotes does not split. The quotes stay in the pieces because parseSection
// needs them to tell literal text from mask characters.
QStringList splitSections(const QString& mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Added even when empty, so the list has at least one section and format can take section 0
    // unchecked.
    out.append(cur);
    return out;
}

Section parseSection(const QString& text)
{
    Section s;
    bool inDigits = false, afterDigits = false, decimal = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterDigits ? s.suffix : s.prefix) += c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        const bool maskChar = placeholder || c == QLatin1Char('.') || c == QLatin1Char(',');
        // The first other character after the digits ends them for good: in "0 0" the second zero
        // is copied as suffix text.
        if (maskChar && !afterDigits) {
            inDigits = true;
            s.hasDigits = s.hasDigits || placeholder;
            if (c == QLatin1Char('.'))
                decimal = true;
            else if (c == QLatin1Char(','))
                s.grouping = s.grouping || !decimal;
            else if (decimal) {
                // maxDec counts both kinds of placeholder, and minDec becomes the position of the
                // last '0', so "0.#0" requires two decimals.
                ++s.maxDec;
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
            continue;
        }
        if (inDigits)
            afterDigits = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else
            (afterDigits ? s.suffix : s.prefix) += c;
    }
    return s;
}

// A value as significant digits d1d2... standing for 0.d1d2... x 10^pointPos.
struct Digits {
    QString digits;
    int pointPos = 0;
    bool negative = false;
};

// A double's 15 significant digits.
Digits digitsOf(double value)
{
    // One digit before the point and 14 after make 15. 1234.5 has exponent 3, so its digits start
    // "12345" and pointPos is 4.
    const QString e = QString::number(std::fabs(value), 'e', 14);   // d.dddddddddddddde±XX
    const int ePos = int(e.indexOf(QLatin1Char('e')));
    Digits d;
    d.digits = e.left(ePos);
    d.digits.remove(QLatin1Char('.'));
    d.pointPos = e.mid(ePos + 1).toInt() + 1;
    d.negative = value < 0;
    return d;
}

// Every digit of plain decimal text ("-123.45").
Digits digitsOf(const QString& text)
{
    Digits d;
    d.negative = text.startsWith(QLatin1Char('-'));
    const QString unsignedText = d.negative ? text.mid(1) : text;
    const qsizetype point = unsignedText.indexOf(QLatin1Char('.'));
    d.digits = unsignedText;
    d.digits.remove(QLatin1Char('.'));
    d.pointPos = int(point < 0 ? unsignedText.size() : point);
    return d;
}

// The value's decimal digits rounded half away from zero to `decimals` places. Returns the
// integer and fraction digit strings.
void roundDigits(Digits value, int decimals, QString& intPart, QString& fracPart)
{
    QString& digits = value.digits;
    int pointPos = value.pointPos;
    // A negative position means zeros between the point and the first digit. 0.005 has pointPos
    // -2, becomes "005..." with pointPos 0, and can then be cut by index.
    if (pointPos < 0) {
        digits.prepend(QString(-pointPos, QLatin1Char('0')));
        pointPos = 0;
    }
    int keep = pointPos + decimals;
    if (keep < 0) {
        intPart = QStringLiteral("0");
        fracPart = QString(decimals, QLatin1Char('0'));
        return;
    }
    if (digits.size() < keep)
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    // The first dropped digit alone decides. The sign is kept apart, so rounding up here moves
    // away from zero for negative values too.
    bool roundUp = keep < digits.size() && digits.at(keep) >= QLatin1Char('5');
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        // The carry ran off the front, so the number gains an integer digit: 9.99 to one decimal
        // goes from "99" to "00" to "100", and pointPos 2 splits it into "10" and "0".
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++pointPos;
        }
    }
    intPart = digits.left(pointPos);
    fracPart = digits.mid(pointPos);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
}

QString format(const QString& mask, const Digits& value)
{
    const QStringList sections = splitSections(mask);
    int index = 0;
    // A missing or empty negative section falls back to the first one, which then gets a minus
    // sign below.
    if (value.negative && sections.size() > 1 && !sections.at(1).isEmpty())
        index = 1;
    const Section s = parseSection(sections.at(index));

    QString intPart, fracPart;
    roundDigits(value, s.maxDec, intPart, fracPart);
    auto allZero = [](const QString& d) {
        return std::all_of(d.begin(), d.end(), [](QChar c) { return c == QLatin1Char('0'); });
    };
    // Tested on the rounded digits, so 0.001 under a two-decimal mask counts as zero.
    const bool isZero = allZero(intPart) && allZero(fracPart);
    // The third section holds no unquoted semicolon, so the nested call sees a single section and
    // cannot recurse again.
    if (isZero && sections.size() > 2 && !sections.at(2).isEmpty())
        return format(sections.at(2), Digits{});
    if (!s.hasDigits)
        return s.prefix + s.suffix;

    // Drops only the zeros that '#' left optional: 1.5 under "0.0##" goes from "500" to "5".
    while (fracPart.size() > s.minDec && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Without a '0' before the point the lone zero disappears, so 0.5 under "#.##" starts with the
    // decimal separator.
    if (intPart == QLatin1String("0") && s.minInt == 0)
        intPart.clear();
    if (intPart.size() < s.minInt)
        intPart.prepend(QString(s.minInt - intPart.size(), QLatin1Char('0')));
    if (s.grouping) {
        const QChar sep = formatSettings().thousandSeparator;
        // Inserting from the right keeps the remaining positions valid: for 1234567 the separators
        // go in at 4, then at 1. Padding zeros are already in place and are grouped too.
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString out = s.prefix + intPart;
    if (!fracPart.isEmpty())
        out += formatSettings().decimalSeparator + fracPart;
    out += s.suffix;
    // The sign goes before the prefix. A value that rounded to zero gets none, and a negative
    // section shows the sign in its own text.
    if (value.negative && index == 0 && !isZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString FormatFloat(const QString& mask, double value)
{
    return mask.isEmpty() ? FloatToStr(value) : format(mask, digitsOf(value));
}

QString FormatDecimal(const QString& mask, const QString& plainDecimal)
{
    // Past 64 characters a number's text is scientific: a double carries its leading digits.
    if (plainDecimal.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return FormatFloat(mask, plainDecimal.toDouble());
    return format(mask, digitsOf(plainDecimal));
}

} // namespace core
