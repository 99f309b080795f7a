#pragma once
// The stand-alone outgoing invoice list opened on the database: nothing in the plug-ins shows it
// as a window of its own (the returns open one invoice through it), so the host stands in for the
// caller that would. It runs the list as the plug-in's own start runs its windows (the global
// forms, DBSync on the connection).
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Shows the list modally in this process on the host's `connection`; a picture of it goes to
// options.screenshot when set. Returns the process's exit code.
int runInvoiceList(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                   QTextStream& err);

} // namespace host
