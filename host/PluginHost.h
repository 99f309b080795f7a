#pragma once
// The host stand-in: what the ERP host does with a plug-in. It opens the database session,
// leaves the hand-over rows for the plug-in, loads it and calls its exports in the host's order:
// DBSync, the module export, LibExit; then it unloads it.
#include <QString>
#include <QTextStream>
#include <memory>

namespace db { class Connection; }
namespace server { class Session; }

namespace host {

struct HostOptions {
    QString plugin = QStringLiteral("devplug");   // devplug or matplug
    QString database;                             // the database file of the embedded engine
    QString dataSource;                           // the company server's ODBC data source, when chosen
    int language = 1;
    int company = 1;
    bool modal = true;
    QString screenshot;                           // where the picture of the module window goes
};

// The module export of a plug-in ("ex_devolucao_nota_entrada" for devplug); empty for no plug-in
// of ours.
QString moduleExport(const QString& plugin);
// The plug-in's library beside the host's executable.
QString pluginPath(const QString& plugin);

// Whether the installation works on the company's server (NORIX_DATABASE=server) rather than on
// the embedded engine's database file.
bool serverChosen();
// The host's login on the company's server: the ODBC data source NORIX_SERVER_DSN (set in
// options.dataSource) with NORIX_DB_USER and NORIX_DB_PASSWORD, the system's role enabled with
// NORIX_ROLE_PASSWORD when that is set, as the ERP host prepares the session it lends.
std::unique_ptr<db::Connection> openCompanyServer(HostOptions& options);
// Prepares the session the host lends: its national-language settings and the company the user
// chose, as the plug-in's windows expect of an attached connection.
void prepareSession(db::Connection& connection, const HostOptions& options);

// The "*BDE*" rows of NORIX.NORIX_SESSION that the plug-in reads in DBSync, committed. The table
// is private to the connection the host lends. "SERVER NAME" is the database file, or the
// server's data source; "USER NAME" the session's user; "PASSWORD" the setting NORIX_DB_PASSWORD.
void writeHandOverRows(db::Connection& connection, const HostOptions& options);
// Replaces the permanent hand-over table of a database file written by an older run (where a
// failed start left the password) by the connection-private one, its old pages overwritten.
void forgetOldHandOverRows(server::Session& session);

// What the host does before DBSync: prepares its session (prepareSession) and leaves the
// hand-over rows there for the plug-in.
void leaveSessionToPlugin(db::Connection& connection, const HostOptions& options);

// Loads the plug-in and runs its exports against the host's `connection`, lent to it as an
// embedded session or an ODBC handle. When a picture is asked for, the
// module window is saved as a PNG as it first shows, and its caption and the picture's path are
// written to `out`; without a display the window is then closed. Returns the process's exit code;
// failures are written to `err`.
int runPlugin(db::Connection& connection, const HostOptions& options, QTextStream& out, QTextStream& err);

} // namespace host
