/*
 * Carries a SQLite function call into a built-in and its result back out. A registration made by
 * addScalar hands SQLite one shared entry point, invoke, which wraps the raw arguments in a Call,
 * runs the built-in and turns what it throws into a SQLite error. In between, the built-in reads
 * arguments through Call's converting getters and writes its answer through the result methods. A
 * flag per thread, set by PlsqlTextScope, decides the text limit and the error codes for bad
 * numbers and overlong text.
 */
#include "server/functions/FunctionCall.h"
#include "server/functions/DateFormat.h"

#include <cmath>
#include <new>

namespace server::functions {

void raise(int code, const QString& message)
{
    // The code is padded to five digits, so 932 reads ORA-00932. The message goes in last, so a
    // percent sequence inside it is not taken for a placeholder.
    throw OracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message));
}

namespace {
thread_local bool evaluatingPlsql = false;
}

// Scopes nest: each saves the flag it found and puts it back, so they must end in the reverse
// order of their creation, as locals do.
PlsqlTextScope::PlsqlTextScope(bool plsql) : previous_(evaluatingPlsql) { evaluatingPlsql = plsql; }
PlsqlTextScope::~PlsqlTextScope() { evaluatingPlsql = previous_; }

qsizetype maxTextLength() { return evaluatingPlsql ? kMaxPlsqlText : kMaxSqlText; }

void raiseTextTooLong()
{
    if (evaluatingPlsql)
        raise(6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
    raise(1489, QStringLiteral("result of string concatenation is too long"));
}

void raiseInvalidNumber()
{
    if (evaluatingPlsql)
        raise(6502, QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
    raise(1722, QStringLiteral("invalid number"));
}

Decimal parseNumberText(const QString& text, const NlsSettings& nls)
{
    QString s = text.trimmed();
    // Only the session's decimal separator is one; a '.' in a comma session is no number.
    if (nls.decimalSeparator != u'.') {
        // This test has to precede the replacement, after which "1.5" and "1,5" would look the
        // same. In a comma session "1,5" is parsed as 1.5 and "1.5" raises.
        if (s.contains(u'.'))
            raiseInvalidNumber();
        s.replace(nls.decimalSeparator, u'.');
    }
    Decimal d;
    if (!Decimal::parse(s, d))
        raiseInvalidNumber();
    if (!d.isZero() && d.exponent > 126)   // past Oracle's NUMBER
        raise(1426, QStringLiteral("numeric overflow"));
    return d;
}

bool isStoredNumber(sqlite3_value* value)
{
    // The type is tested first because sqlite3_value_blob would convert a value of another type
    // instead of refusing it.
    return sqlite3_value_type(value) == SQLITE_BLOB
           && Decimal::isStored(sqlite3_value_blob(value), sqlite3_value_bytes(value));
}

bool storedNumber(sqlite3_value* value, Decimal& out)
{
    return sqlite3_value_type(value) == SQLITE_BLOB
           && Decimal::fromStored(sqlite3_value_blob(value), sqlite3_value_bytes(value), out);
}

QString numberText(sqlite3_value* value, const NlsSettings& nls)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(value));
    if (Decimal d; storedNumber(value, d))
        return d.toText(nls.decimalSeparator);
    return Decimal::fromDouble(sqlite3_value_double(value)).toText(nls.decimalSeparator);
}

void resultDecimal(sqlite3_context* ctx, Decimal value)
{
    // Rounding comes before form(), since dropping digits can change which form holds the value.
    // The parameter is a copy, so the caller's Decimal keeps its digits.
    value.roundToPrecision();
    switch (value.form()) {
    case Decimal::Form::Integer: {
        long long v = 0;
        value.toInteger(v);
        sqlite3_result_int64(ctx, v);
        return;
    }
    case Decimal::Form::Double:
        sqlite3_result_double(ctx, value.toDouble());
        return;
    case Decimal::Form::Stored: {
        const QByteArray stored = value.toStored();
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the local array is destroyed.
        sqlite3_result_blob(ctx, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

bool Call::isNull(int i) const
{
    // Only empty text joins NULL here; an empty BLOB does not count as null.
    const int type = sqlite3_value_type(argv_[i]);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(argv_[i]) == 0);
}

bool Call::anyNull() const
{
    for (int i = 0; i < argc_; ++i) {
        if (isNull(i))
            return true;
    }
    return false;
}

bool Call::isNumeric(int i) const
{
    // The test is on storage, not content: the text '12' is not numeric here, though decimal() can
    // read it.
    const int type = sqlite3_value_type(argv_[i]);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT || isStoredNumber(argv_[i]);
}

bool Call::isText(int i) const { return sqlite3_value_type(argv_[i]) == SQLITE_TEXT; }

QString Call::text(int i) const
{
    switch (sqlite3_value_type(argv_[i])) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return numberText(argv_[i], nls_);
    case SQLITE_BLOB: {   // RAW as text is its hexadecimal form
        // Stored decimals and RAW values are both BLOBs, so the decimal test must come before the
        // hexadecimal form, in which the bytes 10 and 255 give "0AFF".
        if (isStoredNumber(argv_[i]))
            return numberText(argv_[i], nls_);
        const auto* data = static_cast<const char*>(sqlite3_value_blob(argv_[i]));
        return QString::fromLatin1(QByteArray(data, sqlite3_value_bytes(argv_[i])).toHex().toUpper());
    }
    default: {
        // The text is fetched before its length, so that the byte count is that of the UTF-8 form.
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(argv_[i]));
        return QString::fromUtf8(data, sqlite3_value_bytes(argv_[i]));
    }
    }
}

Decimal Call::decimal(int i) const
{
    switch (sqlite3_value_type(argv_[i])) {
    case SQLITE_INTEGER: return Decimal::fromInteger(sqlite3_value_int64(argv_[i]));
    case SQLITE_FLOAT: return Decimal::fromDouble(sqlite3_value_double(argv_[i]));
    default:
        if (Decimal d; storedNumber(argv_[i], d))
            return d;
        return parseNumberText(text(i), nls_);
    }
}

double Call::number(int i) const
{
    switch (sqlite3_value_type(argv_[i])) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(argv_[i]));
    case SQLITE_FLOAT: return sqlite3_value_double(argv_[i]);
    default: return decimal(i).toDouble();
    }
}

int Call::compareNumbers(int i, int j) const
{
    const int ti = sqlite3_value_type(argv_[i]);
    const int tj = sqlite3_value_type(argv_[j]);
    auto exactAsDouble = [&](int k, int type) {
        // Above 2^53 neighbouring integers share a double: 9007199254740993 would become
        // 9007199254740992 and tie with it. Such a value fails this bound, and unless both sides
        // are integers the pair goes to the slower decimal comparison.
        constexpr long long kExactIntegers = 1LL << 53;
        if (type == SQLITE_FLOAT)
            return true;
        const long long v = sqlite3_value_int64(argv_[k]);
        return type == SQLITE_INTEGER && v < kExactIntegers && v > -kExactIntegers;
    };
    if (ti == SQLITE_INTEGER && tj == SQLITE_INTEGER) {
        const long long a = sqlite3_value_int64(argv_[i]), b = sqlite3_value_int64(argv_[j]);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Integers and doubles of 15 digits keep their order as doubles.
    if (exactAsDouble(i, ti) && exactAsDouble(j, tj)) {
        const double a = sqlite3_value_double(argv_[i]), b = sqlite3_value_double(argv_[j]);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return Decimal::compare(decimal(i), decimal(j));
}

long long Call::integer(int i) const
{
    if (sqlite3_value_type(argv_[i]) == SQLITE_INTEGER)
        return sqlite3_value_int64(argv_[i]);
    Decimal d = decimal(i);
    // Truncation drops the fraction without rounding, so 2.7 gives 2 and -2.7 gives -2.
    d.truncateTo(0);
    long long v = 0;
    if (!d.toInteger(v))   // beyond 18 digits: as large as any position or count can be
        v = d.negative ? -999999999999999999LL : 999999999999999999LL;
    return v;
}

double Call::date(int i) const
{
    // A day number never has a double's digits to spare: a value past them is a NUMBER, which
    // Oracle never takes for a date.
    if (isStoredNumber(argv_[i]))
        raise(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
    // isNumeric() also accepts stored decimals, so the check above must stay ahead of it; only
    // integers and reals get here.
    if (isNumeric(i))
        return sqlite3_value_double(argv_[i]);
    // The mask pointer is a temporary that lives until the end of the full expression, which keeps
    // the mask alive while parseDate uses it.
    return parseDate(text(i), *dateMask(nls_.dateFormat));
}

void Call::resultNull() { sqlite3_result_null(ctx_); }

void Call::resultText(const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx_);
        return;
    }

    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx_, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Call::resultNumber(double value)
{
    // Infinity and NaN both end here, before the tests on the value below.
    if (!std::isfinite(value))
        raise(1426, QStringLiteral("numeric overflow"));
    constexpr double kExactIntegers = 9007199254740992.0;   // 2^53
    // 3.0 is returned as the integer 3, 2.5 as a real. The bound also keeps the cast within the
    // range of long long.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kExactIntegers)
        sqlite3_result_int64(ctx_, static_cast<long long>(value));
    else
        sqlite3_result_double(ctx_, value);
}

void Call::resultInteger(long long value) { sqlite3_result_int64(ctx_, value); }

void Call::resultDecimal(const Decimal& value) { functions::resultDecimal(ctx_, value); }

void Call::resultArgument(int i)
{
    // Empty text is returned as NULL, in line with resultText().
    if (isNull(i))
        sqlite3_result_null(ctx_);
    else
        sqlite3_result_value(ctx_, argv_[i]);
}

namespace {

struct Registered {
    ScalarFunction fn;
    const NlsSettings* nls;
};

void invoke(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* reg = static_cast<const Registered*>(sqlite3_user_data(ctx));
    // Exceptions are turned into SQLite results here because they must not unwind through SQLite's
    // C frames. SQLite copies the error text, so the local buffer may go.
    try {
        Call call(ctx, argc, argv, *reg->nls);
        reg->fn(call);
    } catch (const OracleError& e) {
        const QByteArray text = e.text().toUtf8();
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

} // namespace

void addScalar(sqlite3* db, const char* name, int argc, ScalarFunction fn, const NlsSettings* nls,
               bool deterministic)
{
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for the same arguments within a statement,
    // which would be wrong for a function that reads the clock. SQLITE_INNOCUOUS permits use in
    // views and triggers even when the schema is not trusted.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // SQLite owns the Registered object and deletes it through the last callback, when the
    // function is replaced, the connection closes or the registration fails. The settings are held
    // by pointer, so they must outlive the registration; each call reads them afresh.
    sqlite3_create_function_v2(db, name, argc, flags, new Registered{fn, nls}, &invoke, nullptr,
                               nullptr, [](void* p) { delete static_cast<Registered*>(p); });
}

} // namespace server::functions
