// Anonymous blocks run through a session, as the system sends them.
#include "server/Routines.h"
#include "server/Session.h"
#include "server/plsql/Interpreter.h"

#include <gtest/gtest.h>

using namespace server;

namespace {

// Builds a NUMBER parameter. Leaving out defaultValue makes the argument mandatory; param("B",
// BindDirection::In, 10) gives one that a call may omit and that then arrives as 10.
RoutineParameter param(const char* name, BindDirection direction = BindDirection::In,
                       std::optional<QVariant> defaultValue = std::nullopt)
{
    RoutineParameter p;
    p.name = QString::fromLatin1(name);
    p.direction = direction;
    p.type = OracleType::Number;
    // The flag is taken from the optional and not from the value, so a default that is itself a
    // null QVariant still counts as a default.
    p.hasDefault = defaultValue.has_value();
    p.defaultValue = defaultValue.value_or(QVariant());
    return p;
}

// Test-only stand-ins, registered before any session opens so SQL sees the function too.
void registerTestRoutines()
{
    // SetUp calls this for every test, but a function-local static is initialised once per
    // process, so each routine is added to the shared registry a single time and stays there for
    // the tests that follow.
    static const bool done = [] {
        Routines& r = Routines::instance();
        // Arguments are indexed by their place in the parameter list, whatever order the call
        // names them in: 0 is A, 1 is B, 2 is R. There is no return type, so the sum leaves
        // through the OUT argument and the returned QVariant is empty.
        r.add({"NORIX.PKG_TESTE_PLSQL.SOMA",
               {param("A"), param("B", BindDirection::In, 10), param("R", BindDirection::Out)},
               std::nullopt,
               [](RoutineCall& c) {
                   c.arg(2) = c.arg(0).toDouble() + c.arg(1).toDouble();
                   return QVariant();
               }});
        // X is read and overwritten in place, so a caller has to pass something assignable.
        // RefusedConstructsNameThemselves passes the literal 2 and expects PLS-00363.
        r.add({"NORIX.PKG_TESTE_PLSQL.DOBRA", {param("X", BindDirection::InOut)}, std::nullopt,
               [](RoutineCall& c) {
                   c.arg(0) = c.arg(0).toDouble() * 2;
                   return QVariant();
               }});
        // Writes through the caller's own session, so the row belongs to the transaction of the
        // block that made the call. The undo tests depend on this: a failing block has to take the
        // routine's rows away with its own.
        r.add({"NORIX.PKG_TESTE_PLSQL.GRAVA", {param("ID")}, std::nullopt,
               [](RoutineCall& c) {
                   c.session.execute(QStringLiteral("INSERT INTO NORIX.TESTE_PLSQL (ID, NOME) VALUES (:id, 'rotina')"),
                                     {c.arg(0)});
                   return QVariant();
               }});
        // The body has no return statement, so without the explicit QVariant the lambda's return
        // type would be deduced as void. The error reaches C++ as code 20010, while SQLCODE inside
        // a block shows -20010.
        r.add({"NORIX.PKG_TESTE_PLSQL.FALHA", {}, std::nullopt,
               [](RoutineCall&) -> QVariant { raiseApplicationError(-20010, QStringLiteral("Falha na rotina")); }});
        // The one routine here with a return type, which makes it a function: it can stand in an
        // expression, while calling it as a statement is refused with PLS-00221.
        r.add({"NORIX.PKG_TESTE_PLSQL.TRIPLO", {param("X")}, OracleType::Number,
               [](RoutineCall& c) { return QVariant(c.arg(0).toDouble() * 3); }});
        return true;
    }();
    (void)done;
}

// One bind of a test block, written as a braced list. The name goes without its colon, and the
// direction may be left off for plain input, as in {"a", 5}.
struct Bind {
    const char* name;
    QVariant value;
    BindDirection direction = BindDirection::In;
};

// Gives each test a new in-memory database holding one empty table, so rows and open transactions
// do not carry over from one test to the next.
class PlsqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before openMemory: a session opened earlier would not offer the routines to
        // its SQL statements.
        registerTestRoutines();
        session = Session::openMemory();
        session->execute(QStringLiteral(
            "CREATE TABLE NORIX.TESTE_PLSQL (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20))"));
        // Ends the setup's transaction, so a rollback in a test reaches back to the empty table
        // and no further.
        session->commit();
    }

    // Runs the block through a cursor, as the data layer does; returns the OUT values by name.
    QHash<QString, QVariant> run(const QString& block, const std::vector<Bind>& binds = {})
    {
        auto cursor = session->prepare(block);
        for (const Bind& b : binds)
            cursor->bind(QString::fromLatin1(b.name), b.value, b.direction);
        cursor->execute();
        QHash<QString, QVariant> out;
        for (const Bind& b : binds) {
            // Input binds are left out of the result. The values are read after execute returns;
            // when it throws, the caller gets no map at all, which is why the test of OUT values
            // after a failure drives a cursor itself.
            if (b.direction != BindDirection::In)
                out.insert(QString::fromLatin1(b.name), cursor->outValue(QString::fromLatin1(b.name)));
        }
        return out;
    }

    // Runs a block that is expected to fail and hands back its error for inspection. Only
    // OracleError is caught; another exception type would leave the helper and fail the test.
    OracleError failure(const QString& block, const std::vector<Bind>& binds = {})
    {
        try {
            run(block, binds);
        } catch (const OracleError& e) {
            return e;
        }
        // ADD_FAILURE records the failure and carries on. The fatal FAIL() cannot be used in a
        // function that returns a value. The caller then gets code 0, which matches none of the
        // codes the tests expect.
        ADD_FAILURE() << "no error from: " << block.toStdString();
        return OracleError(0, QString());
    }

    // Reads the table back as "id:nome" strings. It uses the same session, so uncommitted rows are
    // seen too; a test that wants to know what was committed calls rollback first. ID is numeric,
    // so 101 sorts after 2.
    QStringList names()
    {
        QStringList result;
        auto cursor = session->prepare(QStringLiteral("SELECT ID || ':' || NOME FROM NORIX.TESTE_PLSQL ORDER BY ID"));
        cursor->execute();
        while (cursor->next())
            result << cursor->value(0).toString();
        return result;
    }

    // Leaves the row uncommitted. A test whose block rolls back has to commit first if the row is
    // to survive.
    void insert(int id, const char* nome)
    {
        session->execute(QStringLiteral("INSERT INTO NORIX.TESTE_PLSQL (ID, NOME) VALUES (:1, :2)"),
                         {id, QString::fromLatin1(nome)});
    }

    // Replaced in SetUp for each test, as GoogleTest builds a new fixture object every time; the
    // in-memory session is destroyed with it.
    std::unique_ptr<Session> session;
};

TEST_F(PlsqlTest, ParametersAreTheBindsInOrderOfFirstAppearance)
{
    // Compiles without running, so no values are needed. Reading left to right gives :b, :a, then
    // :B, which is the first one again because case is ignored, then :c. The colon inside the
    // quoted text starts no bind. The names come out in upper case: B, A, C.
    const auto program = plsql::compile(QStringLiteral(
        "begin :b := 1; insert into norix.teste_plsql (id, nome) values (:a, ':nao_e_bind'); "
        "norix.pkg_teste_plsql.soma(:B, r => :c); end;"));
    EXPECT_EQ(plsql::parameters(*program), (QStringList{"B", "A", "C"}));
}

TEST_F(PlsqlTest, CallsPassInOutAndInOutArguments)
{
    // Mixes the ways of passing arguments: by position followed by name, all by name in another
    // order than declared, and one bind used for both input and output. TRIPLO appears once alone
    // on the right-hand side and once inside a larger expression.
    const auto out = run(QStringLiteral(
                             "BEGIN\n"
                             "  NORIX.PKG_TESTE_PLSQL.SOMA(:a, r => :r);\n"       // B left to its default
                             "  norix.pkg_teste_plsql.soma(b => 1, a => :a, r => :r2);\n"
                             "  NORIX.PKG_TESTE_PLSQL.DOBRA(:x);\n"
                             "  :t := NORIX.PKG_TESTE_PLSQL.TRIPLO(:a);\n"
                             "  :u := NORIX.PKG_TESTE_PLSQL.TRIPLO(:a) + 1;\n"   // through SQL
                             "END;"),
                         {{"a", 5},
                          {"r", QVariant(), BindDirection::Out},
                          {"r2", QVariant(), BindDirection::Out},
                          {"x", 21, BindDirection::InOut},
                          {"t", QVariant(), BindDirection::Out},
                          {"u", QVariant(), BindDirection::Out}});
    // With a = 5: r is 5 + the default 10 = 15, r2 is 5 + 1 = 6, x is 21 * 2 = 42, t is 5 * 3 = 15
    // and u is 15 + 1 = 16. Had the named arguments been taken by position, r2 would differ.
    EXPECT_EQ(out["r"].toDouble(), 15);
    EXPECT_EQ(out["r2"].toDouble(), 6);
    EXPECT_EQ(out["x"].toDouble(), 42);
    EXPECT_EQ(out["t"].toDouble(), 15);
    EXPECT_EQ(out["u"].toDouble(), 16);
}

TEST_F(PlsqlTest, VariablesTakeTheirDeclaredTypes)
{
    // Each value is converted when it is stored, not when it is read. NUMBER(5,2) turns 1.005 into
    // 1.01 and INTEGER turns 2.5 into 3. The initialiser of v_ok can use v_valor because that is
    // declared above it. The empty string is stored as NULL, so NVL replaces it.
    const auto out = run(QStringLiteral(
                             "DECLARE\n"
                             "  v_valor NUMBER(5,2) := 1.005;\n"
                             "  v_inteiro INTEGER := 2.5;\n"
                             "  v_texto VARCHAR2(10) := 'ab';\n"
                             "  v_numero_texto VARCHAR2(10);\n"
                             "  c_fator CONSTANT NUMBER := 3;\n"
                             "  v_nulo VARCHAR2(5) := '';\n"
                             "  v_data DATE := '15/03/2024';\n"
                             "  v_ok BOOLEAN := v_valor > 1;\n"
                             "BEGIN\n"
                             "  IF v_ok AND NOT FALSE THEN :dia := TO_CHAR(v_data + 1, 'DD/MM/YYYY'); END IF;\n"
                             "  v_numero_texto := 42;\n"
                             "  DECLARE v_texto VARCHAR2(3) := 'in'; BEGIN :interno := v_texto; END;\n"
                             "  :valor := v_valor * c_fator;\n"
                             "  :inteiro := v_inteiro;\n"
                             "  :texto := v_texto || v_numero_texto;\n"
                             "  :nulo := NVL(v_nulo, 'nulo');\n"
                             "END;"),
                         {{"dia", QVariant(), BindDirection::Out},
                          {"interno", QVariant(), BindDirection::Out},
                          {"valor", QVariant(), BindDirection::Out},
                          {"inteiro", QVariant(), BindDirection::Out},
                          {"texto", QVariant(), BindDirection::Out},
                          {"nulo", QVariant(), BindDirection::Out}});
    EXPECT_EQ(out["dia"].toString(), "16/03/2024");
    // The nested block's v_texto hides the outer one only until its END. The outer variable keeps
    // 'ab', which the later concatenation with the number 42 shows as "ab42".
    EXPECT_EQ(out["interno"].toString(), "in");
    // 1.01 * 3 = 3.03; without the rounding at the declaration it would be 3.015. The comparison
    // allows for 3.03 having no exact binary form.
    EXPECT_DOUBLE_EQ(out["valor"].toDouble(), 3.03);
    EXPECT_EQ(out["inteiro"].toDouble(), 3);
    EXPECT_EQ(out["texto"].toString(), "ab42");
    EXPECT_EQ(out["nulo"].toString(), "nulo");

    // Three characters into VARCHAR2(2): the assignment raises an error and does not cut the text
    // to 'ab'.
    const OracleError tooLong = failure(QStringLiteral("DECLARE v VARCHAR2(2); BEGIN v := 'abc'; END;"));
    EXPECT_EQ(tooLong.code(), 6502);
    EXPECT_TRUE(tooLong.text().contains("character string buffer too small")) << tooLong.what();
}

// A failed conversion raises what Oracle raises where it happens: PL/SQL's own assignments and
// expressions raise VALUE_ERROR (ORA-06502), a SQL statement INVALID_NUMBER (ORA-01722); a date
// that does not read raises its own ORA-018xx, which only OTHERS catches.
TEST_F(PlsqlTest, FailedConversionsRaiseTheExceptionOfTheirContext)
{
    // Supplies a NOME that is not a number, for the cases that fetch or compare it as one. The
    // statements that try to change the table fail, so later cases still find this row.
    insert(1, "um");
    // %1 takes the statement of each case. Every handler stores its own name in :r, so the result
    // tells which one ran. OTHERS stands last and receives what the two named handlers did not
    // match.
    const QString block = QStringLiteral(
        "DECLARE n NUMBER; n2 NUMBER(2); n3 NUMBER(4,2); v VARCHAR2(2); d DATE;\n"
        "BEGIN\n  %1\n"
        "EXCEPTION WHEN VALUE_ERROR THEN :r := 'VALUE_ERROR';\n"
        "  WHEN INVALID_NUMBER THEN :r := 'INVALID_NUMBER';\n"
        "  WHEN OTHERS THEN :r := 'OTHERS';\n"
        "END;");
    // caught is what :r holds afterwards: the name of a handler or, in the last case, where
    // nothing fails, the text the statement builds. There 12.4 becomes 12 in NUMBER(2) and 12.345
    // becomes 12.35 in NUMBER(4,2), printed with the session's comma.
    struct Case {
        const char* statement;
        const char* caught;
    };
    const Case cases[] = {
        {"n := 'abc';", "VALUE_ERROR"},
        {"n := '1.5';", "VALUE_ERROR"},   // a comma session reads no '.'
        {"n := TO_NUMBER('abc');", "VALUE_ERROR"},
        {"n := TO_NUMBER('abc', '999');", "VALUE_ERROR"},
        {"n := 'abc' + 1;", "VALUE_ERROR"},
        {"IF 'abc' > 1 THEN NULL; END IF;", "VALUE_ERROR"},
        {"n2 := 123;", "VALUE_ERROR"},
        {"n3 := 99.995;", "VALUE_ERROR"},   // rounds to 100.00: three digits before the point
        {"v := 123;", "VALUE_ERROR"},
        {"n := norix.pkg_teste_plsql.triplo('x');", "VALUE_ERROR"},
        {"SELECT nome INTO n FROM norix.teste_plsql WHERE id = 1;", "VALUE_ERROR"},   // fetched, then assigned
        {"SELECT TO_NUMBER(nome) INTO n FROM norix.teste_plsql WHERE id = 1;", "INVALID_NUMBER"},
        {"UPDATE norix.teste_plsql SET id = 'abc' WHERE id = 1;", "INVALID_NUMBER"},
        {"INSERT INTO norix.teste_plsql (id, nome) VALUES ('x', 'y');", "INVALID_NUMBER"},
        {"DELETE FROM norix.teste_plsql WHERE id = nome;", "INVALID_NUMBER"},
        {"d := TO_DATE('xx/01/2024', 'DD/MM/YYYY');", "OTHERS"},
        {"d := 'xx';", "OTHERS"},
        {"n := 1 / 0;", "OTHERS"},   // ZERO_DIVIDE in either place
        {"n2 := 12.4; n3 := 12.345; :r := n2 || '|' || n3;", "12|12,35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto out = run(block.arg(QString::fromUtf8(c.statement)), {{"r", QVariant(), BindDirection::Out}});
        // Going through std::string compares contents against the plain C string and lets a failed
        // check print readable text.
        EXPECT_EQ(out["r"].toString().toStdString(), c.caught);
    }
    // With no handler the same errors reach the C++ caller. Both carry 6502, so the detail after
    // "numeric or value error" is what separates text that is no number from a number with too
    // many digits, as 100 is for NUMBER(2).
    const OracleError uncaught = failure(QStringLiteral("DECLARE n NUMBER; BEGIN n := 'abc'; END;"));
    EXPECT_EQ(uncaught.code(), 6502);
    EXPECT_EQ(uncaught.text().toStdString(), "ORA-06502: PL/SQL: numeric or value error: character to number conversion error");
    const OracleError precision = failure(QStringLiteral("DECLARE n NUMBER(2); BEGIN n := 100; END;"));
    EXPECT_EQ(precision.text().toStdString(), "ORA-06502: PL/SQL: numeric or value error: number precision too large");
}

TEST_F(PlsqlTest, NumberVariablesKeepEveryDigit)
{
    // These values would not survive a detour through double: there 1 / 3 * 3 gives exactly 1, so
    // the IF would not be taken, and the 20-digit number is past the range in which a double holds
    // every integer, so adding 1 would be lost.
    const auto out = run(QStringLiteral(
                             "DECLARE\n"
                             "  v_terco NUMBER := 1 / 3;\n"
                             "  v_grande NUMBER := 12345678901234567890;\n"
                             "BEGIN\n"
                             "  :terco := v_terco;\n"
                             "  :quase_um := v_terco * 3;\n"
                             "  :seguinte := v_grande + :um;\n"
                             "  IF v_terco * 3 < 1 THEN :menor := 'sim'; END IF;\n"
                             "END;"),
                         {{"um", 1},
                          {"terco", QVariant(), BindDirection::Out},
                          {"quase_um", QVariant(), BindDirection::Out},
                          {"seguinte", QVariant(), BindDirection::Out},
                          {"menor", QVariant(), BindDirection::Out}});
    EXPECT_EQ(out["terco"].toString(), "0.3333333333333333333333333333333333333333");
    EXPECT_EQ(out["quase_um"].toString(), "0.9999999999999999999999999999999999999999");
    EXPECT_DOUBLE_EQ(out["quase_um"].toDouble(), 1.0);
    EXPECT_EQ(out["seguinte"].toString(), "12345678901234567891");
    EXPECT_EQ(out["menor"].toString(), "sim");
}

TEST_F(PlsqlTest, IfChoosesTheFirstTrueBranchAndNullIsNotTrue)
{
    // The third branch separates false from NULL. For 5, :n > 5 is false and NOT makes it true.
    // For NULL, each comparison is NULL and NOT NULL is still NULL, so no condition holds and ELSE
    // runs.
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  IF :n > 10 THEN :r := 'grande';\n"
        "  ELSIF :n > 5 THEN :r := 'medio';\n"
        "  ELSIF NOT (:n > 5) THEN :r := 'pequeno';\n"
        "  ELSE :r := 'nulo';\n"
        "  END IF;\n"
        "END;");
    // 11 and 6 lie just above the two limits and 5 sits on the lower one, so a >= in place of >
    // would be noticed there.
    const std::vector<std::pair<QVariant, QString>> cases{
        {11, "grande"}, {6, "medio"}, {5, "pequeno"}, {QVariant(), "nulo"}};
    for (const auto& [n, expected] : cases) {
        const auto out = run(block, {{"n", n}, {"r", QVariant(), BindDirection::Out}});
        EXPECT_EQ(out["r"].toString(), expected) << n.toString().toStdString();
    }
}

TEST_F(PlsqlTest, SelectIntoNeedsExactlyOneRow)
{
    insert(1, "um");
    insert(2, "dois");
    // With rows 1 and 2 in the table, :de sets how many rows match: 2 gives one, 3 gives none and
    // 1 gives both.
    const QString block = QStringLiteral(
        "DECLARE v_nome VARCHAR2(20); BEGIN "
        "SELECT nome INTO v_nome FROM norix.teste_plsql WHERE id >= :de; :r := v_nome; END;");

    EXPECT_EQ(run(block, {{"de", 2}, {"r", QVariant(), BindDirection::Out}})["r"].toString(), "dois");

    const OracleError none = failure(block, {{"de", 3}, {"r", QVariant(), BindDirection::Out}});
    EXPECT_EQ(none.code(), 1403);
    EXPECT_TRUE(none.text().startsWith("ORA-01403: no data found")) << none.what();

    const OracleError many = failure(block, {{"de", 1}, {"r", QVariant(), BindDirection::Out}});
    EXPECT_EQ(many.code(), 1422);

    // Fetches straight into a bind instead of a variable. The handler that does not match is
    // listed first, so the test also shows that handlers are chosen by exception and not by
    // position.
    const auto handled = run(QStringLiteral(
                                 "BEGIN SELECT nome INTO :r FROM norix.teste_plsql WHERE id = 9; "
                                 "EXCEPTION WHEN TOO_MANY_ROWS THEN :r := 'muitos'; "
                                 "WHEN NO_DATA_FOUND THEN :r := 'nenhum'; END;"),
                             {{"r", QVariant(), BindDirection::Out}});
    EXPECT_EQ(handled["r"].toString(), "nenhum");
}

// The implicit cursor's attributes describe the last SELECT INTO or DML statement of the block:
// NULL before any, then its row count (SELECT INTO: 1, also when it raised TOO_MANY_ROWS).
TEST_F(PlsqlTest, ImplicitCursorAttributesDescribeTheLastStatement)
{
    insert(1, "um");
    insert(2, "dois");
    session->commit();   // each case ends with a ROLLBACK
    // The attributes can be NULL, so each is asked both plainly and negated, with ELSE left for
    // NULL. The inner block swallows the two SELECT INTO errors so that the attributes can still
    // be read. :r is filled before the ROLLBACK, which restores the two committed rows for the
    // next case.
    const QString block = QStringLiteral(
        "DECLARE v_nome VARCHAR2(20);\n"
        "BEGIN\n"
        "  BEGIN %1 EXCEPTION WHEN NO_DATA_FOUND OR TOO_MANY_ROWS THEN NULL; END;\n"
        "  :r := NVL(TO_CHAR(SQL%ROWCOUNT), 'null') || '|'\n"
        "        || CASE WHEN SQL%FOUND THEN 'found' WHEN NOT SQL%FOUND THEN 'not found' ELSE 'null' END || '|'\n"
        "        || CASE WHEN SQL%NOTFOUND THEN 'notfound' WHEN NOT SQL%NOTFOUND THEN 'found' ELSE 'null' END || '|'\n"
        "        || CASE WHEN SQL%ISOPEN THEN 'open' ELSE 'closed' END;\n"
        "  ROLLBACK;\n"
        "END;");
    struct Case {
        const char* statement;
        const char* attributes;
    };
    // The fields are row count, FOUND, NOTFOUND and ISOPEN. The third prints 'found' when NOTFOUND
    // is false, so a statement that hit rows reads found|found. In the last two cases a later
    // SELECT INTO replaces the UPDATE's count of 2 with 0, while a routine that runs no SQL leaves
    // the DELETE's 2 alone.
    const Case cases[] = {
        {"NULL;", "null|null|null|closed"},
        {"UPDATE norix.teste_plsql SET nome = nome || '!';", "2|found|found|closed"},
        {"UPDATE norix.teste_plsql SET nome = 'x' WHERE id = 9;", "0|not found|notfound|closed"},
        {"DELETE FROM norix.teste_plsql WHERE id = 2;", "1|found|found|closed"},
        {"INSERT INTO norix.teste_plsql (id, nome) SELECT id + 10, nome FROM norix.teste_plsql;", "2|found|found|closed"},
        {"SELECT nome INTO v_nome FROM norix.teste_plsql WHERE id = 1;", "1|found|found|closed"},
        {"SELECT nome INTO v_nome FROM norix.teste_plsql WHERE id = 9;", "0|not found|notfound|closed"},
        {"SELECT nome INTO v_nome FROM norix.teste_plsql;", "1|found|found|closed"},
        {"UPDATE norix.teste_plsql SET nome = 'x'; SELECT nome INTO v_nome FROM norix.teste_plsql WHERE id = 9;",
         "0|not found|notfound|closed"},
        {"DELETE FROM norix.teste_plsql; norix.pkg_teste_plsql.dobra(:x);", "2|found|found|closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Only the last case mentions :x; it is supplied to all of them so that one call serves
        // the whole table.
        const auto out = run(block.arg(QString::fromUtf8(c.statement)),
                             {{"r", QVariant(), BindDirection::Out}, {"x", 1, BindDirection::InOut}});
        EXPECT_EQ(out["r"].toString().toStdString(), c.attributes);
    }

    // The block the Parts describe: update the row, insert it when no row was updated.
    const QString upsert = QStringLiteral(
        "BEGIN\n"
        "  UPDATE norix.teste_plsql SET nome = :nome WHERE id = :id;\n"
        "  IF SQL%NOTFOUND THEN\n"
        "    INSERT INTO norix.teste_plsql (id, nome) VALUES (:id, :nome);\n"
        "  END IF;\n"
        "  :linhas := SQL%ROWCOUNT;\n"
        "END;");
    // Row 3 does not exist yet: the UPDATE counts 0, NOTFOUND is true and the INSERT sets the
    // count to 1. The second call's UPDATE finds the row, skips the INSERT and also reports 1, so
    // the table check afterwards is what proves that the row was changed.
    EXPECT_EQ(run(upsert, {{"nome", "tres"}, {"id", 3}, {"linhas", QVariant(), BindDirection::Out}})["linhas"].toInt(), 1);
    EXPECT_EQ(run(upsert, {{"nome", "TRES"}, {"id", 3}, {"linhas", QVariant(), BindDirection::Out}})["linhas"].toInt(), 1);
    EXPECT_EQ(names(), (QStringList{"1:um", "2:dois", "3:TRES"}));
}

// SQLCODE and SQLERRM give the error being handled (NO_DATA_FOUND is +100, every other error its
// code negated), and 0 with "normal, successful completion" outside a handler. SQL statements
// cannot name them.
TEST_F(PlsqlTest, SqlcodeAndSqlerrmDescribeTheErrorBeingHandled)
{
    // Occupies ID 1, so the inserts below that use it again hit the primary key.
    insert(1, "um");
    // When the statement succeeds, the line after it reports SQLCODE and SQLERRM outside a
    // handler. When it fails, that line is skipped and the handler reports them by way of
    // variables, so the values have to survive an assignment.
    const QString block = QStringLiteral(
        "DECLARE v_codigo NUMBER; v_mensagem VARCHAR2(200); v_nome VARCHAR2(20); v_numero NUMBER;\n"
        "BEGIN\n"
        "  %1\n"
        "  :r := SQLCODE || ' ' || SQLERRM;\n"
        "EXCEPTION WHEN OTHERS THEN\n"
        "  v_codigo := SQLCODE;\n"
        "  v_mensagem := SQLERRM;\n"
        "  :r := v_codigo || ' ' || v_mensagem;\n"
        "END;");
    struct Case {
        const char* statement;
        const char* described;
    };
    // In the last case, the handler for ZERO_DIVIDE runs a nested block that raises and swallows
    // NO_DATA_FOUND. The bare RAISE after it must send on the division error, not the nested one,
    // so the outer handler sees -1476. In the case before it, an error raised inside a handler
    // replaces the one being handled.
    const Case cases[] = {
        {"NULL;", "0 ORA-0000: normal, successful completion"},
        {"SELECT nome INTO v_nome FROM norix.teste_plsql WHERE id = 9;", "100 ORA-01403: no data found"},
        {"INSERT INTO norix.teste_plsql (id, nome) VALUES (1, 'de novo');", "-1 ORA-00001: unique constraint"},
        {"v_numero := 1 / 0;", "-1476 ORA-01476: divisor is equal to zero"},
        {"v_numero := 'abc';", "-6502 ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
        {"RAISE_APPLICATION_ERROR(-20001, 'Saldo insuficiente');", "-20001 ORA-20001: Saldo insuficiente"},
        {"norix.pkg_teste_plsql.falha;", "-20010 ORA-20010: Falha na rotina"},
        // an inner handler ends; the outer one still sees its own error
        {"BEGIN RAISE NO_DATA_FOUND; EXCEPTION WHEN OTHERS THEN v_numero := 1 / 0; END;", "-1476 ORA-01476"},
        {"BEGIN RAISE ZERO_DIVIDE; EXCEPTION WHEN OTHERS THEN BEGIN RAISE NO_DATA_FOUND; "
         "EXCEPTION WHEN OTHERS THEN NULL; END; :r := SQLCODE; RAISE; END;", "-1476 ORA-01476"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto out = run(block.arg(QString::fromUtf8(c.statement)), {{"r", QVariant(), BindDirection::Out}});
        // Only the start is compared, since some messages go on after the part listed, such as the
        // unique constraint's with the constraint's name.
        EXPECT_TRUE(out["r"].toString().startsWith(QString::fromUtf8(c.described))) << out["r"].toString().toStdString();
    }
    const auto kept = run(QStringLiteral(
                              "BEGIN INSERT INTO norix.teste_plsql (id, nome) VALUES (1, 'x');\n"
                              "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN :codigo := SQLCODE; :mensagem := SQLERRM; END;"),
                          {{"codigo", QVariant(), BindDirection::Out}, {"mensagem", QVariant(), BindDirection::Out}});
    EXPECT_EQ(kept["codigo"].toInt(), -1);
    EXPECT_TRUE(kept["mensagem"].toString().startsWith("ORA-00001: unique constraint (")) << kept["mensagem"].toString().toStdString();

    // Inside the INSERT the word is looked up as a column and not found. A block that wants to
    // store the message copies it to a variable first, as v_mensagem does above.
    const OracleError inSql = failure(QStringLiteral(
        "BEGIN INSERT INTO norix.teste_plsql (id, nome) VALUES (5, SQLERRM); END;"));
    EXPECT_TRUE(inSql.text().contains("ORA-00904: \"SQLERRM\": invalid identifier")) << inSql.what();
}

// Inside a SQL statement of a block, a name is a column when a table of the statement (or of an
// enclosing query) has one of that name, and only otherwise the block's variable; names that are
// no reference (a SET or INSERT column, an alias, a table) are never variables.
TEST_F(PlsqlTest, AColumnWinsOverAVariableOfTheSameName)
{
    struct Case {
        const char* block;
        const char* result;    // :r afterwards
        QStringList rows;      // the table afterwards
    };
    const QStringList before{"1:um", "2:dois"};
    // In the second case id = id compares the column with itself, so both rows go although the
    // variable is 1; with v_id only row 2 goes. In the EXISTS case dual has no id, so the name
    // belongs to the outer table and row 2 counts: 1, where the variable would have given 0. In
    // the last case r is the loop record in the first UPDATE and the table alias in the second.
    const Case cases[] = {
        {"DECLARE nome VARCHAR2(20) := 'var'; BEGIN UPDATE norix.teste_plsql SET nome = nome || '!' WHERE id = 1; END;",
         "", {"1:um!", "2:dois"}},
        {"DECLARE id NUMBER := 1; BEGIN DELETE FROM norix.teste_plsql WHERE id = id; END;", "", {}},
        {"DECLARE id NUMBER := 1; BEGIN DELETE FROM norix.teste_plsql t WHERE t.id = id; END;", "", {}},
        {"DECLARE v_id NUMBER := 2; BEGIN DELETE FROM norix.teste_plsql WHERE id = v_id; END;", "", {"1:um"}},
        {"DECLARE nome VARCHAR2(20) := 'var'; BEGIN SELECT nome INTO :r FROM norix.teste_plsql WHERE id = 1; END;",
         "um", before},
        {"DECLARE id NUMBER := 5; nome VARCHAR2(20) := 'cinco';\n"
         "BEGIN INSERT INTO norix.teste_plsql (id, nome) VALUES (id, nome); END;",
         "", {"1:um", "2:dois", "5:cinco"}},
        {"DECLARE id NUMBER := 1;\n"
         "BEGIN SELECT COUNT(*) INTO :r FROM norix.teste_plsql WHERE EXISTS (SELECT 1 FROM dual WHERE id = 2); END;",
         "1", before},
        {"DECLARE total NUMBER := 0; BEGIN SELECT COUNT(*) total INTO :r FROM norix.teste_plsql; END;", "2", before},
        {"DECLARE teste_plsql NUMBER := 0; BEGIN SELECT COUNT(*) INTO :r FROM teste_plsql; END;", "2", before},
        {"DECLARE nome VARCHAR2(20) := 'var';\n"
         "BEGIN FOR l IN (SELECT nome FROM norix.teste_plsql ORDER BY id) LOOP :r := :r || l.nome || nome; END LOOP; END;",
         "umvardoisvar", before},
        {"BEGIN FOR r IN (SELECT id, 'x' nome FROM norix.teste_plsql WHERE id = 1) LOOP\n"
         "  UPDATE norix.teste_plsql SET nome = r.nome WHERE id = r.id + 1;\n"
         "  UPDATE norix.teste_plsql r SET nome = r.nome || '?' WHERE r.id = 1;\n"
         "END LOOP; END;",
         "", {"1:um?", "2:x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // The cases change the table and do not roll back, so the two starting rows are put back
        // before each one.
        session->execute(QStringLiteral("DELETE FROM norix.teste_plsql"));
        insert(1, "um");
        insert(2, "dois");
        // InOut and not Out, because the loop case appends to :r and so reads it before its first
        // assignment. Blocks that do not touch it leave it null, which reads as the empty string.
        const auto out = run(QString::fromUtf8(c.block), {{"r", QVariant(), BindDirection::InOut}});
        EXPECT_EQ(out["r"].toString().toStdString(), c.result);
        EXPECT_EQ(names(), c.rows);
    }
}

TEST_F(PlsqlTest, CursorLoopWritesRowsFromTheRowsAsTheyWereWhenItOpened)
{
    insert(1, "um");
    insert(2, "dois");
    // The copies 101 and 102 are inserted while the loop is running but are not visited by it;
    // otherwise they would be copied in turn as 201 and 202. The alias apelido is the name the
    // record's field gets. At r.id = 2 the routine adds 202 through the same session.
    run(QStringLiteral(
        "BEGIN\n"
        "  FOR r IN (SELECT id, nome AS apelido FROM norix.teste_plsql ORDER BY id) LOOP\n"
        "    INSERT INTO norix.teste_plsql (id, nome) VALUES (r.id + 100, r.apelido || '-copia');\n"
        "    IF r.id = 2 THEN norix.pkg_teste_plsql.grava(r.id + 200); END IF;\n"
        "  END LOOP;\n"
        "END;"));
    EXPECT_EQ(names(), (QStringList{"1:um", "2:dois", "101:um-copia", "102:dois-copia", "202:rotina"}));

    // A wrong field is the block's fault, not a run-time error a handler may swallow.
    const OracleError unknown = failure(QStringLiteral(
        "BEGIN FOR r IN (SELECT id FROM norix.teste_plsql) LOOP :x := r.nome; END LOOP; "
        "EXCEPTION WHEN OTHERS THEN NULL; END;"),
        {{"x", QVariant(), BindDirection::Out}});
    EXPECT_EQ(unknown.code(), 6550);
    EXPECT_TRUE(unknown.text().contains("PLS-00302: component 'NOME' must be declared")) << unknown.what();
}

TEST_F(PlsqlTest, CommitAndRollbackInsideTheBlockEndTheSessionsTransaction)
{
    run(QStringLiteral(
        "BEGIN\n"
        "  INSERT INTO norix.teste_plsql (id, nome) VALUES (1, 'fica');\n"
        "  COMMIT;\n"
        "  INSERT INTO norix.teste_plsql (id, nome) VALUES (2, 'desfeito');\n"
        "  ROLLBACK;\n"
        "  INSERT INTO norix.teste_plsql (id, nome) VALUES (3, 'pendente');\n"
        "END;"));
    // Row 3 is still pending here: reaching END does not commit. It is visible because names()
    // reads through the same session, and the caller's rollback then removes it while row 1,
    // committed inside the block, stays.
    EXPECT_EQ(names(), (QStringList{"1:fica", "3:pendente"}));
    session->rollback();
    EXPECT_EQ(names(), QStringList{"1:fica"});
}

TEST_F(PlsqlTest, LockTableTakesTheTransactionsWriteLock)
{
    // The comment between TABLE and the name has to be skipped as white space. The table is empty
    // and no row is written, so the transaction still open after the block comes from the lock
    // alone.
    run(QStringLiteral("begin\n  lock table /*PRG #1610*/ norix.teste_plsql in exclusive mode;\nend;"));
    EXPECT_TRUE(session->inTransaction());
}

TEST_F(PlsqlTest, AnErrorLeavingTheBlockUndoesItsOwnWorkOnly)
{
    insert(1, "antes");   // the caller's pending work survives the block's failure
    // The last INSERT collides with the caller's uncommitted row 1. Row 2 from the block and row 3
    // from the routine are both undone, while the caller's row, written before the block began,
    // remains.
    const OracleError error = failure(QStringLiteral(
                                          "BEGIN\n"
                                          "  :r := 1;\n"
                                          "  INSERT INTO norix.teste_plsql (id, nome) VALUES (2, 'bloco');\n"
                                          "  norix.pkg_teste_plsql.grava(3);\n"
                                          "  INSERT INTO norix.teste_plsql (id, nome) VALUES (1, 'repetido');\n"
                                          "END;"),
                                      {{"r", 7, BindDirection::InOut}});
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(names(), QStringList{"1:antes"});

    // Work committed inside the block stays (the caller's pending row with it, as COMMIT commits the
    // whole transaction); what followed the COMMIT is undone.
    failure(QStringLiteral(
        "BEGIN\n"
        "  INSERT INTO norix.teste_plsql (id, nome) VALUES (5, 'comitado');\n"
        "  COMMIT;\n"
        "  INSERT INTO norix.teste_plsql (id, nome) VALUES (6, 'depois');\n"
        "  norix.pkg_teste_plsql.falha;\n"
        "END;"));
    EXPECT_EQ(names(), (QStringList{"1:antes", "5:comitado"}));
    // Nothing may change here: rows 1 and 5 were made permanent by the COMMIT in the block, so the
    // caller has nothing left to roll back.
    session->rollback();
    EXPECT_EQ(names(), (QStringList{"1:antes", "5:comitado"}));
}

TEST_F(PlsqlTest, OutBindsAreWrittenOnlyWhenTheBlockSucceeds)
{
    // Uses the cursor directly because run() would throw before reading any value. The block
    // assigns 2 and then fails, so the bind must still hold the 1 it was given.
    auto cursor = session->prepare(QStringLiteral("BEGIN :r := 2; norix.pkg_teste_plsql.falha; END;"));
    cursor->bind(QStringLiteral("r"), 1, BindDirection::InOut);
    EXPECT_THROW(cursor->execute(), OracleError);
    EXPECT_EQ(cursor->outValue(QStringLiteral("r")).toInt(), 1);
}

TEST_F(PlsqlTest, HandlersSwallowOrRaiseAgain)
{
    // The audit-log block: the insert fails (a duplicate key) and the handler swallows it.
    insert(1, "um");
    session->commit();
    // The duplicate key makes control jump from the INSERT to the handler, past the commit. The
    // outer block then ends normally and the caller sees no error.
    run(QStringLiteral("begin\n begin\n  insert into norix.teste_plsql (id, nome) values (1, :log);\n"
                       "  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;"),
        {{"log", "x"}});
    EXPECT_EQ(names(), QStringList{"1:um"});

    // Cleanup in the handler, then the original error goes on to the caller.
    const OracleError again = failure(QStringLiteral(
        "BEGIN\n"
        "  norix.pkg_teste_plsql.grava(2);\n"
        "  BEGIN\n"
        "    norix.pkg_teste_plsql.falha;\n"
        "  EXCEPTION WHEN OTHERS THEN\n"
        "    norix.pkg_teste_plsql.grava(3);\n"
        "    RAISE;\n"
        "  END;\n"
        "END;"));
    EXPECT_EQ(again.code(), 20010);
    EXPECT_EQ(again.text(), "ORA-20010: Falha na rotina");
    EXPECT_EQ(names(), QStringList{"1:um"});

    // A handled error leaves the work before it in place.
    run(QStringLiteral("BEGIN norix.pkg_teste_plsql.grava(4); norix.pkg_teste_plsql.falha; "
                       "EXCEPTION WHEN NO_DATA_FOUND THEN NULL; WHEN OTHERS THEN norix.pkg_teste_plsql.grava(5); END;"));
    EXPECT_EQ(names(), (QStringList{"1:um", "4:rotina", "5:rotina"}));
}

TEST_F(PlsqlTest, RaiseApplicationErrorCarriesItsCodeAndText)
{
    // The message is joined from text and the bind, so -2 appears in it as written. The block
    // passes -20001, and code() gives it without the sign.
    const OracleError raised = failure(QStringLiteral(
                                           "BEGIN IF :q < 0 THEN "
                                           "RAISE_APPLICATION_ERROR(-20001, 'Quantidade inválida: ' || :q); END IF; END;"),
                                       {{"q", -2}});
    EXPECT_EQ(raised.code(), 20001);
    EXPECT_EQ(raised.text(), "ORA-20001: Quantidade inválida: -2");

    // Oracle reserves -20999 to -20000 for application errors; a number outside that range, such
    // as -1, is answered with ORA-21000 in place of the caller's own message.
    const OracleError outOfRange = failure(QStringLiteral("BEGIN raise_application_error(-1, 'x'); END;"));
    EXPECT_EQ(outOfRange.code(), 21000);
}

TEST_F(PlsqlTest, RefusedConstructsNameThemselves)
{
    struct Case {
        const char* block;
        const char* message;
    };
    const std::vector<Case> cases{
        {"BEGIN EXECUTE IMMEDIATE 'drop table x'; END;", "line 1, column 7:\nPLS-00999: implementation restriction (may be temporary): EXECUTE IMMEDIATE"},
        {"BEGIN\n  WHILE 1 = 1 LOOP NULL; END LOOP;\nEND;", "line 2, column 3:\nPLS-00999: implementation restriction (may be temporary): a WHILE loop"},
        {"BEGIN FOR i IN 1..3 LOOP NULL; END LOOP; END;", "a numeric FOR loop"},
        {"DECLARE v norix.teste_plsql.nome%TYPE; BEGIN NULL; END;", "the %TYPE attribute"},
        {"DECLARE CURSOR c IS SELECT 1 FROM dual; BEGIN NULL; END;", "a CURSOR declaration"},
        {"BEGIN :x := c%ROWCOUNT; END;", "the attribute C%ROWCOUNT"},
        {"BEGIN :x := SQLERRM(-1); END;", "SQLERRM with an argument"},
        {"BEGIN UPDATE norix.teste_plsql SET nome = 'a' RETURNING id INTO :x; END;", "RETURNING INTO"},
        {"BEGIN SELECT 1 FROM dual; END;", "PLS-00428: an INTO clause is expected in this SELECT statement"},
        {"BEGIN NULL; ", "PLS-00103: Encountered the symbol \"end-of-file\""},
        {"BEGIN END;", "PLS-00103: Encountered the symbol \"END\""},
        {"BEGIN v := 1; END;", "PLS-00201: identifier 'V' must be declared"},
        {"DECLARE c CONSTANT NUMBER := 1; BEGIN c := 2; END;", "PLS-00363: expression 'C' cannot be used as an assignment target"},
        {"BEGIN RAISE; END;", "PLS-00367"},
        {"BEGIN NULL; EXCEPTION WHEN meu_erro THEN NULL; END;", "PLS-00201: identifier 'MEU_ERRO' must be declared"},
        {"BEGIN norix.pkg_inexistente.proc(1); END;", "PLS-00201: identifier 'NORIX.PKG_INEXISTENTE.PROC' must be declared"},
        {"BEGIN norix.pkg_teste_plsql.soma(1, 2, 3, 4); END;", "PLS-00306: wrong number or types of arguments in call to 'NORIX.PKG_TESTE_PLSQL.SOMA'"},
        {"BEGIN norix.pkg_teste_plsql.dobra(2); END;", "PLS-00363: expression '2' cannot be used as an assignment target"},
        {"BEGIN norix.pkg_teste_plsql.triplo(2); END;", "PLS-00221"},
    };
    for (const Case& c : cases) {
        const QString block = QString::fromUtf8(c.block);
        std::vector<Bind> binds;
        // Binds :x just for the blocks that mention it; the others run without binds.
        if (block.contains(":x"))
            binds.push_back({"x", QVariant(), BindDirection::Out});
        const OracleError error = failure(block, binds);
        EXPECT_EQ(error.code(), 6550) << c.block << "\n" << error.what();
        EXPECT_TRUE(error.text().startsWith("ORA-06550: line ")) << error.what();
        EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.message))) << c.block << "\n" << error.what();
    }
    // A refused block does nothing, not even the part before the refused construct.
    failure(QStringLiteral("BEGIN norix.pkg_teste_plsql.grava(1); norix.pkg_inexistente.proc; END;"));
    EXPECT_TRUE(names().isEmpty());
}

// Stored programs are not created through the client: the server routines the system calls are
// built in. The refusal says so and names what CREATE does make.
TEST_F(PlsqlTest, CreatingStoredProgramsIsRefusedNamingWhatIsSupported)
{
    // Covers upper and lower case, with and without OR REPLACE, and both IS and AS. Several bodies
    // contain semicolons, so each text has to be taken as one statement and refused as a whole.
    const char* statements[] = {
        "CREATE OR REPLACE PROCEDURE norix.p_teste (p_id IN NUMBER, p_nome OUT VARCHAR2) IS\n"
        "BEGIN SELECT nome INTO p_nome FROM norix.teste_plsql WHERE id = p_id; END;",
        "CREATE PROCEDURE norix.p_teste AS BEGIN NULL; END;",
        "create or replace function norix.f_teste return number is begin return 1; end;",
        "CREATE OR REPLACE PACKAGE norix.pkg_teste AS PROCEDURE p; END;",
        "CREATE OR REPLACE PACKAGE BODY norix.pkg_teste AS PROCEDURE p IS BEGIN NULL; END; END;",
        "CREATE OR REPLACE TRIGGER norix.tg_teste BEFORE INSERT ON norix.teste_plsql FOR EACH ROW BEGIN NULL; END;",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        try {
            session->execute(QString::fromUtf8(sql));
            // Reached only if the statement was accepted. It records the failure without leaving
            // the loop, so the remaining statements are still tried.
            ADD_FAILURE() << "created";
        } catch (const OracleError& e) {
            // The error is the same for every kind of program; the three fragments check that the
            // text says what is refused, what CREATE can make and where the routines come from,
            // without fixing its full wording.
            EXPECT_EQ(e.code(), 901);
            EXPECT_TRUE(e.text().contains("is not supported by this database")) << e.what();
            EXPECT_TRUE(e.text().contains("CREATE makes tables, views, sequences and indexes")) << e.what();
            EXPECT_TRUE(e.text().contains("built in")) << e.what();
        }
    }
}

} // namespace
