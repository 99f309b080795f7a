#include "platform/data/Connection.h"
#include "platform/core/Settings.h"
#include "platform/odbc/ServerConnection.h"

#include <QFileInfo>

namespace db {

std::unique_ptr<Connection> openDatabase(const QString& serverName, const QString& user, const QString& password)
{
    if (core::InstallationSetting(QStringLiteral("NORIX_DATABASE")).trimmed().compare(
            QLatin1String("server"), Qt::CaseInsensitive) == 0)
        return odbc::connectServer(serverName, user, password);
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
    return embeddedConnection(*static_cast<server::Session*>(handle));
}

} // namespace db
