#pragma once
// The host's demo database: the schema and a small data set (host/demo/*.sql), so that each
// module window shows real rows.
#include <QString>
#include <memory>

namespace server { class Session; }

namespace host {

// The default database file, under the user's data folder.
QString defaultDemoDatabase();

// Opens `path`; a file that does not exist yet is created with the schema and the demo rows.
std::unique_ptr<server::Session> openDemoDatabase(const QString& path);

// Runs the demo scripts on a session and commits.
void loadDemoRows(server::Session& session);

} // namespace host
