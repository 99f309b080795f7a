#include "host/DemoDatabase.h"

#include "platform/core/Settings.h"
#include "server/Schema.h"
#include "server/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace host {

QString defaultDemoDatabase()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("norix/norix-demo.db"));
}

namespace {

void runScripts(server::Session& session, const QString& folder)
{
    QDir scripts(folder);
    for (const QString& name : scripts.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(scripts.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the demo script " + name.toStdString());
        for (const QString& statement : server::schema::splitStatements(QString::fromUtf8(file.readAll())))
            session.execute(statement);
    }
    session.commit();
}

// Opens `path`, created with the rows `load` writes when it does not exist yet.
std::unique_ptr<server::Session> openOrCreate(const QString& path, void (*load)(server::Session&))
{
    const bool novo = !QFileInfo::exists(path);
    if (novo)
        QDir().mkpath(QFileInfo(path).absolutePath());
    auto session = server::Session::openFile(path);
    if (novo) {
        try {
            load(*session);
        } catch (...) {
            session.reset();
            QFile::remove(path);   // a half-filled demo database would be taken as done next time
            throw;
        }
    }
    return session;
}

} // namespace

void loadDemoRows(server::Session& session)
{
    runScripts(session, QStringLiteral(":/demo"));
}

void loadDemoMasterRows(server::Session& session)
{
    loadDemoRows(session);
    runScripts(session, QStringLiteral(":/demo_master"));
}

QString demoMasterDatabase(const QString& path)
{
    const QFileInfo file(path);
    return file.dir().filePath(file.completeBaseName() + QStringLiteral("-master.") + file.suffix());
}

std::unique_ptr<server::Session> openDemoDatabase(const QString& path)
{
    auto session = openOrCreate(path, loadDemoRows);
    if (core::InstallationSetting(QStringLiteral("NORIX_DBLINK_MASTER")).isEmpty()) {
        const QString master = demoMasterDatabase(path);
        openOrCreate(master, loadDemoMasterRows);
        session->attachLink(QStringLiteral("MASTER"), master);
    }
    return session;
}

} // namespace host
