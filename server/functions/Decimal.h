#pragma once
// Numbers as Oracle holds them: decimal digits and a point position, so that rounding and
// formatting act on the value as written rather than on its binary approximation.
#include <QString>
#include <string>

namespace server::functions {

struct Decimal {
    bool negative = false;
    std::string digits;   // significant digits, no leading or trailing zeros; empty for zero
    int exponent = 0;     // value = 0.digits x 10^exponent

    // A double carries 15 significant decimal digits faithfully; reading it back to 15 digits
    // drops the binary noise of arithmetic (0.285 * 100 is 28.5, as on Oracle's decimal NUMBER).
    static Decimal fromDouble(double value);
    static Decimal fromInteger(long long value);
    // Plain decimal text: optional sign, digits, one '.', optional exponent. False if malformed.
    static bool parse(const QString& text, Decimal& out);

    bool isZero() const { return digits.empty(); }
    void roundTo(int places);      // half away from zero; negative places round left of the point
    void truncateTo(int places);
    double toDouble() const;
    bool toInteger(long long& out) const;   // when integral and within 18 digits
    char digitAt(int power) const;          // the digit for 10^power, '0' outside the digits
    int integerDigitCount() const { return exponent > 0 ? exponent : 0; }
    int fractionDigitCount() const;

    // Oracle's TO_CHAR(n) without a mask: shortest text, no leading zero (",5"), scientific past
    // 64 characters.
    QString toText(QChar decimalSeparator) const;

private:
    void normalise();
};

} // namespace server::functions
