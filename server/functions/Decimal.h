#pragma once
// Numbers as Oracle holds them: decimal digits and a point position, so that rounding and
// formatting act on the value as written rather than on its binary approximation.
#include <QByteArray>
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

    // Arithmetic as on Oracle's NUMBER: exact, then rounded to its precision (roundToPrecision).
    // Division by zero raises ORA-01476; results past the NUMBER range raise ORA-01426.
    static Decimal add(const Decimal& a, const Decimal& b);
    static Decimal subtract(const Decimal& a, const Decimal& b);
    static Decimal multiply(const Decimal& a, const Decimal& b);
    static Decimal divide(const Decimal& a, const Decimal& b);
    static int compare(const Decimal& a, const Decimal& b);   // -1, 0, 1
    // Oracle keeps 20 base-100 digits: 40 significant decimal digits when the leading base-100
    // digit has two, else 39; values below 1e-130 become zero.
    Decimal& roundToPrecision();

    // How a NUMBER is held in SQLite: an integer when it is integral and fits 64 bits, a double when
    // it has at most 15 significant digits (the double reads back as exactly those digits), and
    // otherwise the stored form below. Each value has exactly one form, so SQLite's own equality,
    // GROUP BY and DISTINCT stay right; the stored forms also order among themselves by memcmp.
    enum class Form { Integer, Double, Stored };
    Form form() const;
    QByteArray toStored() const;
    QByteArray sortKey() const;   // the stored form, zero included: memcmp orders any two values
    // The sort key of an integer, written to `out` without building the Decimal; returns its size.
    static constexpr int IntegerSortKeySize = 24;
    static int integerSortKey(long long value, unsigned char (&out)[IntegerSortKeySize]);
    static bool fromSortKey(const void* data, int size, Decimal& out);
    static bool isStored(const void* data, int size);
    static bool fromStored(const void* data, int size, Decimal& out);

private:
    void normalise();
};

} // namespace server::functions
