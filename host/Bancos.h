#pragma once
// The bank registry opened on the database: in the plug-ins the payment modality window opens it
// from its "Cadastrar Bancos" buttons, so the host stands in for that caller.
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Shows the bank list modally in this process on the host's `connection`; a picture of it goes to
// options.screenshot when set. Returns the process's exit code.
int runBanks(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
             QTextStream& err);

} // namespace host
