#pragma once
// How to reach the PostgreSQL server that scripts/test-postgres started in a folder: the lines of
// its server.env, the ODBC settings among them put into this process's environment.
#include <QFile>
#include <QString>

namespace odbctest {

struct ServerSettings {
    QString unavailable;   // why there is no server; empty when there is one
    QString dsn, user, password, port;
};

inline ServerSettings serverSettingsIn(const QString& dir)
{
    ServerSettings s;
    QFile file(dir + QStringLiteral("/server.env"));
    if (!file.open(QIODevice::ReadOnly)) {
        s.unavailable = QStringLiteral("no test server: %1/server.env is missing (ctest starts it through "
                                       "scripts/test-postgres)").arg(dir);
        return s;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray name = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (name == "NORIX_TEST_PG_UNAVAILABLE")
            s.unavailable = value;
        else if (name == "ODBCSYSINI" || name == "ODBCINI")
            qputenv(name.constData(), value.toUtf8());
        else if (name == "NORIX_TEST_DSN")
            s.dsn = value;
        else if (name == "NORIX_TEST_PG_USER")
            s.user = value;
        else if (name == "NORIX_TEST_PG_PASSWORD")
            s.password = value;
        else if (name == "NORIX_TEST_PG_PORT")
            s.port = value;
    }
    if (s.unavailable.isEmpty() && s.dsn.isEmpty())
        s.unavailable = QStringLiteral("the test server's settings name no data source");
    return s;
}

} // namespace odbctest
