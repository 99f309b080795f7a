#include "platform/data/TDatabase.h"
#include "platform/data/TDataSet.h"
#include "platform/data/Transaction.h"
#include "server/Engine.h"
#include "server/Session.h"

#include <QFileInfo>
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
    releaseSession();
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

void TDatabase::releaseSession()
{
    if (ownSession_) {
        try {
            ownSession_->rollback();   // as a logoff without commit does
        } catch (const std::exception&) {
            // The session is going away either way; nothing more can be undone.
        }
    }
    session_ = nullptr;
    ownSession_.reset();
    inTransaction_ = false;
}

void TDatabase::SetHandle(server::Session* session)
{
    if (session == session_)
        return;
    if (session_) {
        CloseDataSets();
        for (TDataSet* ds : std::vector<TDataSet*>(dataSets_))
            ds->DatabaseDisconnecting(false);
        releaseSession();
    }
    session_ = session;
}

void TDatabase::Open()
{
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(*this);
    const QString serverName = Params.Values(serverNameParam()).trimmed();
    const QString user = Params.Values(userNameParam()).trimmed();
    // A server name that another open connection uses is the same database: open a sibling
    // session on it (this is how an in-memory database is shared); otherwise it names a file.
    server::Session* origin = nullptr;
    for (TDatabase* d : registry()) {
        if (d != this && d->Connected() && !serverName.isEmpty()
            && d->Params.Values(d->serverNameParam()).trimmed().compare(serverName, Qt::CaseInsensitive) == 0) {
            origin = d->session_;
            break;
        }
    }
    fromServer([&] {
        if (origin)
            ownSession_ = origin->openSibling(user);
        else if (!serverName.isEmpty() && QFileInfo::exists(serverName))
            ownSession_ = user.isEmpty() ? server::Session::openFile(serverName)
                                         : server::Session::openFile(serverName, user);
        else
            throw server::OracleError(12154, QStringLiteral(
                "ORA-12154: TNS:could not resolve the connect identifier specified"));
    });
    session_ = ownSession_.get();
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
    releaseSession();
}

server::Session& TDatabase::session()
{
    if (!session_)
        Open();
    return *session_;
}

void TDatabase::StartTransaction()
{
    session();
    if (inTransaction_)
        DatabaseError(QStringLiteral("A user transaction is already in progress"), this);
    inTransaction_ = true;
}

void TDatabase::Commit()
{
    fromServer([&] { session().commit(); });
    inTransaction_ = false;
}

void TDatabase::Rollback()
{
    inTransaction_ = false;
    fromServer([&] { session().rollback(); });
}

void TDatabase::RunInTransaction(const std::function<void()>& work)
{
    Transaction transaction(*this);
    work();
    transaction.Commit();
}

void TDatabase::Savepoint(const QString& name)
{
    fromServer([&] { session().engine().savepoint(name); });
}

void TDatabase::RollbackToSavepoint(const QString& name)
{
    fromServer([&] { session().engine().rollbackTo(name); });
}

void TDatabase::ReleaseSavepoint(const QString& name)
{
    fromServer([&] { session().engine().release(name); });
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
    done_ = true;
    database_.ReleaseSavepoint(applySavepoint());
}

TDatabase::ApplyScope::~ApplyScope()
{
    if (done_)
        return;
    try {
        database_.RollbackToSavepoint(applySavepoint());
        database_.ReleaseSavepoint(applySavepoint());
    } catch (const std::exception&) {
        // The apply's own error is the one the caller must see.
    }
}

} // namespace db
