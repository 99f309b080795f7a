// Where SQLite and Oracle differ silently, the engine answers as Oracle: the translator, the
// function library and the session together, through real statements.
#include "core/TDateTime.h"
#include "tests/support/Database.h"

#include <QRegularExpression>

#include <cmath>

using server::OracleType;
using support::DatabaseTest;

namespace {

// A date travels through the engine as a count of days in a double, with the time of day as its
// fraction: 18 hours are 0.75. Leaving out the hour and minute gives midnight, a whole number,
// which is what the TRUNC cases compare with.
double day(int y, int m, int d, int h = 0, int mi = 0) { return core::TDateTime::fromDate(y, m, d, h, mi).value; }

// Works on one small table made anew for the test, whose two rows are opposites: the first has a
// name, a value and a date, the second has none of them. The expected counts below rest on exactly
// these two rows, so a third row or another value here changes many of them.
class SessionDialectTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        exec("CREATE TABLE NORIX.T_DIALETO (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20), VALOR NUMBER(15,2), "
             "DIA DATE, TEXTO CLOB, ARQUIVO BLOB, SIGLA CHAR(3))");
        // The date is bound with a time of day, so that TRUNC(DIA) and DIA - TRUNC(DIA) have a
        // fraction to take off: 18:00 leaves 0.75. SIGLA is two characters in a CHAR(3) column and
        // comes from a literal here, while the next row's comes from a bind.
        exec("INSERT INTO NORIX.T_DIALETO (ID, NOME, VALOR, DIA, SIGLA) VALUES (1, 'Abc', 10.5, :DIA, 'ab')",
             {day(2024, 3, 10, 18)});
        // The bound empty text must be stored as NULL, or the cases that count NOME IS NULL would
        // find no row. VALOR and DIA are not named and so are NULL too, which the NVL and subquery
        // cases need.
        exec("INSERT INTO NORIX.T_DIALETO (ID, NOME, SIGLA) SELECT 2, :NOME, :SIGLA FROM DUAL", {QString(""), "x"});
    }
};

TEST_F(SessionDialectTest, ExpressionsFollowOracle)
{
    struct Case {
        const char* sql;
        QVariantList binds;
        QVariant expected;   // invalid: NULL
    };
    // Plain SQLite would answer many of these otherwise: it divides 1 by 2 as integers, and its
    // LIKE takes 'a%' for 'Abc'. ROUND(1.005, 2) must round the decimal as written, though the
    // nearest double lies just below it, and halves go away from zero, -2.5 to -3. ADD_MONTHS from
    // 31 January stops at the last day of the shorter month, 29 February 2024.
    const Case cases[] = {
        {"SELECT 1 / 2 FROM DUAL", {}, 0.5},
        {"SELECT 7 / 4 FROM DUAL", {}, 1.75},
        {"SELECT 'a' || NULL || 'b' FROM DUAL", {}, "ab"},
        {"SELECT NULL || NULL FROM DUAL", {}, {}},
        {"SELECT COUNT(*) FROM NORIX.T_DIALETO WHERE NOME LIKE 'a%'", {}, 0},
        {"SELECT COUNT(*) FROM NORIX.T_DIALETO WHERE NOME LIKE 'A%'", {}, 1},
        {"SELECT ROUND(1.005, 2) FROM DUAL", {}, 1.01},
        {"SELECT ROUND(2.5) FROM DUAL", {}, 3},
        {"SELECT ROUND(-2.5) FROM DUAL", {}, -3},
        {"SELECT TRUNC(-2.7) FROM DUAL", {}, -2},
        {"SELECT TRUNC(1.239, 2) FROM DUAL", {}, 1.23},
        {"SELECT CASE WHEN '' IS NULL THEN 1 ELSE 0 END FROM DUAL", {}, 1},
        {"SELECT CASE WHEN :X IS NULL THEN 1 ELSE 0 END FROM DUAL", {QString("")}, 1},
        {"SELECT COUNT(*) FROM NORIX.T_DIALETO WHERE NOME IS NULL", {}, 1},
        {"SELECT NVL(VALOR, 0) + 1 FROM NORIX.T_DIALETO WHERE ID = 2", {}, 1},
        {"SELECT TO_DATE('31/01/2024', 'DD/MM/YYYY') + 1 FROM DUAL", {}, day(2024, 2, 1)},
        {"SELECT ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1) FROM DUAL", {}, day(2024, 2, 29)},
        {"SELECT DIA - TRUNC(DIA) FROM NORIX.T_DIALETO WHERE ID = 1", {}, 0.75},
        {"SELECT TRUNC(DIA) FROM NORIX.T_DIALETO WHERE ID = 1", {}, day(2024, 3, 10)},
        {"SELECT COUNT(*) FROM NORIX.T_DIALETO WHERE DIA BETWEEN :A AND :B", {day(2024, 3, 10), day(2024, 3, 11)}, 1},
        {"SELECT COUNT(*) FROM NORIX.T_DIALETO WHERE DIA > TO_DATE('10/03/2024', 'DD/MM/YYYY') - 60", {}, 1},
        {"SELECT TO_CHAR(DIA, 'DD/MM/YYYY HH24:MI') FROM NORIX.T_DIALETO WHERE ID = 1", {}, "10/03/2024 18:00"},
        // a subquery as a value: its one row's value (by key or not, of any kind), or NULL for none
        {"SELECT (SELECT NOME FROM NORIX.T_DIALETO WHERE ID = :ID) FROM DUAL", {1}, "Abc"},
        {"SELECT (SELECT NOME FROM NORIX.T_DIALETO WHERE VALOR > 10) FROM DUAL", {}, "Abc"},
        {"SELECT (SELECT VALOR FROM NORIX.T_DIALETO WHERE NOME IS NOT NULL) FROM DUAL", {}, 10.5},
        {"SELECT (SELECT ID FROM NORIX.T_DIALETO WHERE VALOR IS NULL) FROM DUAL", {}, 2},
        {"SELECT (SELECT DIA FROM NORIX.T_DIALETO WHERE DIA IS NOT NULL) FROM DUAL", {}, day(2024, 3, 10, 18)},
        {"SELECT (SELECT NOME FROM NORIX.T_DIALETO WHERE VALOR > 99) FROM DUAL", {}, {}},
        {"SELECT (SELECT ID FROM NORIX.T_DIALETO WHERE ROWNUM = 1 AND ID > 1) FROM DUAL", {}, 2},
        {"SELECT COUNT(*) FROM NORIX.T_DIALETO T WHERE ID = (SELECT MAX(ID) FROM NORIX.T_DIALETO U WHERE U.ID <= T.ID)",
         {}, 2},
        {"SELECT SUM((SELECT U.ID FROM NORIX.T_DIALETO U WHERE U.ID = T.ID AND U.NOME IS NULL)) FROM NORIX.T_DIALETO T",
         {}, 2},
        // CHAR(n) keeps its values blank-padded to n, however they were written
        {"SELECT '[' || SIGLA || ']' FROM NORIX.T_DIALETO WHERE ID = 1", {}, "[ab ]"},
        {"SELECT '[' || SIGLA || ']' FROM NORIX.T_DIALETO WHERE ID = 2", {}, "[x  ]"},
    };
    // The cases only read, so their order does not matter and a new one can go in anywhere.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QVariant got = value(QString::fromUtf8(c.sql), c.binds);
        // The kind of comparison is chosen by the type of the expected value, not of the one read:
        // an empty variant asks for NULL, text is compared as text, and the rest as numbers.
        if (!c.expected.isValid()) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::QString || c.expected.typeId() == QMetaType::QByteArray
                   || c.expected.typeId() == QMetaType::Char) {
            EXPECT_EQ(got.toString(), c.expected.toString());
        } else {
            // Dates are compared here as well, as days. The tolerance of 1e-9 day is under a tenth
            // of a millisecond, so it forgives the rounding of doubles, while a date off by one
            // second, about 1.2e-5 day, still fails.
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-9) << got.toString().toStdString();
        }
    }
}

// The description of the result is tested apart from its values, and no row is fetched. Unquoted
// names and aliases come out in capitals while a quoted alias keeps its case and its blank. An
// expression takes its type from its operands: a date plus a number is a date, but a date minus a
// date is a number.
TEST_F(SessionDialectTest, ResultColumnsHaveOracleNamesAndTypes)
{
    auto cursor = session().prepare(
        "SELECT id, nome apelido, VALOR \"Valor Total\", DIA, TEXTO, ARQUIVO, SYSDATE agora, DIA + 1 amanha, "
        "SYSDATE - DIA dias, NVL(DIA, SYSDATE) quando, TO_CHAR(VALOR) texto_valor FROM NORIX.T_DIALETO");
    cursor->execute();
    struct Expected {
        const char* name;
        OracleType type;
    };
    // The entries are matched to the select list by position, so a column added to the query needs
    // its entry at the same place.
    const Expected expected[] = {
        {"ID", OracleType::Number},      {"APELIDO", OracleType::Varchar2}, {"Valor Total", OracleType::Number},
        {"DIA", OracleType::Date},       {"TEXTO", OracleType::Clob},       {"ARQUIVO", OracleType::Blob},
        {"AGORA", OracleType::Date},     {"AMANHA", OracleType::Date},      {"DIAS", OracleType::Number},
        {"QUANDO", OracleType::Date},    {"TEXTO_VALOR", OracleType::Varchar2},
    };
    // Asserted, not just expected, because the loop counts by the cursor's columns and would read
    // past the end of the array if there were more of them.
    ASSERT_EQ(cursor->columnCount(), int(std::size(expected)));
    for (int i = 0; i < cursor->columnCount(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cursor->column(i).name.toStdString(), expected[i].name);
        EXPECT_EQ(cursor->column(i).type, expected[i].type);
    }
    // Length, precision and scale come from the table's declaration, VARCHAR2(20) and
    // NUMBER(15,2), and must survive the aliases these two columns were given.
    EXPECT_EQ(cursor->column(1).size, 20);
    EXPECT_EQ(cursor->column(2).precision, 15);
    EXPECT_EQ(cursor->column(2).scale, 2);
}

// The session's time zone is the workstation's offset, as a document's moment quotes it after the
// time ("2024-03-10T18:00:00-03:00"), in a query and in a block.
TEST_F(SessionDialectTest, SessionTimeZoneIsTheWorkstationsOffset)
{
    // The offset is the one in force now, not the one of the stored day, so in a zone with
    // daylight saving the expected text changes through the year while the stored date does not.
    const int minutos = QDateTime::currentDateTime().offsetFromUtc() / 60;
    // The sign is written once and both parts are taken as absolute values; otherwise a negative
    // offset would bring its minus into the hours and the minutes. An offset of -210 minutes gives
    // "-03:30".
    const QString esperado = QString::asprintf("%c%02d:%02d", minutos < 0 ? '-' : '+', qAbs(minutos) / 60, qAbs(minutos) % 60);
    EXPECT_EQ(value("SELECT REPLACE(TO_CHAR(DIA, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE "
                    "FROM NORIX.T_DIALETO WHERE ID = 1")
                  .toString(),
              "2024-03-10T18:00:00" + esperado);
    // The form is checked apart from the value: a sign, two digits, a colon and two digits, with
    // nothing before or after.
    EXPECT_TRUE(QRegularExpression("^[+-]\\d\\d:\\d\\d$").match(value("SELECT SESSIONTIMEZONE FROM DUAL").toString()).hasMatch());
    auto cursor = session().prepare("SELECT SESSIONTIMEZONE FUSO FROM DUAL");
    cursor->execute();
    EXPECT_EQ(cursor->column(0).type, OracleType::Varchar2);
    // Inside a block the name is evaluated by another road than in a plain query, so its result is
    // stored in a column and read back to compare the two.
    exec("BEGIN UPDATE NORIX.T_DIALETO SET NOME = SESSIONTIMEZONE WHERE ID = 2; END;");
    EXPECT_EQ(value("SELECT NOME FROM NORIX.T_DIALETO WHERE ID = 2").toString(), esperado);
}

TEST_F(SessionDialectTest, ValuesComeBackTyped)
{
    // SIGLA is given a number, to show that a value converted to text is padded as well. The bytes
    // are passed with their length, so that they are bound as binary data and not as text.
    exec("UPDATE NORIX.T_DIALETO SET ARQUIVO = :B, TEXTO = :T, SIGLA = 7 WHERE ID = 1", {QByteArray("\x01\x02", 2), "longo"});
    const auto row = rows("SELECT ID, NOME, VALOR, DIA, TEXTO, ARQUIVO, SIGLA FROM NORIX.T_DIALETO WHERE ID = 1").value(0);
    // If the query gave no row, value(0) would be an empty list; stopping here keeps the indexing
    // below within its bounds.
    ASSERT_EQ(row.size(), 7);
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].toString(), "Abc");
    EXPECT_DOUBLE_EQ(row[2].toDouble(), 10.5);
    // A date comes back as a plain double, the same form in which it was bound, so callers can
    // compute with it without converting.
    EXPECT_EQ(row[3].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(row[3].toDouble(), day(2024, 3, 10, 18));
    EXPECT_EQ(row[4].toString(), "longo");
    EXPECT_EQ(row[5].toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(row[6].toString(), "7  ");
}

} // namespace

namespace {

// NVL and COALESCE are typed by their first argument, also when that is '' (a NULL of type
// VARCHAR2): the result is text, compared with a number as a number and with text as text.
TEST_F(SessionDialectTest, NvlAndCoalesceOfEmptyTextAreText)
{
    struct Case {
        const char* condition;
        bool holds;
    };
    // In NVL('', 10) > 9 the text '10' is turned into a number because its partner is one, and 10
    // is greater than 9. With '9' on the right both sides are text and the order is that of
    // characters. VALOR is 10.5 in the first row, and becomes '10,5' with the comma as decimal
    // separator.
    const Case cases[] = {
        {"NVL('', 5) = 5", true},
        {"NVL('', 5) = '5'", true},
        {"COALESCE('', 5) = 5", true},
        {"COALESCE('', 5) = '5'", true},
        {"COALESCE('', '', 5) = '5'", true},
        {"NVL('', 10) > 9", true},
        {"NVL('', 10) > '9'", false},   // text against text: '10' sorts before '9'
        {"COALESCE('', VALOR) > '9'", false},
        {"NVL('', VALOR) = '10,5'", true},   // the number as text, by the session's separators
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // The condition is added to a filter on one row, so the count is 1 when it holds and 0
        // when it does not.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX.T_DIALETO WHERE ID = 1 AND ") + QLatin1String(c.condition))
                      .toInt(),
                  c.holds ? 1 : 0);
    }
    auto cursor = session().prepare("SELECT NVL('', 5) N, COALESCE('', SYSDATE) C FROM DUAL");
    cursor->execute();
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->column(0).type, OracleType::Varchar2);
    // The date is the argument that gives the value, but the empty text in front of it still
    // decides the type of the column.
    EXPECT_EQ(cursor->column(1).type, OracleType::Varchar2);
    EXPECT_EQ(cursor->value(0).toString(), "5");
}

} // namespace
