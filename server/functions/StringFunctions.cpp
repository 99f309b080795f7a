// Character functions with Oracle's positions (1-based, negative from the end) and its rule that
// empty text is NULL, both as argument and as result.
#include "server/functions/FunctionCall.h"
#include "server/sql/InternalFunctions.h"

#include <algorithm>

namespace server::functions {

namespace {

// Positions and lengths beyond any text, clamped so that QString arithmetic cannot overflow.
qsizetype clampedInteger(const Call& c, int i)
{
    return qsizetype(std::clamp<long long>(c.integer(i), -(1LL << 40), 1LL << 40));
}

void substr(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const QString s = c.text(0);
    const qsizetype length = s.size();
    qsizetype pos = clampedInteger(c, 1);
    if (pos == 0)
        pos = 1;
    else if (pos < 0)
        pos += length + 1;
    if (pos < 1 || pos > length) {
        c.resultNull();
        return;
    }
    qsizetype count = -1;
    if (c.count() > 2) {
        count = clampedInteger(c, 2);
        if (count < 1) {
            c.resultNull();
            return;
        }
    }
    c.resultText(s.mid(pos - 1, count));
}

void instr(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const QString s = c.text(0);
    const QString sub = c.text(1);
    const qsizetype pos = c.count() > 2 ? clampedInteger(c, 2) : 1;
    const qsizetype occurrence = c.count() > 3 ? clampedInteger(c, 3) : 1;
    if (occurrence < 1)
        raise(1428, QStringLiteral("argument '%1' is out of range").arg(c.text(3)));
    qsizetype found = -1;
    if (pos > 0) {
        qsizetype from = pos - 1;
        for (qsizetype k = 0; k < occurrence && from <= s.size(); ++k) {
            found = s.indexOf(sub, from);
            if (found < 0)
                break;
            from = found + 1;
        }
    } else if (pos < 0) {
        // Backwards from the position counted from the end; matches may overlap, as forwards.
        qsizetype from = s.size() + pos;
        for (qsizetype k = 0; k < occurrence; ++k) {
            found = from >= 0 ? s.lastIndexOf(sub, from) : -1;
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    c.resultInteger(found < 0 ? 0 : found + 1);
}

void length(Call& c)
{
    if (c.isNull(0))
        c.resultNull();
    else
        c.resultInteger(c.text(0).size());
}

void pad(Call& c, bool left)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const QString s = c.text(0);
    // SQL pads VARCHAR2 text silently up to its limit, PL/SQL refuses a longer result; a CLOB (text
    // already past the limit) pads as far as a CLOB may grow.
    qsizetype width = clampedInteger(c, 1);
    const qsizetype limit = s.size() > maxTextLength() ? kMaxClobGrowth : maxTextLength();
    if (width > limit) {
        if (limit == kMaxPlsqlText)
            raiseTextTooLong();
        width = limit;
    }
    if (width < 1) {
        c.resultNull();
        return;
    }
    if (s.size() >= width) {
        c.resultText(s.left(width));
        return;
    }
    const QString with = c.count() > 2 ? c.text(2) : QStringLiteral(" ");
    QString fill;
    const qsizetype missing = width - s.size();
    fill.reserve(missing);
    while (fill.size() < missing)
        fill += with;
    fill.truncate(missing);
    c.resultText(left ? fill + s : s + fill);
}

void lpad(Call& c) { pad(c, true); }
void rpad(Call& c) { pad(c, false); }

// ORA_BLANK_PAD(x, n [, column]): x padded to n characters, as CHAR(n) stores it. Longer text is
// refused: ORA-12899 naming the column it was meant for, or ORA-25137 for a CAST.
void blankPad(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const QString s = c.text(0);
    const long long width = c.integer(1);
    if (s.size() > width) {
        if (c.count() > 2)
            raise(12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                             .arg(c.text(2)).arg(s.size()).arg(width));
        raise(25137, QStringLiteral("Data value out of range"));
    }
    c.resultText(s.size() == width ? s : s + QString(qsizetype(width - s.size()), u' '));
}

// ORA_TEXT_FIT(x, n, column): see InternalFunctions.h. A number bound to the column is measured as
// the text the column will hold; a RAW passes, as the column's own conversion decides it.
void textFit(Call& c)
{
    sqlite3_value* v = c.raw(0);
    const int type = sqlite3_value_type(v);
    const long long width = c.integer(1);
    // A UTF-8 text of no more bytes than the width has no more characters either: the usual case
    // costs no decoding.
    if (type == SQLITE_NULL || (type == SQLITE_BLOB && !isStoredNumber(v))
        || (type == SQLITE_TEXT && sqlite3_value_bytes(v) <= width)) {
        c.resultArgument(0);
        return;
    }
    const qsizetype length = c.text(0).size();
    if (length > width)
        raise(12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                         .arg(c.text(2)).arg(length).arg(width));
    c.resultArgument(0);
}

// ORA_CHAR_KEY(x): x without its trailing blanks, as two CHAR values compare; all blanks give
// empty text (not NULL: the CHAR value itself is not NULL).
void charKey(Call& c)
{
    sqlite3_value* v = c.raw(0);
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        c.resultArgument(0);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    int size = sqlite3_value_bytes(v);
    while (size > 0 && text[size - 1] == ' ')
        --size;
    sqlite3_result_text(c.context(), text, size, SQLITE_TRANSIENT);
}

QString trimmed(const QString& s, const QString& set, bool leading, bool trailing)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (leading) {
        while (begin < end && set.contains(s[begin]))
            ++begin;
    }
    if (trailing) {
        while (end > begin && set.contains(s[end - 1]))
            --end;
    }
    return s.mid(begin, end - begin);
}

void trimSides(Call& c, bool leading, bool trailing)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const QString set = c.count() > 1 ? c.text(1) : QStringLiteral(" ");
    c.resultText(trimmed(c.text(0), set, leading, trailing));
}

void trim(Call& c) { trimSides(c, true, true); }
void ltrim(Call& c) { trimSides(c, true, false); }
void rtrim(Call& c) { trimSides(c, false, true); }

// TRIM(LEADING|TRAILING|BOTH ch FROM s), as the translator writes it: ORA_TRIM(s, side, ch).
void trimFrom(Call& c)
{
    if (c.isNull(0) || c.isNull(2)) {
        c.resultNull();
        return;
    }
    const QString ch = c.text(2);
    if (ch.size() != 1)
        raise(30001, QStringLiteral("trim set should have only one character"));
    const QString side = c.text(1).trimmed().toUpper();
    const bool leading = !side.startsWith(u'T');
    const bool trailing = !side.startsWith(u'L');
    c.resultText(trimmed(c.text(0), ch, leading, trailing));
}

void upper(Call& c) { c.isNull(0) ? c.resultNull() : c.resultText(c.text(0).toUpper()); }
void lower(Call& c) { c.isNull(0) ? c.resultNull() : c.resultText(c.text(0).toLower()); }

void initcap(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    QString s = c.text(0);
    bool wordStart = true;
    for (QChar& ch : s) {
        ch = wordStart ? ch.toUpper() : ch.toLower();
        wordStart = !ch.isLetterOrNumber();
    }
    c.resultText(s);
}

void replace(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    if (c.isNull(1)) {
        c.resultArgument(0);
        return;
    }
    QString s = c.text(0);
    const QString what = c.text(1);
    const QString with = c.count() > 2 && !c.isNull(2) ? c.text(2) : QString();
    // Refuse before building: a long replacement of every character would take gigabytes.
    if (with.size() > what.size()) {
        const qsizetype grown = s.size() + s.count(what) * (with.size() - what.size());
        if (grown > (s.size() > maxTextLength() ? kMaxClobGrowth : maxTextLength()))
            raiseTextTooLong();
    }
    c.resultText(s.replace(what, with));
}

// Characters of `from` become those at the same place in `to`; those beyond `to` are removed.
void translate(Call& c)
{
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    const QString s = c.text(0);
    const QString from = c.text(1);
    const QString to = c.text(2);
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const qsizetype k = from.indexOf(ch);
        if (k < 0)
            out += ch;
        else if (k < to.size())
            out += to[k];
    }
    c.resultText(out);
}

// CHR and ASCII speak Unicode code points: on a Latin-1 database they are the same numbers.
void chr(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const long long code = c.integer(0);
    if (code < 0 || code > 0x10FFFF)
        raise(1428, QStringLiteral("argument '%1' is out of range").arg(code));
    const char32_t point = char32_t(code);
    c.resultText(QString::fromUcs4(&point, 1));
}

void ascii(Call& c)
{
    if (c.isNull(0)) {
        c.resultNull();
        return;
    }
    const QString s = c.text(0);
    c.resultInteger(s.size() > 1 && s[0].isHighSurrogate() ? s.toUcs4().front() : s[0].unicode());
}

// a || b: NULL counts as empty text, and an empty result is NULL. A VARCHAR2 result keeps its
// limit (ORA-01489 in SQL); an operand already past it can only be a CLOB, which makes the result one.
void concatenate(Call& c, bool varchar2)
{
    QString out;
    bool lob = !varchar2;
    for (int i = 0; i < c.count(); ++i) {
        if (c.isNull(i))
            continue;
        const QString text = c.text(i);
        lob = lob || text.size() > maxTextLength();
        out += text;
    }
    if (!lob && out.size() > maxTextLength())
        raiseTextTooLong();
    c.resultText(out);
}

void concat(Call& c) { concatenate(c, true); }
void concatLob(Call& c) { concatenate(c, false); }

} // namespace

void registerStringFunctions(sqlite3* db, const NlsSettings* nls)
{
    addScalar(db, "SUBSTR", 2, &substr, nls);
    addScalar(db, "SUBSTR", 3, &substr, nls);
    for (int argc : {2, 3, 4})
        addScalar(db, "INSTR", argc, &instr, nls);
    addScalar(db, "LENGTH", 1, &length, nls);
    for (int argc : {2, 3}) {
        addScalar(db, "LPAD", argc, &lpad, nls);
        addScalar(db, "RPAD", argc, &rpad, nls);
    }
    addScalar(db, sql::fn::BlankPad, 2, &blankPad, nls);
    addScalar(db, sql::fn::BlankPad, 3, &blankPad, nls);
    addScalar(db, sql::fn::FitText, 3, &textFit, nls);
    addScalar(db, sql::fn::CharKey, 1, &charKey, nls);
    addScalar(db, "TRIM", 1, &trim, nls);
    for (int argc : {1, 2}) {
        addScalar(db, "LTRIM", argc, &ltrim, nls);
        addScalar(db, "RTRIM", argc, &rtrim, nls);
    }
    addScalar(db, "ORA_TRIM", 3, &trimFrom, nls);
    addScalar(db, "UPPER", 1, &upper, nls);
    addScalar(db, "LOWER", 1, &lower, nls);
    addScalar(db, "INITCAP", 1, &initcap, nls);
    addScalar(db, "REPLACE", 2, &replace, nls);
    addScalar(db, "REPLACE", 3, &replace, nls);
    addScalar(db, "TRANSLATE", 3, &translate, nls);
    addScalar(db, "CHR", 1, &chr, nls);
    addScalar(db, "ASCII", 1, &ascii, nls);
    addScalar(db, "CONCAT", 2, &concatLob, nls);
    addScalar(db, sql::fn::Concat, -1, &concat, nls);
    addScalar(db, sql::fn::ConcatLob, -1, &concatLob, nls);
}

} // namespace server::functions
