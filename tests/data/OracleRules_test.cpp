// Oracle's rules for types, conversions, ROWNUM, CHAR and decimal numbers, each case run through
// the data classes and through the norix-sql client on the same rows.
#include "tests/data/DataFixture.h"
#include "core/TDateTime.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace datatest {

namespace {

// One statement with the single outcome that both ways of running it must give. Rows and errors
// share one text, so a case says in one string whether it succeeds.
struct RuleCase {
    // Written without a closing semicolon, which throughClient adds. Queries must start with
    // SELECT in capitals, since throughDataClasses chooses between opening and executing by that
    // word.
    const char* sql;
    // The first column of every row joined by "|" ("" for no row), or the ORA- code it fails with.
    const char* expected;
    // An invalid QVariant, the default, means that the statement has no :V. A valid one also keeps
    // the case away from the client, which gets its input as plain script text.
    QVariant bind = QVariant();   // the value of :V, bound with its own type (data classes only)
};

// REGRA: numbers as text, money, dates and CHAR/VARCHAR2 pairs; REGRA_X: a text that is no number
// and a CLOB;
// REGRA_LONGO: numbers past a double's digits beside a short one; REGRA_CHAVE: such numbers as a
// key and in an index.
const QStringList& fixture()
{
    // Built once and then run twice for each test, in the fixture's own database and in the
    // client's file, so both sides hold the same rows.
    static const QStringList statements = [] {
        // The REGRA rows are chosen to tell rules apart. TXT '10' and '010' are the same number
        // but different texts. CH pads to five characters, so rows 1 and 2 both hold 'ab   ',
        // while VC has those blanks only in row 2; CH and VC are therefore equal as they stand in
        // row 2 alone. GRP is 10, 9 and 11, so its order differs from that of ID.
        QStringList s{
            QStringLiteral("CREATE TABLE NORIX.REGRA (ID NUMBER, TXT VARCHAR2(10), VALOR NUMBER(15,2), DIA DATE, "
                           "CH CHAR(5), VC VARCHAR2(6), GRP NUMBER)"),
            QStringLiteral("CREATE TABLE NORIX.REGRA_X (TXT VARCHAR2(10), OBS CLOB)"),
            QStringLiteral("CREATE TABLE NORIX.REGRA_CENTAVOS (VALOR NUMBER(15,2))"),
            QStringLiteral("CREATE TABLE NORIX.REGRA_LONGO (ID NUMBER(2), N NUMBER)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_LONGO VALUES (1, -12345678901234567890.5)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_LONGO VALUES (2, 0.1)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_LONGO VALUES (3, 12345678901234567890123)"),
            QStringLiteral("CREATE TABLE NORIX.REGRA_CHAVE (K NUMBER PRIMARY KEY, N NUMBER)"),
            QStringLiteral("CREATE INDEX NORIX.REGRA_CHAVE_N ON NORIX.REGRA_CHAVE (N DESC)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_CHAVE VALUES (1, 5)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_CHAVE VALUES (2.5, NULL)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_CHAVE VALUES (12345678901234567890123, -0.1000000000000000001)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_CHAVE VALUES (-12345678901234567890.5, 12345678901234567890)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_CHAVE VALUES (0.1000000000000000001, 0.1)"),
            QStringLiteral("INSERT INTO NORIX.REGRA VALUES (1, '10', 10.5, TO_DATE('05/03/2024', 'DD/MM/YYYY'), "
                           "'ab', 'ab', 10)"),
            QStringLiteral("INSERT INTO NORIX.REGRA VALUES (2, '9', 0.1, TO_DATE('06/03/2024', 'DD/MM/YYYY'), "
                           "'ab', 'ab   ', 9)"),
            QStringLiteral("INSERT INTO NORIX.REGRA VALUES (3, '010', 0.2, TO_DATE('07/03/2024', 'DD/MM/YYYY'), "
                           "'x', 'x', 11)"),
            QStringLiteral("INSERT INTO NORIX.REGRA_X VALUES ('abc', RPAD('o', 3000, 'o'))"),
        };
        // 300 times 0.07 is exactly 21 in decimal. Adding the nearest binary fractions instead
        // could drift away from it, which the SUM cases look for.
        for (int i = 0; i < 300; ++i)
            s.append(QStringLiteral("INSERT INTO NORIX.REGRA_CENTAVOS VALUES (0.07)"));
        return s;
    }();
    return statements;
}

// Writes a field value the way the client prints it, so that one expected text serves both. Null
// becomes empty text, hence a single row with NULL looks the same as no row at all.
QString variantText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 gives "0.3", not
    // 0.30000000000000004. QString::number writes a decimal point whatever the session's separator
    // is, which is why plain numbers are expected as 2.5 but TO_CHAR results as 2,5.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// A NUMBER as the data classes hand on a value past a double's digits.
QVariant wideNumber(const char* digits)
{
    // The digits go from text to Decimal without passing through a double, which could not hold
    // them. They are written with a decimal point.
    server::functions::Decimal d;
    server::functions::Decimal::parse(QString::fromLatin1(digits), d);
    return server::wideNumberValue(d.toStored());
}

// Cuts a message down to its first code: nine characters, "ORA-" and five digits, as in ORA-01722.
// A message without a code is returned whole, so a failed comparison shows what really went wrong.
QString errorCode(const QString& message)
{
    const qsizetype at = message.indexOf(QLatin1String("ORA-"));
    return at < 0 ? message : message.mid(at, 9);
}

// Keeps two databases with the same content: the one behind session() and query(), and the file
// dbFile that norix-sql opens. check() sends each case through one or both and compares the result
// with the same expected text.
class OracleRulesTest : public DataTest {
protected:
    // Runs before each test, so a test may change the tables without touching the next one. The
    // base class has to be set up first, because exec() and session() are used right after it.
    void SetUp() override
    {
        DataTest::SetUp();
        for (const QString& statement : fixture())
            exec(statement);
        // throughDataClasses rolls back after each case. Without this commit the first rollback
        // would take the fixture's rows with it.
        session().commit();
        ASSERT_TRUE(dir.isValid());
        dbFile = dir.filePath(QStringLiteral("regras.db"));
        // The same statements become one script, each ended by a semicolon and a line break, the
        // form in which the client is fed throughout.
        QString script = fixture().join(QLatin1String(";\n")) + QLatin1String(";\n");
        const Run created = client(script);
        // A failed ASSERT in SetUp keeps the test body from running, so a broken fixture does not
        // show up as a long list of wrong results.
        ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    }

    // What one run of the client left behind. The exit code starts at -1, a value that SetUp and
    // throughClient both take as a failure.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Starts a new process for each script, so nothing but the content of dbFile passes from one
    // run to the next. The rows written in SetUp are read by later runs although its script has no
    // COMMIT; a successful write made by a case therefore stays in the file too, unlike on the
    // data class side.
    Run client(const QString& input)
    {
        QProcess process;
        // The path is relative to the directory of the test program, not to the working directory,
        // so the tests can be started from anywhere as long as tools lies beside that directory.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/norix-sql"),
                      {QStringLiteral("--db"), dbFile});
        // EXPECT rather than ASSERT here, since ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        process.write(input.toUtf8());
        // Ends the client's input. The scripts have no closing command, so without this the client
        // could go on waiting for more and the wait below would run into its limit of 60,000 ms.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Turns the printed table into the form of RuleCase::expected. The output "ID\n1\n3\n" splits
    // into ID, 1, 3 and an empty piece; the empty piece and the heading go, and "1|3" is left.
    QString throughClient(const RuleCase& c)
    {
        const Run run = client(QString::fromUtf8(c.sql) + QLatin1String(";\n"));
        if (run.exitCode != 0)
            return errorCode(run.err);
        QStringList lines = run.out.split(QLatin1Char('\n'));
        // Removes just one empty piece, the one after the last line break. A last row that is NULL
        // prints an empty line of its own, which has to stay: that is how "dez|nove|" keeps its
        // closing bar.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines.removeFirst();   // the column names
        QStringList values;
        // Columns are separated by tabs and only the first one counts. A value that itself holds a
        // tab or a line break would be cut, so cases should not produce one.
        for (const QString& line : lines)
            values.append(line.section(QLatin1Char('\t'), 0, 0));
        return values.join(QLatin1Char('|'));
    }

    // Runs the case through TQuery and gives rows or error code in the same form as throughClient.
    // A statement that is not a SELECT gives empty text when it succeeds.
    QString throughDataClasses(const RuleCase& c)
    {
        db::TQuery* q = query(QString::fromUtf8(c.sql));
        // The value keeps the type of its QVariant, and the comparison cases depend on that: the
        // integer 10 and the text "10" select different rows.
        if (c.bind.isValid())
            q->ParamByName(QStringLiteral("V"))->SetValue(c.bind);
        QStringList values;
        // The reading loop is inside the try as well, so an error raised while fetching counts
        // like one raised on opening. Values read before it are dropped and only the code is
        // returned.
        try {
            if (QString::fromUtf8(c.sql).startsWith(QLatin1String("SELECT"))) {
                q->Open();
                for (; !q->Eof(); q->Next())
                    values.append(variantText(q->Fields(0)->Value()));
                q->Close();
            } else {
                q->ExecSQL();
            }
        } catch (const std::exception& e) {
            // Undoes whatever the failed statement's transaction holds, so that the next case
            // starts from the committed rows.
            session().rollback();
            return errorCode(QString::fromUtf8(e.what()));
        }
        // Successful inserts and updates are undone too. Cases within one check() therefore do not
        // see each other's changes on this side.
        session().rollback();
        return values.join(QLatin1Char('|'));
    }

    // Uses EXPECT, so one wrong case does not hide those after it. The label in the message tells
    // which of the two ways went wrong for the statement.
    void check(std::initializer_list<RuleCase> cases)
    {
        for (const RuleCase& c : cases) {
            EXPECT_EQ(throughDataClasses(c), QString::fromUtf8(c.expected)) << "data classes: " << c.sql;
            if (!c.bind.isValid()) {
                EXPECT_EQ(throughClient(c), QString::fromUtf8(c.expected)) << "norix-sql: " << c.sql;
            }
        }
    }

    // QTemporaryDir removes the directory with the database file when the fixture object is
    // destroyed.
    QTemporaryDir dir;
    QString dbFile;
};

} // namespace

TEST_F(OracleRulesTest, DecodeConvertsToTheFirstSearchValueAndTheFirstResult)
{
    // The first search value sets the type of the comparison. Against 10, TXT '10', '9' and '010'
    // are read as numbers, which gives dez, nove, dez. DIA against '06/03/24' is a text comparison
    // with '06/03/2024' and fails in each row, while with DIA as search value the text is turned
    // into a date. The first result sets the type of the outcome in the same way: with NULL there,
    // GREATEST compares '10' with '9' as text and gives 9; with 5 there, it compares numbers and
    // gives 10.
    check({
        {"SELECT DECODE('1', 1, 'um', 'outro') FROM DUAL", "um"},           // text read as the number
        {"SELECT DECODE(1, '01', 'um', 'outro') FROM DUAL", "outro"},       // number read as text '1'
        {"SELECT DECODE(TXT, 10, 'dez', 9, 'nove', 'outro') FROM NORIX.REGRA ORDER BY ID", "dez|nove|dez"},
        {"SELECT DECODE(GRP, '10', 'dez', 'outro') FROM NORIX.REGRA ORDER BY ID", "dez|outro|outro"},
        {"SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "nulo"},   // two nulls match
        {"SELECT DECODE(NULL, 1, 'um') FROM DUAL", ""},
        // A text first search value: the date is read as text by the session's date format.
        {"SELECT DECODE(DIA, '06/03/2024', 'sim', 'nao') FROM NORIX.REGRA ORDER BY ID", "nao|sim|nao"},
        {"SELECT DECODE(DIA, '06/03/24', 'sim', 'nao') FROM NORIX.REGRA ORDER BY ID", "nao|nao|nao"},
        {"SELECT DECODE('06/03/2024', DIA, 'sim', 'nao') FROM NORIX.REGRA ORDER BY ID", "nao|sim|nao"},
        {"SELECT DECODE(2, 1, 10, 2, '20') + 1 FROM DUAL", "21"},           // numeric first result
        {"SELECT DECODE(2, 1, 10, 2, 'vinte') FROM DUAL", "ORA-01722"},
        {"SELECT DECODE('abc', 1, 'um', 'outro') FROM DUAL", "ORA-01722"},
        // A NULL first result makes the result text: GREATEST then compares as text.
        {"SELECT GREATEST(DECODE(2, 1, NULL, 10), '9') FROM DUAL", "9"},
        {"SELECT GREATEST(DECODE(2, 1, 5, 10), '9') FROM DUAL", "10"},
        {"SELECT DECODE(:V, 1, 'um', 'outro') FROM DUAL", "um", QVariant(QStringLiteral("01"))},
        // Character data is matched without padding, CHAR included.
        {"SELECT DECODE(CH, 'ab', 'sim', 'nao') FROM NORIX.REGRA ORDER BY ID", "nao|nao|nao"},
        {"SELECT DECODE(CH, 'ab   ', 'sim', 'nao') FROM NORIX.REGRA ORDER BY ID", "sim|sim|nao"},
        {"SELECT DECODE(CH, VC, 'sim', 'nao') FROM NORIX.REGRA ORDER BY ID", "nao|sim|nao"},
        {"SELECT DECODE(CAST('ab' AS CHAR(3)), 'ab', 'sim', 'nao') FROM DUAL", "nao"},
        {"SELECT LENGTH(DECODE(1, 1, CAST('ab' AS CHAR(4)))) FROM DUAL", "4"},
        // Numbers are matched on every digit.
        {"SELECT DECODE(1 / 3, 0.3333333333333333, 'curto', 1 / 3, 'exato') FROM DUAL", "exato"},
        {"SELECT DECODE(12345678901234567891, 12345678901234567890, 'menos', 12345678901234567891, 'igual') "
         "FROM DUAL", "igual"},
        {"SELECT COUNT(*) FROM DUAL WHERE GREATEST(0.3333333333333333, 1 / 3) = 1 / 3", "1"},
    });
}

TEST_F(OracleRulesTest, TextComparedWithNumbersAndDatesIsConverted)
{
    // Text beside a number becomes a number, so TXT > 9 holds for '10' and '010', and the joined
    // tables match in three pairs: 10, 9 and 10. Text beside a date becomes a date, so '05/03/24'
    // counts as 2024 here, unlike in DECODE. Text that cannot be converted must fail rather than
    // count as unequal. With :V the type of the bound value decides: the number 10 finds rows 1
    // and 3, the text "10" only row 1.
    check({
        {"SELECT ID FROM NORIX.REGRA WHERE TXT = 10 ORDER BY ID", "1|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT > 9 ORDER BY ID", "1|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE 9 < TXT ORDER BY ID", "1|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT IN (9, 10) ORDER BY ID", "1|2|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT NOT IN (10) ORDER BY ID", "2"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT BETWEEN 9 AND 10 ORDER BY ID", "1|2|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT IN (SELECT GRP FROM NORIX.REGRA) ORDER BY ID", "1|2|3"},
        {"SELECT CASE TXT WHEN 10 THEN 'dez' ELSE 'outro' END FROM NORIX.REGRA ORDER BY ID", "dez|outro|dez"},
        {"SELECT COUNT(*) FROM NORIX.REGRA A, NORIX.REGRA B WHERE A.TXT = B.GRP", "3"},
        {"SELECT ID FROM NORIX.REGRA WHERE GRP = '010' ORDER BY ID", "1"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA = '06/03/2024'", "2"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA > '05/03/24' ORDER BY ID", "2|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA BETWEEN '05/03/2024' AND '06/03/2024' ORDER BY ID", "1|2"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA = 'amanhã'", "ORA-01858"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA = '06/13/2024'", "ORA-01843"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA = '31/02/2024'", "ORA-01839"},
        {"SELECT COUNT(*) FROM NORIX.REGRA_X WHERE TXT = 1", "ORA-01722"},
        {"SELECT COUNT(*) FROM NORIX.REGRA_X WHERE TXT IN (1, 2)", "ORA-01722"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT < 9.5", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE TXT = 10.0", "2"},
        {"SELECT COUNT(*) FROM DUAL WHERE '1e1' = 10 AND ' 10 ' = 10", "1"},
        {"SELECT CASE WHEN TXT > 9 THEN 'maior' ELSE 'menor' END FROM NORIX.REGRA ORDER BY ID", "maior|menor|maior"},
        // Bound values compare by their own type.
        {"SELECT ID FROM NORIX.REGRA WHERE TXT = :V ORDER BY ID", "1|3", QVariant(10)},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT = :V ORDER BY ID", "1", QVariant(QStringLiteral("10"))},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT > :V ORDER BY ID", "1|3", QVariant(9.5)},
        {"SELECT ID FROM NORIX.REGRA WHERE GRP = :V", "1", QVariant(QStringLiteral("010"))},
        {"SELECT COUNT(*) FROM NORIX.REGRA_X WHERE TXT = :V", "ORA-01722", QVariant(1)},
    });
}

TEST_F(OracleRulesTest, RownumNumbersRowsAsTheyPassTheWhere)
{
    // A candidate is tested with the next free number and uses it up only when it passes. ROWNUM >
    // 1 thus finds nothing: the first row is tried as 1 and fails, and so is each row after it.
    // With ROWNUM < ID, row 1 fails on 1 < 1, row 2 passes on 1 < 2 and row 3 on 2 < 3. Sorting
    // comes after the numbering, hence 3-3|2-2|1-1, unless it is done in an inner query: by GRP
    // descending the ids are 3, 1, 2, and the first two are 3|1.
    check({
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE TXT = 10 AND ROWNUM = 1", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA A, NORIX.REGRA B WHERE A.ID = B.ID AND ROWNUM = 1", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA A, NORIX.REGRA B WHERE ROWNUM <= 4", "4"},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM > 1", ""},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM = 2", ""},
        {"SELECT ROWNUM FROM NORIX.REGRA WHERE ROWNUM BETWEEN 1 AND 2", "1|2"},
        {"SELECT ROWNUM FROM NORIX.REGRA WHERE ROWNUM BETWEEN 2 AND 3", ""},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM <= 2 OR ID = 3 ORDER BY ID", "1|2|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM < ID ORDER BY ID", "2|3"},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM <> 3 ORDER BY ID", "1|2"},
        {"SELECT COUNT(DISTINCT GRP) FROM NORIX.REGRA WHERE ROWNUM <= 2", "2"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT VC FROM NORIX.REGRA WHERE ROWNUM <= 2)", "2"},
        {"SELECT COUNT(*) FROM (SELECT GRP FROM NORIX.REGRA A WHERE ROWNUM < 3 GROUP BY GRP)", "2"},
        {"SELECT ROWNUM || '-' || ID FROM NORIX.REGRA ORDER BY ID DESC", "3-3|2-2|1-1"},
        {"SELECT ID FROM NORIX.REGRA ORDER BY ROWNUM DESC", "3|2|1"},
        {"SELECT ID FROM (SELECT ID FROM NORIX.REGRA ORDER BY GRP DESC) WHERE ROWNUM <= 2", "3|1"},
        {"SELECT ID FROM (SELECT ID FROM NORIX.REGRA ORDER BY GRP DESC) WHERE ROWNUM < 3 AND ID > 1", "3|2"},
        {"SELECT ROWNUM * 10 FROM NORIX.REGRA WHERE ID > 1", "10|20"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE EXISTS (SELECT 1 FROM NORIX.REGRA B WHERE B.GRP > 8 AND "
         "ROWNUM < B.ID)", "3"},
        {"SELECT ROWNUM FROM NORIX.REGRA WHERE ROWNUM <= :V", "1|2", QVariant(2)},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE ROWNUM < 2.5", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE ROWNUM <= 1.5", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE ROWNUM = 1.5", "0"},
        {"SELECT ID FROM (SELECT ID FROM NORIX.REGRA ORDER BY ID DESC) WHERE ROWNUM BETWEEN 1 AND 2", "3|2"},
    });
}

TEST_F(OracleRulesTest, RownumPicksTheRowsAnUpdateOrDeleteWrites)
{
    // The three writes build on one another and the SELECT shows their joint effect, so their
    // order must stay as it is.
    const QString script = QStringLiteral(
        "UPDATE NORIX.REGRA SET GRP = 0 WHERE GRP > 9 AND ROWNUM = 1;\n"
        "DELETE FROM NORIX.REGRA WHERE ROWNUM > 1;\n"
        "DELETE FROM NORIX.REGRA WHERE ID > 1 AND ROWNUM < ID - 1;\n"
        "SELECT ID || ':' || GRP FROM NORIX.REGRA ORDER BY ID;\n");
    // The first row over 9 is updated; nothing is numbered 2 without a 1; of ids 2 and 3 only the
    // second candidate (numbered 1) is numbered below its id less one.
    const Run run = client(script);
    // Checked before the output, so that an error is reported with its own text and not just as
    // missing rows.
    EXPECT_EQ(run.err, QString());
    // The heading of a computed column is its expression with the blanks taken out.
    EXPECT_EQ(run.out, QStringLiteral("ID||':'||GRP\n1:0\n2:9\n"));
    // The same three writes now go through the data classes. mid(0, 3) leaves out the SELECT,
    // whose place rows() takes below, and the split removes the semicolons.
    for (const QString& statement : script.split(QLatin1String(";\n"), Qt::SkipEmptyParts).mid(0, 3))
        exec(statement);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, GRP FROM NORIX.REGRA ORDER BY ID")),
              (QList<QVariantList>{{1, 0}, {2, 9}}));
}

TEST_F(OracleRulesTest, CharValuesAreBlankPadded)
{
    // Two CHAR operands are compared as if the shorter were padded, and a quoted literal counts as
    // CHAR, so 'ab' finds both rows. A VARCHAR2 on either side ends the padding: VC = 'ab' finds
    // only row 1, and the bound text "ab" finds no CH at all. LIKE and LENGTH see the stored
    // blanks. The '%1' case holds text that QString::arg would take for a place marker; it must
    // come back unchanged and padded to three. Too long a value fails with one code in a CAST and
    // another in a column.
    check({
        {"SELECT LENGTH(CH) FROM NORIX.REGRA ORDER BY ID", "5|5|5"},
        {"SELECT CH || '|' FROM NORIX.REGRA WHERE ID = 3", "x    |"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH = 'ab'", "2"},            // CHAR with CHAR: padded
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH = 'ab      '", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE 'ab' = CH", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH IN ('x', 'zz')", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH > 'ab' AND CH <= 'x'", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE VC = 'ab'", "1"},            // VARCHAR2: not padded
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH = CAST('ab' AS CHAR(2))", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE RTRIM(CH) = 'ab'", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH LIKE 'ab'", "0"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH LIKE 'ab%'", "2"},
        {"SELECT LENGTH(CH || 'x') FROM NORIX.REGRA WHERE ID = 1", "6"},
        {"SELECT ID FROM NORIX.REGRA WHERE CH = VC", "2"},                    // CHAR with VARCHAR2: as is
        {"SELECT COUNT(*) FROM DUAL WHERE 'a ' = 'a'", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE CAST('a' AS VARCHAR2(3)) = 'a '", "0"},
        {"SELECT COUNT(*) FROM DUAL WHERE CAST('a' AS CHAR(3)) = 'a'", "1"},
        {"SELECT LENGTH(CAST('a' AS CHAR(3))) FROM DUAL", "3"},
        {"SELECT CAST('%1' AS CHAR(3)) || '|' FROM DUAL", "%1 |"},
        {"SELECT CAST('abcd' AS CHAR(2)) FROM DUAL", "ORA-25137"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH = :V", "0", QVariant(QStringLiteral("ab"))},
        {"INSERT INTO NORIX.REGRA (ID, CH) VALUES (9, 'abcdef')", "ORA-12899"},
        {"UPDATE NORIX.REGRA SET CH = 'abcdefg' WHERE ID = 1", "ORA-12899"},
    });
}

TEST_F(OracleRulesTest, NumbersAreDecimal)
{
    // These equalities hold in decimal arithmetic but several of them fail with binary doubles,
    // where 0.1 + 0.2 is not 0.3. The sums are 10.5 + 0.1 + 0.2 = 10.8 with an average of 3.6, and
    // only the row with VALOR 0.1 satisfies VALOR * 3 = 0.3. Adding 1 to 123456789012345678 needs
    // more digits than a double has. In '1,5' * 2 the comma is the session's decimal separator.
    check({
        {"SELECT COUNT(*) FROM DUAL WHERE 0.1 + 0.2 = 0.3", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1 - 0.9 = 0.1", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1.1 * 1.1 = 1.21", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 0.1 * 3 = 0.3", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE VALOR * 3 = 0.3", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE VALOR + 0.2 BETWEEN 0.3 AND 0.4", "2"},
        {"SELECT COUNT(*) FROM DUAL WHERE (SELECT SUM(VALOR) FROM NORIX.REGRA) = 10.8", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE (SELECT SUM(VALOR) FROM NORIX.REGRA WHERE ID > 1) = 0.3", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE (SELECT AVG(VALOR) FROM NORIX.REGRA) = 3.6", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE (SELECT SUM(VALOR) FROM NORIX.REGRA_CENTAVOS) = 21", "1"},
        {"SELECT SUM(VALOR) * 100 FROM NORIX.REGRA_CENTAVOS", "2100"},
        {"SELECT COUNT(*) FROM DUAL WHERE 123456789012345678 + 1 = 123456789012345679", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 123456789012345678 * 10 / 10 = 123456789012345678", "1"},
        {"SELECT '1,5' * 2 FROM DUAL", "3"},
        {"SELECT 'abc' + 1 FROM DUAL", "ORA-01722"},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
    });
}

TEST_F(OracleRulesTest, NumbersKeepOraclesFortyDigits)
{
    // TO_CHAR brings the digits out as text, so neither side can shorten them through a double; it
    // writes a comma and no leading zero. 1 / 3 * 3 is a row of nines and so less than 1, not
    // equal to it. Sums may round back to whole numbers: the thirds of 1, 2 and 3 add up to 2.
    // AVG(ID * GRP) is (10 + 18 + 33) / 3, or 61 / 3. GRP / 3 - 3 sorts as 0.33, 0 and 0.67, which
    // gives 2|1|3. The last case leaves the range of NUMBER and has to fail.
    check({
        // Integers of 20 digits and more add and multiply exactly.
        {"SELECT TO_CHAR(12345678901234567890 + 1) FROM DUAL", "12345678901234567891"},
        {"SELECT TO_CHAR(99999999999999999999 * 99999999999999999999) FROM DUAL",
         "9999999999999999999800000000000000000001"},
        {"SELECT TO_CHAR(9223372036854775807 + 1) FROM DUAL", "9223372036854775808"},
        {"SELECT TO_CHAR(-9223372036854775808 - 1) FROM DUAL", "-9223372036854775809"},
        {"SELECT TO_CHAR(1234567890.123456789012345678901234567) FROM DUAL", "1234567890,123456789012345678901234567"},
        // Division keeps 20 base-100 digits: 40 decimal digits, 39 when the leading pair has one.
        {"SELECT TO_CHAR(1 / 3) FROM DUAL", ",3333333333333333333333333333333333333333"},
        {"SELECT TO_CHAR(2 / 3) FROM DUAL", ",6666666666666666666666666666666666666667"},
        {"SELECT TO_CHAR(10 / 3) FROM DUAL", "3,33333333333333333333333333333333333333"},
        {"SELECT TO_CHAR(0.123456789012345678901234567890123456789012345) FROM DUAL",
         ",123456789012345678901234567890123456789"},   // the 40th digit rounds to 0
        {"SELECT 10 / 4 FROM DUAL", "2.5"},
        // Comparisons of computed values see every digit.
        {"SELECT COUNT(*) FROM DUAL WHERE 1 / 3 * 3 = 1", "0"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1 / 3 * 3 < 1", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 12345678901234567890 * 10 > 123456789012345678899", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE -12345678901234567890 * 10 < -123456789012345678899", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1 / 3 BETWEEN 0.33333333333333333333 AND 0.3333333333333333333333333333333333333334",
         "1"},
        {"SELECT ID FROM NORIX.REGRA WHERE ID / 3 > 0.66666666666666666666 ORDER BY ID", "2|3"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE TXT * 1000000000000000000 > 9000000000000000001", "2"},
        // Totals and averages of such values.
        {"SELECT TO_CHAR(SUM(ID / 3)) FROM NORIX.REGRA", "2"},
        {"SELECT TO_CHAR(MAX(ID / 3)) || ' ' || TO_CHAR(MIN(-ID / 3)) FROM NORIX.REGRA", "1 -1"},
        {"SELECT TO_CHAR(MAX(GRP / 3)) FROM NORIX.REGRA", "3,66666666666666666666666666666666666667"},
        {"SELECT ID FROM NORIX.REGRA ORDER BY GRP / 3 - 3", "2|1|3"},
        {"SELECT ID FROM NORIX.REGRA ORDER BY -ID / 3 DESC", "1|2|3"},
        {"SELECT TO_CHAR(AVG(ID * GRP)) FROM NORIX.REGRA", "20,33333333333333333333333333333333333333"},
        {"SELECT TO_CHAR(SUM(12345678901234567890 * ID)) FROM NORIX.REGRA", "74074073407407407340"},
        {"SELECT TO_CHAR(ROUND(2 / 3, 30)) FROM DUAL", ",666666666666666666666666666667"},
        {"SELECT TO_CHAR(POWER(2, 100)) FROM DUAL", "1267650600228229401496703205376"},
        {"SELECT TO_CHAR(MOD(12345678901234567890123, 7)) FROM DUAL", "3"},
        {"SELECT TO_CHAR(ABS(-1 / 3)) FROM DUAL", ",3333333333333333333333333333333333333333"},
        {"SELECT CEIL(10 / 3) || ' ' || FLOOR(-10 / 3) || ' ' || SIGN(-1 / 3) FROM DUAL", "4 -4 -1"},
        {"SELECT 1e126 * 10 FROM DUAL", "ORA-01426"},
    });
}

TEST_F(OracleRulesTest, NumberColumnsKeepTheirPrecisionAndScale)
{
    // NUMBER(15,2) leaves 13 digits before the separator. 12345678901234.5 has 14 and fails;
    // 1234567890123.456 has 13 and is rounded to two places without an error. In the UPDATE, 10.5
    // * 1000000000000 reaches 14 digits and fails as well. The last case matches no row; it is
    // there for the percent signs in its text, which must not be taken for place markers.
    check({
        {"INSERT INTO NORIX.REGRA (ID, VALOR) VALUES (9, 12345678901234.5)", "ORA-01438"},
        {"INSERT INTO NORIX.REGRA (ID, VALOR) VALUES (9, 1234567890123.456)", ""},
        {"UPDATE NORIX.REGRA SET VALOR = VALOR * 1000000000000 WHERE ID = 1", "ORA-01438"},
        {"UPDATE NORIX.REGRA SET VALOR = :V WHERE ID = 1", "", QVariant(99999999999.994)},
        {"UPDATE NORIX.REGRA SET VALOR = LENGTH('%1%2'), CH = '%1' WHERE ID = 99", ""},
    });
    // Works on the client's file, where the accepted insert of ID 9 above is still present; the
    // WHERE keeps it out, along with rows 2 and 3. The new row has ID 1 / 3 and VALOR 2 / 3,
    // stored as 0.67, and row 1 goes from 10.5 to 3.5.
    const Run run = client(QStringLiteral(
        "INSERT INTO NORIX.REGRA (ID, VALOR) VALUES (1 / 3, 2 / 3);\n"
        "UPDATE NORIX.REGRA SET VALOR = VALOR / 3 WHERE ID = 1;\n"
        "SELECT VALOR, TO_CHAR(ID) FROM NORIX.REGRA WHERE ID < 1 OR ID = 1 ORDER BY ID;\n"));
    EXPECT_EQ(run.err, QString());
    // A NUMBER column keeps every digit; NUMBER(15,2) rounds to its cents.
    EXPECT_EQ(run.out, QStringLiteral("VALOR\tTO_CHAR(ID)\n0.67\t,3333333333333333333333333333333333333333\n3.5\t1\n"));
}

TEST_F(OracleRulesTest, LongNumbersKeepTheirOrderAgainstEveryKindOfOperand)
{
    // These two lie so close to 0.1 that a double cannot tell them from it. A comparison that went
    // through doubles would find them equal to the VALOR 0.1 of row 2, so that row shows whether
    // all digits were used.
    const QVariant justOverATenth = wideNumber("0.1000000000000000001");
    const QVariant justUnderATenth = wideNumber("0.0999999999999999999");
    // VALOR is 10.5, 0.1 and 0.2. Just over a tenth, only row 2 is smaller and none is equal; just
    // under a tenth, all three are larger. The same digits have to sort rightly among short
    // numbers in ORDER BY, also after a UNION. In date functions a number in place of a date is
    // refused by its type, while adding a huge number to a date fails because the year goes out of
    // range. Adding 1.0 is one day: 05/03/2024 becomes 06/03/2024.
    check({
        // A long bound value against a NUMBER(15,2) column, on both sides and in BETWEEN.
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR < :V ORDER BY ID", "2", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR <= :V ORDER BY ID", "2", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR > :V ORDER BY ID", "1|3", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR >= :V ORDER BY ID", "1|3", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR = :V ORDER BY ID", "", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE :V < VALOR ORDER BY ID", "1|3", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR >= :V ORDER BY ID", "1|2|3", justUnderATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE :V >= VALOR ORDER BY ID", "", justUnderATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR BETWEEN :V AND 1 ORDER BY ID", "3", justOverATenth},
        {"SELECT ID FROM NORIX.REGRA WHERE VALOR > :V ORDER BY ID", "1|2|3", wideNumber("-0.0000000000000000001")},
        {"SELECT ID FROM NORIX.REGRA WHERE ID < :V ORDER BY ID", "1|2|3", wideNumber("12345678901234567890")},
        {"SELECT ID FROM NORIX.REGRA WHERE ID > :V ORDER BY ID", "3", wideNumber("2.00000000000000000001")},
        {"SELECT ID FROM NORIX.REGRA WHERE ID < :V ORDER BY ID", "1|2", wideNumber("2.00000000000000000001")},
        {"SELECT ID FROM NORIX.REGRA_LONGO WHERE N < :V ORDER BY ID", "1|2", justOverATenth},
        // ORDER BY a position or a name sorts long values among the others, in compounds too.
        {"SELECT N FROM NORIX.REGRA_LONGO ORDER BY 1", "-12345678901234567890.5|0.1|12345678901234567890123"},
        {"SELECT ID, N FROM NORIX.REGRA_LONGO ORDER BY 2 DESC", "3|2|1"},
        {"SELECT N FROM NORIX.REGRA_LONGO UNION SELECT 5 FROM DUAL ORDER BY 1",
         "-12345678901234567890.5|0.1|5|12345678901234567890123"},
        {"SELECT N AS X FROM NORIX.REGRA_LONGO UNION ALL SELECT ID FROM NORIX.REGRA ORDER BY X DESC",
         "12345678901234567890123|3|2|1|0.1|-12345678901234567890.5"},
        {"SELECT ID FROM (SELECT ID, N FROM NORIX.REGRA_LONGO UNION SELECT 9, 1 FROM DUAL) ORDER BY 1", "1|2|3|9"},
        {"SELECT ID FROM NORIX.REGRA_LONGO WHERE ROWNUM <= 3 ORDER BY N", "1|2|3"},
        {"SELECT N FROM (SELECT N FROM NORIX.REGRA_LONGO ORDER BY 1 DESC) WHERE ROWNUM = 1", "12345678901234567890123"},
        // A long number is no date: Oracle takes no NUMBER for a DATE.
        {"SELECT ADD_MONTHS(12345678901234567890, 1) FROM DUAL", "ORA-00932"},
        {"SELECT LAST_DAY(N) FROM NORIX.REGRA_LONGO WHERE ID = 1", "ORA-00932"},
        {"SELECT TO_CHAR(N, 'DD/MM/YYYY') FROM NORIX.REGRA_LONGO WHERE ID = 3", "ORA-01481"},
        {"SELECT DIA - 12345678901234567890 FROM NORIX.REGRA", "ORA-01841"},
        {"SELECT DIA + N FROM NORIX.REGRA_LONGO, NORIX.REGRA WHERE REGRA.ID = 1 AND REGRA_LONGO.ID = 3", "ORA-01841"},
        {"SELECT DIA + :V FROM NORIX.REGRA", "ORA-01841", wideNumber("12345678901234567890")},
        {"SELECT TO_CHAR(DIA + :V, 'DD/MM/YYYY') FROM NORIX.REGRA WHERE ID = 1", "06/03/2024", QVariant(1.0)},
    });
}

TEST_F(OracleRulesTest, LongNumbersKeepTheirOrderThroughTheIndexesOfTheirColumns)
{
    // K is the primary key and N has a descending index, so long and short numbers must sort
    // together in both directions. By N the rows run -0.1000000000000000001, 0.1, 5,
    // 12345678901234567890 and NULL, and the expected texts list the K of each. The bound 0.1 is
    // below the key 0.1000000000000000001, which therefore belongs to the result. In the last case
    // 0.1 is not above itself, the NULL drops out, and K > 0 removes the negative key, so only K =
    // 1 remains.
    check({
        {"SELECT K FROM NORIX.REGRA_CHAVE ORDER BY K",
         "-12345678901234567890.5|0.1000000000000000001|1|2.5|12345678901234567890123"},
        {"SELECT K FROM NORIX.REGRA_CHAVE ORDER BY K DESC",
         "12345678901234567890123|2.5|1|0.1000000000000000001|-12345678901234567890.5"},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE K < 1 ORDER BY K", "-12345678901234567890.5|0.1000000000000000001"},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE K >= 2.5 ORDER BY K", "2.5|12345678901234567890123"},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE K > :V ORDER BY K", "0.1000000000000000001|1|2.5|12345678901234567890123",
         QVariant(0.1)},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE :V >= K ORDER BY K", "-12345678901234567890.5|0.1000000000000000001",
         wideNumber("0.1000000000000000001")},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE K BETWEEN 0 AND 2.5 ORDER BY K", "0.1000000000000000001|1|2.5"},
        {"SELECT TO_CHAR(MAX(K)) || ' ' || TO_CHAR(MIN(K)) FROM NORIX.REGRA_CHAVE",
         "12345678901234567890123 -12345678901234567890,5"},
        // Oracle sorts NULL as the largest value.
        {"SELECT K FROM NORIX.REGRA_CHAVE ORDER BY N",
         "12345678901234567890123|0.1000000000000000001|1|-12345678901234567890.5|2.5"},
        {"SELECT K FROM NORIX.REGRA_CHAVE ORDER BY N DESC",
         "2.5|-12345678901234567890.5|1|0.1000000000000000001|12345678901234567890123"},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE N < 1 ORDER BY N", "12345678901234567890123|0.1000000000000000001"},
        {"SELECT K FROM NORIX.REGRA_CHAVE WHERE N > 0.1 AND K > 0 ORDER BY N DESC", "1"},
    });
}

TEST_F(OracleRulesTest, DataClassesReadAndWriteEveryDigitOfANumber)
{
    // Taken from the format settings rather than written as a comma, so the expected texts follow
    // whatever separator is set.
    const QChar point = core::formatSettings().decimalSeparator;
    auto* q = query(QStringLiteral("SELECT ID, N FROM NORIX.REGRA_LONGO ORDER BY ID"));
    auto* upd = new db::TUpdateSQL(&owner);
    // OLD_ID stands for the ID the row had when it was read, which finds the row even if its ID is
    // edited.
    upd->ModifySQL.SetText(QStringLiteral("UPDATE NORIX.REGRA_LONGO SET N = :N WHERE ID = :OLD_ID"));
    upd->InsertSQL.SetText(QStringLiteral("INSERT INTO NORIX.REGRA_LONGO (ID, N) VALUES (:ID, :N)"));
    // With cached updates the posts below only change the dataset; the statements in upd write to
    // the table when ApplyUpdates runs.
    q->CachedUpdates = true;
    q->SetUpdateObject(upd);
    q->Open();
    // Fetched once and used throughout: the field reads from the current record, so the same
    // pointer gives row 1 here and row 3 after Last().
    db::TField* n = q->FieldByName(QStringLiteral("N"));
    EXPECT_EQ(n->AsString(), QStringLiteral("-12345678901234567890") + point + QLatin1Char('5'));
    EXPECT_EQ(n->DisplayText(), n->AsString());
    EXPECT_DOUBLE_EQ(n->AsFloat(), -12345678901234567890.5);
    // The format changes what is displayed, not the stored value. It groups by thousands and shows
    // two places, so the final 5 becomes 50 and no digit before the separator is lost.
    n->DisplayFormat = QStringLiteral("#,##0.00");
    const QChar group = core::formatSettings().thousandSeparator;
    const QStringList groups{QStringLiteral("-12"), QStringLiteral("345"), QStringLiteral("678"), QStringLiteral("901"),
                             QStringLiteral("234"), QStringLiteral("567"), QStringLiteral("890")};
    EXPECT_EQ(n->DisplayText(), groups.join(group) + point + QStringLiteral("50"));
    n->DisplayFormat.clear();
    q->Last();
    EXPECT_EQ(n->AsString(), QStringLiteral("12345678901234567890123"));
    // Typed digits past a double's keep every one on their way to the table, as does a value read.
    q->Edit();
    n->SetAsString(QStringLiteral("98765432109876543210") + point + QStringLiteral("0123"));
    q->Post();
    q->First();
    // Kept as a QVariant so that the value of row 1 goes into the new row below without being
    // turned into text or a double on the way.
    const QVariant read = n->Value();
    q->Append();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    n->SetValue(read);
    q->Post();
    // The order counts: ApplyUpdates sends the cached edit and insert, CommitUpdates then settles
    // the cache, and the session's commit makes the rows lasting.
    q->ApplyUpdates();
    q->CommitUpdates();
    session().commit();
    // Read back with TO_CHAR by a separate query, so the check sees what the table holds and not
    // what the dataset still remembers.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, TO_CHAR(N) FROM NORIX.REGRA_LONGO WHERE ID IN (3, 4) ORDER BY ID")),
              (QList<QVariantList>{{3, QStringLiteral("98765432109876543210") + point + QStringLiteral("0123")},
                                   {4, QStringLiteral("-12345678901234567890") + point + QLatin1Char('5')}}));
}

TEST_F(OracleRulesTest, BoundDoublesAreStoredAsTheDecimalTheyStandFor)
{
    // A caller's 0.1 + 0.2 is the 0.3 of a literal once stored in a plain NUMBER column: one form,
    // so equality, DISTINCT and GROUP BY see one value.
    exec(QStringLiteral("INSERT INTO NORIX.REGRA_LONGO (ID, N) VALUES (:1, :2)"), {7, 0.1 + 0.2});
    // The literal 0.3 beside the bound 0.1 + 0.2, which as a double is 0.30000000000000004. Two
    // rows but one distinct value show that both were stored alike.
    exec(QStringLiteral("INSERT INTO NORIX.REGRA_LONGO (ID, N) VALUES (8, 0.3)"));
    // A large double must become a whole number with its zeros, not text with an exponent.
    exec(QStringLiteral("INSERT INTO NORIX.REGRA_LONGO (ID, N) VALUES (:1, :2)"), {9, 1e20});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT N) FROM NORIX.REGRA_LONGO WHERE N = 0.3")),
              (QList<QVariantList>{{2, 1}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(N) FROM NORIX.REGRA_LONGO WHERE ID = :1"), {9}),
              (QList<QVariantList>{{QStringLiteral("100000000000000000000")}}));
    // The same rule for a value bound in a comparison: 0.7 * 3 / 7 stands for 0.3 and has to find
    // rows 7 and 8.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM NORIX.REGRA_LONGO WHERE N = :1 ORDER BY ID"), {0.7 * 3 / 7}),
              (QList<QVariantList>{{7}, {8}}));
}

TEST_F(OracleRulesTest, BoundDoublesAreStoredAsTheirFifteenDigitLiterals)
{
    // Money and quantities of a few places beside doubles whose 15 digits must be worked out: past
    // 15 digits, thirds, sums that miss their decimal, tiny and large ones.
    const double values[] = {0.5, -0.05, 12.34, 2.675, 1234.5678, 1e-6, -0.000123, 9999999999999.99,
                             99999999999999.99, 1234567890123.4567, 0.12345678901234567, 123456789.123456789,
                             0.1 + 0.2, 1.0 / 3, -2.0 / 3 * 1e6, 1e-7 + 1e-22, 0.7 * 3 / 7, 4.35 * 100, 1e14 + 0.25};
    for (int i = 0; i < int(std::size(values)); ++i) {
        // The ID column is NUMBER(2), so ids must stay below 100. Starting at 20 keeps clear of
        // the fixture's rows 1 to 3, and the 19 values end at 38.
        const int id = 20 + i;
        exec(QStringLiteral("INSERT INTO NORIX.REGRA_LONGO (ID, N) VALUES (:1, :2)"), {id, values[i]});
        // Fifteen significant digits, rounded: 1.0 / 3 becomes 0.333333333333333, and
        // 99999999999999.99, which has sixteen, becomes 100000000000000.
        const QString literal = QString::number(values[i], 'g', 15);
        // The literal is put into the statement's text instead of being bound, so the server reads
        // it as a decimal. Binding it as a double would send both sides through the same
        // conversion and prove nothing.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM NORIX.REGRA_LONGO WHERE ID = :1 AND N = ") + literal, {id}),
                  (QList<QVariantList>{{1}}))
            << qPrintable(literal);
    }
}

TEST_F(OracleRulesTest, ConcatenationKeepsVarchar2sLimitUnlessAnOperandIsAClob)
{
    // The limit is 4000 characters: 3000 + 1000 just fits, while 1 + 4000 is one too many, also
    // when the 1 comes from a number turned into text. OBS is a CLOB of 3000 characters and lifts
    // the limit, even as the last operand: 3000 + 3 + 3000 = 6003. NULL adds nothing, so 'a' and
    // 'b' give a length of 2.
    check({
        {"SELECT LENGTH(RPAD('x', 3000, 'x') || RPAD('y', 1000, 'y')) FROM DUAL", "4000"},
        {"SELECT LENGTH('a' || RPAD('x', 4000, 'x')) FROM DUAL", "ORA-01489"},
        {"SELECT LENGTH(ID || RPAD('x', 4000, 'x')) FROM NORIX.REGRA WHERE ID = 1", "ORA-01489"},
        {"SELECT LENGTH(RPAD(TXT, 2000, '-') || RPAD(TXT, 2001, '-')) FROM NORIX.REGRA_X", "ORA-01489"},
        {"SELECT LENGTH(OBS || RPAD('x', 3000, 'x')) FROM NORIX.REGRA_X", "6000"},
        {"SELECT LENGTH(RPAD('x', 3000, 'x') || TXT || OBS) FROM NORIX.REGRA_X", "6003"},
        {"SELECT LENGTH(NVL(OBS, 'z') || OBS) FROM NORIX.REGRA_X", "6000"},
        {"SELECT LENGTH('a' || NULL || 'b') FROM DUAL", "2"},
    });
}

// A second table per class, written from Oracle's documentation of each rule.
TEST_F(OracleRulesTest, DocumentedRulesHoldOnFreshStatements)
{
    // Some results need working out. DECODE('x', 'a', 1, 'b') fails because the first result makes
    // the outcome a number and 'b' is none; when 'a' matches, 'b' is left unread. GREATEST goes by
    // its first argument: 9 first compares numbers and gives 10, TXT first compares text and gives
    // 9. VALOR / 3 * 3 returns to its start only for 10.5, whose third is exactly 3.5. CH joined
    // with itself gives 2 * 2 + 1 = 5 pairs. Each branch of a UNION ALL numbers its own rows,
    // hence 1|2|1.
    check({
        // DECODE: short-circuit evaluation, and only the returned result is converted.
        {"SELECT DECODE('a', 'a', 1, 'b') FROM DUAL", "1"},
        {"SELECT DECODE('x', 'a', 1, 'b') FROM DUAL", "ORA-01722"},
        {"SELECT DECODE(ID, 1, 100, 2, 200.5, 'x') FROM NORIX.REGRA WHERE ID < 3 ORDER BY ID", "100|200.5"},
        {"SELECT DECODE('1', 1, 'um', 'x', 'xis') FROM DUAL", "um"},
        {"SELECT DECODE(1, '1,0', 'a', 'b') FROM DUAL", "b"},
        {"SELECT DECODE('1,0', 1, 'a', 'b') FROM DUAL", "a"},
        {"SELECT DECODE(GRP, 9, 'nove', 10, 'dez') FROM NORIX.REGRA ORDER BY ID", "dez|nove|"},
        {"SELECT DECODE(TXT, NULL, 'nulo', 'outro') FROM NORIX.REGRA ORDER BY ID", "outro|outro|outro"},
        {"SELECT DECODE(VALOR, 0.1, 'um', 'outro') FROM NORIX.REGRA ORDER BY ID", "outro|um|outro"},
        // NUMBER is decimal.
        {"SELECT 1.15 * 100 FROM DUAL", "115"},
        {"SELECT ROUND(2.675, 2) FROM DUAL", "2.68"},
        {"SELECT 0.1 + 0.2 - 0.3 FROM DUAL", "0"},
        {"SELECT MOD(-7, 2) || ' ' || MOD(5.5, 2) || ' ' || TRUNC(-7 / 2) FROM DUAL", "-1 1,5 -3"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE VALOR + 0.1 IN (0.2, 0.3)", "2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE VALOR / 3 * 3 = VALOR", "1"},
        {"SELECT 1e-130 * 1e-10 FROM DUAL", "0"},
        // Implicit conversions: text against a number is a number, by the session's separators.
        {"SELECT COUNT(*) FROM DUAL WHERE '10' > '9'", "0"},
        {"SELECT COUNT(*) FROM DUAL WHERE '10' > 9", "1"},
        {"SELECT ID FROM NORIX.REGRA WHERE GRP = '9,0'", "2"},
        {"SELECT ID FROM NORIX.REGRA WHERE GRP = '9.0'", "ORA-01722"},
        {"SELECT CASE '9' WHEN GRP THEN 'nove' ELSE 'x' END FROM NORIX.REGRA ORDER BY ID", "x|nove|x"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT NOT BETWEEN 9.5 AND 20 ORDER BY ID", "2"},
        {"SELECT A.ID FROM NORIX.REGRA A JOIN NORIX.REGRA B ON A.TXT = B.GRP ORDER BY A.ID", "1|2|3"},
        {"SELECT A.ID FROM NORIX.REGRA A, NORIX.REGRA B WHERE A.GRP < B.TXT AND B.ID = 1 ORDER BY A.ID", "2"},
        {"SELECT ID FROM NORIX.REGRA WHERE GRP IN (SELECT TXT FROM NORIX.REGRA) ORDER BY ID", "1|2"},
        {"SELECT GREATEST(9, TXT) || ' ' || GREATEST(TXT, 9) FROM NORIX.REGRA ORDER BY ID", "10 9|9 9|10 9"},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA < '06/03/2024 12:00'", "ORA-01830"},
        {"SELECT ID FROM NORIX.REGRA WHERE TXT BETWEEN :V AND 10 ORDER BY ID", "1|2|3", QVariant(9)},
        {"SELECT ID FROM NORIX.REGRA WHERE DIA = :V", "2", QVariant(QStringLiteral("06/03/2024"))},
        {"SELECT CASE WHEN GRP > :V THEN 1 ELSE 0 END FROM NORIX.REGRA ORDER BY ID", "0|0|1",
         QVariant(QStringLiteral("10"))},
        // ROWNUM numbers rows as they pass the WHERE, before grouping and sorting.
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM <= 2 ORDER BY ID DESC", "2|1"},
        {"SELECT MAX(ROWNUM) FROM NORIX.REGRA", "3"},
        {"SELECT SUM(GRP) FROM NORIX.REGRA WHERE ROWNUM <= 2", "19"},
        {"SELECT ID FROM NORIX.REGRA WHERE NOT (ROWNUM > 2) ORDER BY ID", "1|2"},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM IN (1, 2) ORDER BY ID", "1|2"},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM IN (2, 3)", ""},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM = 1 OR ROWNUM = 2 ORDER BY ID", "1|2"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE ROWNUM < 1", "0"},
        {"SELECT RN FROM (SELECT ROWNUM RN, ID FROM NORIX.REGRA) WHERE RN >= 2", "2|3"},
        {"SELECT (SELECT ID FROM NORIX.REGRA WHERE ROWNUM = 1 AND GRP > 9) FROM DUAL", "1"},
        {"SELECT ID FROM NORIX.REGRA WHERE ROWNUM <= 2 UNION ALL SELECT ID FROM NORIX.REGRA WHERE ROWNUM = 1", "1|2|1"},
        // CHAR: blank-padded between CHAR values, as is against VARCHAR2 (NVL's result is one).
        {"SELECT COUNT(*) FROM DUAL WHERE CAST('ab' AS CHAR(4)) = CAST('ab' AS CHAR(2))", "1"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH = RPAD('ab', 3)", "0"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH = RPAD('ab', 5)", "2"},
        {"SELECT CASE CH WHEN 'ab' THEN 'sim' ELSE 'nao' END FROM NORIX.REGRA ORDER BY ID", "sim|sim|nao"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH < 'ab '", "0"},
        {"SELECT COUNT(*) FROM NORIX.REGRA A, NORIX.REGRA B WHERE A.CH = B.CH", "5"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE NVL(CH, 'z') = 'ab'", "0"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE NVL(CH, 'z') = 'ab   '", "2"},
        {"SELECT CAST(12 AS CHAR(4)) || '|' FROM DUAL", "12  |"},
        {"SELECT COUNT(*) FROM NORIX.REGRA WHERE CH LIKE 'ab   '", "2"},
    });
}

} // namespace datatest
