#pragma once
// The value classes of the SOAP runtime and the lexical forms of the XML Schema types they travel as.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace soap {

// xs:decimal held exactly: sign, digits and a scale, never a binary fraction.
class TXSDecimal {
public:
    TXSDecimal() = default;   // 0
    // The lexical form of xs:decimal ("-12.50", "+.5", "007"); nullopt for anything else.
    static std::optional<TXSDecimal> fromString(QStringView text);
    static TXSDecimal fromInt64(qint64 value);
    // The canonical form: no '+', no leading zeros, no trailing fraction zeros, "0" for zero.
    QString toString() const;
    bool operator==(const TXSDecimal& other) const { return toString() == other.toString(); }
private:
    bool negative_ = false;
    QByteArray digits_ = "0";   // without leading zeros, at least one digit
    int scale_ = 0;             // digits after the decimal point
};

// xs:dateTime with its fraction of a second (to 100 ns) and its zone: an offset, UTC, or none.
class TXSDateTime {
public:
    TXSDateTime() = default;
    TXSDateTime(QDate date, int hour, int minute, int second, int ticks = 0,
                std::optional<int> offsetMinutes = std::nullopt);
    static std::optional<TXSDateTime> fromString(QStringView text);
    // "2024-03-01T10:20:30.5-03:00"; seven fraction digits at most, trailing zeros left out, unless
    // a fixed number of them is set.
    QString toString() const;
    // Written with exactly `digits` fraction digits (0 to 7, finer ones cut), for a service that
    // reads one fixed form ("...T00:00:00.000-03:00").
    TXSDateTime& setFractionDigits(int digits)
    {
        fractionDigits_ = std::clamp(digits, 0, 7);
        return *this;
    }
    QDate date() const { return date_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    int ticks() const { return ticks_; }   // 100 ns units within the second
    std::optional<int> offsetMinutes() const { return offset_; }
    bool operator==(const TXSDateTime& o) const { return toString() == o.toString(); }
private:
    QDate date_{1, 1, 1};
    int hour_ = 0, minute_ = 0, second_ = 0, ticks_ = 0;
    std::optional<int> offset_;
    int fractionDigits_ = -1;   // -1: as many as the value needs
};

// Lexical forms of the scalar types, strict on read: whitespace around the value is allowed (the
// types collapse it), anything else that is not the type's form gives nullopt.
namespace lexical {
std::optional<qint32> parseInt(QStringView text);
std::optional<qint64> parseLong(QStringView text);
std::optional<bool> parseBoolean(QStringView text);
std::optional<double> parseDouble(QStringView text);
std::optional<QByteArray> parseBase64(QStringView text);
QString formatDouble(double value);   // shortest form that reads back the same, "INF", "NaN"
inline QString formatBoolean(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace lexical

} // namespace soap
