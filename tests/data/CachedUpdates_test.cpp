/*
 * Tests how a dataset keeps edits in a cache and writes them to NORIX.TESTE_ITEM. The usual path
 * is to edit and post into the cache, run the statements with ApplyUpdates inside the caller's
 * transaction, and clear the pending changes with CommitUpdates; CancelUpdates and RevertRecord go
 * back to the rows as read instead. A failed apply must undo its own writes and leave both the
 * cache and the caller's earlier work in place. Further tests let a second session change the same
 * rows between read and apply, use datasets without statements, and post with the cache switched
 * off.
 */
#include "DataFixture.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"

#include <gtest/gtest-spi.h>

using namespace db;

namespace {

// Commits three rows before each test. The commit matters twice: a second session sees these rows,
// and a rollback inside a test returns to them instead of to an empty table.
class CachedUpdates : public datatest::DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        addItem(1, QStringLiteral("A"), 10);
        addItem(2, QStringLiteral("B"), 20);
        addItem(3, QStringLiteral("C"), 30);
        session().commit();
    }
    // Edits row 1 (key too), deletes row 2 and appends row 4: one change of each kind.
    TQuery* changeAll()
    {
        TQuery* q = cachedItems();
        q->Open();
        // Open leaves the cursor on row 1, so the edit, Next and Delete below hit rows 1 and 2 by
        // position. The dataset then holds keys 10, 3 and 4 in that order, which the tests rely on
        // when they call First and Last.
        q->Edit();
        q->FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A2"));
        q->Post();
        q->Next();
        q->Delete();
        q->Append();
        q->FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("D"));
        q->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(40);
        q->Post();
        return q;
    }
    // The numbers are doubles to match what normal() returns.
    QList<QVariantList> original()
    {
        return {{1.0, "A", 10.0}, {2.0, "B", 20.0}, {3.0, "C", 30.0}};
    }
};

// Turns integer values into doubles so that expected rows can be written one way, whatever integer
// type a column comes back as. Text, nulls and dates pass through unchanged.
QList<QVariantList> normal(QList<QVariantList> rows)
{
    for (auto& r : rows)
        for (auto& v : r)
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                v = v.toDouble();
    return rows;
}

TEST_F(CachedUpdates, ApplyWritesEachKindThroughTheUpdateObjectWithOldValues)
{
    TQuery* q = changeAll();
    EXPECT_EQ(normal(table()), original());   // nothing reaches the table before the apply
    EXPECT_TRUE(q->UpdatesPending());
    q->First();
    EXPECT_EQ(q->UpdateStatus(), usModified);
    // The record now says 10 while the table still says 1, so only the old value can find the row
    // to update.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->OldValue().toDouble(), 1.0);
    q->Last();
    EXPECT_EQ(q->UpdateStatus(), usInserted);
    // An appended record was never read from the table, so it has no old value at all.
    EXPECT_FALSE(q->FieldByName(QStringLiteral("ID"))->OldValue().isValid());

    database->StartTransaction();
    q->ApplyUpdates();
    database->Commit();
    // Comes after the commit: until this call the cache still holds the changes, so they could be
    // applied again if the transaction were lost.
    q->CommitUpdates();
    // Sorted by key, the edited row comes last: its key went from 1 to 10.
    EXPECT_EQ(normal(table()), (QList<QVariantList>{{3.0, "C", 30.0}, {4.0, "D", 40.0}, {10.0, "A2", 10.0}}));
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecordCount(), 3);
}

// The writes that succeeded before the failing one must go, but not the whole transaction: row 99,
// inserted earlier and not yet committed, has to survive. That leaves the three original rows plus
// 99, four in all.
TEST_F(CachedUpdates, AFailedApplyUndoesItsWritesKeepsEarlierWorkAndTheCache)
{
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME) VALUES (99, 'antes')"));   // the caller's earlier work
    TQuery* q = changeAll();
    q->Append();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);   // duplicate key: fails after the others
    q->Post();

    EXPECT_THROW(q->ApplyUpdates(), core::EDatabaseError);
    EXPECT_EQ(normal(table()).size(), 4);
    EXPECT_EQ(normal(table()).first(), (QVariantList{1.0, "A", 10.0}));
    EXPECT_EQ(value(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 99")).toString(), QStringLiteral("antes"));
    EXPECT_TRUE(q->UpdatesPending());
    // Four rows were read, 99 among them; one was deleted and two appended, which makes five.
    EXPECT_EQ(q->RecordCount(), 5);   // what the user typed is all still there
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("A2"));

    // The user corrects the key and saves again: everything goes through.
    q->Last();
    // The record with the duplicate key was appended last, so Last finds it. With key 5 the table
    // ends up with 3, 4, 5, 10 and 99.
    q->Edit();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
    q->Post();
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX.TESTE_ITEM")).toInt(), 5);
}

// Another session changes row 1 between this one's read and its apply: a change of a column this
// one changes too is refused by name and the row read again; a change of another column is kept
// beside this one's; a dataset that writes blind overwrites.
TEST_F(CachedUpdates, AChangeMadeMeanwhileByAnotherSessionIsNeverOverwritten)
{
    struct Case {
        const char* what;
        const char* other;        // committed by the other session between read and apply
        const char* field;        // what this session changes in row 1
        QVariant typed;
        TUpdateMode mode;
        bool refused;
        QVariantList stored;      // row 1 (NOME, VALOR, DATA) after the apply
        QVariantList shown;       // row 1 (NOME, VALOR, DATA) in the dataset after it
    };
    // An invalid QVariant stands for an empty column in the expected rows.
    const QVariant nulo;
    // In "another column" the statement sets VALOR too, yet the other session's 15 must stay,
    // while the dataset goes on showing the 10 it read, as a successful apply does not read the
    // row again. In "blind" the same statement puts 10 back over the 15. In "a column read empty"
    // the empty value counts as the old value, so a date filled in meanwhile is a conflict; 29
    // February 2024 is day 45351. A deleted row has nothing to read again, so the dataset returns
    // to the values it had.
    const Case cases[] = {
        {"the same column", "UPDATE NORIX.TESTE_ITEM SET NOME = 'outro' WHERE ID = 1", "NOME", "meu", upWhereChanged,
         true, {"outro", 10.0, nulo}, {"outro", 10.0, nulo}},
        {"a column read empty", "UPDATE NORIX.TESTE_ITEM SET DATA = DATE '2024-02-29' WHERE ID = 1", "DATA",
         QVariant::fromValue(core::TDateTime(45000)), upWhereChanged, true, {"A", 10.0, 45351.0}, {"A", 10.0, 45351.0}},
        {"another column", "UPDATE NORIX.TESTE_ITEM SET VALOR = 15 WHERE ID = 1", "NOME", "meu", upWhereChanged,
         false, {"meu", 15.0, nulo}, {"meu", 10.0, nulo}},
        {"the row deleted", "DELETE FROM NORIX.TESTE_ITEM WHERE ID = 1", "NOME", "meu", upWhereChanged, true,
         {}, {"A", 10.0, nulo}},
        {"blind", "UPDATE NORIX.TESTE_ITEM SET NOME = 'outro', VALOR = 15 WHERE ID = 1", "NOME", "meu", upWhereKeyOnly,
         false, {"meu", 10.0, nulo}, {"meu", 10.0, nulo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier rounds committed their changes, so each round rebuilds rows 1 and 2 and commits
        // them for the other session to see.
        exec(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM"));
        addItem(1, QStringLiteral("A"), 10);
        addItem(2, QStringLiteral("B"), 20);
        session().commit();
        TQuery* q = query(QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM NORIX.TESTE_ITEM ORDER BY ID"));
        auto* upd = new TUpdateSQL(&owner);
        // VALOR and DATA reach the table wrapped in NVL and TRUNC, and the cases still expect a
        // conflict on them to be judged column by column, as for NOME.
        upd->ModifySQL.SetText(QStringLiteral(
            "UPDATE /*PRG# 1*/ NORIX.TESTE_ITEM SET NOME = :NOME, VALOR = NVL(:VALOR, 0), DATA = TRUNC(:DATA) "
            "WHERE ID = :OLD_ID"));
        q->CachedUpdates = true;
        q->UpdateMode = c.mode;
        q->SetUpdateObject(upd);
        q->Open();
        // All rows must be in memory before the other session commits; a row read later would
        // already carry its change and there would be no conflict to find.
        q->FetchAll();

        auto other = session().openSibling();
        other->execute(QString::fromUtf8(c.other));
        other->commit();

        q->Edit();
        q->FieldByName(QLatin1String(c.field))->SetValue(c.typed);
        q->Post();
        q->Next();   // and row 2, applied before the refusal is found and undone with it
        q->Edit();
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B2"));
        q->Post();
        q->First();
        if (c.refused) {
            try {
                q->ApplyUpdates();
                ADD_FAILURE() << "applied over the other session's change";
            } catch (const ERecordChanged& e) {
                // The message names the table and the key of the row that was refused, row 1,
                // although row 2 was changed as well.
                EXPECT_EQ(e.message(), QStringLiteral("O registro foi alterado por outro usuário. Os dados serão "
                                                      "relidos.\nNORIX.TESTE_ITEM (ID = 1)"));
            }
        } else {
            q->ApplyUpdates();
            q->CommitUpdates();
        }
        // Committing after a refusal too shows that the apply undid its own writes: were row 2's
        // update still in the transaction, this would store B2 and the check for B below would
        // fail.
        session().commit();
        const auto stored = rows(QStringLiteral("SELECT NOME, VALOR, DATA FROM NORIX.TESTE_ITEM WHERE ID = 1"));
        // Replaces a date in the third column with its day number so that it compares with values
        // such as 45351.0; an empty date is left alone.
        const auto dayOf = [](QVariantList row) {
            if (row.value(2).userType() == qMetaTypeId<core::TDateTime>())
                row[2] = row[2].value<core::TDateTime>().value;
            return row;
        };
        // A deleted row gives no result row, and first() may not be called on an empty list, so an
        // empty list stands for it.
        EXPECT_EQ(stored.isEmpty() ? QVariantList() : dayOf(normal(stored).first()), c.stored);
        EXPECT_EQ(value(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 2")).toString(),
                  c.refused ? QStringLiteral("B") : QStringLiteral("B2"));
        // The apply may leave the cursor elsewhere, and the checks below read the current row, so
        // a failed Locate has to end the test.
        ASSERT_TRUE(q->Locate(QStringLiteral("ID"), 1));
        EXPECT_EQ(dayOf({q->FieldByName(QStringLiteral("NOME"))->Value(), q->FieldByName(QStringLiteral("VALOR"))->Value(),
                         q->FieldByName(QStringLiteral("DATA"))->Value()}),
                  c.shown);
        // Holds in every case: either the change was written and CommitUpdates cleared it, or the
        // refusal dropped it when the row was read again.
        EXPECT_EQ(q->UpdateStatus(), usUnmodified);
        if (c.refused) {
            // Row 2's change waits in the cache; row 1, read again, takes a new change.
            EXPECT_TRUE(q->UpdatesPending());
            q->Edit();
            q->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(12);
            q->Post();
            if (stored.isEmpty()) {
                // With the row gone from the table, a new change to it has nothing to update and
                // is refused again.
                EXPECT_THROW(q->ApplyUpdates(), ERecordChanged);
            } else {
                // This apply carries both the new VALOR of row 1 and the change of row 2 kept
                // since the refusal, so both are checked afterwards.
                q->ApplyUpdates();
                q->CommitUpdates();
                session().commit();
                EXPECT_EQ(value(QStringLiteral("SELECT VALOR FROM NORIX.TESTE_ITEM WHERE ID = 1")).toDouble(), 12.0);
                EXPECT_EQ(value(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 2")).toString(),
                          QStringLiteral("B2"));
            }
        }
        session().rollback();
        delete q;
    }
}

// A column the query reads through its default (NVL) shows that default where it is empty: the
// save writes it there, and the empty column is no change of another session's.
TEST_F(CachedUpdates, AnEmptyColumnReadThroughItsDefaultIsWrittenWithIt)
{
    // VALOR is left out and so is empty in the table, while the query below shows it as 0.
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME) VALUES (5, 'E')"));
    session().commit();
    TQuery* q = query(QStringLiteral("SELECT ID, NOME, NVL(VALOR, 0) VALOR FROM NORIX.TESTE_ITEM WHERE ID = 5"));
    auto* upd = new TUpdateSQL(&owner);
    upd->ModifySQL.SetText(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
    q->CachedUpdates = true;
    q->SetUpdateObject(upd);
    // Empties VALOR again after the dataset has read it, so each save meets an empty column where
    // the dataset holds 0. The first save changes only NOME and stores the 0 along with it. The
    // second reads that stored 0, finds the column empty at the apply and must still write 7,
    // because empty and 0 are the same value through the default.
    const auto save = [&](const char* field, const QVariant& v) {
        q->Close();
        q->Open();
        exec(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET VALOR = NULL WHERE ID = 5"));
        session().commit();
        q->Edit();
        q->FieldByName(QLatin1String(field))->SetValue(v);
        q->Post();
        q->ApplyUpdates();
        q->CommitUpdates();
        session().commit();
        return normal(rows(QStringLiteral("SELECT NOME, VALOR FROM NORIX.TESTE_ITEM WHERE ID = 5")));
    };
    EXPECT_EQ(save("NOME", "E2"), (QList<QVariantList>{{"E2", 0.0}}));
    EXPECT_EQ(save("VALOR", 7.0), (QList<QVariantList>{{"E2", 7.0}}));
}

// A delete that finds its row gone is told so; a record posted at once (no cache) is read again
// and leaves the edit.
TEST_F(CachedUpdates, ADeleteOfARowGoneAndAnImmediatePostAreRefusedAndReadAgain)
{
    TQuery* q = cachedItems();
    q->Open();
    q->FetchAll();
    auto other = session().openSibling();
    other->execute(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM WHERE ID = 1"));
    other->execute(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET NOME = 'outro' WHERE ID = 2"));
    other->commit();
    // The cursor is still on row 1, the one the other session has deleted.
    q->Delete();
    EXPECT_THROW(q->ApplyUpdates(), ERecordChanged);
    // With its row already gone there is nothing left to delete, so the refused change does not
    // stay pending, and the dataset keeps the two rows that exist.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecordCount(), 2);

    // Without the cache, Post writes at once and meets the conflict itself. Row 2 was read as B
    // before the other session made it "outro", so the post is refused.
    q->CachedUpdates = false;
    ASSERT_TRUE(q->Locate(QStringLiteral("ID"), 2));
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("meu"));
    EXPECT_THROW(q->Post(), ERecordChanged);
    // Unlike a duplicate key, which leaves the row in edit for the user to correct, a conflict
    // ends the edit, because the values have been replaced by those read again.
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("outro"));
    EXPECT_EQ(value(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 2")).toString(), QStringLiteral("outro"));
}

TEST_F(CachedUpdates, CancelAndRevertBringRowsBackAsRead)
{
    TQuery* q = changeAll();
    // Undoes all three kinds at once: key 10 becomes 1 again, row 2 returns to its place and row 4
    // disappears.
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    QList<QVariantList> seen;
    for (q->First(); !q->Eof(); q->Next())
        seen << QVariantList{q->FieldByName(QStringLiteral("ID"))->AsFloat(), q->FieldByName(QStringLiteral("NOME"))->AsString(),
                             q->FieldByName(QStringLiteral("VALOR"))->AsFloat()};
    EXPECT_EQ(seen, original());

    // The loop above ended on the last row, so this edits row 3, whose NOME is C.
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Z"));
    q->Post();
    q->RevertRecord();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("C"));
    EXPECT_EQ(q->UpdateStatus(), usUnmodified);
}

TEST_F(CachedUpdates, ComputedColumnsAreWritableAndNotStored)
{
    TQuery* q = cachedItems();
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("DOBRO"))->SetAsFloat(999);
    q->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(11);
    q->Post();
    // DOBRO keeps the typed 999 even though VALOR changed: posting does not compute it again, and
    // the apply goes through without trying to store it.
    EXPECT_EQ(q->FieldByName(QStringLiteral("DOBRO"))->AsFloat(), 999.0);
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(value(QStringLiteral("SELECT VALOR FROM NORIX.TESTE_ITEM WHERE ID = 1")).toDouble(), 11.0);
}

// The check under every test: a column of the table that the record changed and its statement
// leaves out fails the test that applied it; computed and unchanged columns pass.
TEST_F(CachedUpdates, TheAppliedFieldsCheckFindsAColumnTheStatementLeavesOut)
{
    TQuery* q = cachedItems();
    // The failure text names the update object, so it needs a name the check below can look for.
    q->UpdateObject()->SetName(QStringLiteral("Upd_Teste"));
    q->UpdateObject()->ModifySQL.SetText(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET NOME = :NOME WHERE ID = :OLD_ID"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A2"));
    q->FieldByName(QStringLiteral("DOBRO"))->SetAsFloat(5);
    q->Post();
    // Passes although DOBRO changed and is not in the statement, because it is no column of the
    // table.
    q->ApplyUpdates();
    q->CommitUpdates();
    q->Edit();
    q->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(11);
    q->Post();
    // The macro passes when its statement raises exactly one non-fatal test failure containing
    // this text. VALOR is changed here and the statement sets only NOME.
    EXPECT_NONFATAL_FAILURE(q->ApplyUpdates(),
                            "Q_Teste changed VALOR of NORIX.TESTE_ITEM, which the statement of Upd_Teste does not write");
}

TEST_F(CachedUpdates, WithoutUpdateObjectChangesStayInMemory)
{
    // The in-memory list of a window: opened empty, rows added and removed, never written.
    TQuery* q = query(QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_ITEM WHERE 1 = 2"));
    q->CachedUpdates = true;
    // Makes the apply below accept changes that have no statements; without it they are refused,
    // as the next test shows.
    q->UpdatesStayInMemory = true;
    q->Open();
    for (int i = 1; i <= 3; ++i) {
        q->Append();
        q->FieldByName(QStringLiteral("ID"))->SetAsInteger(100 + i);
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("M%1").arg(i));
        q->Post();
    }
    q->First();
    q->Delete();
    q->ApplyUpdates();
    EXPECT_EQ(q->RecordCount(), 2);
    // After M1 is deleted the cursor stands on the row that followed it.
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("M2"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX.TESTE_ITEM")).toInt(), 3);
}

TEST_F(CachedUpdates, PendingChangesWithoutStatementsRefuseToApply)
{
    // A window that forgot its statements must not report a save that never reached the table.
    TQuery* q = query(QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->SetName(QStringLiteral("Q_Itens"));
    q->CachedUpdates = true;
    q->Open();
    q->ApplyUpdates();   // nothing pending: nothing to refuse
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("mudado"));
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL() << "applied without statements";
    } catch (const core::EDatabaseError& e) {
        // The message carries the dataset's name, so that a failing window can be traced to the
        // query that lacks its statements.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Q_Itens"))) << e.what();
    }
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("mudado"));
    EXPECT_NE(value(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 1")).toString(), QStringLiteral("mudado"));
}

TEST_F(CachedUpdates, OnUpdateRecordTakesOverAndOnUpdateErrorDecides)
{
    TQuery* q = changeAll();
    QStringList seen;
    // The handler gets each change in the order it was made and decides through action: uaSkip
    // leaves the change unwritten, uaApplied says the handler has written it. While it runs, the
    // fields are those of the record concerned, so even the deleted row gives its key, 2.
    q->OnUpdateRecord = [&](TDataSet& ds, TUpdateKind kind, TUpdateAction& action) {
        seen << QStringLiteral("%1:%2").arg(kind).arg(ds.FieldByName(QStringLiteral("ID"))->AsInteger());
        if (kind == ukInsert) {
            action = uaSkip;
            return;
        }
        ds.UpdateObject()->Apply(kind);
        action = uaApplied;
    };
    q->ApplyUpdates();
    // Log order: modify of 1 (now 10), delete of 2, insert of 4 (skipped).
    EXPECT_EQ(seen, (QStringList{QStringLiteral("%1:10").arg(ukModify), QStringLiteral("%1:2").arg(ukDelete),
                                 QStringLiteral("%1:4").arg(ukInsert)}));
    // Of three rows one was deleted and the insert was skipped, leaving keys 3 and 10.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX.TESTE_ITEM")).toInt(), 2);

    session().rollback();   // the caller gives up; the cache still holds every change
    q->OnUpdateRecord = nullptr;
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);   // duplicate key on modify
    q->Post();
    int errors = 0;
    // Skipping the failed modify lets the rest go on, while a failure of any other kind would end
    // the apply. Code 1 is Oracle's unique constraint error.
    q->OnUpdateError = [&](TDataSet&, core::EDatabaseError& e, TUpdateKind kind, TUpdateAction& action) {
        ++errors;
        EXPECT_EQ(e.oracleCode(), 1);
        action = kind == ukModify ? uaSkip : uaFail;
    };
    q->ApplyUpdates();
    EXPECT_EQ(errors, 1);
    // Row 1 keeps its old values because its update was skipped, row 2 is deleted, and row 4 is
    // inserted this time, as no OnUpdateRecord handler holds it back.
    EXPECT_EQ(normal(table()), (QList<QVariantList>{{1.0, "A", 10.0}, {3.0, "C", 30.0}, {4.0, "D", 40.0}}));
}

TEST_F(CachedUpdates, WithoutCacheAPostIsAppliedAtOnce)
{
    TQuery* q = cachedItems();
    // Set before Open, so that Post runs the statement itself and leaves nothing pending.
    q->CachedUpdates = false;
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("já"));
    q->Post();
    EXPECT_EQ(value(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 1")).toString(), QStringLiteral("já"));
    EXPECT_FALSE(q->UpdatesPending());

    q->Edit();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(2);   // duplicate key: refused, row stays in edit
    EXPECT_THROW(q->Post(), core::EDatabaseError);
    // The refused key 2 stays in the field and the row stays in edit, so the user can correct it
    // and post again.
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

} // namespace
