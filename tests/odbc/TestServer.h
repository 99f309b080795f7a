#pragma once
// The PostgreSQL server that scripts/test-postgres started for this build (its folder's
// server.env), reached through the ODBC data source it configured. Each test logs in as a user of
// its own whose schema holds the test's tables, so tests run side by side; the user and its
// tables go when the test ends. Without a server the test skips, saying why.
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/odbc/ServerConnection.h"
#include "tests/odbc/ServerSettings.h"
#include "tests/support/Database.h"
#include "tests/support/Printers.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace odbctest {

inline ServerSettings serverSettings()
{
    return serverSettingsIn(qEnvironmentVariableIsSet("NORIX_TEST_PG_DIR") ? qEnvironmentVariable("NORIX_TEST_PG_DIR")
                                                                           : QStringLiteral(NORIX_TEST_PG_DIR));
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = serverSettings();
        if (!settings.unavailable.isEmpty())
            GTEST_SKIP() << "PostgreSQL is not available: " << settings.unavailable.toStdString();
        admin = odbc::connectServer(settings.dsn, settings.user, settings.password);
        const auto hex = [] {
            return QString::number(QRandomGenerator::system()->generate64(), 16);
        };
        user = QStringLiteral("t_") + hex();
        password = QStringLiteral("s") + hex();
        // The test's own login, its schema first in its search path as an Oracle user's is; DUAL
        // there makes "FROM DUAL" valid in both dialects.
        db::execute(*admin, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user, password));
        db::execute(*admin, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(user));
        db::execute(*admin, QStringLiteral("CREATE VIEW %1.dual AS SELECT CAST('X' AS VARCHAR(1)) AS dummy").arg(user));
        db::execute(*admin, QStringLiteral("GRANT SELECT ON %1.dual TO %1").arg(user));
        admin->commit();
        database.reset(new db::TDatabase());
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->Params.SetText(loginParams());
        database->SetHandle(std::shared_ptr<db::Connection>(login()));
    }

    void TearDown() override
    {
        database.reset();
        if (!admin)
            return;
        admin->rollback();
        db::execute(*admin, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(user));
        db::execute(*admin, QStringLiteral("DROP ROLE %1").arg(user));
        admin->commit();
    }

    // The parameter lines that lead a second connection to the test's login.
    QString loginParams() const
    {
        return QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\n").arg(settings.dsn, user, password);
    }
    std::unique_ptr<db::Connection> login() const { return odbc::connectServer(settings.dsn, user, password); }

    // What the server holds, read by the administrator's login: committed rows only.
    QList<QVariantList> committed(const QString& sql, const QVariantList& binds = {})
    {
        auto rows = support::rowsOf(*admin, sql, binds);
        admin->rollback();
        return rows;
    }
    QString table(const QString& name) const { return user + u'.' + name; }

    ServerSettings settings;
    std::unique_ptr<db::Connection> admin;
    QString user, password;
    core::TComponent owner{nullptr};
    core::Owned<db::TDatabase> database;
};

} // namespace odbctest
