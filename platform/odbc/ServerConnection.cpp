/*
 * Runs statements over an ODBC connection, to Oracle or another server, and hands results, output
 * values and errors back in the embedded engine's form, with Oracle codes where one is known.
 * connectServer logs in and wraps the handle in a Link, which the connection and its cursors
 * share, so it closes after the last of them. A cursor takes a statement from the Link's cache or
 * makes one, binds buffers it owns and executes. Rows then come in column-bound blocks or, when a
 * long column is present, singly; the cursor's destructor gives the statement back to the cache.
 */
#include "platform/odbc/ServerConnection.h"

#include "core/Exceptions.h"
#include "core/Settings.h"
#include "core/TDateTime.h"
#include "platform/odbc/BindMarkers.h"
#include "platform/odbc/Driver.h"
#include "server/LruCache.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sql.h>
#include <sqlext.h>

namespace odbc {

namespace {

using server::OracleError;
using server::OracleType;

// Both sides are taken as 16-bit UTF-16 units. The non-const data() detaches the text first, so a
// driver that writes through the pointer cannot reach another copy of it. The text has to outlive
// the call it is passed to.
SQLWCHAR* wide(QString& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

// ---------------------------------------------------------------- errors

// The driver's text without the bracketed names of the driver manager and driver in front.
QString serverText(QString text)
{
    // Only a run of brackets at the very start goes: "[A][B] text [c]" becomes "text [c]".
    static const QRegularExpression prefix(QStringLiteral("^(\\s*\\[[^\\]]*\\])+\\s*"));
    text.remove(prefix);
    return text.trimmed();
}

// The Oracle error of the same meaning as a state of another server.
struct MappedState {
    const char* state;
    int code;
    const char* text;
};
// errorFrom takes the row whose state matches and lets constraintOf fill any %1. HYT00 is how ODBC
// reports a statement that ran past its time-out, so a time-out reaches callers as 1013, like a
// cancel. State 23503 is not in the table because it stands for two Oracle codes, told apart by
// the message.
constexpr MappedState mappedStates[] = {
    {"23505", 1, "ORA-00001: unique constraint (%1) violated"},
    {"23502", 1400, "ORA-01400: cannot insert NULL into (%1)"},
    {"23514", 2290, "ORA-02290: check constraint (%1) violated"},
    {"22001", 12899, "ORA-12899: value too large for column"},
    {"22003", 1438, "ORA-01438: value larger than specified precision allowed for this column"},
    {"22012", 1476, "ORA-01476: divisor is equal to zero"},
    {"55P03", 54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
    {"40P01", 60, "ORA-00060: deadlock detected while waiting for resource"},
    {"40001", 8177, "ORA-08177: can't serialize access for this transaction"},
    {"57014", 1013, "ORA-01013: user requested cancel of current operation"},
    {"HYT00", 1013, "ORA-01013: user requested cancel of current operation"},
    {"HYT01", 1013, "ORA-01013: user requested cancel of current operation"},
    {"42P01", 942, "ORA-00942: table or view does not exist"},
    {"42703", 904, "ORA-00904: invalid identifier"},
    {"42883", 904, "ORA-00904: invalid identifier"},
    {"42601", 900, "ORA-00900: invalid SQL statement"},
    {"3B001", 1086, "ORA-01086: savepoint never established in this session or is invalid"},
    {"28000", 1017, "ORA-01017: invalid username/password; logon denied"},
    {"28P01", 1017, "ORA-01017: invalid username/password; logon denied"},
    {"IM002", 12154, "ORA-12154: TNS:could not resolve the connect identifier specified"},
    {"08001", 12541, "ORA-12541: TNS:no listener"},
    {"08S01", 3113, "ORA-03113: end-of-file on communication channel"},
    {"08003", 3114, "ORA-03114: not connected to ORACLE"},
};

// The constraint a server's message names, or the column ("TABLE"."COLUMN") of a missing value.
QString constraintOf(const QString& text)
{
    // The column pattern is tried first, because a message about a missing value can mention a
    // constraint as well. From column "nome" of relation "cliente" comes "cliente"."nome", table
    // first; a message that fits neither pattern gives an empty text.
    static const QRegularExpression constraint(QStringLiteral("constraint \"([^\"]+)\""));
    static const QRegularExpression column(QStringLiteral("column \"([^\"]+)\" of relation \"([^\"]+)\""));
    if (const QRegularExpressionMatch m = column.match(text); m.hasMatch())
        return QStringLiteral("\"%1\".\"%2\"").arg(m.captured(2), m.captured(1));
    const QRegularExpressionMatch m = constraint.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Tries three sources in turn: an ORA- code in any of the records, then the state of the first
// record, then the caller's context. The code stays 0 when no Oracle code was found, which
// connectServer tests for. The secret is masked last, so it is covered wherever it ended up in the
// message.
OracleError errorFrom(const std::vector<Diagnostic>& all, const QString& context, const QString& secret)
{
    QString message;
    int code = 0;
    static const QRegularExpression ora(QStringLiteral("ORA-(\\d{5})"));
    for (const Diagnostic& d : all) {
        // The server's own error passes through, from its code on.
        if (const QRegularExpressionMatch m = ora.match(d.text); m.hasMatch()) {
            // The message starts at the match: "[A][B]ORA-00942: table..." gives code 942 and a
            // text that begins with ORA-00942.
            code = m.captured(1).toInt();
            message = d.text.mid(m.capturedStart());
            break;
        }
    }
    if (message.isEmpty() && !all.empty()) {
        const Diagnostic& first = all.front();
        const QString detail = serverText(first.text);
        // A refused login comes as a failed connection on some servers.
        const QString state = first.state == QLatin1String("08001")
                                      && detail.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
                                  ? QStringLiteral("28000")
                                  : first.state;
        for (const MappedState& s : mappedStates) {
            if (state != QLatin1String(s.state))
                continue;
            code = s.code;
            QString head = QString::fromLatin1(s.text);
            if (head.contains(QLatin1String("%1")))
                head = head.arg(constraintOf(detail));
            message = head + u'\n' + detail;
            break;
        }
        // A foreign key names the side that is missing: the parent on insert, the child on delete.
        if (message.isEmpty() && first.state == QLatin1String("23503")) {
            // A text with "update or delete" means that other rows still point at the one being
            // changed, 2292; any other text is taken as a missing parent, 2291. The 0 before %1
            // pads the code to five digits: ORA-02291.
            const bool child = detail.contains(QLatin1String("update or delete"), Qt::CaseInsensitive);
            code = child ? 2292 : 2291;
            message = QStringLiteral("ORA-0%1: integrity constraint (%2) violated - %3\n")
                          .arg(code)
                          .arg(constraintOf(detail), child ? QStringLiteral("child record found")
                                                         : QStringLiteral("parent key not found"))
                      + detail;
        }
        if (message.isEmpty())
            message = QStringLiteral("[%1] %2").arg(first.state, detail);
    }
    // The context goes in front only while the code is 0, so that a text with an Oracle code keeps
    // the code at its start.
    if (message.isEmpty())
        message = context;
    else if (!context.isEmpty() && code == 0)
        message = context + QStringLiteral(": ") + message;
    if (!secret.isEmpty())
        message.replace(secret, QStringLiteral("***"));
    return OracleError(code, message);
}

// The handle must be just as the failed call left it, since another call on it replaces the
// records read here.
[[noreturn]] void raise(SQLSMALLINT type, SQLHANDLE handle, const QString& context = QString())
{
    throw errorFrom(diagnostics(type, handle), context, QString());
}

// SQL_SUCCESS_WITH_INFO counts as success, so a driver's warnings pass unreported. SQL_NO_DATA
// counts as failure; where it is a normal outcome, the caller has to test for it first.
void check(SQLRETURN r, SQLSMALLINT type, SQLHANDLE handle, const QString& context = QString())
{
    if (!SQL_SUCCEEDED(r))
        raise(type, handle, context);
}

// ---------------------------------------------------------------- values

constexpr SQLLEN NumberWidth = 160;        // a NUMBER's text, its 40 digits, sign, point and exponent
constexpr int LongestBoundText = 4000;     // longer texts are read in pieces
constexpr SQLLEN OutTextChars = 32767;     // PL/SQL's longest VARCHAR2
// These two size a block: describe() takes as many rows as fit in 1 MiB, but at least 1 and at
// most 1000.
constexpr int FetchBlockBytes = 1 << 20;
constexpr int MaxBlockRows = 1000;

// A number as the driver writes it, in the form the embedded engine hands it over: an integer
// when it is integral and fits 64 bits, a double when 15 significant digits hold it, every digit
// otherwise.
struct NumberValue {
    // Says which one of the three members below holds the value; the other two keep their
    // defaults.
    enum Kind { Integer, Real, Wide } kind = Integer;
    qint64 integer = 0;
    double real = 0;
    QVariant wide;
};

// Tries the cheap routes first. Text without point or exponent and with at most 18 significant
// digits fits 64 bits: "1234" becomes Integer. Text with up to 15 digits goes to a double: "12.5"
// becomes Real. Anything else, such as a whole number of 20 digits, goes through Decimal, whose
// form picks the kind. Text that is empty, takes 160 bytes or more, or is refused by Decimal
// raises ORA-01722.
NumberValue parseNumber(const char* text, qsizetype size)
{
    char s[NumberWidth];
    if (size <= 0 || size >= qsizetype(sizeof s))
        throw OracleError(1722, QStringLiteral("ORA-01722: invalid number"));
    // Works on a copy, because a decimal comma is overwritten below and the caller's cell may be
    // read again by another value() call.
    std::memcpy(s, text, size_t(size));
    char* const end = s + size;
    // A driver that follows the session's national settings may write a decimal comma.
    char* point = std::find(s, end, '.');
    if (point == end) {
        // Looked for only when there is no point: "1,5" becomes "1.5". std::from_chars accepts the
        // point alone, whatever the locale.
        point = std::find(s, end, ',');
        if (point != end)
            *point = '.';
    }
    int significant = 0;
    bool leading = true, exponent = false;
    for (const char* c = s; c != end; ++c) {
        if (*c == 'e' || *c == 'E') {
            exponent = true;
            break;
        }
        // Zeros ahead of the first other digit take no precision and are not counted: "0.0125" has
        // 3 significant digits, "1200" has 4.
        if (*c >= '1' && *c <= '9')
            leading = false;
        if (*c >= '0' && *c <= '9' && !leading)
            ++significant;
    }
    NumberValue n;
    if (point == end && !exponent && significant <= 18
        && std::from_chars(s, end, n.integer).ec == std::errc()) {
        n.kind = NumberValue::Integer;
        return n;
    }
    if (significant <= 15 && std::from_chars(s, end, n.real).ec == std::errc()) {
        n.kind = NumberValue::Real;
        return n;
    }
    using server::functions::Decimal;
    Decimal d;
    if (!Decimal::parse(QString::fromLatin1(s, size), d))
        throw OracleError(1722, QStringLiteral("ORA-01722: invalid number"));
    const Decimal exact = d.roundToPrecision();
    switch (exact.form()) {
    case Decimal::Form::Integer:
        n.kind = NumberValue::Integer;
        exact.toInteger(n.integer);
        break;
    case Decimal::Form::Double:
        n.kind = NumberValue::Real;
        n.real = exact.toDouble();
        break;
    default:
        n.kind = NumberValue::Wide;
        n.wide = server::wideNumberValue(exact.toStored());
    }
    return n;
}

// Takes its argument by value, so that a wide number can be moved out instead of copied.
QVariant variantOf(NumberValue n)
{
    return n.kind == NumberValue::Integer ? QVariant(qlonglong(n.integer))
           : n.kind == NumberValue::Real  ? QVariant(n.real)
                                          : std::move(n.wide);
}

QVariant numberFromText(const char* text, qsizetype size) { return variantOf(parseNumber(text, size)); }

// The text a number is bound as: its exact digits, '.' as the point.
QByteArray numberText(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<server::WideNumber>())
        return v.value<server::WideNumber>().toString().toLatin1();
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return QByteArray::number(v.toLongLong());
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QString: {
        // A text bound as a number may be written with a decimal comma: " 1,5 " goes out as "1.5".
        QString t = v.toString().trimmed();
        t.replace(u',', u'.');
        return t.toLatin1();
    }
    default: {
        QString t = server::functions::Decimal::fromDouble(v.toDouble()).toText(QLatin1Char('.'));
        // A missing zero before the point is put back: ".5" becomes "0.5" and "-.5" becomes
        // "-0.5".
        if (t.startsWith(u'.'))
            t.prepend(u'0');
        else if (t.startsWith(QLatin1String("-.")))
            t.insert(1, u'0');
        return t.toLatin1();
    }
    }
}

// Day numbers as core::TDateTime counts them, worked out on the calendar alone: a date-time from
// the server has no time zone, and asking the system's for each value would cost more than the
// rest of a fetch.
constexpr double MsecPerDay = 86400000.0;
// Day 0 of the count: 31 December 1899 is 1.0, and noon of that day is 1.5.
const qint64 EpochJulianDay = QDate(1899, 12, 30).toJulianDay();

// The structure's fraction is in billionths of a second, and dividing by 1000000 keeps whole
// milliseconds. 1 January 1900 at 06:00 is day 2 and gives 2.25; 29 December 1899 at 06:00 is day
// -1 and gives -1.25.
double dayNumber(const SQL_TIMESTAMP_STRUCT& t)
{
    const qint64 days = QDate(t.year, t.month, t.day).toJulianDay() - EpochJulianDay;
    const double fraction
        = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000.0 + double(t.fraction / 1000000u);
    // Negative day numbers keep the time as a positive fraction of the day they name.
    return days >= 0 ? double(days) + fraction / MsecPerDay : double(days) - fraction / MsecPerDay;
}

// The way back from dayNumber: the whole part counts days and the size of the fraction, its sign
// dropped, is the time. For 2.25 the fraction is 0.25 * 86400000 = 21600000 ms, so the result is 1
// January 1900, 06:00:00.
SQL_TIMESTAMP_STRUCT timestamp(double value)
{
    const double whole = std::trunc(value);
    // Rounded to the nearest millisecond, because most times have no exact binary fraction;
    // cutting off could turn 10:00:00 into 09:59:59.999.
    qint64 ms = std::llround(std::fabs(value - whole) * MsecPerDay);
    qint64 days = qint64(whole);
    if (ms >= qint64(MsecPerDay)) {   // rounding reached the next day
        ms -= qint64(MsecPerDay);
        days += value >= 0 ? 1 : -1;
    }
    const QDate date = QDate::fromJulianDay(EpochJulianDay + days);
    SQL_TIMESTAMP_STRUCT t{};
    t.year = SQLSMALLINT(date.year());
    t.month = SQLUSMALLINT(date.month());
    t.day = SQLUSMALLINT(date.day());
    t.hour = SQLUSMALLINT(ms / 3600000);
    t.minute = SQLUSMALLINT(ms / 60000 % 60);
    t.second = SQLUSMALLINT(ms / 1000 % 60);
    // Milliseconds go back to billionths of a second, the unit of this field.
    t.fraction = SQLUINTEGER(ms % 1000) * 1000000u;
    return t;
}

// Any value that is not of a date type is taken as a day number already; QVariant gives 0 for one
// it cannot convert, which is the epoch date.
double dayNumberOf(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<core::TDateTime>())
        return v.value<core::TDateTime>().value;
    if (v.typeId() == QMetaType::QDateTime)
        return core::TDateTime::fromQDateTime(v.toDateTime()).value;
    if (v.typeId() == QMetaType::QDate)
        return core::TDateTime::fromQDateTime(v.toDate().startOfDay()).value;
    return v.toDouble();
}

// The choice also decides how a column is read: Number and Date have cells of fixed width, while
// Clob and Blob put the whole result in long mode. Types not listed, such as a time of day or a
// GUID, are read as text.
OracleType typeOfColumn(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTEGER: case SQL_SMALLINT: case SQL_BIGINT:
    case SQL_TINYINT: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: case SQL_BIT:
        return OracleType::Number;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
        return OracleType::Date;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
        return OracleType::Clob;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
        return OracleType::Blob;
    default:
        return OracleType::Varchar2;
    }
}

// ---------------------------------------------------------------- the connection's state

class Prepared;

// The ODBC connection and what hangs on it. Cursors keep it alive, so that their statements are
// freed before it disconnects whatever order the objects go in.
class Link {
public:
    // Asks the driver what it is and how it behaves, then turns autocommit off, on a borrowed
    // handle as well. If that last step fails the constructor throws and the destructor does not
    // run, so the handle is still the caller's to close.
    Link(SQLHDBC dbc, bool owned, QString dataSource) : dbc(dbc), owned(owned), dataSource(std::move(dataSource))
    {
        SQLWCHAR name[128] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
            dbms = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
        // The parameter of the same name was moved from and hides the member, hence this->. With
        // no name given, as for a borrowed handle, the driver is asked for it.
        if (this->dataSource.isEmpty()
            && SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DATA_SOURCE_NAME, name, sizeof name, &length)))
            this->dataSource = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
        // Preset to the answer assumed when the driver gives none: open cursors then count as
        // surviving a commit, and likewise a rollback below.
        SQLUSMALLINT behaviour = SQL_CB_PRESERVE;
        if (SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)))
            commitClosesCursors = behaviour != SQL_CB_PRESERVE;
        behaviour = SQL_CB_PRESERVE;
        if (SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_CURSOR_ROLLBACK_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)))
            rollbackClosesCursors = behaviour != SQL_CB_PRESERVE;
        bool ok = false;
        // In seconds, the unit of SQL_ATTR_QUERY_TIMEOUT. A setting that is missing, not a whole
        // number, zero or negative gives 0, and no time-out is then set on statements.
        const int timeout = core::InstallationSetting(QStringLiteral("NORIX_STATEMENT_TIMEOUT")).toInt(&ok);
        statementTimeout = ok && timeout > 0 ? timeout : 0;
        // The system ends its transactions itself, as on Oracle.
        check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, dbc, QStringLiteral("Falha ao abrir a transação ODBC"));
    }

    ~Link()
    {
        // Cached statements belong to this handle and must be freed before it disconnects; left to
        // the member's own destructor, they would go only after this body.
        cache.clear();
        if (!owned)
            return;
        // As a logoff without commit does.
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        // Comes after the rollback because ODBC refuses to disconnect while a transaction is open.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }

    // Runs one statement of the connection's own (savepoints) at once.
    void run(const QString& sql)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc);
        struct Free {
            SQLHSTMT s;
            ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
        } free{stmt};
        QString text = sql;
        // Raised before the call, since a statement that fails may still have opened a
        // transaction.
        pending = true;
        const SQLRETURN r = SQLExecDirectW(stmt, wide(text), SQL_NTS);
        if (r != SQL_NO_DATA)
            check(r, SQL_HANDLE_STMT, stmt);
    }

    bool isOracle() const { return dbms.contains(QLatin1String("Oracle"), Qt::CaseInsensitive); }

    SQLHDBC dbc;
    bool owned;
    QString dataSource;
    QString dbms;
    int statementTimeout = 0;
    bool commitClosesCursors = false, rollbackClosesCursors = false;
    bool pending = false;   // work since the last commit or rollback
    // Keyed by the SQL text as written, so the same statement with other spacing is a separate
    // entry. Its size is NORIX_STATEMENT_CACHE, or 1000 when that is not a positive number.
    server::LruCache<QString, std::shared_ptr<Prepared>> cache{[] {
        bool ok = false;
        const int n = core::InstallationSetting(QStringLiteral("NORIX_STATEMENT_CACHE")).toInt(&ok);
        return ok && n > 0 ? n : 1000;
    }()};
};

// A statement of the connection, with the names of its binds in marker order. It is prepared on
// the server at its first run, once its parameters are bound: some drivers need their types then.
class Prepared {
public:
    // Allocates the handle but sends nothing to the server yet. The time-out is set only here,
    // because reset() leaves it on the handle for later cursors.
    Prepared(Link& link, const QString& sql) : markers_(markBinds(sql))
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &stmt), SQL_HANDLE_DBC, link.dbc);
        if (link.statementTimeout > 0)
            SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(link.statementTimeout)), 0);
    }
    ~Prepared() { SQLFreeHandle(SQL_HANDLE_STMT, stmt); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // The driver's call syntax runs directly each time: drivers that turn it into their server's
    // own call do so only then.
    bool direct() const { return markers_.text.trimmed().startsWith(u'{'); }

    void prepareOnServer()
    {
        // A statement from the cache is already prepared and skips this. The flag goes up only
        // after success, so a failed prepare is tried again at the next run.
        if (preparedOnServer_ || direct())
            return;
        QString text = markers_.text;
        check(SQLPrepareW(stmt, wide(text), SQL_NTS), SQL_HANDLE_STMT, stmt);
        preparedOnServer_ = true;
    }

    const MarkedBinds& markers() const { return markers_; }
    // Ready for the next cursor: no result, bindings or block left.
    void reset()
    {
        // The driver still holds the addresses of the last cursor's columns, parameters, row
        // counter and row status array. All are dropped before that cursor's memory goes, or a
        // later fetch would write into freed memory. The row array size returns to 1 to match.
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_UNBIND);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }

    SQLHSTMT stmt = SQL_NULL_HSTMT;

private:
    MarkedBinds markers_;
    bool preparedOnServer_ = false;
};

// ---------------------------------------------------------------- cursors

// One bind marker's value and buffer, alive until the statement ran.
struct ParamBuffer {
    QByteArray data;
    // The value's length in bytes, or SQL_NULL_DATA. The driver keeps the address of this field
    // and, for an output bind, writes the returned length into it.
    SQLLEN indicator = 0;
    OracleType kind = OracleType::Unknown;
    SQLSMALLINT io = SQL_PARAM_INPUT;
    SQLSMALLINT cType = SQL_C_WCHAR;
};

// How a result column is read: bound in blocks, or piece by piece (long values).
struct ColumnPlan {
    OracleType kind = OracleType::Varchar2;
    SQLSMALLINT cType = SQL_C_WCHAR;
    // Stays 0 for a long value, which has no cell in a block.
    SQLLEN width = 0;                       // bytes per row in the block
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

// What bind() recorded. It becomes a ParamBuffer only at execute(), so binds may come in any order
// and be replaced until then.
struct Bound {
    QVariant value;
    server::BindDirection direction = server::BindDirection::In;
    OracleType type = OracleType::Unknown;
};

// Can be executed again, with the same or new binds; each run starts over. next() moves to a row,
// and value() reads the row it moved to. The driver writes into params_, plans_, rowStatus_ and
// rowsFetched_ through stored addresses, so they must not be resized or moved while it may still
// use them.
class ServerCursor final : public server::Cursor {
public:
    ServerCursor(std::shared_ptr<Link> link, const QString& sql) : link_(std::move(link)), sql_(sql)
    {
        // A statement from the cache may already be prepared on the server, which saves a round
        // trip; when there is none, a new one is made.
        prepared_ = link_->cache.take(sql);
        if (!prepared_)
            prepared_ = std::make_shared<Prepared>(*link_, sql);
    }

    ~ServerCursor() override
    {
        // Back to the connection's cache for the next cursor of the same text.
        prepared_->reset();
        // link_ is still held at this point, so the connection is open should the cache have to
        // drop a statement.
        link_->cache.insert(sql_, std::move(prepared_));
    }

    QStringList parameterNames() const override
    {
        QStringList names;
        // A name at several markers is listed once, at its first place, since one bind() call
        // serves all its markers.
        for (const QString& n : prepared_->markers().names)
            if (!names.contains(n))
                names.append(n);
        return names;
    }

    void bind(const QString& name, const QVariant& value, server::BindDirection direction, OracleType type) override
    {
        // ":id", "id" and "ID" are the same bind, because markBinds stores names in upper case
        // without the colon. A second call replaces the first value, and a name the statement
        // lacks is stored but never looked up.
        QString n = name.startsWith(u':') ? name.mid(1) : name;
        binds_.insert(n.toUpper(), Bound{value, direction, type});
    }
    void clearBindings() override { binds_.clear(); }

    void execute() override
    {
        SQLHSTMT stmt = prepared_->stmt;
        // Old results and column bindings go before the plans are cleared; otherwise the driver
        // would keep addresses of buffers already released.
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_UNBIND);
        columns_.clear();
        plans_.clear();
        rowsAffected_ = 0;
        fetched_ = position_ = 0;
        current_ = -1;
        done_ = false;
        // A missing bind raises ORA-01008 here, before pending goes up, so such a run does not
        // mark the transaction as open.
        bindParameters(stmt);
        prepared_->prepareOnServer();
        link_->pending = true;
        QString text = prepared_->direct() ? prepared_->markers().text : QString();
        SQLRETURN r = prepared_->direct() ? SQLExecDirectW(stmt, wide(text), SQL_NTS) : SQLExecute(stmt);
        // SQL_NO_DATA is how ODBC answers an UPDATE or DELETE that matched no row: a normal run
        // with 0 rows affected.
        if (r != SQL_NO_DATA && !SQL_SUCCEEDED(r))
            raise(SQL_HANDLE_STMT, stmt);
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
        query_ = count > 0;
        if (query_) {
            describe(stmt, count);
        } else {
            // A driver that cannot tell the count gives -1, and the total then stays 0.
            SQLLEN rows = 0;
            if (r != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(stmt, &rows)) && rows > 0)
                rowsAffected_ = rows;
        }
        if (hasOutput_) {
            // Output values arrive once every result of the call was read.
            if (query_) {
                while (SQL_SUCCEEDED(r = SQLMoreResults(stmt))) {}
                // The rows were passed over, not kept: a call with output binds offers only their
                // values, so next() answers false afterwards.
                query_ = false;
                columns_.clear();
            }
            readOutput();
        }
    }

    bool next() override
    {
        if (!query_)
            return false;
        // Another block is fetched only when this one is used up. position_ runs one ahead of
        // current_, the row that value() reads.
        if (position_ >= fetched_ && !fetchBlock())
            return false;
        current_ = position_++;
        if (longMode_)
            readLongRow();
        return true;
    }

    int columnCount() const override { return int(columns_.size()); }
    const server::ColumnInfo& column(int index) const override { return columns_.at(size_t(index)); }
    QVariant value(int index) const override
    {
        // Before the first next() there is no row to read; the caller gets an invalid QVariant,
        // the same as for a NULL.
        if (current_ < 0)
            return QVariant();
        return longMode_ ? rowValues_.at(size_t(index)) : cell(index, current_);
    }

    // Fewer rows than maxRows means the result has ended. An error in a later block is thrown
    // after the earlier rows have already reached the sink.
    int fetch(server::RowSink& sink, int maxRows) override
    {
        int rows = 0;
        const int count = int(columns_.size());
        while (rows < maxRows && next()) {
            for (int c = 0; c < count; ++c) {
                if (longMode_)
                    emitValue(sink, c, rowValues_[size_t(c)]);
                else
                    emitCell(sink, c, current_);
            }
            sink.endRow();
            ++rows;
        }
        return rows;
    }

    long long rowsAffected() const override { return rowsAffected_; }
    QVariant outValue(const QString& name) const override { return outValues_.value(name.toUpper()); }
    bool isQuery() const override { return query_; }

private:
    void bindParameters(SQLHSTMT stmt)
    {
        const MarkedBinds& m = prepared_->markers();
        // Every buffer exists before the first is bound, because bindOne gives the driver
        // addresses inside them and a growing vector would move them. A name at two markers gets
        // two buffers with the same input value.
        params_.assign(m.names.size(), ParamBuffer());
        hasOutput_ = false;
        outValues_.clear();
        for (qsizetype i = 0; i < m.names.size(); ++i) {
            const auto it = binds_.constFind(m.names.at(i));
            if (it == binds_.constEnd())
                throw OracleError(1008, QStringLiteral("ORA-01008: not all variables bound"));
            ParamBuffer& p = params_[size_t(i)];
            const Bound& b = *it;
            // A block may assign any of its binds: each comes back, as the embedded engine does it.
            const server::BindDirection direction = m.block && b.direction == server::BindDirection::In
                                                        ? server::BindDirection::InOut
                                                        : b.direction;
            p.io = direction == server::BindDirection::Out     ? SQL_PARAM_OUTPUT
                   : direction == server::BindDirection::InOut ? SQL_PARAM_INPUT_OUTPUT
                                                                : SQL_PARAM_INPUT;
            // One output bind is enough to make execute() read the call to its end. Since a
            // block's input binds became InOut above, every block that has binds goes that way.
            hasOutput_ = hasOutput_ || p.io != SQL_PARAM_INPUT;
            bindOne(stmt, SQLUSMALLINT(i + 1), p, b);
        }
    }

    static OracleType kindOf(const Bound& b)
    {
        // The caller's type wins over a guess from the value. This matters for a NULL and for an
        // output bind without a value, which have no useful type of their own and would otherwise
        // go as text.
        if (b.type != OracleType::Unknown)
            return b.type;
        const QVariant& v = b.value;
        if (v.userType() == qMetaTypeId<core::TDateTime>() || v.typeId() == QMetaType::QDate
            || v.typeId() == QMetaType::QDateTime)
            return OracleType::Date;
        if (v.userType() == qMetaTypeId<server::WideNumber>())
            return OracleType::Number;
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
        case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double:
        case QMetaType::Float: case QMetaType::Bool:
            return OracleType::Number;
        case QMetaType::QByteArray: return OracleType::Blob;
        default: return OracleType::Varchar2;
        }
    }

    // Chooses for each kind the C type of the buffer, the SQL type declared to the server and the
    // size. The buffer takes the input value first and, for an output bind, is then grown to leave
    // room for what comes back.
    void bindOne(SQLHSTMT stmt, SQLUSMALLINT n, ParamBuffer& p, const Bound& b)
    {
        const bool null = !b.value.isValid() || b.value.isNull();
        const bool output = p.io != SQL_PARAM_INPUT;
        p.kind = kindOf(b);
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        switch (p.kind) {
        case OracleType::Number: {
            p.cType = SQL_C_CHAR;
            sqlType = SQL_NUMERIC;
            p.data = null ? QByteArray() : numberText(b.value);
            // The decimals are counted before the buffer may grow, as they come from its length:
            // "12.50" gives 2 and "12" gives 0. The declared precision is at least 38, the most a
            // NUMBER column can declare.
            const qsizetype point = p.data.indexOf('.');
            digits = point < 0 ? 0 : SQLSMALLINT(p.data.size() - point - 1);
            size = std::max<SQLULEN>(38, SQLULEN(p.data.size()));
            if (output)
                p.data.resize(NumberWidth);
            break;
        }
        case OracleType::Date: {
            p.cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            const SQL_TIMESTAMP_STRUCT t = null ? SQL_TIMESTAMP_STRUCT{} : timestamp(dayNumberOf(b.value));
            p.data = QByteArray(reinterpret_cast<const char*>(&t), sizeof t);
            // 23 characters with 3 decimals describe a text such as 2024-01-31 12:30:45.123, which
            // is as fine as timestamp() gets.
            size = 23;
            digits = 3;
            break;
        }
        case OracleType::Blob: {
            p.cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            p.data = null ? QByteArray() : b.value.toByteArray();
            size = std::max<SQLULEN>(1, SQLULEN(p.data.size()));
            // The server needs room to write: at least 32767 bytes, more when the input is longer.
            // The indicator set below still gives the input's own length.
            if (output) {
                p.data.resize(std::max<qsizetype>(p.data.size(), OutTextChars));
                size = SQLULEN(p.data.size());
            }
            break;
        }
        default: {
            p.cType = SQL_C_WCHAR;
            const QString text = null ? QString() : b.value.toString();
            p.data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            // Output text gets room for at least 32767 characters, more than LongestBoundText, so
            // it is declared as the long type. Input text of up to 4000 units stays SQL_WVARCHAR
            // unless it is bound as a Clob.
            const qsizetype chars = output ? std::max<qsizetype>(text.size(), OutTextChars) : text.size();
            sqlType = p.kind == OracleType::Clob || chars > LongestBoundText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            size = std::max<SQLULEN>(1, SQLULEN(chars));
            if (output)
                p.data.resize((chars * 2 + 1) * 2);   // room for surrogate pairs and the end mark
            break;
        }
        }
        // Without this, an empty value would leave nothing of its own for the driver to point at.
        if (p.data.isEmpty())
            p.data.resize(2);   // a buffer to point at, even for an empty text or a NULL
        if (null)
            p.indicator = SQL_NULL_DATA;
        else if (p.kind == OracleType::Date)
            p.indicator = sizeof(SQL_TIMESTAMP_STRUCT);
        else if (p.kind == OracleType::Number)
            p.indicator = SQLLEN(std::strlen(p.data.constData()));
        else if (p.kind == OracleType::Blob)
            p.indicator = SQLLEN(b.value.toByteArray().size());
        else
            p.indicator = SQLLEN(b.value.toString().size() * 2);
        check(SQLBindParameter(stmt, n, p.io, p.cType, sqlType, size, digits, p.data.data(), SQLLEN(p.data.size()),
                               &p.indicator),
              SQL_HANDLE_STMT, stmt);
    }

    void readOutput()
    {
        const MarkedBinds& m = prepared_->markers();
        for (size_t i = 0; i < params_.size(); ++i) {
            const ParamBuffer& p = params_[i];
            if (p.io == SQL_PARAM_INPUT)
                continue;
            QVariant v;
            if (p.indicator != SQL_NULL_DATA) {
                // An indicator above the buffer's size is the length the value needed, so what
                // arrived was cut short; it is refused rather than handed over in part. A date has
                // a fixed size and needs no such test.
                if (p.indicator > SQLLEN(p.data.size()) && p.kind != OracleType::Date)
                    throw OracleError(6502, QStringLiteral(
                        "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"));
                switch (p.kind) {
                case OracleType::Number: v = numberFromText(p.data.constData(), qsizetype(std::strlen(p.data.constData()))); break;
                case OracleType::Date:
                    v = dayNumber(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(p.data.constData()));
                    break;
                case OracleType::Blob: v = QByteArray(p.data.constData(), qsizetype(p.indicator)); break;
                default:
                    v = QString::fromUtf16(reinterpret_cast<const char16_t*>(p.data.constData()), qsizetype(p.indicator / 2));
                }
            }
            // A name bound at several places keeps the value of its last one.
            outValues_.insert(m.names.at(qsizetype(i)), v);
        }
    }

    // Plans each column, then decides for the whole result: one Clob or Blob, or a text of unknown
    // size or over 4000 characters, puts every column in long mode, where nothing is bound.
    // Otherwise block buffers are allocated and bound. It runs after execution, once the number of
    // columns is known.
    void describe(SQLHSTMT stmt, SQLSMALLINT count)
    {
        longMode_ = false;
        SQLLEN rowBytes = 0;
        for (SQLUSMALLINT c = 1; c <= count; ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            check(SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &sqlType, &size, &digits,
                                  &nullable),
                  SQL_HANDLE_STMT, stmt);
            server::ColumnInfo info;
            // The reported length can exceed the buffer when a long name was cut, so at most the
            // 255 units stored are read.
            info.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                           std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
            info.type = typeOfColumn(sqlType);
            ColumnPlan plan;
            plan.kind = info.type;
            switch (info.type) {
            case OracleType::Number:
                info.precision = int(size);
                info.scale = digits;
                // A declared precision that a double holds whole is read as one, the quickest
                // way through a driver; any other number as its exact digits.
                plan.cType = size >= 1 && size <= 15 ? SQL_C_DOUBLE : SQL_C_CHAR;
                plan.width = plan.cType == SQL_C_DOUBLE ? SQLLEN(sizeof(double)) : NumberWidth;
                break;
            case OracleType::Date:
                plan.cType = SQL_C_TYPE_TIMESTAMP;
                plan.width = sizeof(SQL_TIMESTAMP_STRUCT);
                break;
            case OracleType::Varchar2:
                info.size = int(size);
                info.blankPadded = sqlType == SQL_CHAR || sqlType == SQL_WCHAR;
                plan.cType = SQL_C_WCHAR;
                // The cell allows two UTF-16 units per character, for surrogate pairs, plus the
                // end mark: a size of 10 gives (10 * 2 + 1) * 2 = 42 bytes.
                if (size > 0 && size <= SQLULEN(LongestBoundText))
                    plan.width = SQLLEN((size * 2 + 1) * 2);
                else
                    longMode_ = true;
                break;
            case OracleType::Clob:
                plan.cType = SQL_C_WCHAR;
                longMode_ = true;
                break;
            default:
                plan.cType = SQL_C_BINARY;
                longMode_ = true;
            }
            rowBytes += plan.width + SQLLEN(sizeof(SQLLEN));
            columns_.push_back(info);
            plans_.push_back(std::move(plan));
        }
        if (longMode_) {
            blockRows_ = 1;
            rowValues_.assign(columns_.size(), QVariant());
            // SQLGetData works on one current row, and many drivers refuse it when a fetch brings
            // several.
            check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0),
                  SQL_HANDLE_STMT, stmt);
            return;
        }
        // One text column of 4000 characters takes 16002 bytes plus 8 for its indicator on a
        // 64-bit system, so 1048576 / 16010 gives 65 rows. Narrow rows stop at 1000, and a row
        // wider than 1 MiB is still fetched, alone.
        blockRows_ = int(std::clamp<SQLLEN>(FetchBlockBytes / std::max<SQLLEN>(1, rowBytes), 1, MaxBlockRows));
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, stmt);
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(blockRows_)), 0),
              SQL_HANDLE_STMT, stmt);
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0), SQL_HANDLE_STMT, stmt);
        rowStatus_.assign(size_t(blockRows_), 0);
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0), SQL_HANDLE_STMT, stmt);
        for (size_t c = 0; c < plans_.size(); ++c) {
            ColumnPlan& plan = plans_[c];
            // Each column is one run of cells with row r at r * width, the same sum that cell()
            // and emitCell() use to find a value.
            plan.data.assign(size_t(plan.width) * size_t(blockRows_), 0);
            plan.indicators.assign(size_t(blockRows_), 0);
            check(SQLBindCol(stmt, SQLUSMALLINT(c + 1), plan.cType, plan.data.data(), plan.width, plan.indicators.data()),
                  SQL_HANDLE_STMT, stmt);
        }
    }

    bool fetchBlock()
    {
        // After the end or an error the statement's cursor is closed, and fetching from it again
        // would be an error; the answer simply stays false until the next execute().
        if (done_)
            return false;
        SQLHSTMT stmt = prepared_->stmt;
        rowsFetched_ = 0;
        const SQLRETURN r = SQLFetch(stmt);
        if (r == SQL_NO_DATA) {
            finish();
            return false;
        }
        // The row counter is bound only in block mode. In long mode a fetch that succeeds has
        // brought exactly one row.
        fetched_ = longMode_ ? 1 : int(rowsFetched_);
        position_ = 0;
        bool failed = !SQL_SUCCEEDED(r);
        // A fetch can succeed as a whole while single rows in it failed, so each row's status is
        // looked at. One failed row fails the block, and the good rows beside it are not handed
        // out.
        for (int row = 0; !failed && !longMode_ && row < fetched_; ++row)
            failed = rowStatus_[size_t(row)] == SQL_ROW_ERROR;
        if (failed) {
            // The diagnostics go with the next call on the statement: read them first.
            const OracleError e = errorFrom(diagnostics(SQL_HANDLE_STMT, stmt), QString(), QString());
            finish();
            throw e;
        }
        if (fetched_ == 0) {
            finish();
            return false;
        }
        return true;
    }

    // The result is read to its end: let go of it at once, as it may hold the server's resources.
    void finish()
    {
        // Only the open result is closed: the statement stays prepared and can run again. With
        // done_ up and both counters at 0, next() finds no more rows.
        done_ = true;
        fetched_ = position_ = 0;
        SQLFreeStmt(prepared_->stmt, SQL_CLOSE);
    }

    static void emitValue(server::RowSink& sink, int column, const QVariant& v)
    {
        // In long mode the row is already held as QVariants, so the stored type picks the sink's
        // method. Dates take the real branch, because they are kept as day numbers.
        if (!v.isValid())
            sink.null(column);
        else if (v.typeId() == QMetaType::LongLong)
            sink.integer(column, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sink.real(column, v.toDouble());
        else
            sink.value(column, v);
    }

    // One value of the block straight into the sink: numbers and dates without a QVariant.
    void emitCell(server::RowSink& sink, int column, int row) const
    {
        const ColumnPlan& plan = plans_[size_t(column)];
        const SQLLEN indicator = plan.indicators[size_t(row)];
        if (indicator == SQL_NULL_DATA) {
            sink.null(column);
            return;
        }
        const char* at = plan.data.data() + size_t(plan.width) * size_t(row);
        switch (plan.kind) {
        case OracleType::Number: {
            NumberValue n = numberAt(plan, at, indicator);
            if (n.kind == NumberValue::Integer)
                sink.integer(column, n.integer);
            else if (n.kind == NumberValue::Real)
                sink.real(column, n.real);
            else
                sink.value(column, n.wide);
            return;
        }
        case OracleType::Date:
            sink.real(column, dayNumber(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(at)));
            return;
        default:
            sink.value(column, cell(column, row));
        }
    }

    // A number of the block, as its column is bound: a double, or the driver's text.
    static NumberValue numberAt(const ColumnPlan& plan, const char* at, SQLLEN indicator)
    {
        if (plan.cType == SQL_C_DOUBLE) {
            NumberValue n;
            std::memcpy(&n.real, at, sizeof n.real);
            // Integral values come as integers, as the embedded engine hands them over.
            if (std::trunc(n.real) == n.real && std::fabs(n.real) < 1e15) {
                // Below 1e15 a double holds each whole number exactly, so the cast loses nothing:
                // 42.0 becomes the integer 42, while 42.5 stays real.
                n.kind = NumberValue::Integer;
                n.integer = qint64(n.real);
            } else {
                n.kind = NumberValue::Real;
            }
            return n;
        }
        // The indicator is the full length of the text; at the cell's width or beyond, the digits
        // did not fit beside the end mark and the cell holds only part of the number.
        if (indicator >= plan.width)
            throw OracleError(1426, QStringLiteral("ORA-01426: numeric overflow"));
        return parseNumber(at, qsizetype(indicator));
    }

    QVariant cell(int column, int row) const
    {
        const ColumnPlan& plan = plans_[size_t(column)];
        const SQLLEN indicator = plan.indicators[size_t(row)];
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        const char* at = plan.data.data() + size_t(plan.width) * size_t(row);
        switch (plan.kind) {
        case OracleType::Number:
            return variantOf(numberAt(plan, at, indicator));
        case OracleType::Date:
            return dayNumber(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(at));
        default: {
            // The cell keeps two bytes for the end mark: one of 42 bytes holds at most 40 of text,
            // so an indicator of 42 or more means the text was cut.
            if (indicator >= plan.width)
                throw OracleError(12899, QStringLiteral("ORA-12899: value too large for column %1").arg(columns_[size_t(column)].name));
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(at), qsizetype(indicator / 2));
        }
        }
    }

    // Every column of the current row, each read whole in pieces.
    void readLongRow()
    {
        SQLHSTMT stmt = prepared_->stmt;
        // Columns are read in ascending order because many drivers let SQLGetData move only
        // forward. Numbers and dates come this way too, since no column is bound in long mode.
        for (size_t c = 0; c < plans_.size(); ++c) {
            const ColumnPlan& plan = plans_[c];
            const SQLUSMALLINT n = SQLUSMALLINT(c + 1);
            QVariant& v = rowValues_[c];
            SQLLEN indicator = 0;
            switch (plan.kind) {
            case OracleType::Number: {
                char text[NumberWidth];
                check(SQLGetData(stmt, n, SQL_C_CHAR, text, sizeof text, &indicator), SQL_HANDLE_STMT, stmt);
                v = indicator == SQL_NULL_DATA ? QVariant() : numberFromText(text, qsizetype(std::strlen(text)));
                break;
            }
            case OracleType::Date: {
                SQL_TIMESTAMP_STRUCT t{};
                check(SQLGetData(stmt, n, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator), SQL_HANDLE_STMT, stmt);
                v = indicator == SQL_NULL_DATA ? QVariant() : QVariant(dayNumber(t));
                break;
            }
            default: {
                const bool binary = plan.cType == SQL_C_BINARY;
                const QByteArray bytes = readPieces(stmt, n, plan.cType, indicator);
                // readPieces leaves SQL_NULL_DATA in the indicator for a NULL and the total length
                // otherwise, so an empty text, with length 0, stays distinct from NULL.
                if (indicator == SQL_NULL_DATA)
                    v = QVariant();
                else if (binary)
                    v = bytes;
                else
                    v = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
            }
            }
        }
    }

    // A long value read in pieces until the driver has no more.
    static QByteArray readPieces(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN& indicator)
    {
        QByteArray all;
        char piece[64 * 1024];
        // Each piece of wide text ends with a two-byte mark, which must not land in the middle of
        // the joined value; binary pieces have none.
        const SQLLEN terminator = cType == SQL_C_WCHAR ? 2 : 0;
        for (;;) {
            const SQLRETURN r = SQLGetData(stmt, column, cType, piece, sizeof piece, &indicator);
            if (r == SQL_NO_DATA)
                break;
            check(r, SQL_HANDLE_STMT, stmt);
            if (indicator == SQL_NULL_DATA)
                return {};
            // The indicator gives what was left before this call, or SQL_NO_TOTAL, so a full
            // buffer counts as its size less the mark. A text of 200000 bytes comes as three
            // pieces of 65534 and a last one of 3398.
            const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof piece) - terminator
                                   ? SQLLEN(sizeof piece) - terminator
                                   : indicator;
            all.append(piece, qsizetype(got));
            // SQL_SUCCESS means this piece reached the end of the value; while more is waiting,
            // the driver answers SQL_SUCCESS_WITH_INFO.
            if (r == SQL_SUCCESS)
                break;
        }
        indicator = SQLLEN(all.size());
        return all;
    }

    std::shared_ptr<Link> link_;
    QString sql_;
    std::shared_ptr<Prepared> prepared_;
    QHash<QString, Bound> binds_;
    std::vector<ParamBuffer> params_;
    QHash<QString, QVariant> outValues_;
    bool hasOutput_ = false;
    bool query_ = false;
    long long rowsAffected_ = 0;
    std::vector<server::ColumnInfo> columns_;
    std::vector<ColumnPlan> plans_;
    bool longMode_ = false;
    int blockRows_ = 1;
    SQLULEN rowsFetched_ = 0;
    std::vector<SQLUSMALLINT> rowStatus_;
    int fetched_ = 0;     // rows in the block
    int position_ = 0;    // the next row of the block
    int current_ = -1;    // the row next() moved to
    bool done_ = false;
    std::vector<QVariant> rowValues_;   // the current row, in long mode
};

// ---------------------------------------------------------------- the connection

class ServerConnection final : public db::Connection {
public:
    explicit ServerConnection(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    std::unique_ptr<server::Cursor> prepare(const QString& sql) override
    {
        return std::make_unique<ServerCursor>(link_, sql);
    }

    std::optional<db::RoutineSignature> describeRoutine(const QString& qualifiedName) override;

    // With result r and arguments a and b, Oracle gets "BEGIN :r := f(:a, :b); END;" and other
    // servers "{:r = call f(:a, :b)}". Without a result, other servers get "CALL p(:a, :b)", or
    // "CALL p()" when there are no arguments. The leading BEGIN makes markBinds report a block,
    // and the leading brace makes Prepared run the text directly.
    QString callStatement(const QString& qualifiedName, const QStringList& arguments,
                          const QString& result) const override
    {
        const QString list = arguments.isEmpty() ? QString()
                                                 : QStringLiteral("(:") + arguments.join(QStringLiteral(", :")) + u')';
        // Oracle's own anonymous block; elsewhere the standard CALL of a procedure, and the
        // driver's call syntax for a function's value.
        if (link_->isOracle())
            return QStringLiteral("BEGIN ") + (result.isEmpty() ? QString() : u':' + result + QStringLiteral(" := "))
                   + qualifiedName + list + QStringLiteral("; END;");
        if (result.isEmpty())
            return QStringLiteral("CALL ") + qualifiedName + (list.isEmpty() ? QStringLiteral("()") : list);
        return QStringLiteral("{:") + result + QStringLiteral(" = call ") + qualifiedName + list + u'}';
    }

    void commit() override
    {
        check(SQLEndTran(SQL_HANDLE_DBC, link_->dbc, SQL_COMMIT), SQL_HANDLE_DBC, link_->dbc);
        // Lowered only once the commit succeeded; after a failure the work still counts as open.
        link_->pending = false;
    }
    void rollback() override
    {
        // Lowered before the call, unlike in commit(), so inTransaction() answers false even when
        // the rollback raises an error.
        link_->pending = false;
        check(SQLEndTran(SQL_HANDLE_DBC, link_->dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, link_->dbc);
    }
    // True after any statement run since the last commit or rollback, a plain SELECT included,
    // because execute() does not tell them apart.
    bool inTransaction() const override { return link_->pending; }
    bool commitEndsOpenReads() const override { return link_->commitClosesCursors; }
    bool rollbackEndsOpenReads() const override { return link_->rollbackClosesCursors; }

    // A savepoint's name cannot be a bound parameter and goes into the text as it stands, so the
    // caller must pass a valid identifier.
    void savepoint(const QString& name) override { link_->run(QStringLiteral("SAVEPOINT ") + name); }
    void rollbackToSavepoint(const QString& name) override
    {
        link_->run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    }
    void releaseSavepoint(const QString& name) override
    {
        // Oracle keeps a savepoint until the transaction ends and has no statement to forget one.
        if (!link_->isOracle())
            link_->run(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }

    std::unique_ptr<db::Connection> openSibling(const QString& user, const QString& password) const override
    {
        // The sibling has a handle, a transaction and a statement cache of its own; with an empty
        // user it logs in as the data source is set up to.
        return connectServer(link_->dataSource, user, password);
    }

    SQLHDBC handle() const { return link_->dbc; }

private:
    std::shared_ptr<Link> link_;
};

OracleType typeOfParameter(SQLSMALLINT sqlType)
{
    return typeOfColumn(sqlType);
}

// Tries the possible ways a driver may file the name, and the first lookup that brings a row
// decides. A lookup the driver refuses is passed over. The answer is nullopt when none brings a
// row or the name has more than three parts.
std::optional<db::RoutineSignature> ServerConnection::describeRoutine(const QString& qualifiedName)
{
    const QStringList parts = qualifiedName.split(u'.');
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    // Drivers file a packaged routine under its package as the catalog, or under the package
    // and name joined; a routine of its own under its schema.
    struct Lookup {
        QString catalog, schema, name;
    };
    std::vector<Lookup> lookups;
    if (parts.size() == 3) {
        // For S.P.R the first try is routine R with catalog P and schema S, the second a routine
        // named "P.R" in schema S.
        lookups.push_back({parts[1], parts[0], parts[2]});
        lookups.push_back({QString(), parts[0], parts[1] + u'.' + parts[2]});
    } else if (parts.size() == 2) {
        // Two parts can mean schema and routine or package and routine; the schema is tried first.
        lookups.push_back({QString(), parts[0], parts[1]});
        lookups.push_back({parts[0], QString(), parts[1]});
    } else {
        lookups.push_back({QString(), QString(), parts[0]});
    }
    for (Lookup& l : lookups) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        check(SQLAllocHandle(SQL_HANDLE_STMT, link_->dbc, &stmt), SQL_HANDLE_DBC, link_->dbc);
        struct Free {
            SQLHSTMT s;
            ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
        } free{stmt};
        // Names as identifiers: their case does not matter unless quoted.
        SQLSetStmtAttr(stmt, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
        // A null QString means that this part does not narrow the search, and goes as a null
        // pointer with length 0.
        const auto arg = [](QString& s) { return s.isNull() ? nullptr : wide(s); };
        const SQLRETURN r = SQLProcedureColumnsW(stmt, arg(l.catalog), l.catalog.isNull() ? 0 : SQL_NTS, arg(l.schema),
                                                 l.schema.isNull() ? 0 : SQL_NTS, wide(l.name), SQL_NTS, nullptr, 0);
        if (!SQL_SUCCEEDED(r))
            continue;
        db::RoutineSignature signature;
        bool found = false;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            SQLWCHAR name[256] = {};
            SQLLEN nameLength = 0, indicator = 0;
            SQLSMALLINT kind = 0, sqlType = 0;
            // By the ODBC standard, columns 4, 5 and 6 of this result are the name, the kind and
            // the data type. They are read in ascending order, as SQLGetData may require.
            SQLGetData(stmt, 4, SQL_C_WCHAR, name, sizeof name, &nameLength);
            SQLGetData(stmt, 5, SQL_C_SSHORT, &kind, 0, &indicator);
            SQLGetData(stmt, 6, SQL_C_SSHORT, &sqlType, 0, &indicator);
            found = true;
            // A function's value is kept apart from the parameters, so it does not shift their
            // positions or the numbers given to unnamed ones.
            if (kind == SQL_RETURN_VALUE) {
                signature.returns = typeOfParameter(sqlType);
                continue;
            }
            if (kind == SQL_RESULT_COL)
                continue;
            server::RoutineParameter p;
            // A parameter without a name is called after its position, P1 for the first. Upper
            // case matches the form in which binds are stored.
            p.name = nameLength > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).toUpper()
                                    : QStringLiteral("P%1").arg(signature.parameters.size() + 1);
            p.direction = kind == SQL_PARAM_OUTPUT         ? server::BindDirection::Out
                          : kind == SQL_PARAM_INPUT_OUTPUT ? server::BindDirection::InOut
                                                           : server::BindDirection::In;
            p.type = typeOfParameter(sqlType);
            signature.parameters.push_back(p);
        }
        if (found)
            return signature;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<db::Connection> connectServer(const QString& dataSource, const QString& user, const QString& password)
{
    if (dataSource.trimmed().isEmpty())
        throw OracleError(12154, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
    SQLHENV env = SQL_NULL_HENV;
    try {
        env = environment();
    } catch (const core::Exception& e) {
        // The environment's failure is turned into the error type that the rest of this function
        // raises, with code 0 as it has no Oracle number.
        throw OracleError(0, e.message());
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, QStringLiteral("Falha ao iniciar o ODBC"));
    // The login's parts go apart, so that nothing in a user name or password can add a keyword of
    // its own to a connection text.
    QString name = dataSource.trimmed(), login = user, secret = password;
    // Without a user name, null pointers leave the login to the data source; a password given
    // alone is not sent.
    const bool ownLogin = !login.isEmpty();
    const SQLRETURN r = SQLConnectW(dbc, wide(name), SQL_NTS, ownLogin ? wide(login) : nullptr, ownLogin ? SQL_NTS : 0,
                                    ownLogin ? wide(secret) : nullptr, ownLogin ? SQL_NTS : 0);
    // Only this function's own copy is blanked; password keeps its text, which errorFrom needs
    // below to mask it in the driver's message.
    secret.fill(u' ');
    if (!SQL_SUCCEEDED(r)) {
        // Read before the handle is freed, because the diagnostics go with it.
        OracleError e = errorFrom(diagnostics(SQL_HANDLE_DBC, dbc), QString(), password);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        // With these codes the message may not show which server was meant, so its name is put in
        // front. Others, such as 1017 for a refused login, pass as they are.
        if (e.code() == 0 || e.code() == 12154 || e.code() == 12541)
            e = OracleError(e.code(), QStringLiteral("Não foi possível conectar ao servidor \"%1\": %2").arg(name, e.text()));
        throw e;
    }
    try {
        return std::make_unique<ServerConnection>(std::make_shared<Link>(dbc, true, dataSource.trimmed()));
    } catch (...) {
        // When Link's constructor throws, its destructor does not run, so the connected handle has
        // to be closed here.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw;
    }
}

void* nativeHandle(const db::Connection& connection)
{
    // The handle still belongs to the connection and must not be freed by the caller. A
    // db::Connection of another kind gives nullptr.
    const auto* server = dynamic_cast<const ServerConnection*>(&connection);
    return server ? server->handle() : nullptr;
}

std::unique_ptr<db::Connection> borrowServer(void* hdbc)
{
    // With false, the Link neither ends the lender's transaction nor disconnects. The handle must
    // stay connected until this connection and its cursors are gone, since their statements are
    // freed on it. The empty name makes Link ask the driver for the data source, which openSibling
    // needs.
    return std::make_unique<ServerConnection>(std::make_shared<Link>(static_cast<SQLHDBC>(hdbc), false, QString()));
}

} // namespace odbc
