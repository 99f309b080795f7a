#include "server/Engine.h"
#include "server/Connections.h"

#include "core/Settings.h"
#include "core/TDateTime.h"
#include "server/MemoryVfs.h"
#include "server/Schema.h"
#include "server/StatementRow.h"
#include "server/Users.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"
#include "server/plsql/Interpreter.h"
#include "server/sql/Dictionary.h"
#include "server/sql/Tokenizer.h"

#include <sqlite3.h>

#include <limits>

#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>

namespace server {

// ---- values ---------------------------------------------------------------------------------

// A double stands for the decimal of its first 15 digits, as everywhere in the engine, and is
// bound in that decimal's one form: 0.1 + 0.2 computed by a caller is the 0.3 a literal gives.
static void bindNumber(sqlite3_stmt* stmt, int index, double x)
{
    if (!std::isfinite(x)) {
        sqlite3_bind_double(stmt, index, x);
        return;
    }
    // A whole number of up to 15 digits is its own decimal: no need to spell it out.
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
        sqlite3_bind_int64(stmt, index, static_cast<long long>(x));
        return;
    }
    // The double nearest a decimal of up to 15 digits with a few places (money, quantities) is
    // closer to it than half a step of 15 digits, so it rounds to that decimal and back to itself.
    for (const double scale : {1e2, 1e4, 1e6}) {
        const double scaled = std::round(x * scale);
        if (std::fabs(scaled) < 1e15 && scaled / scale == x) {
            sqlite3_bind_double(stmt, index, x);
            return;
        }
    }
    const functions::Decimal d = functions::Decimal::fromDouble(x);
    long long integer = 0;
    switch (d.form()) {
    case functions::Decimal::Form::Integer:
        d.toInteger(integer);
        sqlite3_bind_int64(stmt, index, integer);
        return;
    case functions::Decimal::Form::Double:
        sqlite3_bind_double(stmt, index, d.toDouble());
        return;
    case functions::Decimal::Form::Stored: {
        const QByteArray stored = d.toStored();
        sqlite3_bind_blob64(stmt, index, stored.constData(), stored.size(), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Oracle has no empty text: '' is NULL.
static void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // Written as UTF-8 straight into a buffer SQLite takes over, rather than into a copy it copies.
    char* utf8 = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(text.size()) * 3 + 1));
    if (!utf8)
        throw std::bad_alloc();
    QStringEncoder encoder(QStringEncoder::Utf8);
    const char* end = encoder.appendToBuffer(utf8, text);
    sqlite3_bind_text64(stmt, index, utf8, sqlite3_uint64(end - utf8), sqlite3_free, SQLITE_UTF8);
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // Text, the most common, read where the value holds it.
    if (value.typeId() == QMetaType::QString) {
        bindText(stmt, index, *static_cast<const QString*>(value.constData()));
        return;
    }
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bindNumber(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        sqlite3_bind_double(stmt, index,
                            core::TDateTime::fromQDateTime(value.toDate().startOfDay()).value);
        return;
    case QMetaType::QDateTime:
        sqlite3_bind_double(stmt, index, core::TDateTime::fromQDateTime(value.toDateTime()).value);
        return;
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<core::TDateTime>()) {
        sqlite3_bind_double(stmt, index, value.value<core::TDateTime>().value);
        return;
    }
    if (value.typeId() == qMetaTypeId<WideNumber>()) {
        const QByteArray& stored = value.value<WideNumber>().stored;
        sqlite3_bind_blob64(stmt, index, stored.constData(), stored.size(), SQLITE_TRANSIENT);
        return;
    }
    bindText(stmt, index, value.toString());
}

static QVariant fromSqlite(int type, auto integer, auto real, auto text, auto blob)
{
    switch (type) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(integer()));
    case SQLITE_FLOAT: return QVariant(real());
    case SQLITE_TEXT: return QVariant(text());
    case SQLITE_BLOB: return QVariant(blob());
    default: return QVariant();
    }
}

QVariant storedWideNumber(const void* data, int size)
{
    functions::Decimal d;
    if (!functions::Decimal::isStored(data, size) || !functions::Decimal::fromStored(data, size, d))
        return QVariant();
    return wideNumberValue(QByteArray(static_cast<const char*>(data), size));
}

void throwNumericOverflow()
{
    throw OracleError(1426, QStringLiteral("ORA-01426: numeric overflow"));
}

void readColumn(sqlite3_stmt* stmt, int i, OracleType type, RowSink& sink)
{
    readColumnInto(stmt, i, type, sink);
}

namespace {
struct VariantSink final : RowSink {
    QVariant out;
    void null(int) override { out = QVariant(); }
    void integer(int, qint64 v) override { out = QVariant(static_cast<qlonglong>(v)); }
    void real(int, double v) override { out = QVariant(v); }
    void text(int, const char* p, int n) override { out = QString::fromUtf8(p, n); }
    void blob(int, const char* p, int n) override { out = QByteArray(p, n); }
    void value(int, const QVariant& v) override { out = v; }
    void endRow() override {}
};
} // namespace

static QVariant storedNumberValue(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_BLOB)
        return QVariant();
    const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
    const int n = sqlite3_value_bytes(v);
    functions::Decimal d;
    if (!functions::Decimal::fromStored(p, n, d))
        return QVariant();
    return wideNumberValue(QByteArray(p, n));
}

QVariant columnValue(sqlite3_stmt* stmt, int i, OracleType type)
{
    if (type != OracleType::Blob) {
        if (QVariant wide = storedNumberValue(sqlite3_column_value(stmt, i)); wide.isValid())
            return wide;
    }
    VariantSink sink;
    readColumn(stmt, i, type, sink);
    return std::move(sink.out);
}

QVariant argumentValue(sqlite3_value* value)
{
    if (QVariant wide = storedNumberValue(value); wide.isValid())
        return wide;
    return fromSqlite(
        sqlite3_value_type(value), [&] { return sqlite3_value_int64(value); },
        [&] { return sqlite3_value_double(value); },
        [&] {
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return QString::fromUtf8(p, sqlite3_value_bytes(value));
        },
        [&] {
            auto p = static_cast<const char*>(sqlite3_value_blob(value));
            return QByteArray(p, sqlite3_value_bytes(value));
        });
}

void setResult(sqlite3_context* ctx, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_result_int64(ctx, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_blob64(ctx, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        sqlite3_result_double(ctx, core::TDateTime::fromQDateTime(value.toDate().startOfDay()).value);
        return;
    case QMetaType::QDateTime:
        sqlite3_result_double(ctx, core::TDateTime::fromQDateTime(value.toDateTime()).value);
        return;
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<core::TDateTime>()) {
        sqlite3_result_double(ctx, value.value<core::TDateTime>().value);
        return;
    }
    if (value.typeId() == qMetaTypeId<WideNumber>()) {
        const QByteArray& stored = value.value<WideNumber>().stored;
        sqlite3_result_blob64(ctx, stored.constData(), stored.size(), SQLITE_TRANSIENT);
        return;
    }
    const QString text = value.toString();
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// ---- errors ---------------------------------------------------------------------------------

namespace {

// "ORA-01722: invalid number" -> 1722; 0 when the text carries no Oracle code.
int oracleCodeOf(const QString& message)
{
    if (!message.startsWith(QLatin1String("ORA-")) || message.size() < 10 || message.at(9) != u':')
        return 0;
    bool ok = false;
    const int code = message.mid(4, 5).toInt(&ok);
    return ok ? code : 0;
}

// "NORIX_FIS.EMPRESA.CODIGO" -> {"NORIX_FIS.EMPRESA", "CODIGO"}: the table's own name holds a dot.
std::pair<QString, QString> splitTableColumn(const QString& qualified)
{
    const int dot = qualified.lastIndexOf(u'.');
    return {qualified.left(dot), qualified.mid(dot + 1)};
}

QString schemaOf(const QString& sqliteTable)
{
    const int dot = sqliteTable.indexOf(u'.');
    return dot < 0 ? QStringLiteral("NORIX") : sqliteTable.left(dot);
}

QStringList queryStrings(sqlite3* db, const QString& sql, const QString& arg)
{
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    const QByteArray a = arg.toUtf8();
    sqlite3_bind_text(stmt, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

// The name of the table's "CONSTRAINT name PRIMARY KEY|UNIQUE (columns)" or, with `foreign`,
// "CONSTRAINT name FOREIGN KEY (columns)" as its definition declares it; empty when none is named.
QString declaredConstraint(sqlite3* db, const QString& table, const QStringList& columns, bool foreign)
{
    const QStringList ddl = queryStrings(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"), table);
    if (ddl.isEmpty())
        return QString();
    try {
        const auto tokens = sql::tokenize(ddl.first());
        for (size_t i = 0; i + 2 < tokens.size(); ++i) {
            if (!tokens[i].isWord("CONSTRAINT"))
                continue;
            const QString name = tokens[i + 1].value;
            size_t j = i + 2;
            if (foreign && tokens[j].isWord("FOREIGN"))
                j += 2;
            else if (!foreign && tokens[j].isWord("PRIMARY"))
                j += 2;
            else if (!foreign && tokens[j].isWord("UNIQUE"))
                j += 1;
            else
                continue;
            if (j >= tokens.size() || !tokens[j].is(sql::TokenKind::Punctuation, "("))
                continue;
            QStringList cols;
            for (++j; j < tokens.size() && !tokens[j].is(sql::TokenKind::Punctuation, ")"); ++j)
                if (tokens[j].kind != sql::TokenKind::Punctuation)
                    cols << tokens[j].value.toUpper();
            if (cols == columns)
                return name.contains(u'.') ? name : schemaOf(table) + u'.' + name;
        }
    } catch (const OracleError&) {
        // An unreadable definition only costs the constraint's name.
    }
    return QString();
}

// Oracle names the violated constraint; SQLite only names the columns. Find the unique index or
// table constraint over exactly those columns and report its Oracle name.
QString uniqueConstraintName(sqlite3* db, const QString& table, const QStringList& columns)
{
    const QString schema = schemaOf(table);
    const QStringList indexes = queryStrings(
        db, QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE \"unique\""), table);
    for (const QString& index : indexes) {
        QStringList cols = queryStrings(
            db, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"), index);
        if (cols != columns)
            continue;
        if (!index.startsWith(QLatin1String("sqlite_autoindex_")))
            return index.contains(u'.') ? index : schema + u'.' + index;
        break;
    }
    // A constraint of the table itself: look for "CONSTRAINT name PRIMARY KEY|UNIQUE (columns)".
    if (const QString name = declaredConstraint(db, table, columns, false); !name.isEmpty())
        return name;
    return schema + QStringLiteral(".SYS_C00") + QString::number(qHash(table + columns.join(u',')) % 100000);
}

// A constraint declared without a name is named by the engine, as Oracle names its own SYS_C...;
// the message then also says which table and columns it keeps, which the name alone tells no one.
QString guarded(const QString& constraint, const QString& table, const QStringList& columns)
{
    if (!constraint.contains(QLatin1String(".SYS_C00")) || table.isEmpty())
        return QString();
    return QStringLiteral(" on table %1 columns (%2)").arg(table, columns.join(QLatin1String(", ")));
}

QString uniqueViolation(sqlite3* db, const QString& table, const QStringList& columns)
{
    const QString name = uniqueConstraintName(db, table, columns);
    return QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(name) + guarded(name, table, columns);
}

struct ForeignKey {
    QString name;     // "SCHEMA.NAME"
    QString parent;   // the referenced table, as SQLite names it
    QString table;    // the table and columns of the key, as SQLite names them
    QStringList columns;
};

// SQLite names no foreign key it refuses. On the way to the error only, run the refused statement
// once more with the keys checked at its end instead, read which key its rows break and undo it.
// No name when that cannot tell.
ForeignKey violatedForeignKey(sqlite3* db, sqlite3_stmt* refused)
{
    const auto violations = [&]() {
        QSet<QString> out;
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA foreign_key_check", -1, &check, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(check) == SQLITE_ROW)
            out.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) + u'\n'
                       + QString::number(sqlite3_column_int(check, 3)) + u'\n'
                       + QString::number(sqlite3_column_int64(check, 1)));
        sqlite3_finalize(check);
        return out;
    };
    // Keys already checked at the commit refuse the commit itself, which is not run again.
    if (sqlite3_stmt_readonly(refused)
        || queryStrings(db, QStringLiteral("PRAGMA defer_foreign_keys"), QString()).value(0) == u"1")
        return {};
    sqlite3_reset(refused);
    if (sqlite3_exec(db, "SAVEPOINT norix_foreign_key; PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return {};
    const QSet<QString> before = violations();
    QSet<QString> after;
    if (sqlite3_step(refused) != SQLITE_ERROR) {   // SQLITE_ROW of a RETURNING, or done
        sqlite3_reset(refused);
        after = violations();
    }
    sqlite3_reset(refused);
    sqlite3_exec(db, "ROLLBACK TO norix_foreign_key; RELEASE norix_foreign_key; PRAGMA defer_foreign_keys = OFF",
                 nullptr, nullptr, nullptr);
    for (const QString& violation : after) {
        if (before.contains(violation))
            continue;
        const QStringList parts = violation.split(u'\n');
        sqlite3_stmt* list = nullptr;
        QStringList columns;
        ForeignKey key;
        if (sqlite3_prepare_v2(db, "SELECT \"from\", \"table\" FROM pragma_foreign_key_list(?1) WHERE id = ?2 ORDER BY seq",
                               -1, &list, nullptr) == SQLITE_OK) {
            const QByteArray table = parts[0].toUtf8();
            sqlite3_bind_text(list, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(list, 2, parts[1].toInt());
            while (sqlite3_step(list) == SQLITE_ROW) {
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0))).toUpper();
                key.parent = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
            }
        }
        sqlite3_finalize(list);
        key.table = parts[0];
        key.columns = columns;
        key.name = declaredConstraint(db, parts[0], columns, true);
        if (key.name.isEmpty())
            key.name = schemaOf(parts[0]) + QStringLiteral(".SYS_C00")
                       + QString::number(qHash(parts[0] + columns.join(u',')) % 100000);
        return key;
    }
    return {};
}

// The files of the connection's databases, as messages name them: every one, or only those open
// for reading.
QString databaseFiles(sqlite3* db, bool onlyReadOnly)
{
    QStringList files;
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        if (qstrcmp(name, "temp") == 0 || (onlyReadOnly && sqlite3_db_readonly(db, name) != 1))
            continue;
        sqlite3_vfs* vfs = nullptr;
        sqlite3_file_control(db, name, SQLITE_FCNTL_VFS_POINTER, &vfs);
        const char* file = sqlite3_db_filename(db, name);
        if (vfs && qstrcmp(vfs->zName, memoryVfsName()) == 0)
            files << QStringLiteral("in memory");
        else if (file && *file)
            files << QString::fromUtf8(file);
    }
    return files.join(QLatin1String(", "));
}

// Failures of the disk and of the files under the database, with their cause: they are no fault
// of the engine's, and the user can act on them.
std::optional<OracleError> storageError(sqlite3* db, int extended)
{
    const int primary = extended & 0xff;
    // The system's reason, where SQLite kept it: for the connection, or for its database file.
    int osError = sqlite3_system_errno(db);
    if (osError == 0)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &osError);
    const QString cause = osError != 0 ? QString::fromLocal8Bit(std::strerror(osError))
                                       : QString::fromUtf8(sqlite3_errmsg(db));
    switch (primary) {
    case SQLITE_FULL:
        return OracleError(1653, QStringLiteral("ORA-01653: unable to extend the database %1: %2")
                                     .arg(databaseFiles(db, false), cause));
    case SQLITE_IOERR:
        if (extended == SQLITE_IOERR_READ || extended == SQLITE_IOERR_SHORT_READ)
            return OracleError(1115, QStringLiteral("ORA-01115: IO error reading the database %1: %2")
                                         .arg(databaseFiles(db, false), cause));
        return OracleError(1114, QStringLiteral("ORA-01114: IO error writing the database %1: %2")
                                     .arg(databaseFiles(db, false), cause));
    case SQLITE_READONLY: {
        const QString files = databaseFiles(db, true);
        return OracleError(16000, QStringLiteral("ORA-16000: database open for read-only access: %1 cannot be written")
                                      .arg(files.isEmpty() ? databaseFiles(db, false) : files));
    }
    case SQLITE_CANTOPEN:
        return OracleError(1157, QStringLiteral("ORA-01157: cannot open a file of the database %1: %2")
                                     .arg(databaseFiles(db, false), cause));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return OracleError(1578, QStringLiteral("ORA-01578: data block corrupted: %1 is damaged or is not a database")
                                     .arg(databaseFiles(db, false)));
    default:
        return std::nullopt;
    }
}

// `refused`: the statement that failed, when there is one (it may be run once more, see
// violatedForeignKey).
OracleError translateError(sqlite3* db, int rc, sql::StatementKind kind, sqlite3_stmt* refused = nullptr)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (const int code = oracleCodeOf(message))
        return OracleError(code, message);
    const int extended = sqlite3_extended_errcode(db);
    if (std::optional<OracleError> storage = storageError(db, extended))
        return *storage;
    const auto detail = [&](const char* prefix) {
        return message.mid(message.indexOf(QLatin1String(prefix)) + int(qstrlen(prefix))).trimmed();
    };
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        QString table;
        QStringList columns;
        const QString failed = detail("failed:");
        // An index over expressions is named: the one of a unique key's rows with NULLs in their
        // key (sql::NullKeysIndexSuffix) stands for the key itself.
        if (failed.startsWith(QLatin1String("index '")) && failed.endsWith(QLatin1String(sql::NullKeysIndexSuffix) + u'\'')) {
            const QString key = failed.mid(7, failed.size() - 8 - qsizetype(qstrlen(sql::NullKeysIndexSuffix)));
            const qsizetype open = key.indexOf(u'(');
            if (open < 0)
                return OracleError(1, QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(key));
            table = key.left(open);
            columns = key.mid(open + 1).chopped(1).split(u',');
            return OracleError(1, uniqueViolation(db, table, columns));
        }
        for (const QString& part : failed.split(QLatin1String(", "))) {
            auto [t, c] = splitTableColumn(part);
            table = t;
            columns << c;
        }
        return OracleError(1, uniqueViolation(db, table, columns));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        auto [table, column] = splitTableColumn(detail("failed:"));
        const QString target = QStringLiteral("(\"%1\".\"%2\".\"%3\")")
                                   .arg(schemaOf(table), table.mid(table.indexOf(u'.') + 1), column);
        if (kind == sql::StatementKind::Update)
            return OracleError(1407, QStringLiteral("ORA-01407: cannot update %1 to NULL").arg(target));
        return OracleError(1400, QStringLiteral("ORA-01400: cannot insert NULL into %1").arg(target));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY: {
        const ForeignKey key = refused ? violatedForeignKey(db, refused) : ForeignKey{};
        const QString named = key.name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key.name);
        const QString where = guarded(key.name, key.table, key.columns);
        // An update refused for its children changes the parent's key.
        const bool parentChanged = kind == sql::StatementKind::Update && !key.parent.isEmpty()
            && QString::fromUtf8(sqlite3_sql(refused)).startsWith(QStringLiteral("UPDATE \"%1\" ").arg(key.parent));
        if (kind == sql::StatementKind::Delete || parentChanged)
            return OracleError(2292, QStringLiteral(
                "ORA-02292: integrity constraint%1 violated - child record found").arg(named) + where);
        return OracleError(2291, QStringLiteral(
            "ORA-02291: integrity constraint%1 violated - parent key not found").arg(named) + where);
    }
    case SQLITE_CONSTRAINT_CHECK:
        return OracleError(2290, QStringLiteral("ORA-02290: check constraint (%1) violated")
                                     .arg(detail("failed:")));
    default:
        break;
    }
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED
        || (extended & 0xff) == SQLITE_BUSY || (extended & 0xff) == SQLITE_LOCKED)
        return OracleError(54, QStringLiteral(
            "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"));
    if (message.startsWith(QLatin1String("too many columns")))
        return OracleError(1792, QStringLiteral("ORA-01792: maximum number of columns in a table or view is 1000"));
    // SQLite's own bounds on how deep a statement nests: the parser's chain limit, reached first.
    if (message.startsWith(QLatin1String("Expression tree is too large"))
        || message.startsWith(QLatin1String("parser stack overflow")))
        return OracleError(1795, QStringLiteral("ORA-01795: maximum number of expressions in a list is 1000"));
    if (message.startsWith(QLatin1String("wrong number of arguments to function")))
        return OracleError(909, QStringLiteral("ORA-00909: invalid number of arguments"));
    if (message.startsWith(QLatin1String("no such table:")))
        return OracleError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    if (message.startsWith(QLatin1String("no such column:")))
        return OracleError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier")
                                    .arg(detail("column:")));
    if (message.startsWith(QLatin1String("no such function:")))
        return OracleError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier")
                                    .arg(detail("function:").toUpper()));
    return OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [%1]")
                                .arg(message));
}

} // namespace

// ---- engine ---------------------------------------------------------------------------------

// Reset statements by text, at most Capacity in all; past that the oldest are finalized.
class Engine::StatementPool {
public:
    static constexpr int Capacity = 128;
    ~StatementPool() { clear(); }
    sqlite3_stmt* take(const QString& text, bool* writesMain)
    {
        for (auto it = idle_.begin(); it != idle_.end(); ++it)
            if (it->text == text) {
                sqlite3_stmt* stmt = it->stmt;
                if (writesMain)
                    *writesMain = it->writesMain;
                idle_.erase(it);
                return stmt;
            }
        return nullptr;
    }
    void give(const QString& text, sqlite3_stmt* stmt, bool writesMain)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (idle_.size() >= Capacity) {
            sqlite3_finalize(idle_.back().stmt);
            idle_.pop_back();
        }
        idle_.push_front({text, stmt, writesMain});
    }
    void clear()
    {
        for (const Idle& i : idle_)
            sqlite3_finalize(i.stmt);
        idle_.clear();
    }

private:
    struct Idle {
        QString text;
        sqlite3_stmt* stmt;
        bool writesMain;
    };
    std::deque<Idle> idle_;   // most recently given first
};

void Engine::givePooled(const std::weak_ptr<StatementPool>& pool, const QString& text, sqlite3_stmt* stmt, bool writesMain)
{
    if (const auto p = pool.lock())
        p->give(text, stmt, writesMain);
    else
        sqlite3_finalize(stmt);
}

sqlite3_stmt* Engine::takePooled(const QString& sqliteText, bool* writesMain)
{
    return pool_->take(sqliteText, writesMain);
}

struct Engine::Cached {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* savepoint = nullptr;
    sqlite3_stmt* release = nullptr;
    sqlite3_stmt* rollbackTo = nullptr;
    sqlite3_stmt* rollbackToBegin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* writeLock = nullptr;
    sqlite3_stmt* schemaVersion = nullptr;
    sqlite3_stmt* nextValue = nullptr;
    sqlite3_stmt* keepSequence = nullptr;
    std::vector<std::array<sqlite3_stmt*, 3>> savepoints;   // by depth, see runSavepointStatement
    ~Cached()
    {
        for (auto* s : {begin, savepoint, release, rollbackTo, rollbackToBegin, commit, rollback, writeLock,
                        schemaVersion, nextValue, keepSequence})
            sqlite3_finalize(s);
        for (const auto& statements : savepoints)
            for (auto* s : statements)
                sqlite3_finalize(s);
    }
};

namespace {
int noteMainWrites(void* slot, int action, const char*, const char*, const char* database, const char*)
{
    bool* noted = *static_cast<bool**>(slot);
    if (noted && (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && database
        && qstrcmp(database, "temp") != 0)
        *noted = true;
    return SQLITE_OK;
}
} // namespace

// The step function of nextValue's update: the sequence's value plus its increment, both noted
// for the engine, so that no read after the update is needed to know them.
constexpr const char* SequenceStep = "NORIX_SEQUENCE_STEP";

Engine::Engine(Session& session)
    : session_(session), pool_(std::make_shared<StatementPool>()), cached_(std::make_unique<Cached>())
{
    sqlite3_set_authorizer(session_.handle(), noteMainWrites, &notedMainWrites_);
    // Through the connection, which outlives its sessions: the engine of the one using it now.
    sqlite3_create_function_v2(session_.handle(), SequenceStep, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                               &session_.connection(), stepSequence, nullptr, nullptr, nullptr);
}

Engine::~Engine()
{
    pool_.reset();
    cached_.reset();
    sqlite3_set_authorizer(session_.handle(), nullptr, nullptr);
}

void Engine::stepSequence(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Engine* engine = &static_cast<Connection*>(sqlite3_user_data(ctx))->session->engine();
    const qlonglong value = sqlite3_value_int64(argv[0]);
    qlonglong next = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER
        && !__builtin_add_overflow(value, sqlite3_value_int64(argv[1]), &next)) {
        sqlite3_result_int64(ctx, next);
    } else {
        // As SQLite adds what is no pair of whole numbers in range: in floating point.
        const double sum = sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]);
        sqlite3_result_double(ctx, sum);
        next = sum >= 9.2233720368547758e18 ? std::numeric_limits<qlonglong>::max()
             : sum <= -9.2233720368547758e18 ? std::numeric_limits<qlonglong>::min()
                                             : qlonglong(sum);
    }
    engine->sequenceStep_ = std::pair(value, next);
}

static int readSchemaVersion(Engine& engine, sqlite3_stmt*& slot)
{
    if (!slot)
        slot = engine.prepareSqlite(QStringLiteral("PRAGMA main.schema_version"));
    const int version = engine.step(slot) ? sqlite3_column_int(slot, 0) : -1;
    sqlite3_reset(slot);
    return version;
}

void Engine::ensureCatalog()
{
    if (!catalogDirty_)
        return;
    catalog_.load(session_.handle(), [this](int rc) { raise(rc); });
    catalogDirty_ = false;
    statements_.clear();
    pool_->clear();
    if (!buildingImage_)
        schemaVersion_ = readSchemaVersion(*this, cached_->schemaVersion);
}

// Another session's DDL changes the shared schema under this one.
void Engine::noteSchemaChanges()
{
    if (!catalogDirty_ && readSchemaVersion(*this, cached_->schemaVersion) != schemaVersion_) {
        catalogDirty_ = true;
        createSessionPrivateTables();   // a global temporary table another session just created
    }
}

sql::Catalog& Engine::imageCatalog()
{
    static sql::Catalog catalog;
    return catalog;
}

void Engine::adoptImageCatalog()
{
    catalog_ = imageCatalog();
    catalogDirty_ = false;
    statements_.clear();
    pool_->clear();
    schemaVersion_ = readSchemaVersion(*this, cached_->schemaVersion);
}

sql::Catalog& Engine::catalog()
{
    ensureCatalog();
    return catalog_;
}

sql::Translator& Engine::translator()
{
    ensureCatalog();
    if (!translator_)
        translator_ = std::make_unique<sql::Translator>(catalog_, statementCacheCapacity());
    return *translator_;
}

qsizetype Engine::statementCacheCapacity()
{
    static const qsizetype capacity = [] {
        bool ok = false;
        const qsizetype n = core::InstallationSetting(QStringLiteral("NORIX_STATEMENT_CACHE")).trimmed().toLongLong(&ok);
        return ok && n > 0 ? n : qsizetype(1000);
    }();
    return capacity;
}

Engine::Statement Engine::statement(const QString& text, const BlockVariables& variables)
{
    if (!buildingImage_) {
        noteSchemaChanges();
        ensureCatalog();   // after DDL: the cached translations went with the old catalog
    }
    // Behind a link the same text names the other database's objects, and in a block its names
    // may be the block's variables.
    QString qualifiedKey;
    if (!link_.isEmpty() || !variables.isEmpty()) {
        qualifiedKey = text;
        if (!link_.isEmpty()) {
            qualifiedKey += QLatin1Char('\0');
            qualifiedKey += QLatin1Char('@') + link_;
        }
        if (!variables.isEmpty()) {
            qualifiedKey += QLatin1Char('\0');
            qualifiedKey += sql::blockVariablesKey(variables);
        }
    }
    const QString& key = qualifiedKey.isEmpty() ? text : qualifiedKey;
    if (const Statement* cached = statements_.find(key))
        return *cached;
    Statement st;
    auto tokens = sql::tokenize(text);   // once: the translator or the compiler takes them over
    if (!tokens.empty() && (tokens.front().isWord("BEGIN") || tokens.front().isWord("DECLARE"))) {
        st.program = plsql::compile(text, std::move(tokens));
        st.parameters = plsql::parameters(*st.program);
    } else {
        st.translation = translator().translate(text, std::move(tokens), link_, variables);
        st.parameters = st.translation->parameters;
        // SET ROLE carries a password: it stays in no cache.
        if (st.translation->kind == sql::StatementKind::SetRole)
            return st;
    }
    statements_.insert(key, st);
    return st;
}

void Engine::attachLink(const QString& link, const QString& location)
{
    if (!sqlite3_get_autocommit(session_.handle()))
        throw OracleError(12154, QStringLiteral("ORA-12154: the database link %1 cannot be opened inside a transaction")
                                    .arg(link));
    sqlite3_stmt* stmt = prepareSqlite(QStringLiteral("ATTACH DATABASE ?1 AS ?2"));
    bindValue(stmt, 1, location);
    bindValue(stmt, 2, sql::Catalog::linkSchema(link));
    try {
        step(stmt);
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    sqlite3_finalize(stmt);
    catalog().addLink(link);
    statements_.clear();
    pool_->clear();
    // SQLite commits a transaction across files atomically only with rollback journals (through
    // its super-journal); in write-ahead mode each file commits on its own, and a crash between
    // the two leaves a moved row in both files or in neither. Files joined by a link therefore
    // keep a rollback journal. Leaving write-ahead mode needs the file to itself: while another
    // connection holds it so, it stays, and commit() refuses a transaction that writes it and
    // another file.
    for (const QString& schema : {QStringLiteral("main"), sql::Catalog::linkSchema(link)}) {
        const QString mode = useRollbackJournal(schema);
        if (schema == QLatin1String("main"))
            mainIsFile_ = mode != QLatin1String("memory");
        writeAheadFiles_.removeAll(schema);
        if (mode == QLatin1String("wal"))
            writeAheadFiles_.append(schema);
    }
}

QString Engine::useRollbackJournal(const QString& schema)
{
    const QString current = pragmaText(QStringLiteral("PRAGMA \"%1\".journal_mode").arg(schema));
    if (current != QLatin1String("wal"))
        return current;
    const QString changed = pragmaText(QStringLiteral("PRAGMA \"%1\".journal_mode = DELETE").arg(schema));
    return changed.isEmpty() ? current : changed;
}

// The text a pragma answers, lower-cased; empty when it fails (a busy file).
QString Engine::pragmaText(const QString& pragma)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = pragma.toUtf8();
    QString text;
    if (sqlite3_prepare_v2(session_.handle(), utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower();
    sqlite3_finalize(stmt);
    return text;
}

// Refuses, after undoing it, a transaction that writes more than one file when one of them is in
// write-ahead mode: its commit could not be atomic.
void Engine::refuseCommitAcrossWriteAheadFiles()
{
    sqlite3* db = session_.handle();
    QStringList written;
    QStringList writeAhead;
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        const QString schema = QString::fromUtf8(name);
        if (schema == QLatin1String("temp") || (schema == QLatin1String("main") && !mainIsFile_)
            || sqlite3_txn_state(db, name) != SQLITE_TXN_WRITE)
            continue;
        written.append(schema);
        if (writeAheadFiles_.contains(schema))
            writeAhead.append(QString::fromUtf8(sqlite3_db_filename(db, name)));
    }
    if (written.size() < 2 || writeAhead.isEmpty())
        return;
    rollback();
    throw OracleError(2055, QStringLiteral("ORA-02055: distributed update operation failed; rollback required "
                                           "(%1 is open in write-ahead mode in another program: this database "
                                           "and its links cannot commit together until it is closed)")
                                .arg(writeAhead.join(QLatin1String(", "))));
}

Engine::LinkScope::LinkScope(Engine& engine, const QString& link) : engine_(engine), saved_(engine.link_)
{
    if (!engine.catalog().hasLink(link))
        throw OracleError(2019, QStringLiteral("ORA-02019: connection description for remote database not found"));
    engine.link_ = link.toUpper();
}

sqlite3_stmt* Engine::prepareSqlite(const QString& sqliteText, bool* writesMain)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sqliteText.toUtf8();
    sqlite3* db = session_.handle();
    if (writesMain)
        *writesMain = false;
    notedMainWrites_ = writesMain;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    notedMainWrites_ = nullptr;
    if (rc != SQLITE_OK)
        raise(rc);
    return stmt;
}

bool Engine::step(sqlite3_stmt* stmt, sql::StatementKind kind)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = session_.handle();
    if (pendingError_) {
        sqlite3_reset(stmt);
        std::rethrow_exception(std::exchange(pendingError_, nullptr));
    }
    OracleError error = withBusyCause(translateError(db, rc, kind, stmt));
    pendingError_ = nullptr;   // of a function the statement ran once more for the error's text
    sqlite3_reset(stmt);
    throw error;
}

void Engine::raise(int rc, sql::StatementKind kind)
{
    if (pendingError_)
        std::rethrow_exception(std::exchange(pendingError_, nullptr));
    throw withBusyCause(translateError(session_.handle(), rc, kind));
}

OracleError Engine::withBusyCause(OracleError error)
{
    if (error.code() != 54)
        return error;
    BusyWait& wait = session_.connection().busy;
    const QString files = databaseFiles(session_.handle(), false);
    const QString cause = std::exchange(wait.gaveUp, false)
        ? QStringLiteral("the database %1 is in use by another session (waited %2 ms)").arg(files).arg(wait.waitedMs)
        : QStringLiteral("another session wrote the database %1 while this session was still reading it").arg(files);
    return OracleError(54, error.text() + QStringLiteral(": ") + cause);
}

static void runCached(Engine& engine, sqlite3_stmt*& slot, const char* text)
{
    if (!slot)
        slot = engine.prepareSqlite(QString::fromLatin1(text));
    engine.step(slot);
    sqlite3_reset(slot);
}

void Engine::execSqlite(const char* sqliteText)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(session_.handle(), sqliteText, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        raise(rc);
}

void Engine::beginTransaction()
{
    // A named savepoint rather than BEGIN: ROLLBACK can then undo the work and still hold the
    // write lock while it keeps the sequence numbers taken (see rollback()).
    if (sqlite3_get_autocommit(session_.handle()))
        runCached(*this, cached_->begin, "SAVEPOINT norix_transaction");
}

void Engine::runWrite(const std::function<void()>& work)
{
    beginTransaction();
    const quint64 epoch = transactionEpoch_;
    runCached(*this, cached_->savepoint, "SAVEPOINT norix_statement");
    try {
        work();
    } catch (...) {
        // A stand-in may have ended the transaction inside the statement; then nothing is left to undo.
        if (epoch == transactionEpoch_ && !sqlite3_get_autocommit(session_.handle())) {
            runCached(*this, cached_->rollbackTo, "ROLLBACK TO norix_statement");
            keepSequencesTaken();
            runCached(*this, cached_->release, "RELEASE norix_statement");
        }
        throw;
    }
    if (epoch == transactionEpoch_ && !sqlite3_get_autocommit(session_.handle()))
        runCached(*this, cached_->release, "RELEASE norix_statement");
}

void Engine::runWholeWrite(const std::function<void()>& work)
{
    beginTransaction();
    const quint64 epoch = transactionEpoch_;
    try {
        work();
    } catch (...) {
        // Whatever SQLite undid of the failed statement, a sequence number it took stays taken.
        if (epoch == transactionEpoch_ && !sqlite3_get_autocommit(session_.handle()))
            keepSequencesTaken();
        throw;
    }
}

void Engine::runBlock(const std::function<void()>& work)
{
    if (sqlite3_get_autocommit(session_.handle())) {
        // Whatever a failed block wrote began after it started (or after its last COMMIT).
        try {
            work();
        } catch (...) {
            if (!sqlite3_get_autocommit(session_.handle()))
                rollback();
            throw;
        }
        return;
    }
    const quint64 epoch = transactionEpoch_;
    try {
        runWrite(work);
    } catch (...) {
        // A COMMIT or ROLLBACK inside the block ended the transaction that held the savepoint: what
        // is pending now was written by the block after it, and goes too.
        if (epoch != transactionEpoch_ && !sqlite3_get_autocommit(session_.handle()))
            rollback();
        throw;
    }
}

long long Engine::updateCheckingKeysAtEnd(const sql::Translation::KeysAtEnd& keys,
                                          const std::function<void(sqlite3_stmt*)>& bind)
{
    // Rare (a key moved across another's), so its statements are prepared for the occasion.
    struct Prepared {
        std::vector<sqlite3_stmt*> statements;
        std::vector<std::vector<sqlite3_value*>> rows;
        ~Prepared()
        {
            for (sqlite3_stmt* s : statements)
                sqlite3_finalize(s);
            for (auto& row : rows)
                for (sqlite3_value* v : row)
                    sqlite3_value_free(v);
        }
        sqlite3_stmt* add(sqlite3_stmt* s) { statements.push_back(s); return s; }
    } p;
    sqlite3_stmt* select = p.add(prepareSqlite(keys.rows));
    bind(select);
    const int columns = sqlite3_column_count(select);
    while (step(select, sql::StatementKind::Update)) {
        std::vector<sqlite3_value*>& row = p.rows.emplace_back();
        for (int i = 0; i < columns; ++i) {
            row.push_back(sqlite3_value_dup(sqlite3_column_value(select, i)));
            if (!row.back())
                throw std::bad_alloc();
        }
    }
    if (p.rows.empty())
        return 0;
    sqlite3_stmt* remove = p.add(prepareSqlite(keys.deleteRow));
    sqlite3_stmt* insert = p.add(prepareSqlite(keys.insertRow));
    execSqlite("SAVEPOINT norix_keys_at_end");
    try {
        for (const auto& row : p.rows) {
            sqlite3_bind_value(remove, 1, row.front());
            step(remove, sql::StatementKind::Update);
            sqlite3_reset(remove);
        }
        for (const auto& row : p.rows) {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(insert, i + 1, row[size_t(i)]);
            step(insert, sql::StatementKind::Update);
            sqlite3_reset(insert);
        }
    } catch (...) {
        execSqlite("ROLLBACK TO norix_keys_at_end; RELEASE norix_keys_at_end");
        throw;
    }
    execSqlite("RELEASE norix_keys_at_end");
    return qsizetype(p.rows.size());
}

void Engine::takeWriteLock()
{
    beginTransaction();
    // A write that changes nothing still takes SQLite's write lock, held until COMMIT or ROLLBACK.
    runCached(*this, cached_->writeLock, "UPDATE \"SYS.USER$\" SET NAME = NAME WHERE 0");
}

void Engine::commit()
{
    if (!writeAheadFiles_.isEmpty() && !sqlite3_get_autocommit(session_.handle()))
        refuseCommitAcrossWriteAheadFiles();
    ++transactionEpoch_;
    sequencesTaken_.clear();
    if (!sqlite3_get_autocommit(session_.handle()))
        runCached(*this, cached_->commit, "COMMIT");
}

void Engine::rollback()
{
    ++transactionEpoch_;
    if (sqlite3_get_autocommit(session_.handle())) {
        sequencesTaken_.clear();
        return;
    }
    if (sequencesTaken_.isEmpty()) {
        runCached(*this, cached_->rollback, "ROLLBACK");
        return;
    }
    // Undo the work, put the sequences back where this transaction left them and commit that, all
    // under the write lock, so no other session is handed a number this one already gave out.
    runCached(*this, cached_->rollbackToBegin, "ROLLBACK TO norix_transaction");
    keepSequencesTaken();
    sequencesTaken_.clear();
    runCached(*this, cached_->commit, "COMMIT");
}

namespace {

void checkSavepointName(const QString& name)
{
    const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    bool plain = !name.isEmpty() && letter(name.front().unicode());
    for (qsizetype i = 1; plain && i < name.size(); ++i)
        plain = letter(name[i].unicode()) || (name[i] >= u'0' && name[i] <= u'9');
    if (!plain)
        throw std::invalid_argument("a savepoint name must be a plain identifier");
}

} // namespace

// SQLite knows the program's savepoints by their depth, not their names: a task that sets and
// releases one for every row it writes then runs statements prepared once per depth, not a new
// text each time.
void Engine::runSavepointStatement(SavepointVerb verb, qsizetype depth)
{
    auto& byDepth = cached_->savepoints;
    if (byDepth.size() <= size_t(depth))
        byDepth.resize(size_t(depth) + 1);
    sqlite3_stmt*& stmt = byDepth[size_t(depth)][size_t(verb)];
    if (!stmt) {
        static const char* const verbs[] = {"SAVEPOINT", "RELEASE", "ROLLBACK TO"};
        stmt = prepareSqlite(QStringLiteral("%1 norix_savepoint_%2").arg(QLatin1String(verbs[size_t(verb)])).arg(depth));
    }
    step(stmt);
    sqlite3_reset(stmt);
}

void Engine::savepoint(const QString& name)
{
    checkSavepointName(name);
    beginTransaction();
    // Savepoints of an ended transaction went with it.
    std::erase_if(savepoints_, [&](const auto& s) { return s.second != transactionEpoch_; });
    runSavepointStatement(SavepointVerb::Set, qsizetype(savepoints_.size()));
    savepoints_.emplace_back(name, transactionEpoch_);
}

qsizetype Engine::openSavepoint(const QString& name) const
{
    if (!sqlite3_get_autocommit(session_.handle()))
        for (qsizetype i = qsizetype(savepoints_.size()) - 1; i >= 0; --i)
            if (savepoints_[std::size_t(i)].first == name && savepoints_[std::size_t(i)].second == transactionEpoch_)
                return i;
    throw OracleError(1086, QStringLiteral("ORA-01086: savepoint '%1' never established in this session or is invalid")
                                .arg(name.toUpper()));
}

void Engine::rollbackTo(const QString& name)
{
    checkSavepointName(name);
    const qsizetype at = openSavepoint(name);
    runSavepointStatement(SavepointVerb::RollbackTo, at);
    keepSequencesTaken();
    // The savepoints set after it are gone; it stays.
    savepoints_.erase(savepoints_.begin() + at + 1, savepoints_.end());
}

void Engine::release(const QString& name)
{
    checkSavepointName(name);
    const qsizetype at = openSavepoint(name);
    runSavepointStatement(SavepointVerb::Release, at);
    savepoints_.erase(savepoints_.begin() + at, savepoints_.end());
}

namespace {

// "NORIX_MAT.SQ_X@MASTER" -> the link's sequence table and "NORIX_MAT.SQ_X".
std::pair<QString, QString> sequenceTableAndName(const QString& sequence)
{
    const int at = int(sequence.indexOf(u'@'));
    if (at < 0)
        return {QStringLiteral("\"%1\"").arg(QLatin1String(sql::SequencesTable)), sequence};
    return {QStringLiteral("\"%1\".\"%2\"").arg(sql::Catalog::linkSchema(sequence.mid(at + 1)),
                                                QLatin1String(sql::SequencesTable)),
            sequence.left(at)};
}

} // namespace

void Engine::keepSequencesTaken()
{
    if (sequencesTaken_.isEmpty())
        return;
    if (!cached_->keepSequence)
        cached_->keepSequence = prepareSqlite(QStringLiteral("UPDATE \"%1\" SET NEXT_VALUE = ?2 WHERE NAME = ?1")
                                                  .arg(QLatin1String(sql::SequencesTable)));
    for (auto it = sequencesTaken_.constBegin(); it != sequencesTaken_.constEnd(); ++it) {
        const auto [table, name] = sequenceTableAndName(it.key());
        const bool linked = name.size() != it.key().size();
        sqlite3_stmt* stmt = linked ? prepareSqlite(QStringLiteral("UPDATE %1 SET NEXT_VALUE = ?2 WHERE NAME = ?1").arg(table))
                                    : cached_->keepSequence;
        bindValue(stmt, 1, name);
        sqlite3_bind_int64(stmt, 2, it.value());
        step(stmt);
        if (linked)
            sqlite3_finalize(stmt);
        else
            sqlite3_reset(stmt);
    }
}

qlonglong Engine::nextValue(const QString& sequence)
{
    // One update moves the sequence and, through its step function, tells the value it had and
    // the one it gives: the update takes the write lock, so no other session moves it between.
    // (A read after the update costs a statement more; an UPDATE ... RETURNING about three times
    // as much: its rows go through a table of their own.)
    static const QString update
        = QStringLiteral("UPDATE %1 SET NEXT_VALUE = %2(NEXT_VALUE, INCREMENT_BY) WHERE NAME = ?1");
    const bool linked = sequence.contains(u'@');
    const auto advanceOf = [&] {
        return prepareSqlite(update.arg(sequenceTableAndName(sequence).first, QLatin1String(SequenceStep)));
    };
    if (!linked && !cached_->nextValue) {
        cached_->nextValue = advanceOf();
        sequenceBound_.clear();
    }
    sqlite3_stmt* advance = linked ? advanceOf() : cached_->nextValue;
    sequenceStep_.reset();
    try {
        // The items of a task take one sequence after another: its name stays bound.
        if (linked || sequenceBound_ != sequence) {
            sequenceBound_.clear();
            bindValue(advance, 1, linked ? sequenceTableAndName(sequence).second : sequence);
            if (!linked)
                sequenceBound_ = sequence;
        }
        step(advance);
        if (sqlite3_changes(session_.handle()) == 0 || !sequenceStep_)
            throw OracleError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
    } catch (...) {
        linked ? void(sqlite3_finalize(advance)) : void(sqlite3_reset(advance));
        throw;
    }
    linked ? void(sqlite3_finalize(advance)) : void(sqlite3_reset(advance));
    const auto [value, next] = *sequenceStep_;
    // Outside a transaction the update commits with its statement; inside one it is remembered.
    if (!sqlite3_get_autocommit(session_.handle()))
        sequencesTaken_.insert(sequence, next);
    currentValues_.insert(sequence, value);
    return value;
}

void Engine::runDdl(const std::function<void()>& work, bool sequencesOnly)
{
    commit();
    const int versionBefore = sequencesOnly ? readSchemaVersion(*this, cached_->schemaVersion) : -1;
    beginTransaction();
    try {
        work();
    } catch (...) {
        rollback();
        catalogChanged();
        throw;
    }
    commit();
    // Reading every table's columns again takes far longer than a sequence's DDL: the demo
    // scripts and tests that set a sequence's start would pay it for each one.
    if (sequencesOnly && !catalogDirty_ && readSchemaVersion(*this, cached_->schemaVersion) == versionBefore) {
        catalog_.loadSequences(session_.handle(), [this](int rc) { raise(rc); });
        statements_.clear();   // their translations resolved sequence names against the old list
    } else {
        catalogChanged();
    }
}

std::optional<qlonglong> Engine::currentValue(const QString& sequence) const
{
    auto it = currentValues_.constFind(sequence);
    if (it == currentValues_.constEnd())
        return std::nullopt;
    return *it;
}

void Engine::createSessionPrivateTables()
{
    bool created = false;
    for (const QString& statement : sql::Catalog::sessionPrivateDdl(session_.handle(), [this](int rc) { raise(rc); })) {
        char* error = nullptr;
        const int rc = sqlite3_exec(session_.handle(), statement.toUtf8().constData(), nullptr, nullptr, &error);
        const bool exists = error && std::strstr(error, "already exists");
        sqlite3_free(error);
        if (rc != SQLITE_OK && !exists)
            raise(rc);
        created = created || rc == SQLITE_OK;
    }
    if (created)
        catalogChanged();
}

void Engine::clearSessionPrivateRows()
{
    // The connection's own tables, read from SQLite: a session that never needed the catalog
    // (a new file's image being completed) does not read it for this.
    QStringList tables;
    sqlite3_stmt* names = prepareSqlite(QStringLiteral("SELECT name FROM sqlite_temp_schema WHERE type = 'table'"));
    try {
        while (step(names))
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    } catch (...) {
        sqlite3_finalize(names);
        throw;
    }
    sqlite3_finalize(names);
    for (const QString& table : tables)
        execSqlite(QStringLiteral("DELETE FROM temp.\"%1\"").arg(table).toUtf8().constData());
}

std::pair<int, int> Engine::schemaVersions()
{
    sqlite3_stmt* temp = prepareSqlite(QStringLiteral("PRAGMA temp.schema_version"));
    const int tempVersion = step(temp) ? sqlite3_column_int(temp, 0) : -1;
    sqlite3_finalize(temp);
    return {readSchemaVersion(*this, cached_->schemaVersion), tempVersion};
}

namespace {

// Tables, sequences and indexes translate without the catalog; reloading it after each of them
// would make building the schema quadratic. A table's foreign key reads its parent there.
bool needsCatalog(const QString& statement)
{
    const auto tokens = sql::tokenize(statement);
    size_t i = 0;
    if (tokens.size() < 3 || !tokens[i++].isWord("CREATE"))
        return true;
    if (std::any_of(tokens.begin(), tokens.end(), [](const auto& t) { return t.isWord("REFERENCES"); }))
        return true;
    if (tokens[i].isWord("GLOBAL") || tokens[i].isWord("UNIQUE"))
        i += tokens[i].isWord("GLOBAL") ? 2 : 1;
    return !(tokens[i].isWord("TABLE") || tokens[i].isWord("SEQUENCE") || tokens[i].isWord("INDEX"));
}

} // namespace

QByteArray Engine::buildSchemaImage()
{
    std::unique_ptr<Session> session = Session::openBlank();
    Engine& engine = session->engine();
    engine.buildingImage_ = true;
    bool pending = true;   // DDL ran since the catalog was last loaded
    // Views run once every file's tables exist: a view of one schema may read another's tables,
    // whatever the order of their files.
    std::vector<std::pair<const char*, QString>> views;
    std::vector<std::pair<const char*, QString>> statements;
    for (const schema::File& file : schema::files())
        for (const QString& statement : schema::splitStatements(QString::fromUtf8(file.text))) {
            const auto tokens = sql::tokenize(statement);
            const bool view = tokens.size() > 2 && tokens[0].isWord("CREATE")
                              && (tokens[1].isWord("VIEW") || (tokens[1].isWord("OR") && tokens.size() > 4
                                                               && tokens[3].isWord("VIEW")));
            (view ? views : statements).emplace_back(file.name, statement);
        }
    statements.insert(statements.end(), views.begin(), views.end());
    // A foreign key may name a parent of a later file (an invoice's receivable titles are of the
    // financial schema, the invoices of the materials one): a table whose parent, or a statement
    // whose table, does not exist yet waits for a later round, in its order.
    while (!statements.empty()) {
        std::vector<std::pair<const char*, QString>> later;
        std::optional<OracleError> missing;
        for (const auto& [fileName, statement] : statements) {
            const bool needs = needsCatalog(statement);
            engine.catalogDirty_ = needs && pending;
            if (needs)
                pending = false;
            try {
                session->execute(statement);
            } catch (const OracleError& e) {
                if (e.code() != 942)
                    qFatal("schema file %s: %s\n%s", fileName, qPrintable(e.text()), qPrintable(statement));
                later.emplace_back(fileName, statement);
                if (!missing)
                    missing = e;
            }
            pending = pending || engine.catalogDirty_;
        }
        if (later.size() == statements.size())
            qFatal("schema file %s: %s\n%s", later.front().first, qPrintable(missing->text()),
                   qPrintable(later.front().second));
        statements = std::move(later);
    }
    engine.commit();
    engine.buildingImage_ = false;
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(session->handle(), "main", &size, 0);
    QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3_free(data);
    return image;
}

QByteArray Engine::changeImage(QByteArray image, const std::function<void(Session&)>& change)
{
    // The change goes into the image's own buffer, with room to grow at its end: each copy of
    // megabytes would cost a fresh page fault per 4 kB, which a fresh database's start-up pays.
    const qsizetype size = image.size();
    image.resize(size + ImageRoomForUsers);
    {
        std::unique_ptr<Session> session = Session::openBlank();
        if (sqlite3_deserialize(session->handle(), "main", reinterpret_cast<unsigned char*>(image.data()), size,
                                image.size(), 0) != SQLITE_OK)
            throw OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [image]"));
        change(*session);
        sqlite3_int64 written = 0;
        const unsigned char* data = sqlite3_serialize(session->handle(), "main", &written, SQLITE_SERIALIZE_NOCOPY);
        if (data != reinterpret_cast<const unsigned char*>(image.constData()))
            throw OracleError(600, QStringLiteral("ORA-00600: internal error code, arguments: [image]"));
        image.truncate(qsizetype(written));
    }   // the session lets go of the buffer before it is returned
    return image;
}

QByteArray Engine::imageWithUsers(QByteArray image)
{
    return changeImage(std::move(image), [](Session& session) {
        Engine& engine = session.engine();
        engine.catalogDirty_ = true;
        engine.createSessionPrivateTables();   // the catalog lists them as this connection has them
        installUsers(session);
        for (const QString& statement : sql::dictionaryViewsDdl())
            engine.execSqlite(statement.toUtf8().constData());
        engine.commit();
        engine.ensureCatalog();
        imageCatalog() = engine.catalog_;
    });
}

QByteArray Engine::imageWithoutUsers(QByteArray image)
{
    return changeImage(std::move(image), [](Session& session) { replaceUsers(session, false); });
}

} // namespace server
