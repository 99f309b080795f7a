#include "tests/support/Database.h"

#include <QTemporaryDir>

namespace support {

std::unique_ptr<server::Session> freshDatabase(const QString& user)
{
    return server::Session::openMemory(user);
}

core::Owned<db::TDatabase> attachDataBase(server::Session& session)
{
    core::Owned<db::TDatabase> database(new db::TDatabase());
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(&session);
    return database;
}

QList<QVariantList> rowsOf(db::Connection& connection, const QString& sql, const QVariantList& binds)
{
    auto cursor = connection.prepare(sql);
    const QStringList names = cursor->parameterNames();
    for (int i = 0; i < names.size(); ++i)
        cursor->bind(names.at(i), i < binds.size() ? binds.at(i) : QVariant());
    cursor->execute();
    QList<QVariantList> out;
    while (cursor->next()) {
        QVariantList row;
        for (int c = 0; c < cursor->columnCount(); ++c)
            row << cursor->value(c);
        out << row;
    }
    return out;
}

QList<QVariantList> rowsOf(server::Session& session, const QString& sql, const QVariantList& binds)
{
    return rowsOf(*db::embeddedConnection(session), sql, binds);
}

struct LinkedDatabase::Folder {
    QTemporaryDir dir;
};

LinkedDatabase::LinkedDatabase(server::Session& local, const QString& link) : folder_(std::make_unique<Folder>())
{
    // Made first, let go while the link is attached (which puts the file in the rollback-journal
    // mode that links need and only a file's sole user can set), then opened again.
    server::Session::openFile(path());
    local.attachLink(link, path());
    remote_ = server::Session::openFile(path());
}

LinkedDatabase::~LinkedDatabase() = default;

QString LinkedDatabase::path() const
{
    return folder_->dir.filePath(QStringLiteral("master.db"));
}

void LinkedDatabase::exec(const QString& sql, const QVariantList& binds)
{
    remote_->execute(sql, binds);
    remote_->commit();
}

server::Session& DatabaseTest::session()
{
    if (!session_)
        session_ = freshDatabase();
    return *session_;
}

void DatabaseTest::exec(const QString& sql, const QVariantList& binds)
{
    session().execute(sql, binds);
}

QVariant DatabaseTest::value(const QString& sql, const QVariantList& binds)
{
    return session().selectValue(sql, binds);
}

QList<QVariantList> DatabaseTest::rows(const QString& sql, const QVariantList& binds)
{
    return rowsOf(session(), sql, binds);
}

} // namespace support
