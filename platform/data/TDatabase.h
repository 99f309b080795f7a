#pragma once
// A database connection by alias. The shared one ("Data_Base") is attached to the connection that
// the host lends; second connections log in by themselves from their "SERVER NAME", "USER NAME"
// and "PASSWORD" parameters and run their AfterConnect prologue. Beneath it stands a
// db::Connection: the embedded engine or the company's server (platform/data/Connection.h).
#include "core/TComponent.h"
#include "core/TStringList.h"
#include "platform/data/DataTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace server { class Session; }

namespace db {

class Connection;
class TDataSet;

class TDatabase : public core::TComponent {
    NORIX_CLASS(TDatabase, core::TComponent)
public:
    explicit TDatabase(core::TComponent* owner = nullptr);
    ~TDatabase() override;

    // The alias queries name it by, without regard to case; registered while the object lives.
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& alias);
    static TDatabase* FindDatabase(const QString& alias);   // nullptr when none has that alias

    core::TStringList Params;                    // name=value lines
    bool LoginPrompt = false;                    // never prompts: kept for the windows that set it

    // Attaches to a connection that the host lends and keeps (nullptr detaches). No AfterConnect:
    // the host has prepared its session.
    void SetHandle(std::shared_ptr<Connection> handle);
    // The same for a session of the embedded engine.
    void SetHandle(server::Session* session);
    Connection* Handle() const { return handle_.get(); }

    bool Connected() const { return connection_ != nullptr; }
    void SetConnected(bool connected) { connected ? Open() : Close(); }
    // Connects by itself: BeforeConnect, a new login from the parameters, AfterConnect. A server
    // name that another open connection uses is a second login on that database; otherwise the
    // setting NORIX_DATABASE chooses: "server" makes it an ODBC data source, anything else
    // (the default, "embedded") a database file of the embedded engine.
    void Open();
    // Closes the datasets and ends an own login (rolling back what was not committed); an
    // attached host connection is only detached.
    void Close();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }
    // Runs `work` as one Transaction (platform/data/Transaction.h): a transaction begun here is
    // committed here; inside one already open, `work` joins it and a failure undoes only `work`.
    void RunInTransaction(const std::function<void()>& work);

    // Savepoints, for work nested in a transaction already open (`name` a plain identifier).
    // RollbackToSavepoint undoes what came after the savepoint and keeps it; ReleaseSavepoint
    // forgets it, leaving its work to the transaction. Once a COMMIT or ROLLBACK has ended the
    // transaction that held it, both do nothing: its work is already final or gone.
    void Savepoint(const QString& name);
    void RollbackToSavepoint(const QString& name);
    void ReleaseSavepoint(const QString& name);

    void CloseDataSets();
    // Lets go of the results left half read on every database that such a result holds (the
    // embedded engine's; TDataSet::ReleaseRead): the program calls it whenever it waits for the
    // user, so that no window holds a database between the user's actions.
    static void ReleaseOpenReads();
    static bool OpenReadsHeld();   // whether ReleaseOpenReads() has anything to let go of
    int DataSetCount() const { return int(dataSets_.size()); }
    TDataSet* DataSets(int index) const { return dataSets_.at(std::size_t(index)); }

    std::function<void(TDatabase&)> BeforeConnect;
    std::function<void(TDatabase&)> AfterConnect;

    // Runs the statements of one apply of cached updates: a failure undoes what they wrote (and
    // no earlier work of the caller); release() keeps it.
    class ApplyScope {
    public:
        explicit ApplyScope(TDatabase& database);
        ~ApplyScope();
        void release();
        ApplyScope(const ApplyScope&) = delete;
        ApplyScope& operator=(const ApplyScope&) = delete;
    private:
        TDatabase& database_;
        bool done_ = false;
    };

    // For datasets: registers while they use this database, and the connection they run on
    // (connecting by itself first when needed).
    void attachDataSet(TDataSet* dataSet);
    void detachDataSet(TDataSet* dataSet);
    Connection& connection();

protected:
    // The parameter names a self-opened connection reads. The password goes only to the
    // database's login (the embedded engine has none) and is never logged.
    virtual QString serverNameParam() const { return QStringLiteral("SERVER NAME"); }
    virtual QString userNameParam() const { return QStringLiteral("USER NAME"); }
    virtual QString passwordParam() const { return QStringLiteral("PASSWORD"); }

private:
    void releaseConnection();
    // Before a transaction end that closes the connection's half-read results: let go of them.
    void releaseReadsOnConnection();

    QString databaseName_;
    Connection* connection_ = nullptr;           // the lent one or the own one
    std::shared_ptr<Connection> handle_;         // lent by the host
    std::unique_ptr<Connection> own_;            // opened by itself
    bool inTransaction_ = false;
    std::vector<TDataSet*> dataSets_;
};

// The connection object of the subsystems written against the other data-access library: the same
// connection with that library's parameter names "Database", "User_Name" and "Password".
class TFDConnection : public TDatabase {
    NORIX_CLASS(TFDConnection, TDatabase)
public:
    using TDatabase::TDatabase;
protected:
    QString serverNameParam() const override { return QStringLiteral("Database"); }
    QString userNameParam() const override { return QStringLiteral("User_Name"); }
    QString passwordParam() const override { return QStringLiteral("Password"); }
};

// Turns the engine's Oracle error into the platform's database error, keeping code and text.
template <class F> decltype(auto) fromServer(F&& work);

} // namespace db

#include "server/OracleTypes.h"
#include "core/Exceptions.h"

template <class F> decltype(auto) db::fromServer(F&& work)
{
    try {
        return work();
    } catch (const server::OracleError& e) {
        throw core::EDatabaseError(e.text(), e.code());
    }
}
