#pragma once
// The document manager opened on cargo manifests (MDF-e) of the database: nothing in the plug-ins
// calls its MDF-e entry, so the host stands in for the caller that would. It runs the manager as
// the plug-in's own start runs its windows (the global forms, DBSync on the session), puts the
// manifests into key list 16 and opens the manager on them.
#include <QList>
#include <QString>
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Runs the manager in this process on the host's `connection`; a picture of it goes to
// options.screenshot when set. Returns the process's exit code.
int runMDFeManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& manifestos, QTextStream& out, QTextStream& err);

} // namespace host
