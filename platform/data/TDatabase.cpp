/*
 * Manages database connections, the datasets that use them, and their transactions and savepoints.
 * Each object enters a process-wide registry, which serves alias lookup, sharing of a database by
 * server name and the release of half-read results. connection_ is a plain pointer into either
 * handle_ (lent) or own_ (opened here), and calls that need a connection open one on demand
 * through connection(). Before a connection is let go, its datasets are closed or told, while it
 * still exists.
 */
#include "platform/data/TDatabase.h"
#include "platform/data/Connection.h"
#include "platform/data/TDataSet.h"
#include "platform/data/Transaction.h"

#include <algorithm>

namespace db {

namespace {
std::vector<TDatabase*>& registry()
{
    // Built on first use, by the first constructor that registers, so it is ready for a TDatabase
    // with static lifetime and outlives it.
    static std::vector<TDatabase*> all;
    return all;
}
} // namespace

TDatabase::TDatabase(core::TComponent* owner) : core::TComponent(owner)
{
    registry().push_back(this);
}

TDatabase::~TDatabase()
{
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Passes true because the database itself is going; Close and SetHandle pass false. The copy
    // allows a dataset to detach itself during the call.
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
        ds->DatabaseDisconnecting(true);
    releaseConnection();
}

void TDatabase::SetDatabaseName(const QString& alias) { databaseName_ = alias; }

void TDatabase::ReleaseOpenReads()
{
    for (TDatabase* d : std::vector<TDatabase*>(registry()))
        if (d->connection_ && d->connection_->openReadsHoldDatabase())
            for (TDataSet* ds : std::vector<TDataSet*>(d->dataSets_))
                ds->ReleaseRead();
}

bool TDatabase::OpenReadsHeld()
{
    for (const TDatabase* d : registry())
        if (d->connection_ && d->connection_->openReadsHoldDatabase())
            for (const TDataSet* ds : d->dataSets_)
                if (ds->HoldsRead())
                    return true;
    return false;
}

TDatabase* TDatabase::FindDatabase(const QString& alias)
{
    // Only the argument is trimmed, so " data_base " finds "Data_Base". If two databases share an
    // alias, the one created first is returned.
    const QString wanted = alias.trimmed();
    for (TDatabase* d : registry())
        if (!d->databaseName_.isEmpty() && d->databaseName_.compare(wanted, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void TDatabase::releaseConnection()
{
    // Cleared first, since it points at the object that one of the next two resets may destroy.
    connection_ = nullptr;
    own_.reset();   // an own login rolls back what it did not commit as it ends
    handle_.reset();
    inTransaction_ = false;
}

void TDatabase::SetHandle(std::shared_ptr<Connection> handle)
{
    // A null handle does not stop here even when handle_ is null too, so it also ends a login the
    // database opened by itself.
    if (handle && handle == handle_)
        return;
    if (connection_) {
        CloseDataSets();
        for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
            ds->DatabaseDisconnecting(false);
        releaseConnection();
    }
    handle_ = std::move(handle);
    connection_ = handle_.get();
}

void TDatabase::SetHandle(server::Session* session)
{
    // Wrapping the session again would give a different Connection object, which the other
    // overload would take for a change and close the datasets.
    if (session && handle_ && handle_->embeddedSession() == session)
        return;
    SetHandle(session ? std::shared_ptr<Connection>(embeddedConnection(*session)) : nullptr);
}

void TDatabase::Open()
{
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(*this);
    // Read after BeforeConnect, so that handler can still fill in or change the parameters.
    const QString serverName = Params.Values(serverNameParam()).trimmed();
    const QString user = Params.Values(userNameParam()).trimmed();
    const QString password = Params.Values(passwordParam());
    // A server name that another open connection uses is the same database: a second login on it
    // (this is also how an in-memory database is shared).
    Connection* origin = nullptr;
    for (TDatabase* d : registry()) {
        // Each database is asked for its own parameter name, so a TFDConnection with "Database"
        // can match a TDatabase with "SERVER NAME". An empty server name matches nothing.
        if (d != this && d->Connected() && !serverName.isEmpty()
            && d->Params.Values(d->serverNameParam()).trimmed().compare(serverName, Qt::CaseInsensitive) == 0) {
            origin = d->connection_;
            break;
        }
    }
    // If the login throws, connection_ is still null and the database stays disconnected.
    fromServer([&] {
        own_ = origin ? origin->openSibling(user, password) : openDatabase(serverName, user, password);
    });
    connection_ = own_.get();
    if (!AfterConnect)
        return;
    try {
        // connection_ is already set, so statements run by the handler use the new login instead
        // of entering Open again.
        AfterConnect(*this);
    } catch (...) {
        // A connection whose prologue failed (its role refused, say) is no connection.
        Close();
        throw;
    }
}

void TDatabase::Close()
{
    if (!Connected())
        return;
    CloseDataSets();
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
        ds->DatabaseDisconnecting(false);
    releaseConnection();
}

Connection& TDatabase::connection()
{
    if (!connection_)
        Open();
    return *connection_;
}

void TDatabase::StartTransaction()
{
    // Connects if needed; beyond that, starting a transaction only sets the flag and sends nothing
    // to the connection.
    connection();
    if (inTransaction_)
        DatabaseError(QStringLiteral("A user transaction is already in progress"), this);
    inTransaction_ = true;
}

// Every database lent the same connection shares its results' fate.
void TDatabase::releaseReadsOnConnection()
{
    for (TDatabase* d : std::vector<TDatabase*>(registry()))
        if (d->connection_ == connection_)
            for (TDataSet* ds : std::vector<TDataSet*>(d->dataSets_))
                ds->ReleaseRead();
}

void TDatabase::Commit()
{
    // The reads are let go before the commit that would end them, while their results are still
    // valid.
    if (connection().commitEndsOpenReads())
        releaseReadsOnConnection();
    fromServer([&] { connection().commit(); });
    // Reached only when the commit succeeded; after a failure InTransaction() stays true. Rollback
    // clears the flag first, so there it is false even if the rollback throws.
    inTransaction_ = false;
}

void TDatabase::Rollback()
{
    inTransaction_ = false;
    if (connection().rollbackEndsOpenReads())
        releaseReadsOnConnection();
    fromServer([&] { connection().rollback(); });
}

void TDatabase::RunInTransaction(const std::function<void()>& work)
{
    Transaction transaction(*this);
    // If work throws, Commit is not reached and undoing is left to the Transaction object.
    work();
    transaction.Commit();
}

void TDatabase::Savepoint(const QString& name)
{
    fromServer([&] { connection().savepoint(name); });
}

namespace {
// ORA-01086: the savepoint is gone, ended with the transaction that held it (a COMMIT inside a
// block ends it too); its work is already final or undone.
constexpr int SavepointGone = 1086;

// Runs work only while the connection reports a transaction, and swallows the one error that means
// the savepoint has ended. Other server errors are rethrown as EDatabaseError with their code, as
// fromServer does.
template <class F> void onOpenSavepoint(Connection& connection, F&& work)
{
    if (!connection.inTransaction())
        return;
    try {
        work();
    } catch (const server::OracleError& e) {
        if (e.code() != SavepointGone)
            throw core::EDatabaseError(e.text(), e.code());
    }
}
} // namespace

void TDatabase::RollbackToSavepoint(const QString& name)
{
    Connection& c = connection();
    if (c.rollbackEndsOpenReads())
        releaseReadsOnConnection();
    onOpenSavepoint(c, [&] { c.rollbackToSavepoint(name); });
}

void TDatabase::ReleaseSavepoint(const QString& name)
{
    Connection& c = connection();
    onOpenSavepoint(c, [&] { c.releaseSavepoint(name); });
}

void TDatabase::CloseDataSets()
{
    // A copy, so that a dataset may detach while it closes.
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
        ds->Close();
}

void TDatabase::attachDataSet(TDataSet* dataSet)
{
    // Attaching twice keeps one entry, so a single detach is enough.
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

void TDatabase::detachDataSet(TDataSet* dataSet)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

// ---------------------------------------------------------------- apply scope

namespace {
QString applySavepoint() { return QStringLiteral("norix_apply"); }
} // namespace

TDatabase::ApplyScope::ApplyScope(TDatabase& database) : database_(database)
{
    database_.Savepoint(applySavepoint());
}

void TDatabase::ApplyScope::release()
{
    if (done_)
        return;
    // Set before the call, so the destructor does not roll the work back even if releasing the
    // savepoint throws.
    done_ = true;
    database_.ReleaseSavepoint(applySavepoint());
}

TDatabase::ApplyScope::~ApplyScope()
{
    if (done_)
        return;
    try {
        // Rolling back keeps the savepoint, so it is released as a separate step. An exception
        // leaving this destructor would end the program, hence the catch.
        database_.RollbackToSavepoint(applySavepoint());
        database_.ReleaseSavepoint(applySavepoint());
    } catch (const std::exception&) {
        // The apply's own error is the one the caller must see.
    }
}

} // namespace db
