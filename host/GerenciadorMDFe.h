#pragma once
// The document manager opened on cargo manifests (MDF-e), loads or service invoices (NFS-e) of the
// database: nothing in the plug-ins calls these entries, so the host stands in for the callers
// that would. It runs the manager as
// the plug-in's own start runs its windows (the global forms, DBSync on the session), puts the
// documents into the key list their caller uses and opens the manager on them.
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
// The manager on loads (romaneios): their invoices, and a load's trip and manifests as it comes
// under the cursor.
int runLoadManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& romaneios, QTextStream& out, QTextStream& err);
int runNFSeManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& notas, QTextStream& out, QTextStream& err);
// The invoice layouts of companies without NF-e, with their designer: no menu of the plug-ins
// offers them, so the host does.
int runInvoiceLayouts(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                      QTextStream& err);

} // namespace host
