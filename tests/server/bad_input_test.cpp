// Statements a careless or hostile user may type: each ends in the error Oracle gives for it (never
// a crash, a runaway or ORA-00600), and the session stays usable afterwards.
#include "server/Session.h"
#include "tests/support/Database.h"

using server::OracleError;
using support::DatabaseTest;

namespace {

struct BadStatement {
    QString sql;
    int code;   // the ORA- code the user sees
};

QString repeated(const QString& piece, int times, const QString& separator)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << (piece.contains(QLatin1String("%1")) ? piece.arg(i) : piece);
    return parts.join(separator);
}

QString nested(const QString& open, const QString& middle, const QString& close, int depth)
{
    return open.repeated(depth) + middle + close.repeated(depth);
}

class BadInputTest : public DatabaseTest {
protected:
    int codeOf(const QString& sql)
    {
        try {
            session().selectValue(sql);   // reads the row, as a user's window would
        } catch (const OracleError& e) {
            return e.code();
        }
        return 0;
    }
    void expectCodes(const std::vector<BadStatement>& cases)
    {
        for (const BadStatement& c : cases)
            EXPECT_EQ(codeOf(c.sql), c.code) << c.sql.left(200).toStdString();
        // Nothing of the above broke the session.
        EXPECT_EQ(value("SELECT 1 + 1 FROM DUAL").toInt(), 2);
    }
};

TEST_F(BadInputTest, WrongArgumentCountsAreRefusedWhenTranslated)
{
    // A built-in of one fixed count: ORA-00909; a range: ORA-00938 below it, ORA-00939 above it.
    struct Arity { const char* name; int least; int most; };
    const Arity builtins[] = {
        {"NVL", 2, 2}, {"NVL2", 3, 3}, {"CONCAT", 2, 2}, {"LENGTH", 1, 1}, {"UPPER", 1, 1},
        {"LOWER", 1, 1}, {"INITCAP", 1, 1}, {"TRIM", 1, 1}, {"TRANSLATE", 3, 3}, {"CHR", 1, 1},
        {"ASCII", 1, 1}, {"ADD_MONTHS", 2, 2}, {"LAST_DAY", 1, 1}, {"MONTHS_BETWEEN", 2, 2},
        {"MOD", 2, 2}, {"ABS", 1, 1}, {"SIGN", 1, 1}, {"CEIL", 1, 1}, {"FLOOR", 1, 1},
        {"POWER", 2, 2}, {"SQRT", 1, 1}, {"SUBSTR", 2, 3}, {"INSTR", 2, 4}, {"LPAD", 2, 3},
        {"RPAD", 2, 3}, {"LTRIM", 1, 2}, {"RTRIM", 1, 2}, {"REPLACE", 2, 3}, {"TO_CHAR", 1, 2},
        {"TO_NUMBER", 1, 2}, {"TO_DATE", 1, 2}, {"ROUND", 1, 2}, {"TRUNC", 1, 2},
        {"DECODE", 3, 255}, {"COALESCE", 2, -1}, {"GREATEST", 1, -1}, {"LEAST", 1, -1},
    };
    std::vector<BadStatement> cases;
    for (const Arity& f : builtins) {
        const bool fixed = f.least == f.most;
        const QString name = QString::fromLatin1(f.name);
        cases.push_back({QStringLiteral("SELECT %1(%2) FROM DUAL").arg(name, repeated("'1'", f.least - 1, ", ")),
                         fixed ? 909 : 938});
        if (f.most > 0)
            cases.push_back({QStringLiteral("SELECT %1(%2) FROM DUAL").arg(name, repeated("'1'", f.most + 1, ", ")),
                             fixed ? 909 : 939});
    }
    // Zero arguments of the list functions used to read past their arguments.
    cases.push_back({QStringLiteral("SELECT LEAST() FROM DUAL"), 938});
    cases.push_back({QStringLiteral("SELECT GREATEST() FROM DUAL"), 938});
    cases.push_back({QStringLiteral("SELECT DECODE() FROM DUAL"), 938});
    cases.push_back({QStringLiteral("SELECT SUM(1, 2) FROM DUAL"), 909});
    expectCodes(cases);
    // The counts Oracle takes still work.
    EXPECT_EQ(value("SELECT DECODE(1, 1, 'um') || LEAST(3, 2) || NVL(NULL, 'x') FROM DUAL").toString(), "um2x");
}

TEST_F(BadInputTest, UserInputNeverEndsInAnInternalError)
{
    const QString manyColumns = QStringLiteral("SELECT ") + repeated("1 C%1", 100000, ", ") + " FROM DUAL";
    expectCodes({
        {QStringLiteral("SELECT 'a") + QChar(0) + QStringLiteral("b' FROM DUAL"), 911},
        {QStringLiteral("SELECT 1 FROM DUAL WHERE 'x' = '") + QChar(0) + QStringLiteral("'"), 911},
        {manyColumns, 1792},
        {QStringLiteral("SELECT ") + repeated("1 C%1", 1001, ", ") + " FROM DUAL", 1792},
    });
    // A thousand columns are Oracle's limit, and allowed.
    EXPECT_EQ(rows(QStringLiteral("SELECT ") + repeated("%1 C%1", 1000, ", ") + " FROM DUAL").first().size(), 1000);
}

TEST_F(BadInputTest, LongCompoundsRunInOracleOrder)
{
    // SQLite stops at 500 members of one compound; Oracle has no such limit.
    const QString all = repeated("SELECT %1 N FROM DUAL", 10000, " UNION ALL ");
    EXPECT_EQ(value("SELECT COUNT(*), SUM(N) FROM (" + all + ")").toInt(), 10000);
    EXPECT_EQ(rows("SELECT SUM(N) FROM (" + all + ")").first().first().toLongLong(), 49995000LL);
    // Left to right across the nesting: the MINUS at the end removes what the UNIONs gathered.
    const QString mixed = repeated("SELECT MOD(%1, 7) N FROM DUAL", 900, " UNION ") + " MINUS SELECT 3 FROM DUAL";
    EXPECT_EQ(rows(mixed + " ORDER BY 1"), (QList<QVariantList>{{0}, {1}, {2}, {4}, {5}, {6}}));
    // ((9 MINUS 0) UNION 1 UNION ... UNION 6) MINUS 3, not 9 MINUS (...).
    EXPECT_EQ(rows("SELECT 9 N FROM DUAL MINUS " + mixed + " ORDER BY 1"),
              (QList<QVariantList>{{0}, {1}, {2}, {4}, {5}, {6}, {9}}));
    // Mixed operators nest at each step; past a thousand members that is refused, not overflowed.
    EXPECT_EQ(codeOf(repeated("SELECT %1 N FROM DUAL", 1200, " UNION ") + " MINUS SELECT 3 FROM DUAL"), 1795);
}

TEST_F(BadInputTest, LongOperatorChainsRunUpToTheirLimit)
{
    // A chain of || used to overflow SQLite's parser after about a hundred terms.
    EXPECT_EQ(value("SELECT 'a'" + repeated(" || %1", 999, "") + " FROM DUAL").toString().size(), 1 + 10 + 180 + 899 * 3);
    EXPECT_EQ(value("SELECT 1" + repeated(" + %1", 30, "") + " FROM DUAL").toLongLong(), 1 + 30LL * 29 / 2);
    EXPECT_EQ(value("SELECT 10 - (2 + 3) - 1 FROM DUAL").toInt(), 4);
    EXPECT_EQ(value("SELECT 2 * 3 + 4 * 5 - 6 FROM DUAL").toInt(), 20);
    // A chain is one call per hundred terms, so SQLite's parser never sees it deep.
    EXPECT_EQ(value("SELECT 1" + repeated(" + 1", 400, "") + " FROM DUAL").toInt(), 401);
    EXPECT_EQ(value("SELECT 1" + repeated(" + 1", 999, "") + " FROM DUAL").toInt(), 1000);
    // Past a thousand terms the tree itself would be too deep for its readers.
    EXPECT_EQ(codeOf("SELECT 1" + repeated(" + 1", 1001, "") + " FROM DUAL"), 1795);
    // Groups after a minus or a division keep the value: 1000 - 1 - 2 - ... and alternating signs.
    EXPECT_EQ(value("SELECT 100000" + repeated(" - %1", 250, "") + " FROM DUAL").toLongLong(), 100000 - 250LL * 249 / 2);
    EXPECT_EQ(value("SELECT 0" + repeated(" - %1 + 1", 150, "") + " FROM DUAL").toLongLong(), 150 - 150LL * 149 / 2);
    EXPECT_EQ(value("SELECT 2" + repeated(" * 2", 120, "") + repeated(" / 2", 120, "") + " FROM DUAL").toInt(), 2);
    EXPECT_EQ(value("SELECT 1" + repeated(" * 3 / 3", 110, "") + " FROM DUAL").toInt(), 1);
}

TEST_F(BadInputTest, TextResultsStopAtOraclesLimits)
{
    // In SQL, padding to a huge length stops silently at VARCHAR2's 4000, without building more.
    EXPECT_EQ(value("SELECT LENGTH(LPAD('x', 1e9)) FROM DUAL").toInt(), 4000);
    EXPECT_EQ(value("SELECT LENGTH(RPAD('x', 2147483648, 'ab')) FROM DUAL").toInt(), 4000);
    EXPECT_EQ(value("SELECT LENGTH(LPAD('x', 40)) FROM DUAL").toInt(), 40);
    // A replacement that would grow past it is refused before it is built.
    expectCodes({{QStringLiteral("SELECT REPLACE(LPAD('x', 3000, 'x'), 'x', 'yy') FROM DUAL"), 1489},
                 {QStringLiteral("SELECT REPLACE(LPAD('x', 4000, 'x'), 'x', LPAD('y', 4000, 'y')) FROM DUAL"), 1489}});
    EXPECT_EQ(value("SELECT REPLACE('a-b', '-', '--') FROM DUAL").toString(), "a--b");

    // A PL/SQL expression holds up to 32767 characters and refuses more with ORA-06502; a SQL
    // statement of the block keeps SQL's limit.
    exec("CREATE TABLE lengths (what VARCHAR2(10), n NUMBER)");
    exec("DECLARE v VARCHAR2(32767); w VARCHAR2(32767); BEGIN "
         "v := LPAD('x', 32767, 'x'); INSERT INTO lengths VALUES ('pad', LENGTH(v)); "
         "w := REPLACE(LPAD('x', 16000, 'x'), 'x', 'yy'); INSERT INTO lengths VALUES ('replace', LENGTH(w)); "
         "SELECT RPAD('x', 32767) INTO w FROM DUAL; INSERT INTO lengths VALUES ('select', LENGTH(w)); END;");
    EXPECT_EQ(value("SELECT n FROM lengths WHERE what = 'pad'").toInt(), 32767);
    EXPECT_EQ(value("SELECT n FROM lengths WHERE what = 'replace'").toInt(), 32000);
    EXPECT_EQ(value("SELECT n FROM lengths WHERE what = 'select'").toInt(), 4000);
    for (const char* block : {"DECLARE v VARCHAR2(32767); BEGIN v := LPAD('x', 32768); END;",
                              "DECLARE v VARCHAR2(32767); BEGIN v := RPAD('x', 1e9, 'ab'); END;",
                              "DECLARE v VARCHAR2(32767); BEGIN v := REPLACE(LPAD('x', 20000, 'x'), 'x', 'yy'); END;"}) {
        try {
            session().execute(QString::fromLatin1(block));
            ADD_FAILURE() << block << ": no error";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 6502) << block << ": " << e.what();
        }
    }
    // A SQL statement after a block is back at SQL's limit.
    EXPECT_EQ(value("SELECT LENGTH(LPAD('x', 5000)) FROM DUAL").toInt(), 4000);
}

TEST_F(BadInputTest, OverflowAndDateRangeAreErrorsNotWrongValues)
{
    expectCodes({
        {QStringLiteral("SELECT 1e400 FROM DUAL"), 1426},
        {QStringLiteral("SELECT 1e126 FROM DUAL"), 1426},
        {QStringLiteral("SELECT TO_NUMBER('1e400') FROM DUAL"), 1426},
        {QStringLiteral("SELECT TO_NUMBER('1,5e200') FROM DUAL"), 1426},
        {QStringLiteral("SELECT POWER(10, 400) FROM DUAL"), 1426},
        {QStringLiteral("SELECT 1e125 * 1e125 * 1e125 FROM DUAL"), 1426},
        {QStringLiteral("SELECT -1e125 * 1e125 * 1e125 FROM DUAL"), 1426},
        {QStringLiteral("SELECT SYSDATE + 1e300 FROM DUAL"), 1426},   // 1e300 is no NUMBER already
        {QStringLiteral("SELECT SYSDATE + 1e100 FROM DUAL"), 1841},
        {QStringLiteral("SELECT SYSDATE + 1e10 FROM DUAL"), 1841},
        {QStringLiteral("SELECT SYSDATE - 1e10 FROM DUAL"), 1841},
        {QStringLiteral("SELECT TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1 FROM DUAL"), 1841},
        {QStringLiteral("SELECT ADD_MONTHS(TO_DATE('01/01/9999', 'DD/MM/YYYY'), 12) FROM DUAL"), 1841},
        {QStringLiteral("SELECT TO_DATE('01/01/-1', 'DD/MM/YYYY') FROM DUAL"), 1841},
        {QStringLiteral("SELECT TO_DATE('01/01/-2025', 'DD/MM/RRRR') FROM DUAL"), 1841},
    });
    // The edges themselves are values.
    EXPECT_EQ(value("SELECT TO_CHAR(TO_DATE('30/12/9999', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY') FROM DUAL").toString(),
              "31/12/9999");
    EXPECT_EQ(value("SELECT TO_CHAR(TO_DATE('01-01-2025', 'DD-MM-YYYY') - 1, 'DD/MM/YYYY') FROM DUAL").toString(),
              "31/12/2024");
    EXPECT_EQ(value("SELECT TO_NUMBER('1,5e3') FROM DUAL").toInt(), 1500);
}

TEST_F(BadInputTest, DeepNestingStopsWithAClearError)
{
    struct Deep { const char* what; QString sql; int code; };
    const std::vector<Deep> cases = {
        {"blocks", nested("BEGIN ", "NULL;", " END;", 3000), 6550},
        {"IF", "BEGIN " + nested("IF 1 = 1 THEN ", "NULL;", " END IF;", 3000) + " END;", 6550},
        {"handlers", nested("BEGIN NULL; EXCEPTION WHEN OTHERS THEN ", "NULL;", " END;", 3000), 6550},
        {"parentheses", "SELECT " + nested("(", "1", ")", 3000) + " FROM DUAL", 907},
    };
    for (const Deep& d : cases) {
        try {
            session().execute(d.sql);
            ADD_FAILURE() << d.what << ": no error";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), d.code) << d.what;
            if (d.code == 6550) {
                EXPECT_TRUE(e.text().contains("PLS-00123")) << d.what << ": " << e.what();
            }
        }
    }
    // A depth the system's blocks may use still runs.
    exec(nested("BEGIN ", "NULL;", " END;", 50));
    exec("BEGIN " + nested("IF 1 = 1 THEN ", "NULL;", " END IF;", 50) + " END;");
}

} // namespace
