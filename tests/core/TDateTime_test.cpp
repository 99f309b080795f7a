/*
 * Pins down core::TDateTime and its text helpers: a date is a double counting days, and dates and
 * numbers are read and written in Brazilian form. Bad text must throw EConvertError or, in the Try
 * form, return false, and FloatToStr is compared with a text built from Qt's own formatting. The
 * clock behind Now and Date is shared state, so the test that sets it also resets it.
 */
#include "core/Exceptions.h"
#include "core/TDateTime.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

using namespace core;

TEST(TDateTime, DayNumbersMatchTheEpochAndFractions)
{
    struct Case { QDateTime when; double days; };
    // Day 0 is 30 December 1899, so 1 January 1900 at 06:00 is 2 days and 6/24, or 2.25. These
    // fractions are exact in binary, so the way back can be compared for equality.
    const std::vector<Case> cases = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25},
        {QDateTime(QDate(2024, 2, 29), QTime(3, 0)), 45351.125},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TDateTime::fromQDateTime(c.when).value, c.days) << c.when.toString().toStdString();
        EXPECT_EQ(TDateTime(c.days).toQDateTime(), c.when);
    }
}

TEST(TDateTime, TextUsesTheBrazilianShortDateFormat)
{
    EXPECT_EQ(DateToStr(TDateTime::fromDate(2026, 3, 7)), "07/03/2026");
    EXPECT_EQ(DateTimeToStr(TDateTime::fromDate(2026, 3, 7, 14, 5, 9)), "07/03/2026 14:05:09");
    EXPECT_EQ(StrToDate("07/03/2026"), TDateTime::fromDate(2026, 3, 7));
    EXPECT_EQ(StrToDate("7/3/26"), TDateTime::fromDate(2026, 3, 7));
    TDateTime d;
    EXPECT_FALSE(TryStrToDate("31/02/2026", d));
    EXPECT_THROW(StrToDate("2026-03-07"), EConvertError);
}

TEST(TDateTime, NumbersUseTheDecimalComma)
{
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    EXPECT_DOUBLE_EQ(StrToFloat(" 2,75 "), 2.75);
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

TEST(TDateTime, ANumbersTextHasTheDigitsOfItsFifteenSignificantOnes)
{
    // Qt's 'g' with 15 digits, the decimal point made a comma: whole numbers up to and past 15
    // digits, negative zero, halves, tiny and huge values, and seeded random ones of every size.
    std::vector<double> valores{0.0, -0.0, 1, -1, 0.5, -2.5, 1e-5, 1e-4, 0.0001234, 999999999999999.0, 1e15, -1e15,
                                1e16, 123456789012345.6, 649318920164574.5, 12345678901234.25, 0.1 + 0.2, 1.0 / 3, 2.675, 5e-324, 1.7976931348623157e308};
    std::mt19937_64 gerador(85);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(gerador);
        const int expoente = std::uniform_int_distribution<int>(-7, 17)(gerador);
        valores.push_back(mantissa * std::pow(10.0, expoente));
        valores.push_back(std::round(valores.back()));
        valores.push_back(std::round(mantissa * 1000) / 1000);
    }
    for (const double v : valores) {
        QString esperado = QString::number(v, 'g', 15);
        // 'g' turns to an exponent below 1e-4 and from 1e15 up, where FloatToStr keeps plain
        // digits. Fixed notation is trimmed instead: 1e-5 gives 0.000010000000000, then 0.00001.
        // At 1e15 the loop stops once the point is gone, which keeps the whole number's own zeros.
        if (esperado.contains(u'e')) {
            esperado = QString::number(v, 'f', 15);
            while (esperado.contains(u'.') && (esperado.endsWith(u'0') || esperado.endsWith(u'.')))
                esperado.chop(1);
        }
        esperado.replace(u'.', u',');
        ASSERT_EQ(FloatToStr(v), esperado) << std::setprecision(17) << v;
    }
}

TEST(TDateTime, TheClockCanBeSetByATest)
{
    setClockForTesting(QDateTime(QDate(2026, 12, 17), QTime(10, 30)));
    EXPECT_EQ(DateTimeToStr(Now()), "17/12/2026 10:30:00");
    EXPECT_EQ(Date(), TDateTime::fromDate(2026, 12, 17));
    // A null QDateTime gives the real clock back; without it, later tests in the same process
    // would still see December 2026.
    setClockForTesting(QDateTime());
    EXPECT_GT(Now().value, TDateTime::fromDate(2020, 1, 1).value);
}
