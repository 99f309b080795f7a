// The lexer every reader of statement text goes through: literals, quoted names, comments and binds.
#include "server/OracleTypes.h"
#include "server/sql/Tokenizer.h"

#include <gtest/gtest.h>

using server::sql::Token;
using server::sql::TokenKind;
using server::sql::tokenize;

namespace {

// "K:value" per token, End left out, so a case reads as one line.
QStringList describe(const QString& text, bool keepComments = false)
{
    // The kind letter keeps a string apart from a name of the same spelling: the text 'x' gives
    // S:x, the bare word x gives I:X.
    QStringList out;
    for (const Token& t : tokenize(text, keepComments)) {
        const char* kind = "?";
        switch (t.kind) {
        case TokenKind::Identifier: kind = "I"; break;
        case TokenKind::QuotedIdentifier: kind = "Q"; break;
        case TokenKind::Number: kind = "N"; break;
        case TokenKind::String: kind = "S"; break;
        case TokenKind::Bind: kind = "B"; break;
        case TokenKind::Operator: kind = "O"; break;
        case TokenKind::Punctuation: kind = "P"; break;
        case TokenKind::Comment: kind = "C"; break;
        // This continue belongs to the for loop around the switch, so the closing End token adds
        // nothing to the list. A break here would append it as "?:".
        case TokenKind::End: continue;
        }
        out.append(QString::fromLatin1(kind) + QLatin1Char(':') + t.value);
    }
    return out;
}

TEST(SqlTokenizer, SplitsStatementsAsOracleReadsThem)
{
    struct Case { QString text; QStringList tokens; };
    // Bare names come back upper-cased and quoted ones as written, strings without their quotes or
    // N and q prefixes, binds without the colon. In "1..10" the first dot must not be taken as a
    // decimal point, or the range would read as two numbers with no operator.
    const std::vector<Case> cases = {
        {"select a.Nome from norix.t a", {"I:SELECT", "I:A", "P:.", "I:NOME", "I:FROM", "I:NORIX", "P:.", "I:T", "I:A"}},
        {"'it''s' || 'x'", {"S:it's", "O:||", "S:x"}},
        {"''", {"S:"}},
        {"N'ação' q'[a 'b']'", {"S:ação", "S:a 'b'"}},
        {"\"Data\", \"x y\"", {"Q:Data", "P:,", "Q:x y"}},
        {"where x = :Codigo and y = :1", {"I:WHERE", "I:X", "O:=", "B:CODIGO", "I:AND", "I:Y", "O:=", "B:1"}},
        {"/* :nao */ -- :tambem\n ':nem' :sim", {"S::nem", "B:SIM"}},
        {"x ::nao :=1", {"I:X", "O:::", "I:NAO", "O::=", "N:1"}},
        {"1..10 .5 1.25 2E3 1e-2", {"N:1", "O:..", "N:10", "N:.5", "N:1.25", "N:2E3", "N:1e-2"}},
        {"a<>b != c ^= d <= e >= f => g ** h", {"I:A", "O:<>", "I:B", "O:!=", "I:C", "O:^=", "I:D", "O:<=", "I:E",
                                                  "O:>=", "I:F", "O:=>", "I:G", "O:**", "I:H"}},
        {"b.y(+)", {"I:B", "P:.", "I:Y", "P:(", "O:+", "P:)"}},
        {"v_a$1#x", {"I:V_A$1#X"}},
        {"situação, Zé_2 % x", {"I:SITUAÇÃO", "P:,", "I:ZÉ_2", "O:%", "I:X"}},
        {"nota@MASTER", {"I:NOTA", "O:@", "I:MASTER"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.text), c.tokens) << c.text.toStdString();
}

TEST(SqlTokenizer, KeepsCommentsAndOffsetsWhenAsked)
{
    const QString text = "select /*PRG# 1610*/ 1 -- fim";
    EXPECT_EQ(describe(text, true), (QStringList{"I:SELECT", "C:/*PRG# 1610*/", "N:1", "C:-- fim"}));
    // Comments are dropped by default, so three tokens remain: SELECT, 1 and End.
    const auto tokens = tokenize(text);
    ASSERT_EQ(tokens.size(), 3u);
    // Offsets count from the start of the original text, so the skipped comment before the 1 still
    // counts.
    EXPECT_EQ(text.mid(tokens[1].offset, tokens[1].length), "1");
    EXPECT_EQ(tokens.back().kind, TokenKind::End);
    // End sits past the trailing comment, at the length of the whole text.
    EXPECT_EQ(tokens.back().offset, text.size());
}

TEST(SqlTokenizer, RefusesBrokenTextWithOraclesCodes)
{
    struct Case { QString text; int code; };
    const std::vector<Case> cases = {
        {"select 'abc from dual", 1756},
        {"select q'[abc from dual", 1756},
        {"select \"abc from dual", 1740},
        {"select \"\" from dual", 1741},
        {"select a & b from dual", 911},
        {"select a ? b", 911},
    };
    for (const Case& c : cases) {
        try {
            tokenize(c.text);
            // Reached only when tokenize returned normally; without it a broken text that was
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const server::OracleError& e) {
            EXPECT_EQ(e.code(), c.code) << c.text.toStdString();
            // The code is padded with zeros to five digits, so 911 must appear as ORA-00911.
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("ORA-%1").arg(c.code, 5, 10, QLatin1Char('0'))));
        }
    }
}

} // namespace
