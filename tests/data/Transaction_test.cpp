/*
 * Checks what a Transaction scope leaves in the database for each way of leaving it: commit,
 * exception, early return, explicit rollback, nesting and joining. A table of cases runs small
 * pieces of work against one database, then compares the rows a second session sees with those the
 * working session sees. The difference between the two is work done but not yet committed.
 * Separate tests cover a transaction ended while a scope still stands on it, and sequence numbers,
 * which no rollback gives back. Each case starts from an emptied, committed table.
 */
#include "DataFixture.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"

#include <functional>
#include <stdexcept>

using namespace db;

namespace {

class TransactionScope : public datatest::DataTest {
protected:
    // Inserts without committing, so the row's fate is left to the scopes around the call.
    void insert(int id) { exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (:1)"), {id}); }
    // What another login sees: only what was committed.
    QList<int> committedIds()
    {
        // A new sibling session is opened for each reading, so it has no uncommitted rows of its
        // own to mix in.
        auto other = session().openSibling();
        QList<int> ids;
        for (const QVariantList& r : support::rowsOf(*other, QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID")))
            ids << r.value(0).toInt();
        return ids;
    }
    // Reads through the fixture's own session, which also sees its uncommitted rows; a row listed
    // here but not in committedIds is still pending.
    QList<int> pendingIds()
    {
        QList<int> ids;
        for (const QVariantList& r : rows(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID")))
            ids << r.value(0).toInt();
        return ids;
    }
};

struct Case {
    const char* name;
    // The work gets the database to open scopes on and an insert bound to the fixture, since the
    // lambdas in the table are not members of it.
    std::function<void(TDatabase&, const std::function<void(int)>& insert)> work;
    QList<int> committed;   // read back by a second session
    QList<int> pending;     // read back by the first, after the work
    bool stillInTransaction;
};

TEST_F(TransactionScope, EachWayOutReadBackByASecondSession)
{
    const auto fails = [] { throw std::runtime_error("falhou"); };
    const std::vector<Case> cases = {
        {"commit", [](TDatabase& db, auto insert) {
             Transaction t(db);
             insert(1);
             t.Commit();
         }, {1}, {1}, false},
        {"exception", [&](TDatabase& db, auto insert) {
             try {
                 // Declared inside the try so that its destructor runs during unwinding, before
                 // the handler; the rollback is therefore done when the work returns.
                 Transaction t(db);
                 insert(1);
                 fails();
                 t.Commit();
             } catch (const std::runtime_error&) {
             }
         }, {}, {}, false},
        {"abort", [](TDatabase& db, auto insert) {
             try {
                 Transaction t(db);
                 insert(1);
                 core::Abort();
             } catch (const core::EAbort&) {
             }
         }, {}, {}, false},
        {"early return", [](TDatabase& db, auto insert) {
             const auto save = [&](bool valid) {
                 // The lambda gives the scope a function of its own to return from, so its end
                 // comes before the case's work is over.
                 Transaction t(db);
                 insert(1);
                 if (!valid)
                     return;
                 t.Commit();
             };
             save(false);
         }, {}, {}, false},
        {"explicit rollback, then nothing more at the end", [](TDatabase& db, auto insert) {
             // After the explicit rollback the destructor must leave the session alone: a second
             // rollback at the end would also remove row 2, which is expected as pending though no
             // transaction is reported open.
             Transaction t(db);
             insert(1);
             t.Rollback();
             insert(2);   // outside any transaction of the scope: pending, not undone by it
         }, {}, {2}, false},
        {"nested commit, outer commit", [](TDatabase& db, auto insert) {
             Transaction outer(db);
             insert(1);
             {
                 Transaction inner(db);
                 EXPECT_TRUE(inner.Joined());
                 insert(2);
                 // A joined scope's Commit only hands its work to the outer one; both rows reach
                 // the second session with outer.Commit.
                 inner.Commit();
             }
             outer.Commit();
         }, {1, 2}, {1, 2}, false},
        {"nested failure undoes only the nested work", [&](TDatabase& db, auto insert) {
             Transaction outer(db);
             insert(1);
             try {
                 // Leaving by the exception takes back row 2 alone, and the outer scope stays
                 // usable: row 3 goes in afterwards and is committed with row 1.
                 Transaction inner(db);
                 insert(2);
                 fails();
             } catch (const std::runtime_error&) {
             }
             insert(3);
             outer.Commit();
         }, {1, 3}, {1, 3}, false},
        {"nested commit is undone by the outer rollback", [](TDatabase& db, auto insert) {
             Transaction outer(db);
             insert(1);
             // Both scopes live in the same block, so inner is destroyed first, when the outer
             // rollback has already ended the transaction under it.
             Transaction inner(db);
             insert(2);
             inner.Commit();
             outer.Rollback();
         }, {}, {}, false},
        {"three levels, the middle one fails", [&](TDatabase& db, auto insert) {
             Transaction outer(db);
             insert(1);
             try {
                 Transaction middle(db);
                 insert(2);
                 {
                     Transaction inner(db);
                     insert(3);
                     // This commit is provisional: row 3 still goes when the middle scope fails,
                     // along with row 2, leaving only row 1.
                     inner.Commit();
                 }
                 fails();
             } catch (const std::runtime_error&) {
             }
             outer.Commit();
         }, {1}, {1}, false},
        {"scopes one after another at the same depth: the last one's failure keeps the first's work",
         [&](TDatabase& db, auto insert) {
             Transaction outer(db);
             insert(1);
             // The first pass keeps 2 and 20. The second inserts 3 and 30, then fails, so
             // innermost and inner are both undone. Undoing must stop at the second pass's own
             // start, or 2 and 20 would be lost too.
             for (int id : {2, 3}) {
                 try {
                     Transaction inner(db);
                     insert(id);
                     Transaction innermost(db);
                     insert(id * 10);
                     if (id == 3)
                         fails();
                     innermost.Commit();
                     inner.Commit();
                 } catch (const std::runtime_error&) {
                 }
             }
             outer.Commit();
         }, {1, 2, 20}, {1, 2, 20}, false},
        {"join of a transaction opened by hand: committed work waits for its owner",
         [](TDatabase& db, auto insert) {
             db.StartTransaction();
             insert(1);
             Transaction t(db);
             EXPECT_TRUE(t.Joined());
             insert(2);
             // The scope did not open the transaction, so its Commit leaves it open: nothing is
             // visible outside, both rows are pending, and InTransaction stays true for the loop
             // to clean up.
             t.Commit();
         }, {}, {1, 2}, true},
        {"join of a transaction opened by hand: a failure keeps the owner's work",
         [&](TDatabase& db, auto insert) {
             db.StartTransaction();
             insert(1);
             try {
                 Transaction t(db);
                 insert(2);
                 fails();
             } catch (const std::runtime_error&) {
             }
             db.Commit();
         }, {1}, {1}, false},
        {"RunInTransaction inside a failing caller's step keeps the caller's work",
         [&](TDatabase& db, auto insert) {
             Transaction outer(db);
             insert(1);
             // The exception passes through RunInTransaction to the caller once row 2 is undone;
             // the next call commits its step by returning normally.
             EXPECT_THROW(db.RunInTransaction([&] {
                 insert(2);
                 fails();
             }),
                          std::runtime_error);
             db.RunInTransaction([&] { insert(3); });
             outer.Commit();
         }, {1, 3}, {1, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting and committing before each case empties the table for both sessions, whatever
        // the previous case committed.
        exec(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM"));
        session().commit();
        c.work(*database, [this](int id) { insert(id); });
        EXPECT_EQ(committedIds(), c.committed);
        EXPECT_EQ(pendingIds(), c.pending);
        // Checked before the cleanup below, which ends a transaction left open by the case and
        // then drops rows pending outside one.
        EXPECT_EQ(database->InTransaction(), c.stillInTransaction);
        if (database->InTransaction())
            database->Rollback();
        session().rollback();
    }
}

// A scope whose transaction someone else ended does not report its work as committed.
TEST_F(TransactionScope, CommitRefusesWhenTheTransactionEndedUnderIt)
{
    Transaction t(*database);
    insert(1);
    database->Rollback();
    // Row 2 falls outside the transaction t began. Committing it by the session afterwards shows
    // that the refused Commit neither saved nor removed it.
    insert(2);
    EXPECT_THROW(t.Commit(), core::EDatabaseError);
    session().commit();
    EXPECT_EQ(committedIds(), QList<int>{2});
}

// A block that commits inside a nested scope ends its savepoint with the transaction: leaving the
// scope undoes nothing more and raises nothing, and what came after the commit is the owner's.
TEST_F(TransactionScope, ASavepointEndedByACommitInsideTheWorkIsNothingToUndo)
{
    Transaction outer(*database);
    insert(1);
    {
        Transaction inner(*database);
        // The COMMIT runs inside the SQL block, so rows 1 and 2 become permanent at once, even
        // though neither scope has committed.
        exec(QStringLiteral("BEGIN INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (2); COMMIT; END;"));
        // The inner scope ends without Commit, yet row 3 survives as pending and outer.Commit can
        // still save it.
        insert(3);
    }
    EXPECT_EQ(committedIds(), (QList<int>{1, 2}));
    EXPECT_EQ(pendingIds(), (QList<int>{1, 2, 3}));
    outer.Commit();
    EXPECT_EQ(committedIds(), (QList<int>{1, 2, 3}));
}

// Numbers a nested scope took stay taken when its work is undone, as on the server.
TEST_F(TransactionScope, NestedRollbackKeepsSequenceNumbersTaken)
{
    // Each call takes a number, so the checks count calls: with first at 10, the following ones
    // expect 11, 12 and 13.
    const auto next = [this] { return value(QStringLiteral("SELECT NORIX.SQ_NOTIFICACAO.NEXTVAL FROM DUAL")).toInt(); };
    Transaction outer(*database);
    const int first = next();
    {
        Transaction inner(*database);
        EXPECT_EQ(next(), first + 1);
    }
    EXPECT_EQ(next(), first + 2);
    // Rolling back the whole transaction returns no numbers either, so the sequence goes on from
    // where it was.
    outer.Rollback();
    EXPECT_EQ(next(), first + 3);
}

} // namespace
