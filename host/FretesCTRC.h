#pragma once
// The road freight bills (TF_Fretes_CTRC) opened on the database, as the load invoice list opens
// them: the host stands in for it.
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

int runFreightBills(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                    QTextStream& err);

} // namespace host
