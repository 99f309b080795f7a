/*
 * Converts numbers to text and back under an Oracle-style format mask. parseNumberMask splits the
 * mask into integer positions, fraction positions and sign and dollar options, and a process-wide
 * cache keeps the outcome for numberMask to hand out. formatNumber and parseNumber both work from
 * that shared, read-only mask together with the session's separators. A malformed mask yields a
 * null pointer, which is cached like a good one, so callers must test it before use.
 */
#include "server/functions/NumberFormat.h"
#include "server/functions/FunctionCall.h"

#include <algorithm>

namespace server::functions {

namespace {

using Position = NumberMask::Position;

bool isDigit(Position p) { return p == Position::Nine || p == Position::Zero; }

std::shared_ptr<const NumberMask> parseNumberMask(const QString& text)
{
    auto mask = std::make_shared<NumberMask>();
    const QString s = text.toUpper();
    const int n = int(s.size());
    int i = 0;
    if (s.startsWith(u"FM")) {
        // Despite its name, fill being set means that padding and optional trailing zeros are left
        // out.
        mask->fill = true;
        i = 2;
    }
    bool anyDigit = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        // Chosen anew for each character, because the decimal point switches the target halfway.
        // "9G990D00" gives five integer positions, one of them a group separator, and two fraction
        // positions.
        auto& positions = mask->hasDecimal ? mask->fraction : mask->integer;
        if (c == u'9' || c == u'0') {
            positions.push_back(c == u'9' ? Position::Nine : Position::Zero);
            anyDigit = true;
        } else if (c == u'G' || c == u',') {
            if (mask->hasDecimal)
                return nullptr;
            positions.push_back(c == u'G' ? Position::NlsGroup : Position::Comma);
        } else if (c == u'D' || c == u'.') {
            if (mask->hasDecimal)
                return nullptr;
            mask->hasDecimal = true;
            mask->nlsDecimal = c == u'D';
        } else if (c == u'$' && !mask->dollar) {
            // A dollar may stand anywhere in the mask, but a second one falls through to the final
            // branch and makes the mask invalid.
            mask->dollar = true;
        } else if (c == u'S' && mask->sign == NumberMask::Sign::Default && !anyDigit
                   && !mask->hasDecimal) {
            mask->sign = NumberMask::Sign::LeadingS;
        } else if (c == u'S' && mask->sign == NumberMask::Sign::Default && i == n - 1) {
            mask->sign = NumberMask::Sign::TrailingS;
        } else if (c == u'M' && i == n - 2 && s[i + 1] == u'I'
                   && mask->sign == NumberMask::Sign::Default) {
            mask->sign = NumberMask::Sign::TrailingMI;
            // Steps over the I, which was read together with the M.
            ++i;
        } else {
            return nullptr;
        }
    }
    // A mask without a digit position, such as "FM" or "S", is invalid.
    return anyDigit ? mask : nullptr;
}

MaskCache<NumberMask>& numberMaskCache()
{
    // Built on first use, which C++ makes safe across threads; the cache does its own locking
    // afterwards.
    static MaskCache<NumberMask> cache(&parseNumberMask);
    return cache;
}

QChar groupChar(Position p, const NlsSettings& nls)
{
    // Meant for separator positions only: a digit position would come back as a comma, so callers
    // test isDigit first.
    return p == Position::NlsGroup ? nls.groupSeparator : QLatin1Char(',');
}

[[noreturn]] void invalidNumber() { raiseInvalidNumber(); }

} // namespace

int NumberMask::integerDigits() const
{
    int count = 0;
    for (Position p : integer)
        count += isDigit(p) ? 1 : 0;
    return count;
}

int NumberMask::width() const
{
    // The final 1 is the sign's column, counted whatever the sign style and also under FM. "999"
    // is therefore 4 wide.
    return int(integer.size()) + (hasDecimal ? 1 : 0) + int(fraction.size()) + (dollar ? 1 : 0) + 1;
}

std::shared_ptr<const NumberMask> numberMask(const QString& mask)
{
    return numberMaskCache().get(mask);
}

QString formatNumber(Decimal value, const NumberMask& mask, const NlsSettings& nls)
{
    // Rounding must come before the digits are counted, as it can add one: 99.96 under "99.9"
    // becomes 100.0, no longer fits two digits and prints as "#####".
    value.roundTo(int(mask.fraction.size()));
    const int digits = value.integerDigitCount();
    if (digits > mask.integerDigits())
        return QString(mask.width(), u'#');

    // Digits fill the rightmost positions; from the mask's first 0 on, positions print zeros; a
    // zero integer part prints one 0 only when there is no fraction (TO_CHAR(0, '999') is '0').
    const int count = int(mask.integer.size());
    // count stands for a mask without a 0, so no position reaches it.
    int firstZero = count;
    for (int i = 0; i < count; ++i) {
        if (mask.integer[i] == Position::Zero) {
            firstZero = i;
            break;
        }
    }
    const bool lonelyZero = digits == 0 && mask.fraction.empty();
    QString body;
    int blanks = 0;
    int power = 0;
    bool leftDigitPrinted = false;   // filled right to left, so tracked in a second pass
    std::vector<QChar> chars(count, QChar());
    for (int i = count - 1; i >= 0; --i) {
        // Separators take no digit, so power advances on digit positions only. Positions left as a
        // null QChar are the blanks of the second pass.
        if (!isDigit(mask.integer[i]))
            continue;
        if (power < digits)
            chars[i] = QLatin1Char(value.digitAt(power));
        else if (i >= firstZero || (lonelyZero && power == 0))
            chars[i] = u'0';
        ++power;
    }
    for (int i = 0; i < count; ++i) {
        if (isDigit(mask.integer[i])) {
            // Blanks occur only to the left of the digits, so a separator prints only if the digit
            // position before it did. With 12 under "9G990D00", the first 9, the separator and the
            // next 9 become three blanks, and body is "12".
            leftDigitPrinted = !chars[i].isNull();
            if (leftDigitPrinted)
                body += chars[i];
            else
                ++blanks;
        } else if (leftDigitPrinted) {
            body += groupChar(mask.integer[i], nls);
        } else {
            ++blanks;
        }
    }

    QString fraction;
    for (int i = 0; i < int(mask.fraction.size()); ++i)
        fraction += QLatin1Char(value.digitAt(-(i + 1)));
    if (mask.fill) {
        int keep = int(fraction.size());
        // Under FM only zeros at 9 positions go, and a 0 in the mask stops the trimming: 1 under
        // "FM9.09" keeps "0". The decimal point is added later in any case, so 1 under "FM9.99"
        // gives "1.".
        while (keep > 0 && mask.fraction[keep - 1] == Position::Nine && fraction[keep - 1] == u'0')
            --keep;
        fraction.truncate(keep);
    }

    const bool negative = value.negative;
    QString leading;
    QString trailing;
    switch (mask.sign) {
    case NumberMask::Sign::Default:
        leading = negative ? QStringLiteral("-") : (mask.fill ? QString() : QStringLiteral(" "));
        break;
    case NumberMask::Sign::LeadingS: leading = negative ? u'-' : u'+'; break;
    case NumberMask::Sign::TrailingS: trailing = negative ? u'-' : u'+'; break;
    case NumberMask::Sign::TrailingMI:
        trailing = negative ? QStringLiteral("-") : (mask.fill ? QString() : QStringLiteral(" "));
        break;
    }
    // The blanks come before the sign, so that sign and dollar stand against the first digit: -5
    // under "$999" gives two blanks and "-$5".
    QString out = mask.fill ? QString() : QString(blanks, u' ');
    out += leading;
    if (mask.dollar)
        out += u'$';
    out += body;
    if (mask.hasDecimal)
        out += (mask.nlsDecimal ? nls.decimalSeparator : QLatin1Char('.')) + fraction;
    out += trailing;
    return out;
}

Decimal parseNumber(const QString& text, const NumberMask& mask, const NlsSettings& nls)
{
    QString s = text.trimmed();
    bool negative = false;
    // The mask decides at which end a sign is looked for; one at the other end is left for the
    // character loop. Text without a sign is positive.
    if (mask.sign == NumberMask::Sign::TrailingMI || mask.sign == NumberMask::Sign::TrailingS) {
        if (s.endsWith(u'-') || s.endsWith(u'+')) {
            negative = s.endsWith(u'-');
            s.chop(1);
        }
    } else if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    // The dollar is optional in the text, but must follow a leading sign, which has been removed
    // by now: "-$5" is read, while "$-5" leaves the minus for the loop.
    if (mask.dollar && s.startsWith(u'$'))
        s.remove(0, 1);
    const QChar decimal = mask.nlsDecimal ? nls.decimalSeparator : QLatin1Char('.');
    QString plain;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool seenDecimal = false;
    for (const QChar c : s) {
        if (c.isDigit()) {
            plain += c;
            (seenDecimal ? fractionDigits : integerDigits) += 1;
        } else if (mask.hasDecimal && c == decimal && !seenDecimal) {
            // Decimal::parse is given a point whatever separator the session uses.
            plain += u'.';
            seenDecimal = true;
        } else if (!seenDecimal
                   && std::any_of(mask.integer.begin(), mask.integer.end(), [&](Position p) {
                          return !isDigit(p) && groupChar(p, nls) == c;
                      })) {
            // Separators the mask contains are skipped without comparing their places, so "1,23"
            // under "9,999" reads as 123. After the decimal point they are refused.
            continue;
        } else {
            invalidNumber();
        }
    }
    Decimal out;
    // The mask sets upper limits: fewer digits are accepted, but leading zeros count, so "0012"
    // fails under "999".
    if (integerDigits > mask.integerDigits() || fractionDigits > int(mask.fraction.size())
        || !Decimal::parse(plain, out))
        invalidNumber();
    // The sign was kept out of plain and is applied here; "-0" becomes an unsigned zero.
    out.negative = negative && !out.isZero();
    return out;
}

} // namespace server::functions
