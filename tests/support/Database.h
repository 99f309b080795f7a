#pragma once
// A fresh embedded database for each test: the whole schema, no rows but the ones the test adds.
#include "core/TComponent.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <QList>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>

namespace support {

std::unique_ptr<server::Session> freshDatabase(const QString& user = QStringLiteral("NORIX_DEMO"));

// The alias "Data_Base" attached to the session, as DBSync attaches the host's connection: every
// query of the windows under test runs on it.
core::Owned<db::TDatabase> attachDataBase(server::Session& session);

// Rows of a query as lists of values, in select-list order; binds in the order of the statement's
// parameter names (first appearance).
QList<QVariantList> rowsOf(db::Connection& connection, const QString& sql, const QVariantList& binds = {});
QList<QVariantList> rowsOf(server::Session& session, const QString& sql, const QVariantList& binds = {});

// The rows of every stored table (but `parent` itself) whose column `column` holds `key`, as
// "SCHEMA.TABLE=count"; empty when no row names it. After a parent is deleted, what it left behind.
QStringList rowsNaming(server::Session& session, const QString& column, const QVariant& key,
                       const QString& parent = QString());

// A second database file with the whole schema, in a folder that goes with the object, reached
// from `local` through the database link `link`; session() is its own login there, for putting
// rows in and reading them back.
class LinkedDatabase {
public:
    explicit LinkedDatabase(server::Session& local, const QString& link = QStringLiteral("MASTER"));
    ~LinkedDatabase();
    server::Session& session() { return *remote_; }
    QString path() const;
    // Runs and commits at once, so the local session sees it.
    void exec(const QString& sql, const QVariantList& binds = {});

private:
    struct Folder;
    std::unique_ptr<Folder> folder_;
    std::unique_ptr<server::Session> remote_;
};

class DatabaseTest : public ::testing::Test {
protected:
    server::Session& session();
    // Binds go in order of the statement's parameter names (first appearance).
    void exec(const QString& sql, const QVariantList& binds = {});
    QVariant value(const QString& sql, const QVariantList& binds = {});
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace support
