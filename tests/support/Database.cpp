/*
 * Gives tests an in-memory session, query helpers that return rows as plain values, and a second
 * database on disk reached through a link. The fixture opens its session at the first call that
 * needs it and reuses it until the test ends, so statements of one test see each other's work.
 * LinkedDatabase writes through a session of its own, apart from the local one that attached the
 * link, which is why its exec commits.
 */
#include "tests/support/Database.h"

#include <sqlite3.h>
#include <stdexcept>

#include <QTemporaryDir>

namespace support {

std::unique_ptr<server::Session> freshDatabase(const QString& user)
{
    return server::Session::openMemory(user);
}

core::Owned<db::TDatabase> attachDataBase(server::Session& session)
{
    // The database is handed the session's address, so the session has to live as long as the
    // database is used.
    core::Owned<db::TDatabase> database(new db::TDatabase());
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(&session);
    return database;
}

QList<QVariantList> rowsOf(db::Connection& connection, const QString& sql, const QVariantList& binds)
{
    auto cursor = connection.prepare(sql);
    const QStringList names = cursor->parameterNames();
    // A name without a value is bound to an invalid QVariant and surplus values are ignored: names
    // A, B with binds {5} give A = 5 and B the invalid one.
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

QStringList rowsNaming(server::Session& session, const QString& column, const QVariant& key, const QString& parent)
{
    // Stored tables only: a view shows rows of its tables again, a session's own table holds none of
    // the others' rows.
    QStringList tables;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(session.handle(),
                           "SELECT m.name FROM main.sqlite_schema m, pragma_table_info(m.name) c "
                           "WHERE m.type = 'table' AND c.name = ?1 ORDER BY 1",
                           -1, &list, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(session.handle()));
    // SQLite compares c.name with the bound text case-sensitively, so the name is raised to the
    // upper case the schema is expected to use.
    const QByteArray name = column.toUpper().toUtf8();
    sqlite3_bind_text(list, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    QStringList out;
    for (const QString& table : tables) {
        if (table.compare(parent, Qt::CaseInsensitive) == 0)
            continue;
        // SQL takes no bind for a table or column name, so these two go into the text; the key is
        // bound.
        const qlonglong n =
            session.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :1").arg(table, column), {key}).toLongLong();
        if (n > 0)
            out << QStringLiteral("%1=%2").arg(table).arg(n);
    }
    return out;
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

// Members go in reverse order of declaration: the remote session closes first, then the folder is
// removed with its file. Defined here because Folder is incomplete in the header.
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
