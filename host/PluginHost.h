#pragma once
// The host stand-in: what the ERP host does with a plug-in. It opens the database session,
// leaves the hand-over rows for the plug-in, loads it and calls its exports in the host's order:
// DBSync, the module export, LibExit; then it unloads it.
#include <QString>
#include <QTextStream>

namespace server { class Session; }

namespace host {

struct HostOptions {
    QString plugin = QStringLiteral("devplug");   // devplug or matplug
    QString database;                             // the database file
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

// The "*BDE*" rows of NORIX.NORIX_SESSION that the plug-in reads in DBSync, committed. The table
// is private to the connection the host lends and lives in memory.
void writeHandOverRows(server::Session& session, const HostOptions& options);
// Replaces the permanent hand-over table of a database file written by an older run (where a
// failed start left the password) by the connection-private one, its old pages overwritten.
void forgetOldHandOverRows(server::Session& session);

// Prepares the session the host lends: its national-language settings and the company the user
// chose, as the plug-in's windows expect of an attached connection.
void prepareSession(server::Session& session, const HostOptions& options);

// Loads the plug-in and runs its exports against `session`. When a picture is asked for, the
// module window is saved as a PNG as it first shows, and its caption and the picture's path are
// written to `out`; without a display the window is then closed. Returns the process's exit code;
// failures are written to `err`.
int runPlugin(server::Session& session, const HostOptions& options, QTextStream& out, QTextStream& err);

} // namespace host
