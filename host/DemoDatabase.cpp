#include "host/DemoDatabase.h"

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

void loadDemoRows(server::Session& session)
{
    QDir scripts(QStringLiteral(":/demo"));
    for (const QString& name : scripts.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(scripts.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the demo script " + name.toStdString());
        for (const QString& statement : server::schema::splitStatements(QString::fromUtf8(file.readAll())))
            session.execute(statement);
    }
    session.commit();
}

std::unique_ptr<server::Session> openDemoDatabase(const QString& path)
{
    const bool novo = !QFileInfo::exists(path);
    if (novo)
        QDir().mkpath(QFileInfo(path).absolutePath());
    auto session = server::Session::openFile(path);
    if (novo) {
        try {
            loadDemoRows(*session);
        } catch (...) {
            session.reset();
            QFile::remove(path);   // a half-filled demo database would be taken as done next time
            throw;
        }
    }
    return session;
}

} // namespace host
