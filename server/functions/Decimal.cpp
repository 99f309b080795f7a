/*
 * Builds, rounds, converts and computes decimal numbers held as a sign, a digit string and a point
 * position. Values enter from doubles, 64-bit integers, text or a byte form, and zeros at either
 * end of the digits are stripped so that a value has one representation, which comparison, integer
 * conversion and the byte form rely on. Arithmetic passes through GMP integers with a power of
 * ten, then back through the rounding to NUMBER's precision and range, where overflow raises. The
 * byte forms at the end order by memcmp as the numbers do, with zero kept apart because it has no
 * digits to store.
 */
#include "server/functions/Decimal.h"
#include "server/OracleTypes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gmp.h>

namespace server::functions {

// Prints the magnitude with one digit before the point and 14 after, and takes the digits from
// that text. 28.499999999999996 prints as 2.85000000000000e+01, giving digits 285 and exponent 2.
// NaN becomes zero.
Decimal Decimal::fromDouble(double value)
{
    Decimal d;
    if (std::isnan(value) || value == 0.0)
        return d;
    d.negative = value < 0;
    if (std::isinf(value)) {   // beyond any NUMBER; keep it huge rather than zero
        d.digits.assign(1, '1');
        d.exponent = 309;
        return d;
    }
    // to_chars is locale-independent, unlike printf once Qt has called setlocale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);   // d.ddddddddddddddde+XX
    const auto e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    // Scientific notation has one digit before the point and this type has none, hence the 1 added
    // to the exponent.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    d.normalise();
    return d;
}

Decimal Decimal::fromInteger(long long value)
{
    Decimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic also covers the lowest 64-bit value, whose magnitude a long
    // long cannot hold.
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    d.digits = std::to_string(magnitude);
    d.exponent = int(d.digits.size());
    d.normalise();
    return d;
}

// Collects digits without the point and remembers where it stood: "-12.50e3" gives digits 1250 and
// exponent 2 + 3 = 5, normalised to 125, that is -12500. `out` is written only on success. Blanks,
// a second point or trailing characters make the text malformed.
bool Decimal::parse(const QString& text, Decimal& out)
{
    Decimal d;
    int i = 0;
    const int n = int(text.size());
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        d.negative = text[i++] == u'-';
    bool anyDigit = false;
    bool point = false;
    int pointPos = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            d.digits.push_back(char(c.unicode()));
            anyDigit = true;
        } else if (c == u'.' && !point) {
            point = true;
            pointPos = int(d.digits.size());
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    d.exponent = point ? pointPos : int(d.digits.size());
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negExp = text[i++] == u'-';
        int exp = 0;
        bool expDigit = false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            expDigit = true;
            // Stops accumulating once the exponent has six digits, so a long run of digits cannot
            // overflow the int; the rest are still consumed as part of the number.
            if (exp < 100000)
                exp = exp * 10 + (text[i].unicode() - '0');
        }
        if (!expDigit)
            return false;
        d.exponent += negExp ? -exp : exp;
    }
    if (i != n)
        return false;
    d.normalise();
    out = d;
    return true;
}

// Dropping a leading zero moves the point, so the exponent falls with it; dropping a trailing zero
// leaves it alone. "0.05" arrives as digits 005 with exponent 1 and becomes 5 with exponent -1.
// Zero ends with no digits, no sign and exponent 0, so there is no negative zero.
void Decimal::normalise()
{
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    exponent -= int(lead);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty()) {
        negative = false;
        exponent = 0;
    }
}

void Decimal::roundTo(int places)
{
    // The number of leading digits that survive: those before the point plus `places`.
    const int keep = exponent + places;
    if (int(digits.size()) <= keep)
        return;
    // The first digit dropped would be a zero in front of the stored ones, so the value is under a
    // tenth of the last place and rounds to zero: 0.04 to 0 places has keep = -1. With keep = 0
    // the first digit still decides, so 0.6 becomes 1.
    if (keep < 0) {
        *this = Decimal();
        return;
    }
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        // The carry ran through all the digits kept. 9.996 to 2 places keeps 999, which turns to
        // 000, then 1000 with exponent 2, and normalises to 10.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    normalise();
}

void Decimal::truncateTo(int places)
{
    const int keep = exponent + places;
    if (keep < 0) {
        *this = Decimal();
        return;
    }
    if (int(digits.size()) > keep)
        digits.resize(keep);
    // The cut can leave zeros at the end, as 1.203 to 2 places leaves 120.
    normalise();
}

double Decimal::toDouble() const
{
    if (digits.empty())
        return 0.0;
    const std::string text = "0." + digits + "e" + std::to_string(exponent);
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return negative ? -v : v;
}

// Integral means no digit lies right of the point, so the digit count may not exceed the exponent.
// Nineteen-digit values are accepted too when they fit 64 bits; `out` is untouched on failure.
bool Decimal::toInteger(long long& out) const
{
    if (exponent > 19 || int(digits.size()) > exponent) {
        if (!digits.empty())
            return false;
        out = 0;
        return true;
    }
    // Nineteen digits fit in unsigned 64 bits, so the range can be checked after the loop. digitAt
    // supplies the zeros stripped from the end: 1200 is held as 12 with exponent 4.
    unsigned long long v = 0;
    for (int p = exponent - 1; p >= 0; --p)
        v = v * 10 + unsigned(digitAt(p) - '0');
    constexpr unsigned long long kMaxPositive = 9223372036854775807ULL;
    // A negative value may reach one further than a positive one, down to -9223372036854775808.
    if (exponent == 19 && (v < 1000000000000000000ULL || v > kMaxPositive + (negative ? 1 : 0)))
        return false;   // past 64 bits: the 19-digit loop wrapped or overshot
    out = negative ? static_cast<long long>(0ULL - v) : static_cast<long long>(v);
    return true;
}

// For 123.4 (digits 1234, exponent 3) power 0 gives index 2, the 3, and power -1 gives index 3,
// the 4.
char Decimal::digitAt(int power) const
{
    const int index = exponent - 1 - power;
    return index >= 0 && index < int(digits.size()) ? digits[index] : '0';
}

int Decimal::fractionDigitCount() const
{
    // Zeros between the point and the first digit count as well: 0.05 has one digit and exponent
    // -1, so 2 places.
    const int n = int(digits.size()) - exponent;
    return n > 0 ? n : 0;
}

// Three layouts depend on where the point falls: before the digits (0.05 is ",05"), after them
// with zeros filled in (12 with exponent 4 is "1200"), or among them.
QString Decimal::toText(QChar decimalSeparator) const
{
    if (digits.empty())
        return QStringLiteral("0");
    const QString sig = QString::fromLatin1(digits.data(), int(digits.size()));
    QString out;
    if (exponent <= 0)
        out = decimalSeparator + QString(-exponent, u'0') + sig;
    else if (int(digits.size()) <= exponent)
        out = sig + QString(exponent - int(digits.size()), u'0');
    else
        out = sig.left(exponent) + decimalSeparator + sig.mid(exponent);
    // The sign counts towards the 64 characters. 10^70 would take 71 and becomes "1E+70"; the
    // exponent drops by one because a digit now stands before the point.
    if (out.size() + (negative ? 1 : 0) > 64) {
        const int exp10 = exponent - 1;
        out = sig.left(1);
        if (sig.size() > 1)
            out += decimalSeparator + sig.mid(1);
        out += (exp10 < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
               + QStringLiteral("%1").arg(std::abs(exp10), 2, 10, QLatin1Char('0'));
    }
    return negative ? u'-' + out : out;
}

// ------------------------------------------------------------------------------------ arithmetic

namespace {

// Pads the code to five digits, so 1476 reads ORA-01476.
[[noreturn]] void raiseNumber(int code, const char* message)
{
    throw OracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(QLatin1String(message)));
}

// A decimal as an integer coefficient and a power of ten: value = coefficient x 10^power.
struct Exact {
    mpz_t coefficient;
    long power = 0;
    Exact() { mpz_init(coefficient); }
    // 12.5 has digits 125 and exponent 2, so it becomes 125 x 10^-1. Zero has no digits for GMP to
    // parse and keeps the coefficient mpz_init sets, 0.
    explicit Exact(const Decimal& d)
    {
        if (d.digits.empty()) {
            mpz_init(coefficient);
            return;
        }
        mpz_init_set_str(coefficient, d.digits.c_str(), 10);
        if (d.negative)
            mpz_neg(coefficient, coefficient);
        power = long(d.exponent) - long(d.digits.size());
    }
    // The coefficient owns memory that the destructor clears; a member-wise copy would clear it
    // twice.
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    ~Exact() { mpz_clear(coefficient); }

    // The value stays the same: 3 x 10^2 brought to power 0 is 300 x 10^0. A power already at or
    // below the target is left as it is, since raising it could lose digits.
    void scaleDownTo(long target)   // multiply the coefficient so that power becomes target
    {
        if (power <= target)
            return;
        mpz_t factor;
        mpz_init(factor);
        mpz_ui_pow_ui(factor, 10, static_cast<unsigned long>(power - target));
        mpz_mul(coefficient, coefficient, factor);
        mpz_clear(factor);
        power = target;
    }

    Decimal toDecimal() const
    {
        Decimal d;
        if (mpz_sgn(coefficient) == 0)
            return d;
        d.negative = mpz_sgn(coefficient) < 0;
        // Room for a minus sign and the terminator. mpz_sizeinbase may also give one digit too
        // many, so the text is cut to its real length before the exponent is worked out from it.
        std::string text(mpz_sizeinbase(coefficient, 10) + 2, '\0');
        mpz_get_str(text.data(), 10, coefficient);
        text.resize(std::strlen(text.c_str()));
        if (d.negative)
            text.erase(0, 1);
        d.exponent = int(long(text.size()) + power);
        d.digits = std::move(text);
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        return d.roundToPrecision();
    }
};

// Operands beyond any NUMBER never reach here (they raise when made), so the powers stay small.
Decimal addExact(const Decimal& a, const Decimal& b, bool subtract)
{
    // Testing b first means the next branch negates a non-zero b, so 0 - 0 does not produce a
    // negative zero.
    if (b.isZero())
        return a;
    if (a.isZero()) {
        Decimal r = b;
        r.negative = subtract ? !b.negative : b.negative;
        return r;
    }
    Exact x(a), y(b);
    // Both coefficients must count the same unit before they are added. 12.5 + 0.25 becomes 1250 +
    // 25 at power -2, giving 12.75.
    const long power = std::min(x.power, y.power);
    x.scaleDownTo(power);
    y.scaleDownTo(power);
    if (subtract)
        mpz_sub(x.coefficient, x.coefficient, y.coefficient);
    else
        mpz_add(x.coefficient, x.coefficient, y.coefficient);
    return x.toDecimal();
}

} // namespace

Decimal& Decimal::roundToPrecision()
{
    normalise();
    if (digits.empty())
        return *this;
    // Base-100 digits pair up from the point, so an even exponent means a full leading pair: 1234
    // is 12 34, while 123 is 01 23. The added 2 handles negative odd exponents, whose remainder is
    // -1 in C++.
    const bool leadingPairFull = ((exponent % 2) + 2) % 2 == 0;
    const int kept = leadingPairFull ? 40 : 39;
    if (int(digits.size()) > kept)
        roundTo(kept - exponent);
    // The range is checked after rounding because a carry can raise the exponent. Values from
    // 1e126 up raise; 1e-130 has exponent -129 and is kept.
    if (!digits.empty() && exponent > 126)
        raiseNumber(1426, "numeric overflow");
    if (!digits.empty() && exponent < -129)
        *this = Decimal();
    return *this;
}

Decimal Decimal::add(const Decimal& a, const Decimal& b) { return addExact(a, b, false); }
Decimal Decimal::subtract(const Decimal& a, const Decimal& b) { return addExact(a, b, true); }

Decimal Decimal::multiply(const Decimal& a, const Decimal& b)
{
    if (a.isZero() || b.isZero())
        return Decimal();
    Exact x(a), y(b);
    mpz_mul(x.coefficient, x.coefficient, y.coefficient);
    x.power += y.power;
    return x.toDecimal();
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b)
{
    // Tested before the dividend, so 0 / 0 raises as well.
    if (b.isZero())
        raiseNumber(1476, "divisor is equal to zero");
    if (a.isZero())
        return Decimal();
    Exact x(a), y(b);
    // Two digits past the 40 kept: the truncated quotient then rounds half up as the exact one.
    const long extra = 42 + long(b.digits.size()) - long(a.digits.size());
    if (extra > 0)
        x.scaleDownTo(x.power - extra);
    mpz_tdiv_q(x.coefficient, x.coefficient, y.coefficient);
    x.power -= y.power;
    return x.toDecimal();
}

// Signs decide first, then the exponent, then the digits as text. That order needs normalised
// operands: with equal exponents 12 sorts before 125, as 0.12 is below 0.125. Multiplying by the
// sign reverses the result for negatives, so -5 is above -12.
int Decimal::compare(const Decimal& a, const Decimal& b)
{
    const int sa = a.isZero() ? 0 : a.negative ? -1 : 1;
    const int sb = b.isZero() ? 0 : b.negative ? -1 : 1;
    if (sa != sb || sa == 0)
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    int magnitude = a.exponent != b.exponent ? (a.exponent < b.exponent ? -1 : 1)
                                             : a.digits.compare(b.digits);
    magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    return sa * magnitude;
}

// ---------------------------------------------------------------------------------- stored form

namespace {

// A marker no text of the system's BLOB columns starts with, then the sign, the exponent and one
// byte per digit; negative values have exponent and digits inverted and a closing 0xFF, so that
// memcmp orders them as numbers.
constexpr unsigned char kMarker[2] = {0x00, 0xD5};
// The three sign bytes ascend in the order negative, zero, positive, and they come before the
// exponent in the key.
constexpr unsigned char kNegative = 0x01;
constexpr unsigned char kZero = 0x02;   // sort keys only: zero is never stored this way
constexpr unsigned char kPositive = 0x03;
// The bias maps that range onto 0..255, exactly one byte.
constexpr int kExponentBias = 129;   // exponents -129..126 of NUMBER

} // namespace

// The order of the tests gives each value one form: 10^20 is past 64 bits but has a single
// significant digit, so it is a double. The exponent bounds stay inside a double's range.
Decimal::Form Decimal::form() const
{
    long long i = 0;
    if (toInteger(i))
        return Form::Integer;
    if (digits.size() <= 15 && exponent > -290 && exponent < 290)
        return Form::Double;
    return Form::Stored;
}

// Needs a non-zero value with an exponent in -129..126, since the biased exponent takes one byte.
// 12 gives 00 D5 03 83 02 03 and -12 gives 00 D5 01 7C 09 08 FF. The closing FF puts -12 after
// -125, whose next byte is 05; without it the shorter key would sort first.
QByteArray Decimal::toStored() const
{
    QByteArray out;
    out.reserve(int(digits.size()) + 5);
    out.append(char(kMarker[0])).append(char(kMarker[1]));
    out.append(char(negative ? kNegative : kPositive));
    const int biased = exponent + kExponentBias;
    out.append(char(negative ? 255 - biased : biased));
    for (char c : digits)
        out.append(char(negative ? 10 - (c - '0') : (c - '0') + 1));
    if (negative)
        out.append(char(0xFF));
    return out;
}

QByteArray Decimal::sortKey() const
{
    if (!isZero())
        return toStored();
    QByteArray out;
    out.append(char(kMarker[0])).append(char(kMarker[1])).append(char(kZero));
    return out;
}

// Must yield the same bytes as sortKey for the same number, or keys of integers and of other
// values would not order together. The longest key is 4 bytes of header, 19 digits and the closing
// byte, which fills the 24 of `out`.
int Decimal::integerSortKey(long long value, unsigned char (&out)[IntegerSortKeySize])
{
    out[0] = kMarker[0];
    out[1] = kMarker[1];
    if (value == 0) {
        out[2] = kZero;
        return 3;
    }
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    unsigned char reversed[20];
    int count = 0;
    for (; magnitude != 0; magnitude /= 10)
        reversed[count++] = static_cast<unsigned char>(magnitude % 10);
    // For 1200 the digits lie reversed as 0, 0, 2, 1, so `last` becomes 2 and 2 and 1 remain,
    // while `count` stays 4 for the exponent. The loop ends because a non-zero value has a
    // non-zero digit.
    int last = 0;   // trailing zeros are no significant digits
    while (reversed[last] == 0)
        ++last;
    out[2] = negative ? kNegative : kPositive;
    const int biased = count + kExponentBias;
    out[3] = static_cast<unsigned char>(negative ? 255 - biased : biased);
    int size = 4;
    for (int i = count - 1; i >= last; --i)
        out[size++] = static_cast<unsigned char>(negative ? 10 - reversed[i] : reversed[i] + 1);
    if (negative)
        out[size++] = 0xFF;
    return size;
}

bool Decimal::fromSortKey(const void* data, int size, Decimal& out)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // The size is tested before the bytes are read. Zero's three-byte key is too short for
    // isStored, so it has to be recognised here.
    if (size == 3 && p[0] == kMarker[0] && p[1] == kMarker[1] && p[2] == kZero) {
        out = Decimal();
        return true;
    }
    return fromStored(data, size, out);
}

// Looks at the header alone; five bytes are the marker, sign, exponent and at least one more.
// Whether the digits are valid is left to fromStored.
bool Decimal::isStored(const void* data, int size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    return size >= 5 && p[0] == kMarker[0] && p[1] == kMarker[1] && (p[2] == kNegative || p[2] == kPositive);
}

// Undoes toStored, leaving `out` untouched on failure. A byte that maps outside 0..9, a negative
// without its closing FF, or a form with no digits is refused.
bool Decimal::fromStored(const void* data, int size, Decimal& out)
{
    if (!isStored(data, size))
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    Decimal d;
    d.negative = p[2] == kNegative;
    const int end = d.negative ? size - 1 : size;
    d.exponent = (d.negative ? 255 - p[3] : p[3]) - kExponentBias;
    for (int i = 4; i < end; ++i) {
        const int digit = d.negative ? 10 - p[i] : p[i] - 1;
        if (digit < 0 || digit > 9)
            return false;
        d.digits.push_back(char('0' + digit));
    }
    if (d.digits.empty() || (d.negative && p[size - 1] != 0xFF))
        return false;
    out = std::move(d);
    return true;
}

} // namespace server::functions
