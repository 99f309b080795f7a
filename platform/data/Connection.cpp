/*
 * Opens database connections of either kind and runs single statements on them. Both statement
 * helpers go through run(), which prepares, binds and executes in that order and hands back the
 * executed cursor. The two factories pick the ODBC server or the embedded engine, one by a setting
 * and the other by the kind of handle.
 */
#include "platform/data/Connection.h"
#include "core/Settings.h"
#include "platform/odbc/ServerConnection.h"

#include <QFileInfo>

namespace db {

namespace {
std::unique_ptr<server::Cursor> run(Connection& connection, const QString& sql, const QVariantList& binds)
{
    auto cursor = connection.prepare(sql);
    const QStringList names = cursor->parameterNames();
    // Binds are matched by position: with two parameters and one bind, the second parameter gets
    // an invalid QVariant, and surplus binds are ignored.
    for (int i = 0; i < names.size(); ++i)
        cursor->bind(names.at(i), i < binds.size() ? binds.at(i) : QVariant());
    cursor->execute();
    return cursor;
}
} // namespace

void execute(Connection& connection, const QString& sql, const QVariantList& binds)
{
    run(connection, sql, binds);
}

QVariant selectValue(Connection& connection, const QString& sql, const QVariantList& binds)
{
    const auto cursor = run(connection, sql, binds);
    // A statement that is no query and a query without rows both give an invalid QVariant, so a
    // caller cannot tell them apart here.
    return cursor->isQuery() && cursor->next() ? cursor->value(0) : QVariant();
}

std::unique_ptr<Connection> openDatabase(const QString& serverName, const QString& user, const QString& password)
{
    if (core::InstallationSetting(QStringLiteral("NORIX_DATABASE")).trimmed().compare(
            QLatin1String("server"), Qt::CaseInsensitive) == 0) {
        // A login the parameters leave out comes from the installation's settings.
        if (!user.isEmpty())
            return odbc::connectServer(serverName, user, password);
        return odbc::connectServer(serverName, core::InstallationSetting(QStringLiteral("NORIX_DB_USER")),
                                   password.isEmpty() ? core::InstallationSetting(QStringLiteral("NORIX_DB_PASSWORD"))
                                                      : password);
    }
    if (serverName.isEmpty() || !QFileInfo::exists(serverName))
        throw server::OracleError(12154, QStringLiteral(
            "ORA-12154: TNS:could not resolve the connect identifier specified"));
    return embeddedConnection(user.isEmpty() ? server::Session::openFile(serverName)
                                             : server::Session::openFile(serverName, user));
}

std::unique_ptr<Connection> lentConnection(LentHandle kind, void* handle)
{
    if (kind == LentHandle::OdbcConnection)
        return odbc::borrowServer(handle);
    // The handle must point to a live server::Session, which stays the host's to end.
    return embeddedConnection(*static_cast<server::Session*>(handle));
}

} // namespace db
