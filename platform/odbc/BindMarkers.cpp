/*
 * Rewrites a statement with :name binds into the ? form an ODBC driver takes, in one pass from
 * left to right. The first word, past blanks and comments, decides whether the text counts as a
 * PL/SQL block. Then each branch of the scan copies a whole literal, quoted name or comment, or
 * replaces one bind, and leaves the index just past what it consumed, so a colon inside copied
 * text is not looked at again. Names are collected once per marker, repeats included, so the list
 * and the markers run in step.
 */
#include "platform/odbc/BindMarkers.h"

namespace odbc {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// The closing character of Oracle's alternative quoting q'<open> ... <close>'.
QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case u'[': return u']';
    case u'{': return u'}';
    case u'(': return u')';
    case u'<': return u'>';
    default: return open;
    }
}

// The first word of the statement, past blanks and comments, upper case.
QString firstWord(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && sql.at(i).isSpace())
            ++i;
        if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && isNameChar(sql.at(j)))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

} // namespace

MarkedBinds markBinds(const QString& sql)
{
    MarkedBinds out;
    const QString word = firstWord(sql);
    out.block = word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE");
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies up to and including the first `close` from `from` on (the rest of the text when none).
    const auto copyThrough = [&](qsizetype from, QStringView close) {
        const qsizetype end = sql.indexOf(close, from);
        const qsizetype stop = end < 0 ? n : end + close.size();
        out.text += QStringView(sql).mid(i, stop - i);
        i = stop;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        // A q or n opens a quoted literal only where no name is already running: in seq'x' the q
        // ends a name and the quote starts an ordinary literal.
        const bool wordStart = i == 0 || !isNameChar(sql.at(i - 1));
        if (c == u'\'') {
            // A literal ends at a quote not doubled.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == u'\'') {
                    if (j + 1 < n && sql.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype stop = std::min(n, j + 1);
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (wordStart && (c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n) {
            const QChar close = closingOf(sql.at(i + 2));
            const QString end = QString(close) + u'\'';
            // The opening goes out first, so the search starts inside the literal: in q'[it's :x]'
            // only ]' ends it, and neither the inner quote nor :x is acted on.
            out.text += QStringView(sql).mid(i, 3);
            i += 3;
            copyThrough(i, end);
        } else if (wordStart && (c == u'n' || c == u'N') && (next == u'q' || next == u'Q') && i + 3 < n
                   && sql.at(i + 2) == u'\'') {
            const QChar close = closingOf(sql.at(i + 3));
            const QString end = QString(close) + u'\'';
            out.text += QStringView(sql).mid(i, 4);
            i += 4;
            copyThrough(i, end);
        } else if (c == u'"') {
            out.text += c;
            ++i;
            copyThrough(i, u"\"");
        } else if (c == u'-' && next == u'-') {
            copyThrough(i, u"\n");
        } else if (c == u'/' && next == u'*') {
            out.text += QLatin1String("/*");
            i += 2;
            copyThrough(i, u"*/");
        } else if (c == u':' && next == u':') {
            // Both colons go together; taken singly, the second one of a::text would be read as
            // the bind TEXT.
            out.text += QLatin1String("::");
            i += 2;
        } else if (c == u':' && !next.isNull() && isNameChar(next)) {
            // From "id = :cli_id" the text gets "id = ?" and the list gets CLI_ID.
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out.text += u'?';
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace odbc
