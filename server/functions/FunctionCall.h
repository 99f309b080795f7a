#pragma once
// Plumbing shared by the built-ins: arguments read with Oracle's implicit conversions, results
// written with Oracle's rules (empty text is NULL), errors raised as Oracle raises them.
#include "server/Nls.h"
#include "server/OracleTypes.h"
#include "server/functions/Decimal.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace server::functions {

// Throws OracleError with the text "ORA-<code>: <message>".
[[noreturn]] void raise(int code, const QString& message);

// The longest VARCHAR2 text a built-in makes: 4000 characters in SQL, 32767 in a PL/SQL expression
// (our blocks evaluate their expressions through these same functions, inside a PlsqlTextScope).
// In SQL, padding stops at the limit and text that grows past it is ORA-01489; in PL/SQL both are
// ORA-06502. Text already longer than the limit (a CLOB) may grow up to kMaxClobGrowth characters.
inline constexpr qsizetype kMaxSqlText = 4000;
inline constexpr qsizetype kMaxPlsqlText = 32767;
inline constexpr qsizetype kMaxClobGrowth = qsizetype(1) << 26;
qsizetype maxTextLength();
// A text result longer than maxTextLength(): ORA-01489 in SQL, ORA-06502 in PL/SQL.
[[noreturn]] void raiseTextTooLong();
// Text that is no number: INVALID_NUMBER (ORA-01722) in SQL; PL/SQL converts by itself and raises
// VALUE_ERROR (ORA-06502), so a block's handlers catch what they catch in Oracle.
[[noreturn]] void raiseInvalidNumber();

// While one lives, the built-ins called on this thread evaluate a PL/SQL expression (`plsql`) or a
// SQL statement run from a block (`!plsql`); the previous context comes back when it ends.
class PlsqlTextScope {
public:
    explicit PlsqlTextScope(bool plsql);
    ~PlsqlTextScope();
    PlsqlTextScope(const PlsqlTextScope&) = delete;
    PlsqlTextScope& operator=(const PlsqlTextScope&) = delete;
private:
    bool previous_;
};

class Call {
public:
    Call(sqlite3_context* ctx, int argc, sqlite3_value** argv, const NlsSettings& nls)
        : ctx_(ctx), argc_(argc), argv_(argv), nls_(nls) {}

    int count() const { return argc_; }
    const NlsSettings& nls() const { return nls_; }
    sqlite3_value* raw(int i) const { return argv_[i]; }
    sqlite3_context* context() const { return ctx_; }

    bool isNull(int i) const;        // NULL, or text of no characters
    bool anyNull() const;
    bool isNumeric(int i) const;     // stored as an integer, a real or a stored decimal
    bool isText(int i) const;

    QString text(int i) const;       // numbers as Oracle's TO_CHAR(n)
    Decimal decimal(int i) const;    // text as TO_NUMBER: ORA-01722 when it is none
    double number(int i) const;
    int compareNumbers(int i, int j) const;   // -1, 0, 1 as decimals: every digit counts
    long long integer(int i) const;  // truncated toward zero, as Oracle's integer arguments
    double date(int i) const;        // a day number; text read by the session's date format

    void resultNull();
    void resultText(const QString& text);      // empty text becomes NULL
    void resultNumber(double value);           // integral values as integers
    void resultInteger(long long value);
    void resultDecimal(const Decimal& value);
    void resultArgument(int i);                // the argument as it came

private:
    sqlite3_context* ctx_;
    int argc_;
    sqlite3_value** argv_;
    const NlsSettings& nls_;
};

// Oracle's TO_NUMBER of text without a mask: blanks around, sign, the session's decimal separator.
Decimal parseNumberText(const QString& text, const NlsSettings& nls);
// Oracle's TO_CHAR of a number without a mask.
QString numberText(sqlite3_value* value, const NlsSettings& nls);
// A NUMBER past what an integer or a double holds exactly is a BLOB in Decimal's stored form.
bool isStoredNumber(sqlite3_value* value);
bool storedNumber(sqlite3_value* value, Decimal& out);
// The value, rounded to NUMBER's precision, in the one form SQLite holds it (Decimal::form).
void resultDecimal(sqlite3_context* ctx, Decimal value);

using ScalarFunction = void (*)(Call&);

// Registers `fn` under `name` for `argc` arguments (-1: any number). Functions that read the clock
// are registered as not deterministic.
void addScalar(sqlite3* db, const char* name, int argc, ScalarFunction fn, const NlsSettings* nls,
               bool deterministic = true);

// Each family of built-ins registers itself.
void registerComparisonFunctions(sqlite3* db, const NlsSettings* nls);
void registerNumericFunctions(sqlite3* db, const NlsSettings* nls);
void registerStringFunctions(sqlite3* db, const NlsSettings* nls);
void registerDateFunctions(sqlite3* db, const NlsSettings* nls);
void registerConversionFunctions(sqlite3* db, const NlsSettings* nls);
void registerAggregateFunctions(sqlite3* db, const NlsSettings* nls);
void registerDecimalArithmetic(sqlite3* db, const NlsSettings* nls);

// Masks are parsed once per distinct text and shared by every connection; the cache is bounded
// because masks may come from bind variables.
template <class Mask>
class MaskCache {
public:
    using Parser = std::shared_ptr<const Mask> (*)(const QString&);
    explicit MaskCache(Parser parse) : parse_(parse) {}

    std::shared_ptr<const Mask> get(const QString& text)
    {
        {
            std::lock_guard lock(mutex_);
            if (auto it = cache_.constFind(text); it != cache_.constEnd())
                return it.value();
        }
        auto parsed = parse_(text);   // may raise; errors are not cached
        std::lock_guard lock(mutex_);
        if (cache_.size() >= 512)
            cache_.clear();
        cache_.insert(text, parsed);
        return parsed;
    }

private:
    Parser parse_;
    std::mutex mutex_;
    QHash<QString, std::shared_ptr<const Mask>> cache_;
};

} // namespace server::functions
