#pragma once
// The one seam between the data classes and a database. `TDatabase`, `TQuery` and `TStoredProc`
// reach a database only through a Connection; two kinds stand behind it: the embedded engine
// (embeddedConnection below) and the company's server through an ODBC data source
// (platform/odbc/ServerConnection.h). Each keeps its dialect, types and errors to itself: what
// crosses is the statement contract of server::Cursor (binds by name, values as QVariant, rows
// through a RowSink) and server::OracleError with the server's code and "ORA-nnnnn" text.
//
// A connection is used by one thread at a time. Statements are sent as the system wrote them;
// the few statements a connection writes itself (savepoints, routine calls) are its own dialect's.
#include "server/Routines.h"
#include "server/Session.h"

#include <memory>
#include <optional>
#include <vector>

namespace db {

// A server routine's parameters as the database declares them.
struct RoutineSignature {
    std::optional<server::OracleType> returns;            // set for functions
    std::vector<server::RoutineParameter> parameters;      // in declaration order, names upper case
};

class Connection {
public:
    virtual ~Connection() = default;

    // A query, DML, DDL or an anonymous block, prepared as written. Failures raise
    // server::OracleError.
    virtual std::unique_ptr<server::Cursor> prepare(const QString& sql) = 0;

    // The declared parameters of `qualifiedName` ("SCHEMA.PACKAGE.ROUTINE" or "SCHEMA.ROUTINE"),
    // or nullopt when the database has no routine of that name.
    virtual std::optional<RoutineSignature> describeRoutine(const QString& qualifiedName) = 0;
    // The statement that calls `qualifiedName` with the binds `arguments` (names without the
    // colon) in order; `result`, when not empty, is the bind that receives a function's value.
    virtual QString callStatement(const QString& qualifiedName, const QStringList& arguments,
                                  const QString& result) const = 0;

    // As on Oracle, a transaction begins with the first statement and lasts until commit() or
    // rollback(); a failed statement undoes only its own work.
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Whether work may be pending (a COMMIT run inside a block is not always seen).
    virtual bool inTransaction() const = 0;
    // Savepoints of the current transaction, nested by name. Rolling back to one undoes the work
    // done since and keeps the savepoint; releasing one keeps the work. Both raise when the
    // savepoint is gone (a commit, or a rollback of the whole transaction, ends every savepoint).
    virtual void savepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;

    // A second login on the same database (its own transaction and session state), with `user`
    // and `password` where the database asks for them. Never logs the password.
    virtual std::unique_ptr<Connection> openSibling(const QString& user, const QString& password) const = 0;

    // The embedded engine's session behind this connection; nullptr for a server connection.
    virtual server::Session* embeddedSession() const { return nullptr; }
    // Whether a result left half read holds the database against other sessions' writes (and this
    // one's next write after theirs), as a file of the embedded engine is held; a server's is not.
    virtual bool openReadsHoldDatabase() const { return false; }
    // Whether a commit, or a rollback (to a savepoint too), closes the results left half read, as
    // a driver reading a server-side cursor in blocks may (ODBC's cursor commit and rollback
    // behaviour): the data classes then let go of them before, and read them again from where
    // they were.
    virtual bool commitEndsOpenReads() const { return false; }
    virtual bool rollbackEndsOpenReads() const { return false; }
};

// Runs `sql` with `binds` given in the order of its parameters' first appearance (as
// server::Session::execute does); selectValue answers the first column of the first row, or NULL.
void execute(Connection& connection, const QString& sql, const QVariantList& binds = {});
QVariant selectValue(Connection& connection, const QString& sql, const QVariantList& binds = {});

// The embedded engine on `session`, which the caller keeps alive and owns (the host's, a test's).
std::unique_ptr<Connection> embeddedConnection(server::Session& session);
// The embedded engine on a session of its own, ended (uncommitted work rolled back) with it.
std::unique_ptr<Connection> embeddedConnection(std::unique_ptr<server::Session> session);

// A login of its own on the database that `serverName` names. The setting NORIX_DATABASE chooses
// the kind: "server" makes `serverName` an ODBC data source of the company's server, logged in
// with `user` and `password` (without a user, NORIX_DB_USER and NORIX_DB_PASSWORD); anything else
// (the default, "embedded") a database file of the embedded engine, which has no logins. Raises
// ORA-12154 for a name that leads nowhere.
std::unique_ptr<Connection> openDatabase(const QString& serverName, const QString& user, const QString& password);

// A connection over the handle the host lends and keeps: the embedded engine's session, or an
// ODBC connection handle (SQLHDBC) on the company's server.
enum class LentHandle { EmbeddedSession, OdbcConnection };
std::unique_ptr<Connection> lentConnection(LentHandle kind, void* handle);

} // namespace db
