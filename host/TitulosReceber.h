#pragma once
// The receivable titles list opened on the database: in the plug-ins only the goods-return
// assistant and the return's title details use it, without showing it, so the host stands in for a
// caller that shows it (norix-host --receivables).
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Shows the list modally in this process on the host's `connection`; a picture of it goes to
// options.screenshot when set. Returns the process's exit code.
int runReceivables(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                   QTextStream& err);
// The settlement of receivable titles (norix-host --settlement), which in the plug-ins only the
// goods-return assistant opens, in its return mode.
int runSettlement(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                  QTextStream& err);

// Shows the collection instruction window (one instruction to many open titles) as its own
// window, outside the goods-return assistant (norix-host --collection-instructions).
int runCollectionInstructions(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                              QTextStream& out, QTextStream& err);

} // namespace host
