// NVL, NVL2, DECODE, COALESCE, GREATEST, LEAST and LIKE, with Oracle's NULL and '' rules.
#include "server/functions/FunctionCall.h"

namespace server::functions {

namespace {

void nvl(Call& c) { c.resultArgument(c.isNull(0) ? 1 : 0); }

void nvl2(Call& c) { c.resultArgument(c.isNull(0) ? 2 : 1); }

void coalesce(Call& c)
{
    for (int i = 0; i < c.count(); ++i) {
        if (!c.isNull(i)) {
            c.resultArgument(i);
            return;
        }
    }
    c.resultNull();
}

// DECODE(expr, search1, result1, ..., [default]): a NULL search matches a NULL expression. As on
// Oracle, the first search value decides how all compare: as numbers (text converted, ORA-01722
// when it is none) or as text (numbers as TO_CHAR gives them).
void decode(Call& c)
{
    const int n = c.count();
    if (n < 3)   // the translator refuses this first; the function never reads past its arguments
        raise(938, QStringLiteral("not enough arguments for function"));
    const bool numeric = n > 1 && c.isNumeric(1);
    for (int i = 1; i + 1 < n; i += 2) {
        bool match = false;
        if (c.isNull(0) || c.isNull(i))
            match = c.isNull(0) && c.isNull(i);
        else if (numeric)
            match = c.compareNumbers(0, i) == 0;
        else
            match = c.text(0) == c.text(i);
        if (match) {
            c.resultArgument(i + 1);
            return;
        }
    }
    if (n % 2 == 0)
        c.resultArgument(n - 1);
    else
        c.resultNull();
}

// The first argument decides how all are compared and what type the result takes.
void pick(Call& c, int wanted)
{
    if (c.count() == 0)
        raise(938, QStringLiteral("not enough arguments for function"));
    if (c.anyNull()) {
        c.resultNull();
        return;
    }
    int best = 0;
    for (int i = 1; i < c.count(); ++i) {
        int order = 0;
        if (c.isNumeric(0))
            order = c.compareNumbers(i, best);
        else
            order = c.text(i).compare(c.text(best));
        if ((order > 0 && wanted > 0) || (order < 0 && wanted < 0))
            best = i;
    }
    if (!c.isNumeric(0))
        c.resultText(c.text(best));
    else if (c.isNumeric(best))
        c.resultArgument(best);
    else
        c.resultDecimal(c.decimal(best));
}

void greatest(Call& c) { pick(c, 1); }
void least(Call& c) { pick(c, -1); }

// Oracle's LIKE: case-sensitive, '%' any run, '_' one character, an optional escape character.
void like(Call& c)
{
    if (c.isNull(0) || c.isNull(1) || (c.count() > 2 && c.isNull(2))) {
        c.resultNull();
        return;
    }
    const QString text = c.text(0);
    const QString pattern = c.text(1);
    QChar escape;
    if (c.count() > 2) {
        const QString e = c.text(2);
        if (e.size() != 1)
            raise(1425, QStringLiteral("escape character must be character string of length 1"));
        escape = e[0];
    }
    // The pattern as tokens: a literal character, one of any ('_') or a run of any ('%').
    enum Kind : char { Literal, One, Run };
    struct Token { Kind kind; QChar ch; };
    std::vector<Token> tokens;
    tokens.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar p = pattern[i];
        if (!escape.isNull() && p == escape) {
            if (i + 1 >= pattern.size()
                || (pattern[i + 1] != u'%' && pattern[i + 1] != u'_' && pattern[i + 1] != escape))
                raise(1424, QStringLiteral("missing or illegal character following the escape character"));
            tokens.push_back({Literal, pattern[++i]});
        } else if (p == u'%') {
            tokens.push_back({Run, p});
        } else if (p == u'_') {
            tokens.push_back({One, p});
        } else {
            tokens.push_back({Literal, p});
        }
    }
    // Greedy matching that backtracks to the last run only: linear in practice.
    int t = 0, k = 0, runToken = -1, runText = 0;
    const int nt = int(tokens.size()), nk = int(text.size());
    while (k < nk) {
        if (t < nt && tokens[t].kind == Run) {
            runToken = t++;
            runText = k;
        } else if (t < nt && (tokens[t].kind == One || tokens[t].ch == text[k])) {
            ++t;
            ++k;
        } else if (runToken >= 0) {
            t = runToken + 1;
            k = ++runText;
        } else {
            c.resultInteger(0);
            return;
        }
    }
    while (t < nt && tokens[t].kind == Run)
        ++t;
    c.resultInteger(t == nt ? 1 : 0);
}

} // namespace

void registerComparisonFunctions(sqlite3* db, const NlsSettings* nls)
{
    addScalar(db, "NVL", 2, &nvl, nls);
    addScalar(db, "NVL2", 3, &nvl2, nls);
    addScalar(db, "COALESCE", -1, &coalesce, nls);
    addScalar(db, "DECODE", -1, &decode, nls);
    addScalar(db, "GREATEST", -1, &greatest, nls);
    addScalar(db, "LEAST", -1, &least, nls);
    addScalar(db, "ORA_LIKE", 2, &like, nls);
    addScalar(db, "ORA_LIKE", 3, &like, nls);
}

} // namespace server::functions
