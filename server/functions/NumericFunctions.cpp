// ROUND, TRUNC, MOD and the other arithmetic built-ins on Oracle's decimal numbers, and the exact
// division that stands in for '/'.
#include "server/functions/DateFormat.h"
#include "server/functions/FunctionCall.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace server::functions {

namespace {

// ROUND(x, 'MM') and TRUNC(x, 'YYYY') name a date unit where a number form takes a count of places.
bool namesDateUnit(const Call& c)
{
    if (c.count() < 2 || !c.isText(1))
        return false;
    const QString unit = c.text(1).trimmed();
    return !unit.isEmpty() && unit[0].isLetter();
}

template <void (Decimal::*Apply)(int), double (*DateForm)(double, const QString&)>
void roundOrTruncate(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    if (namesDateUnit(c)) {
        c.resultNumber(DateForm(c.date(0), c.text(1)));
        return;
    }
    const long long places = c.count() > 1 ? c.integer(1) : 0;
    if (sqlite3_value_type(c.raw(0)) == SQLITE_INTEGER && places >= 0) {
        c.resultArgument(0);
        return;
    }
    Decimal value = c.decimal(0);
    (value.*Apply)(int(std::clamp<long long>(places, -400, 400)));
    c.resultDecimal(value);
}

void dateForm(Call& c, double (*form)(double, const QString&))
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    c.resultNumber(form(c.date(0), c.count() > 1 ? c.text(1) : QString()));
}

void truncDateFn(Call& c) { dateForm(c, &truncDate); }
void roundDateFn(Call& c) { dateForm(c, &roundDate); }

// The value with binary noise removed: 15 significant digits, as Oracle would have held it.
double clean(double v) { return Decimal::fromDouble(v).toDouble(); }

bool bothIntegers(const Call& c)
{
    return sqlite3_value_type(c.raw(0)) == SQLITE_INTEGER
           && sqlite3_value_type(c.raw(1)) == SQLITE_INTEGER;
}

// MOD(m, n) = m - n * TRUNC(m / n): the sign of m; MOD(m, 0) is m. Decimal operands are scaled to
// integers first so that MOD(0.3, 0.1) is 0 as on Oracle.
void mod(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    if (bothIntegers(c)) {
        const long long m = sqlite3_value_int64(c.raw(0));
        const long long n = sqlite3_value_int64(c.raw(1));
        c.resultInteger(n == 0 ? m : (n == -1 ? 0 : m % n));
        return;
    }
    const Decimal dm = c.decimal(0);
    const Decimal dn = c.decimal(1);
    if (dn.isZero()) {
        c.resultDecimal(dm);
        return;
    }
    const int scale = std::max(dm.fractionDigitCount(), dn.fractionDigitCount());
    const double factor = std::pow(10.0, scale);
    const double sm = std::round(dm.toDouble() * factor);
    const double sn = std::round(dn.toDouble() * factor);
    if (std::fabs(sm) < 9e15 && std::fabs(sn) < 9e15) {
        const long long r = static_cast<long long>(sm) % static_cast<long long>(sn);
        c.resultNumber(clean(double(r) / factor));
    } else {
        c.resultNumber(std::fmod(dm.toDouble(), dn.toDouble()));
    }
}

void abs(Call& c)
{
    if (c.isNull(0))
        c.resultNull();
    else if (sqlite3_value_type(c.raw(0)) == SQLITE_INTEGER && sqlite3_value_int64(c.raw(0)) != std::numeric_limits<long long>::min())
        c.resultInteger(std::llabs(sqlite3_value_int64(c.raw(0))));
    else
        c.resultNumber(std::fabs(c.number(0)));
}

void sign(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const double v = c.number(0);
    c.resultInteger(v > 0 ? 1 : (v < 0 ? -1 : 0));
}

void ceil(Call& c)
{
    if (c.isNull(0))
        c.resultNull();
    else
        c.resultNumber(std::ceil(clean(c.number(0))));
}

void floor(Call& c)
{
    if (c.isNull(0))
        c.resultNull();
    else
        c.resultNumber(std::floor(clean(c.number(0))));
}

[[noreturn]] void outOfRange(const Call& c, int i)
{
    raise(1428, QStringLiteral("argument '%1' is out of range").arg(c.text(i)));
}

void power(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const double m = c.number(0);
    const double n = c.number(1);
    if (m < 0 && std::trunc(n) != n)
        outOfRange(c, 0);
    c.resultNumber(std::pow(m, n));
}

void sqrt(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const double v = c.number(0);
    if (v < 0)
        outOfRange(c, 0);
    c.resultNumber(std::sqrt(v));
}

// a / b as Oracle divides: exactly (1/2 is 0.5), ORA-01476 for a zero divisor.
} // namespace

void registerNumericFunctions(sqlite3* db, const NlsSettings* nls)
{
    for (int argc : {1, 2}) {
        addScalar(db, "ROUND", argc, &roundOrTruncate<&Decimal::roundTo, &roundDate>, nls);
        addScalar(db, "TRUNC", argc, &roundOrTruncate<&Decimal::truncateTo, &truncDate>, nls);
        addScalar(db, "ORA_ROUND_DATE", argc, &roundDateFn, nls);
        addScalar(db, "ORA_TRUNC_DATE", argc, &truncDateFn, nls);
    }
    addScalar(db, "MOD", 2, &mod, nls);
    addScalar(db, "ABS", 1, &abs, nls);
    addScalar(db, "SIGN", 1, &sign, nls);
    addScalar(db, "CEIL", 1, &ceil, nls);
    addScalar(db, "FLOOR", 1, &floor, nls);
    addScalar(db, "POWER", 2, &power, nls);
    addScalar(db, "SQRT", 1, &sqrt, nls);
}

} // namespace server::functions
