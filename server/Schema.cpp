#include "server/Schema.h"

#include "server/Engine.h"
#include "server/sql/Tokenizer.h"

namespace server::schema {

const QByteArray& image()
{
    static const QByteArray built = Engine::buildSchemaImage();
    return built;
}

namespace {

// A '/' that is the only thing on its line ends a PL/SQL block.
bool isLoneSlash(const QString& text, const sql::Token& token)
{
    if (!token.is(sql::TokenKind::Operator, "/"))
        return false;
    const qsizetype lineStart = text.lastIndexOf(u'\n', token.offset - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', token.offset);
    if (lineEnd < 0)
        lineEnd = text.size();
    return text.mid(lineStart, lineEnd - lineStart).trimmed() == QLatin1String("/");
}

} // namespace

QStringList splitStatements(const QString& script)
{
    QStringList statements;
    const auto tokens = sql::tokenize(script);
    qsizetype start = 0;              // where the current statement's text begins
    size_t first = 0;                 // its first token
    const auto add = [&](qsizetype end) {
        const QString statement = script.mid(start, end - start).trimmed();
        if (!statement.isEmpty())
            statements << statement;
    };
    while (first < tokens.size() && tokens[first].kind != sql::TokenKind::End) {
        const sql::Token& head = tokens[first];
        size_t i = first;
        if (isLoneSlash(script, head)) {            // a run-again slash after a plain statement
            start = head.offset + head.length;
            ++first;
            continue;
        }
        if (head.isWord("BEGIN") || head.isWord("DECLARE")) {
            while (tokens[i].kind != sql::TokenKind::End && !isLoneSlash(script, tokens[i]))
                ++i;
            add(tokens[i].kind == sql::TokenKind::End ? script.size() : tokens[i].offset);
        } else {
            while (tokens[i].kind != sql::TokenKind::End && !tokens[i].is(sql::TokenKind::Punctuation, ";"))
                ++i;
            add(tokens[i].kind == sql::TokenKind::End ? script.size() : tokens[i].offset);
        }
        if (tokens[i].kind == sql::TokenKind::End)
            break;
        start = tokens[i].offset + tokens[i].length;
        first = i + 1;
    }
    return statements;
}

} // namespace server::schema
