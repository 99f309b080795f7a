/*
 * Turns XML text into the runtime's scalar values and back. A text that does not fit its type's
 * form gives nullopt instead of an exception, so callers test the result before using it. The
 * decimal is kept as digits and a scale in a normal form that fromString sets up and toString
 * relies on, while the date-time is kept as separate fields with an optional offset. Both classes
 * compare through toString, so a change to the written form also changes which values are equal.
 */
#include "platform/soap/Values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace soap {

namespace {

QStringView trimmed(QStringView text)
{
    return text.trimmed();
}

// ASCII digits only. QChar's own isDigit also accepts digits of other scripts, which the
// subtraction of '0' and the narrowing to char in the parsers would turn into wrong values.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits [from, to) as a number, or -1 when any is not a digit.
int number(QStringView text, qsizetype from, qsizetype to)
{
    // No overflow check is made: callers pass ranges of two to four characters. A sign is not a
    // digit, so -1 cannot be confused with a parsed value.
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// Copies the text to ASCII while checking it, then lets from_chars convert it and detect overflow:
// 2147483648 gives nullopt for qint32 but parses as qint64.
template <typename Int>
std::optional<Int> parseInteger(QStringView text)
{
    text = trimmed(text);
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    QByteArray ascii;
    ascii.reserve(text.size());
    qsizetype i = 0;
    // from_chars takes no leading '+', so it is skipped here. Starting at 1 also makes the test
    // for '-' below fail, which refuses "+-5".
    if (text[0] == u'+')
        i = 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(isDigit(c) || (c == u'-' && ascii.isEmpty() && i == 0)))
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    if (ascii.isEmpty() || ascii == "-")
        return std::nullopt;
    Int value{};
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // The end check makes sure that the whole text was used, not just a numeric start.
    if (ec != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return value;
}

} // namespace

// ---- TXSDecimal

std::optional<TXSDecimal> TXSDecimal::fromString(QStringView text)
{
    text = trimmed(text);
    qsizetype i = 0;
    TXSDecimal d;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        d.negative_ = text[i] == u'-';
        ++i;
    }
    QByteArray intPart, fracPart;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
        } else if (isDigit(c)) {
            (point ? fracPart : intPart).append(char(c.unicode()));
        } else {
            return std::nullopt;
        }
    }
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    // Trailing zeros go before the parts are joined, so that the scale counts only the digits
    // kept: "-12.50" becomes digits "125" with scale 1.
    while (fracPart.endsWith('0'))
        fracPart.chop(1);
    QByteArray digits = intPart + fracPart;
    qsizetype lead = 0;
    // Stops before the last digit so that "000" still leaves "0". For "0.05" the joined "005"
    // shrinks to "5", and the scale of 2 keeps its place.
    while (lead < digits.size() - 1 && digits[lead] == '0')
        ++lead;
    digits = digits.mid(lead);
    if (digits.isEmpty())
        digits = "0";
    d.digits_ = digits;
    d.scale_ = int(fracPart.size());
    // Zero has a single representation, so "-0.00" and "0" compare equal.
    if (d.digits_ == "0") {
        d.scale_ = 0;
        d.negative_ = false;
    }
    return d;
}

TXSDecimal TXSDecimal::fromInt64(qint64 value)
{
    // Dereferencing is sound because a formatted integer is always a valid decimal form, the
    // lowest qint64 included.
    return *fromString(QString::number(value));
}

QString TXSDecimal::toString() const
{
    QByteArray digits = digits_;
    // Restores the zeros that fromString dropped, leaving at least one digit before the point: "5"
    // with scale 2 becomes "005" and is written as "0.05".
    if (digits.size() <= scale_)
        digits.prepend(QByteArray(scale_ - digits.size() + 1, '0'));
    QByteArray out;
    if (negative_)
        out.append('-');
    out.append(digits.left(digits.size() - scale_));
    if (scale_ > 0) {
        out.append('.');
        out.append(digits.right(scale_));
    }
    return QString::fromLatin1(out);
}

// ---- TXSDateTime

TXSDateTime::TXSDateTime(QDate date, int hour, int minute, int second, int ticks, std::optional<int> offsetMinutes)
    : date_(date), hour_(hour), minute_(minute), second_(second), ticks_(ticks), offset_(offsetMinutes)
{
}

std::optional<TXSDateTime> TXSDateTime::fromString(QStringView text)
{
    text = trimmed(text);
    // yyyy-mm-ddThh:mm:ss[.f{1,7}][Z|(+|-)hh:mm]; years 0001 to 9999.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int year = number(text, 0, 4), month = number(text, 5, 7), day = number(text, 8, 10);
    const int hour = number(text, 11, 13), minute = number(text, 14, 16), second = number(text, 17, 19);
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    // QDate refuses a month or day of 0 and days the month lacks. Hour 24 passes only as 24:00:00,
    // and the check after the fraction requires that to be zero too.
    if (!date.isValid() || minute > 59 || second > 59 || hour > 24 || (hour == 24 && (minute || second)))
        return std::nullopt;
    qsizetype i = 19;
    int ticks = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        int n = 0;
        while (i < text.size() && isDigit(text[i])) {
            // The first seven digits build the ticks; later ones are accepted only when they are
            // zeros.
            if (n < 7)
                ticks = ticks * 10 + (text[i].unicode() - u'0');
            else if (text[i] != u'0')
                return std::nullopt;   // finer than 100 ns would be lost
            ++n;
            ++i;
        }
        if (n == 0)
            return std::nullopt;
        // Scales a short fraction up to 100 ns units: ".5" reads as 5 and ends as 5000000.
        for (int k = std::min(n, 7); k < 7; ++k)
            ticks *= 10;
    }
    if (hour == 24 && ticks)
        return std::nullopt;
    std::optional<int> offset;
    if (i < text.size()) {
        if (text[i] == u'Z' && i + 1 == text.size()) {
            // The length test comes before the index i + 3, which keeps that read in bounds, and
            // it also refuses text after the offset.
            offset = 0;
        } else if ((text[i] == u'+' || text[i] == u'-') && i + 6 == text.size() && text[i + 3] == u':') {
            const int oh = number(text, i + 1, i + 3), om = number(text, i + 4, i + 6);
            if (oh < 0 || om < 0 || oh > 14 || om > 59 || (oh == 14 && om))
                return std::nullopt;
            // The sign covers hours and minutes together: "-03:30" gives -210.
            offset = (text[i] == u'-' ? -1 : 1) * (oh * 60 + om);
        } else {
            return std::nullopt;
        }
    }
    return TXSDateTime(date, hour, minute, second, ticks, offset);
}

QString TXSDateTime::toString() const
{
    QString s = QStringLiteral("%1-%2-%3T%4:%5:%6")
                    .arg(date_.year(), 4, 10, QLatin1Char('0'))
                    .arg(date_.month(), 2, 10, QLatin1Char('0'))
                    .arg(date_.day(), 2, 10, QLatin1Char('0'))
                    .arg(hour_, 2, 10, QLatin1Char('0'))
                    .arg(minute_, 2, 10, QLatin1Char('0'))
                    .arg(second_, 2, 10, QLatin1Char('0'));
    // A fixed digit count writes the fraction even when it is zero, so three digits give ".000". A
    // count of 0 empties the string, and then no point is written.
    if (ticks_ || fractionDigits_ > 0) {
        QString f = QStringLiteral("%1").arg(ticks_, 7, 10, QLatin1Char('0'));
        if (fractionDigits_ >= 0) {
            f.truncate(fractionDigits_);
        } else {
            while (f.endsWith(u'0'))
                f.chop(1);
        }
        if (!f.isEmpty())
            s += u'.' + f;
    }
    if (offset_) {
        if (*offset_ == 0) {
            s += u'Z';
        } else {
            // The sign is written separately because an offset of -30 has an hour part of 0, which
            // would lose it.
            const int m = std::abs(*offset_);
            s += QStringLiteral("%1%2:%3")
                     .arg(QChar(*offset_ < 0 ? u'-' : u'+'))
                     .arg(m / 60, 2, 10, QLatin1Char('0'))
                     .arg(m % 60, 2, 10, QLatin1Char('0'));
        }
    }
    return s;
}

// ---- lexical forms

namespace lexical {

std::optional<qint32> parseInt(QStringView text)
{
    return parseInteger<qint32>(text);
}

std::optional<qint64> parseLong(QStringView text)
{
    return parseInteger<qint64>(text);
}

std::optional<bool> parseBoolean(QStringView text)
{
    text = trimmed(text);
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

std::optional<double> parseDouble(QStringView text)
{
    text = trimmed(text);
    if (text == u"INF" || text == u"+INF")
        return std::numeric_limits<double>::infinity();
    if (text == u"-INF")
        return -std::numeric_limits<double>::infinity();
    if (text == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text.isEmpty() || text.size() > 400)
        return std::nullopt;
    QByteArray ascii;
    for (QChar c : text) {
        // This filter keeps out the "inf" and "nan" spellings that from_chars would accept; the
        // schema's own spellings are handled above.
        if (!(isDigit(c) || c == u'.' || c == u'e' || c == u'E' || c == u'-' || c == u'+'))
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    const char* begin = ascii.constData();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, ascii.constData() + ascii.size(), value);
    // A magnitude beyond double, such as 1e400, is refused here, not turned into infinity.
    if (ec != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return value;
}

std::optional<QByteArray> parseBase64(QStringView text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        // Narrowing to char would drop the high byte, so U+0141 would pass as 'A'.
        if (c.unicode() > 127)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    auto result = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QString formatDouble(double value)
{
    // Handled first because to_chars spells these values "nan" and "inf", which parseDouble
    // refuses.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length is passed explicitly.
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace lexical

} // namespace soap
