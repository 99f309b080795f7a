#pragma once
// The invoices of one load (TF_Nota_Faturada) opened on the database: the load invoicing window
// that opens them is not part of the system, so the host stands in for it and supplies the load.
#include <QTextStream>
#include <QVariant>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// Shows the list modally on the load `romaneio`; `bloqueiaAdicao` is the opening window's flag
// that keeps meat packers from adding invoices. Returns the process's exit code.
int runLoadInvoiceList(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                       const QVariant& romaneio, bool bloqueiaAdicao, QTextStream& out, QTextStream& err);

} // namespace host
