#pragma once
// The parser of the Oracle SQL statements the system sends: tokens in, syntax tree out.
// Malformed text raises server::OracleError with Oracle's code and the offending token named.
#include "server/sql/Ast.h"
#include "server/sql/Tokenizer.h"

namespace server::sql {

[[noreturn]] void raiseOracle(int code, const QString& message);

class Parser {
public:
    explicit Parser(const QString& text);
    Parser(const QString& text, std::vector<Token> tokens);   // `tokens` are tokenize(text)

    ast::Statement parseStatement();

    const std::vector<Token>& tokens() const { return tokens_; }
    // The text of tokens first..last as Oracle names an unaliased expression column:
    // upper case (quoted names kept), no blanks between tokens.
    QString columnNameOf(int firstToken, int lastToken) const;
    // "near "X"" for error messages.
    QString describeToken(int index) const;

private:
    // Asked several times of every token: inline.
    const Token& peek(int ahead = 0) const
    {
        const size_t i = size_t(pos_ + ahead);
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token& next();
    bool atWord(const char* word, int ahead = 0) const { return peek(ahead).isWord(word); }
    bool acceptWord(const char* word);
    void expectWord(const char* word, int code = 905, const char* message = "missing keyword");
    bool atPunct(const char* p, int ahead = 0) const { return peek(ahead).is(TokenKind::Punctuation, p); }
    bool acceptPunct(const char* p);
    void expectPunct(const char* p);
    bool atOperator(const char* op, int ahead = 0) const { return peek(ahead).is(TokenKind::Operator, op); }
    bool acceptOperator(const char* op);
    [[noreturn]] void fail(int code, const char* message) const;
    QString expectName(int code = 903, const char* message = "invalid table name");
    QStringList parseDottedName(int code, const char* message);
    void parseReferences(ast::TableConstraint& constraint);
    bool isReserved(const Token& t) const;
    void enter();
    void checkChain(int length) const;
    void leave() { --depth_; }

    ast::QueryPtr parseQuery();
    ast::Block parseQueryTerm();
    ast::Block parseBlock();
    void parseSelectList(ast::Block& block);
    void parseFromList(ast::Block& block);
    ast::FromItem parseFromItem();
    std::vector<ast::OrderItem> parseOrderBy();
    void parseForUpdate(ast::Query& query);

    ast::ExprPtr parseExpr();
    ast::ExprPtr parseOr();
    ast::ExprPtr parseAnd();
    ast::ExprPtr parseNot();
    ast::ExprPtr parseComparison();
    ast::ExprPtr parseAdditive();
    ast::ExprPtr parseMultiplicative();
    ast::ExprPtr parseUnary();
    ast::ExprPtr parsePrimary();
    ast::ExprPtr parseNameOrCall();
    ast::ExprPtr parseCase();
    void parseCallArguments(ast::Expr& call);
    bool parseTrimFrom(ast::Expr& call);
    std::unique_ptr<ast::Over> parseOver();
    std::vector<ast::ExprPtr> parseExprList();

    ast::Statement parseInsert();
    ast::Statement parseUpdate();
    ast::Statement parseDelete();
    ast::Statement parseCreate();
    ast::Statement parseDrop();
    ast::Statement parseLock();
    ast::Statement parseSetRole();
    void parseColumnDef(ast::Statement& st);
    QString parseTypeName();
    QStringList parseParenthesisedColumns();
    void parseTableAlias(QString& alias);

    std::vector<Token> tokens_;
    QString text_;
    int pos_ = 0;
    int depth_ = 0;
};

} // namespace server::sql
