// TO_CHAR, TO_DATE, TO_NUMBER, the implicit conversions and the calendar functions, with the
// masks the system's SQL writes and a Brazilian session's NLS settings.
#include "tests/server/functions_fixture.h"

#include "core/TDateTime.h"

namespace server::testing {
namespace {

using Conversions = OracleFunctionsTest;

// 17/12/2026 (a Thursday) at 14:05:09.
#define MOMENT "TO_DATE('17/12/2026 14:05:09', 'DD/MM/YYYY HH24:MI:SS')"

// Each pair holds an expression and what it must give: a SQL literal, NULL, or the ORA error it
// raises, with its message where that is checked too.
TEST_F(Conversions, DateMasksFormatInPortuguese)
{
    // At 14:05:09 SSSSS counts 14 * 3600 + 5 * 60 + 9 = 50709 seconds. Thursday is day 5 because
    // the week starts on Sunday. 17 December is day 351, so in whole numbers WW is 350 / 7 + 1 =
    // 51 and W is 16 / 7 + 1 = 3. Names are padded to the longest one in Portuguese, 9 places for
    // fevereiro and 13 for segunda-feira, and the bar in the mask shows where the padding ends.
    check({
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'DD/MM/YYYY HH24:MI:SS')", "'17/12/2026 14:05:09'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ")", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'DD-MM-YYYY')", "'17-12-2026'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'YY RR RRRR')", "'26 26 2026'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'HH:MI AM')", "'02:05 PM'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'HH12 SSSSS')", "'02 50709'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'MON Mon mon')", "'DEZ Dez dez'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'Month|')", "'Dezembro |'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'FMMonth|')", "'Dezembro|'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'DY Dy')", "'QUI Qui'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'DAY|')", "'QUINTA-FEIRA |'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'FMDay')", "'Quinta-Feira'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('05/12/2026'), 'fmday')", "'sábado'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('01/03/2026'), 'FMMONTH')", "'MARÇO'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'D DDD Q WW W')", "'5 351 4 51 3'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", '\"Dia\" DD \"de\" FMMonth')", "'Dia 17 de Dezembro'"},
        // FM switches padding off for what follows, and a second FM back on.
        {"ORA_TO_CHAR_DATE(TO_DATE('05/03/2026 08:07', 'DD/MM/YYYY HH24:MI'), 'FMDD/MM/YYYY HH24:MI')",
         "'5/3/2026 8:7'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('05/03/2026 08:07', 'DD/MM/YYYY HH24:MI'), 'FMDD/MM/YYYY FMHH24:MI')",
         "'5/3/2026 08:07'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('05/03/0026', 'DD/MM/YYYY'), 'DD/MM/YYYY FMDD/MM/YYYY')",
         "'05/03/0026 5/3/26'"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", 'DD/XX')", "ORA-01821"},
        {"ORA_TO_CHAR_DATE(NULL, 'DD')", "NULL"},
        {"ORA_TO_CHAR_DATE(" MOMENT ", NULL)", "NULL"},
        // A date mask tells plain TO_CHAR that its argument is a date.
        {"TO_CHAR(" MOMENT ", 'DD/MM/YYYY')", "'17/12/2026'"},
        {"TO_CHAR(" MOMENT ", 'MM')", "'12'"},
    });
}

TEST_F(Conversions, ToDateReadsLenientlyAndRaisesOraclesErrors)
{
    // The errors tell the causes apart. Day 32 exists in no month (ORA-01847), while 31 is a
    // possible day that February lacks (ORA-01839). HH ends at 12 and HH24 at 23, so 13:00 and
    // 25:00 raise different errors. An x is no punctuation and cannot stand for the slash
    // (ORA-01861), text left over after the mask is ORA-01830, and WW can be written but not read
    // (ORA-01820).
    check({
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/2026 14:05:09', 'dd/MM/YYYY HH24:MI:ss'), 'DD/MM/YYYY HH24:MI:SS')",
         "'17/12/2026 14:05:09'"},
        // Any punctuation matches any punctuation; missing separators and time are fine.
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/2026', 'DD-MM-YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17122026', 'DDMMYYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('2026-12-17', 'YYYY-MM-DD'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('1/2/2026', 'DD/MM/YYYY'))", "'01/02/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/2026', 'DD/MM/YYYY HH24:MI:SS'), 'HH24:MI:SS')", "'00:00:00'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/dez/2026', 'DD/MON/YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17 DEZEMBRO 2026', 'DD MONTH YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('02:30 PM', 'HH:MI AM'), 'HH24:MI')", "'14:30'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('12:10 AM', 'HH:MI AM'), 'HH24:MI')", "'00:10'"},
        // RR and RRRR pick the century nearest to now; YYYY takes two digits as they are.
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/26'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/75'))", "'17/12/1975'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/26', 'DD/MM/YYYY'))", "'17/12/0026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('29/02/2024'))", "'29/02/2024'"},
        {"TO_DATE('32/01/2026', 'DD/MM/YYYY')", "ORA-01847: day of month must be between 1 and last day of month"},
        {"TO_DATE('00/01/2026')", "ORA-01847"},
        {"TO_DATE('31/02/2026')", "ORA-01839: date not valid for month specified"},
        {"TO_DATE('29/02/2026')", "ORA-01839"},
        {"TO_DATE('01/13/2026')", "ORA-01843: not a valid month"},
        {"TO_DATE('01/xyz/2026', 'DD/MON/YYYY')", "ORA-01843"},
        {"TO_DATE('ab/01/2026')", "ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"TO_DATE('01/01/2026 10:00', 'DD/MM/YYYY')", "ORA-01830"},
        {"TO_DATE('01x01x2026', 'DD/MM/YYYY')", "ORA-01861"},
        {"TO_DATE('01/01/0000', 'DD/MM/YYYY')", "ORA-01841"},
        {"TO_DATE('25:00', 'HH24:MI')", "ORA-01850"},
        {"TO_DATE('13:00', 'HH:MI')", "ORA-01849"},
        {"TO_DATE('10:61', 'HH24:MI')", "ORA-01851"},
        {"TO_DATE('10:10:60', 'HH24:MI:SS')", "ORA-01852"},
        {"TO_DATE('01/01/2026', 'DD/MM/YYYY WW')", "ORA-01820"},
        {"TO_DATE('', 'DD/MM/YYYY')", "NULL"},
    });
}

// Oracle's string-to-date matching: when an element does not match, the alternatives of its
// table are tried (MM: MON and MONTH; YY: YYYY; RR: RRRR), while digits packed without
// separators keep each element's width.
TEST_F(Conversions, ToDateTriesTheAlternativeElements)
{
    // YY takes its century from the clock, so 75 becomes 2075 only while the year is one of the
    // 2000s.
    core::setClockForTesting(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
    // With separators YY may take four digits, as the year in 2026-12-17 ends at the dash. In
    // 261217 nothing parts the elements, so YY keeps to two digits and leaves 1217 for month and
    // day; in 17122026 it comes last and takes all of 2026. Four digits are the most: 20261 leaves
    // a 1 over and raises ORA-01830.
    check({
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/2026', 'DD/MM/YY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/1975', 'DD/MM/YY'))", "'17/12/1975'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('2026-12-17', 'YY-MM-DD'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/75', 'DD/MM/YY'))", "'17/12/2075'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/12/1975', 'DD/MM/RR'))", "'17/12/1975'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17-DEZ-2026', 'DD-MM-YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17 dezembro 2026', 'DD MM YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17/dez/2026', 'DD/MM/YY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17 DEZEMBRO 2026', 'DD MON YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17 DEZ 2026', 'DD MONTH YYYY'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('261217', 'YYMMDD'))", "'17/12/2026'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17122026', 'DDMMYY'))", "'17/12/2026'"},
        {"TO_DATE('17/12/20261', 'DD/MM/YY')", "ORA-01830"},
        {"TO_DATE('17/13/2026', 'DD/MM/YY')", "ORA-01843"},
    });
    // The fixed clock is not part of the fixture and would outlast the test, so a null QDateTime
    // lifts it.
    core::setClockForTesting(QDateTime());
}

TEST_F(Conversions, ToDateDefaultsToTheCurrentMonth)
{
    // The 20th at 9:00 differs from the defaults, which are the 1st and midnight, so a day or hour
    // taken from the clock would show: 10:30 has to give 01/05 and not 20/05.
    core::setClockForTesting(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
    check({
        {"ORA_TO_CHAR_DATE(TO_DATE('10:30', 'HH24:MI'), 'DD/MM/YYYY HH24:MI')", "'01/05/2026 10:30'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('17', 'DD'))", "'17/05/2026'"},
    });
    core::setClockForTesting(QDateTime());
}

// Without FM the result is as wide as the digits and separators of the mask plus one place for the
// sign. A number too big for the mask fills that width with #, FM or not: 12345 has five digits
// for the four places of 9990D000, whose 8 characters and sign give nine #.
TEST_F(Conversions, NumberMasksUseTheSessionSeparators)
{
    // The long mask has 22 characters and a sign place, 23 in all: 1.234,50 takes 8 and leaves 15
    // blanks, -0,50 takes 5 and leaves 18. Rounding comes before the fit is judged, so 9.995
    // becomes 10,00 and overflows one integer digit. 1.005 goes up although its binary value lies
    // just below the half, and -0.001 rounds to zero and loses its sign. Under FM a 9 after the
    // decimal mark drops a trailing zero but keeps the mark, so 1 gives a 1 and a comma.
    check({
        {"TO_CHAR(1.5, 'FM9990D000')", "'1,500'"},
        {"TO_CHAR(1234.5678, 'FM9990D000')", "'1234,568'"},
        {"TO_CHAR(0.5, 'FM9990D000')", "'0,500'"},
        {"TO_CHAR(12345, 'FM9990D000')", "'#########'"},
        {"TO_CHAR(5.12345, 'FM9999D00000')", "'5,12345'"},
        {"TO_CHAR(1234567.891, 'FM99G999G990D00')", "'1.234.567,89'"},
        {"TO_CHAR(0, 'FM99G999G990D00')", "'0,00'"},
        {"TO_CHAR(-1234.5, 'FM99G999G990D00')", "'-1.234,50'"},
        {"TO_CHAR(999.5, 'FM99G999G990D00')", "'999,50'"},
        {"TO_CHAR(1234.5, '999G999G999G999G990D99')", "'" + std::string(15, ' ') + "1.234,50'"},
        {"TO_CHAR(-0.5, '999G999G999G999G990D99')", "'" + std::string(18, ' ') + "-0,50'"},
        {"TO_CHAR(5, '09')", "' 05'"},
        {"TO_CHAR(-5, '09')", "'-05'"},
        {"TO_CHAR(123, '09')", "'###'"},
        {"TO_CHAR(7, 'FM000')", "'007'"},
        {"TO_CHAR('7', 'FM000')", "'007'"},
        {"TO_CHAR(123, 'FM000000000')", "'000000123'"},
        {"TO_CHAR(0, '999')", "'   0'"},
        {"TO_CHAR(0.5, '99D99')", "'   ,50'"},
        {"TO_CHAR(1, 'FM990D99')", "'1,'"},
        {"TO_CHAR(1.005, 'FM0D00')", "'1,01'"},
        {"TO_CHAR(-0.001, 'FM0D00')", "'0,00'"},
        {"TO_CHAR(9.994, 'FM0D00')", "'9,99'"},
        {"TO_CHAR(9.995, 'FM0D00')", "'#####'"},
        // '.' and ',' are themselves, whatever the session says.
        {"TO_CHAR(1.5, 'FM999.99')", "'1.5'"},
        {"TO_CHAR(1234.5, 'FM9,999.00')", "'1,234.50'"},
        {"TO_CHAR(-5, 'FM990MI')", "'5-'"},
        {"TO_CHAR(5, '990MI')", "'  5 '"},
        {"TO_CHAR(5, 'S999')", "'  +5'"},
        {"TO_CHAR(-5, 'FM999S')", "'5-'"},
        {"TO_CHAR(1234.5, 'FM$9999D99')", "'$1234,5'"},
        {"TO_CHAR(1, '9X9')", "ORA-01481: invalid number format model"},
        {"TO_CHAR(1, 'FM9.999.99')", "ORA-01481"},
        {"TO_CHAR(NULL, 'FM000')", "NULL"},
        {"TO_CHAR('abc', 'FM000')", "ORA-01722"},
        // The number-mask routine of the expedition files.
        {"TRIM(LPAD(TO_CHAR(12.5, 'FM' || '000000.00'), LENGTH(TO_CHAR('000000.00'))))", "'000012.50'"},
    });
}

TEST_F(Conversions, ToCharWithoutMaskGivesOraclesCanonicalText)
{
    // 0.1 * 3 is 0.30000000000000004 in binary floating point and must still give ,3. 1e20 is
    // written out in full, 1.5e70 with an exponent. Empty text is NULL, as in Oracle.
    check({
        {"TO_CHAR(0.5)", "',5'"},
        {"TO_CHAR(-0.5)", "'-,5'"},
        {"TO_CHAR(1234.5)", "'1234,5'"},
        {"TO_CHAR(100)", "'100'"},
        {"TO_CHAR(100.0)", "'100'"},
        {"TO_CHAR(0.1 * 3)", "',3'"},
        {"TO_CHAR(1e20)", "'100000000000000000000'"},
        {"TO_CHAR(0.000001)", "',000001'"},
        {"TO_CHAR(1.5e70)", "'1,5E+70'"},
        {"TO_CHAR('abc')", "'abc'"},
        {"TO_CHAR('')", "NULL"},
    });
}

TEST_F(Conversions, ToNumberAcceptsTheSessionDecimalSeparator)
{
    // The comma is this session's decimal mark, so 12.5 is refused and not read as 125. Group
    // marks need a mask with G: 1.234,56 is read under 9G999D99 but raises ORA-01722 under 999D99.
    // DD has two decimal marks, so there the mask is wrong (ORA-01481) and not the number.
    check({
        {"TO_NUMBER('12,5')", "12.5"},
        {"TO_NUMBER(' 42 ')", "42"},
        {"TO_NUMBER('-,5')", "-0.5"},
        {"TO_NUMBER('+7')", "7"},
        {"TO_NUMBER('1e3')", "1000"},
        {"TO_NUMBER('007')", "7"},
        {"TO_NUMBER('12.5')", "ORA-01722: invalid number"},
        {"TO_NUMBER('abc')", "ORA-01722"},
        {"TO_NUMBER('1,2,3')", "ORA-01722"},
        {"TO_NUMBER('-')", "ORA-01722"},
        {"TO_NUMBER('')", "NULL"},
        {"TO_NUMBER(2.5)", "2.5"},
        {"TO_NUMBER('1.234,56', '9G999D99')", "1234.56"},
        {"TO_NUMBER('1.234,56', '999D99')", "ORA-01722"},
        {"TO_NUMBER('5-', '9MI')", "-5"},
        {"TO_NUMBER('1,5', 'DD')", "ORA-01481"},
        {"ORA_IMPLICIT_NUMBER('3,25')", "3.25"},
        {"ORA_IMPLICIT_NUMBER('x')", "ORA-01722"},
        {"ORA_IMPLICIT_NUMBER(8)", "8"},
    });
}

TEST_F(Conversions, ImplicitConversionsFollowTheSessionsSettings)
{
    // A date is held as a day number, 46373 for 17/12/2026, so its value alone cannot tell it from
    // a plain number. The second argument of ORA_IMPLICIT_CHAR settles it: D writes a date, N a
    // number. Text given with N stays as it is.
    check({
        {"ORA_TO_CHAR_DATE(ORA_IMPLICIT_DATE('17/12/2026'), 'YYYY-MM-DD')", "'2026-12-17'"},
        {"ORA_IMPLICIT_DATE('17-12-2026 10:00')", "ORA-01830"},
        {"ORA_IMPLICIT_DATE(46373)", "46373"},
        {"ORA_IMPLICIT_CHAR(46373, 'D')", "'17/12/2026'"},
        {"ORA_IMPLICIT_CHAR(2.5, 'N')", "'2,5'"},
        {"ORA_IMPLICIT_CHAR('x', 'N')", "'x'"},
        {"ORA_IMPLICIT_CHAR(NULL, 'D')", "NULL"},
        // trunc(sysdate) || ' - ' || TO_CHAR(rate, 'FM9990D000'), as the translator writes it.
        {"ORA_CONCAT(ORA_IMPLICIT_CHAR(ORA_TRUNC_DATE(" MOMENT "), 'D'), ' - ', TO_CHAR(5.4321, 'FM9990D000'))",
         "'17/12/2026 - 5,432'"},
        // Text where a date is expected is read by the session's date format.
        {"ORA_TO_CHAR_DATE(ADD_MONTHS('31/01/2026', 1))", "'28/02/2026'"},
    });

    // The settings change after the functions have run with the old ones, so they have to be read
    // anew at later calls. The two separators change together, as one mark cannot serve as both.
    nls.dateFormat = QStringLiteral("YYYY-MM-DD");
    nls.decimalSeparator = u'.';
    nls.groupSeparator = u',';
    // 12.5 and 12,5 change places here: the first is now a number and the second raises ORA-01722.
    check({
        {"ORA_IMPLICIT_CHAR(46373, 'D')", "'2026-12-17'"},
        {"ORA_TO_CHAR_DATE(TO_DATE('2026-12-17'), 'DD/MM/YYYY')", "'17/12/2026'"},
        {"TO_CHAR(1234.5, 'FM9G990D00')", "'1,234.50'"},
        {"TO_CHAR(0.5)", "'.5'"},
        {"TO_NUMBER('12.5')", "12.5"},
        {"TO_NUMBER('12,5')", "ORA-01722"},
    });
}

TEST_F(Conversions, TruncAndRoundOfDates)
{
    // Moments are read and shown with their time, so hours left over from a truncation fail the
    // comparison.
    const QString at = QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY HH24:MI:SS')");
    const QString shown = QStringLiteral("'DD/MM/YYYY HH24:MI:SS'");
    struct Case {
        const char* function;
        const char* moment;
        const char* unit;   // nullptr: no unit
        const char* expected;
    };
    // The week of D starts on Sunday the 13th, that of IW on Monday the 14th. Rounding turns at
    // noon for a day, at the 16th for a month, at 1 July for a year, at the 16th of its second
    // month for a quarter, and at 30 for minutes and seconds. The cases stand on both sides of
    // these points: 15/12 at 23:00 still goes down to 01/12, and 16/11 goes up to 01/01/2027 where
    // 15/11 goes down to 01/10.
    const Case cases[] = {
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", nullptr, "17/12/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "DD", "17/12/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "MM", "01/12/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "MONTH", "01/12/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "YYYY", "01/01/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "YEAR", "01/01/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "Q", "01/10/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "HH24", "17/12/2026 14:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "MI", "17/12/2026 14:05:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "D", "13/12/2026 00:00:00"},
        {"ORA_TRUNC_DATE", "17/12/2026 14:05:09", "IW", "14/12/2026 00:00:00"},
        {"ORA_ROUND_DATE", "17/12/2026 14:05:09", nullptr, "18/12/2026 00:00:00"},
        {"ORA_ROUND_DATE", "17/12/2026 11:59:59", nullptr, "17/12/2026 00:00:00"},
        {"ORA_ROUND_DATE", "17/12/2026 14:05:09", "MM", "01/01/2027 00:00:00"},
        {"ORA_ROUND_DATE", "15/12/2026 23:00:00", "MM", "01/12/2026 00:00:00"},
        {"ORA_ROUND_DATE", "17/12/2026 14:05:09", "YYYY", "01/01/2027 00:00:00"},
        {"ORA_ROUND_DATE", "30/06/2026 14:05:09", "YYYY", "01/01/2026 00:00:00"},
        {"ORA_ROUND_DATE", "16/11/2026 00:00:00", "Q", "01/01/2027 00:00:00"},
        {"ORA_ROUND_DATE", "15/11/2026 00:00:00", "Q", "01/10/2026 00:00:00"},
        {"ORA_ROUND_DATE", "17/12/2026 14:29:59", "HH24", "17/12/2026 14:00:00"},
        {"ORA_ROUND_DATE", "31/12/2026 23:30:00", "HH24", "01/01/2027 00:00:00"},
        {"ORA_ROUND_DATE", "17/12/2026 14:05:30", "MI", "17/12/2026 14:06:00"},
        // Plain TRUNC and ROUND take a text unit for a date.
        {"TRUNC", "17/12/2026 14:05:09", "MM", "01/12/2026 00:00:00"},
        {"ROUND", "17/12/2026 14:05:09", "YYYY", "01/01/2027 00:00:00"},
    };
    for (const Case& c : cases) {
        QString call = QString::fromLatin1(c.function) + u'(' + at.arg(QLatin1String(c.moment));
        // A null pointer leaves the argument out altogether; a SQL NULL passed as the unit is
        // another case and gives NULL, as checked below.
        if (c.unit)
            call += QStringLiteral(", '%1'").arg(QLatin1String(c.unit));
        call += u')';
        EXPECT_EQ(eval(QStringLiteral("ORA_TO_CHAR_DATE(%1, %2)").arg(call, shown)),
                  QStringLiteral("'%1'").arg(QLatin1String(c.expected)))
            << call.toStdString();
    }
    // 46373.75 is 18:00 on 17/12/2026, but without a unit TRUNC sees only a number and drops the
    // .75.
    check({
        {"ORA_TRUNC_DATE(" MOMENT ", 'XX')", "ORA-01821"},
        {"ORA_TRUNC_DATE(" MOMENT ", NULL)", "NULL"},
        // A day number truncates like the number it is.
        {"TRUNC(46373.75)", "46373"},
    });
}

TEST_F(Conversions, CalendarArithmetic)
{
    // ADD_MONTHS cuts a day the target month lacks, so 31/01 gives 28/02, and drops the fraction
    // of the count, so 2.9 adds 2. MONTHS_BETWEEN is whole when both days are equal or both end
    // their month, whatever the time: noon on the 1st against the 1st gives 0. Otherwise the rest
    // is counted in months of 31 days: 02/02 against 01/01 is 1 + 1 / 31 = 1.0322..., and a day
    // and a half is 1.5 / 31 = 0.0483....
    check({
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('31/01/2026'), 1))", "'28/02/2026'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('31/01/2024'), 1))", "'29/02/2024'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('29/02/2024'), 12))", "'28/02/2025'"},
        // The last day of a month stays the last day.
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('28/02/2026'), 1))", "'31/03/2026'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('30/04/2026'), 1))", "'31/05/2026'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('31/03/2026'), -1))", "'28/02/2026'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('15/01/2026'), -1))", "'15/12/2025'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('15/01/2026'), 2.9))", "'15/03/2026'"},
        {"ORA_TO_CHAR_DATE(ADD_MONTHS(TO_DATE('15/01/2026 10:30', 'DD/MM/YYYY HH24:MI'), 1), 'DD/MM/YYYY HH24:MI')",
         "'15/02/2026 10:30'"},
        {"ADD_MONTHS(NULL, 1)", "NULL"},
        {"ORA_TO_CHAR_DATE(LAST_DAY(TO_DATE('10/02/2024')))", "'29/02/2024'"},
        {"ORA_TO_CHAR_DATE(LAST_DAY(TO_DATE('10/12/2026 08:00', 'DD/MM/YYYY HH24:MI')), 'DD/MM HH24:MI')",
         "'31/12 08:00'"},
        {"MONTHS_BETWEEN(TO_DATE('15/03/2026'), TO_DATE('15/01/2026'))", "2"},
        {"MONTHS_BETWEEN(TO_DATE('31/03/2026'), TO_DATE('28/02/2026'))", "1"},
        {"MONTHS_BETWEEN(TO_DATE('02/02/1995'), TO_DATE('01/01/1995'))", "1.03225806451613"},
        {"MONTHS_BETWEEN(TO_DATE('01/01/1995'), TO_DATE('02/02/1995'))", "-1.03225806451613"},
        {"MONTHS_BETWEEN(TO_DATE('01/01/2026 12:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('01/01/2026'))", "0"},
        {"MONTHS_BETWEEN(TO_DATE('02/01/2026 12:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('01/01/2026'))",
         "0.0483870967741935"},
        // Date arithmetic stays plain arithmetic on day numbers.
        {"ORA_TRUNC_DATE(TO_DATE('20/12/2026 18:00', 'DD/MM/YYYY HH24:MI')) - ORA_TRUNC_DATE(" MOMENT ")", "3"},
    });
}

} // namespace
} // namespace server::testing
