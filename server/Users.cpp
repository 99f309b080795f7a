#include "server/Users.h"

#include "core/Settings.h"
#include "server/Engine.h"
#include "server/sql/Tokenizer.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace server {

namespace {

constexpr const char* RoleName = "NORIX_USER";
constexpr const char* DemoUser = "NORIX_DEMO";

struct Statement {
    Engine& engine;
    sqlite3_stmt* stmt;
    Statement(Engine& e, const char* text) : engine(e), stmt(e.prepareSqlite(QString::fromLatin1(text))) {}
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& bind(int i, const QVariant& v) { bindValue(stmt, i, v); return *this; }
    bool step() { return engine.step(stmt); }
    QVariant value(int i) const { return columnValue(stmt, i); }
};

QByteArray passwordHash(const QByteArray& salt, const QString& password)
{
    return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), n / 4);
    return bytes;
}

int addUser(Engine& engine, const QString& name, int type, const QVariant& password)
{
    Statement insert(engine, "INSERT INTO \"SYS.USER$\" (\"USER#\", NAME, \"TYPE#\", PASSWORD) "
                             "SELECT COALESCE(MAX(\"USER#\"), 0) + 1, ?1, ?2, ?3 FROM \"SYS.USER$\" "
                             "RETURNING \"USER#\"");
    insert.bind(1, name).bind(2, type).bind(3, password);
    insert.step();
    const int id = insert.value(0).toInt();
    while (insert.step()) {}
    return id;
}

void grantRole(Engine& engine, int userId)
{
    Statement grant(engine, "INSERT INTO \"SYS.SYSAUTH$\" (\"GRANTEE#\", \"PRIVILEGE#\") "
                            "SELECT ?1, \"USER#\" FROM \"SYS.USER$\" WHERE NAME = ?2");
    grant.bind(1, userId).bind(2, QString::fromLatin1(RoleName));
    while (grant.step()) {}
}

void addInstallationUsers(Engine& engine)
{
    const QString setting = core::InstallationSetting(QStringLiteral("NORIX_ROLE_PASSWORD"));
    const QByteArray salt = randomBytes(16).toHex();
    // Without the setting the stored hash is of random bytes, which no typed password matches.
    const QString password = setting.isEmpty() ? QString::fromLatin1(randomBytes(32).toHex())
                                               : setting;
    addUser(engine, QString::fromLatin1(RoleName), 0, QString::fromLatin1(salt + '$' + passwordHash(salt, password)));
    grantRole(engine, addUser(engine, QString::fromLatin1(DemoUser), 1, QVariant()));
}

// The role's passwords as stored: salted hashes separated by spaces, the installation's first.
QStringList rolePasswords(Engine& engine)
{
    Statement find(engine, "SELECT PASSWORD FROM \"SYS.USER$\" WHERE NAME = ?1 AND \"TYPE#\" = 0");
    find.bind(1, QString::fromLatin1(RoleName));
    const QString stored = find.step() ? find.value(0).toString() : QString();
    while (find.step()) {}
    return stored.split(u' ', Qt::SkipEmptyParts);
}

bool opens(const QString& entry, const QString& password)
{
    const QByteArray salt = entry.section(u'$', 0, 0).toLatin1();
    return !password.isEmpty() && passwordHash(salt, password) == entry.section(u'$', 1).toLatin1();
}

// Changes the role's passwords in one transaction that holds the write lock from its start.
void changeRolePasswords(Session& session, const std::function<void(QStringList&)>& change)
{
    Engine& engine = session.engine();
    try {
        engine.takeWriteLock();
        QStringList entries = rolePasswords(engine);
        change(entries);
        Statement update(engine, "UPDATE \"SYS.USER$\" SET PASSWORD = ?1 WHERE NAME = ?2 AND \"TYPE#\" = 0");
        update.bind(1, entries.join(u' ')).bind(2, QString::fromLatin1(RoleName));
        while (update.step()) {}
        session.commit();
    } catch (...) {
        session.rollback();
        throw;
    }
}

// Runs ended without taking their password back (a killed one) leave a hash no one knows: beyond
// this many lent passwords the oldest go.
constexpr qsizetype MaxLentPasswords = 32;

} // namespace

void installUsers(Session& session)
{
    Engine& engine = session.engine();
    engine.execSqlite("CREATE TABLE \"SYS.USER$\" (\"USER#\" INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE, "
                      "\"TYPE#\" INTEGER NOT NULL, PASSWORD TEXT);"
                      "CREATE TABLE \"SYS.SYSAUTH$\" (\"GRANTEE#\" INTEGER NOT NULL, \"PRIVILEGE#\" INTEGER NOT NULL)");
    addInstallationUsers(engine);
}

void replaceUsers(Session& session, bool installation)
{
    Engine& engine = session.engine();
    engine.execSqlite("DELETE FROM \"SYS.SYSAUTH$\"; DELETE FROM \"SYS.USER$\"");
    if (installation)
        addInstallationUsers(engine);
}

void addRolePassword(Session& session, const QString& password)
{
    changeRolePasswords(session, [&](QStringList& entries) {
        const QByteArray salt = randomBytes(16).toHex();
        entries << QString::fromLatin1(salt + '$' + passwordHash(salt, password));
        while (entries.size() > MaxLentPasswords + 1)
            entries.removeAt(1);   // the installation's own stays first
    });
}

void removeRolePassword(Session& session, const QString& password)
{
    changeRolePasswords(session, [&](QStringList& entries) {
        // The installation's own password stays whatever it is.
        for (qsizetype i = entries.size() - 1; i >= 1; --i)
            if (opens(entries[i], password))
                entries.removeAt(i);
    });
}

int userIdOf(Session& session, const QString& user)
{
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(session.handle(), "SELECT \"USER#\" FROM \"SYS.USER$\" WHERE NAME = ?1 AND \"TYPE#\" = 1",
                           -1, &probe, nullptr) != SQLITE_OK) {
        sqlite3_finalize(probe);
        return 0;   // a database without the dictionary (the schema image being built)
    }
    bindValue(probe, 1, user);
    const bool found = sqlite3_step(probe) == SQLITE_ROW;
    const int id = found ? sqlite3_column_int(probe, 0) : 0;
    sqlite3_finalize(probe);
    if (found)
        return id;
    // A login the dictionary does not list still needs a number of its own, the same in every
    // session, and opening a session must write nothing (another session may hold the write lock).
    return 100000 + int(qHash(user, 0) % 900000);
}

void enableRole(Session& session, const QString& statement)
{
    const auto tokens = sql::tokenize(statement);
    // SET ROLE name [IDENTIFIED BY password]
    if (tokens.size() < 4 || !tokens[0].isWord("SET") || !tokens[1].isWord("ROLE"))
        throw OracleError(900, QStringLiteral("ORA-00900: invalid SQL statement"));
    const QString role = tokens[2].kind == sql::TokenKind::QuotedIdentifier ? tokens[2].value
                                                                            : tokens[2].value.toUpper();
    QString password;
    if (tokens.size() > 5 && tokens[3].isWord("IDENTIFIED") && tokens[4].isWord("BY")) {
        // The password as typed: its case counts, whatever tokens it happens to look like.
        password = statement.mid(tokens[5].offset).trimmed();
        if (password.endsWith(u';'))
            password.chop(1);
        password = password.trimmed();
        if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"'))
            password = password.mid(1, password.size() - 2);
    }
    Engine& engine = session.engine();
    // Every login of the installation holds the system's role; what counts is its password.
    Statement find(engine, "SELECT PASSWORD FROM \"SYS.USER$\" WHERE NAME = ?1 AND \"TYPE#\" = 0");
    find.bind(1, role);
    if (!find.step())
        throw OracleError(1919, QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
    const QStringList stored = find.value(0).toString().split(u' ', Qt::SkipEmptyParts);
    while (find.step()) {}
    if (!stored.isEmpty() && std::none_of(stored.begin(), stored.end(), [&](const QString& e) { return opens(e, password); }))
        throw OracleError(1979, QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
}

} // namespace server
