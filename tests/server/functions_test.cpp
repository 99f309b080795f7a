// Oracle's NULL rules, numbers, characters and aggregates on a raw connection.
#include "tests/server/functions_fixture.h"

namespace server::testing {
namespace {

using Functions = OracleFunctionsTest;

// Each pair goes through check(), which selects the expression and compares the printed result. A
// failed pair does not stop the later ones, since check() uses EXPECT. NVL2(0, 1, 2) gives 1
// because zero is a value, not NULL.
TEST_F(Functions, NullHandlingTreatsEmptyTextAsNull)
{
    // In DECODE the first search value sets the comparison type. DECODE('x', 0, ...) must turn 'x'
    // into a number and fails with ORA-01722, while DECODE(5, 'x', ...) compares as text and just
    // falls to the default. Unlike with the SQL = operator, a NULL search value matches a NULL
    // subject.
    check({
        {"NVL(NULL, 1)", "1"},
        {"NVL('', 'x')", "'x'"},
        {"NVL('a', 'x')", "'a'"},
        {"NVL2('', 1, 2)", "2"},
        {"NVL2(0, 1, 2)", "1"},
        {"COALESCE('', NULL, 'c', 'd')", "'c'"},
        {"COALESCE(NULL, '')", "NULL"},
        {"DECODE(NULL, NULL, 'null', 'other')", "'null'"},
        {"DECODE('', NULL, 'empty is null')", "'empty is null'"},
        {"DECODE(2, 1, 'one', 2, 'two')", "'two'"},
        {"DECODE(3, 1, 'one', 2, 'two')", "NULL"},
        {"DECODE(3, 1, 'one', 'default')", "'default'"},
        {"DECODE(1, NULL, 'null', 'default')", "'default'"},
        // A company code bound as text still matches the number 0.
        {"DECODE('0', 0, 'all', 'one')", "'all'"},
        {"DECODE('a', 'A', 'upper', 'a', 'lower')", "'lower'"},
        {"DECODE('x', 0, 'zero')", "ORA-01722"},
        {"DECODE(0, '0', 'as text')", "'as text'"},
        {"DECODE(5, 'x', 'no', 'default')", "'default'"},
        {"GREATEST(1, 3, 2)", "3"},
        {"LEAST(4, 2.5, 3)", "2.5"},
        {"GREATEST(1, NULL, 3)", "NULL"},
        {"GREATEST(1, '')", "NULL"},
        {"LEAST('b', 'a', 'c')", "'a'"},
        // The first argument decides: numbers compare as numbers, text as text.
        {"GREATEST(2, '10')", "10"},
        {"GREATEST('2', '10')", "'2'"},
    });
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, while TRUNC drops digits toward
// zero. Negative places work left of the decimal point: ROUND(15, -1) is 20.
TEST_F(Functions, RoundAndTruncActOnTheDecimalValue)
{
    // The double nearest 1.005 lies slightly below it, so rounding its binary value would give 1
    // instead of 1.01. TRUNC(4.35 * 100) guards the same point, as the product falls just under
    // 435. The places argument is itself cut to an integer: 1.9 acts as 1, hence 1.3.
    check({
        {"ROUND(1.005, 2)", "1.01"},
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5)", "-3"},
        {"ROUND(0.5)", "1"},
        {"ROUND(-0.4)", "0"},
        {"ROUND(1234.5678, 2)", "1234.57"},
        {"ROUND(1234.5678, -2)", "1200"},
        {"ROUND(15, -1)", "20"},
        {"ROUND(-15, -1)", "-20"},
        {"ROUND(5, 2)", "5"},
        {"ROUND(99.995, 2)", "100"},
        // Binary arithmetic gives 28.499999999999996; Oracle's decimal NUMBER holds 28.5.
        {"ROUND(0.285 * 100)", "29"},
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND('2,5')", "3"},
        {"ROUND(1.25, 1.9)", "1.3"},
        {"ROUND(NULL, 2)", "NULL"},
        {"ROUND(1.5, NULL)", "NULL"},
        {"ROUND('x')", "ORA-01722"},
        {"TRUNC(1234.5678, 2)", "1234.56"},
        {"TRUNC(-2.7)", "-2"},
        {"TRUNC(1299, -2)", "1200"},
        {"TRUNC(1.99999)", "1"},
        {"TRUNC(4.35 * 100)", "435"},
    });
}

// ORA_DIV(1, 2) must be 0.5, where SQLite's own integer division yields 0. A NULL operand wins
// over the zero-divisor error. MOD keeps the dividend's sign and returns the dividend when the
// divisor is 0.
TEST_F(Functions, ArithmeticFollowsOracle)
{
    // Binary noise must not reach the result. 0.1 * 3 is slightly above 0.3, so a plain ceiling of
    // the quotient would be 2 rather than 1, yet 14/13 is a real fraction and must still go up to
    // 2. Likewise a binary remainder of 0.3 by 0.1 comes out near 0.1, not 0.
    check({
        {"ORA_DIV(1, 2)", "0.5"},
        {"ORA_DIV(4, 2)", "2"},
        {"ORA_DIV(-7, 2)", "-3.5"},
        {"ORA_DIV(1.5, 0.5)", "3"},
        {"ORA_DIV(1, 0)", "ORA-01476: divisor is equal to zero"},
        {"ORA_DIV(1.5, 0.0)", "ORA-01476"},
        {"ORA_DIV(NULL, 0)", "NULL"},
        {"MOD(11, 4)", "3"},
        {"MOD(-11, 4)", "-3"},
        {"MOD(11, -4)", "3"},
        {"MOD(5, 0)", "5"},
        {"MOD(5.5, 2)", "1.5"},
        {"MOD(0.3, 0.1)", "0"},
        {"MOD(-7.5, 2)", "-1.5"},
        {"SIGN(-3)", "-1"},
        {"SIGN(0)", "0"},
        {"SIGN(0.001)", "1"},
        {"ABS(-2.5)", "2.5"},
        {"ABS(-7)", "7"},
        {"CEIL(2.1)", "3"},
        {"CEIL(-2.1)", "-2"},
        {"FLOOR(-2.1)", "-3"},
        {"CEIL(ORA_DIV(0.1 * 3, 0.3))", "1"},
        {"CEIL(ORA_DIV(14, 13))", "2"},
        {"POWER(2, 10)", "1024"},
        {"POWER(2, -1)", "0.5"},
        {"POWER(-8, 0.5)", "ORA-01428"},
        {"SQRT(16)", "4"},
        {"SQRT(-1)", "ORA-01428"},
        {"ABS(NULL)", "NULL"},
    });
}

// Sort keys order every number by memcmp, whichever form SQLite holds it in.
TEST_F(Functions, SortKeysOfIntegersMatchThoseOfTheSameDecimals)
{
    // The list covers zero, both signs, trailing zeros and both ends of the signed 64-bit range.
    // The lowest value has no positive counterpart in 64 bits, so code that simply negates it
    // would overflow.
    for (const char* n : {"0", "1", "-1", "7", "10", "-10", "120", "-120", "1000000", "123456789012345678",
                          "9223372036854775807", "-9223372036854775808", "-9223372036854775807"}) {
        // Both %1 marks receive the same number, so 7 is compared as an integer literal and as the
        // text '7'. SQLite answers 1 when the keys are equal.
        EXPECT_EQ(eval(QStringLiteral("ORA_NUM_KEY(%1) = ORA_NUM_KEY('%1')").arg(QLatin1String(n))), QStringLiteral("1"))
            << n;
    }
    // Among negatives the larger magnitude must sort first, and a number whose digits begin
    // another's, such as 100 and 100.5, must still sort correctly. The last pair differs by half a
    // unit, which a double cannot hold at that size.
    check({
        {"ORA_NUM_KEY(-2) < ORA_NUM_KEY(-1.5)", "1"},
        {"ORA_NUM_KEY(-1) < ORA_NUM_KEY(0)", "1"},
        {"ORA_NUM_KEY(0) < ORA_NUM_KEY(0.5)", "1"},
        {"ORA_NUM_KEY(9) < ORA_NUM_KEY(10)", "1"},
        {"ORA_NUM_KEY(100) < ORA_NUM_KEY(100.5)", "1"},
        {"ORA_NUM_KEY(-100) < ORA_NUM_KEY(-99.5)", "1"},
        {"ORA_NUM_KEY(-9223372036854775808) < ORA_NUM_KEY('-9223372036854775807,5')", "1"},
    });
}

// Positions count characters, not UTF-8 bytes: 'çã' is two characters but four bytes.
TEST_F(Functions, SubstrAndInstrCountPositionsAsOracle)
{
    // SUBSTR takes start 0 as 1, and a negative start before the text gives NULL instead of being
    // clipped. A negative INSTR start searches backward but still reports the position from the
    // left: -2 in 'abcabc' begins at 5 and finds 'c' at 3. Matches may overlap, so the second 'aa'
    // in 'aaa' is at 2.
    check({
        {"SUBSTR('abcdef', 2, 3)", "'bcd'"},
        {"SUBSTR('abcdef', 0, 2)", "'ab'"},
        {"SUBSTR('abcdef', -3)", "'def'"},
        {"SUBSTR('abcdef', -3, 2)", "'de'"},
        {"SUBSTR('abcdef', 4)", "'def'"},
        {"SUBSTR('abc', 4)", "NULL"},
        {"SUBSTR('abc', -5)", "NULL"},
        {"SUBSTR('abc', 2, 0)", "NULL"},
        {"SUBSTR('abc', 2, -1)", "NULL"},
        {"SUBSTR('abcdef', 2, 2.9)", "'bc'"},
        {"SUBSTR('abc', 1, 100)", "'abc'"},
        {"SUBSTR(12345, 2, 2)", "'23'"},
        {"SUBSTR('ação', 2, 2)", "'çã'"},
        {"SUBSTR('', 1)", "NULL"},
        {"SUBSTR('abc', NULL)", "NULL"},
        {"INSTR('abcabc', 'c')", "3"},
        {"INSTR('abcabc', 'c', 4)", "6"},
        {"INSTR('abcabc', 'c', 1, 2)", "6"},
        {"INSTR('abcabc', 'c', 1, 3)", "0"},
        {"INSTR('abcabc', 'c', -1)", "6"},
        {"INSTR('abcabc', 'c', -2)", "3"},
        {"INSTR('abcabc', 'c', -1, 2)", "3"},
        {"INSTR('abcabc', 'abc', -1)", "4"},
        {"INSTR('aaa', 'aa', 1, 2)", "2"},
        {"INSTR('abc', 'x')", "0"},
        {"INSTR('abc', 'b', 0)", "0"},
        {"INSTR('abc', 'b', 9)", "0"},
        {"INSTR('abc', 'b', -9)", "0"},
        {"INSTR('abc', '')", "NULL"},
        {"INSTR('abc', 'b', 1, 0)", "ORA-01428"},
    });
}

// A result with no characters left comes back as NULL, as with TRIM('   ') or REPLACE('aaa', 'a').
TEST_F(Functions, CharacterFunctions)
{
    // LPAD repeats its fill and cuts it to size: 'ab' to 5 needs three characters, 'xyx'. LTRIM
    // and RTRIM take a set of characters, but ORA_TRIM accepts just one. TRANSLATE maps by
    // position, so '-' becomes '/' and '.', having no partner, is removed.
    check({
        {"LENGTH('')", "NULL"},
        {"LENGTH('ação')", "4"},
        {"LENGTH(1.5)", "3"},
        {"LPAD('7', 3, '0')", "'007'"},
        {"LPAD('abcdef', 3)", "'abc'"},
        {"LPAD('ab', 5, 'xy')", "'xyxab'"},
        {"LPAD('a', 0)", "NULL"},
        {"LPAD('a', 3, '')", "NULL"},
        {"LPAD(5, 3, 0)", "'005'"},
        {"RPAD('ab', 4) || '|'", "'ab  |'"},
        {"RPAD('abcdef', 2)", "'ab'"},
        {"RPAD(' ', 3) || '|'", "'   |'"},
        {"TRIM('  a b  ')", "'a b'"},
        {"TRIM('   ')", "NULL"},
        {"LTRIM('  a ')", "'a '"},
        {"LTRIM('xxaxx', 'x')", "'axx'"},
        {"RTRIM('xxaxx', 'x')", "'xxa'"},
        {"RTRIM('123000', '0')", "'123'"},
        {"LTRIM('xyxa', 'xy')", "'a'"},
        {"ORA_TRIM('00100', 'LEADING', '0')", "'100'"},
        {"ORA_TRIM('00100', 'TRAILING', '0')", "'001'"},
        {"ORA_TRIM('00100', 'BOTH', '0')", "'1'"},
        {"ORA_TRIM('000', 'BOTH', '0')", "NULL"},
        {"ORA_TRIM('a', 'BOTH', 'ab')", "ORA-30001"},
        {"UPPER('ação')", "'AÇÃO'"},
        {"LOWER('ÁB')", "'áb'"},
        {"UPPER('')", "NULL"},
        {"INITCAP('joão da SILVA-souza')", "'João Da Silva-Souza'"},
        {"REPLACE('a,b,c', ',')", "'abc'"},
        {"REPLACE('a,b', ',', ';')", "'a;b'"},
        {"REPLACE('a,b', ',', NULL)", "'ab'"},
        {"REPLACE('aaa', 'a')", "NULL"},
        {"REPLACE('abc', '')", "'abc'"},
        {"TRANSLATE('a-b.c', '-.', '/')", "'a/bc'"},
        {"TRANSLATE('abc', '', 'x')", "NULL"},
        {"CHR(65)", "'A'"},
        {"CHR(231)", "'ç'"},
        {"ASCII('A')", "65"},
        {"ASCII('')", "NULL"},
        {"CONCAT('a', NULL)", "'a'"},
    });
}

// A NULL operand adds nothing, whereas SQLite's || would make the whole result NULL.
TEST_F(Functions, ConcatenationToleratesNull)
{
    // Numbers become text with a decimal comma and no leading zero, so 0.5 is appended as ',5'.
    check({
        {"ORA_CONCAT('a', NULL)", "'a'"},
        {"ORA_CONCAT(NULL, NULL)", "NULL"},
        {"ORA_CONCAT('', '')", "NULL"},
        {"ORA_CONCAT('a', NULL, 'b')", "'ab'"},
        {"ORA_CONCAT('x', 0.5)", "'x,5'"},
        {"ORA_CONCAT(10, '-', 2.25)", "'10-2,25'"},
    });
}

// The pattern must cover the whole text: 'a_' fails on 'abc'. NULL or empty text gives NULL even
// against '%'.
TEST_F(Functions, LikeIsCaseSensitive)
{
    // Each doubled backslash is a single one in the SQL. An escape must be one character and must
    // have something after it, otherwise ORA-01425 or ORA-01424 results.
    check({
        {"ORA_LIKE('ABC', 'A%')", "1"},
        {"ORA_LIKE('abc', 'A%')", "0"},
        {"ORA_LIKE('abc', 'a_c')", "1"},
        {"ORA_LIKE('abc', 'a_')", "0"},
        {"ORA_LIKE('abc', '%')", "1"},
        {"ORA_LIKE('aXbXc', '%X%X%')", "1"},
        {"ORA_LIKE('aXbc', '%X%X%')", "0"},
        {"ORA_LIKE('mississippi', '%ss%ppi')", "1"},
        {"ORA_LIKE('ação', 'a_ão')", "1"},
        {"ORA_LIKE(1234, '12%')", "1"},
        {"ORA_LIKE('a%c', 'a\\%c', '\\')", "1"},
        {"ORA_LIKE('abc', 'a\\%c', '\\')", "0"},
        {"ORA_LIKE('a_c', 'a!_c', '!')", "1"},
        {"ORA_LIKE(NULL, '%')", "NULL"},
        {"ORA_LIKE('', '%')", "NULL"},
        {"ORA_LIKE('a', 'a\\', '\\')", "ORA-01424"},
        {"ORA_LIKE('a', 'a', 'xy')", "ORA-01425"},
    });
}

TEST_F(Functions, ListAggJoinsTheGroupsValues)
{
    exec("CREATE TABLE t(g INTEGER, v TEXT, k)");
    // Group 1 mixes a repeated value, a NULL value and a NULL sort key; groups 2 and 3 hold just a
    // NULL and just an empty text.
    exec("INSERT INTO t VALUES (1, 'b', 2), (1, 'a', 1), (1, NULL, 0), (1, 'c', NULL), (1, 'a', 3),"
         " (2, NULL, 1), (3, '', 1)");
    // LISTAGG joins rows as they arrive. SQLite sorts NULL keys first, so 'c' leads, and the NULL
    // value is skipped without leaving a separator.
    EXPECT_EQ(query("SELECT LISTAGG(v, '; ') FROM (SELECT * FROM t WHERE g = 1 ORDER BY k)"),
              "'c; a; b; a'");
    // ORA_LISTAGG sorts by itself, with NULL keys last when ascending, so 'c' moves to the end.
    EXPECT_EQ(query("SELECT ORA_LISTAGG(v, ',', 'A', k) FROM t WHERE g = 1"), "'a,b,a,c'");
    // Descending puts the NULL key first, then k = 3, 2, 1.
    EXPECT_EQ(query("SELECT ORA_LISTAGG(v, ',', 'D', k) FROM t WHERE g = 1"), "'c,a,b,a'");
    // One letter per sort key, in order: v ascending, then k descending among equal values.
    EXPECT_EQ(query("SELECT ORA_LISTAGG(v, '-', 'AD', v, k) FROM t WHERE g = 1"), "'a-a-b-c'");
    // SQLite allows DISTINCT only in aggregates with one argument, which WM_CONCAT meets by
    // supplying its own comma.
    EXPECT_EQ(query("SELECT WM_CONCAT(DISTINCT v) FROM (SELECT * FROM t WHERE g = 1 ORDER BY v)"),
              "'a,b,c'");
    EXPECT_EQ(query("SELECT LISTAGG(v, ',') FROM t WHERE g = 2"), "NULL");
    EXPECT_EQ(query("SELECT WM_CONCAT(v) FROM t WHERE g = 3"), "NULL");
    // An aggregate without GROUP BY returns a row even when nothing matches, so NULL is expected
    // here, not "no row".
    EXPECT_EQ(query("SELECT LISTAGG(v, ',') FROM t WHERE g = 9"), "NULL");
    // Descending order with LIMIT 1 picks group 3, whose list is NULL and therefore adds nothing
    // after the colon.
    EXPECT_EQ(query("SELECT ORA_CONCAT(g, ':', LISTAGG(v)) FROM t GROUP BY g ORDER BY g DESC LIMIT 1"), "'3:'");
}

TEST_F(Functions, ListAggRefusesMoreThanVarchar2Holds)
{
    const char* rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
    // 800 values of 4 characters plus 799 commas make 3999.
    EXPECT_EQ(query(QString::fromLatin1(rows).arg(800) + "SELECT LENGTH(LISTAGG('abcd', ',')) FROM n"),
              "3999");
    // One more row makes 3204 + 800 = 4004 characters, past the limit of 4000.
    EXPECT_TRUE(query(QString::fromLatin1(rows).arg(801) + "SELECT LISTAGG('abcd', ',') FROM n")
                    .startsWith("ORA-01489"));
    // WM_CONCAT is not held to that limit: 8000 characters plus 1999 commas give 9999.
    EXPECT_EQ(query(QString::fromLatin1(rows).arg(2000) + "SELECT LENGTH(WM_CONCAT('abcd')) FROM n"),
              "9999");
}

} // namespace
} // namespace server::testing
