#include "platform/data/TDatabase.h"
#include "platform/data/Connection.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

namespace db {

namespace {
std::vector<TDatabase*>& registry()
{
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
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
        ds->DatabaseDisconnecting(true);
    releaseConnection();
}

void TDatabase::SetDatabaseName(const QString& alias) { databaseName_ = alias; }

TDatabase* TDatabase::FindDatabase(const QString& alias)
{
    const QString wanted = alias.trimmed();
    for (TDatabase* d : registry())
        if (!d->databaseName_.isEmpty() && d->databaseName_.compare(wanted, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void TDatabase::releaseConnection()
{
    connection_ = nullptr;
    own_.reset();   // an own login rolls back what it did not commit as it ends
    handle_.reset();
    inTransaction_ = false;
}

void TDatabase::SetHandle(std::shared_ptr<Connection> handle)
{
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
    const QString serverName = Params.Values(serverNameParam()).trimmed();
    const QString user = Params.Values(userNameParam()).trimmed();
    const QString password = Params.Values(passwordParam());
    // A server name that another open connection uses is the same database: a second login on it
    // (this is also how an in-memory database is shared).
    Connection* origin = nullptr;
    for (TDatabase* d : registry()) {
        if (d != this && d->Connected() && !serverName.isEmpty()
            && d->Params.Values(d->serverNameParam()).trimmed().compare(serverName, Qt::CaseInsensitive) == 0) {
            origin = d->connection_;
            break;
        }
    }
    fromServer([&] {
        own_ = origin ? origin->openSibling(user, password) : openDatabase(serverName, user, password);
    });
    connection_ = own_.get();
    if (!AfterConnect)
        return;
    try {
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
    connection();
    if (inTransaction_)
        DatabaseError(QStringLiteral("A user transaction is already in progress"), this);
    inTransaction_ = true;
}

void TDatabase::Commit()
{
    fromServer([&] { connection().commit(); });
    inTransaction_ = false;
}

void TDatabase::Rollback()
{
    inTransaction_ = false;
    fromServer([&] { connection().rollback(); });
}

void TDatabase::CloseDataSets()
{
    for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
        ds->Close();
}

void TDatabase::attachDataSet(TDataSet* dataSet)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

void TDatabase::detachDataSet(TDataSet* dataSet)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

// ---------------------------------------------------------------- apply scope

namespace {
const QString ApplySavepoint = QStringLiteral("norix_apply");
}

TDatabase::ApplyScope::ApplyScope(TDatabase& database) : connection_(&database.connection())
{
    fromServer([&] { connection_->savepoint(ApplySavepoint); });
}

void TDatabase::ApplyScope::release()
{
    if (done_)
        return;
    done_ = true;
    // A block among the updates may have committed, which ends the savepoint with it.
    if (connection_->inTransaction()) {
        try {
            connection_->releaseSavepoint(ApplySavepoint);
        } catch (const server::OracleError&) {
            // No such savepoint: a COMMIT inside the apply already made its work final.
        }
    }
}

TDatabase::ApplyScope::~ApplyScope()
{
    if (done_ || !connection_->inTransaction())
        return;
    try {
        connection_->rollbackToSavepoint(ApplySavepoint);
        connection_->releaseSavepoint(ApplySavepoint);
    } catch (const std::exception&) {
        // No such savepoint: a COMMIT inside the apply already made its work final. The apply's
        // own error is the one the caller must see.
    }
}

} // namespace db
