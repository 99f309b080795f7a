// The session: Oracle transactions, errors and their codes, sequences, session-private tables and
// the server clock, through real statements on a fresh database.
#include "platform/core/TDateTime.h"
#include "server/Engine.h"
#include "server/Session.h"
#include "tests/support/Database.h"

#include <sqlite3.h>


using server::OracleError;
using support::DatabaseTest;

namespace {

int errorCode(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const OracleError& e) {
        return e.code();
    }
    return 0;
}

class SessionTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        exec("CREATE TABLE NORIX.T_ITEM (ID NUMBER(10) NOT NULL, NOME VARCHAR2(30) NOT NULL, "
             "VALOR NUMBER(15,2), CONSTRAINT PK_T_ITEM PRIMARY KEY (ID))");
        exec("CREATE UNIQUE INDEX NORIX.UK_T_ITEM_NOME ON NORIX.T_ITEM (NOME)");
        exec("CREATE SEQUENCE NORIX.SQ_T_ITEM START WITH 10 INCREMENT BY 5");
    }
    qlonglong count(server::Session& s) { return s.selectValue("SELECT COUNT(*) FROM NORIX.T_ITEM").toLongLong(); }
};

TEST_F(SessionTest, FailedStatementUndoesOnlyItselfAndRollbackUndoesAll)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    EXPECT_TRUE(session().inTransaction());
    // The second row of this insert breaks the key: neither of its rows stays.
    EXPECT_EQ(errorCode([&] {
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME) SELECT 2, 'dois' FROM DUAL UNION ALL SELECT 1, 'de novo' FROM DUAL");
    }), 1);
    EXPECT_EQ(rows("SELECT ID, NOME FROM NORIX.T_ITEM"), (QList<QVariantList>{{1, "um"}}));
    EXPECT_TRUE(session().inTransaction());
    session().rollback();
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(count(session()), 0);
}

TEST_F(SessionTest, SiblingSeesCommittedRowsOnly)
{
    auto sibling = session().openSibling();
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    EXPECT_EQ(count(*sibling), 0);   // reads while the other session's transaction is open
    session().commit();
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(count(*sibling), 1);
    // Writes of the sibling are its own transaction.
    sibling->execute("UPDATE NORIX.T_ITEM SET NOME = 'outro'");
    sibling->rollback();
    EXPECT_EQ(value("SELECT NOME FROM NORIX.T_ITEM").toString(), "um");
}

TEST_F(SessionTest, WriterBlocksOtherWriterWithResourceBusy)
{
    auto sibling = session().openSibling();
    exec("LOCK TABLE NORIX.T_ITEM IN EXCLUSIVE MODE");
    EXPECT_TRUE(session().inTransaction());
    EXPECT_EQ(errorCode([&] { sibling->execute("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')"); }), 54);
    session().commit();
    sibling->execute("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')");
    sibling->commit();
    EXPECT_EQ(count(session()), 1);
}

TEST_F(SessionTest, FailedBlockUndoesItsWorkSinceItBeganOrLastCommitted)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    EXPECT_EQ(errorCode([&] {
        exec("BEGIN INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois'); "
             "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'de novo'); END;");
    }), 1);
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM"), (QList<QVariantList>{{1}}));
    EXPECT_TRUE(session().inTransaction());

    EXPECT_EQ(errorCode([&] {
        exec("BEGIN INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (3, 'tres'); COMMIT; "
             "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (4, 'quatro'); "
             "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'de novo'); END;");
    }), 1);
    session().rollback();
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1}, {3}}));

    // A handled error undoes only the statement that failed.
    exec("BEGIN INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (5, 'cinco'); "
         "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'de novo'); EXCEPTION WHEN OTHERS THEN NULL; END;");
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1}, {3}, {5}}));
}

// Single-row inserts of bound values run without a statement savepoint of their own: each way
// such an insert can fail still leaves nothing of it, and the transaction's earlier rows stay.
TEST_F(SessionTest, FailedSingleRowInsertLeavesNothingOfItself)
{
    const QString insert = QStringLiteral("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)");
    exec(insert, {1, QStringLiteral("um"), 1.5});
    struct Case {
        QVariantList binds;
        int code;
    };
    const std::vector<Case> cases = {
        {{1, QStringLiteral("outro"), 2}, 1},                    // the primary key
        {{2, QStringLiteral("um"), 2}, 1},                       // a unique index past the key
        {{3, QString(), 2}, 1400},                               // NOT NULL, an empty text being NULL
        {{4, QStringLiteral("quatro"), 1e14}, 1438},             // a value past NUMBER(15,2)
        {{12345678901LL, QStringLiteral("cinco"), 2}, 1438},     // a key past NUMBER(10)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binds.first().toString().toStdString());
        EXPECT_EQ(errorCode([&] { exec(insert, c.binds); }), c.code);
        EXPECT_TRUE(session().inTransaction());
        EXPECT_EQ(rows("SELECT ID, NOME, VALOR FROM NORIX.T_ITEM"), (QList<QVariantList>{{1, QStringLiteral("um"), 1.5}}));
    }
    // A statement of several rows that fails part-way is undone whole.
    EXPECT_EQ(errorCode([&] {
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME) SELECT ID + 1, DECODE(ID, 1, 'dois', 'um') FROM "
             "(SELECT 1 ID FROM DUAL UNION ALL SELECT 2 FROM DUAL)");
    }), 1);
    EXPECT_EQ(count(session()), 1);
    session().commit();
    EXPECT_EQ(count(session()), 1);
}

TEST_F(SessionTest, DdlCommitsTheOpenTransaction)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("CREATE TABLE NORIX.T_OUTRA (X NUMBER)");
    EXPECT_FALSE(session().inTransaction());
    session().rollback();
    EXPECT_EQ(count(session()), 1);
    exec("INSERT INTO NORIX.T_OUTRA (X) VALUES (1)");
    EXPECT_EQ(value("SELECT X FROM NORIX.T_OUTRA").toInt(), 1);
}

TEST_F(SessionTest, ErrorsCarryOracleCodesAndTexts)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (5, 'cinco')");
    struct Case {
        const char* sql;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'dois')", 1, nullptr},
        {"INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'um')", 1,
         "ORA-00001: unique constraint (NORIX.UK_T_ITEM_NOME) violated"},
        {"INSERT INTO NORIX.T_ITEM (ID) VALUES (2)", 1400,
         "ORA-01400: cannot insert NULL into (\"NORIX\".\"T_ITEM\".\"NOME\")"},
        {"INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (3, '')", 1400,
         "ORA-01400: cannot insert NULL into (\"NORIX\".\"T_ITEM\".\"NOME\")"},
        {"UPDATE NORIX.T_ITEM SET NOME = NULL", 1407,
         "ORA-01407: cannot update (\"NORIX\".\"T_ITEM\".\"NOME\") to NULL"},
        {"SELECT * FROM NORIX.NAO_EXISTE", 942, nullptr},
        {"SELECT NAO_EXISTE FROM NORIX.T_ITEM", 904, nullptr},
        {"SELECT NORIX.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", 2289, nullptr},
        {"SELECT TO_NUMBER('abc') FROM DUAL", 1722, nullptr},
        {"SELECT 1 / 0 FROM DUAL", 1476, nullptr},
        // A subquery used as a value must give at most one row, wherever it stands.
        {"SELECT (SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL) FROM DUAL", 1427,
         "ORA-01427: single-row subquery returns more than one row"},
        {"SELECT ID FROM NORIX.T_ITEM T WHERE ID = (SELECT U.ID FROM NORIX.T_ITEM U WHERE U.ID >= T.ID)", 1427, nullptr},
        {"SELECT (SELECT NOME FROM NORIX.T_ITEM WHERE ID = ID) FROM DUAL", 1427, nullptr},
        {"SELECT (SELECT NOME FROM NORIX.T_ITEM WHERE ID = 1 OR ID = 5) FROM DUAL", 1427, nullptr},
        {"INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES ((SELECT ID + 10 FROM NORIX.T_ITEM), 'novo')", 1427, nullptr},
        {"UPDATE NORIX.T_ITEM SET (VALOR, NOME) = (SELECT 1, 'x' FROM DUAL UNION ALL SELECT 2, 'y' FROM DUAL)", 1427,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            session().execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), c.code) << e.text().toStdString();
            if (c.text) {
                EXPECT_EQ(e.text().toStdString(), c.text);
            }
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("ORA-%1:").arg(c.code, 5, 10, QLatin1Char('0'))))
                << e.text().toStdString();
        }
    }
    EXPECT_EQ(rows("SELECT ID, NOME, VALOR FROM NORIX.T_ITEM ORDER BY ID"),
              (QList<QVariantList>{{1, "um", QVariant()}, {5, "cinco", QVariant()}}));
}

TEST_F(SessionTest, UnboundParameterIsRefused)
{
    auto cursor = session().prepare("SELECT ID FROM NORIX.T_ITEM WHERE ID = :ID AND NOME = :NOME");
    EXPECT_EQ(cursor->parameterNames(), (QStringList{"ID", "NOME"}));
    cursor->bind("ID", 1);
    EXPECT_EQ(errorCode([&] { cursor->execute(); }), 1008);
}

TEST_F(SessionTest, SequencesGiveNextAndCurrentValuesPerSession)
{
    EXPECT_EQ(errorCode([&] { value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL"); }), 8002);
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), 10);
    EXPECT_EQ(value("SELECT norix.sq_t_item.nextval FROM DUAL").toLongLong(), 15);
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'x')");
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL").toLongLong(), 20);
    EXPECT_EQ(value("SELECT ID FROM NORIX.T_ITEM").toLongLong(), 20);
    session().commit();
    // Another session continues the sequence but has no current value of its own yet.
    auto sibling = session().openSibling();
    EXPECT_EQ(errorCode([&] { sibling->selectValue("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL"); }), 8002);
    EXPECT_EQ(sibling->selectValue("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), 25);
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL").toLongLong(), 20);
}

// Sequence DDL changes no table, so the session reads only its sequences again: a text run
// before must find each sequence as it now is, and tables created afterwards are known at once.
TEST_F(SessionTest, SequenceDdlIsSeenByTheSameStatementTexts)
{
    const QString next = "SELECT SQ_T_ITEM.NEXTVAL FROM DUAL";
    EXPECT_EQ(value(next).toLongLong(), 10);
    exec("DROP SEQUENCE NORIX.SQ_T_ITEM");
    EXPECT_EQ(errorCode([&] { value(next); }), 2289);
    exec("CREATE SEQUENCE NORIX.SQ_T_ITEM START WITH 500 INCREMENT BY 1");
    EXPECT_EQ(value(next).toLongLong(), 500);
    EXPECT_EQ(errorCode([&] { value("SELECT SQ_OUTRO.NEXTVAL FROM DUAL"); }), 2289);
    exec("CREATE SEQUENCE NORIX_MAT.SQ_OUTRO START WITH 7");
    EXPECT_EQ(value("SELECT SQ_OUTRO.NEXTVAL FROM DUAL").toLongLong(), 7);
    exec("CREATE TABLE NORIX.T_DEPOIS (ID NUMBER)");
    exec("INSERT INTO NORIX.T_DEPOIS (ID) VALUES (SQ_T_ITEM.NEXTVAL)");
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_DEPOIS"), (QList<QVariantList>{{501}}));
}

TEST_F(SessionTest, SequenceNumbersStayTakenWhenTheirWorkIsUndone)
{
    auto sibling = session().openSibling();
    const QString take = "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'x')";
    // Each way of undoing work that took a number; none may give the number back.
    const std::pair<const char*, std::function<void()>> undos[] = {
        {"ROLLBACK", [&] { exec(take); session().rollback(); }},
        {"failed statement", [&] {
             EXPECT_EQ(errorCode([&] { exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, NULL)"); }),
                       1400);
         }},
        {"failed statement after other work", [&] {
             exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
             EXPECT_EQ(errorCode([&] { exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'um')"); }),
                       1);
         }},
        {"failed block", [&] {
             EXPECT_EQ(errorCode([&] { exec("BEGIN " + take + "; INSERT INTO NORIX.T_ITEM (ID) VALUES (0); END;"); }), 1400);
         }},
        {"ROLLBACK in a block", [&] { exec("BEGIN " + take + "; ROLLBACK; END;"); }},
    };
    qlonglong last = 5;   // the sequence starts with 10 and goes by 5
    for (const auto& [name, undo] : undos) {
        SCOPED_TRACE(name);
        undo();
        EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL").toLongLong(), last + 5);
        EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), last + 10);
        session().rollback();
        EXPECT_EQ(sibling->selectValue("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), last + 15);
        EXPECT_EQ(count(session()), 0);
        last += 15;
    }
}

TEST_F(SessionTest, UpdateOfDualWritesItsOneRow)
{
    const std::pair<const char*, long long> cases[] = {
        {"UPDATE DUAL SET DUMMY = DUMMY", 1},
        {"update sys.dual d set d.dummy = d.dummy where d.dummy = 'X'", 1},
        {"UPDATE NORIX.DUAL SET DUMMY = DUMMY WHERE DUMMY = 'Y'", 0},
    };
    for (const auto& [sql, processed] : cases) {
        SCOPED_TRACE(sql);
        auto cursor = session().prepare(sql);
        cursor->execute();
        EXPECT_EQ(cursor->rowsAffected(), processed);
        EXPECT_TRUE(session().inTransaction());
        session().commit();
    }
    EXPECT_EQ(rows("SELECT DUMMY FROM NORIX.DUAL"), (QList<QVariantList>{{"X"}}));
}

TEST_F(SessionTest, KeyListsArePrivateToEachSession)
{
    auto other = session().openSibling();
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 100)");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 101)");
    other->execute("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 200)");
    session().commit();
    other->commit();
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"),
              (QList<QVariantList>{{100}, {101}}));
    EXPECT_EQ(support::rowsOf(*other, "SELECT NUMERO FROM NORIX.CLAUSULA_IN"), (QList<QVariantList>{{200}}));
}

TEST_F(SessionTest, SchemaChangesOfAnotherSessionAreSeen)
{
    auto other = session().openSibling();
    EXPECT_EQ(count(*other), 0);
    exec("CREATE TABLE NORIX.T_NOVA (X NUMBER)");
    exec("CREATE GLOBAL TEMPORARY TABLE NORIX.T_LISTA (X NUMBER) ON COMMIT PRESERVE ROWS");
    exec("INSERT INTO NORIX.T_NOVA (X) VALUES (1)");
    exec("INSERT INTO NORIX.T_LISTA (X) VALUES (1)");
    session().commit();
    EXPECT_EQ(other->selectValue("SELECT COUNT(*) FROM NORIX.T_NOVA").toInt(), 1);
    EXPECT_EQ(other->selectValue("SELECT COUNT(*) FROM NORIX.T_LISTA").toInt(), 0);
}

TEST_F(SessionTest, ServerClockFollowsTheSessionOffset)
{
    core::setClockForTesting(QDateTime(QDate(2024, 3, 10), QTime(14, 30, 15, 500)));
    const double local = core::TDateTime::fromDate(2024, 3, 10, 14, 30, 15).value;
    EXPECT_DOUBLE_EQ(value("SELECT SYSDATE FROM DUAL").toDouble(), local);
    session().setClockOffsetDays(0.5);
    EXPECT_DOUBLE_EQ(value("SELECT SYSDATE FROM DUAL").toDouble(), local + 0.5);
    EXPECT_DOUBLE_EQ(value("SELECT TRUNC(SYSDATE) FROM DUAL").toDouble(),
                     core::TDateTime::fromDate(2024, 3, 11).value);
    core::setClockForTesting(QDateTime());
}

TEST_F(SessionTest, UserAndUidNameTheSessionsUser)
{
    EXPECT_EQ(value("SELECT USER FROM DUAL").toString(), "NORIX_DEMO");
    auto other = session().openSibling("joana");
    EXPECT_EQ(other->selectValue("SELECT USER FROM DUAL").toString(), "JOANA");
    EXPECT_NE(other->selectValue("SELECT UID FROM DUAL").toInt(), value("SELECT UID FROM DUAL").toInt());
    EXPECT_EQ(value("SELECT UID FROM DUAL").toInt(), session().userId());
}

// The statement cache keeps the most recently used texts only (NORIX_STATEMENT_CACHE of them):
// a text it let go is translated again and runs as before, and a cursor that was reading
// when its text was let go reads on to the end.
TEST_F(SessionTest, StatementCacheIsBoundedAndCursorsOutliveEviction)
{
    for (int i = 1; i <= 5; ++i)
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)", {i, QString("item %1").arg(i), i * 1.5});
    const QString listing = "SELECT ID, NOME FROM NORIX.T_ITEM WHERE VALOR > :MINIMO ORDER BY ID";
    server::Engine& engine = session().engine();
    const auto first = engine.statement(listing).translation;
    EXPECT_EQ(engine.statement(listing).translation, first);   // kept while recently used

    auto reading = session().prepare(listing);
    reading->bind("MINIMO", 2);
    reading->execute();
    ASSERT_TRUE(reading->next());
    EXPECT_EQ(reading->value(0).toInt(), 2);

    // More distinct texts than the cache holds push the listing out.
    const qsizetype capacity = server::Engine::statementCacheCapacity();
    for (qsizetype i = 0; i <= capacity; ++i)
        ASSERT_EQ(value(QString("SELECT COUNT(*) + %1 FROM NORIX.T_ITEM").arg(i)).toLongLong(), 5 + i);
    EXPECT_NE(engine.statement(listing).translation, first);

    QList<int> rest;
    while (reading->next())
        rest << reading->value(0).toInt();
    EXPECT_EQ(rest, QList<int>({3, 4, 5}));

    const auto again = rows(listing, {4});
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again.first(), (QVariantList{3, "item 3"}));
}

// Its cost is measured in bench/server_bench.cpp.
TEST(FreshDatabase, ComesFromTheImageAndEachStartsEmpty)
{
    for (int i = 0; i < 200; ++i) {
        auto s = support::freshDatabase();
        ASSERT_EQ(s->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
        s->execute("INSERT INTO NORIX.NORIX_SESSION (NAME) VALUES ('x')");
        s->commit();
    }
}

TEST(FreshDatabase, SharesNothingWithEarlierOnes)
{
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        auto s = support::freshDatabase();
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN").toInt(), 0);
        EXPECT_TRUE(s->selectValue("SELECT NORIX.PKG_NORIX.GET_EMPRESA FROM DUAL").isNull());
        EXPECT_EQ(s->selectValue("SELECT NORIX.SQ_NOTIFICACAO.NEXTVAL FROM DUAL").toInt(), 1);
        EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toInt(), 0);
        s->execute("INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE) VALUES ('*BDE*LANGUAGE', '2')");
        s->execute("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)");
        s->execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'X')");
        s->execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(3); END;");
        if (i % 2)
            s->commit();
        if (i == 3)
            s->execute("CREATE TABLE NORIX.T_SOBRA (X NUMBER)");
        if (i == 4) {
            EXPECT_THROW(s->execute("SELECT X FROM NORIX.T_SOBRA"), OracleError);
        }
    }
}

} // namespace

TEST_F(SessionTest, PositionalBindsFollowTheTextInEveryStatementKind)
{
    exec("CREATE TABLE NORIX.T_NOTA (ID NUMBER(10), FORMA NUMBER(2), SEQ NUMBER(10), ORIGEM VARCHAR2(2))");
    exec("INSERT INTO NORIX.T_NOTA VALUES (1, 4, 77, 'S')");
    exec("INSERT INTO NORIX.T_NOTA VALUES (2, 4, 78, 'S')");
    exec("UPDATE NORIX.T_NOTA SET FORMA = 1 WHERE SEQ = :1 AND ORIGEM = :2", {77, QStringLiteral("S")});
    exec("UPDATE NORIX.T_NOTA SET FORMA = 2 WHERE (ORIGEM = :B OR ID = :A) AND SEQ = :C",
         {QStringLiteral("X"), 2, 78});
    EXPECT_EQ(rows("SELECT ID, FORMA FROM NORIX.T_NOTA ORDER BY ID"),
              (QList<QVariantList>{{1, 1}, {2, 2}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.T_NOTA WHERE (SEQ = :1 OR ORIGEM = :2)", {78, QStringLiteral("Z")}).toInt(), 1);
    exec("DELETE FROM NORIX.T_NOTA WHERE SEQ = :1 AND ORIGEM = :2", {77, QStringLiteral("S")});
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.T_NOTA").toInt(), 1);
}

// A NUMBER key may hold values past a double's digits, which SQLite orders after every other
// number: its index must still serve an ordered read, so that the first rows of a large table
// come without sorting the rest. Dropping the index takes what serves it along.
TEST_F(SessionTest, OrderedReadsOfALongNumberKeyGoThroughItsIndex)
{
    exec("CREATE TABLE NORIX.T_CHAVE (ID NUMBER PRIMARY KEY, GRUPO NUMBER, NOME VARCHAR2(20))");
    exec("CREATE INDEX NORIX.IX_T_CHAVE ON NORIX.T_CHAVE (GRUPO, NOME)");
    auto plan = [&](const QString& sql) {
        const QByteArray sqlite = "EXPLAIN QUERY PLAN " + session().engine().statement(sql).translation->sqlite.last().toUtf8();
        QStringList steps;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(session().handle(), sqlite.constData(), -1, &stmt, nullptr), SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        return steps.join(QLatin1String("; "));
    };
    for (const char* sql : {"SELECT NOME FROM NORIX.T_CHAVE ORDER BY ID",
                            "SELECT NOME FROM NORIX.T_CHAVE WHERE ID <= :ULTIMO ORDER BY ID DESC",
                            "SELECT NOME FROM NORIX.T_CHAVE C WHERE C.ID > 100 ORDER BY C.ID",
                            "SELECT ID FROM NORIX.T_CHAVE ORDER BY GRUPO DESC"}) {
        const QString steps = plan(QString::fromLatin1(sql));
        EXPECT_TRUE(steps.contains(QLatin1String("USING INDEX"))) << sql << ": " << steps.toStdString();
        EXPECT_FALSE(steps.contains(QLatin1String("TEMP B-TREE"))) << sql << ": " << steps.toStdString();
    }
    EXPECT_TRUE(plan("SELECT MAX(ID) FROM NORIX.T_CHAVE").startsWith(QLatin1String("SEARCH")));

    exec("DROP INDEX NORIX.IX_T_CHAVE");
    EXPECT_TRUE(plan("SELECT ID FROM NORIX.T_CHAVE ORDER BY GRUPO DESC").contains(QLatin1String("TEMP B-TREE")));
    exec("CREATE INDEX NORIX.IX_T_CHAVE ON NORIX.T_CHAVE (GRUPO)");
    exec("DROP TABLE NORIX.T_CHAVE");
    exec("CREATE TABLE NORIX.T_CHAVE (ID NUMBER PRIMARY KEY)");
}

// A text read again and again by selectValue keeps its statement prepared; once DDL gives the
// text another meaning, the next read follows the new table.
TEST_F(SessionTest, RepeatedValueReadsFollowTheTableTheyNameAfterDdl)
{
    const QString leitura = "SELECT MAX(NOME) FROM NORIX.T_LIDA";
    exec("CREATE TABLE NORIX.T_LIDA (NOME VARCHAR2(10))");
    exec("INSERT INTO NORIX.T_LIDA VALUES ('antes')");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value(leitura).toString(), "antes");
    exec("DROP TABLE NORIX.T_LIDA");
    EXPECT_EQ(errorCode([&] { value(leitura); }), 942);
    exec("CREATE TABLE NORIX.T_LIDA (ID NUMBER(5), NOME NUMBER(5))");
    exec("INSERT INTO NORIX.T_LIDA VALUES (1, 42)");
    EXPECT_EQ(value(leitura), QVariant(42));
}
