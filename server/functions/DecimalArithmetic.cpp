// +, -, *, / and SUM/AVG on NUMBER values as decimals, and the comparison of computed numbers.
// SQLite holds a NUMBER in one of three forms (Decimal::form): a 64-bit integer, a double standing
// for the decimal of at most 15 significant digits that reads back as it, or a stored decimal of up
// to 40 digits. The ordinary money path stays on integers: 64-bit ones, then 128-bit scaled
// decimals; only values past those go through Decimal's exact arithmetic.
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
constexpr Int128 kLimit = Int128(1) << 124;   // sums of two scaled values stay inside 128 bits

Int128 power10(int n)
{
    Int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Int128 magnitude(Int128 m) { return m < 0 ? -m : m; }

// value = mantissa / 10^scale
struct Scaled {
    Int128 mantissa = 0;
    int scale = 0;
};

// A value being computed: scaled while it fits, else a Decimal.
struct Operand {
    bool wide = false;
    Scaled scaled;
    Decimal decimal;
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

Decimal toDecimal(const Scaled& v)
{
    Decimal d;
    if (v.mantissa == 0)
        return d;
    d.negative = v.mantissa < 0;
    unsigned __int128 u = d.negative ? static_cast<unsigned __int128>(-(v.mantissa + 1)) + 1
                                     : static_cast<unsigned __int128>(v.mantissa);
    std::string digits;
    while (u) {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    }
    d.exponent = int(digits.size()) - v.scale;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = std::move(digits);
    return d;
}

Decimal toDecimal(const Operand& v) { return v.wide ? v.decimal : toDecimal(v.scaled); }

Operand wide(Decimal d)
{
    Operand o;
    o.wide = true;
    o.decimal = std::move(d);
    return o;
}

// Reads a non-NULL argument. Text is read as TO_NUMBER reads it (ORA-01722 when it is no number).
Operand operand(sqlite3_value* v, const NlsSettings& nls, int hint = -1)
{
    Operand o;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        o.scaled.mantissa = sqlite3_value_int64(v);
        return o;
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        if (fromDouble(x, o.scaled, hint))
            return o;
        return wide(Decimal::fromDouble(x));
    }
    default: {
        Decimal d;
        if (!storedNumber(v, d))
            d = parseNumberText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                  sqlite3_value_bytes(v)), nls);
        long long i = 0;
        if (d.toInteger(i)) {
            o.scaled.mantissa = i;
            return o;
        }
        return wide(std::move(d));
    }
    }
}

bool align(Scaled& a, Scaled& b)
{
    constexpr int kMaxAligned = 30;
    if (a.scale > kMaxAligned || b.scale > kMaxAligned || magnitude(a.mantissa) > kLimit
        || magnitude(b.mantissa) > kLimit)
        return false;
    auto raise = [](Scaled& v, int scale) {
        const Int128 factor = power10(scale - v.scale);
        if (magnitude(v.mantissa) > kLimit / factor)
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

Operand apply(char op, const Operand& a, const Operand& b)
{
    if (!a.wide && !b.wide) {
        Scaled x = a.scaled, y = b.scaled;
        constexpr Int128 kFactorLimit = Int128(1000000000000000000LL);   // 10^18: products fit
        switch (op) {
        case '+':
        case '-':
            if (align(x, y)) {
                Operand r;
                r.scaled = {op == '+' ? x.mantissa + y.mantissa : x.mantissa - y.mantissa, x.scale};
                return r;
            }
            break;
        case '*':
            if (magnitude(x.mantissa) < kFactorLimit && magnitude(y.mantissa) < kFactorLimit
                && x.scale + y.scale <= 2 * kMaxScale) {
                Operand r;
                r.scaled = {x.mantissa * y.mantissa, x.scale + y.scale};
                return r;
            }
            break;
        default:
            // A quotient that divides out (10 / 4 after scaling is not one) stays scaled.
            if (y.mantissa != 0 && x.mantissa % y.mantissa == 0 && x.scale >= y.scale) {
                Operand r;
                r.scaled = {x.mantissa / y.mantissa, x.scale - y.scale};
                return r;
            }
            break;
        }
    }
    const Decimal x = toDecimal(a);
    const Decimal y = toDecimal(b);
    switch (op) {
    case '+': return wide(Decimal::add(x, y));
    case '-': return wide(Decimal::subtract(x, y));
    case '*': return wide(Decimal::multiply(x, y));
    default: return wide(Decimal::divide(x, y));
    }
}

void result(sqlite3_context* ctx, Operand v)
{
    if (v.wide) {
        resultDecimal(ctx, std::move(v.decimal));
        return;
    }
    Scaled s = v.scaled;
    while (s.scale > 0 && s.mantissa % 10 == 0) {
        s.mantissa /= 10;
        --s.scale;
    }
    constexpr Int128 kInt64Max = Int128(9223372036854775807LL);
    if (s.scale == 0 && s.mantissa <= kInt64Max && s.mantissa >= -kInt64Max - 1) {
        sqlite3_result_int64(ctx, static_cast<long long>(s.mantissa));
        return;
    }
    constexpr Int128 kBelow15Digits = Int128(1000000000000000LL);
    if (s.scale <= kMaxScale && magnitude(s.mantissa) < kBelow15Digits) {
        // Both exact as doubles: one correctly rounded division gives the nearest double.
        sqlite3_result_double(ctx, double(static_cast<long long>(s.mantissa)) / kPowers[s.scale]);
        return;
    }
    resultDecimal(ctx, toDecimal(s));
}

// Reports a raised Oracle error as the function's error.
template <class F>
void guarded(sqlite3_context* ctx, F&& f)
{
    try {
        f();
    } catch (const OracleError& e) {
        const QByteArray message = e.text().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    }
}

void binary(Call& c, char op)
{
    sqlite3_value* a = c.raw(0);
    sqlite3_value* b = c.raw(1);
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        c.resultNull();
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER && op != '/') {
        const long long x = sqlite3_value_int64(a);
        const long long y = sqlite3_value_int64(b);
        long long r = 0;
        const bool overflow = op == '+'   ? __builtin_add_overflow(x, y, &r)
                              : op == '-' ? __builtin_sub_overflow(x, y, &r)
                                          : __builtin_mul_overflow(x, y, &r);
        if (!overflow) {
            sqlite3_result_int64(c.context(), r);
            return;
        }
    }
    result(c.context(), apply(op, operand(a, c.nls()), operand(b, c.nls())));
}

void add(Call& c) { binary(c, '+'); }
void subtract(Call& c) { binary(c, '-'); }
void multiply(Call& c) { binary(c, '*'); }
void divide(Call& c) { binary(c, '/'); }

// ORA_ARITH('+-*', x1, x2, x3, x4) = ((x1 + x2) - x3) * x4: one call for a chain of operators.
void chain(Call& c)
{
    const QString ops = c.text(0);
    if (ops.size() != c.count() - 2)
        raise(909, QStringLiteral("invalid number of arguments"));
    for (QChar op : ops) {
        if (op != u'+' && op != u'-' && op != u'*' && op != u'/')
            raise(1722, QStringLiteral("invalid number"));
    }
    for (int i = 1; i < c.count(); ++i) {
        if (sqlite3_value_type(c.raw(i)) == SQLITE_NULL) {
            c.resultNull();
            return;
        }
    }
    Operand v = operand(c.raw(1), c.nls());
    for (int i = 0; i < ops.size(); ++i)
        v = apply(char(ops[i].unicode()), v, operand(c.raw(i + 2), c.nls()));
    result(c.context(), std::move(v));
}

// ORA_NUM_CMP(a, b): -1, 0 or 1 as the numbers compare, NULL when either is.
void compareNumbers(Call& c)
{
    if (c.anyNull())
        c.resultNull();
    else
        c.resultInteger(c.compareNumbers(0, 1));
}

// ORA_NUM_KEY(x): the value's sort key (Decimal::sortKey).
void sortKey(Call& c)
{
    switch (sqlite3_value_type(c.raw(0))) {
    case SQLITE_NULL:
        c.resultNull();
        return;
    case SQLITE_INTEGER: {   // a key index computes one for every row written
        unsigned char key[Decimal::IntegerSortKeySize];
        const int size = Decimal::integerSortKey(sqlite3_value_int64(c.raw(0)), key);
        sqlite3_result_blob(c.context(), key, size, SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    const QByteArray key = c.decimal(0).sortKey();
    sqlite3_result_blob(c.context(), key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

void fromSortKey(Call& c)
{
    Decimal d;
    if (sqlite3_value_type(c.raw(0)) != SQLITE_BLOB
        || !Decimal::fromSortKey(sqlite3_value_blob(c.raw(0)), sqlite3_value_bytes(c.raw(0)), d))
        c.resultNull();
    else
        c.resultDecimal(d);
}

// ORA_NUMBER_FIT(x, p, s): x rounded to s places as a NUMBER(p,s) column keeps it.
void fitNumber(Call& c)
{
    if (sqlite3_value_type(c.raw(0)) == SQLITE_NULL) {
        c.resultNull();
        return;
    }
    const long long precision = c.integer(1);
    const long long scale = c.integer(2);
    auto tooLarge = [] { raise(1438, QStringLiteral("value larger than specified precision allowed for this column")); };
    // The usual case: already within the column's places and digits.
    const Operand v = operand(c.raw(0), c.nls());
    if (!v.wide && v.scaled.scale <= scale) {
        const long long digits = precision - scale + v.scaled.scale;
        if (v.scaled.mantissa != 0 && (digits < 0 || (digits <= 38 && magnitude(v.scaled.mantissa) >= power10(int(digits)))))
            tooLarge();
        result(c.context(), v);
        return;
    }
    Decimal d = toDecimal(v);
    d.roundTo(int(scale));
    if (!d.isZero() && d.exponent + scale > precision)
        tooLarge();
    resultDecimal(c.context(), std::move(d));
}

// ORA_NUM_BOUND(x, s, op): x as a column of s places compares with it by `op` (the column on the
// left). A column held in SQLite's integers and doubles has no value between two steps of its
// scale, so a stored decimal x is moved to the step that gives every row the same answer; that
// step has the column's few digits, which SQLite compares exactly. Anything else passes unchanged.
void boundForColumn(Call& c)
{
    Decimal d;
    if (!storedNumber(c.raw(0), d)) {
        c.resultArgument(0);
        return;
    }
    const int scale = int(c.integer(1));
    const QString op = c.text(2);
    // col < x and col >= x hold as against x raised to the next step; col <= x and col > x as
    // against x lowered to the step below.
    const bool up = op == QLatin1String("<") || op == QLatin1String(">=");
    Decimal step = d;
    step.truncateTo(scale);
    if (Decimal::compare(step, d) != 0 && up != d.negative) {
        Decimal unit;
        Decimal::parse(QStringLiteral("1e%1").arg(-scale), unit);
        step = d.negative ? Decimal::subtract(step, unit) : Decimal::add(step, unit);
    }
    if (step.form() == Decimal::Form::Stored)
        c.resultNumber(step.toDouble());   // past every value of the column
    else
        c.resultDecimal(step);
}

// SUM and AVG: an exact scaled total while it fits 128 bits, then a Decimal one.
// SQLite hands the state over zero-filled (a total of nothing) and only 8-byte aligned, so the
// 128-bit total is kept to that alignment. xFinal frees the Decimal; SQLite calls it for every
// state it made, also when the statement stops early.
#pragma pack(push, 8)
struct Total {
    Int128 mantissa;
    int scale;
    long long count;
    Decimal* wide;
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
    // The money path: integers and doubles of 15 digits added as scaled integers.
    Scaled s;
    const int type = sqlite3_value_type(v);
    if (!t->wide && ((type == SQLITE_INTEGER && ((s.mantissa = sqlite3_value_int64(v)), true))
                     || (type == SQLITE_FLOAT && fromDouble(sqlite3_value_double(v), s, t->scale)))) {
        Scaled sum{t->mantissa, t->scale};
        if (align(sum, s)) {
            t->mantissa = sign > 0 ? sum.mantissa + s.mantissa : sum.mantissa - s.mantissa;
            t->scale = sum.scale;
            t->count += sign;
            return;
        }
    }
    const auto* nls = static_cast<const NlsSettings*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] {
        const Operand value = operand(v, *nls, t->scale);
        if (!t->wide)
            t->wide = new Decimal(toDecimal(Scaled{t->mantissa, t->scale}));
        *t->wide = sign > 0 ? Decimal::add(*t->wide, toDecimal(value)) : Decimal::subtract(*t->wide, toDecimal(value));
        t->count += sign;
    });
}

Operand totalOf(const Total& t)
{
    if (t.wide)
        return wide(*t.wide);
    Operand o;
    o.scaled = {t.mantissa, t.scale};
    return o;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], 1); }
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], -1); }

void sumValue(sqlite3_context* ctx)
{
    const Total* t = total(ctx, false);
    if (!t || t->count == 0)
        sqlite3_result_null(ctx);
    else
        guarded(ctx, [&] { result(ctx, totalOf(*t)); });
}

void avgValue(sqlite3_context* ctx)
{
    const Total* t = total(ctx, false);
    if (!t || t->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    Operand count;
    count.scaled.mantissa = t->count;
    guarded(ctx, [&] { result(ctx, apply('/', totalOf(*t), count)); });
}

template <void (*Value)(sqlite3_context*)>
void finalValue(sqlite3_context* ctx)
{
    Value(ctx);
    if (Total* t = total(ctx, false)) {
        delete t->wide;
        t->wide = nullptr;
    }
}

} // namespace

void registerDecimalArithmetic(sqlite3* db, const NlsSettings* nls)
{
    addScalar(db, sql::fn::Add, 2, &add, nls);
    addScalar(db, sql::fn::Subtract, 2, &subtract, nls);
    addScalar(db, sql::fn::Multiply, 2, &multiply, nls);
    addScalar(db, sql::fn::Divide, 2, &divide, nls);
    addScalar(db, sql::fn::Arithmetic, -1, &chain, nls);
    addScalar(db, sql::fn::CompareNumbers, 2, &compareNumbers, nls);
    addScalar(db, sql::fn::FitNumber, 3, &fitNumber, nls);
    addScalar(db, sql::fn::NumberBoundForColumn, 3, &boundForColumn, nls);
    addScalar(db, sql::fn::NumberSortKey, 1, &sortKey, nls);
    addScalar(db, sql::fn::NumberFromSortKey, 1, &fromSortKey, nls);
    void* data = const_cast<NlsSettings*>(nls);
    constexpr int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "SUM", 1, flags, data, &sumStep, &finalValue<&sumValue>, &sumValue,
                                   &sumInverse, nullptr);
    sqlite3_create_window_function(db, "AVG", 1, flags, data, &sumStep, &finalValue<&avgValue>, &avgValue,
                                   &sumInverse, nullptr);
}

} // namespace server::functions
