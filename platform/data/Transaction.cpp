#include "platform/data/Transaction.h"

#include "platform/data/TDatabase.h"

#include <atomic>
#include <exception>

namespace db {

Transaction::Transaction(TDatabase& database) : database_(database)
{
    if (!database_.InTransaction()) {
        database_.StartTransaction();
        return;
    }
    // Unique names: on some servers a savepoint of a name already set replaces the earlier one.
    static std::atomic<quint64> next{0};
    savepoint_ = QStringLiteral("norix_scope_%1").arg(++next);
    database_.Savepoint(savepoint_);
}

Transaction::~Transaction()
{
    if (ended_)
        return;
    try {
        Rollback();
    } catch (const std::exception&) {
        // See the header: the scope's own outcome is already on its way to the caller.
    }
}

void Transaction::checkStillOpen() const
{
    if (!database_.InTransaction())
        DatabaseError(QStringLiteral("The transaction was ended before its work was committed"), &database_);
}

void Transaction::Commit()
{
    if (ended_)
        return;
    checkStillOpen();
    if (Joined())
        database_.ReleaseSavepoint(savepoint_);
    else
        database_.Commit();
    ended_ = true;
}

void Transaction::Rollback()
{
    if (ended_)
        return;
    ended_ = true;
    if (!database_.InTransaction())
        return;   // ended under the scope: nothing of it is left to undo here
    if (Joined()) {
        database_.RollbackToSavepoint(savepoint_);
        database_.ReleaseSavepoint(savepoint_);
    } else {
        database_.Rollback();
    }
}

} // namespace db
