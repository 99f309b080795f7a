// The Oracle-to-SQLite translator, checked by running what it writes on a raw SQLite database with
// the function library and small stand-ins for the session-bound functions.
#include "server/Routines.h"
#include "server/functions/OracleFunctions.h"
#include "server/sql/Catalog.h"
#include "server/sql/Translator.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Readable failures for Qt values.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// The type name is printed with the value because the text 1 and the number 1 would otherwise look
// the same in a failed comparison.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isValid() ? v.toString().toStdString() + ":" + v.typeName() : std::string("NULL"));
}
QT_END_NAMESPACE

using server::OracleError;
using server::OracleType;
using namespace server::sql;

namespace {

// The whole part counts days and the fraction is the time of day: 45658 is 01/01/2025, 14 days
// more make 45672, and 0.75 of 24 hours is 18:00.
constexpr double kToday = 45672.75;   // 15/01/2025 18:00, the stand-in SYSDATE

// Follows the type SQLite gives this one value, not the declared column type, so the same column
// may yield a number in one row and a text in the next. The text is copied into a QString because
// SQLite's buffer lasts only until the next step or finalize.
QVariant valueOf(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
    // NULL becomes an invalid QVariant, which compares equal to the QVariant() written in the
    // expected rows.
    default: return QVariant();
    }
}

// Each test gets a new fixture object and with it a new in-memory database, so a test may insert,
// update or drop without touching the others. Statements reach SQLite through run(), which
// translates them first, so even the schema and the rows of SetUp exercise the translator.
class SqlTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        server::registerOracleFunctions(db_, &nls_);
        // A fixed clock makes date results repeatable: SYSDATE - 60 is 45612.75 in each run. The
        // lambda captures nothing, which is what lets it convert to the plain C function pointer
        // SQLite takes.
        sqlite3_create_function_v2(db_, "ORA_SYSDATE", 0, SQLITE_UTF8, nullptr,
                                   [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_double(c, kToday); },
                                   nullptr, nullptr, nullptr);
        // SQLITE_STATIC tells SQLite not to copy the text, which holds because a string literal
        // lives as long as the program.
        sqlite3_create_function_v2(db_, "ORA_USER", 0, SQLITE_UTF8, nullptr,
                                   [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_text(c, "NORIX_DEMO", -1, SQLITE_STATIC); },
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db_, "ORA_UID", 0, SQLITE_UTF8, nullptr,
                                   [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 7); },
                                   nullptr, nullptr, nullptr);
        // The connection is handed over as user data so that nextVal can run its own statement on
        // it. The function is not flagged deterministic, so SQLite may not reuse one result for
        // several rows, which would give them the same number.
        sqlite3_create_function_v2(db_, "ORA_NEXTVAL", 1, SQLITE_UTF8, db_, &nextVal, nullptr, nullptr, nullptr);

        // Tables come before the rows because run() reloads the catalog after each CREATE, and the
        // INSERTs below are resolved against that catalog. SITUACAO is left out of those INSERTs
        // and takes its default.
        run("CREATE TABLE NORIX_MAT.NOTA (ID NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(5) NOT NULL, "
            "DATA_EMISSAO DATE, VALOR NUMBER(15,2), SITUACAO CHAR(1) DEFAULT 'A', OBS VARCHAR2(200))");
        // Written in lower case on purpose of coverage: the tests find the same table as
        // NORIX_FIN.BANCO and as norix_fin.banco.
        run("create table norix_fin.banco (codigo_banco number(5) primary key, nome varchar2(60), "
            "sequencial_conta_corrente number(10))");
        run("CREATE TABLE NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE NUMBER(10) PRIMARY KEY, "
            "NUMERO_CONTA VARCHAR2(20), ATIVA NUMBER(1))");
        run("CREATE GLOBAL TEMPORARY TABLE NORIX.CLAUSULA_IN (CHAVE NUMBER NOT NULL, NUMERO NUMBER, DATA DATE, "
            "CARACTER VARCHAR2(100)) ON COMMIT PRESERVE ROWS");
        // The first NEXTVAL must give 100 itself, not 101.
        run("CREATE SEQUENCE NORIX_MAT.SQ_NOTA START WITH 100 INCREMENT BY 1 NOCACHE");

        // Expected results below lean on these rows. Company 1 has notes 1 and 2, company 2 has
        // note 3. 45658 is 01/01/2025 at midnight, 45659.5 is 02/01/2025 at noon, and 45000 falls
        // well before SYSDATE - 60. By value the order is 300, 20, 10.5, so ids 2, 3, 1.
        run("INSERT INTO NORIX_MAT.NOTA (ID, CODIGO_EMPRESA, DATA_EMISSAO, VALOR, OBS) VALUES (1, 1, 45658, 10.5, 'Primeira')");
        run("INSERT INTO NORIX_MAT.NOTA (ID, CODIGO_EMPRESA, DATA_EMISSAO, VALOR, OBS) VALUES (2, 1, 45659.5, 300, 'segunda')");
        run("INSERT INTO NORIX_MAT.NOTA (ID, CODIGO_EMPRESA, DATA_EMISSAO, VALOR, OBS) VALUES (3, 2, 45000, 20, NULL)");
        // Bank 1 points to the active account 10, bank 2 to none, bank 3 to the inactive account
        // 30. Those three situations drive the outer join tests.
        run("INSERT INTO NORIX_FIN.BANCO VALUES (1, 'Banco A', 10)");
        run("INSERT INTO NORIX_FIN.BANCO VALUES (2, 'Banco B', NULL)");
        run("INSERT INTO NORIX_FIN.BANCO VALUES (3, 'Banco C', 30)");
        run("INSERT INTO NORIX_FIN.CONTA_CORRENTE VALUES (10, '1234', 1)");
        run("INSERT INTO NORIX_FIN.CONTA_CORRENTE VALUES (30, '5678', 0)");
    }

    // sqlite3_close refuses to close while a prepared statement is still open, so the helpers and
    // tests finalize what they prepare.
    void TearDown() override { sqlite3_close(db_); }

    // Stands in for the session's sequence function. RETURNING sees the row after the update, so
    // the increment is subtracted again to give the value before it: with 100 stored and a step of
    // 1, the row becomes 101 and the call returns 100.
    static void nextVal(sqlite3_context* ctx, int, sqlite3_value** argv)
    {
        auto* db = static_cast<sqlite3*>(sqlite3_user_data(ctx));
        sqlite3_stmt* stmt = nullptr;
        // The quotes make SYS.SEQUENCES one table name with a dot in it; unquoted, SQLite would
        // look for a table SEQUENCES in an attached database called SYS.
        sqlite3_prepare_v2(db, "UPDATE \"SYS.SEQUENCES\" SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY WHERE NAME = ?1 "
                               "RETURNING NEXT_VALUE - INCREMENT_BY", -1, &stmt, nullptr);
        sqlite3_bind_value(stmt, 1, argv[0]);
        // No row means that no sequence has this name. The result has to be handed over before the
        // finalize below, which frees the column value.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
        else
            sqlite3_result_error(ctx, "no sequence", -1);
        sqlite3_finalize(stmt);
    }

    // The translation is shared with the translator's cache, hence const: a caller that changed it
    // would change it for later callers with the same text.
    std::shared_ptr<const Translation> translate(const QString& sql) { return translator_.translate(sql); }

    // Translates, runs every SQLite statement with the binds in parameter order, and returns the rows
    // of the last one. The catalog is reloaded after DDL, as the engine does.
    QList<QVariantList> run(const QString& sql, const QVariantList& binds = {})
    {
        // Holding the shared pointer keeps the translation alive through the whole run, including
        // the catalog reload at the end.
        auto t = translate(sql);
        QList<QVariantList> rows;
        // One Oracle statement may become several SQLite ones. Rows are cleared before each, so
        // those of the last are what the caller gets.
        for (const QString& text : t->sqlite) {
            rows.clear();
            sqlite3_stmt* stmt = nullptr;
            // ADD_FAILURE records the error and goes on, unlike an ASSERT, which cannot be used in
            // a function that returns a value. A failed prepare leaves no statement behind, so
            // returning here leaks nothing.
            if (sqlite3_prepare_v2(db_, text.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
                ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << text.toStdString();
                return rows;
            }
            // Binds are given by position, in the order of t->parameters; sqliteParameters holds
            // the matching SQLite names at the same positions. Parameters beyond the end of the
            // list stay unbound.
            for (int i = 0; i < t->parameters.size() && i < binds.size(); ++i) {
                // The index is looked up by name in each statement, because the SQLite statements
                // of one translation need not all use the same parameters. Index 0 means this one
                // does not use it.
                const int index = sqlite3_bind_parameter_index(stmt, t->sqliteParameters[i].toUtf8().constData());
                const QVariant& v = binds[i];
                // A skipped parameter stays unbound, and SQLite reads an unbound parameter as
                // NULL, so an invalid QVariant passes NULL.
                if (index == 0 || !v.isValid())
                    continue;
                // SQLITE_TRANSIENT makes SQLite copy the text at once. The UTF-8 buffer is a
                // temporary that is gone after this line, before the statement is stepped.
                if (v.typeId() == QMetaType::QString)
                    sqlite3_bind_text(stmt, index, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(stmt, index, v.toDouble());
                else
                    sqlite3_bind_int64(stmt, index, v.toLongLong());
            }
            int rc;
            // Statements that return no rows also need this loop, as the first step is what
            // carries them out.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                QVariantList row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    row.append(valueOf(stmt, c));
                rows.append(row);
            }
            // Errors found only while running, such as a broken constraint, end the loop with a
            // code other than SQLITE_DONE and are reported here.
            if (rc != SQLITE_DONE)
                ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << text.toStdString();
            // Done after a failed step as well; a statement left open would keep the connection
            // from closing in TearDown.
            sqlite3_finalize(stmt);
        }
        // The reload waits until all the statements have run, since the catalog is read from the
        // database they changed. Without it the next statement would not find a table just
        // created.
        if (t->changesCatalog)
            catalog_.load(db_);
        return rows;
    }

    // The Oracle error of a statement that must not translate.
    OracleError errorOf(const QString& sql)
    {
        // Translation alone must raise the error, so nothing is run. The exception is copied out
        // and the caller can look at both code and text.
        try {
            translate(sql);
        } catch (const OracleError& e) {
            return e;
        }
        ADD_FAILURE() << "translated: " << sql.toStdString();
        // No test expects code 0, so a caller that compares codes fails too, in addition to the
        // failure recorded above.
        return OracleError(0, QString());
    }

    // The defaults matter to the expected values: dates read as DD/MM/YYYY and the decimal sign is
    // a comma, so the text 10,5 is 10.5.
    server::NlsSettings nls_;
    sqlite3* db_ = nullptr;
    Catalog catalog_;
    // Built from catalog_, which must stay declared above it because members are initialized in
    // that order. It goes on reading that same object, so a reload in run() reaches the next
    // translation.
    Translator translator_{catalog_};
};

// Writes each result column as NAME:TYPE, so that a whole column list compares in one line.
QStringList describeColumns(const Translation& t)
{
    QStringList out;
    for (const server::ColumnInfo& c : t.columns)
        out.append(c.name + QLatin1Char(':') + server::oracleTypeName(c.type));
    return out;
}

TEST_F(SqlTranslatorTest, ResultColumnsAreNamedAndTypedAsOracleDescribesThem)
{
    struct Case { QString sql; QStringList columns; };
    // An expression without an alias is named by its own text, upper-cased and without spaces,
    // while a quoted alias keeps its case. Date arithmetic decides the type: a date and a number
    // give a date, two dates subtracted give a number. DECODE, CASE and NVL2 with a NULL branch
    // take the type of the other branch, and the CHAR column is described as VARCHAR2.
    const std::vector<Case> cases = {
        {"select n.* from norix_mat.nota n",
         {"ID:NUMBER", "CODIGO_EMPRESA:NUMBER", "DATA_EMISSAO:DATE", "VALOR:NUMBER", "SITUACAO:VARCHAR2", "OBS:VARCHAR2"}},
        {"select b.nome, cc.* from norix_fin.banco b, norix_fin.conta_corrente cc "
         "where cc.sequencial_conta_corrente = b.sequencial_conta_corrente",
         {"NOME:VARCHAR2", "SEQUENCIAL_CONTA_CORRENTE:NUMBER", "NUMERO_CONTA:VARCHAR2", "ATIVA:NUMBER"}},
        {"SELECT id Codigo, valor \"Valor Total\", COUNT(*), nvl(MAX(data_emissao), sysdate), "
         "nvl(MAX(valor),0) + 1 FROM NORIX_MAT.NOTA GROUP BY id, valor",
         {"CODIGO:NUMBER", "Valor Total:NUMBER", "COUNT(*):NUMBER", "NVL(MAX(DATA_EMISSAO),SYSDATE):DATE",
          "NVL(MAX(VALOR),0)+1:NUMBER"}},
        {"select sysdate \"Data\", trunc(sysdate) d, add_months(sysdate, 1) m, last_day(sysdate) l, sysdate - 60 a, "
         "sysdate - sysdate b, 1 + sysdate c, to_date('01/02/2025', 'DD/MM/YYYY') t from dual",
         {"Data:DATE", "D:DATE", "M:DATE", "L:DATE", "A:DATE", "B:NUMBER", "C:DATE", "T:DATE"}},
        {"select to_char(sysdate, 'DD/MM/YYYY') a, 'x' || 1 b, substr('abc', 1, 2) c, user \"USER\", uid, "
         "length('abc') e, 1/2 f, decode(1, 1, sysdate, null) g, case when 1 = 1 then null else sysdate end h, "
         "nvl2(null, sysdate, null) i, (select max(data_emissao) from norix_mat.nota) j from dual",
         {"A:VARCHAR2", "B:VARCHAR2", "C:VARCHAR2", "USER:VARCHAR2", "UID:NUMBER", "E:NUMBER", "F:NUMBER",
          "G:DATE", "H:DATE", "I:DATE", "J:DATE"}},
        {"select * from dual", {"DUMMY:VARCHAR2"}},
        {"select 'abc', 1 from dual", {"'ABC':VARCHAR2", "1:NUMBER"}},
        {"select norix_mat.sq_nota.nextval sequencial from norix.dual", {"SEQUENCIAL:NUMBER"}},
    };
    // These are translated but not run: the description has to be complete before any row is read.
    for (const Case& c : cases)
        EXPECT_EQ(describeColumns(*translate(c.sql)), c.columns) << c.sql.toStdString();

    // SQLite's own result names match, so a cursor may read either.
    auto t = translate("select id Codigo, valor \"Valor Total\", count(*) from norix_mat.nota group by id, valor");
    // SQLite knows its column names once a statement is prepared, so it is never stepped here.
    sqlite3_stmt* stmt = nullptr;
    // An ASSERT, because the calls below need a prepared statement.
    ASSERT_EQ(sqlite3_prepare_v2(db_, t->sqlite.first().toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_STREQ(sqlite3_column_name(stmt, 0), "CODIGO");
    EXPECT_STREQ(sqlite3_column_name(stmt, 1), "Valor Total");
    EXPECT_STREQ(sqlite3_column_name(stmt, 2), "COUNT(*)");
    sqlite3_finalize(stmt);
}

TEST_F(SqlTranslatorTest, RunsWithOraclesSemantics)
{
    struct Case { QString sql; QVariantList binds; QList<QVariantList> rows; };
    // Some results worked out from the SetUp rows: the two company 1 notes sum to 10.5 + 300 =
    // 310.5, so the analytic difference is -300 for note 1 and -10.5 for note 2. TRUNC takes
    // 45659.5 to 45659, which is the bind 02/01/2025. MINUS takes banks 2 and 3 from ids 1, 2, 3
    // and leaves 1. The LIKE pair shows case counting: p% misses Primeira and S% misses segunda.
    const std::vector<Case> cases = {
        // exact division, NULL-tolerant concatenation, '' is NULL, case-sensitive LIKE
        {"select 1/2, 7/7 from dual", {}, {{0.5, 1}}},
        {"select 'a' || null || 'b', 'x' || '' from dual", {}, {{"ab", "x"}}},
        {"select nvl('', 'vazio') from dual where '' is null", {}, {{"vazio"}}},
        {"select id from norix_mat.nota where obs like 'p%' or obs like 'S%'", {}, {}},
        {"select id from norix_mat.nota where obs like 's%' or obs like 'P%ri_eira' order by id", {}, {{1}, {2}}},
        {"select id from norix_mat.nota where obs like '%!%%' escape '!'", {}, {}},
        // names in any case, with or without schema, through aliases or the table's own name
        {"SELECT Norix_Mat.Nota.Id FROM norix_mat.NOTA WHERE NOTA.ID = 1", {}, {{1}}},
        {"select count(*) from clausula_in", {}, {{0}}},
        // dates are day numbers: arithmetic, TRUNC, comparisons with text binds read by the NLS format
        {"select id, data_emissao - 1, trunc(data_emissao) from norix_mat.nota where id = 2", {}, {{2, 45658.5, 45659}}},
        {"select id from norix_mat.nota where data_emissao >= sysdate - 60 order by id", {}, {{1}, {2}}},
        {"select id from norix_mat.nota where trunc(data_emissao) = :d", {"02/01/2025"}, {{2}}},
        {"select id from norix_mat.nota where data_emissao between :ini and :fim", {"01/01/2025", "01/01/2025"}, {{1}}},
        {"select id from norix_mat.nota where valor = :v", {"10,5"}, {{1}}},
        {"select 'Emissão: ' || data_emissao, to_char(data_emissao, 'DD/MM/YYYY HH24:MI') from norix_mat.nota "
         "where id = 2", {}, {{"Emissão: 02/01/2025", "02/01/2025 12:00"}}},
        {"select valor || ';' || id from norix_mat.nota where id = 1", {}, {{"10,5;1"}}},
        {"select :v * 2, nvl(valor, '7,5') from norix_mat.nota where id = 1", {"1,5"}, {{3, 10.5}}},
        {"select id from norix_mat.nota where nvl(data_emissao, sysdate) < :d and data_emissao = DATE '2025-01-01'",
         {"05/01/2025"}, {{1}}},
        {"select decode(codigo_empresa, '2', 'dois', 'outra') from norix_mat.nota where id = 3", {}, {{"dois"}}},
        // IN, EXISTS, CASE, DECODE, subqueries, analytic sums
        {"select id from norix_mat.nota n where n.id in (1, 3) and not exists "
         "(select 1 from norix_fin.banco b where b.codigo_banco = n.id + 10) order by 1", {}, {{1}, {3}}},
        {"select id, case when valor > 100 then 'alto' else 'baixo' end, decode(codigo_empresa, 1, 'um', 'outro') "
         "from norix_mat.nota where id <= 2 order by id desc", {}, {{2, "alto", "um"}, {1, "baixo", "um"}}},
        {"select id, sum(valor) over (), valor - sum(valor) over (partition by codigo_empresa) from norix_mat.nota "
         "where id <= 2 order by id", {}, {{1, 310.5, -300}, {2, 310.5, -10.5}}},
        {"select trim(leading '0' from '007'), trim(' x ') from dual", {}, {{"7", "x"}}},
        {"select wm_concat(id) from (select id from norix_mat.nota order by id)", {}, {{"1,2,3"}}},
        {"select listagg(id, ';') within group (order by id desc) from norix_mat.nota", {}, {{"3;2;1"}}},
        // set operators, MINUS, ORDER BY of a compound by name
        {"select id from norix_mat.nota minus select codigo_banco from norix_fin.banco where codigo_banco > 1", {}, {{1}}},
        {"select 0 ID, 'Simples' descricao from Dual union all select 1 ID, 'Prefixo 2' descricao from Dual "
         "order by descricao desc", {}, {{0, "Simples"}, {1, "Prefixo 2"}}},
        // NULLs sort last ascending, as in Oracle
        {"select obs from norix_mat.nota order by obs", {}, {{"Primeira"}, {"segunda"}, {QVariant()}}},
        // session functions
        {"select user, uid, sysdate from dual", {}, {{"NORIX_DEMO", 7, kToday}}},
    };
    // The SQLite text is added to the message because a wrong row is mostly explained by what was
    // written; the streamed part is evaluated only when the comparison fails.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.sql, c.binds), c.rows) << c.sql.toStdString() << "\n" << translate(c.sql)->sqlite.join("; ").toStdString();
}

TEST_F(SqlTranslatorTest, BindsAreListedOnceInOrderOfFirstAppearance)
{
    // :Codigo and :CODIGO are one bind, since names ignore case. :nao and :tampouco stand in
    // comments and ':nem' in a literal, so none of those may be listed.
    const QString sql = "select :Codigo a, :b b, :CODIGO c, :1 d from dual /* :nao */ where ':nem' is not null -- :tampouco";
    auto t = translate(sql);
    EXPECT_EQ(t->parameters, (QStringList{"CODIGO", "B", "1"}));
    EXPECT_EQ(t->sqliteParameters.size(), 3);
    // Three values fill four columns: 5 goes to both uses of CODIGO, x to B and 9 to the bind
    // named 1.
    EXPECT_EQ(run(sql, {5, "x", 9}), (QList<QVariantList>{{5, "x", 5, 9}}));
}

TEST_F(SqlTranslatorTest, RownumLimitsAndNumbersRowsAsOracleDoes)
{
    struct Case { QString sql; QList<QVariantList> rows; };
    // ROWNUM = 2 gives no rows because a number is used up only by a row that passes: the first
    // candidate is number 1, fails, and the next one is number 1 again. In the last case the limit
    // comes before the outer ORDER BY, so ids 1 and 2 are picked first and then shown as 2, 1.
    const std::vector<Case> cases = {
        {"select count(*) from (select id from norix_mat.nota where rownum = 1)", {{1}}},
        {"select count(*) from (select id from norix_mat.nota where codigo_empresa = 1 and rownum <= 5)", {{2}}},
        {"select count(*) from (select id from norix_mat.nota where rownum < 3 and id > 0)", {{2}}},
        {"select count(*) from (select id from norix_mat.nota where 2 >= rownum)", {{2}}},
        {"select count(*) from (select id from norix_mat.nota where rownum = 2)", {{0}}},
        // the first row of an ordered subquery
        {"select id from (select id from norix_mat.nota order by valor desc) where rownum = 1", {{2}}},
        // rows numbered in the subquery's order, then picked by number
        {"select rn, id from (select rownum rn, id from (select id from norix_mat.nota order by valor desc)) "
         "where rn = 2", {{2, 3}}},
        {"select x.id from (select id from norix_mat.nota order by id) x where rownum <= 2 order by x.id desc",
         {{2}, {1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.sql), c.rows) << c.sql.toStdString();

    // Here the limit is a bind, unknown when translating. Only the number of rows is compared,
    // because ROWNUM picks rows before the ORDER BY sorts them.
    EXPECT_EQ(run("select id from norix_mat.nota where rownum <= :n order by id", {2}).size(), 2);
    // the first row passes by its number, the second by its key, the third by neither
    EXPECT_EQ(run("select id from norix_mat.nota where rownum = 1 or id = 2 order by id"),
              (QList<QVariantList>{{1}, {2}}));
    // rows are numbered before they are grouped
    EXPECT_EQ(run("select count(*), max(valor) from norix_mat.nota where codigo_empresa = 1 and rownum <= 1"),
              (QList<QVariantList>{{1, 10.5}}));
    // All three notes have a bank with the same number, so the EXISTS lets each through and the
    // limit alone brings the count to 2. The inner query names the outer table without an alias.
    EXPECT_EQ(run("select count(*) from norix_mat.nota where rownum <= 2 and exists "
                  "(select 1 from norix_fin.banco b where b.codigo_banco = nota.id)"),
              (QList<QVariantList>{{2}}));
    // Three notes joined to themselves make 9 pairs; the limit applies to the joined rows, not to
    // either table, and leaves 4.
    EXPECT_EQ(run("select count(*) from norix_mat.nota n, norix_mat.nota b where rownum <= 4"),
              (QList<QVariantList>{{4}}));
}

// The mark (+) decides where a condition belongs. With cc.ativa(+) = 1 inside the join, bank 3
// keeps its row with an empty account, as its account 30 is inactive; the same test in WHERE would
// drop the bank. A plain condition such as n.id = nvl(cc.ativa, 2) is applied after the join, so
// bank 2, with no account, meets note 2.
TEST_F(SqlTranslatorTest, OldStyleOuterJoinsBecomeLeftJoins)
{
    // A bank without its default account still comes, with the account's columns empty.
    const QString sql = "select b.codigo_banco, b.nome, cc.numero_conta from NORIX_FIN.BANCO B, "
                        "NORIX_FIN.CONTA_CORRENTE CC where CC.SEQUENCIAL_CONTA_CORRENTE(+) = B.SEQUENCIAL_CONTA_CORRENTE "
                        "order by b.codigo_banco";
    // Bank 2 has a NULL key, which equals nothing, so its row comes from the outer side alone.
    EXPECT_EQ(run(sql), (QList<QVariantList>{{1, "Banco A", "1234"}, {2, "Banco B", QVariant()}, {3, "Banco C", "5678"}}));
    // Several conditions on the outer table, a constant one among them, stay in its join.
    EXPECT_EQ(run("select b.codigo_banco, cc.numero_conta from norix_fin.conta_corrente cc, norix_fin.banco b "
                  "where b.sequencial_conta_corrente = cc.sequencial_conta_corrente(+) and cc.ativa(+) = 1 "
                  "and b.codigo_banco <> 2 order by 1"),
              (QList<QVariantList>{{1, "1234"}, {3, QVariant()}}));

    // The outer table between the others in FROM, and read again by a plain condition in WHERE.
    EXPECT_EQ(run("select n.id, b.codigo_banco from norix_mat.nota n, norix_fin.conta_corrente cc, norix_fin.banco b "
                  "where cc.sequencial_conta_corrente(+) = b.sequencial_conta_corrente "
                  "and n.id = nvl(cc.ativa, 2) order by n.id"),
              (QList<QVariantList>{{1, 1}, {2, 2}}));

    struct Refused { QString sql; int code; };
    // Forms that cannot be moved into a join are refused: (+) under OR or with an IN list gives
    // 1719, outside WHERE 30563, and mixed with a JOIN written in FROM 25156.
    const std::vector<Refused> refused = {
        {"select 1 from norix_fin.banco b, norix_fin.conta_corrente cc where "
         "cc.sequencial_conta_corrente(+) = b.sequencial_conta_corrente or b.codigo_banco = 1", 1719},
        {"select 1 from norix_fin.banco b, norix_fin.conta_corrente cc where cc.ativa(+) in (1, 2)", 1719},
        {"select cc.ativa(+) from norix_fin.conta_corrente cc", 30563},
        {"select 1 from norix_fin.banco b join norix_fin.conta_corrente cc on cc.ativa = 1 "
         "where cc.ativa(+) = b.codigo_banco", 25156},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(errorOf(r.sql).code(), r.code) << r.sql.toStdString();
}

TEST_F(SqlTranslatorTest, WritesThroughOracleStatementForms)
{
    // The key list: text binds become the column's type by the session's NLS settings.
    const QString insertKey = "INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )";
    // The text 2,5 goes into a NUMBER column and has to be stored as the number 2.5, not as text.
    run(insertKey, {1, "2,5"});
    // The same bind name as above, but the target is now a DATE column, so this text is read as a
    // date: 02/01/2025 is day 45659.
    run("INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , DATA )\nVALUES ( :CHAVE , :DADOS )", {2, "02/01/2025"});
    EXPECT_EQ(run("select numero, data from norix.clausula_in order by chave"),
              (QList<QVariantList>{{2.5, QVariant()}, {QVariant(), 45659}}));

    // DELETE without FROM
    EXPECT_EQ(translate("DELETE NORIX.CLAUSULA_IN WHERE CHAVE = :Chave")->kind, StatementKind::Delete);
    // Leaves only the key row with CHAVE 1 and NUMERO 2.5, which the INSERT ... SELECT below
    // filters on.
    run("DELETE NORIX.CLAUSULA_IN WHERE CHAVE = :Chave", {2});
    EXPECT_EQ(run("select count(*) from norix.clausula_in"), (QList<QVariantList>{{1}}));

    // INSERT ... SELECT with a sequence per row, then UPDATE of two columns from a subquery
    run("insert into norix_mat.nota (id, codigo_empresa, valor) select norix_mat.sq_nota.nextval id, tmp.* "
        "from (select distinct :codigo_empresa codigo_empresa, b.codigo_banco from norix_fin.banco b "
        "where exists (select 1 from norix.clausula_in where chave = 1 and numero <= b.codigo_banco)) tmp",
        {9});
    // Only bank 3 satisfies 2.5 <= CODIGO_BANCO, so one row arrives and uses the first sequence
    // value, 100. tmp.* fills the company with the bind 9 and the value with 3. SITUACAO is not in
    // the column list and gets its default A.
    EXPECT_EQ(run("select id, codigo_empresa, valor, situacao from norix_mat.nota where codigo_empresa = 9 order by id"),
              (QList<QVariantList>{{100, 9, 3, "A"}}));
    // selected text takes the target column's type, as in VALUES
    run("insert into norix_mat.nota (id, codigo_empresa, data_emissao, valor) "
        "select :id, 8, :dia, '1,25' from dual union all select 201, 8, sysdate, :v from dual", {200, "03/01/2025", "2,5"});
    // Both branches of the UNION ALL are converted: '1,25' becomes 1.25 and the bind 2,5 becomes
    // 2.5, while 03/01/2025 becomes 45660. SYSDATE is already a date and keeps its time.
    EXPECT_EQ(run("select id, data_emissao, valor from norix_mat.nota where codigo_empresa = 8 order by id"),
              (QList<QVariantList>{{200, 45660, 1.25}, {201, kToday, 2.5}}));
    run("update norix_mat.nota n set (valor, obs) = (select b.codigo_banco * 10, b.nome from norix_fin.banco b "
        "where b.codigo_banco = n.codigo_empresa) where n.id = :id", {1});
    // Note 1 belongs to company 1, so the subquery finds bank 1 and gives 1 * 10 and Banco A for
    // the two columns.
    EXPECT_EQ(run("select valor, obs from norix_mat.nota where id = 1"), (QList<QVariantList>{{10, "Banco A"}}));
    // The date bind is converted to the column's type, but SYSDATE joined to a text goes the other
    // way and is written in the session's date format, which has no time part.
    run("UPDATE NORIX_MAT.NOTA SET DATA_EMISSAO = :d, OBS = 'x' || SYSDATE WHERE ID = 3", {"31/12/2024"});
    EXPECT_EQ(run("select data_emissao, obs from norix_mat.nota where id = 3"),
              (QList<QVariantList>{{45657, "x15/01/2025"}}));

    // Statements with nothing to run, only a kind for the engine
    struct Kind { QString sql; StatementKind kind; bool writeLock; };
    // takesWriteLock is separate from the kind: of these only LOCK TABLE asks for it. The UPDATE
    // of DUAL keeps its kind though it leaves nothing for SQLite to do.
    const std::vector<Kind> kinds = {
        {"  lock table /*PRG #1610*/ norix_mat.nota, norix_fin.banco in exclusive mode", StatementKind::LockTable, true},
        {"COMMIT", StatementKind::Commit, false},
        {"rollback work", StatementKind::Rollback, false},
        {"UPDATE DUAL SET DUMMY = DUMMY", StatementKind::Update, false},
        {"SET ROLE NORIX_USER IDENTIFIED BY segredo", StatementKind::SetRole, false},
        {"begin null; end;", StatementKind::Block, false},
    };
    for (const Kind& k : kinds) {
        auto t = translate(k.sql);
        EXPECT_EQ(t->kind, k.kind) << k.sql.toStdString();
        EXPECT_EQ(t->takesWriteLock, k.writeLock) << k.sql.toStdString();
        EXPECT_TRUE(t->sqlite.isEmpty()) << k.sql.toStdString();
        // The translation keeps the original text, so the role password has to be taken out of it
        // before it is stored.
        EXPECT_FALSE(t->original.contains("segredo"));
    }
    // FOR UPDATE is dropped from the text and takes the write lock
    auto forUpdate = translate("select id from norix_mat.nota where id = 1 for update of valor nowait");
    // SQLite has no FOR UPDATE clause, so the flag is what remains of it; were the clause left in
    // the text, the run below would fail to prepare.
    EXPECT_TRUE(forUpdate->takesWriteLock);
    EXPECT_EQ(run("select id from norix_mat.nota where id = 1 for update nowait"), (QList<QVariantList>{{1}}));

    // A broken role statement never shows its password.
    for (const QString& sql : {QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY 'segredo"),
                               QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY segredo extra"),
                               QStringLiteral("SET ROLE NORIX_USER IDENTIFIED BY seg&redo")}) {
        // The third text breaks at the & inside the password, so a message that quoted only the
        // part after it would show redo. The first breaks in the tokenizer, on the open quote, and
        // the second only after a complete password.
        const OracleError e = errorOf(sql);
        EXPECT_FALSE(e.text().contains("segredo") || e.text().contains("redo")) << e.text().toStdString();
    }
}

TEST_F(SqlTranslatorTest, CallsServerFunctionsByQualifiedName)
{
    // One routine with a required and an optional parameter, and one with none. They are declared
    // before the statements below are translated, as that is where the translator learns their
    // names, parameters and return types.
    server::Routine dobro;
    dobro.qualifiedName = "NORIX.PKG_SQL_TESTE.DOBRO";
    // The last two fields make P_FATOR optional with the default 2, so DOBRO(21) may be called
    // with one argument and gives 42.
    dobro.parameters = {{"P_VALOR", server::BindDirection::In, OracleType::Number},
                        {"P_FATOR", server::BindDirection::In, OracleType::Number, true, 2}};
    dobro.returns = OracleType::Number;
    server::Routine empresa;
    empresa.qualifiedName = "NORIX.PKG_SQL_TESTE.GET_EMPRESA";
    empresa.returns = OracleType::Number;
    server::Routines::instance().add(dobro);
    server::Routines::instance().add(empresa);
    // The engine registers stand-ins under their SQLite names; here two small ones do.
    sqlite3_create_function_v2(db_, server::Routines::sqliteName(dobro.qualifiedName).toUtf8().constData(), -1,
                               SQLITE_UTF8, nullptr,
                               [](sqlite3_context* c, int argc, sqlite3_value** v) {
                                   // Registered for any number of arguments, so argc has to be
                                   // checked before the second is read; with one argument the
                                   // factor is 2.
                                   sqlite3_result_double(c, sqlite3_value_double(v[0]) * (argc > 1 ? sqlite3_value_double(v[1]) : 2));
                               }, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, server::Routines::sqliteName(empresa.qualifiedName).toUtf8().constData(), 0,
                               SQLITE_UTF8, nullptr,
                               [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 5); },
                               nullptr, nullptr, nullptr);

    // The second call names its arguments in the reverse of their declared order, 3 for P_FATOR
    // and 2 for P_VALOR. The last calls a function without parentheses, which looks just like a
    // column path.
    const QString sql = "select norix.pkg_sql_teste.dobro(21) d, Norix.Pkg_Sql_Teste.Dobro(p_fator => 3, p_valor => 2) t, "
                        "NORIX.PKG_SQL_TESTE.GET_EMPRESA EMPRESA from dual";
    EXPECT_EQ(run(sql), (QList<QVariantList>{{42.0, 6.0, 5}}));
    // The result type comes from the registered routine, as SQLite does not declare types for its
    // functions.
    EXPECT_EQ(describeColumns(*translate(sql)), (QStringList{"D:NUMBER", "T:NUMBER", "EMPRESA:NUMBER"}));
    // GET_EMPRESA gives 5, so the filter is company 5 - 4 = 1, which has notes 1 and 2.
    EXPECT_EQ(run("select id from norix_mat.nota where codigo_empresa = NORIX.PKG_SQL_TESTE.GET_EMPRESA - 4 order by id"),
              (QList<QVariantList>{{1}, {2}}));
    // An unknown function gives the same 904 as an unknown column; a known one called with more
    // arguments than it has gives 6553.
    EXPECT_EQ(errorOf("select norix.pkg_sql_teste.nada(1) from dual").code(), 904);
    EXPECT_EQ(errorOf("select norix.pkg_sql_teste.dobro(1, 2, 3) from dual").code(), 6553);
}

TEST_F(SqlTranslatorTest, DdlKeepsOracleTypesAndSessionPrivateTables)
{
    // the catalog reads the declared types back
    const CatalogTable* nota = catalog_.findTable("norix_mat", "nota");
    // Stops the test here when the table is not found, as the checks below read through the
    // pointer.
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->column("valor")->info.type, OracleType::Number);
    EXPECT_EQ(nota->column("valor")->info.precision, 15);
    EXPECT_EQ(nota->column("valor")->info.scale, 2);
    EXPECT_EQ(nota->column("obs")->info.size, 200);
    EXPECT_TRUE(nota->column("codigo_empresa")->notNull);
    // With no schema given, the table is found by its name alone, and it is the very same catalog
    // entry.
    EXPECT_EQ(catalog_.findTable(QString(), "NOTA"), nota);

    // a global temporary table is session-private and its DDL is kept for new sessions
    const CatalogTable* keys = catalog_.findTable("NORIX", "CLAUSULA_IN");
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->sessionPrivate);
    // Read from the database rather than from the catalog object, as temporary tables of SQLite
    // exist only in the connection that created them and a new session has to create its own.
    // SetUp made one such table, hence one statement.
    const QStringList ddl = Catalog::sessionPrivateDdl(db_);
    ASSERT_EQ(ddl.size(), 1);
    // Schema and table are joined into one quoted name, so SQLite sees no schema at all.
    EXPECT_TRUE(ddl.first().startsWith("CREATE TEMP TABLE \"NORIX.CLAUSULA_IN\""));

    // a view's computed columns keep their Oracle types
    run("CREATE OR REPLACE VIEW NORIX_MAT.VW_NOTA AS SELECT ID, DATA_EMISSAO + 30 VENCIMENTO, "
        "'N' || ID DOCUMENTO FROM NORIX_MAT.NOTA");
    // Looked up only after the CREATE has run, since the reload in run() is what puts the view
    // into the catalog.
    const CatalogTable* view = catalog_.findTable("NORIX_MAT", "VW_NOTA");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isView);
    // SQLite gives no type for a computed column. The catalog must still know that a date plus a
    // number is a date, or text compared with VENCIMENTO would not be read as one.
    EXPECT_EQ(view->column("VENCIMENTO")->info.type, OracleType::Date);
    EXPECT_EQ(view->column("DOCUMENTO")->info.type, OracleType::Varchar2);
    EXPECT_EQ(run("select documento, vencimento from norix_mat.vw_nota where id = 1"),
              (QList<QVariantList>{{"N1", 45688}}));

    // sequences count from their start; an index needs no catalog; DROP takes the objects away
    EXPECT_EQ(run("SELECT NORIX_MAT.SQ_NOTA.NEXTVAL SEQUENCIAL FROM DUAL"), (QList<QVariantList>{{100}}));
    // Without the schema the name still leads to the same sequence, which goes on from 100 to 101
    // instead of starting again.
    EXPECT_EQ(run("SELECT SQ_NOTA.NEXTVAL FROM DUAL"), (QList<QVariantList>{{101}}));
    run("CREATE UNIQUE INDEX NORIX_MAT.UK_NOTA_OBS ON NORIX_MAT.NOTA (OBS)");
    run("DROP VIEW NORIX_MAT.VW_NOTA");
    run("DROP SEQUENCE NORIX_MAT.SQ_NOTA");
    // After the DROPs the names must be gone from the catalog too, so translating already fails
    // and SQLite is never asked.
    EXPECT_EQ(errorOf("select norix_mat.vw_nota.id from norix_mat.vw_nota").code(), 942);
    EXPECT_EQ(errorOf("select norix_mat.sq_nota.nextval from dual").code(), 2289);
    // The name is taken by the table from SetUp, and translating the CREATE is enough to find that
    // out.
    EXPECT_EQ(errorOf("create table norix_mat.nota (x number)").code(), 955);
}

TEST_F(SqlTranslatorTest, RowidAddressesARowOfOneTable)
{
    // Selected as text under the name ROWID, never part of *.
    EXPECT_EQ(describeColumns(*translate("select rowid, n.* from norix_mat.nota n")).mid(0, 3),
              (QStringList{"ROWID:VARCHAR2", "ID:NUMBER", "CODIGO_EMPRESA:NUMBER"}));
    // ROWID has to be asked for by name; in * it would add a column that the table does not
    // declare.
    EXPECT_FALSE(describeColumns(*translate("select * from norix_mat.nota")).join(',').contains("ROWID"));

    const auto addresses = run("select n.rowid, id from norix_mat.nota n order by id");
    // The test reads addresses[1] further down, so it must not go on with fewer rows.
    ASSERT_EQ(addresses.size(), 3);
    QSet<QString> distinct;
    for (const QVariantList& row : addresses) {
        EXPECT_EQ(row[0].typeId(), QMetaType::QString);
        distinct.insert(row[0].toString());
    }
    EXPECT_EQ(distinct.size(), 3);
    // The rows are ordered by id, so index 1 is the address of note 2, and that is the bind of the
    // cases below.
    const QString second = addresses[1][0].toString();

    // Found again by it, in every form the system writes it.
    struct Case { QString sql; QList<QVariantList> rows; };
    // One bind, :r, serves them all. The first ones differ in how the table is named: not at all,
    // by alias, by its full name, in a join and in a correlated subquery. The last looks for the
    // other rows: of three notes, <> leaves 2.
    const std::vector<Case> cases = {
        {"select id from norix_mat.nota where rowid = :r", {{2}}},
        {"select id from norix_mat.nota x where x.ROWID = :r", {{2}}},
        {"select id from norix_mat.nota where norix_mat.nota.rowid = :r", {{2}}},
        {"select b.nome from norix_fin.banco b, norix_mat.nota n where n.rowid = :r and b.codigo_banco = n.id",
         {{"Banco B"}}},
        {"select id from norix_mat.nota n where exists (select 1 from norix_mat.nota m where m.rowid = n.rowid "
         "and m.rowid = :r)", {{2}}},
        {"select count(*) from norix_mat.nota where rowid <> :r", {{2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.sql, {second}), c.rows) << c.sql.toStdString();

    // The update does not move the row, so the address read earlier is still good for the DELETE
    // that follows.
    run("update norix_mat.nota set obs = 'achada' where rowid = :r", {second});
    EXPECT_EQ(run("select id from norix_mat.nota where obs = 'achada'"), (QList<QVariantList>{{2}}));
    run("delete from norix_mat.nota n where n.rowid = :r", {second});
    EXPECT_EQ(run("select id from norix_mat.nota order by id"), (QList<QVariantList>{{1}, {3}}));

    // No single table behind it: ambiguous in a join, absent from a view or inline view.
    struct Error { QString sql; int code; };
    // With two tables a bare ROWID could be either's, so 918. A subquery in FROM has no row
    // address to give, so 1446, with or without its alias. An alias that does not exist is 904, as
    // for any column.
    const std::vector<Error> errors = {
        {"select rowid from norix_mat.nota a, norix_fin.banco b", 918},
        {"select rowid from (select distinct codigo_empresa from norix_mat.nota)", 1446},
        {"select v.rowid from (select id from norix_mat.nota) v", 1446},
        {"select x.rowid from norix_mat.nota n", 904},
    };
    for (const Error& e : errors)
        EXPECT_EQ(errorOf(e.sql).code(), e.code) << e.sql.toStdString();
    // Even a view that only selects one column of one table has no ROWID.
    run("create view norix_mat.v_nota as select id from norix_mat.nota");
    EXPECT_EQ(errorOf("select rowid from norix_mat.v_nota").code(), 1446);
    // DUAL has a single row with an address that stays the same between the two reads, so it finds
    // itself.
    EXPECT_EQ(run("select count(*) from dual where rowid = (select rowid from dual)"), (QList<QVariantList>{{1}}));
    // A column that was itself given the name ROWID is an ordinary one and wins over the row
    // address. Notes 1 and 3 are left at this point, giving 10 and 30, and only 30 is above 10.
    EXPECT_EQ(run("select rowid from (select id * 10 \"ROWID\" from norix_mat.nota) where rowid > 10 order by 1"),
              (QList<QVariantList>{{30}}));
}

TEST_F(SqlTranslatorTest, ErrorsCarryOraclesCodesAndNameTheOffendingToken)
{
    struct Case { QString sql; int code; QString mentions; };
    // Syntax errors quote the token as it was typed, near "n2", while name errors give the
    // upper-cased name, "NADA". In "select id norix_mat.nota" the schema name is taken as an alias
    // of id, so the error is first noticed at the dot. In "nota n n2" the n is the alias and n2 is
    // one word too many.
    const std::vector<Case> cases = {
        {"select * from norix_mat.nada", 942, "NORIX_MAT.NADA"},
        {"select nada from norix_mat.nota", 904, "\"NADA\": invalid identifier"},
        {"select n.nada from norix_mat.nota n", 904, "\"N\".\"NADA\""},
        {"select x.id from norix_mat.nota n", 904, "\"X\".\"ID\""},
        {"select id from norix_mat.nota where", 936, "end of the statement"},
        {"select id from norix_mat.nota where id = = 1", 936, "near \"=\""},
        {"select id norix_mat.nota", 923, "near \".\""},
        {"select id from norix_mat.nota n n2", 933, "near \"n2\""},
        {"selec 1 from dual", 900, "near \"selec\""},
        {"select (1 from dual", 907, "near \"from\""},
        {"select nada.nextval from dual", 2289, "NADA"},
        {"select id from norix_mat.nota a, norix_mat.nota b", 918, "ID"},
        {"insert into norix_mat.nota (id, codigo_empresa) values (1, 2, 3)", 913, ""},
        {"insert into norix_mat.nota (id, codigo_empresa) values (1)", 947, ""},
        {"insert into norix_mat.nota (id, nada) values (1, 2)", 904, "NADA"},
        {"update norix_mat.nota set nada = 1", 904, "NADA"},
        {"select 1 from dual union select 1, 2 from dual", 1789, ""},
        {"select 1 a from dual union select 2 from dual order by b", 1785, ""},
    };
    for (const Case& c : cases) {
        // errorOf is called once and kept, as both the code and the text are checked.
        const OracleError e = errorOf(c.sql);
        EXPECT_EQ(e.code(), c.code) << c.sql.toStdString() << " -> " << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(c.mentions)) << e.text().toStdString();
    }
}

TEST_F(SqlTranslatorTest, TokenSoupNeverCrashes)
{
    const QStringList words = {"select", "from", "where", "(", ")", ",", "*", "+", "(+)", "=", "and", "or", "id",
                               "n.id", "norix_mat.nota", "n", "dual", "'x'", "1", ":b", "union", "minus", "order",
                               "by", "group", "rownum", "<=", "in", "exists", "case", "when", "then", "end", "null",
                               "is", "not", "like", "between", "insert", "into", "values", "update", "set",
                               "delete", "||", "/", "sysdate", "nvl", "over", "partition", ".", "nextval", "for",
                               "as", "\"q\"", "distinct", "join", "on", "left", "create", "table", "number(5)"};
    // A fixed seed gives the same 3000 texts in each run, so a failure can be repeated.
    QRandomGenerator random(1610);
    for (int i = 0; i < 3000; ++i) {
        QStringList soup;
        // Every second text starts with select, so that half of them get past the first word and
        // reach the deeper parts of the parser.
        if (i % 2 == 0)
            soup.append("select");
        // bounded(14) gives 0 to 13, so a text has 1 to 14 random words.
        const int length = 1 + int(random.bounded(14));
        for (int k = 0; k < length; ++k)
            soup.append(words[int(random.bounded(words.size()))]);
        // Either outcome is fine, a translation or an OracleError. Another kind of exception is
        // not caught here and fails the test.
        try {
            translate(soup.join(' '));
        } catch (const OracleError& e) {
            EXPECT_TRUE(e.text().startsWith("ORA-")) << e.text().toStdString();
        }
    }
    // deep nesting is refused, not a stack overflow
    EXPECT_EQ(errorOf("select " + QString("(").repeated(5000) + "1 from dual").code(), 907);
    // No parentheses this time: a flat chain of 5000 additions still makes a deep expression, and
    // has its own limit and code, 1795.
    EXPECT_EQ(errorOf("select 1" + QString(" + 1").repeated(5000) + " from dual").code(), 1795);
    // every cut of a valid statement either translates or fails cleanly
    const QString valid = "select b.nome, cc.numero_conta || '-' || nvl(cc.ativa, 0) from norix_fin.banco b, "
                          "norix_fin.conta_corrente cc where cc.sequencial_conta_corrente(+) = b.sequencial_conta_corrente "
                          "and b.codigo_banco in (select numero from norix.clausula_in where chave = :k) order by 1";
    // Starts with the empty text and stops one character short of the whole statement, so cuts
    // fall inside words, literals, operators and the (+) mark.
    for (int cut = 0; cut < valid.size(); ++cut) {
        try {
            translate(valid.left(cut));
        } catch (const OracleError& e) {
            EXPECT_TRUE(e.text().startsWith("ORA-")) << e.text().toStdString();
        }
    }
    // The uncut statement must translate, or the cuts above would prove little.
    EXPECT_EQ(translate(valid)->columns.size(), 2u);
}

// What a translation costs is measured in bench/server_bench.cpp.
TEST_F(SqlTranslatorTest, TranslatesOncePerText)
{
    const QString sql = "select id from norix_mat.nota where id = :id";
    auto first = translate(sql);
    // Comparing the pointers, not the contents, shows that the cached object itself came back.
    EXPECT_EQ(translate(sql).get(), first.get());
    catalog_.load(db_);   // the catalog changed: translations are made again
    // first still holds the old translation, so its memory cannot be reused and a different
    // address does mean a new object.
    EXPECT_NE(translate(sql).get(), first.get());

    // Twenty computed columns, col0 to col19, make a statement large enough to resemble a wide
    // query of a window.
    QStringList columns;
    for (int i = 0; i < 20; ++i)
        columns.append(QStringLiteral("nvl(n.valor, 0) * %1 + n.id col%1").arg(i));
    const QString wide = "select /*PRG# 1610*/ " + columns.join(", ") + " from norix_mat.nota n, norix_fin.banco b "
                         "where b.codigo_banco(+) = n.id and n.data_emissao between :ini and :fim order by n.id";
    auto once = translate(wide);
    EXPECT_EQ(once->columns.size(), 20u);
    for (int i = 0; i < 50; ++i)   // a statement repeated by a window is translated once
        EXPECT_EQ(translate(wide).get(), once.get());
    // Clearing the cache does not touch the translation held in once, which is why the comparison
    // below is sound.
    translator_.clearCache();
    EXPECT_NE(translate(wide).get(), once.get());

    // A subquery that a unique key, an aggregate, DUAL or ROWNUM = 1 keeps to one row runs as
    // SQLite's own, without the check for a second row that the others pay for.
    struct Check { QString subquery; bool checked; };
    // A key keeps a subquery to one row only when it is compared for equality with something from
    // outside it, on either side of the sign: an outer column, even a text one, or a bind. Equal
    // to another column of the same table, as in b.codigo_banco = b.sequencial_conta_corrente,
    // several rows may match; the same holds for > and for a column that is not unique.
    const std::vector<Check> checks = {
        {"select b.nome from norix_fin.banco b where b.codigo_banco = n.codigo_empresa", false},
        {"select c.numero_conta from norix_fin.conta_corrente c where :k = c.sequencial_conta_corrente", false},
        {"select max(b.nome) from norix_fin.banco b", false},
        {"select :x from dual", false},
        {"select b.nome from norix_fin.banco b where rownum = 1", false},
        {"select b.nome from norix_fin.banco b where b.sequencial_conta_corrente = n.id", true},
        {"select b.nome from norix_fin.banco b where b.codigo_banco = b.sequencial_conta_corrente", true},
        {"select b.nome from norix_fin.banco b where b.codigo_banco > n.id", true},
        {"select c.numero_conta from norix_fin.conta_corrente c where c.sequencial_conta_corrente = n.obs", false},
        {"select 1 from dual union all select 2 from dual", true},
    };
    for (const Check& c : checks) {
        const QString sql = "select (" + c.subquery + ") from norix_mat.nota n";
        // The function name in the SQLite text is the sign that the check for a second row was
        // written.
        EXPECT_EQ(translate(sql)->sqlite.join(' ').contains("ORA_SINGLE_ROW"), c.checked) << sql.toStdString();
    }
    EXPECT_EQ(run("select id, (select b.nome from norix_fin.banco b where b.codigo_banco = n.id) from norix_mat.nota n "
                  "where id < 3 order by id"),
              (QList<QVariantList>{{1, "Banco A"}, {2, "Banco B"}}));
}

} // namespace
