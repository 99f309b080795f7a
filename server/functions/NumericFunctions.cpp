// ROUND, TRUNC, MOD and the other arithmetic built-ins on Oracle's decimal numbers.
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
    // A number as second argument is a count of places, so only text can name a unit.
    if (c.count() < 2 || !c.isText(1))
        return false;
    const QString unit = c.text(1).trimmed();
    // Text such as '2' starts with a digit and stays a count of places, while 'MM' starts with a
    // letter and picks the date form.
    return !unit.isEmpty() && unit[0].isLetter();
}

// ROUND and TRUNC share this body. The decimal step and its date counterpart are template
// arguments, so each instantiation is a plain function that addScalar can register without extra
// state.
template <void (Decimal::*Apply)(int), double (*DateForm)(double, const QString&)>
void roundOrTruncate(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    // This test must come before c.integer(1), which would otherwise have to read a unit such as
    // 'MM' as a number.
    if (namesDateUnit(c)) {
        c.resultNumber(DateForm(c.date(0), c.text(1)));
        return;
    }
    const long long places = c.count() > 1 ? c.integer(1) : 0;
    // An integer has no fraction to cut, so with places >= 0 it goes back untouched. A negative
    // count still has work to do: ROUND(1234, -2) takes the decimal path and gives 1200.
    if (sqlite3_value_type(c.raw(0)) == SQLITE_INTEGER && places >= 0) {
        c.resultArgument(0);
        return;
    }
    // The clamp is done on the 64-bit count, before the narrowing to int, so a count such as
    // 5000000000 cannot wrap into a small or negative one.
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
    // Without a second argument the form receives a null QString, which leaves the default unit
    // for it to choose.
    c.resultNumber(form(c.date(0), c.count() > 1 ? c.text(1) : QString()));
}

void truncDateFn(Call& c) { dateForm(c, &truncDate); }
void roundDateFn(Call& c) { dateForm(c, &roundDate); }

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
        // Integer % truncates toward zero in C++, so the result has the sign of m: MOD(-7, 3) is
        // -1. Both 0 and -1 are kept away from %: the first is undefined, and the smallest 64-bit
        // value % -1 overflows.
        c.resultInteger(n == 0 ? m : (n == -1 ? 0 : m % n));
        return;
    }
    const Decimal dm = c.decimal(0);
    const Decimal dn = c.decimal(1);
    if (dn.isZero()) {
        c.resultDecimal(dm);
        return;
    }
    // MOD(-5.5, 2): the quotient -2.75 is cut to -2, and -5.5 - (2 * -2) leaves -1.5. The zero
    // divisor has to be answered before this division.
    Decimal quotient = Decimal::divide(dm, dn);
    quotient.truncateTo(0);
    c.resultDecimal(Decimal::subtract(dm, Decimal::multiply(dn, quotient)));
}

// The smallest 64-bit integer has no positive counterpart in the type, so it skips llabs and goes
// through Decimal, where clearing the sign flag is enough.
void abs(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
    } else if (sqlite3_value_type(c.raw(0)) == SQLITE_INTEGER && sqlite3_value_int64(c.raw(0)) != std::numeric_limits<long long>::min()) {
        c.resultInteger(std::llabs(sqlite3_value_int64(c.raw(0))));
    } else {
        Decimal d = c.decimal(0);
        d.negative = false;
        c.resultDecimal(d);
    }
}

void sign(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const Decimal d = c.decimal(0);
    // Zero is tested before the sign flag, so a zero gives 0 whatever its flag says.
    c.resultInteger(d.isZero() ? 0 : d.negative ? -1 : 1);
}

// CEIL (up = true) and FLOOR: the integer part, one further when a fraction was cut the other way.
void toInteger(Call& c, bool up)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    if (sqlite3_value_type(c.raw(0)) == SQLITE_INTEGER) {
        c.resultArgument(0);
        return;
    }
    const Decimal d = c.decimal(0);
    // Truncation moves toward zero, which is already right for CEIL of a negative and FLOOR of a
    // positive. CEIL(2.1) cuts to 2, and negative (false) differs from up (true), so 1 is added
    // for 3. CEIL(-2.1) stays at -2, and FLOOR(-2.1) goes from -2 to -3.
    Decimal whole = d;
    whole.truncateTo(0);
    if (Decimal::compare(whole, d) != 0 && d.negative != up)
        whole = Decimal::add(whole, Decimal::fromInteger(up ? 1 : -1));
    c.resultDecimal(whole);
}

void ceil(Call& c) { toInteger(c, true); }
void floor(Call& c) { toInteger(c, false); }

// The index i counts from 0 and picks the argument quoted in the message. Callers rely on this not
// returning: they go straight on to the calculation after their check.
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
    // Whole exponents multiply out as decimals: POWER(2, 100) keeps all 31 digits.
    if (sqlite3_value_type(c.raw(1)) == SQLITE_INTEGER && std::llabs(sqlite3_value_int64(c.raw(1))) <= 1000) {
        const long long n = sqlite3_value_int64(c.raw(1));
        Decimal base = c.decimal(0);
        Decimal result = Decimal::fromInteger(1);
        // Square and multiply: base runs through the powers 1, 2, 4, 8 and so on, and result takes
        // those whose bit is set in e. For n = 13 (binary 1101) it takes base^1, base^4 and
        // base^8.
        for (unsigned long long e = static_cast<unsigned long long>(std::llabs(n)); e; e >>= 1) {
            if (e & 1)
                result = Decimal::multiply(result, base);
            // After the last bit no higher power is needed, so the largest squaring is skipped.
            if (e > 1)
                base = Decimal::multiply(base, base);
        }
        // The loop works on the absolute exponent; a negative one is inverted once at the end, so
        // POWER(2, -2) is 1 / 4.
        c.resultDecimal(n < 0 ? Decimal::divide(Decimal::fromInteger(1), result) : result);
        return;
    }
    // Exponents stored as reals, and integers beyond 1000 either way, are computed in floating
    // point. A negative base is fine here while the exponent is whole; with a fraction std::pow
    // would give NaN, so that case raises the error first.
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
    // std::sqrt would answer NaN for a negative number, so it is refused beforehand.
    if (v < 0)
        outOfRange(c, 0);
    c.resultNumber(std::sqrt(v));
}

} // namespace

void registerNumericFunctions(sqlite3* db, const NlsSettings* nls)
{
    // SQLite tells functions apart by name and argument count, so the one- and two-argument forms
    // are registered separately; the shared body looks at c.count().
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
