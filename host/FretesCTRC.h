#pragma once
// The road freight bills (TF_Fretes_CTRC) and the cargo manifests opened on the database, as the
// load invoice list and the bill list open them: the host stands in for them.
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

int runFreightBills(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                    QTextStream& err);

// The cargo manifests (TF_ManifestoCarga) of --company.
int runCargoManifests(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                      QTextStream& err);

} // namespace host
