// The session: Oracle transactions, errors and their codes, sequences, session-private tables and
// the server clock, through real statements on a fresh database.
#include "core/TDateTime.h"
#include "server/Connections.h"
#include "server/Engine.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "tests/support/Database.h"

#include <QRegularExpression>

#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>


using server::OracleError;
using support::DatabaseTest;

namespace {

// Returns the number of the Oracle error a statement raised, as a positive value: 1 stands for
// ORA-00001. Zero means that it ran without error, so comparing with an expected code also catches
// a statement that wrongly succeeds. Exceptions of other types are let through and fail the test.
int errorCode(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const OracleError& e) {
        return e.code();
    }
    return 0;
}

// The counterpart of errorCode for tests where the wording matters, such as the name of the broken
// constraint. It returns an empty text when nothing was raised, which equals none of the expected
// messages.
std::string errorText(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const OracleError& e) {
        return e.text().toStdString();
    }
    return {};
}

// Gives each test a table with two separate ways to break uniqueness, by ID through the primary
// key and by NOME through an index, and a sequence that begins 10, 15, 20. Its statements are DDL
// and commit themselves, so a test starts outside a transaction.
class SessionTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        exec("CREATE TABLE NORIX.T_ITEM (ID NUMBER(10) NOT NULL, NOME VARCHAR2(30) NOT NULL, "
             "VALOR NUMBER(15,2), CONSTRAINT PK_T_ITEM PRIMARY KEY (ID))");
        exec("CREATE UNIQUE INDEX NORIX.UK_T_ITEM_NOME ON NORIX.T_ITEM (NOME)");
        exec("CREATE SEQUENCE NORIX.SQ_T_ITEM START WITH 10 INCREMENT BY 5");
    }
    // The session is a parameter so that the same count can be asked of a sibling, which may see
    // other rows than the session under test.
    qlonglong count(server::Session& s) { return s.selectValue("SELECT COUNT(*) FROM NORIX.T_ITEM").toLongLong(); }
};

TEST_F(SessionTest, FailedStatementUndoesOnlyItselfAndRollbackUndoesAll)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    EXPECT_TRUE(session().inTransaction());
    // The second row of this insert breaks the key: neither of its rows stays.
    EXPECT_EQ(errorCode([&] {
        // The new ID 2 comes first and the repeated ID 1 second, so that something has already
        // been written when the statement fails.
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME) SELECT 2, 'dois' FROM DUAL UNION ALL SELECT 1, 'de novo' FROM DUAL");
    }), 1);
    EXPECT_EQ(rows("SELECT ID, NOME FROM NORIX.T_ITEM"), (QList<QVariantList>{{1, "um"}}));
    // The failure must not end the transaction: the first row is still uncommitted, as the
    // rollback that removes it shows next.
    EXPECT_TRUE(session().inTransaction());
    session().rollback();
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(count(session()), 0);
}

TEST_F(SessionTest, SiblingSeesCommittedRowsOnly)
{
    // A sibling is a second session on the same database with transactions of its own.
    auto sibling = session().openSibling();
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    EXPECT_EQ(count(*sibling), 0);   // reads while the other session's transaction is open
    session().commit();
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(count(*sibling), 1);
    // Writes of the sibling are its own transaction.
    sibling->execute("UPDATE NORIX.T_ITEM SET NOME = 'outro'");
    // If the sibling's update had joined the first session's transaction, this rollback would not
    // undo it and the name read next would be 'outro'.
    sibling->rollback();
    EXPECT_EQ(value("SELECT NOME FROM NORIX.T_ITEM").toString(), "um");
}

TEST_F(SessionTest, WriterBlocksOtherWriterWithResourceBusy)
{
    auto sibling = session().openSibling();
    // The lock alone opens a transaction although no row was written, and it holds the right to
    // write until the commit below.
    exec("LOCK TABLE NORIX.T_ITEM IN EXCLUSIVE MODE");
    EXPECT_TRUE(session().inTransaction());
    // The second writer is told that the resource is busy, ORA-00054. The same insert succeeds
    // once the lock is released, so it was the lock and not the statement that refused it.
    EXPECT_EQ(errorCode([&] { sibling->execute("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')"); }), 54);
    session().commit();
    sibling->execute("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')");
    sibling->commit();
    // The count also shows that the refused attempt left nothing behind: one row, not two, after
    // the sibling's second try.
    EXPECT_EQ(count(session()), 1);
}

TEST_F(SessionTest, FailedBlockUndoesItsWorkSinceItBeganOrLastCommitted)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    // The block's own row 2 goes with it, while row 1, inserted before the block began, stays in
    // the transaction that is still open.
    EXPECT_EQ(errorCode([&] {
        exec("BEGIN INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois'); "
             "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'de novo'); END;");
    }), 1);
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM"), (QList<QVariantList>{{1}}));
    EXPECT_TRUE(session().inTransaction());

    // The COMMIT inside the block moves the point to which a failure goes back. It stores row 3,
    // and with it row 1 of the open transaction; row 4 came later and is undone by the failure.
    EXPECT_EQ(errorCode([&] {
        exec("BEGIN INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (3, 'tres'); COMMIT; "
             "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (4, 'quatro'); "
             "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'de novo'); END;");
    }), 1);
    // Undoes whatever was left uncommitted, so the rows read next are those the block's COMMIT had
    // stored: 1 and 3.
    session().rollback();
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1}, {3}}));

    // A handled error undoes only the statement that failed.
    exec("BEGIN INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (5, 'cinco'); "
         "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'de novo'); EXCEPTION WHEN OTHERS THEN NULL; END;");
    // The handler swallows the error of the repeated key, so the block ends well and row 5,
    // written before the failing statement, is kept.
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1}, {3}, {5}}));
}

// Single-row inserts of bound values run without a statement savepoint of their own: each way
// such an insert can fail still leaves nothing of it, and the transaction's earlier rows stay.
TEST_F(SessionTest, FailedSingleRowInsertLeavesNothingOfItself)
{
    // One text serves the good row and the failing ones, so that they take the same path through
    // the engine and differ only in their values.
    const QString insert = QStringLiteral("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)");
    exec(insert, {1, QStringLiteral("um"), 1.5});
    struct Case {
        QVariantList binds;
        int code;
    };
    // Each entry breaks one rule and keeps the others, so the code is certain. NUMBER(15,2) leaves
    // 13 digits before the decimal point, and 1e14 has 15. The last key has 11 digits where
    // NUMBER(10) takes 10.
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
        // The first row was never committed, so reading it unchanged shows both that the refused
        // insert left nothing and that undoing it did not reach back too far.
        EXPECT_EQ(rows("SELECT ID, NOME, VALOR FROM NORIX.T_ITEM"), (QList<QVariantList>{{1, QStringLiteral("um"), 1.5}}));
    }
    // A statement of several rows that fails part-way is undone whole.
    EXPECT_EQ(errorCode([&] {
        // The inner rows 1 and 2 become (2, 'dois') and (3, 'um'). The first could be stored; the
        // second repeats the name of the row already there.
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME) SELECT ID + 1, DECODE(ID, 1, 'dois', 'um') FROM "
             "(SELECT 1 ID FROM DUAL UNION ALL SELECT 2 FROM DUAL)");
    }), 1);
    EXPECT_EQ(count(session()), 1);
    // A commit would make permanent anything a refused insert had left pending, so the row is
    // counted on both sides of it.
    session().commit();
    EXPECT_EQ(count(session()), 1);
}

// An update fails as a whole, be it of one row by its key (which runs without a statement
// savepoint) or of several: the row keeps what the transaction wrote to it before.
TEST_F(SessionTest, FailedUpdateLeavesTheRowsAsTheTransactionHadThem)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (1, 'um', 1.5)");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (2, 'dois', 2.5)");
    session().commit();
    // This change and the row that follows are not committed. A refused update of row 1 must
    // therefore bring back 3.5, the transaction's own value, and not the committed 1.5.
    exec("UPDATE NORIX.T_ITEM SET VALOR = :V WHERE ID = :ID", {3.5, 1});
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (3, 'tres', 4.5)");
    struct Case {
        const char* sql;
        QVariantList binds;
        int code;
    };
    // The values arrive refused in different ways: bound directly, chosen by a CASE, or computed
    // as 3.5 * 1e14. An empty text in an update gives 1407, where an insert gives 1400. The name
    // of 31 characters exceeds VARCHAR2(30), and 'dois' already belongs to row 2. In the last
    // entry row 1 takes 9 before row 2 is refused, so the 9 must be undone too.
    const std::vector<Case> cases = {
        {"UPDATE NORIX.T_ITEM SET VALOR = :V WHERE ID = :ID", {1e14, 1}, 1438},
        {"UPDATE NORIX.T_ITEM T SET T.VALOR = :V WHERE T.ID = :ID AND T.NOME = 'um'", {1e14, 1}, 1438},
        {"UPDATE NORIX.T_ITEM SET VALOR = CASE WHEN :M = 1 THEN :V ELSE VALOR END WHERE ID = :ID", {1, 1e14, 1}, 1438},
        {"UPDATE NORIX.T_ITEM SET VALOR = VALOR * :F WHERE ID = :ID", {1e14, 1}, 1438},
        {"UPDATE NORIX.T_ITEM SET NOME = :N WHERE ID = :ID", {QString(), 1}, 1407},
        {"UPDATE NORIX.T_ITEM SET NOME = :N WHERE ID = :ID", {QString(31, u'x'), 1}, 12899},
        {"UPDATE NORIX.T_ITEM SET NOME = :N WHERE ID = :ID", {QStringLiteral("dois"), 1}, 1},
        {"UPDATE NORIX.T_ITEM SET VALOR = :V WHERE NOME = :N", {1e14, QStringLiteral("um")}, 1438},
        // Several rows: the first written, the second refused.
        {"UPDATE NORIX.T_ITEM SET VALOR = DECODE(ID, 1, 9, :V) WHERE ID IN (1, 2)", {1e14}, 1438},
    };
    // The cases run in one transaction, and all three rows are compared after each, so a trace
    // left by one shows up at that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorCode([&] { exec(QString::fromLatin1(c.sql), c.binds); }), c.code);
        EXPECT_TRUE(session().inTransaction());
        EXPECT_EQ(rows("SELECT ID, NOME, VALOR FROM NORIX.T_ITEM ORDER BY ID"),
                  (QList<QVariantList>{{1, QStringLiteral("um"), 3.5}, {2, QStringLiteral("dois"), 2.5},
                                       {3, QStringLiteral("tres"), 4.5}}));
    }
    // The same text that was refused at first is run with a value that fits: after the failures
    // the statement can still be used and the transaction can still be committed.
    exec("UPDATE NORIX.T_ITEM SET VALOR = :V WHERE ID = :ID", {5.5, 1});
    session().commit();
    EXPECT_EQ(rows("SELECT ID, VALOR FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1, 5.5}, {2, 2.5}, {3, 4.5}}));
}

TEST_F(SessionTest, DdlCommitsTheOpenTransaction)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("CREATE TABLE NORIX.T_OUTRA (X NUMBER)");
    // Creating a table ended the transaction, so the rollback after it finds nothing to undo and
    // the inserted row stays.
    EXPECT_FALSE(session().inTransaction());
    session().rollback();
    EXPECT_EQ(count(session()), 1);
    // The session that created the table can write to it at once, without being opened again.
    exec("INSERT INTO NORIX.T_OUTRA (X) VALUES (1)");
    EXPECT_EQ(value("SELECT X FROM NORIX.T_OUTRA").toInt(), 1);
}

// A key declared without a name is named by the engine, as Oracle names its own; the message then
// says which table and columns it keeps.
TEST_F(SessionTest, AnUnnamedKeysErrorNamesItsTableAndColumns)
{
    // Three constraints are left without a name here: the primary key, the pair (A, B) and the
    // reference to T_ITEM. ID would accept both new rows below, so the errors come from the other
    // two.
    exec("CREATE TABLE NORIX.T_SEM_NOME (ID NUMBER(5) PRIMARY KEY, A VARCHAR2(5), B NUMBER(5), UNIQUE (A, B), "
         "PAI NUMBER(10) REFERENCES NORIX.T_ITEM (ID))");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("INSERT INTO NORIX.T_SEM_NOME (ID, A, B, PAI) VALUES (1, 'x', 1, 1)");
    // The texts are regular expressions because the number in a generated name is not fixed; \d+
    // stands for it. The anchors at both ends make sure that nothing else is added to the message,
    // which matters for the named index.
    const struct {
        const char* sql;
        const char* text;
    } cases[] = {
        {"INSERT INTO NORIX.T_SEM_NOME (ID, A, B) VALUES (2, 'x', 1)",
         R"(^ORA-00001: unique constraint \(NORIX\.SYS_C00\d+\) violated on table NORIX\.T_SEM_NOME columns \(A, B\)$)"},
        {"INSERT INTO NORIX.T_SEM_NOME (ID, A, B, PAI) VALUES (3, 'y', 1, 99)",
         R"(^ORA-02291: integrity constraint \(NORIX\.SYS_C00\d+\) violated - parent key not found on table NORIX\.T_SEM_NOME columns \(PAI\)$)"},
        // A named one is told by its name alone, as Oracle tells it.
        {"INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'um')", R"(^ORA-00001: unique constraint \(NORIX\.UK_T_ITEM_NOME\) violated$)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            exec(c.sql);
            // Reached only when the statement was accepted; without this a missing error would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const OracleError& e) {
            EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.text)).match(e.text()).hasMatch()) << e.text().toStdString();
        }
    }
}

TEST_F(SessionTest, ErrorsCarryOracleCodesAndTexts)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    // With IDs 1 and 5 the table has two rows, which the subquery cases need: a subquery over one
    // row would be a valid value and raise nothing.
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (5, 'cinco')");
    // A null text means that only the code is compared, plus the prefix built from it.
    struct Case {
        const char* sql;
        int code;
        const char* text;
    };
    // For T.ID = 1 the condition U.ID >= T.ID finds both rows. In WHERE ID = ID both names belong
    // to the inner table, so it filters nothing, although it looks like a read by key. The same
    // rule holds in the VALUES of an insert and for the pair of columns an update sets.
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
            // Compared in full where it is given, since the message names the constraint or the
            // column at fault.
            if (c.text) {
                EXPECT_EQ(e.text().toStdString(), c.text);
            }
            // The number in the text is filled up to five digits, so 942 must read "ORA-00942:"
            // and 1 must read "ORA-00001:".
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("ORA-%1:").arg(c.code, 5, 10, QLatin1Char('0'))))
                << e.text().toStdString();
        }
    }
    // No refused statement may have changed the two rows, including the updates, which had no
    // WHERE clause and aimed at both.
    EXPECT_EQ(rows("SELECT ID, NOME, VALOR FROM NORIX.T_ITEM ORDER BY ID"),
              (QList<QVariantList>{{1, "um", QVariant()}, {5, "cinco", QVariant()}}));
}

// A foreign key, as a table constraint or on its column, refuses a child without its parent and the
// delete of a parent that still has children, naming the key that refused; the refused statement
// leaves nothing and the transaction goes on.
TEST_F(SessionTest, ForeignKeysRefuseOrphansByName)
{
    exec("CREATE TABLE NORIX.T_GRUPO (CODIGO NUMBER(5) NOT NULL, CONSTRAINT PK_T_GRUPO PRIMARY KEY (CODIGO))");
    // The child table lies in another schema than its parents. The messages must name the key with
    // the child's schema, NORIX_FIN, also when the statement that fails touches only the parent.
    // One key is declared on its column and one for the table, to cover both forms.
    exec("CREATE TABLE NORIX_FIN.T_FILHO (ID NUMBER(10) NOT NULL, ITEM NUMBER(10), "
         "GRUPO NUMBER(5) CONSTRAINT FK_T_FILHO_GRUPO REFERENCES NORIX.T_GRUPO (CODIGO), "
         "CONSTRAINT PK_T_FILHO PRIMARY KEY (ID), "
         "CONSTRAINT FK_T_FILHO_ITEM FOREIGN KEY (ITEM) REFERENCES NORIX.T_ITEM (ID))");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')");
    exec("INSERT INTO NORIX.T_GRUPO (CODIGO) VALUES (7)");
    exec("INSERT INTO NORIX.T_GRUPO (CODIGO) VALUES (8)");
    exec("INSERT INTO NORIX_FIN.T_FILHO (ID, ITEM, GRUPO) VALUES (1, 1, 7)");
    // Keys that are NULL need no parent, so this row is accepted; it serves later as the one whose
    // ITEM is set to a missing value.
    exec("INSERT INTO NORIX_FIN.T_FILHO (ID, ITEM, GRUPO) VALUES (2, NULL, NULL)");
    session().commit();
    // Committed work ends before this row. It must outlast the refusals and can then be the parent
    // of a child in the same transaction.
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (3, 'tres')");   // of the open transaction

    // The delete of both groups could remove 8 but not 7, which has a child, so both stay. The
    // insert's first row has its parents and its second asks for group 9, so neither comes in.
    // Changing the ID of a parent with children is refused like deleting it, for the child would
    // be left without it.
    const std::pair<const char*, const char*> refused[] = {
        {"DELETE FROM NORIX.T_ITEM WHERE ID = 1",
         "ORA-02292: integrity constraint (NORIX_FIN.FK_T_FILHO_ITEM) violated - child record found"},
        {"DELETE FROM NORIX.T_GRUPO",
         "ORA-02292: integrity constraint (NORIX_FIN.FK_T_FILHO_GRUPO) violated - child record found"},
        {"INSERT INTO NORIX_FIN.T_FILHO (ID, ITEM, GRUPO) SELECT 3, 2, 8 FROM DUAL UNION ALL SELECT 4, 2, 9 FROM DUAL",
         "ORA-02291: integrity constraint (NORIX_FIN.FK_T_FILHO_GRUPO) violated - parent key not found"},
        {"UPDATE NORIX_FIN.T_FILHO SET ITEM = 99 WHERE ID = 2",
         "ORA-02291: integrity constraint (NORIX_FIN.FK_T_FILHO_ITEM) violated - parent key not found"},
        {"UPDATE NORIX.T_ITEM SET ID = 10 WHERE ID = 1",
         "ORA-02292: integrity constraint (NORIX_FIN.FK_T_FILHO_ITEM) violated - child record found"},
    };
    for (const auto& [sql, text] : refused) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(errorText([&] { exec(sql); }), text);
    }
    // Five refusals in a row leave the transaction open, and the three tables are then compared
    // whole.
    EXPECT_TRUE(session().inTransaction());
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1}, {2}, {3}}));
    EXPECT_EQ(rows("SELECT CODIGO FROM NORIX.T_GRUPO ORDER BY CODIGO"), (QList<QVariantList>{{7}, {8}}));
    EXPECT_EQ(rows("SELECT ID, ITEM, GRUPO FROM NORIX_FIN.T_FILHO ORDER BY ID"),
              (QList<QVariantList>{{1, 1, 7}, {2, QVariant(), QVariant()}}));

    // Parents nobody references go; children of stored parents come in.
    exec("DELETE FROM NORIX.T_ITEM WHERE ID = 2");
    // Group 8 is referenced by no child: the one insert that named it was refused. This delete
    // would fail if that insert had left its first row.
    exec("DELETE FROM NORIX.T_GRUPO WHERE CODIGO = 8");
    // The parent, item 3, was inserted in this same transaction and is not committed yet, and
    // still counts as present.
    exec("INSERT INTO NORIX_FIN.T_FILHO (ID, ITEM, GRUPO) VALUES (3, 3, 7)");
    session().commit();
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ITEM ORDER BY ID"), (QList<QVariantList>{{1}, {3}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.T_FILHO").toInt(), 3);

    // A key must reference a stored table's key, of a table that is not a session's own.
    const std::pair<const char*, int> wrong[] = {
        {"CREATE TABLE NORIX.T_ERRADA (X NUMBER, CONSTRAINT FK_E FOREIGN KEY (X) REFERENCES NORIX.NAO_EXISTE (ID))", 942},
        {"CREATE TABLE NORIX.T_ERRADA (X NUMBER, CONSTRAINT FK_E FOREIGN KEY (X) REFERENCES NORIX.T_ITEM (VALOR))", 2270},
        {"CREATE TABLE NORIX.T_ERRADA (X NUMBER, CONSTRAINT FK_E FOREIGN KEY (X) REFERENCES NORIX.T_ITEM (ID, NOME))", 2256},
        {"CREATE GLOBAL TEMPORARY TABLE NORIX.T_ERRADA (X NUMBER REFERENCES NORIX.T_ITEM (ID))", 14455},
    };
    for (const auto& [sql, code] : wrong) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(errorCode([&] { exec(sql); }), code);
    }
}

// A key's delete rule: CASCADE takes the children with the parent, down every level; SET NULL
// leaves them without it; a refusing key of a grandchild refuses the whole delete and keeps every
// level. A rule Oracle does not know is not taken.
TEST_F(SessionTest, ForeignKeysDeleteChildrenByTheirRule)
{
    // The tables form a chain from T_ITEM over T_FILHO and T_NETO to T_PAGO, with cascading keys
    // down to T_NETO and a refusing one at the end. T_NOTA hangs directly on T_ITEM and only loses
    // its reference.
    exec("CREATE TABLE NORIX.T_FILHO (ID NUMBER(10) NOT NULL, ITEM NUMBER(10) NOT NULL, "
         "CONSTRAINT PK_T_FILHO PRIMARY KEY (ID), "
         "CONSTRAINT FK_T_FILHO_ITEM FOREIGN KEY (ITEM) REFERENCES NORIX.T_ITEM (ID) ON DELETE CASCADE)");
    // The reference names no column, which means the parent's primary key.
    exec("CREATE TABLE NORIX.T_NETO (ID NUMBER(10) NOT NULL, "
         "FILHO NUMBER(10) CONSTRAINT FK_T_NETO_FILHO REFERENCES NORIX.T_FILHO ON DELETE CASCADE, "
         "CONSTRAINT PK_T_NETO PRIMARY KEY (ID))");
    exec("CREATE TABLE NORIX.T_NOTA (ID NUMBER(10) NOT NULL, ITEM NUMBER(10) REFERENCES NORIX.T_ITEM (ID) ON DELETE SET NULL)");
    // Without a delete rule the key refuses, which gives the chain the one link that can stop a
    // delete starting two levels above.
    exec("CREATE TABLE NORIX.T_PAGO (ID NUMBER(10) NOT NULL, NETO NUMBER(10) CONSTRAINT FK_T_PAGO_NETO REFERENCES NORIX.T_NETO (ID))");
    for (int item : {1, 2, 3})
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (:1, :2)", {item, QString::number(item)});
    exec("INSERT INTO NORIX.T_FILHO (ID, ITEM) VALUES (10, 1)");
    exec("INSERT INTO NORIX.T_FILHO (ID, ITEM) VALUES (20, 2)");
    exec("INSERT INTO NORIX.T_FILHO (ID, ITEM) VALUES (30, 3)");
    // Item 1 leads down to 10 and 100, item 2 to 20 and 200, and item 3 only to 30. The one paid
    // row hangs on 200, so items 1 and 3 can be deleted and item 2 cannot.
    exec("INSERT INTO NORIX.T_NETO (ID, FILHO) VALUES (100, 10)");
    exec("INSERT INTO NORIX.T_NETO (ID, FILHO) VALUES (200, 20)");
    exec("INSERT INTO NORIX.T_NOTA (ID, ITEM) VALUES (1, 1)");
    exec("INSERT INTO NORIX.T_PAGO (ID, NETO) VALUES (1, 200)");
    session().commit();

    // One statement removes two parents. Rows 10 and 30 go with them, then 100 below 10, while the
    // note keeps its row and only its ITEM becomes NULL.
    exec("DELETE FROM NORIX.T_ITEM WHERE ID IN (1, 3)");
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_FILHO ORDER BY ID"), (QList<QVariantList>{{20}}));
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_NETO ORDER BY ID"), (QList<QVariantList>{{200}}));
    EXPECT_EQ(rows("SELECT ID, ITEM FROM NORIX.T_NOTA"), (QList<QVariantList>{{1, QVariant()}}));

    // The delete would pass through 20 to 200 before it meets the paid row. The message names the
    // key that refused, not the cascading ones that led to it.
    EXPECT_EQ(errorText([&] { exec("DELETE FROM NORIX.T_ITEM WHERE ID = 2"); }),
              "ORA-02292: integrity constraint (NORIX.FK_T_PAGO_NETO) violated - child record found");
    // The three levels are counted in one query; a zero among them would mean that the cascade had
    // begun and was not undone.
    EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM NORIX.T_ITEM WHERE ID = 2), (SELECT COUNT(*) FROM NORIX.T_FILHO), "
                   "(SELECT COUNT(*) FROM NORIX.T_NETO) FROM DUAL"),
              (QList<QVariantList>{{1, 1, 1}}));

    for (const char* rule : {"ON DELETE RESTRICT", "ON UPDATE CASCADE", "ON DELETE SET DEFAULT"}) {
        SCOPED_TRACE(rule);
        // Only the presence of an error is required, not a certain code. NE with 0 is enough
        // because errorCode returns 0 when the statement was accepted.
        EXPECT_NE(errorCode([&] {
                      exec(QStringLiteral("CREATE TABLE NORIX.T_ERRADA (X NUMBER REFERENCES NORIX.T_ITEM (ID) %1)").arg(QLatin1String(rule)));
                  }),
                  0);
    }
}

// Text longer than its VARCHAR2(n), NVARCHAR2(n) or VARCHAR(n) column is refused with ORA-12899,
// however it arrives (a literal, a bind, an expression, a number or date made text, a query's
// rows), and nothing of the statement is stored; text of exactly n characters is stored whole.
TEST_F(SessionTest, TextLongerThanItsColumnIsRefused)
{
    // The limited columns differ in declared type and length, so the maximum in each message tells
    // which column was checked. LONGO takes up to 100 characters and serves as a source of text
    // too long for the others.
    exec("CREATE TABLE NORIX.T_TEXTO (ID NUMBER(5) NOT NULL, CURTO VARCHAR2(5), NACIONAL NVARCHAR2(3), "
         "ANSI VARCHAR(3), LONGO VARCHAR2(100), CONSTRAINT PK_T_TEXTO PRIMARY KEY (ID))");
    // 'cinco' fills CURTO exactly, and the long text has 25 characters, the actual length that
    // several messages below must report.
    exec("INSERT INTO NORIX.T_TEXTO (ID, CURTO, LONGO) VALUES (1, 'cinco', 'um texto de mais de cinco')");
    // The accented texts are longer in UTF-8 bytes than in characters: 'çãõ' is three characters
    // but six bytes. It must fit into a column of three, so lengths are counted in characters.
    exec("INSERT INTO NORIX.T_TEXTO (ID, CURTO, NACIONAL, ANSI) VALUES (2, :c, 'çãõ', 'abc')", {"ação!"});
    session().commit();
    struct Case {
        const char* sql;
        QVariantList binds;
        const char* message;   // empty: stored
    };
    // Values are measured after they become text: 123456 has six characters, a date in the
    // session's format ten, and 'cinco ' counts its blank. In the queries the long text arrives
    // hidden behind a CASE or an NVL whose first argument is NULL, so it cannot be judged by the
    // source column alone. The last three fit and change the table, in an order that matters since
    // one updates the row another inserted.
    const Case cases[] = {
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) VALUES (3, 'seis!!')", {},
         "ORA-12899: value too large for column \"NORIX\".\"T_TEXTO\".\"CURTO\" (actual: 6, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) VALUES (3, :c)", {"cinco "},
         "ORA-12899: value too large for column \"NORIX\".\"T_TEXTO\".\"CURTO\" (actual: 6, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) VALUES (3, :c)", {123456}, "(actual: 6, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) VALUES (3, 123456)", {}, "(actual: 6, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) VALUES (3, SYSDATE)", {}, "(actual: 10, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, NACIONAL) VALUES (3, 'quatro')", {},
         "ORA-12899: value too large for column \"NORIX\".\"T_TEXTO\".\"NACIONAL\" (actual: 6, maximum: 3)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, ANSI) VALUES (3, UPPER(:a))", {"abcd"},
         "ORA-12899: value too large for column \"NORIX\".\"T_TEXTO\".\"ANSI\" (actual: 4, maximum: 3)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) SELECT ID + 10, LONGO FROM NORIX.T_TEXTO", {},
         "(actual: 25, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO SELECT ID + 10, CURTO || '!', NACIONAL, ANSI, LONGO FROM NORIX.T_TEXTO", {},
         "(actual: 6, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) SELECT ID + 20, X FROM "
         "(SELECT ID, CASE WHEN ID = 0 THEN CURTO ELSE LONGO END X FROM NORIX.T_TEXTO WHERE ID = 1)", {},
         "(actual: 25, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO) SELECT ID + 20, X FROM "
         "(SELECT ID, NVL(NACIONAL, LONGO) X FROM NORIX.T_TEXTO WHERE ID = 1)", {}, "(actual: 25, maximum: 5)"},
        {"UPDATE NORIX.T_TEXTO SET CURTO = CURTO || 'x'", {}, "(actual: 6, maximum: 5)"},
        {"UPDATE NORIX.T_TEXTO SET CURTO = LONGO WHERE ID = 1", {}, "(actual: 25, maximum: 5)"},
        {"UPDATE NORIX.T_TEXTO SET (LONGO, CURTO) = (SELECT 'ok', 'longo demais' FROM DUAL) WHERE ID = 1", {},
         "(actual: 12, maximum: 5)"},
        {"INSERT INTO NORIX.T_TEXTO (ID, CURTO, ANSI) VALUES (3, 'cinco', 'çãõ')", {}, ""},
        {"UPDATE NORIX.T_TEXTO SET (LONGO, CURTO) = (SELECT 'ok', 'curto' FROM DUAL) WHERE ID = 3", {}, ""},
        {"UPDATE NORIX.T_TEXTO SET CURTO = SUBSTR(LONGO, 1, 5) WHERE ID = 1", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            exec(QString::fromUtf8(c.sql), c.binds);
            // Getting here means that the statement was accepted, which is right only for the
            // cases with an empty message.
            EXPECT_STREQ(c.message, "") << "stored";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 12899) << e.what();
            // An empty text is contained in any other, so the first half of the condition is
            // needed: without it an unexpected refusal of a case meant to be stored would pass.
            EXPECT_TRUE(*c.message && e.text().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
    // Row 3 exists because of the last cases, and row 1 has the first five characters of its long
    // text, "um te". The earlier attempts, such as appending a character to CURTO in the whole
    // table, have left no trace.
    EXPECT_EQ(rows("SELECT ID, CURTO, NACIONAL, ANSI, LONGO FROM NORIX.T_TEXTO ORDER BY ID"),
              (QList<QVariantList>{{1, "um te", QVariant(), QVariant(), "um texto de mais de cinco"},
                                   {2, "ação!", "çãõ", "abc", QVariant()},
                                   {3, "curto", QVariant(), "çãõ", "ok"}}));
}

// Oracle checks a statement's keys when it ends: an UPDATE may move keys across one another
// (every key shifted by one, two keys swapped) whatever order it meets the rows in; a key that
// still repeats when the statement ends is refused, and then nothing of the statement stays.
TEST_F(SessionTest, KeysAreCheckedWhenTheStatementEnds)
{
    // Two separate keys over the same rows let one statement move either of them or both at once.
    exec("CREATE TABLE NORIX.T_ORDEM (ID NUMBER(5) NOT NULL, ORDEM NUMBER(5) NOT NULL, NOME VARCHAR2(10), "
         "CONSTRAINT PK_T_ORDEM PRIMARY KEY (ID), CONSTRAINT UK_T_ORDEM UNIQUE (ORDEM))");
    exec("CREATE TABLE NORIX.T_PAR (A NUMBER(5), B NUMBER(5), CONSTRAINT UK_T_PAR UNIQUE (A, B))");
    for (int i = 1; i <= 4; ++i)
        exec("INSERT INTO NORIX.T_ORDEM (ID, ORDEM, NOME) VALUES (:1, :2, :3)", {i, i, QStringLiteral("n%1").arg(i)});
    // These two rows share a NULL in B and differ in A, which is enough to make the pairs
    // distinct.
    exec("INSERT INTO NORIX.T_PAR VALUES (1, NULL)");
    exec("INSERT INTO NORIX.T_PAR VALUES (2, NULL)");
    // Kept from before the keys move. The row it belongs to is later found under another ID, by
    // its ROWID.
    const QString rowidOfOne = value("SELECT ROWID FROM NORIX.T_ORDEM WHERE ID = 1").toString();
    session().commit();
    struct Case {
        const char* sql;
        int rows;              // rows processed; -1: refused
        const char* table;     // ID:ORDEM:NOME of every row afterwards
    };
    // The cases build on one another: each starts from the table the one before left. In the
    // fourth, 7 - ID and 7 - ORDEM reverse the order, so n1 goes from 2:3 to 5:4. Raising the IDs
    // below 3 is refused because 2 becomes 3 while the old 3 stays. A refused case repeats the
    // text of its predecessor.
    const Case cases[] = {
        {"UPDATE NORIX.T_ORDEM SET ID = ID + 1", 4, "2:1:n1 3:2:n2 4:3:n3 5:4:n4"},
        {"UPDATE NORIX.T_ORDEM SET ORDEM = ORDEM + 1, NOME = NOME || '+'", 4, "2:2:n1+ 3:3:n2+ 4:4:n3+ 5:5:n4+"},
        {"UPDATE NORIX.T_ORDEM SET ORDEM = DECODE(ORDEM, 2, 3, 3, 2) WHERE ORDEM IN (2, 3)", 2,
         "2:3:n1+ 3:2:n2+ 4:4:n3+ 5:5:n4+"},
        {"UPDATE NORIX.T_ORDEM SET (ID, ORDEM) = (SELECT 7 - ID, 7 - ORDEM FROM DUAL)", 4,
         "2:2:n4+ 3:3:n3+ 4:5:n2+ 5:4:n1+"},
        {"UPDATE NORIX.T_ORDEM SET ID = ID - 1", 4, "1:2:n4+ 2:3:n3+ 3:5:n2+ 4:4:n1+"},
        {"UPDATE NORIX.T_ORDEM SET ORDEM = 9", -1, "1:2:n4+ 2:3:n3+ 3:5:n2+ 4:4:n1+"},
        {"UPDATE NORIX.T_ORDEM SET ID = ID + 1 WHERE ID < 3", -1, "1:2:n4+ 2:3:n3+ 3:5:n2+ 4:4:n1+"},
        {"BEGIN UPDATE NORIX.T_ORDEM SET ID = ID + 1; END;", 0, "2:2:n4+ 3:3:n3+ 4:5:n2+ 5:4:n1+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The cursor is used directly because the number of processed rows is read from it
        // afterwards. An update inside a block is not reported there, so the block's entry expects
        // 0.
        auto cursor = session().prepare(QString::fromUtf8(c.sql));
        try {
            cursor->execute();
            EXPECT_EQ(cursor->rowsAffected(), c.rows);
        } catch (const OracleError& e) {
            // An error is right only for the cases marked -1, and then it must be the repeated key
            // and nothing else.
            EXPECT_EQ(c.rows, -1) << e.what();
            EXPECT_EQ(e.code(), 1) << e.what();
        }
        // The whole table is turned into one line, so that a case can state its expected contents
        // in short form and a failure shows both lines.
        QStringList table;
        for (const QVariantList& row : rows("SELECT ID, ORDEM, NOME FROM NORIX.T_ORDEM ORDER BY ID"))
            table << row[0].toString() + u':' + row[1].toString() + u':' + row[2].toString();
        EXPECT_EQ(table.join(u' ').toStdString(), c.table);
    }
    // The message still names the constraint the user declared, however the check was put off to
    // the end of the statement.
    EXPECT_EQ(errorText([&] { exec("UPDATE NORIX.T_ORDEM SET ORDEM = 2"); }),
              "ORA-00001: unique constraint (NORIX.UK_T_ORDEM) violated");
    // A row keeps its ROWID through the statement, as an updated row does in Oracle.
    EXPECT_EQ(value("SELECT ID FROM NORIX.T_ORDEM WHERE ROWID = :R", {rowidOfOne}).toInt(), 5);
    // A key with NULLs moves the same way; a repeat with its NULL is still refused.
    exec("UPDATE NORIX.T_PAR SET A = A + 1");
    // Moving 1 to 2 passes over the other row's 2, although B is NULL in both: for a moment the
    // pairs would be equal.
    EXPECT_EQ(rows("SELECT A, B FROM NORIX.T_PAR ORDER BY A"), (QList<QVariantList>{{2, QVariant()}, {3, QVariant()}}));
    // Both rows would become (5, NULL). The NULLs count as equal here because A is not NULL, so
    // the pair repeats.
    EXPECT_EQ(errorText([&] { exec("UPDATE NORIX.T_PAR SET A = 5"); }),
              "ORA-00001: unique constraint (NORIX.UK_T_PAR) violated");
    // A refused statement leaves the transaction's earlier work.
    EXPECT_EQ(rows("SELECT A FROM NORIX.T_PAR ORDER BY A"), (QList<QVariantList>{{2}, {3}}));
    // A session's own table, written outside a transaction, the same.
    exec("CREATE GLOBAL TEMPORARY TABLE NORIX.T_ORDEM_SESSAO (ID NUMBER(5) PRIMARY KEY) ON COMMIT PRESERVE ROWS");
    for (int i = 1; i <= 3; ++i)
        exec("INSERT INTO NORIX.T_ORDEM_SESSAO (ID) VALUES (:1)", {i});
    // Ends the transaction, so that the update below runs with none open and must be able to undo
    // itself without one.
    session().commit();
    exec("UPDATE NORIX.T_ORDEM_SESSAO SET ID = ID + 1");
    // Writing to a session's own table opens no transaction, even when its keys are moved.
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ORDEM_SESSAO ORDER BY ID"), (QList<QVariantList>{{2}, {3}, {4}}));
    // All three rows would get the key 7. The statement must be undone whole although there is no
    // transaction to fall back on.
    EXPECT_EQ(errorCode([&] { exec("UPDATE NORIX.T_ORDEM_SESSAO SET ID = 7"); }), 1);
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_ORDEM_SESSAO ORDER BY ID"), (QList<QVariantList>{{2}, {3}, {4}}));
}

// Oracle refuses a second row whose key equals another's, NULLs compared as values; only rows
// whose key columns are all NULL are exempt. A primary key's columns take no NULL at all.
TEST_F(SessionTest, UniqueKeysWithNullsRefuseWhatOracleRefuses)
{
    // The unique pair (A, B) and the index on (B, C) share the column B, so one row can pass the
    // first and break the second. The message then shows which of the two was checked.
    exec("CREATE TABLE NORIX.T_CHAVE (ID NUMBER(5) NOT NULL, A NUMBER(5), B VARCHAR2(5), C DATE, "
         "CONSTRAINT PK_T_CHAVE PRIMARY KEY (ID), CONSTRAINT UK_T_CHAVE_AB UNIQUE (A, B))");
    // One column of the index is in descending order, which must not change how its NULLs are
    // compared.
    exec("CREATE UNIQUE INDEX NORIX.UK_T_CHAVE_BC ON NORIX.T_CHAVE (B, C DESC)");
    // Neither column is declared NOT NULL; that they refuse NULL follows from the primary key
    // alone.
    exec("CREATE TABLE NORIX.T_PK (ID NUMBER(5), OUTRO NUMBER(5), CONSTRAINT PK_T_PK PRIMARY KEY (ID, OUTRO))");
    exec("CREATE TABLE NORIX.T_PK_COLUNA (ID NUMBER(5) PRIMARY KEY)");
    exec("CREATE GLOBAL TEMPORARY TABLE NORIX.T_CHAVE_SESSAO (A NUMBER(5), B NUMBER(5), "
         "CONSTRAINT UK_T_CHAVE_SESSAO UNIQUE (A, B)) ON COMMIT PRESERVE ROWS");
    exec("CREATE TABLE NORIX.T_SEM_NOME (A NUMBER(5), B NUMBER(5), UNIQUE (A, B))");
    struct Case {
        const char* sql;
        const char* refusal;   // empty: accepted
    };
    // The rows follow from each other. Row 5 stores (NULL, 'x'). Row 6 has a new pair (2, 'x') but
    // repeats ('x', NULL) in the index, while row 7 has a date and so repeats only the pair (NULL,
    // 'x'). Row 10 goes in as (3, NULL), and changing its A to 1 makes it equal to row 1. Rows 3
    // and 4 may stand together, since their key columns are all NULL.
    const Case cases[] = {
        {"INSERT INTO NORIX.T_CHAVE VALUES (1, 1, NULL, NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE VALUES (2, 1, NULL, NULL)", "ORA-00001: unique constraint (NORIX.UK_T_CHAVE_AB) violated"},
        {"INSERT INTO NORIX.T_CHAVE VALUES (3, NULL, NULL, NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE VALUES (4, NULL, NULL, NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE VALUES (5, NULL, 'x', NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE VALUES (6, 2, 'x', NULL)", "ORA-00001: unique constraint (NORIX.UK_T_CHAVE_BC) violated"},
        {"INSERT INTO NORIX.T_CHAVE VALUES (7, NULL, 'x', SYSDATE)", "ORA-00001: unique constraint (NORIX.UK_T_CHAVE_AB) violated"},
        {"INSERT INTO NORIX.T_CHAVE VALUES (8, 2, 'y', NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE VALUES (9, 2, 'y', SYSDATE)", "ORA-00001: unique constraint (NORIX.UK_T_CHAVE_AB) violated"},
        {"INSERT INTO NORIX.T_CHAVE VALUES (10, 3, NULL, NULL)", ""},
        {"UPDATE NORIX.T_CHAVE SET A = 1 WHERE ID = 10", "ORA-00001: unique constraint (NORIX.UK_T_CHAVE_AB) violated"},
        {"INSERT INTO NORIX.T_CHAVE VALUES (1, 9, 'z', NULL)", "ORA-00001: unique constraint (NORIX.PK_T_CHAVE) violated"},
        {"INSERT INTO NORIX.T_PK (ID, OUTRO) VALUES (NULL, 1)",
         "ORA-01400: cannot insert NULL into (\"NORIX\".\"T_PK\".\"ID\")"},
        {"INSERT INTO NORIX.T_PK (ID) VALUES (1)", "ORA-01400: cannot insert NULL into (\"NORIX\".\"T_PK\".\"OUTRO\")"},
        {"INSERT INTO NORIX.T_PK_COLUNA (ID) VALUES (NULL)",
         "ORA-01400: cannot insert NULL into (\"NORIX\".\"T_PK_COLUNA\".\"ID\")"},
        {"INSERT INTO NORIX.T_CHAVE_SESSAO VALUES (1, NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE_SESSAO VALUES (1, NULL)", "ORA-00001: unique constraint (NORIX.UK_T_CHAVE_SESSAO) violated"},
        {"INSERT INTO NORIX.T_CHAVE_SESSAO VALUES (NULL, NULL)", ""},
        {"INSERT INTO NORIX.T_CHAVE_SESSAO VALUES (NULL, NULL)", ""},
        {"INSERT INTO NORIX.T_SEM_NOME VALUES (1, 2)", ""},
        {"INSERT INTO NORIX.T_SEM_NOME VALUES (1, NULL)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            exec(QString::fromUtf8(c.sql));
            // Accepted statements must be those with no refusal text.
            EXPECT_STREQ(c.refusal, "");
        } catch (const OracleError& e) {
            // A refusal nobody expected also fails here, as its text is compared with an empty
            // one.
            EXPECT_EQ(e.text().toStdString(), c.refusal);
        }
    }
    // The rows 1, 3, 4, 5, 8 and 10 are the accepted ones.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.T_CHAVE").toInt(), 6);
    // An unnamed key gives one name, whichever of its indexes refused the row.
    const std::string twice = errorText([&] { exec("INSERT INTO NORIX.T_SEM_NOME VALUES (1, 2)"); });
    // Searching backwards from position 0 finds the text only at the very beginning, so this tests
    // a prefix. The rest of the name is generated and not fixed.
    EXPECT_EQ(twice.rfind("ORA-00001: unique constraint (NORIX.", 0), 0u) << twice;
    // The first message came from a pair without NULL and this one from a pair with one. Comparing
    // the whole texts makes sure that the generated name is the same in both.
    EXPECT_EQ(errorText([&] { exec("INSERT INTO NORIX.T_SEM_NOME VALUES (1, NULL)"); }), twice);
    // Another session's own copy of the session-private table refuses the same rows.
    session().commit();
    auto sibling = session().openSibling();
    // The value 7 with a NULL is new to the sibling, whose copy of the table begins empty, so the
    // first insert is accepted and only its repetition is refused.
    sibling->execute("INSERT INTO NORIX.T_CHAVE_SESSAO VALUES (NULL, 7)");
    EXPECT_EQ(errorCode([&] { sibling->execute("INSERT INTO NORIX.T_CHAVE_SESSAO VALUES (NULL, 7)"); }), 1);
}

TEST_F(SessionTest, UnboundParameterIsRefused)
{
    auto cursor = session().prepare("SELECT ID FROM NORIX.T_ITEM WHERE ID = :ID AND NOME = :NOME");
    // The names are given without their colon, in the order of the text.
    EXPECT_EQ(cursor->parameterNames(), (QStringList{"ID", "NOME"}));
    cursor->bind("ID", 1);
    // NOME was never bound. Execution must stop with ORA-01008 instead of running with a NULL in
    // its place, which would find no row and look like an ordinary empty result.
    EXPECT_EQ(errorCode([&] { cursor->execute(); }), 1008);
}

// Binds are named in the order the text names them, also where a subquery of the FROM clause is
// written before the select list: the positional convenience binds in that order.
TEST_F(SessionTest, BindsComeInTheOrderTheTextNamesThem)
{
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')");
    // :ROTULO stands in the select list and :ID in the subquery after it. An engine that reads the
    // FROM clause first would list them the other way round and give the text to ID.
    const QString sql = "SELECT :ROTULO || X.NOME FROM (SELECT NOME FROM NORIX.T_ITEM WHERE ID = :ID) X";
    EXPECT_EQ(session().prepare(sql)->parameterNames(), (QStringList{"ROTULO", "ID"}));
    EXPECT_EQ(value(sql, {"item ", 2}), "item dois");
    // The same for an insert: the first value goes to :NOME and the second to :ATE. Both existing
    // rows pass the filter and are numbered 1 and 2, which gives the IDs 11 and 12 and the names
    // "copia1" and "copia2".
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) SELECT 10 + X.N, :NOME || X.N FROM "
         "(SELECT ROW_NUMBER() OVER (ORDER BY ID) N FROM NORIX.T_ITEM WHERE ID <= :ATE) X", {"copia", 2});
    EXPECT_EQ(rows("SELECT ID, NOME FROM NORIX.T_ITEM WHERE ID > 10 ORDER BY ID"),
              (QList<QVariantList>{{11, "copia1"}, {12, "copia2"}}));
}

TEST_F(SessionTest, SequencesGiveNextAndCurrentValuesPerSession)
{
    // A session has no current value before its first NEXTVAL, even though the sequence exists;
    // the error is ORA-08002.
    EXPECT_EQ(errorCode([&] { value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL"); }), 8002);
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), 10);
    // The names are written in small letters and still mean the same sequence, which goes on from
    // 10 to 15.
    EXPECT_EQ(value("SELECT norix.sq_t_item.nextval FROM DUAL").toLongLong(), 15);
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'x')");
    // The current value follows a number taken inside an insert as well, and equals the ID that
    // was stored.
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL").toLongLong(), 20);
    EXPECT_EQ(value("SELECT ID FROM NORIX.T_ITEM").toLongLong(), 20);
    session().commit();
    // Another session continues the sequence but has no current value of its own yet.
    auto sibling = session().openSibling();
    EXPECT_EQ(errorCode([&] { sibling->selectValue("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL"); }), 8002);
    // The sequence itself is shared, so the sibling gets the number after 20.
    EXPECT_EQ(sibling->selectValue("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), 25);
    // What the sibling took must not change this session's current value: it stays at 20 although
    // the sequence has reached 25.
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL").toLongLong(), 20);
}

// Sequence DDL changes no table, so the session reads only its sequences again: a text run
// before must find each sequence as it now is, and tables created afterwards are known at once.
// NEXTVAL advances a sequence once for each row, however often the row names it; CURRVAL in that
// row gives the same number, before or after the NEXTVAL, wherever the row evaluates them.
TEST_F(SessionTest, NextvalAdvancesOncePerRow)
{
    // A second sequence with another start and step shows that the once-per-row rule is kept for
    // each sequence by itself.
    exec("CREATE SEQUENCE NORIX.SQ_OUTRA START WITH 100 INCREMENT BY 1");
    struct Case {
        const char* sql;
        QList<QVariantList> rows;
    };
    // The cases continue one sequence, so their order matters: 10, 15, 20, then 25 + 25 = 50 in
    // one row while the other sequence gives 100 twice. The joined text takes 30 once, and the two
    // rows of the table take 35 and 40. The last case reads the current value without moving it.
    const Case cases[] = {
        {"SELECT NORIX.SQ_T_ITEM.NEXTVAL A, NORIX.SQ_T_ITEM.NEXTVAL B FROM DUAL", {{10, 10}}},
        {"SELECT SQ_T_ITEM.NEXTVAL, NORIX.SQ_T_ITEM.CURRVAL FROM DUAL", {{15, 15}}},
        {"SELECT NORIX.SQ_T_ITEM.CURRVAL, NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL", {{20, 20}}},
        {"SELECT NORIX.SQ_T_ITEM.NEXTVAL + NORIX.SQ_T_ITEM.NEXTVAL, NORIX.SQ_OUTRA.NEXTVAL, NORIX.SQ_OUTRA.NEXTVAL "
         "FROM DUAL", {{50, 100, 100}}},
        {"SELECT NORIX.SQ_T_ITEM.NEXTVAL || '-' || NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL", {{"30-30"}}},
        {"SELECT ID, NORIX.SQ_T_ITEM.NEXTVAL, NORIX.SQ_T_ITEM.NEXTVAL FROM NORIX.T_ITEM ORDER BY ID",
         {{1, 35, 35}, {2, 40, 40}}},
        {"SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL", {{40}}},
    };
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (2, 'dois')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto got = rows(QString::fromUtf8(c.sql));
        // The loops below index the expected rows by those that came back, so their number must
        // agree first.
        ASSERT_EQ(got.size(), c.rows.size());
        for (qsizetype r = 0; r < got.size(); ++r)
            for (qsizetype k = 0; k < got[r].size(); ++k)
                EXPECT_EQ(got[r][k].toString(), c.rows[r][k].toString()) << r << "," << k;
    }

    // What reaches the table: VALUES, INSERT ... SELECT and UPDATE (which sets its columns in the
    // table's order, ID before NOME, whatever order the statement names them in).
    exec("DELETE FROM NORIX.T_ITEM");
    for (int i = 0; i < 2; ++i)
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'n' || NORIX.SQ_T_ITEM.NEXTVAL)");
    // The query yields the two rows just stored, so two numbers are taken, 55 and 60, and the
    // current value in the name is that of the same row.
    exec("INSERT INTO NORIX.T_ITEM (ID, NOME) SELECT NORIX.SQ_T_ITEM.NEXTVAL, 's' || NORIX.SQ_T_ITEM.CURRVAL "
         "FROM NORIX.T_ITEM");
    EXPECT_EQ(rows("SELECT ID, NOME FROM NORIX.T_ITEM ORDER BY ID"),
              (QList<QVariantList>{{45, "n45"}, {50, "n50"}, {55, "s55"}, {60, "s60"}}));
    // The current value is written to the left of the next one and still has to be the number this
    // row receives, not the one of the row before.
    exec("UPDATE NORIX.T_ITEM SET NOME = 'u' || NORIX.SQ_T_ITEM.CURRVAL, ID = NORIX.SQ_T_ITEM.NEXTVAL");
    const auto updated = rows("SELECT ID, NOME FROM NORIX.T_ITEM ORDER BY ID");
    ASSERT_EQ(updated.size(), 4);
    for (const QVariantList& row : updated)
        EXPECT_EQ("u" + row[0].toString(), row[1].toString());
    // Which row receives which number is left open. The smallest and the largest must be three
    // steps of 5 apart, so the four rows took four numbers and none was skipped.
    EXPECT_EQ(updated[3][0].toInt() - updated[0][0].toInt(), 15);
    // The four updated rows used 65 to 80, so 85 shows that naming the sequence twice in the
    // update did not use up more.
    EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toInt(), 85);
}

TEST_F(SessionTest, SequenceDdlIsSeenByTheSameStatementTexts)
{
    // The text stays the same throughout, without a schema, so an outdated translation kept for it
    // would show in the answers below.
    const QString next = "SELECT SQ_T_ITEM.NEXTVAL FROM DUAL";
    EXPECT_EQ(value(next).toLongLong(), 10);
    exec("DROP SEQUENCE NORIX.SQ_T_ITEM");
    // After the drop the sequence must be reported as missing, and not answered from what the
    // session knew of it before.
    EXPECT_EQ(errorCode([&] { value(next); }), 2289);
    exec("CREATE SEQUENCE NORIX.SQ_T_ITEM START WITH 500 INCREMENT BY 1");
    // The new sequence has the old name but its own start, so 500 and not 15 comes next.
    EXPECT_EQ(value(next).toLongLong(), 500);
    // Asked for before it exists, so the failed lookup must not be remembered once the sequence is
    // created in another schema and found without naming that schema.
    EXPECT_EQ(errorCode([&] { value("SELECT SQ_OUTRO.NEXTVAL FROM DUAL"); }), 2289);
    exec("CREATE SEQUENCE NORIX_MAT.SQ_OUTRO START WITH 7");
    EXPECT_EQ(value("SELECT SQ_OUTRO.NEXTVAL FROM DUAL").toLongLong(), 7);
    exec("CREATE TABLE NORIX.T_DEPOIS (ID NUMBER)");
    // A table created after the sequence changes is known to the session, and the insert takes the
    // number after 500.
    exec("INSERT INTO NORIX.T_DEPOIS (ID) VALUES (SQ_T_ITEM.NEXTVAL)");
    EXPECT_EQ(rows("SELECT ID FROM NORIX.T_DEPOIS"), (QList<QVariantList>{{501}}));
}

TEST_F(SessionTest, SequenceNumbersStayTakenWhenTheirWorkIsUndone)
{
    auto sibling = session().openSibling();
    // The name is constant, so repeating this insert without undoing it would break the unique
    // index on NOME.
    const QString take = "INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'x')";
    // Each way of undoing work that took a number; none may give the number back.
    const std::pair<const char*, std::function<void()>> undos[] = {
        {"ROLLBACK", [&] { exec(take); session().rollback(); }},
        {"failed statement", [&] {
             // The number is taken before the NULL in NOME refuses the row. This is the first work
             // of its transaction, unlike the next case, where a row has already been written.
             EXPECT_EQ(errorCode([&] { exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, NULL)"); }),
                       1400);
         }},
        {"failed statement after other work", [&] {
             exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (1, 'um')");
             EXPECT_EQ(errorCode([&] { exec("INSERT INTO NORIX.T_ITEM (ID, NOME) VALUES (NORIX.SQ_T_ITEM.NEXTVAL, 'um')"); }),
                       1);
         }},
        {"failed block", [&] {
             // The first insert of the block takes the number and succeeds; the second, without a
             // NOME, makes the whole block fail.
             EXPECT_EQ(errorCode([&] { exec("BEGIN " + take + "; INSERT INTO NORIX.T_ITEM (ID) VALUES (0); END;"); }), 1400);
         }},
        {"ROLLBACK in a block", [&] { exec("BEGIN " + take + "; ROLLBACK; END;"); }},
    };
    qlonglong last = 5;   // the sequence starts with 10 and goes by 5
    for (const auto& [name, undo] : undos) {
        SCOPED_TRACE(name);
        undo();
        // The current value is still the number whose row is gone. In the first round that is 5 +
        // 5 = 10, and the next one is 15.
        EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.CURRVAL FROM DUAL").toLongLong(), last + 5);
        EXPECT_EQ(value("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), last + 10);
        // Also removes the row that one of the cases leaves uncommitted, so that the table is
        // empty again for the next round.
        session().rollback();
        // The other session must not receive a number given out before either, although this
        // session's work was rolled back.
        EXPECT_EQ(sibling->selectValue("SELECT NORIX.SQ_T_ITEM.NEXTVAL FROM DUAL").toLongLong(), last + 15);
        EXPECT_EQ(count(session()), 0);
        // A round uses three numbers: one in the undone work and one in each session afterwards.
        last += 15;
    }
}

TEST_F(SessionTest, UpdateOfDualWritesItsOneRow)
{
    // DUAL is named in three ways: bare, with the schema sys and an alias, and with NORIX. The
    // last condition matches nothing, so its count must be 0 and not 1.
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
        // The update opens a transaction even when it matched no row. The commit that closes each
        // round makes sure that the next check sees its own statement's transaction.
        EXPECT_TRUE(session().inTransaction());
        session().commit();
    }
    EXPECT_EQ(rows("SELECT DUMMY FROM NORIX.DUAL"), (QList<QVariantList>{{"X"}}));
}

TEST_F(SessionTest, KeyListsArePrivateToEachSession)
{
    auto other = session().openSibling();
    // Both sessions use the key 1, so it is the table and not the key that has to keep the lists
    // apart.
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 100)");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 101)");
    other->execute("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 200)");
    // The lists must outlast a commit, since they are read only after it, and the commit must not
    // make them visible to the other session.
    session().commit();
    other->commit();
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"),
              (QList<QVariantList>{{100}, {101}}));
    EXPECT_EQ(support::rowsOf(*other, "SELECT NUMERO FROM NORIX.CLAUSULA_IN"), (QList<QVariantList>{{200}}));
}

TEST_F(SessionTest, SchemaChangesOfAnotherSessionAreSeen)
{
    auto other = session().openSibling();
    // A first read before the changes makes the other session use the schema as it was, so that it
    // afterwards has to notice the new tables.
    EXPECT_EQ(count(*other), 0);
    exec("CREATE TABLE NORIX.T_NOVA (X NUMBER)");
    exec("CREATE GLOBAL TEMPORARY TABLE NORIX.T_LISTA (X NUMBER) ON COMMIT PRESERVE ROWS");
    exec("INSERT INTO NORIX.T_NOVA (X) VALUES (1)");
    exec("INSERT INTO NORIX.T_LISTA (X) VALUES (1)");
    session().commit();
    EXPECT_EQ(other->selectValue("SELECT COUNT(*) FROM NORIX.T_NOVA").toInt(), 1);
    // The definition of a temporary table reaches the other session, but its rows do not: the
    // query runs and finds none.
    EXPECT_EQ(other->selectValue("SELECT COUNT(*) FROM NORIX.T_LISTA").toInt(), 0);
}

TEST_F(SessionTest, ServerClockFollowsTheSessionOffset)
{
    // The fixed time has half a second that the expected value lacks, because SYSDATE counts in
    // whole seconds.
    core::setClockForTesting(QDateTime(QDate(2024, 3, 10), QTime(14, 30, 15, 500)));
    const double local = core::TDateTime::fromDate(2024, 3, 10, 14, 30, 15).value;
    EXPECT_DOUBLE_EQ(value("SELECT SYSDATE FROM DUAL").toDouble(), local);
    // Half a day added to 14:30:15 gives 02:30:15 of the next day, so the offset is also seen to
    // carry TRUNC(SYSDATE) over to 11 March.
    session().setClockOffsetDays(0.5);
    EXPECT_DOUBLE_EQ(value("SELECT SYSDATE FROM DUAL").toDouble(), local + 0.5);
    EXPECT_DOUBLE_EQ(value("SELECT TRUNC(SYSDATE) FROM DUAL").toDouble(),
                     core::TDateTime::fromDate(2024, 3, 11).value);
    core::setClockForTesting(QDateTime());
}

TEST_F(SessionTest, UserAndUidNameTheSessionsUser)
{
    EXPECT_EQ(value("SELECT USER FROM DUAL").toString(), "NORIX_DEMO");
    // A user name given in small letters is known in capitals, as Oracle does with unquoted names.
    auto other = session().openSibling("joana");
    EXPECT_EQ(other->selectValue("SELECT USER FROM DUAL").toString(), "JOANA");
    // The number must tell users apart, and for the session's own user it is the one userId gives.
    EXPECT_NE(other->selectValue("SELECT UID FROM DUAL").toInt(), value("SELECT UID FROM DUAL").toInt());
    EXPECT_EQ(value("SELECT UID FROM DUAL").toInt(), session().userId());
}

// The statement cache keeps the most recently used texts only (NORIX_STATEMENT_CACHE of them):
// a text it let go is translated again and runs as before, and a cursor that was reading
// when its text was let go reads on to the end.
TEST_F(SessionTest, StatementCacheIsBoundedAndCursorsOutliveEviction)
{
    // The values are 1.5, 3, 4.5, 6 and 7.5, which decides what the bounds used below let through.
    for (int i = 1; i <= 5; ++i)
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)", {i, QString("item %1").arg(i), i * 1.5});
    const QString listing = "SELECT ID, NOME FROM NORIX.T_ITEM WHERE VALOR > :MINIMO ORDER BY ID";
    server::Engine& engine = session().engine();
    // The translation is compared by identity: the same object means that the text was found in
    // the cache, another one that it was translated again.
    const auto first = engine.statement(listing).translation;
    EXPECT_EQ(engine.statement(listing).translation, first);   // kept while recently used

    auto reading = session().prepare(listing);
    // With a bound of 2 the rows 2 to 5 qualify. Only the first of them is read now, so the cursor
    // stands in the middle when its text is pushed out.
    reading->bind("MINIMO", 2);
    reading->execute();
    ASSERT_TRUE(reading->next());
    EXPECT_EQ(reading->value(0).toInt(), 2);

    // More distinct texts than the cache holds push the listing out.
    const qsizetype capacity = server::Engine::statementCacheCapacity();
    // The number in the select list makes each text a different one. There is one more than the
    // cache can hold, so the listing cannot stay whatever else is kept.
    for (qsizetype i = 0; i <= capacity; ++i)
        ASSERT_EQ(value(QString("SELECT COUNT(*) + %1 FROM NORIX.T_ITEM").arg(i)).toLongLong(), 5 + i);
    EXPECT_NE(engine.statement(listing).translation, first);

    QList<int> rest;
    // The remaining rows must come as though nothing had happened, without a repetition and
    // without starting over.
    while (reading->next())
        rest << reading->value(0).toInt();
    EXPECT_EQ(rest, QList<int>({3, 4, 5}));

    // The bound 4 admits the values 4.5, 6 and 7.5, so the text translated anew gives three rows
    // beginning with item 3.
    const auto again = rows(listing, {4});
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again.first(), (QVariantList{3, "item 3"}));
}

// Its cost is measured in bench/server_bench.cpp.
TEST(FreshDatabase, ComesFromTheImageAndEachStartsEmpty)
{
    // Every round stores and commits a row in the same table. If two rounds shared a database, the
    // next one would count 1 instead of 0.
    for (int i = 0; i < 200; ++i) {
        auto s = support::freshDatabase();
        ASSERT_EQ(s->selectValue("SELECT COUNT(*) FROM NORIX.NORIX_SESSION").toInt(), 0);
        s->execute("INSERT INTO NORIX.NORIX_SESSION (NAME) VALUES ('x')");
        s->commit();
    }
}

TEST(FreshDatabase, SharesNothingWithEarlierOnes)
{
    // A round leaves traces of several kinds: stored rows, a session's own row, the current
    // company and a sequence number. The next round checks for each of them.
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
        // Some rounds end with their work committed and others with it still open, since a
        // database may be left in either state.
        if (i % 2)
            s->commit();
        // Creating the table commits this round's work as well. The round after it checks that the
        // table is unknown there, so the schema is not carried over either.
        if (i == 3)
            s->execute("CREATE TABLE NORIX.T_SOBRA (X NUMBER)");
        if (i == 4) {
            EXPECT_THROW(s->execute("SELECT X FROM NORIX.T_SOBRA"), OracleError);
        }
    }
}

// An image of one row, made the same way for each value: the headers of two agree byte for byte.
QByteArray imageOfOneRow(int value)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The statements are the same except for the digit, so both databases go through the same
    // changes and their headers come out equal.
    const QByteArray sql = "CREATE TABLE T (X); INSERT INTO T VALUES (" + QByteArray::number(value) + ")";
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
    QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    // SQLite hands over the memory of the serialized database and the caller has to free it. That
    // is done only after the QByteArray has copied the bytes.
    sqlite3_free(data);
    sqlite3_close(db);
    return image;
}

// Reads the one value through SQLite itself and not through a session, so no cache but the
// connection's own is involved. It returns -1 when there is no row to read, which none of the
// images holds.
int firstValue(sqlite3* db)
{
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT X FROM T", -1, &select, nullptr);
    // The value is fetched before the statement is finalized, because the row is gone afterwards.
    const int value = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int(select, 0) : -1;
    sqlite3_finalize(select);
    return value;
}

// A kept connection given another image reads that image's rows, not the pages it cached from the
// last one, even where the two headers say the same (a new database file's users go in on one).
TEST(FreshDatabase, AKeptConnectionReadsTheRowsOfTheImageItIsGiven)
{
    const QByteArray one = imageOfOneRow(1);
    const QByteArray two = imageOfOneRow(2);
    // These header bytes are what SQLite looks at to tell whether the pages it has cached are
    // still current. As they agree, it would not notice by itself that the file was replaced,
    // which is the case under test.
    ASSERT_EQ(one.mid(24, 16), two.mid(24, 16));
    // The images must still differ elsewhere, or reading the right row would prove nothing.
    ASSERT_NE(one, two);
    while (server::takeKeptConnection(one)) {}   // the pool then holds only the connection below

    auto connection = server::openConnection(QStringLiteral("/kept-image-probe"), true);
    sqlite3_file* file = nullptr;
    // Fetches the file object beneath the connection, so that the image can be put there directly,
    // without SQL that would change the header.
    sqlite3_file_control(connection->db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->pMethods->xWrite(file, one.constData(), int(one.size()), 0), SQLITE_OK);
    // More than a check: this read brings the first image's pages into the connection's cache, so
    // there is something outdated to be got rid of later.
    EXPECT_EQ(firstValue(connection->db), 1);
    connection->mainSchemaVersion = 1;
    server::releaseConnection(std::move(connection), true);

    // The pool was emptied above, so the connection handed out is the one just released, now with
    // the second image.
    const auto kept = server::takeKeptConnection(two);
    ASSERT_TRUE(kept);
    // A 1 here would be the row of the first image, still read from cached pages.
    EXPECT_EQ(firstValue(kept->db), 2);
}

// Each build and day caches new images: the folder keeps the newest, the one just made among them.
TEST(FreshDatabase, TheImageCacheKeepsOnlyTheNewestImages)
{
    QTemporaryDir home;
    // Kept so that the variable can be put back at the end, as the tests after this one run in the
    // same process.
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    // Sends the image cache to a temporary folder, so that the files counted below are the test's
    // own and the user's cache is left alone.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    const QDir folder(home.filePath("norix"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QDateTime now = QDateTime::currentDateTime();
    // The files are dated one minute apart, backwards: old-0 is one minute old and old-59 sixty.
    // Which of them are the newest is therefore certain and does not depend on how fast they were
    // written.
    for (int i = 0; i < 60; ++i) {
        QFile old(folder.filePath(QString("old-%1.sqlite").arg(i)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("x");
        // What is still buffered must reach the file before the time is set, or the write on
        // closing would give it a new one.
        old.flush();
        old.setFileTime(now.addSecs(-60 * (i + 1)), QFileDevice::FileModificationTime);
    }
    // The length 16 takes in the zero byte after the 15 letters, which together open any SQLite 3
    // file. The rest only fills it up to 512 bytes.
    QByteArray made("SQLite format 3", 16);
    made.resize(512);
    // No image is stored under this key yet, so the function passed in is called and its bytes
    // come back unchanged. Storing them is also what makes the folder be tidied.
    EXPECT_EQ(server::schema::cachedImage("probe", [&] { return made; }), made);
    // A variable that was not set is removed again instead of being set to an empty text, which
    // would not be the same.
    if (before.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", before);

    const QStringList kept = folder.entryList({"*.sqlite"}, QDir::Files);
    EXPECT_EQ(kept.size(), server::schema::CachedImagesKept);
    // The file of the new image starts with its key. It must be among those kept, since it is the
    // newest of all.
    EXPECT_EQ(kept.filter("probe-").size(), 1);
    // The two ends of the row of dates show that age decides: the youngest old file stays and the
    // oldest goes.
    EXPECT_TRUE(kept.contains("old-0.sqlite"));
    EXPECT_FALSE(kept.contains("old-59.sqlite"));
}

} // namespace

TEST_F(SessionTest, PositionalBindsFollowTheTextInEveryStatementKind)
{
    exec("CREATE TABLE NORIX.T_NOTA (ID NUMBER(10), FORMA NUMBER(2), SEQ NUMBER(10), ORIGEM VARCHAR2(2))");
    exec("INSERT INTO NORIX.T_NOTA VALUES (1, 4, 77, 'S')");
    exec("INSERT INTO NORIX.T_NOTA VALUES (2, 4, 78, 'S')");
    exec("UPDATE NORIX.T_NOTA SET FORMA = 1 WHERE SEQ = :1 AND ORIGEM = :2", {77, QStringLiteral("S")});
    // The names B, A and C are neither in alphabetical order nor in that of the columns. The
    // values go by position in the text: 'X' to ORIGEM, 2 to ID and 78 to SEQ, which finds the
    // second row.
    exec("UPDATE NORIX.T_NOTA SET FORMA = 2 WHERE (ORIGEM = :B OR ID = :A) AND SEQ = :C",
         {QStringLiteral("X"), 2, 78});
    EXPECT_EQ(rows("SELECT ID, FORMA FROM NORIX.T_NOTA ORDER BY ID"),
              (QList<QVariantList>{{1, 1}, {2, 2}}));
    // No row has the origin 'Z', so the one row found is that of SEQ 78. With the values exchanged
    // none would match.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.T_NOTA WHERE (SEQ = :1 OR ORIGEM = :2)", {78, QStringLiteral("Z")}).toInt(), 1);
    // Both conditions hold for the first row only, and the second remains. Update, query and
    // delete thus bind by the same rule.
    exec("DELETE FROM NORIX.T_NOTA WHERE SEQ = :1 AND ORIGEM = :2", {77, QStringLiteral("S")});
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.T_NOTA").toInt(), 1);
}

// A NUMBER key may hold values past a double's digits, which SQLite orders after every other
// number: its index must still serve an ordered read, so that the first rows of a large table
// come without sorting the rest. Dropping the index takes what serves it along.
TEST_F(SessionTest, OrderedReadsOfALongNumberKeyGoThroughItsIndex)
{
    // The key is NUMBER without a precision, so it may hold numbers that no double can represent
    // exactly.
    exec("CREATE TABLE NORIX.T_CHAVE (ID NUMBER PRIMARY KEY, GRUPO NUMBER, NOME VARCHAR2(20))");
    exec("CREATE INDEX NORIX.IX_T_CHAVE ON NORIX.T_CHAVE (GRUPO, NOME)");
    // Gives the steps by which SQLite would run a statement, as one line. The Oracle text is
    // translated first, and the last SQLite statement of the translation is the one explained;
    // nothing of the query itself is executed.
    auto plan = [&](const QString& sql) {
        const QByteArray sqlite = "EXPLAIN QUERY PLAN " + session().engine().statement(sql).translation->sqlite.last().toUtf8();
        QStringList steps;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(session().handle(), sqlite.constData(), -1, &stmt, nullptr), SQLITE_OK);
        // The fourth column of the plan, index 3, has the description of a step in words.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        return steps.join(QLatin1String("; "));
    };
    // The reads go up and down the key, with and without a bound and an alias. The last one orders
    // by the leading column of the second index.
    for (const char* sql : {"SELECT NOME FROM NORIX.T_CHAVE ORDER BY ID",
                            "SELECT NOME FROM NORIX.T_CHAVE WHERE ID <= :ULTIMO ORDER BY ID DESC",
                            "SELECT NOME FROM NORIX.T_CHAVE C WHERE C.ID > 100 ORDER BY C.ID",
                            "SELECT ID FROM NORIX.T_CHAVE ORDER BY GRUPO DESC"}) {
        const QString steps = plan(QString::fromLatin1(sql));
        EXPECT_TRUE(steps.contains(QLatin1String("USING INDEX"))) << sql << ": " << steps.toStdString();
        // A temporary B-tree is how SQLite sorts. Its absence shows that the rows come already in
        // order, so the reader can stop after the first few.
        EXPECT_FALSE(steps.contains(QLatin1String("TEMP B-TREE"))) << sql << ": " << steps.toStdString();
    }
    // SEARCH instead of SCAN means that the largest key is looked up at the end of the index and
    // not by going through the table.
    EXPECT_TRUE(plan("SELECT MAX(ID) FROM NORIX.T_CHAVE").startsWith(QLatin1String("SEARCH")));

    exec("DROP INDEX NORIX.IX_T_CHAVE");
    // The counterpart of the loop above: without the index the same query has to sort. It also
    // shows that the plan text really tells the two cases apart.
    EXPECT_TRUE(plan("SELECT ID FROM NORIX.T_CHAVE ORDER BY GRUPO DESC").contains(QLatin1String("TEMP B-TREE")));
    // The names are used again, for an index on fewer columns and for a table. Anything left over
    // from the dropped ones would make these statements fail.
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
    // Read several times so that the text's statement is one that is being kept when the table is
    // dropped.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value(leitura).toString(), "antes");
    exec("DROP TABLE NORIX.T_LIDA");
    // The kept statement must not answer for a table that is gone; ORA-00942 is due even though
    // the text worked a moment ago.
    EXPECT_EQ(errorCode([&] { value(leitura); }), 942);
    // NOME now stands second and is a number, so both its position and its type differ from what
    // the earlier statement knew.
    exec("CREATE TABLE NORIX.T_LIDA (ID NUMBER(5), NOME NUMBER(5))");
    exec("INSERT INTO NORIX.T_LIDA VALUES (1, 42)");
    EXPECT_EQ(value(leitura), QVariant(42));
}

// A finished cursor's statement serves the next cursor of its text: two open at once read apart,
// a reused one keeps no earlier value, one prepared before DDL follows the new table, and a cursor
// that outlives its session is still let go.
TEST_F(SessionTest, CursorsOfOneTextReadApartAndFollowDdl)
{
    for (int i = 1; i <= 4; ++i)
        exec("INSERT INTO NORIX.T_ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)", {i, QString("item %1").arg(i), i});
    const QString listing = "SELECT ID FROM NORIX.T_ITEM WHERE VALOR >= :MINIMO ORDER BY ID";
    // Reads a cursor from where it stands to its end. It can therefore also finish one that has
    // already given some of its rows.
    const auto read = [&](server::Cursor& c) {
        QList<int> ids;
        while (c.next())
            ids << c.value(0).toInt();
        return ids;
    };
    // In the second round the cursors of the first have ended, so their statements are free to be
    // used again by the new ones.
    for (int round = 0; round < 2; ++round) {
        auto a = session().prepare(listing);
        auto b = session().prepare(listing);
        a->bind("MINIMO", 2);
        b->bind("MINIMO", 4);
        a->execute();
        b->execute();
        ASSERT_TRUE(a->next());
        EXPECT_EQ(a->value(0).toInt(), 2);
        // One cursor is read to its end while the other stands at its first row. If they shared a
        // statement, the first would lose its place or take over the bound of 4.
        EXPECT_EQ(read(*b), QList<int>({4}));
        EXPECT_EQ(read(*a), QList<int>({3, 4}));
    }
    // The earlier cursors of this text had a value for :MINIMO. A new one must not inherit it, so
    // running it without a bind is refused.
    auto unbound = session().prepare(listing);
    EXPECT_EQ(errorCode([&] { unbound->execute(); }), 1008);

    // The cursor that was refused is still open here, and holding it must not prevent the table
    // from being dropped. The new table has the same name and no NOME.
    exec("DROP TABLE NORIX.T_ITEM");
    exec("CREATE TABLE NORIX.T_ITEM (ID NUMBER(10), VALOR NUMBER(5))");
    exec("INSERT INTO NORIX.T_ITEM (ID, VALOR) VALUES (7, 9)");
    EXPECT_EQ(rows(listing, {1}), (QList<QVariantList>{{7}}));

    auto other = session().openSibling();
    auto survivor = other->prepare(listing);
    survivor->bind("MINIMO", 1);
    survivor->execute();
    // The session goes first, while its cursor has been executed but not read to the end. There is
    // nothing to compare: the case holds if letting the cursor go afterwards does no harm.
    other.reset();
    survivor.reset();
}
