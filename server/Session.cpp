#include "server/Session.h"

#include "core/Settings.h"
#include "core/TDateTime.h"
#include "server/Connections.h"
#include "server/Engine.h"
#include "server/Users.h"
#include "server/Routines.h"
#include "server/Schema.h"
#include "server/StatementRow.h"
#include "server/functions/OracleFunctions.h"
#include "server/plsql/Interpreter.h"
#include "server/sql/InternalFunctions.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <unordered_map>

namespace server {

namespace {

// In-memory databases live in SQLite's memory VFS under a process-unique name, so that a sibling
// session can open the same database.
QString newMemoryName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("/norix-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

QString normalBindName(const QString& name)
{
    // Most names come written as they are kept: those are shared, not copied.
    bool normal = !name.startsWith(u':');
    for (qsizetype i = 0; normal && i < name.size(); ++i)
        normal = name[i].unicode() < 128 && !(name[i] >= u'a' && name[i] <= u'z');
    if (normal)
        return name;
    QString n = name.startsWith(u':') ? name.mid(1) : name;
    return n.toUpper();
}

// Whether `name` is the bind `normal` (as normalBindName gives it) in another case of ASCII
// letters: a program writes ":Chave" where the statement's list holds "CHAVE". Anything else is
// for normalBindName to decide.
bool sameBindName(const QString& normal, const QString& name)
{
    const qsizetype n = normal.size();
    if (name.size() != n)
        return false;
    const char16_t* a = reinterpret_cast<const char16_t*>(normal.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(name.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = b[i];
        if (a[i] != (x >= u'a' && x <= u'z' ? char16_t(x - 32) : x))
            return false;
    }
    return true;
}

[[noreturn]] void notAllBound()
{
    throw OracleError(1008, QStringLiteral("ORA-01008: not all variables bound"));
}

constexpr int MemoryBusyTimeoutMs = 50;     // every session of a memory database is in this process

// How long a statement waits for a database file another program holds before ORA-00054: the
// installation's NORIX_BUSY_TIMEOUT_MS, 5 seconds when not set.
int fileBusyTimeoutMs()
{
    bool ok = false;
    const int ms = core::InstallationSetting(QStringLiteral("NORIX_BUSY_TIMEOUT_MS")).trimmed().toInt(&ok);
    return ok && ms >= 0 ? ms : 5000;
}

// With a rollback journal a reader waits for a writer's commit and a commit for the readers, and
// a commit across linked files takes several syncs: under a few busy writers a statement can wait
// longer than a write-ahead file's would.
int linkedFileBusyTimeoutMs() { return 2 * fileBusyTimeoutMs(); }

} // namespace

struct Session::Private {
    std::unique_ptr<Connection> connection;
    sqlite3* db = nullptr;     // connection->db
    QString user;
    int userId = 0;
    double clockOffsetDays = 0;
    QHash<QString, QVariant> packageState;
    std::unique_ptr<Engine> engine;
    // Cursors of the texts read by selectValue, kept prepared between calls: a stand-in function
    // called for every row of a query would otherwise prepare its statement each time. A cursor
    // is taken out while it runs, so a call nested in its own statement prepares another; one
    // whose text now means another statement (DDL since) is not taken again.
    struct IdleCursor {
        std::shared_ptr<const void> statement;
        std::unique_ptr<Cursor> cursor;
    };
    static constexpr qsizetype MaxIdleCursors = 64;
    std::unordered_map<QString, IdleCursor> idleCursors;
};

// ---- cursors --------------------------------------------------------------------------------

void RowSink::row(const StatementRow& row, int columnCount)
{
    for (int i = 0; i < columnCount; ++i)
        row.read(i, *this);
    endRow();
}

int Cursor::fetch(RowSink& sink, int maxRows)
{
    int rows = 0;
    for (; rows < maxRows && next(); ++rows) {
        for (int i = 0, n = columnCount(); i < n; ++i)
            sink.value(i, value(i));
        sink.endRow();
    }
    return rows;
}

namespace {

class SqlCursor final : public Cursor {
public:
    SqlCursor(Session& session, std::shared_ptr<const sql::Translation> translation, const QString& text,
              const BlockVariables& variables)
        : session_(session), engine_(session.engine()), pool_(engine_.statementPool()), t_(std::move(translation)), untyped_(t_),
          text_(t_->typedBinds.isEmpty() ? QString() : text), link_(engine_.currentLink()), variables_(variables),
          values_(size_t(t_->parameters.size())), bound_(size_t(t_->parameters.size()), false)
    {
        if (t_->kind == sql::StatementKind::SetRole)
            roleStatement_ = text;   // the translation keeps no password; the cursor needs it once
        if (t_->kind == sql::StatementKind::Query)
            columns_ = t_->columns;
    }
    ~SqlCursor() override { finalize(); }

    QStringList parameterNames() const override { return t_->parameters; }
    void bind(const QString& name, const QVariant& value, BindDirection, OracleType type) override
    {
        const qsizetype k = placeOf(name);
        if (k < 0)
            return;   // a name the statement does not have is never read
        // A date handed over as its day number is bound whole, not as a number of 15 digits: a
        // time of day read from a row must find that row again.
        if (type == OracleType::Date && value.typeId() == QMetaType::Double)
            values_[size_t(k)] = QVariant::fromValue(core::TDateTime(value.toDouble()));
        else
            values_[size_t(k)] = value;
        bound_[size_t(k)] = true;
    }
    void clearBindings() override
    {
        std::fill(values_.begin(), values_.end(), QVariant());
        std::fill(bound_.begin(), bound_.end(), false);
    }

    void execute() override
    {
        resetQuery();
        rows_ = 0;
        for (const bool bound : bound_)
            if (!bound)
                notAllBound();
        if (!untyped_->typedBinds.isEmpty())
            takeTranslationForBoundTypes();
        using K = sql::StatementKind;
        switch (t_->kind) {
        case K::Commit: engine_.commit(); return;
        case K::Rollback: engine_.rollback(); return;
        case K::SetRole: enableRole(session_, roleStatement_); return;
        case K::Ddl:
            engine_.runDdl([&] { runAll(/*keep=*/false); }, t_->changesSequencesOnly);
            finalize();
            return;
        case K::LockTable:
            engine_.takeWriteLock();
            runAll(true);
            return;
        case K::Query:
            if (t_->takesWriteLock)
                engine_.takeWriteLock();
            startQuery();
            return;
        case K::Insert:
        case K::Update:
        case K::Delete:
        case K::Merge:
            // A key list written outside a transaction opens none: an open transaction would keep
            // the shared database's read lock and hold up other sessions' commits.
            if (!session_.inTransaction() && onlySessionPrivate())
                runWriting();
            else if (t_->writesOneRowWhole && t_->sqlite.size() == 1)
                engine_.runWholeWrite([&] { runWriting(); });
            else
                engine_.runWrite([&] { runWriting(); });
            return;
        default:
            runAll(true);
            return;
        }
    }

    bool next() override
    {
        if (!active_)
            return false;
        sqlite3_stmt* q = stmts_.back();
        bool row = false;
        try {
            row = engine_.step(q, sql::StatementKind::Query);
        } catch (...) {
            active_ = false;
            throw;
        }
        if (!row) {
            // Release the read lock at once: another session may be waiting to commit.
            active_ = false;
            sqlite3_reset(q);
        }
        return row;
    }

    int columnCount() const override { return int(columns_.size()); }
    const ColumnInfo& column(int index) const override { return columns_.at(size_t(index)); }
    QVariant value(int index) const override
    {
        return columnValue(stmts_.back(), index, columns_.at(size_t(index)).type);
    }
    int fetch(RowSink& sink, int maxRows) override
    {
        const int count = int(columns_.size());
        int rows = 0;
        for (; rows < maxRows && next(); ++rows)
            sink.row(StatementRow(stmts_.back(), columns_.data()), count);
        return rows;
    }
    long long rowsAffected() const override { return rows_; }
    QVariant outValue(const QString&) const override { return QVariant(); }
    bool isQuery() const override { return t_->kind == sql::StatementKind::Query; }

private:
    // The place of a bind's name among the statement's parameters, or -1.
    qsizetype placeOf(const QString& name)
    {
        const QStringList& names = untyped_->parameters;
        if (nextPlace_ >= names.size())
            nextPlace_ = 0;   // the next execution binds them in the same order again
        if (nextPlace_ < names.size() && sameBindName(names[nextPlace_], name))
            return nextPlace_++;
        qsizetype k = names.indexOf(name);
        if (k < 0) {
            const QString normal = normalBindName(name);
            if (normal != name)
                k = names.indexOf(normal);
        }
        nextPlace_ = k + 1;
        return k;
    }

    const QVariant& valueOf(const QString& name) const
    {
        static const QVariant none;
        const qsizetype k = untyped_->parameters.indexOf(name);
        return k < 0 ? none : values_[size_t(k)];
    }

    // Text compared with a bind converts to the bound value's type when that is a number or a date.
    void takeTranslationForBoundTypes()
    {
        sql::BindTypes types;
        for (const QString& name : untyped_->typedBinds) {
            const QVariant& value = valueOf(name);
            if (!value.isValid() || value.isNull())
                continue;
            const int id = value.typeId();
            if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == qMetaTypeId<core::TDateTime>())
                types.insert(name, OracleType::Date);
            else if (id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::Long || id == QMetaType::LongLong
                     || id == QMetaType::ULong || id == QMetaType::ULongLong || id == QMetaType::Short
                     || id == QMetaType::UShort || id == QMetaType::Double || id == QMetaType::Float
                     || id == QMetaType::Bool)
                types.insert(name, OracleType::Number);
        }
        auto wanted = types.isEmpty() ? untyped_ : engine_.translator().translate(text_, types, link_, variables_);
        if (wanted != t_) {
            finalize();
            t_ = std::move(wanted);
        }
    }

    bool onlySessionPrivate()
    {
        for (int i = 0; i < t_->sqlite.size(); ++i) {
            ensurePrepared(i);
            if (writesMain_[size_t(i)])
                return false;
        }
        return true;
    }

    sqlite3_stmt* ensurePrepared(int i)
    {
        if (stmts_.size() <= size_t(i)) {
            stmts_.resize(size_t(i) + 1, nullptr);
            writesMain_.resize(size_t(i) + 1, true);
        }
        if (!stmts_[size_t(i)]) {
            bool writesMain = true;
            sqlite3_stmt* stmt = pooled() ? engine_.takePooled(t_->sqlite.at(i), &writesMain) : nullptr;
            stmts_[size_t(i)] = stmt ? stmt : engine_.prepareSqlite(t_->sqlite.at(i), &writesMain);
            writesMain_[size_t(i)] = writesMain;
            if (parameterPlaces_.size() <= size_t(i))
                parameterPlaces_.resize(size_t(i) + 1);
            parameterPlaces_[size_t(i)] = parameterPlaces(stmts_[size_t(i)]);
        }
        return stmts_[size_t(i)];
    }

    // The statement, reset and bound to the cursor's values.
    sqlite3_stmt* prepared(int i)
    {
        sqlite3_stmt* stmt = ensurePrepared(i);
        sqlite3_reset(stmt);
        bindPlaces(stmt, parameterPlaces_[size_t(i)]);
        return stmt;
    }

    // For each SQLite parameter of `stmt`, its place in the translation's parameters (-1: none),
    // worked out once per prepared statement rather than at every execution.
    std::vector<int> parameterPlaces(sqlite3_stmt* stmt) const
    {
        std::vector<int> places(size_t(sqlite3_bind_parameter_count(stmt)));
        for (size_t p = 0; p < places.size(); ++p) {
            const char* raw = sqlite3_bind_parameter_name(stmt, int(p) + 1);
            places[p] = raw ? int(t_->sqliteParameters.indexOf(QString::fromUtf8(raw))) : -1;
        }
        return places;
    }

    void bindPlaces(sqlite3_stmt* stmt, const std::vector<int>& places)
    {
        for (size_t p = 0; p < places.size(); ++p) {
            const int k = places[p];
            bindValue(stmt, int(p) + 1, k < 0 ? QVariant() : t_ == untyped_ ? values_[size_t(k)] : valueOf(t_->parameters.at(k)));
        }
    }

    void bindAll(sqlite3_stmt* stmt) { bindPlaces(stmt, parameterPlaces(stmt)); }

    // Oracle checks unique keys when a statement ends: an UPDATE that SQLite refuses for a key it
    // moved row by row is written again whole.
    void runWriting()
    {
        try {
            runAll(true);
        } catch (const OracleError& e) {
            if (e.code() != 1 || !t_->keysAtEnd)
                throw;
            rows_ = engine_.updateCheckingKeysAtEnd(*t_->keysAtEnd, [this](sqlite3_stmt* s) { bindAll(s); });
        }
    }

    // Runs every SQLite statement of the translation to its end; `keep` keeps them prepared.
    void runAll(bool keep)
    {
        for (int i = 0; i < t_->sqlite.size(); ++i) {
            sqlite3_stmt* stmt = prepared(i);
            while (engine_.step(stmt, t_->kind)) {}
            rows_ += sqlite3_changes64(session_.handle());
            sqlite3_reset(stmt);
            if (!keep) {
                sqlite3_finalize(stmt);
                stmts_[size_t(i)] = nullptr;
            }
        }
    }

    void startQuery()
    {
        const int last = int(t_->sqlite.size()) - 1;
        for (int i = 0; i < last; ++i) {
            sqlite3_stmt* stmt = prepared(i);
            while (engine_.step(stmt, t_->kind)) {}
            sqlite3_reset(stmt);
        }
        sqlite3_stmt* q = prepared(last);
        if (columns_.empty()) {
            for (int c = 0; c < sqlite3_column_count(q); ++c) {
                ColumnInfo info;
                info.name = QString::fromUtf8(sqlite3_column_name(q, c));
                columns_.push_back(info);
            }
        }
        active_ = true;
    }

    void resetQuery()
    {
        if (active_ && !stmts_.empty() && stmts_.back())
            sqlite3_reset(stmts_.back());
        active_ = false;
    }

    // Only queries and row changes go back to the pool: DDL runs once, and no text that may carry
    // a password is kept.
    bool pooled() const
    {
        using K = sql::StatementKind;
        return t_->kind == K::Query || t_->kind == K::Insert || t_->kind == K::Update || t_->kind == K::Delete
               || t_->kind == K::Merge;
    }

    void finalize()
    {
        for (size_t i = 0; i < stmts_.size(); ++i) {
            if (!stmts_[i])
                continue;
            if (pooled())
                Engine::givePooled(pool_, t_->sqlite.at(qsizetype(i)), stmts_[i], writesMain_[i]);
            else
                sqlite3_finalize(stmts_[i]);
        }
        stmts_.clear();
        parameterPlaces_.clear();
        active_ = false;
    }

    Session& session_;
    Engine& engine_;
    std::weak_ptr<Engine::StatementPool> pool_;
    std::shared_ptr<const sql::Translation> t_;
    std::shared_ptr<const sql::Translation> untyped_;   // as prepared, before the binds' types
    QString text_;
    QString link_;                                      // the link it was prepared behind
    BlockVariables variables_;                          // of the PL/SQL block it belongs to
    std::vector<sqlite3_stmt*> stmts_;
    std::vector<std::vector<int>> parameterPlaces_;               // of each prepared statement, see parameterPlaces
    std::vector<bool> writesMain_;
    std::vector<ColumnInfo> columns_;
    // The bound values by the place of their names in untyped_->parameters (a typed translation of
    // the same text names the same parameters).
    std::vector<QVariant> values_;
    std::vector<bool> bound_;
    qsizetype nextPlace_ = 0;   // where the next bind's name most likely is: binds come in order
    long long rows_ = 0;
    bool active_ = false;
    QString roleStatement_;
};

class BlockCursor final : public Cursor {
public:
    BlockCursor(Session& session, std::shared_ptr<const plsql::Program> program, QStringList names)
        : session_(session), program_(std::move(program)), names_(std::move(names))
    {
    }

    QStringList parameterNames() const override { return names_; }
    void bind(const QString& name, const QVariant& value, BindDirection direction,
              OracleType type) override
    {
        binds_.insert(normalBindName(name), plsql::BindSlot{value, direction, type});
    }
    void clearBindings() override { binds_.clear(); }
    void execute() override
    {
        for (const QString& p : names_)
            if (!binds_.contains(p))
                notAllBound();
        session_.engine().runBlock([&] { plsql::run(*program_, session_, binds_); });
    }
    bool next() override { return false; }
    int columnCount() const override { return 0; }
    const ColumnInfo& column(int) const override
    {
        throw OracleError(1002, QStringLiteral("ORA-01002: fetch out of sequence"));
    }
    QVariant value(int) const override { return QVariant(); }
    long long rowsAffected() const override { return 0; }
    QVariant outValue(const QString& name) const override
    {
        return binds_.value(normalBindName(name)).value;
    }
    bool isQuery() const override { return false; }

private:
    Session& session_;
    std::shared_ptr<const plsql::Program> program_;
    QStringList names_;
    plsql::Binds binds_;
};

} // namespace

// ---- session-bound SQL functions ------------------------------------------------------------

namespace {

// Functions are registered once per connection; a kept connection serves later sessions.
Session& sessionOf(sqlite3_context* ctx)
{
    return *static_cast<Connection*>(sqlite3_user_data(ctx))->session;
}

// Runs a callback body; an exception is kept for the statement to rethrow unchanged.
template <typename F>
void guarded(sqlite3_context* ctx, F&& body)
{
    try {
        body();
    } catch (const OracleError& e) {
        sessionOf(ctx).engine().keepPendingError(std::current_exception());
        sqlite3_result_error(ctx, e.text().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sessionOf(ctx).engine().keepPendingError(std::current_exception());
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

QString sequenceArgument(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))).toUpper();
}

[[noreturn]] void noSequence()
{
    throw OracleError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
}

void sysdateFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, sessionOf(ctx).now());
}

void userFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    setResult(ctx, sessionOf(ctx).user());
}

void uidFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int(ctx, sessionOf(ctx).userId());
}

void nextvalFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // A statement takes its sequence's numbers row after row, and a task one statement after
        // another: the name as last read serves again while the text is the same.
        thread_local QByteArray lastText;
        thread_local QString lastName;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int size = sqlite3_value_bytes(argv[0]);
        if (!text || QByteArrayView(text, size) != QByteArrayView(lastText)) {
            lastName = sequenceArgument(argv[0]);
            lastText = QByteArray(text, size);
        }
        sqlite3_result_int64(ctx, sessionOf(ctx).engine().nextValue(lastName));
    });
}

void currvalFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Session& s = sessionOf(ctx);
        const QString name = sequenceArgument(argv[0]);
        const auto value = s.engine().currentValue(name);
        if (!value) {
            if (!s.engine().catalog().hasSequence(name.section(u'@', 0, 0)))
                noSequence();
            throw OracleError(8002, QStringLiteral(
                "ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name));
        }
        sqlite3_result_int64(ctx, *value);
    });
}

struct RoutineBinding {
    Connection* connection;
    const Routine* routine;
};

// Runs stand-in function `r` on the SQL arguments; its result or its error goes to `ctx`.
void callRoutine(sqlite3_context* ctx, Session& s, const Routine& r, int argc, sqlite3_value** argv)
{
    try {
        if (argc > int(r.parameters.size()))
            throw OracleError(6553, QStringLiteral(
                "ORA-06553: PLS-306: wrong number or types of arguments in call to '%1'")
                                        .arg(r.qualifiedName.section(u'.', -1)));
        std::vector<QVariant> args;
        args.reserve(r.parameters.size());
        for (int i = 0; i < argc; ++i)
            args.push_back(argumentValue(argv[i]));
        for (size_t i = size_t(argc); i < r.parameters.size(); ++i) {
            if (!r.parameters[i].hasDefault)
                throw OracleError(6553, QStringLiteral(
                    "ORA-06553: PLS-306: wrong number or types of arguments in call to '%1'")
                                            .arg(r.qualifiedName.section(u'.', -1)));
            args.push_back(r.parameters[i].defaultValue);
        }
        RoutineCall call{s, args};
        setResult(ctx, r.body(call));
    } catch (const OracleError& e) {
        s.engine().keepPendingError(std::current_exception());
        sqlite3_result_error(ctx, e.text().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        s.engine().keepPendingError(std::current_exception());
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void routineFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* binding = static_cast<RoutineBinding*>(sqlite3_user_data(ctx));
    callRoutine(ctx, *binding->connection->session, *binding->routine, argc, argv);
}

// ORA_AT_LINK(link, routine, args...): the stand-in runs behind the link.
void atLinkFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        Session& s = sessionOf(ctx);
        if (argc < 2)
            throw OracleError(909, QStringLiteral("ORA-00909: invalid number of arguments"));
        const Routine* r = Routines::instance().find(sequenceArgument(argv[1]));
        if (!r)
            throw OracleError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(sequenceArgument(argv[1])));
        Engine::LinkScope behind(s.engine(), sequenceArgument(argv[0]));
        callRoutine(ctx, s, *r, argc - 2, argv + 2);
    });
}

// The session-bound functions and every stand-in function not yet registered on the connection.
void registerSessionFunctions(Connection& c)
{
    constexpr int flags = SQLITE_UTF8;
    sqlite3* db = c.db;
    if (!c.functionsRegistered) {
        registerOracleFunctions(db, &c.nls);
        sqlite3_create_function_v2(db, sql::fn::Sysdate, 0, flags, &c, sysdateFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, sql::fn::User, 0, flags, &c, userFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, sql::fn::Uid, 0, flags, &c, uidFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, sql::fn::NextVal, 1, flags, &c, nextvalFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, sql::fn::CurrVal, 1, flags, &c, currvalFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, sql::fn::AtLink, -1, flags, &c, atLinkFunction, nullptr, nullptr, nullptr);
        c.functionsRegistered = true;
    }
    // Stand-ins are only ever added (a replaced one keeps its place), so the new ones are at the end.
    const std::vector<const Routine*> routines = Routines::instance().all();
    for (size_t i = c.routinesRegistered; i < routines.size(); ++i) {
        const Routine* r = routines[i];
        if (!r->returns)
            continue;
        const QByteArray name = Routines::sqliteName(r->qualifiedName).toUtf8();
        sqlite3_create_function_v2(db, name.constData(), -1, flags, new RoutineBinding{&c, r},
                                   routineFunction, nullptr, nullptr,
                                   [](void* p) { delete static_cast<RoutineBinding*>(p); });
    }
    c.routinesRegistered = routines.size();
}

} // namespace

// ---- session --------------------------------------------------------------------------------

Session::Session() : d(std::make_unique<Private>()) {}

Session::~Session()
{
    d->idleCursors.clear();
    if (!d->connection)
        return;
    bool schemaUnchanged = false;
    if (d->connection->mainSchemaVersion >= 0) {
        // Leave a fresh database's connection clean for the next one: nothing pending, no key lists.
        try {
            d->engine->rollback();
            schemaUnchanged = d->engine->schemaVersions()
                              == std::pair(d->connection->mainSchemaVersion, d->connection->tempSchemaVersion);
            if (schemaUnchanged)
                d->engine->clearSessionPrivateRows();
        } catch (const std::exception&) {
            schemaUnchanged = false;   // the connection is simply closed
        }
    }
    d->engine.reset();   // finalizes its statements before the connection is closed or kept
    releaseConnection(std::move(d->connection), schemaUnchanged);
}

std::unique_ptr<Session> Session::open(const QString& location, bool memory, const QString& user,
                                       const QByteArray* image, bool imageCatalog)
{
    std::unique_ptr<Session> s(new Session());
    s->d->user = user.toUpper();
    std::unique_ptr<Connection> c = image && memory ? takeKeptConnection(*image) : nullptr;
    const bool kept = c != nullptr;
    if (!c) {
        c = openConnection(location, memory);
        if (image && memory) {
            // The file of a fresh memory database is the image, written before SQLite reads a page.
            sqlite3_file* file = nullptr;
            sqlite3_file_control(c->db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
            if (!file || file->pMethods->xWrite(file, image->constData(), int(image->size()), 0) != SQLITE_OK)
                throw OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [image]"));
        }
        waitWhenBusy(*c, memory ? MemoryBusyTimeoutMs : fileBusyTimeoutMs());
        sqlite3_extended_result_codes(c->db, 1);
    }
    c->session = s.get();
    c->nls = NlsSettings{};
    s->d->db = c->db;
    s->d->connection = std::move(c);
    registerSessionFunctions(*s->d->connection);
    s->d->engine = std::make_unique<Engine>(*s);
    if (!kept) {
        // The journal of a memory database stays in memory too (SQLite only knows that for "memdb").
        // Session-private tables hold a few short rows (key lists): each write outside a
        // transaction journals the page it changes, which small pages make cheap.
        s->d->engine->execSqlite(memory ? "PRAGMA foreign_keys = ON; PRAGMA journal_mode = MEMORY; "
                                          "PRAGMA temp_store = MEMORY; PRAGMA temp.page_size = 1024"
                                        : "PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; "
                                          "PRAGMA temp.page_size = 1024");
        s->d->engine->createSessionPrivateTables();
    }
    if (image) {
        if (imageCatalog)
            s->d->engine->adoptImageCatalog();
        if (memory && !kept)
            std::tie(s->d->connection->mainSchemaVersion, s->d->connection->tempSchemaVersion)
                = s->d->engine->schemaVersions();
    }
    s->d->userId = userIdOf(*s, s->d->user);
    return s;
}

std::unique_ptr<Session> Session::openMemory(const QString& user)
{
    return open(newMemoryName(), true, user, &schema::image());
}

namespace {

[[noreturn]] void refuseCreation(const QString& path, const QString& reason)
{
    throw OracleError(12154, QStringLiteral("ORA-12154: could not create the database %1: %2").arg(path, reason));
}

// A new database is written whole beside its place and then linked into it, which fails when
// the name exists: of several processes creating one file, one wins and the others open its
// complete file. Writing in place could overwrite a database another process already works in.
// A file database runs in write-ahead mode, where readers never wait for a writer, unless a link
// joins it to another file (see Session::attachLink). `writeImage` writes the file's image.
// True when this call created it.
bool createDatabaseFile(const QString& path, const std::function<bool(QIODevice&)>& writeImage, bool writeAhead)
{
    // The header's two version bytes set on the file rather than on a changed copy of megabytes.
    const char version[2] = {char(writeAhead ? 2 : 1), char(writeAhead ? 2 : 1)};
    QTemporaryFile aside(path + QStringLiteral(".creating-XXXXXX"));
    errno = 0;
    if (!aside.open() || !writeImage(aside) || aside.size() < 100 || !aside.seek(18) || aside.write(version, 2) != 2
        || !aside.flush() || ::fsync(aside.handle()) != 0) {
        // A full disk may first show at the sync, which Qt knows nothing of: the system's reason.
        const int reason = errno;
        refuseCreation(path, aside.error() != QFileDevice::NoError || reason == 0
                                 ? aside.errorString()
                                 : QString::fromLocal8Bit(std::strerror(reason)));
    }
    const QByteArray from = QFile::encodeName(aside.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    if (errno != EEXIST)
        refuseCreation(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The file of `db`'s main database keeps a rollback journal, as its header says (bytes 18 and 19,
// the file format's read and write versions, are 1 then and 2 in write-ahead mode). Asking SQLite
// would first make it parse the whole schema. Read without a lock, the header may be changing
// from write-ahead mode, never to it: a file found so asks SQLite (and attachLink checks again).
bool keepsRollbackJournal(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    char versions[2] = {};
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods
           && file->pMethods->xRead(file, versions, 2, 18) == SQLITE_OK && versions[0] == 1 && versions[1] == 1;
}

// Moves the database file at `path` from write-ahead mode to a rollback journal, which SQLite
// allows only to a connection that has the file alone. It is done on a connection of its own
// before the session's opens: processes starting together on one file each let go and try again
// a moment later, until one has moved it. A file another program keeps open, or one that cannot
// be written, stays as it is. (The file is read through SQLite only: closing a descriptor of our
// own on it would drop the locks SQLite holds on it for this process's other connections.)
void leaveWriteAheadMode(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        sqlite3* db = nullptr;
        QByteArray mode;
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_db_readonly(db, "main") == 0 && !keepsRollbackJournal(db)) {
            for (const char* pragma : {"PRAGMA journal_mode", "PRAGMA journal_mode = DELETE"}) {
                sqlite3_stmt* stmt = nullptr;
                if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                    mode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower();
                sqlite3_finalize(stmt);
                if (mode != "wal")
                    break;
            }
        }
        sqlite3_close_v2(db);
        if (mode != "wal" || waited.elapsed() >= fileBusyTimeoutMs() / 2)
            return;
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20 + 10 * std::min(attempt, 10)));
    }
}

} // namespace

std::unique_ptr<Session> Session::openFile(const QString& path, const QString& user, const Links& extraLinks)
{
    Links links;
    const QString prefix = QStringLiteral("NORIX_DBLINK_");
    for (const QString& setting : core::InstallationSettingNames(prefix))
        links.append({setting.mid(prefix.size()), core::InstallationSetting(setting)});
    links += extraLinks;
    // A database just made from the image takes the image's catalog instead of reading its own.
    const bool created = !QFileInfo::exists(path)
                         && createDatabaseFile(
                             path, [](QIODevice& out) { return out.write(schema::image()) == schema::image().size(); },
                             links.isEmpty());
    if (!links.isEmpty() && !created)
        leaveWriteAheadMode(path);
    std::unique_ptr<Session> s = open(path, false, user, created ? &schema::image() : nullptr);
    for (const auto& [link, file] : links)
        s->attachLink(link, file);
    return s;
}

bool Session::createFile(const QString& path, const QByteArray& image, bool linked, const SqliteStatements& own)
{
    if (QFileInfo::exists(path))
        return false;
    // The users go in on a memory session over the image, whose connection is kept afterwards with
    // the schema SQLite parsed: the next image of the same schema (the other files of a demo, made
    // together) is changed without SQLite parsing it again.
    const std::unique_ptr<Session> filling = open(newMemoryName(), true, QStringLiteral("NORIX"), &image, false);
    replaceUsers(*filling, true);
    Engine& engine = filling->engine();
    for (const auto& [text, binds] : own) {
        sqlite3_stmt* statement = engine.prepareSqlite(text);
        for (int i = 0; i < binds.size(); ++i)
            bindValue(statement, i + 1, binds.at(i));
        try {
            while (engine.step(statement)) {}
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        sqlite3_finalize(statement);
    }
    filling->commit();
    return createDatabaseFile(
        path, [&](QIODevice& out) { return filling->readCommittedImage([&](const char* piece, qsizetype size, qsizetype) {
                                        return out.write(piece, size) == size;
                                    }); },
        !linked);
}

bool Session::readCommittedImage(const ImagePieces& take) const
{
    if (inTransaction())
        throw OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [image of a database in a transaction]"));
    // A memory database's file is its image: read as it lies, not a page at a time through a query,
    // in pieces that spare the megabytes of a whole copy. A read transaction keeps other sessions'
    // commits out meanwhile.
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (d->connection->memory && sqlite3_file_control(d->db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK
        && file) {
        constexpr sqlite3_int64 PieceSize = 256 * 1024;
        const bool reading = sqlite3_exec(d->db, "BEGIN; SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr)
                             == SQLITE_OK;
        const auto endRead = qScopeGuard([&] { sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr); });
        if (reading && file->pMethods->xFileSize(file, &size) == SQLITE_OK) {
            QByteArray piece(qsizetype(std::min(size, PieceSize)), Qt::Uninitialized);
            for (sqlite3_int64 at = 0; at < size; at += PieceSize) {
                const int n = int(std::min(size - at, PieceSize));
                if (file->pMethods->xRead(file, piece.data(), n, at) != SQLITE_OK)
                    throw OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [image]"));
                if (!take(piece.constData(), n, qsizetype(size)))
                    return false;
            }
            return true;
        }
    }
    unsigned char* data = sqlite3_serialize(d->db, "main", &size, 0);
    if (!data)
        throw OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [image]"));
    const bool taken = take(reinterpret_cast<const char*>(data), qsizetype(size), qsizetype(size));
    sqlite3_free(data);
    return taken;
}

QByteArray Session::databaseImage() const
{
    QByteArray image;
    readCommittedImage([&](const char* piece, qsizetype size, qsizetype total) {
        if (image.isEmpty())
            image.reserve(total + Engine::ImageRoomForUsers);
        image.append(piece, size);
        return true;
    });
    return Engine::imageWithoutUsers(std::move(image));
}

std::unique_ptr<Session> Session::openBlank()
{
    return open(newMemoryName(), true, QStringLiteral("NORIX"), nullptr);
}

std::unique_ptr<Session> Session::openSibling(const QString& user) const
{
    std::unique_ptr<Session> s = open(d->connection->location, d->connection->memory,
                                      user.isEmpty() ? d->user : user, nullptr);
    for (const auto& [link, path] : d->connection->links)
        s->attachLink(link, path);
    return s;
}

void Session::attachLink(const QString& link, const QString& path)
{
    const QString name = link.trimmed().toUpper();
    if (name.isEmpty() || d->engine->catalog().hasLink(name))
        return;
    const QFileInfo file(path);
    if (!file.isFile())
        throw OracleError(12154, QStringLiteral("ORA-12154: could not open the database %1 of the database link %2")
                                     .arg(path, name));
    leaveWriteAheadMode(file.absoluteFilePath());
    // A memory database's connection reads names as URIs of its own file system; a file lies in
    // the ordinary one.
    QString location = file.absoluteFilePath();
    if (d->connection->memory)
        location = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(location, "/"))
                   + QStringLiteral("?vfs=") + QString::fromUtf8(sqlite3_vfs_find(nullptr)->zName);
    d->engine->attachLink(name, location);
    d->connection->links.append({name, file.absoluteFilePath()});
    waitWhenBusy(*d->connection, linkedFileBusyTimeoutMs());
}

std::unique_ptr<Cursor> Session::prepare(const QString& sql)
{
    return prepare(sql, BlockVariables());
}

std::unique_ptr<Cursor> Session::prepare(const QString& sql, const BlockVariables& variables)
{
    Engine::Statement st = d->engine->statement(sql, variables);
    if (st.program)
        return std::make_unique<BlockCursor>(*this, st.program, st.parameters);
    return std::make_unique<SqlCursor>(*this, st.translation, sql, variables);
}

void Session::execute(const QString& sql, const QVariantList& binds)
{
    auto cursor = prepare(sql);
    const QStringList names = cursor->parameterNames();
    for (int i = 0; i < names.size(); ++i)
        cursor->bind(names.at(i), i < binds.size() ? binds.at(i) : QVariant());
    cursor->execute();
    if (cursor->isQuery())
        while (cursor->next()) {}
}

QVariant Session::selectValue(const QString& sql, const QVariantList& binds)
{
    const Engine::Statement st = d->engine->statement(sql);
    const std::shared_ptr<const void> statement =
        st.translation ? std::shared_ptr<const void>(st.translation) : std::shared_ptr<const void>(st.program);
    std::unique_ptr<Cursor> cursor;
    if (const auto idle = d->idleCursors.find(sql); idle != d->idleCursors.end()) {
        if (idle->second.statement == statement)
            cursor = std::move(idle->second.cursor);
        d->idleCursors.erase(idle);
    }
    if (!cursor)
        cursor = prepare(sql);
    const QStringList names = cursor->parameterNames();
    for (int i = 0; i < names.size(); ++i)
        cursor->bind(names.at(i), i < binds.size() ? binds.at(i) : QVariant());
    cursor->execute();
    QVariant v;
    if (cursor->next()) {
        v = cursor->value(0);
        while (cursor->next()) {}
    }
    if (d->idleCursors.size() >= Private::MaxIdleCursors)
        d->idleCursors.clear();
    d->idleCursors.insert_or_assign(sql, Private::IdleCursor{statement, std::move(cursor)});
    return v;
}

void Session::commit() { d->engine->commit(); }
void Session::rollback() { d->engine->rollback(); }
bool Session::inTransaction() const { return !sqlite3_get_autocommit(d->db); }
bool Session::readOnly() const { return sqlite3_db_readonly(d->db, "main") == 1; }

QString Session::user() const { return d->user; }
int Session::userId() const { return d->userId; }

void Session::setClockOffsetDays(double days) { d->clockOffsetDays = days; }

double Session::now() const
{
    // Oracle's DATE keeps whole seconds.
    const double t = core::Now().value + d->clockOffsetDays;
    return std::floor(t * 86400.0 + 1e-6) / 86400.0;
}

static QString stateKey(const QString& key, const QString& link)
{
    return link.isEmpty() ? key : key + QLatin1Char('@') + link;
}

QVariant Session::packageState(const QString& key) const
{
    return d->packageState.value(stateKey(key, d->engine->currentLink()));
}

void Session::setPackageState(const QString& key, const QVariant& value)
{
    d->packageState.insert(stateKey(key, d->engine->currentLink()), value);
}

NlsSettings& Session::nls() const { return d->connection->nls; }

sqlite3* Session::handle() const { return d->db; }
Connection& Session::connection() const { return *d->connection; }
Engine& Session::engine() const { return *d->engine; }

} // namespace server
