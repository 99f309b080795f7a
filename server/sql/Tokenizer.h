#pragma once
// The lexer of the Oracle SQL and PL/SQL the system sends. Everything that reads statement text
// (translator, block interpreter, parameter parsing) goes through it, never through regular
// expressions over raw text, so literals, quoted names, comments and binds are always respected.
#include <QString>
#include <vector>

namespace server::sql {

enum class TokenKind {
    Identifier,        // value: upper-cased name (keywords are identifiers too; the parser decides)
    QuotedIdentifier,  // value: the name as written, without the quotes
    Number,            // value: the literal as written
    String,            // value: the text, quotes removed and '' unescaped
    Bind,              // value: the bind name upper-cased, without the colon (":1" gives "1")
    Operator,          // value: one of || := => <= >= <> != ^= ** .. :: and single characters + - * / = < > @ % :
                       // ("::" is a doubled colon: no bind, as the data layer reads it)
    Punctuation,       // value: ( ) , ; .
    Comment,           // only with keepComments: value is the raw comment
    End
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString value;
    int offset = 0;    // into the original text
    int length = 0;

    bool is(TokenKind k, const char* v) const { return kind == k && holds(v); }
    bool isWord(const char* upperWord) const { return kind == TokenKind::Identifier && holds(upperWord); }

    // Whether the value is the ASCII text `v`: the parser asks this of every token many times, so
    // it stops at the first character that differs rather than measuring `v` first.
    bool holds(const char* v) const
    {
        const char16_t* c = reinterpret_cast<const char16_t*>(value.constData());
        const qsizetype n = value.size();
        qsizetype i = 0;
        for (; i < n; ++i)
            if (!v[i] || c[i] != char16_t(static_cast<unsigned char>(v[i])))
                return false;
        return v[i] == 0;
    }
};

// Splits the text into tokens, ending with one End token. Throws server::OracleError (ORA-01756 for
// an unterminated literal, ORA-00911 for an invalid character) naming the place.
std::vector<Token> tokenize(const QString& text, bool keepComments = false);

} // namespace server::sql
