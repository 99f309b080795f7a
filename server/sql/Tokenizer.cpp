/*
 * Turns the text of one SQL statement into a flat list of tokens that ends with an End token. A
 * single loop looks at the character at the current index, lets the first branch that fits consume
 * the whole token, and starts again behind it. The order of the branches therefore matters:
 * comments and prefixed literals are tried before names and operators that begin with the same
 * character. Unquoted names and binds come out in upper case, literals without their quotes, and
 * each token keeps its offset and length in the source. Text that fits no branch raises
 * OracleError.
 */
#include "server/sql/Tokenizer.h"

#include "server/OracleTypes.h"

namespace server::sql {

namespace {

// Narrower than isIdentifierPart: a digit, $ or # may continue a name but not begin one.
bool isIdentifierStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

// ASCII is decided by plain comparisons; other characters go to Qt's Unicode lookup.
inline bool isIdentifierPart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
               || u == '#';
    return c.isLetterOrNumber();
}

// An ASCII name in upper case, copied once.
QString asciiUpper(QStringView name)
{
    // The buffer starts uninitialized, so the loop must write every position. The caller
    // guarantees that all characters are below 0x80.
    QString upper(name.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        *out++ = u >= 'a' && u <= 'z' ? char16_t(u - ('a' - 'A')) : u;
    }
    return upper;
}

QString excerpt(const QString& text, int offset)
{
    // At most 20 characters, fewer near the end of the text; simplified() folds line breaks and
    // runs of blanks so that the message stays on one line.
    return text.mid(offset, 20).simplified();
}

// The closing delimiter of Oracle's alternative quoting q'[...]'.
QChar closingQuoteDelimiter(QChar open)
{
    switch (open.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '(': return QLatin1Char(')');
    case '<': return QLatin1Char('>');
    // Any other character closes itself, as in q'!it's!'.
    default: return open;
    }
}

// The text of a one-character token: shared, so that the thousands of commas and parentheses of
// a large statement cost no allocation each.
QString singleCharacter(QChar c)
{
    switch (c.unicode()) {
    case '(': return QStringLiteral("(");
    case ')': return QStringLiteral(")");
    case ',': return QStringLiteral(",");
    case ';': return QStringLiteral(";");
    case '.': return QStringLiteral(".");
    case '+': return QStringLiteral("+");
    case '-': return QStringLiteral("-");
    case '*': return QStringLiteral("*");
    case '/': return QStringLiteral("/");
    case '=': return QStringLiteral("=");
    case '<': return QStringLiteral("<");
    case '>': return QStringLiteral(">");
    case '@': return QStringLiteral("@");
    case '%': return QStringLiteral("%");
    // tokenize passes characters listed above; a new one would still work here, but with an
    // allocation per token.
    default: return QString(c);
    }
}

} // namespace

std::vector<Token> tokenize(const QString& text, bool keepComments)
{
    // SQLite's text ends at a NUL byte: the statement must not hold one, even inside a literal.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        throw OracleError(911, QStringLiteral("ORA-00911: invalid character near \"%1\"")
                                   .arg(excerpt(text, int(nul)).remove(QChar(0))));
    std::vector<Token> tokens;
    // A guess of one token per four characters: 100 characters reserve 27 places. A wrong guess
    // costs memory or a reallocation, not correctness.
    tokens.reserve(text.size() / 4 + 2);
    const int n = int(text.size());
    int i = 0;
    // Past the end this gives a null character, which equals none of the characters tested below,
    // so lookahead needs no bounds check of its own.
    auto at = [&](int k) { return k < n ? text.at(k) : QChar(); };
    // The length is taken from i, so i must already stand behind the token when this is called.
    // The value's own length won't do: quotes are dropped and doubled quotes merged.
    auto push = [&](TokenKind kind, QString value, int start) {
        tokens.push_back(Token{kind, std::move(value), start, i - start});
    };

    while (i < n) {
        const QChar c = text.at(i);
        const int start = i;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Must come before the operators, or "--" would become two minus signs. The line break
        // stays outside the comment and is skipped as a blank.
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            if (keepComments)
                push(TokenKind::Comment, text.mid(start, i - start), start);
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            if (keepComments)
                push(TokenKind::Comment, text.mid(start, i - start), start);
            continue;
        }
        // q'[...]' and N'...' literals
        const bool qQuote = (c == QLatin1Char('q') || c == QLatin1Char('Q')) && at(i + 1) == QLatin1Char('\'')
                            && i + 2 < n;
        if (qQuote) {
            const QChar close = closingQuoteDelimiter(text.at(i + 2));
            int k = i + 3;
            // Only the delimiter directly followed by a quote ends the literal. In q'[it's]' the
            // scan passes the quote at 5 and stops with k = 7, giving the four characters it's and
            // i = 9.
            while (k + 1 < n && !(text.at(k) == close && text.at(k + 1) == QLatin1Char('\'')))
                ++k;
            if (k + 1 >= n)
                throw OracleError(1756, QStringLiteral("ORA-01756: quoted string not properly terminated"));
            QString value = text.mid(i + 3, k - (i + 3));
            i = k + 2;
            push(TokenKind::String, value, start);
            continue;
        }
        // Steps over the prefix to the quote, while start stays on the N so that the token's
        // length includes it.
        if ((c == QLatin1Char('n') || c == QLatin1Char('N')) && at(i + 1) == QLatin1Char('\''))
            ++i;
        if (text.at(i) == QLatin1Char('\'')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    throw OracleError(1756, QStringLiteral("ORA-01756: quoted string not properly terminated"));
                if (text.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stands for one: 'it''s' yields it's.
                    if (at(i + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            push(TokenKind::String, value, start);
            continue;
        }
        if (c == QLatin1Char('"')) {
            // The name keeps its case, unlike an unquoted one, and ends at the next double quote.
            const int end = int(text.indexOf(QLatin1Char('"'), i + 1));
            if (end < 0)
                throw OracleError(1740, QStringLiteral("ORA-01740: missing double quote in identifier"));
            if (end == i + 1)
                throw OracleError(1741, QStringLiteral("ORA-01741: illegal zero-length identifier"));
            i = end + 1;
            push(TokenKind::QuotedIdentifier, text.mid(start + 1, end - start - 1), start);
            continue;
        }
        if (isIdentifierStart(c)) {
            bool ascii = true;
            const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
            while (i < n && isIdentifierPart(QChar(chars[i]))) {
                ascii = ascii && chars[i] < 0x80;
                ++i;
            }
            // toUpper() handles non-ASCII names, where upper case may even be longer than the
            // source.
            push(TokenKind::Identifier, ascii ? asciiUpper(QStringView(text).mid(start, i - start))
                                              : text.mid(start, i - start).toUpper(), start);
            continue;
        }
        // Tested before the punctuation, so that ".5" is one number and not a dot followed by 5.
        const bool digitAfterDot = c == QLatin1Char('.') && at(i + 1).isDigit();
        if (c.isDigit() || digitAfterDot) {
            while (i < n && text.at(i).isDigit())
                ++i;
            // "1..2" is a range, not a number followed by ".2"
            if (at(i) == QLatin1Char('.') && at(i + 1) != QLatin1Char('.')) {
                ++i;
                while (i < n && text.at(i).isDigit())
                    ++i;
            }
            // An e belongs to the number only if digits follow, with or without a sign: "1e+5" is
            // one token, while "1em" gives 1 and the name EM.
            if ((at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E'))
                && (at(i + 1).isDigit()
                    || ((at(i + 1) == QLatin1Char('+') || at(i + 1) == QLatin1Char('-')) && at(i + 2).isDigit()))) {
                i += 2;
                while (i < n && text.at(i).isDigit())
                    ++i;
            }
            push(TokenKind::Number, text.mid(start, i - start), start);
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (at(i + 1) == QLatin1Char('=')) {
                i += 2;
                push(TokenKind::Operator, QStringLiteral(":="), start);
            } else if (at(i + 1) == QLatin1Char(':')) {
                // A doubled colon is no parameter (switched-off optional blocks double them).
                i += 2;
                push(TokenKind::Operator, QStringLiteral("::"), start);
            } else if (at(i + 1) == QLatin1Char('"')) {
                const int end = int(text.indexOf(QLatin1Char('"'), i + 2));
                if (end < 0)
                    throw OracleError(1740, QStringLiteral("ORA-01740: missing double quote in identifier"));
                i = end + 1;
                // Upper-cased despite the quotes, so :"abc" and :abc both give ABC.
                push(TokenKind::Bind, text.mid(start + 2, end - start - 2).toUpper(), start);
            } else if (isIdentifierPart(at(i + 1))) {
                // Digits may come first here, so :1 is a bind too.
                ++i;
                while (i < n && isIdentifierPart(text.at(i)))
                    ++i;
                push(TokenKind::Bind, text.mid(start + 1, i - start - 1).toUpper(), start);
            } else {
                ++i;
                push(TokenKind::Operator, QStringLiteral(":"), start);
            }
            continue;
        }
        // Tried before single characters, or "<=" would split into "<" and "=". Each spelling is
        // kept, so "<>", "!=" and "^=" remain different texts for the parser.
        static const QString twoCharOperators[] = {
            QStringLiteral("||"), QStringLiteral("=>"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
            QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("**"), QStringLiteral("..")};
        bool matched = false;
        for (const QString& op : twoCharOperators) {
            if (c == op[0] && at(i + 1) == op[1]) {
                i += 2;
                push(TokenKind::Operator, op, start);
                matched = true;
                break;
            }
        }
        // The flag is needed because a continue inside the for loop would not reach the outer
        // loop.
        if (matched)
            continue;
        switch (c.unicode()) {
        case '(': case ')': case ',': case ';': case '.':
            ++i;
            push(TokenKind::Punctuation, singleCharacter(c), start);
            continue;
        case '+': case '-': case '*': case '/': case '=': case '<': case '>': case '@': case '%':
            ++i;
            push(TokenKind::Operator, singleCharacter(c), start);
            continue;
        default:
            throw OracleError(911, QStringLiteral("ORA-00911: invalid character near \"%1\"")
                                       .arg(excerpt(text, start)));
        }
    }
    // Present even for empty text, so the list is never empty and Parser::peek can fall back on
    // its last token when it looks too far ahead.
    tokens.push_back(Token{TokenKind::End, QString(), n, 0});
    return tokens;
}

} // namespace server::sql
