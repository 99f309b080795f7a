// The lexical forms of the values the runtime writes and reads: exact decimals, date-times with
// their zone, integers, doubles without locale, booleans and base64.
#include "platform/soap/Values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Accepted texts are parsed, compared with their canonical form, and parsed again from that form,
// which must then stay as it is.
TEST(SoapValues, DecimalsRoundTripExactly)
{
    struct Case {
        const char* text;
        const char* canonical;   // null: refused
    };
    // The canonical form drops a plus sign, surrounding blanks, leading zeros and trailing zeros
    // of the fraction; ".5" gains a zero before the point and "-0.00" loses its sign. Exponents,
    // decimal commas and NaN are refused.
    const Case cases[] = {
        {"0", "0"}, {"-0.00", "0"}, {"+12.50", "12.5"}, {"007", "7"}, {".5", "0.5"}, {"5.", "5"},
        {"-0.000000000000000000000000001", "-0.000000000000000000000000001"},
        {"123456789012345678901234567890.123456789", "123456789012345678901234567890.123456789"},
        {"0.1", "0.1"}, {" 1.10 ", "1.1"},
        {"", nullptr}, {"1e5", nullptr}, {"1,5", nullptr}, {"--1", nullptr}, {"1.2.3", nullptr}, {".", nullptr},
        {"NaN", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = soap::TXSDecimal::fromString(QString::fromLatin1(c.text));
        if (!c.canonical) {
            EXPECT_FALSE(d) << c.text;
            continue;
        }
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.canonical)) << c.text;
        EXPECT_EQ(soap::TXSDecimal::fromString(d->toString())->toString(), d->toString());
    }
    // The smallest 64-bit integer has no positive counterpart in its type, so a conversion that
    // just negated the value would overflow. It is spelt as a subtraction because
    // 9223372036854775808 does not fit a long long literal.
    EXPECT_EQ(soap::TXSDecimal::fromInt64(-9223372036854775807LL - 1).toString(), QStringLiteral("-9223372036854775808"));
}

TEST(SoapValues, DateTimesKeepTheirZoneAndFraction)
{
    struct Case {
        const char* text;
        const char* canonical;   // null: refused
    };
    // The time is written back in its own zone, never shifted to UTC, and only trailing zeros of
    // the fraction go: ".5000000" becomes ".5". An offset of 14 hours passes and 15 does not;
    // February 29 passes in 2024 but not in 2023.
    const Case cases[] = {
        {"2024-03-01T10:20:30", "2024-03-01T10:20:30"},
        {"2024-03-01T10:20:30Z", "2024-03-01T10:20:30Z"},
        {"2024-03-01T10:20:30.5000000-03:00", "2024-03-01T10:20:30.5-03:00"},
        {"2024-02-29T23:59:59.1234567+14:00", "2024-02-29T23:59:59.1234567+14:00"},
        {"0001-01-01T00:00:00", "0001-01-01T00:00:00"},
        {"2024-03-01T10:20:30.12345678", nullptr},   // finer than the 100 ns held
        {"2023-02-29T00:00:00", nullptr}, {"2024-13-01T00:00:00", nullptr}, {"2024-03-01 10:20:30", nullptr},
        {"2024-03-01T10:20:30+3:00", nullptr}, {"2024-03-01T10:20:30+15:00", nullptr}, {"2024-03-01T10:60:00", nullptr},
        {"2024-03-01T10:20:30.", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = soap::TXSDateTime::fromString(QString::fromLatin1(c.text));
        if (!c.canonical) {
            EXPECT_FALSE(d) << c.text;
            continue;
        }
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.canonical)) << c.text;
    }
    const auto d = soap::TXSDateTime::fromString(u"2024-03-01T10:20:30.25-03:00");
    // Three hours west is -3 * 60 = -180 minutes.
    EXPECT_EQ(d->offsetMinutes(), -180);
    // ticks() holds just the fraction of the second, in units of 100 ns: 0.25 s is 2,500,000 of
    // them.
    EXPECT_EQ(d->ticks(), 2500000);
    // Without a zone the offset is absent, which differs from the 0 of UTC.
    EXPECT_FALSE(soap::TXSDateTime::fromString(u"2024-03-01T10:20:30")->offsetMinutes());
}

// A fixed number of fraction digits is written even where the value has none, finer ones cut.
TEST(SoapValues, DateTimeWithFixedFractionDigits)
{
    const struct {
        const char* text;
        int digits;
        const char* written;
    } cases[] = {
        {"2024-03-01T00:00:00-03:00", 3, "2024-03-01T00:00:00.000-03:00"},
        {"2024-03-01T10:20:30.25Z", 3, "2024-03-01T10:20:30.250Z"},
        {"2024-03-01T10:20:30.1234567", 3, "2024-03-01T10:20:30.123"},
        {"2024-03-01T10:20:30.5", 0, "2024-03-01T10:20:30"},
    };
    // Digits are cut, not rounded: .1234567 with three digits gives .123, and 30.5 with none gives
    // 30, without a point.
    for (const auto& c : cases) {
        auto d = *soap::TXSDateTime::fromString(QString::fromLatin1(c.text));
        EXPECT_EQ(d.setFractionDigits(c.digits).toString(), QString::fromLatin1(c.written)) << c.text;
    }
}

// A refused text gives an empty result, and EXPECT_FALSE asks for just that. A parsed false is a
// present value, so it is compared with EXPECT_EQ instead.
TEST(SoapValues, ScalarsReadStrictly)
{
    using namespace soap::lexical;
    EXPECT_EQ(parseInt(u"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(parseInt(u" +42 "), 42);
    // One above the largest 32-bit integer: out of range is refused, not wrapped.
    EXPECT_FALSE(parseInt(u"2147483648"));
    EXPECT_FALSE(parseInt(u"4.0"));
    EXPECT_FALSE(parseInt(u"+-4"));
    EXPECT_FALSE(parseInt(u""));
    EXPECT_EQ(parseLong(u"9223372036854775807"), 9223372036854775807LL);
    EXPECT_FALSE(parseLong(u"9223372036854775808"));
    EXPECT_EQ(parseBoolean(u"1"), true);
    EXPECT_EQ(parseBoolean(u"false"), false);
    // The words are case-sensitive.
    EXPECT_FALSE(parseBoolean(u"True"));
    EXPECT_EQ(parseDouble(u"1.5E3"), 1500.0);
    EXPECT_FALSE(parseDouble(u"1,5"));
    // NaN is unequal even to itself, so it needs isnan.
    EXPECT_TRUE(std::isnan(*parseDouble(u"NaN")));
    // The comparison is exact, so formatDouble must write enough digits to give back the same
    // double, even for 5e-324, the smallest positive one.
    for (double v : {0.1, -1e300, 5e-324, 123456789.125, 1.0 / 3}) {
        EXPECT_EQ(*parseDouble(formatDouble(v)), v) << formatDouble(v).toStdString();
        EXPECT_FALSE(formatDouble(v).contains(u',')) << "no locale's decimal comma";
    }
    EXPECT_EQ(formatDouble(-INFINITY), QStringLiteral("-INF"));
    // The line break inside the text is skipped: AAEC gives 00 01 02 and /w== gives ff.
    EXPECT_EQ(parseBase64(u"AAEC\r\n/w=="), QByteArray::fromHex("000102ff"));
    EXPECT_EQ(parseBase64(u""), QByteArray());
    // A character outside the alphabet refuses the whole text.
    EXPECT_FALSE(parseBase64(u"AA*B"));
}

} // namespace
