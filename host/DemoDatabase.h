#pragma once
// The host's demo database: the schema and a small data set (host/demo/*.sql), so that each
// module window shows real rows.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace server { class Session; }

namespace host {

// The default database file, under the user's data folder.
QString defaultDemoDatabase();

// Opens `path`; a file that does not exist yet is created with the schema and the demo rows, its
// NF-e text files going to the folder "x/demo-nfe" beside "x/demo.db".
// Unless the setting NORIX_DBLINK_MASTER names the master database of the orders, the session
// reaches the demo's own through the link MASTER: the file demoMasterDatabase(path), created
// with the master's demo rows when missing.
std::unique_ptr<server::Session> openDemoDatabase(const QString& path);
QString demoMasterDatabase(const QString& path);   // "x/demo.db" -> "x/demo-master.db"

// The role password of a demo run, when the installation sets none: a random one for this run in
// the setting NORIX_ROLE_PASSWORD, so that second connections (the REST connector, the webhooks)
// can take the role; the database keeps only its salted hash, beside those of the other runs on it,
// which stay valid. When the run ends the setting goes and its password opens the role no more.
// None when the setting is set or the database is read-only.
class DemoRolePassword {
public:
    // Lends `password` while it lives (the setting is left to lendDemoRolePassword).
    DemoRolePassword(server::Session& session, QString password);
    ~DemoRolePassword();
    DemoRolePassword(const DemoRolePassword&) = delete;
    DemoRolePassword& operator=(const DemoRolePassword&) = delete;
private:
    friend std::unique_ptr<DemoRolePassword> lendDemoRolePassword(server::Session& session);
    server::Session& session_;
    QString password_;
    bool setting_ = false;   // the setting holds it
};
std::unique_ptr<DemoRolePassword> lendDemoRolePassword(server::Session& session);

// A database made by `fill` on a fresh schema, as an image kept in the cache folder under `name`
// and the digest of what fills it. Demo rows count their dates back from the day they are made,
// so the image is of one day.
QByteArray cachedDemoImage(const QString& name, const QByteArray& digest,
                           const std::function<void(server::Session&)>& fill);

// Runs the demo scripts on a session and commits.
void loadDemoRows(server::Session& session);
// The same, then the master database's own rows (the orders reached through the link MASTER).
void loadDemoMasterRows(server::Session& session);

} // namespace host
