#pragma once
// The printing by document model: no menu of the plug-ins offers it, so the host does.
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

int runDocumentModels(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                      QTextStream& err);

} // namespace host
