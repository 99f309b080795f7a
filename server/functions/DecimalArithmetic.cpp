// +, -, * and SUM/AVG on NUMBER values as decimals. SQLite keeps numbers as 64-bit integers and
// doubles; a double here stands for the shortest decimal of at most 15 significant digits that
// reads back as it (what a literal or a stored NUMBER(p,s) value was written as). The operation is
// made exactly on those decimals and the result handed back as an integer, or as the double
// nearest to the exact decimal, so that 0.1 + 0.2 = 0.3 and a sum of cents equals its literal.
// Values with no such decimal (a third, a square root) fall back to double arithmetic.
#include "server/functions/FunctionCall.h"
#include "server/sql/InternalFunctions.h"

#include <cmath>
#include <cstdlib>

namespace server::functions {

namespace {

using Int128 = __int128;

constexpr int kMaxScale = 22;   // powers of ten exact as doubles
constexpr double kPowers[kMaxScale + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kFifteenDigits = 1e15;

Int128 power10(int n)
{
    Int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// value = mantissa / 10^scale
struct Scaled {
    Int128 mantissa = 0;
    int scale = 0;
};

// Two decimals of at most 15 significant digits never read back as the same double, so the first
// scale that reads back is the value's; `hint` (a column's values share a scale) is tried first.
bool fromDouble(double x, Scaled& out, int hint = -1)
{
    if (!std::isfinite(x))
        return false;
    if (hint > 0 && hint <= kMaxScale) {
        const double m = x * kPowers[hint];
        const double r = std::nearbyint(m);
        if (std::fabs(m) < kFifteenDigits && r / kPowers[hint] == x) {
            out.mantissa = static_cast<Int128>(static_cast<long long>(r));
            out.scale = hint;
            return true;
        }
    }
    for (int s = 0; s <= kMaxScale; ++s) {
        const double m = x * kPowers[s];
        if (std::fabs(m) >= kFifteenDigits)
            return false;
        const double r = std::nearbyint(m);
        if (r / kPowers[s] == x) {
            out.mantissa = static_cast<Int128>(static_cast<long long>(r));
            out.scale = s;
            return true;
        }
    }
    return false;
}

bool fromValue(sqlite3_value* v, const NlsSettings& nls, Scaled& out, double& asDouble, int hint = -1)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.mantissa = sqlite3_value_int64(v);
        out.scale = 0;
        asDouble = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        asDouble = sqlite3_value_double(v);
        return fromDouble(asDouble, out, hint);
    default: {
        // Text in arithmetic is read as TO_NUMBER reads it (ORA-01722 when it is no number).
        const Decimal d = parseNumberText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))), nls);
        asDouble = d.toDouble();
        long long i = 0;
        if (d.toInteger(i)) {
            out.mantissa = i;
            out.scale = 0;
            return true;
        }
        return fromDouble(asDouble, out);
    }
    }
}

bool align(Scaled& a, Scaled& b)
{
    constexpr int kMaxAligned = 30;
    if (a.scale > kMaxAligned || b.scale > kMaxAligned)
        return false;
    auto raise = [](Scaled& v, int scale) {
        const Int128 factor = power10(scale - v.scale);
        constexpr Int128 kLimit = Int128(1) << 125;
        if ((v.mantissa < 0 ? -v.mantissa : v.mantissa) > kLimit / factor)
            return false;
        v.mantissa *= factor;
        v.scale = scale;
        return true;
    };
    if (a.scale < b.scale)
        return raise(a, b.scale);
    if (b.scale < a.scale)
        return raise(b, a.scale);
    return true;
}

QByteArray decimalText(Int128 m, int scale)
{
    const bool negative = m < 0;
    unsigned __int128 u = negative ? static_cast<unsigned __int128>(-(m + 1)) + 1 : static_cast<unsigned __int128>(m);
    QByteArray digits;
    do {
        digits.prepend(char('0' + int(u % 10)));
        u /= 10;
    } while (u);
    while (digits.size() <= scale)
        digits.prepend('0');
    if (scale > 0)
        digits.insert(digits.size() - scale, '.');
    if (negative)
        digits.prepend('-');
    return digits;
}

void resultScaled(sqlite3_context* ctx, Scaled v)
{
    while (v.scale > 0 && v.mantissa % 10 == 0) {
        v.mantissa /= 10;
        --v.scale;
    }
    constexpr Int128 kInt64Max = Int128(9223372036854775807LL);
    if (v.scale == 0 && v.mantissa <= kInt64Max && v.mantissa >= -kInt64Max - 1) {
        sqlite3_result_int64(ctx, static_cast<long long>(v.mantissa));
        return;
    }
    constexpr Int128 kExactInDouble = Int128(1) << 53;
    if (v.scale <= kMaxScale && v.mantissa < kExactInDouble && v.mantissa > -kExactInDouble) {
        // Both exact as doubles: one correctly rounded division gives the nearest double.
        sqlite3_result_double(ctx, double(static_cast<long long>(v.mantissa)) / kPowers[v.scale]);
        return;
    }
    sqlite3_result_double(ctx, std::strtod(decimalText(v.mantissa, v.scale).constData(), nullptr));
}

void resultDouble(Call& c, double value)
{
    Scaled s;
    if (fromDouble(value, s))
        resultScaled(c.context(), s);
    else
        c.resultNumber(value);
}

enum class Op { Add, Subtract, Multiply };

void arithmetic(Call& c, Op op)
{
    sqlite3_value* a = c.raw(0);
    sqlite3_value* b = c.raw(1);
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        c.resultNull();
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const long long x = sqlite3_value_int64(a);
        const long long y = sqlite3_value_int64(b);
        long long r = 0;
        const bool overflow = op == Op::Add        ? __builtin_add_overflow(x, y, &r)
                              : op == Op::Subtract ? __builtin_sub_overflow(x, y, &r)
                                                   : __builtin_mul_overflow(x, y, &r);
        if (!overflow) {
            sqlite3_result_int64(c.context(), r);
            return;
        }
    }
    Scaled x, y;
    double dx = 0, dy = 0;
    const bool exactX = fromValue(a, c.nls(), x, dx);
    const bool exactY = fromValue(b, c.nls(), y, dy);
    if (exactX && exactY) {
        if (op == Op::Multiply) {
            resultScaled(c.context(), Scaled{x.mantissa * y.mantissa, x.scale + y.scale});
            return;
        }
        if (align(x, y)) {
            resultScaled(c.context(), Scaled{op == Op::Add ? x.mantissa + y.mantissa : x.mantissa - y.mantissa, x.scale});
            return;
        }
    }
    resultDouble(c, op == Op::Add ? dx + dy : op == Op::Subtract ? dx - dy : dx * dy);
}

void add(Call& c) { arithmetic(c, Op::Add); }
void subtract(Call& c) { arithmetic(c, Op::Subtract); }
void multiply(Call& c) { arithmetic(c, Op::Multiply); }

// SUM and AVG: the exact decimal total while every value has one, else a double total.
// SQLite hands the state over zero-filled: an exact total of nothing.
// SQLite's aggregate context is only 8-byte aligned, so the 128-bit total is kept to that alignment.
#pragma pack(push, 8)
struct Total {
    Int128 mantissa;
    int scale;
    long long count;
    double inexact;
    bool notExact;
};
#pragma pack(pop)
static_assert(alignof(Total) <= 8);

Total* total(sqlite3_context* ctx, bool create)
{
    return static_cast<Total*>(sqlite3_aggregate_context(ctx, create ? int(sizeof(Total)) : 0));
}

void accumulate(sqlite3_context* ctx, sqlite3_value* v, int sign)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return;
    Total* t = total(ctx, true);
    if (!t)
        return;
    const auto* nls = static_cast<const NlsSettings*>(sqlite3_user_data(ctx));
    Scaled s;
    double d = 0;
    bool exact = false;
    try {
        exact = fromValue(v, *nls, s, d, t->scale);
    } catch (const OracleError& e) {
        const QByteArray message = e.text().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    t->count += sign;
    t->inexact += sign * d;
    if (t->notExact)
        return;
    Scaled sum{t->mantissa, t->scale};
    if (!exact || !align(sum, s)) {
        t->notExact = true;
        return;
    }
    t->mantissa = sign > 0 ? sum.mantissa + s.mantissa : sum.mantissa - s.mantissa;
    t->scale = sum.scale;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], 1); }
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], -1); }

void sumValue(sqlite3_context* ctx)
{
    const Total* t = total(ctx, false);
    if (!t || t->count == 0)
        sqlite3_result_null(ctx);
    else if (!t->notExact)
        resultScaled(ctx, Scaled{t->mantissa, t->scale});
    else
        sqlite3_result_double(ctx, t->inexact);
}

void avgValue(sqlite3_context* ctx)
{
    const Total* t = total(ctx, false);
    if (!t || t->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!t->notExact && t->mantissa % t->count == 0) {
        resultScaled(ctx, Scaled{t->mantissa / t->count, t->scale});
        return;
    }
    if (!t->notExact) {
        // Enough places for Oracle's precision where they fit; the double is the nearest to those.
        Int128 scaled = t->mantissa;
        int scale = t->scale;
        while (scale < 20 && scaled < (Int128(1) << 100) && scaled > -(Int128(1) << 100)) {
            scaled *= 10;
            ++scale;
        }
        const Int128 q = scaled / t->count;
        const Int128 r = scaled % t->count;
        Int128 rounded = q;
        if (2 * (r < 0 ? -r : r) >= t->count)
            rounded += (scaled < 0 ? -1 : 1);
        resultScaled(ctx, Scaled{rounded, scale});
        return;
    }
    sqlite3_result_double(ctx, t->inexact / double(t->count));
}

} // namespace

void registerDecimalArithmetic(sqlite3* db, const NlsSettings* nls)
{
    addScalar(db, sql::fn::Add, 2, &add, nls);
    addScalar(db, sql::fn::Subtract, 2, &subtract, nls);
    addScalar(db, sql::fn::Multiply, 2, &multiply, nls);
    void* data = const_cast<NlsSettings*>(nls);
    constexpr int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "SUM", 1, flags, data, &sumStep, &sumValue, &sumValue, &sumInverse, nullptr);
    sqlite3_create_window_function(db, "AVG", 1, flags, data, &sumStep, &avgValue, &avgValue, &sumInverse, nullptr);
}

} // namespace server::functions
