#include "host/DemoDatabase.h"

#include "core/Settings.h"
#include "core/TDateTime.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "server/Users.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QResource>
#include <QStandardPaths>
#include <cmath>
#include <mutex>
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

namespace {

// The demo's scripts (`folders` in order), run on a fresh database, as an image kept in the cache
// folder. Their dates are counted back from the day they run, so the image is of one day.
// The digest of a folder's scripts, names and contents: read once per process, as both demo
// databases start from the demo's own scripts.
QByteArray scriptsDigest(const QString& folder)
{
    // Hosts started on threads of one process (the tests' several stations) ask together.
    static std::mutex mutex;
    static QHash<QString, QByteArray> digests;
    const std::lock_guard lock(mutex);
    if (const auto it = digests.constFind(folder); it != digests.constEnd())
        return *it;
    // It names a cache file, not a secret: the quick digest does. A script built into the program
    // is digested as it is stored there, compressed or not, which names its text as well.
    QCryptographicHash hash(QCryptographicHash::Md5);
    QDir scripts(folder);
    for (const QString& name : scripts.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const QString path = scripts.filePath(name);
        hash.addData(path.toUtf8() + '\0');
        const QResource stored(path);
        if (stored.isValid() && stored.data()) {
            hash.addData(QByteArray::number(int(stored.compressionAlgorithm())) + '\0');
            hash.addData(QByteArrayView(stored.data(), stored.size()));
        } else if (QFile file(path); file.open(QIODevice::ReadOnly)) {
            hash.addData(file.readAll());
        }
        hash.addData(QByteArrayView("\0", 1));
    }
    return digests[folder] = hash.result();
}

QByteArray demoImage(const QStringList& folders)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QString& folder : folders)
        hash.addData(scriptsDigest(folder));
    return cachedDemoImage(QStringLiteral("demo"), hash.result(), [&](server::Session& filling) {
        for (const QString& folder : folders)
            runScripts(filling, folder);
    });
}

} // namespace

QByteArray cachedDemoImage(const QString& name, const QByteArray& digest,
                           const std::function<void(server::Session&)>& fill)
{
    const QString day = QString::number(qint64(std::floor(core::Now().value)));
    const QString file = name + u'-' + QString::fromLatin1(digest.toHex().left(16)) + u'-' + day;
    return server::schema::cachedImage(file, [&] {
        const auto filling = server::Session::openMemory();
        fill(*filling);
        return filling->databaseImage();
    });
}

// A missing file becomes the demo's image whole: no commit waits for the disk, and no process
// ever sees a file half filled (two starting together both end with the one complete database).
// The demo's files are joined by links, so they keep a rollback journal from the start.
std::unique_ptr<server::Session> openDemoDatabase(const QString& path)
{
    const QString demo = QStringLiteral(":/demo");
    if (!QFileInfo::exists(path)) {
        // The NF-e text files the prints write go to a folder beside the new database.
        const QFileInfo file(path);
        const QString pasta = file.dir().filePath(file.completeBaseName() + QStringLiteral("-nfe"));
        QDir().mkpath(pasta);
        server::Session::createFile(path, demoImage({demo}), true,
                                    {{QStringLiteral("UPDATE \"NORIX_VEN.PARAMETROS\" SET PASTA_DESTINO_NFE = ?1 "
                                                     "WHERE UTILIZA_NFE = 1 AND PASTA_DESTINO_NFE IS NULL"),
                                      {pasta}}});
    }
    server::Session::Links links;
    if (core::InstallationSetting(QStringLiteral("NORIX_DBLINK_MASTER")).isEmpty()) {
        const QString master = demoMasterDatabase(path);
        if (!QFileInfo::exists(master))
            server::Session::createFile(master, demoImage({demo, QStringLiteral(":/demo_master")}), true);
        links.append({QStringLiteral("MASTER"), master});
    }
    return server::Session::openFile(path, QStringLiteral("NORIX_DEMO"), links);
}

DemoRolePassword::DemoRolePassword(server::Session& session, QString password)
    : session_(session), password_(std::move(password))
{
    server::addRolePassword(session_, password_);
}

DemoRolePassword::~DemoRolePassword()
{
    if (setting_)
        qunsetenv("NORIX_ROLE_PASSWORD");
    try {
        // Work a window left unconfirmed is not to be committed with the role.
        if (session_.inTransaction())
            session_.rollback();
        server::removeRolePassword(session_, password_);
    } catch (...) {
        // The run's password is gone with the process; its hash alone opens nothing.
    }
}

std::unique_ptr<DemoRolePassword> lendDemoRolePassword(server::Session& session)
{
    if (session.readOnly() || !core::InstallationSetting(QStringLiteral("NORIX_ROLE_PASSWORD")).isEmpty())
        return nullptr;
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    auto lent = std::make_unique<DemoRolePassword>(session, QString::fromLatin1(bytes.toHex()));
    qputenv("NORIX_ROLE_PASSWORD", bytes.toHex());
    lent->setting_ = true;
    return lent;
}

} // namespace host
