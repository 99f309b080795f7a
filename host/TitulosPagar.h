#pragma once
// The payable titles list opened on the database: in the plug-ins only the goods-return assistant
// uses it, without showing it, so the host stands in for a caller that shows it. It runs the list
// as the plug-in's own start runs its windows (the global forms, DBSync on the session).
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Shows the list modally in this process on the host's `connection`; a picture of it goes to
// options.screenshot when set. Returns the process's exit code.
int runPayables(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                QTextStream& err);

} // namespace host
