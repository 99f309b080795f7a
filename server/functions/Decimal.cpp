#include "server/functions/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace server::functions {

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
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    d.normalise();
    return d;
}

Decimal Decimal::fromInteger(long long value)
{
    Decimal d;
    d.negative = value < 0;
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    d.digits = std::to_string(magnitude);
    d.exponent = int(d.digits.size());
    d.normalise();
    return d;
}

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
    const int keep = exponent + places;
    if (int(digits.size()) <= keep)
        return;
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

bool Decimal::toInteger(long long& out) const
{
    if (exponent > 18 || int(digits.size()) > exponent) {
        if (!digits.empty())
            return false;
        out = 0;
        return true;
    }
    long long v = 0;
    for (int p = exponent - 1; p >= 0; --p)
        v = v * 10 + (digitAt(p) - '0');
    out = negative ? -v : v;
    return true;
}

char Decimal::digitAt(int power) const
{
    const int index = exponent - 1 - power;
    return index >= 0 && index < int(digits.size()) ? digits[index] : '0';
}

int Decimal::fractionDigitCount() const
{
    const int n = int(digits.size()) - exponent;
    return n > 0 ? n : 0;
}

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

} // namespace server::functions
