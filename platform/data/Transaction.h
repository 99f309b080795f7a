#pragma once
// The one way to run work in a transaction. The first scope on a database begins its transaction
// and ends it: Commit() commits, and leaving the scope without Commit() (an exception, an early
// return, an abort) rolls back. A scope opened while a transaction is open joins it instead: its
// work starts at a savepoint, Commit() leaves that work to the transaction's owner to end, and
// leaving without Commit() undoes only that work, so a refused save inside a larger task keeps
// everything the task did before it.
//
// Built on TDatabase's public operations alone, so it works on any database beneath them.
#include "platform/data/TDatabase.h"

namespace db {

class Transaction {
public:
    explicit Transaction(TDatabase& database);
    // Rolls back (an own transaction) or back to the savepoint (a joined one) unless committed.
    // A failure to roll back is not raised: the scope is being left, on an error of its own or
    // an early return, and the database undoes an unfinished transaction when the session ends.
    ~Transaction();

    // Commits an own transaction; keeps a joined one's work for its owner. Raises when the
    // transaction was ended under the scope (someone else committed or rolled it back): the
    // scope's work is then not what it meant to commit, and the caller must not report success.
    void Commit();
    // Undoes the scope's work now: the transaction when own, back to the savepoint when joined.
    void Rollback();

    bool Joined() const { return !savepoint_.isEmpty(); }

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void checkStillOpen() const;

    TDatabase& database_;
    QString savepoint_;   // empty: the scope began the transaction
    bool ended_ = false;
};

} // namespace db
