// Parses an anonymous block into a Program. Statements are recognised by their leading words; the
// expressions and SQL inside them are not parsed here but handed to the session, with the block's
// variables turned into binds, so that they behave exactly as the same text in SQL.
#include "server/plsql/Program.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"
#include "server/plsql/Exceptions.h"
#include "server/sql/Tokenizer.h"

#include <QHash>

namespace server::plsql {

using sql::Token;
using sql::TokenKind;

// Turns block text into a tree of statements, variable slots and bind names. compile() tokenizes
// the text where needed and runs a single-use Compiler over the tokens from left to right: block
// parsing opens scopes and declares variables, statement parsing cuts out token ranges, and
// compileExpr() and rewrite() make literals, references, calls or SQL text of them. Names are
// looked up in the scopes open at that moment, so a declaration has to be parsed before its uses.
// Syntax errors found on the way are thrown here as ORA-06550, with line and column worked out
// from a text offset, so no partial Program is returned.
void raiseCompileError(const QString& text, int offset, const QString& plsMessage)
{
    const QString before = text.left(offset);
    const int line = int(before.count(QLatin1Char('\n'))) + 1;
    const int column = offset - int(before.lastIndexOf(QLatin1Char('\n')));
    // The message is filled in last, so that a percent sign with a digit inside it is not taken
    // for one of the other placeholders.
    throw OracleError(6550, QStringLiteral("ORA-06550: line %1, column %2:\n%3")
                                .arg(line).arg(column).arg(plsMessage));
}

namespace {

// A recursive-descent parser over one shared position, pos_. A parse method expects pos_ on the
// first token of its construct and leaves it just behind the last one, the closing semicolon
// included where the construct has one. The scan methods, compileExpr() and rewrite() work on
// token index ranges [first, last) instead and leave pos_ where it was. An object serves for one
// compile() call, since neither the position nor the scopes are reset.
class Compiler {
public:
    Compiler(const QString& text, std::vector<Token> tokens) : text_(text), tokens_(std::move(tokens)) {}

    std::shared_ptr<Program> compile()
    {
        // The shared pointer owns the tree, while program_ is only a shortcut to it for the
        // methods below. An exception during parsing frees the half-built tree together with this
        // pointer.
        auto program = std::make_shared<Program>();
        program_ = program.get();
        program->text = text_;
        // Binds are gathered from the whole token list before parsing, so they stand in order of
        // first appearance and a bind used twice is listed once: `:B := :A + :B` gives B, A.
        for (const Token& token : tokens_) {
            if (token.kind == TokenKind::Bind && !program->parameters.contains(token.value))
                program->parameters << token.value;
        }
        if (at().isWord("DECLARE")) {
            ++pos_;
            parseBlock(program->main, true);
        } else if (at().isWord("BEGIN")) {
            parseBlock(program->main, false);
        } else {
            unexpected("BEGIN DECLARE");
        }
        // A final slash, with which SQL*Plus runs a block, is accepted and dropped; whatever
        // follows it must be the end of the text.
        if (at().is(TokenKind::Operator, "/"))
            ++pos_;
        if (at().kind != TokenKind::End)
            unexpected("end-of-file");
        return program;
    }

private:
    // ---- tokens --------------------------------------------------------------------------------

    const Token& at(int ahead = 0) const
    {
        // Reading past the end stays on the last token, so lookahead such as at(3) needs no bounds
        // check. This relies on the token list being non-empty and closed by an End token, which
        // is also what stops the parsing loops.
        const size_t i = std::min(tokens_.size() - 1, size_t(pos_ + ahead));
        return tokens_[i];
    }
    bool punct(const Token& t, const char* p) const { return t.is(TokenKind::Punctuation, p); }

    // The end of the text has no characters of its own to quote, so it gets a name. An identifier
    // is shown by its token value, the form in which names are compared, and other tokens are
    // shown as written in the source.
    QString symbolOf(const Token& t) const
    {
        if (t.kind == TokenKind::End)
            return QStringLiteral("end-of-file");
        return t.kind == TokenKind::Identifier ? t.value : text_.mid(t.offset, t.length);
    }

    [[noreturn]] void unexpected(const QString& expecting) const
    {
        raiseCompileError(text_, at().offset,
                          QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of "
                                         "the following:\n   %2")
                              .arg(symbolOf(at()), expecting));
    }

    // A construct of PL/SQL that this server does not run: refused by name, never skipped.
    [[noreturn]] void unsupported(int offset, const QString& construct) const
    {
        raiseCompileError(text_, offset,
                          QStringLiteral("PLS-00999: implementation restriction (may be temporary): %1 "
                                         "is not supported by this server")
                              .arg(construct));
    }

    void expectWord(const char* word)
    {
        if (!at().isWord(word))
            unexpected(QString::fromLatin1(word));
        ++pos_;
    }
    void expectPunct(const char* p)
    {
        if (!punct(at(), p))
            unexpected(QString::fromLatin1(p));
        ++pos_;
    }

    // The piece is cut from the source by offsets, so the blanks, line breaks and comments between
    // the tokens stay in it.
    QString textBetween(int first, int last) const   // tokens [first, last)
    {
        if (first >= last)
            return {};
        const int from = tokens_[first].offset;
        return text_.mid(from, tokens_[last - 1].offset + tokens_[last - 1].length - from);
    }

    // The end of an expression or statement: the first token at bracket depth 0 (CASE ... END
    // counting as brackets) for which `stop` holds.
    template <typename Stop>
    int scanTo(int from, Stop stop, const QString& expecting) const
    {
        int depth = 0;
        int cases = 0;
        for (int i = from; i < int(tokens_.size()); ++i) {
            const Token& t = tokens_[i];
            if (t.kind == TokenKind::End)
                break;
            // The stop test comes before the bracket count. A ")" that the caller is looking for
            // is thus found while depth is still 0; counted first, it would drive depth to -1 and
            // end the scan as an error.
            if (depth == 0 && cases == 0 && stop(t))
                return i;
            if (punct(t, "("))
                ++depth;
            else if (punct(t, ")"))
                --depth;
            else if (t.isWord("CASE"))
                ++cases;
            else if (t.isWord("END") && cases > 0)
                --cases;
            // A closing bracket that was never opened in the range means that the wanted token
            // cannot follow at this level. The error points at the start of the scan, not at the
            // bracket.
            if (depth < 0)
                break;
        }
        raiseCompileError(text_, tokens_[from].offset,
                          QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" when "
                                         "expecting one of the following:\n   %1").arg(expecting));
    }
    int scanToSemicolon(int from) const
    {
        return scanTo(from, [this](const Token& t) { return punct(t, ";"); }, QStringLiteral(";"));
    }
    int scanToWord(int from, const char* word) const
    {
        return scanTo(from, [word](const Token& t) { return t.isWord(word); }, QString::fromLatin1(word));
    }

    // ---- scopes --------------------------------------------------------------------------------

    const Variable* variable(int slot) const { return &program_->variables[size_t(slot)]; }

    // Searches from the innermost scope outwards, so an inner declaration hides an outer one of
    // the same name. A result of -1 means that no open scope knows the name, and callers then
    // leave it to SQL or report it as undeclared.
    int lookup(const QString& name) const
    {
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            const auto found = scope->constFind(name);
            if (found != scope->constEnd())
                return *found;
        }
        return -1;
    }

    // Adds a variable to the innermost scope, which must already be open, and returns its slot,
    // the index in the program's variable list. Slots are not reused when a scope closes, so
    // variables of the same name in two sibling blocks keep separate slots. Only a repeat within
    // the same scope is refused.
    int declare(const Token& nameToken, Variable variable)
    {
        if (scopes_.back().contains(variable.name))
            raiseCompileError(text_, nameToken.offset,
                              QStringLiteral("PLS-00371: at most one declaration for '%1' is permitted")
                                  .arg(variable.name));
        program_->variables.push_back(std::move(variable));
        const int slot = int(program_->variables.size()) - 1;
        // The parameter has been moved from by now, so the name is read back from the stored
        // variable.
        scopes_.back().insert(program_->variables.back().name, slot);
        return slot;
    }

    bool isName(const Token& t) const
    {
        return t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier;
    }

    // ---- blocks --------------------------------------------------------------------------------

    // At DECLARE's declarations (withDeclarations) or at BEGIN; ends after END [label] ;.
    void parseBlock(Block& block, bool withDeclarations)
    {
        // The scope stays open until after END, so the exception handlers see the block's
        // declarations as well as its body does.
        scopes_.emplace_back();
        if (withDeclarations) {
            while (!at().isWord("BEGIN"))
                parseDeclaration(block);
        }
        expectWord("BEGIN");
        block.body = parseStatements(
            [](const Token& t) { return t.isWord("EXCEPTION") || t.isWord("END"); });
        if (at().isWord("EXCEPTION")) {
            ++pos_;
            parseHandlers(block);
        }
        expectWord("END");
        if (at().kind == TokenKind::Identifier && !punct(at(), ";"))
            ++pos_;   // the block's label
        expectPunct(";");
        scopes_.pop_back();
    }

    // Parses NAME [CONSTANT] type [NOT NULL] [:= value | DEFAULT value] and its semicolon. The
    // check for the end of the text matters to parseBlock(), whose loop waits for BEGIN and would
    // otherwise have nothing to stop it.
    void parseDeclaration(Block& block)
    {
        const Token& nameToken = at();
        if (nameToken.kind == TokenKind::End)
            unexpected(QStringLiteral("BEGIN"));
        for (const char* word : {"CURSOR", "TYPE", "SUBTYPE", "PROCEDURE", "FUNCTION", "PRAGMA"}) {
            if (nameToken.isWord(word))
                unsupported(nameToken.offset, QStringLiteral("a %1 declaration").arg(QString::fromLatin1(word)));
        }
        if (!isName(nameToken))
            unexpected(QStringLiteral("an identifier"));
        ++pos_;
        Variable v;
        v.name = nameToken.value;
        if (at().isWord("CONSTANT")) {
            v.constant = true;
            ++pos_;
        }
        parseType(v);
        if (at().isWord("NOT") && at(1).isWord("NULL")) {
            v.notNull = true;
            pos_ += 2;
        }
        Declaration declaration;
        if (at().is(TokenKind::Operator, ":=") || at().isWord("DEFAULT")) {
            ++pos_;
            const int end = scanToSemicolon(pos_);
            // The value is compiled before declare() makes the name known. In an inner `X NUMBER
            // := X` the right-hand X is therefore the variable of an enclosing block, not the one
            // being declared.
            declaration.initial = compileExpr(pos_, end, v.type == VarType::Boolean);
            pos_ = end;
        } else if (v.constant || v.notNull) {
            raiseCompileError(text_, nameToken.offset,
                              v.constant ? QStringLiteral("PLS-00322: declaration of a constant '%1' must "
                                                          "contain an initialization assignment").arg(v.name)
                                         : QStringLiteral("PLS-00218: a variable declared NOT NULL must "
                                                          "have an initialization assignment"));
        }
        expectPunct(";");
        // The slot exists only from here on, and the declarations are stored in source order, so
        // an initial value can refer to the variables declared above it.
        declaration.slot = declare(nameToken, std::move(v));
        block.declarations.push_back(std::move(declaration));
    }

    // Fills in type, precision, scale and size from the tokens at pos_. Attribute types are
    // detected first by walking over the dotted name: for `S.T.C%TYPE`, `last` goes from 0 to 2 to
    // 4 and the percent sign is found at 5. Without this step the first part of the name would be
    // reported as an undeclared type.
    void parseType(Variable& v)
    {
        const Token& typeToken = at();
        if (typeToken.isWord("EXCEPTION"))
            unsupported(typeToken.offset, QStringLiteral("a user-defined EXCEPTION"));
        int last = 0;   // table.column%TYPE, schema.table%ROWTYPE, ...
        while (isName(at(last)) && punct(at(last + 1), ".") && isName(at(last + 2)))
            last += 2;
        if (at(last + 1).is(TokenKind::Operator, "%"))
            unsupported(typeToken.offset, QStringLiteral("the %1 attribute").arg(QLatin1Char('%') + at(last + 2).value));
        const QString type = typeToken.value;
        ++pos_;
        // Reads an optional bracketed list of numbers; without a bracket the list is empty and
        // pos_ does not move. BYTE or CHAR after a length is skipped and not recorded.
        auto sizes = [this]() {
            QList<int> numbers;
            if (!punct(at(), "("))
                return numbers;
            ++pos_;
            while (at().kind == TokenKind::Number) {
                numbers << at().value.toInt();
                ++pos_;
                if (at().isWord("BYTE") || at().isWord("CHAR"))
                    ++pos_;
                if (!punct(at(), ","))
                    break;
                ++pos_;
            }
            expectPunct(")");
            return numbers;
        };
        if (type == QLatin1String("NUMBER") || type == QLatin1String("NUMERIC") || type == QLatin1String("DECIMAL")) {
            const QList<int> ps = sizes();
            v.type = VarType::Number;
            if (!ps.isEmpty()) {
                // NUMBER(10,2) gives precision 10 and scale 2, and NUMBER(10) gives scale 0. A
                // bare NUMBER leaves both fields at their defaults, which keeps it distinct from
                // NUMBER(p).
                v.precision = ps[0];
                v.scale = ps.size() == 2 ? ps[1] : 0;
            }
        } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT")
                   || type == QLatin1String("SMALLINT") || type == QLatin1String("PLS_INTEGER")
                   || type == QLatin1String("BINARY_INTEGER")) {
            v.type = VarType::Integer;
            v.scale = 0;
        } else if (type == QLatin1String("VARCHAR2") || type == QLatin1String("VARCHAR")) {
            const QList<int> size = sizes();
            // The length is mandatory: VARCHAR2 without brackets yields an empty list and gets the
            // same error as a length of 0 or 32768.
            if (size.size() != 1 || size[0] < 1 || size[0] > 32767)
                raiseCompileError(text_, typeToken.offset,
                                  QStringLiteral("PLS-00215: String length constraints must be in range "
                                                 "(1 .. 32767)"));
            v.type = VarType::Varchar2;
            v.size = size[0];
        } else if (type == QLatin1String("DATE")) {
            v.type = VarType::Date;
        } else if (type == QLatin1String("BOOLEAN")) {
            v.type = VarType::Boolean;
        } else {
            raiseCompileError(text_, typeToken.offset,
                              QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(type));
        }
    }

    // Parses WHEN ... THEN sections up to the block's END, keeping them in source order. A handler
    // holds either a list of exception codes joined by OR or the `others` flag, not both.
    void parseHandlers(Block& block)
    {
        if (!at().isWord("WHEN"))
            unexpected(QStringLiteral("WHEN"));
        while (at().isWord("WHEN")) {
            const Token& when = at();
            ++pos_;
            // Tested when a further WHEN turns up: a handler already stored with OTHERS would
            // catch everything that this one names.
            if (!block.handlers.empty() && block.handlers.back().others)
                raiseCompileError(text_, when.offset,
                                  QStringLiteral("PLS-00370: OTHERS handler must be last among the "
                                                 "exception handlers of a block"));
            Handler handler;
            for (;;) {
                const Token& name = at();
                if (name.isWord("OTHERS")) {
                    handler.others = true;
                } else {
                    // Code 0 is the answer for a name that is no predefined exception, which is
                    // why it counts as undeclared here and in parseRaise().
                    const int code = predefinedExceptionCode(name.value);
                    if (name.kind != TokenKind::Identifier || code == 0)
                        raiseCompileError(text_, name.offset,
                                          QStringLiteral("PLS-00201: identifier '%1' must be declared")
                                              .arg(symbolOf(name)));
                    handler.codes.push_back(code);
                }
                ++pos_;
                if (!at().isWord("OR"))
                    break;
                ++pos_;
            }
            if (handler.others && !handler.codes.empty())
                raiseCompileError(text_, when.offset,
                                  QStringLiteral("PLS-00484: redundant exceptions 'OTHERS' and others must "
                                                 "appear in different exception handlers"));
            expectWord("THEN");
            // The depth is raised only around the handler's statements, and parseRaise() reads it
            // to decide whether a bare RAISE is allowed. Being a counter and not a flag, it stays
            // correct when a handler contains a block with handlers of its own.
            ++handlerDepth_;
            handler.body = parseStatements(
                [](const Token& t) { return t.isWord("WHEN") || t.isWord("END"); });
            --handlerDepth_;
            block.handlers.push_back(std::move(handler));
        }
    }

    // ---- statements ----------------------------------------------------------------------------

    template <typename Stop>
    Statements parseStatements(Stop stop)
    {
        // Every nesting construct (block, IF, loop, handler) holds a statement list: bound their
        // depth before parsing, running or freeing the tree can run out of stack.
        if (nesting_ >= kMaxNesting)
            raiseCompileError(text_, at().offset,
                              QStringLiteral("PLS-00123: program too large (blocks nested more than %1 deep)")
                                  .arg(kMaxNesting));
        ++nesting_;
        // The destructor lowers the count on each way out, a thrown compile error included.
        struct Leave { int& n; ~Leave() { --n; } } leave{nesting_};
        Statements statements;
        // The stop token is left unconsumed, because the caller decides by it what follows, such
        // as ELSIF, ELSE or END after the body of a branch.
        while (!stop(at())) {
            if (at().kind == TokenKind::End)
                unexpected(QStringLiteral("END"));
            statements.push_back(parseStatement());
        }
        // An empty list is an error in PL/SQL: `BEGIN END;` is refused, and a block without work
        // needs `NULL;`.
        if (statements.empty())
            unexpected(QStringLiteral("begin case declare exit for goto if loop null raise return "
                                      "select update while with <an identifier> <a bind variable>"));
        return statements;
    }

    // Chooses the statement by its first token, in an order that matters: binds, then the leading
    // keywords, then the words refused by name, then assignments, and last a procedure call, which
    // takes any remaining name. The chosen branch reads through the statement's semicolon.
    Statement parseStatement()
    {
        const Token& first = at();
        Statement statement;

        if (first.kind == TokenKind::Bind) {
            statement.node = parseAssignment();
            return statement;
        }
        if (first.is(TokenKind::Operator, "<"))
            unsupported(first.offset, QStringLiteral("a statement label"));
        if (first.kind != TokenKind::Identifier && first.kind != TokenKind::QuotedIdentifier)
            unexpected(QStringLiteral("a statement"));

        const QString& word = first.value;
        // Only unquoted words are tested as keywords. A quoted "IF" skips this part and is read as
        // the name of a variable or routine.
        if (first.kind == TokenKind::Identifier) {
            if (word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE")) {
                auto block = std::make_shared<Block>();
                if (word == QLatin1String("DECLARE"))
                    ++pos_;
                parseBlock(*block, word == QLatin1String("DECLARE"));
                statement.node = NestedBlock{std::move(block)};
                return statement;
            }
            // NULL counts as the empty statement only with the semicolon right behind it.
            if (word == QLatin1String("NULL") && punct(at(1), ";")) {
                pos_ += 2;
                statement.node = NullStatement{};
                return statement;
            }
            if (word == QLatin1String("COMMIT") || word == QLatin1String("ROLLBACK")) {
                ++pos_;
                if (at().isWord("WORK"))
                    ++pos_;
                if (word == QLatin1String("ROLLBACK") && at().isWord("TO"))
                    unsupported(first.offset, QStringLiteral("ROLLBACK TO SAVEPOINT"));
                expectPunct(";");
                if (word == QLatin1String("COMMIT"))
                    statement.node = Commit{};
                else
                    statement.node = Rollback{};
                return statement;
            }
            if (word == QLatin1String("IF")) {
                statement.node = parseIf();
                return statement;
            }
            if (word == QLatin1String("FOR")) {
                statement.node = parseCursorFor();
                return statement;
            }
            if (word == QLatin1String("RAISE")) {
                statement.node = parseRaise();
                return statement;
            }
            if (word == QLatin1String("SELECT") || word == QLatin1String("WITH")) {
                statement.node = parseSelectInto();
                return statement;
            }
            if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE")
                || word == QLatin1String("MERGE") || word == QLatin1String("LOCK")) {
                statement.node = parseSqlStatement();
                return statement;
            }
            // These words have to be caught before the fallback below, where `EXIT;` would pass as
            // a call of a procedure named EXIT without arguments.
            static const QHash<QString, QString> refused{
                {QStringLiteral("EXECUTE"), QStringLiteral("EXECUTE IMMEDIATE")},
                {QStringLiteral("WHILE"), QStringLiteral("a WHILE loop")},
                {QStringLiteral("LOOP"), QStringLiteral("a basic LOOP")},
                {QStringLiteral("EXIT"), QStringLiteral("EXIT")},
                {QStringLiteral("CONTINUE"), QStringLiteral("CONTINUE")},
                {QStringLiteral("GOTO"), QStringLiteral("GOTO")},
                {QStringLiteral("CASE"), QStringLiteral("a CASE statement")},
                {QStringLiteral("OPEN"), QStringLiteral("an explicit cursor (OPEN)")},
                {QStringLiteral("FETCH"), QStringLiteral("an explicit cursor (FETCH)")},
                {QStringLiteral("CLOSE"), QStringLiteral("an explicit cursor (CLOSE)")},
                {QStringLiteral("RETURN"), QStringLiteral("RETURN")},
                {QStringLiteral("SAVEPOINT"), QStringLiteral("SAVEPOINT")},
                {QStringLiteral("FORALL"), QStringLiteral("FORALL")},
                {QStringLiteral("PIPE"), QStringLiteral("PIPE ROW")},
                {QStringLiteral("PRAGMA"), QStringLiteral("PRAGMA")},
                {QStringLiteral("SET"), QStringLiteral("SET TRANSACTION")},
            };
            const auto refusal = refused.constFind(word);
            if (refusal != refused.constEnd())
                unsupported(first.offset, *refusal);
        }
        // Looks one token ahead for `X :=` and three ahead for `R.F :=`. The second form is sent
        // to parseAssignment() although it cannot be compiled, so that parseTarget() reports it
        // more precisely than a failed procedure call would.
        if (at(1).is(TokenKind::Operator, ":=") || (punct(at(1), ".") && at(3).is(TokenKind::Operator, ":="))) {
            statement.node = parseAssignment();
            return statement;
        }
        ProcedureCall call = parseCall();
        // The statement has the shape of an ordinary call, so it is parsed as one and converted
        // afterwards. Number and message are taken by position, hence the first two arguments may
        // not be named.
        if (call.call.routine == QLatin1String("RAISE_APPLICATION_ERROR")) {
            auto& args = call.call.args;
            if (args.size() < 2 || args.size() > 3 || !args[0].name.isEmpty() || !args[1].name.isEmpty())
                raiseCompileError(text_, first.offset,
                                  QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                                 "'RAISE_APPLICATION_ERROR'"));
            statement.node = RaiseApplicationError{std::move(args[0].value), std::move(args[1].value)};
            return statement;
        }
        statement.node = std::move(call);
        return statement;
    }

    // The target is parsed first because its type decides how the value is compiled: for a Boolean
    // variable the right-hand side is a condition, as in `OK := A > 5`, and for other targets a
    // plain value.
    Assignment parseAssignment()
    {
        Assignment assignment;
        const int first = pos_;
        assignment.target = parseTarget();
        if (!at().is(TokenKind::Operator, ":="))
            unexpected(QStringLiteral(":="));
        ++pos_;
        const int end = scanToSemicolon(pos_);
        const Ref& ref = assignment.target.ref;
        const bool boolean = ref.kind == Ref::Slot && variable(ref.slot)->type == VarType::Boolean;
        assignment.value = compileExpr(pos_, end, boolean);
        // A constant gets its value from its declaration, which does not pass through this method,
        // so an assignment that arrives here is refused.
        if (ref.kind == Ref::Slot && variable(ref.slot)->constant)
            raiseCompileError(text_, tokens_[first].offset,
                              QStringLiteral("PLS-00363: expression '%1' cannot be used as an "
                                             "assignment target").arg(variable(ref.slot)->name));
        pos_ = end + 1;
        return assignment;
    }

    // A bind or a scalar variable that receives a value.
    Target parseTarget()
    {
        const Token& t = at();
        Target target;
        if (t.kind == TokenKind::Bind) {
            target.ref = Ref{Ref::BlockBind, t.value, -1};
            ++pos_;
            return target;
        }
        const int slot = isName(t) ? lookup(t.value) : -1;
        // Unlike a name inside an expression, an unknown target cannot be left for SQL to resolve,
        // so it is an error at once.
        if (slot < 0)
            raiseCompileError(text_, t.offset, QStringLiteral("PLS-00201: identifier '%1' must be declared")
                                                   .arg(symbolOf(t)));
        if (variable(slot)->type == VarType::Record || punct(at(1), "."))
            unsupported(t.offset, QStringLiteral("assigning to a record or its fields"));
        target.ref = Ref{Ref::Slot, QString(), slot};
        ++pos_;
        return target;
    }

    // NAME[.NAME...] [(args)] ;
    ProcedureCall parseCall()
    {
        const Token& first = at();
        CallSpec call;
        call.offset = first.offset;
        call.routine = parseDottedName();
        if (at().is(TokenKind::Operator, "@")) {
            ++pos_;
            if (!isName(at()))
                unexpected(QStringLiteral("a database link"));
            call.link = at().value;
            ++pos_;
        }
        if (punct(at(), "("))
            call.args = parseArguments();
        if (!punct(at(), ";"))
            unexpected(QStringLiteral(":= . ( @ % ;"));
        ++pos_;
        return ProcedureCall{std::move(call)};
    }

    // Needs a name after each dot, so a trailing dot is an error. The parts come back joined,
    // `A.B.C` as one string.
    QString parseDottedName()
    {
        QStringList parts;
        for (;;) {
            if (!isName(at()))
                unexpected(QStringLiteral("an identifier"));
            parts << at().value;
            ++pos_;
            if (!punct(at(), "."))
                break;
            ++pos_;
        }
        return parts.join(QLatin1Char('.'));
    }

    // At "(": the arguments up to the matching ")", which is consumed.
    std::vector<Arg> parseArguments()
    {
        std::vector<Arg> args;
        ++pos_;
        if (punct(at(), ")")) {   // proc() is proc
            ++pos_;
            return args;
        }
        for (;;) {
            // Only a comma or bracket outside nested brackets ends an argument: in `(A, G(B, C))`
            // the second argument is the whole of `G(B, C)`. With nothing between two commas the
            // range is empty, and compileExpr() raises the error.
            const int end = scanTo(pos_, [this](const Token& t) { return punct(t, ",") || punct(t, ")"); },
                                   QStringLiteral(", )"));
            Arg arg;
            int from = pos_;
            if (tokens_[from].kind == TokenKind::Identifier && tokens_[from + 1].is(TokenKind::Operator, "=>")) {
                arg.name = tokens_[from].value;
                from += 2;
            } else if (!args.empty() && !args.back().name.isEmpty()) {
                raiseCompileError(text_, tokens_[from].offset,
                                  QStringLiteral("PLS-00312: a positional parameter association may not "
                                                 "follow a named association"));
            }
            arg.value = compileExpr(from, end, false);
            const Ref& ref = arg.value.ref;
            // Only a bare bind or a bare variable that is not a constant can receive an OUT value.
            // For anything computed, `X + 1` for example, `assignable` is not set, and such an
            // argument can only pass a value in.
            if (arg.value.kind == Expr::Reference && (ref.kind == Ref::BlockBind || ref.kind == Ref::Slot)) {
                arg.assignable = ref.kind == Ref::BlockBind || !variable(ref.slot)->constant;
                arg.target = ref;
            }
            args.push_back(std::move(arg));
            // Steps over the comma or the closing bracket; the token at `end` tells which of the
            // two it was and whether the loop goes on.
            pos_ = end + 1;
            if (punct(tokens_[end], ")"))
                break;
        }
        return args;
    }

    // Handles IF and each ELSIF in the same loop, as both consist of a word, a condition, THEN and
    // a body. ELSE has no condition and goes into `otherwise`.
    If parseIf()
    {
        If statement;
        do {
            ++pos_;   // IF or ELSIF
            // scanTo() passes over CASE ... END, so in `IF CASE WHEN A THEN 1 ELSE 0 END = 1 THEN`
            // the first THEN is skipped and the second one ends the condition.
            const int then = scanToWord(pos_, "THEN");
            Branch branch;
            branch.condition = compileExpr(pos_, then, true);
            pos_ = then + 1;
            branch.body = parseStatements([](const Token& t) {
                return t.isWord("ELSIF") || t.isWord("ELSE") || t.isWord("END");
            });
            statement.branches.push_back(std::move(branch));
        } while (at().isWord("ELSIF"));
        if (at().isWord("ELSE")) {
            ++pos_;
            statement.otherwise = parseStatements([](const Token& t) { return t.isWord("END"); });
        }
        expectWord("END");
        expectWord("IF");
        expectPunct(";");
        return statement;
    }

    // FOR record IN (SELECT ...) LOOP ... END LOOP;
    CursorFor parseCursorFor()
    {
        const Token& forToken = at();
        ++pos_;
        const Token& name = at();
        if (!isName(name))
            unexpected(QStringLiteral("an identifier"));
        ++pos_;
        expectWord("IN");
        if (!punct(at(), "(")) {
            unsupported(forToken.offset, at().isWord("REVERSE") || at().kind == TokenKind::Number
                                                 || at(1).is(TokenKind::Operator, "..")
                                             ? QStringLiteral("a numeric FOR loop")
                                             : QStringLiteral("a FOR loop over a named cursor"));
        }
        const int close = scanTo(pos_ + 1, [this](const Token& t) { return punct(t, ")"); }, QStringLiteral(")"));
        if (!tokens_[pos_ + 1].isWord("SELECT") && !tokens_[pos_ + 1].isWord("WITH"))
            unsupported(forToken.offset, QStringLiteral("a numeric FOR loop"));
        CursorFor loop;
        // The query is rewritten before the record is declared, so the record's name has no
        // meaning inside its own query; there it can only be an outer variable or a name of the
        // SQL.
        loop.query = rewrite(pos_ + 1, close, true);
        pos_ = close + 1;
        expectWord("LOOP");
        // The record lives in a scope of its own that closes after the body. Two loops one after
        // the other can therefore use the same record name, each with its own slot.
        scopes_.emplace_back();
        Variable record;
        record.name = name.value;
        record.type = VarType::Record;
        loop.record = declare(name, std::move(record));
        loop.body = parseStatements([](const Token& t) { return t.isWord("END"); });
        scopes_.pop_back();
        expectWord("END");
        expectWord("LOOP");
        if (at().kind == TokenKind::Identifier)
            ++pos_;
        expectPunct(";");
        return loop;
    }

    Raise parseRaise()
    {
        const Token& raise = at();
        ++pos_;
        Raise statement;
        if (punct(at(), ";")) {
            // A bare RAISE passes on the exception being handled, so it needs a handler around it
            // in the text. Blocks and loops nested inside a handler count as well, because the
            // depth stays raised while they are parsed.
            if (handlerDepth_ == 0)
                raiseCompileError(text_, raise.offset,
                                  QStringLiteral("PLS-00367: a RAISE statement with no exception name must "
                                                 "be inside an exception handler"));
        } else {
            const Token& name = at();
            statement.code = predefinedExceptionCode(name.value);
            if (name.kind != TokenKind::Identifier || statement.code == 0)
                raiseCompileError(text_, name.offset, QStringLiteral("PLS-00201: identifier '%1' must be declared")
                                                          .arg(symbolOf(name)));
            ++pos_;
        }
        expectPunct(";");
        return statement;
    }

    // SELECT list INTO targets FROM ...;
    SelectInto parseSelectInto()
    {
        const int first = pos_;
        const int end = scanToSemicolon(first);
        int into = -1;
        // The first INTO outside brackets is the right one. At an opening bracket `i` jumps to its
        // partner, so an INTO within a subquery is not looked at.
        for (int i = first; i < end && into < 0; ++i) {
            if (tokens_[i].isWord("INTO"))
                into = i;
            else if (punct(tokens_[i], "("))   // INTO of the outer SELECT sits at depth 0
                i = scanTo(i + 1, [this](const Token& t) { return punct(t, ")"); }, QStringLiteral(")"));
        }
        if (into < 0)
            raiseCompileError(text_, tokens_[first].offset,
                              QStringLiteral("PLS-00428: an INTO clause is expected in this SELECT statement"));
        SelectInto statement;
        pos_ = into + 1;
        for (;;) {
            statement.into.push_back(parseTarget());
            if (!punct(at(), ","))
                break;
            ++pos_;
        }
        // The targets must be followed directly by FROM, which also marks where the cut below
        // ends.
        if (!at().isWord("FROM"))
            unexpected(QStringLiteral("FROM"));
        // The tokens from INTO up to FROM are left out, as the SQL engine gets a plain query and
        // the targets are kept in the statement. `SELECT A INTO X FROM T` becomes `SELECT A FROM
        // T`, apart from the blanks that stood around the removed words.
        statement.sql = rewrite(first, end, true, {{into, pos_}});
        pos_ = end + 1;
        return statement;
    }

    SqlStatement parseSqlStatement()
    {
        const int first = pos_;
        const int end = scanToSemicolon(first);
        // RETURNING is looked for at any bracket depth, so the word is refused wherever it stands
        // in the statement.
        for (int i = first; i < end; ++i) {
            if (tokens_[i].isWord("RETURNING"))
                unsupported(tokens_[i].offset, QStringLiteral("RETURNING INTO"));
        }
        SqlStatement statement{rewrite(first, end, true)};
        // LOCK shares this path with INSERT, UPDATE, DELETE and MERGE but is not marked as a data
        // change.
        statement.sql.dml = !tokens_[first].isWord("LOCK");
        pos_ = end + 1;
        return statement;
    }

    // ---- expressions ---------------------------------------------------------------------------

    Expr compileExpr(int first, int last, bool condition)
    {
        if (first >= last)
            raiseCompileError(text_, tokens_[first].offset,
                              QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one "
                                             "of the following:\n   an expression").arg(symbolOf(tokens_[first])));
        // A percent sign is accepted only in the attributes of the implicit cursor, such as
        // SQL%FOUND. Another one, as in `C%FOUND`, is refused here, before it could reach the SQL
        // text.
        for (int i = first; i < last; ++i) {
            if (tokens_[i].is(TokenKind::Operator, "%") && i > first && implicitCursorAttribute(i - 1, last).isEmpty())
                unsupported(tokens_[i - 1].offset, QStringLiteral("the attribute %1%%2")
                                                       .arg(symbolOf(tokens_[i - 1]), tokens_[i + 1].value));
        }
        Expr expr;
        expr.condition = condition;
        expr.source = textBetween(first, last);
        const int count = last - first;
        const Token& t = tokens_[first];

        // Plain values need no trip through SQL.
        if (count == 1 && t.isWord("NULL")) {
            expr.kind = Expr::Literal;
            return expr;
        }
        // A variable that bears one of these names wins over the Boolean literal; the lookup
        // guards that.
        if (count == 1 && (t.isWord("TRUE") || t.isWord("FALSE")) && lookup(t.value) < 0) {
            expr.kind = Expr::Literal;
            expr.literal = t.isWord("TRUE");
            return expr;
        }
        if (count == 1 && t.kind == TokenKind::Bind) {
            expr.kind = Expr::Reference;
            expr.ref = Ref{Ref::BlockBind, t.value, -1};
            // Under `condition` the method goes on, and `kind` is later overwritten with Sql. The
            // `ref` set here then stays behind, so readers must look at `kind` before using it, as
            // parseArguments() does.
            if (!condition)
                return expr;
        }
        if (count == 1 && isName(t) && lookup(t.value) >= 0) {
            const int slot = lookup(t.value);
            if (variable(slot)->type == VarType::Record)
                unsupported(t.offset, QStringLiteral("a whole record in an expression"));
            expr.kind = Expr::Reference;
            expr.ref = Ref{Ref::Slot, QString(), slot};
            if (!condition || variable(slot)->type == VarType::Boolean)
                return expr;
        }
        if (const QString attribute = implicitCursorAttribute(first, last); count == 3 && !attribute.isEmpty()) {
            expr.kind = Expr::Reference;
            expr.ref = Ref{Ref::Attribute, attribute};
            // ROWCOUNT is a number and cannot serve as a truth value by itself, while the other
            // three attributes can.
            if (!condition || attribute != QLatin1String("ROWCOUNT"))
                return expr;
        }
        if (!condition && count == 1 && !errorFunction(first, last).isEmpty()) {
            expr.kind = Expr::Reference;
            expr.ref = Ref{Ref::Attribute, t.value};
            return expr;
        }
        if (!condition && count == 1 && t.kind == TokenKind::Number) {
            expr.kind = Expr::Literal;
            expr.literal = numberLiteral(t.value);
            expr.literalType = OracleType::Number;
            return expr;
        }
        if (!condition && count == 1 && t.kind == TokenKind::String) {
            expr.kind = Expr::Literal;
            if (!t.value.isEmpty())   // '' is NULL
                expr.literal = t.value;
            expr.literalType = OracleType::Varchar2;
            return expr;
        }
        // Only a loop record makes `A.B` a field reference. With any other first name the three
        // tokens go on to the SQL and call handling below.
        if (!condition && count == 3 && isName(t) && punct(tokens_[first + 1], ".") && isName(tokens_[first + 2])) {
            const int slot = lookup(t.value);
            if (slot >= 0 && variable(slot)->type == VarType::Record) {
                expr.kind = Expr::Reference;
                expr.ref = Ref{Ref::Field, tokens_[first + 2].value, slot, tokens_[first + 2].offset};
                return expr;
            }
        }

        expr.kind = Expr::Sql;
        const SqlText inner = rewrite(first, last, false);
        expr.sql.binds = inner.binds;
        // The test yields 1 for true, 0 for false and NULL for unknown: `A > 5` gives 1 for 7, 0
        // for 3, and NULL when A is NULL, since neither WHEN holds. The brackets keep an
        // expression with OR whole under NOT.
        expr.sql.text = condition ? QStringLiteral("SELECT CASE WHEN (%1) THEN 1 WHEN NOT (%1) THEN 0 END FROM DUAL")
                                        .arg(inner.text)
                                  : QStringLiteral("SELECT %1 FROM DUAL").arg(inner.text);

        // SCHEMA.PACKAGE.FUNCTION(args) may name a stand-in, called directly (OUT arguments and all).
        if (!condition && isName(t) && lookup(t.value) < 0) {
            int k = first;
            while (k + 2 < last && punct(tokens_[k + 1], ".") && isName(tokens_[k + 2]))
                k += 2;
            const bool dotted = k > first;
            // The call must fill the whole range. In `P.F(1)`, six tokens, the closing bracket is
            // at first + 5, the last token, so it is a call; in `P.F(1) + 1` tokens follow the
            // bracket and the expression stays SQL.
            const bool wholeCall = k + 1 == last
                                   || (punct(tokens_[k + 1], "(")
                                       && scanTo(k + 2, [this](const Token& x) { return punct(x, ")"); },
                                                 QStringLiteral(")")) == last - 1);
            if (dotted && wholeCall) {
                // parseDottedName() and parseArguments() work at pos_, so it is set to the
                // expression for their sake and put back afterwards; callers continue from the
                // position they had.
                const int saved = pos_;
                pos_ = first;
                auto call = std::make_shared<CallSpec>();
                call->offset = t.offset;
                call->routine = parseDottedName();
                if (punct(at(), "("))
                    call->args = parseArguments();
                pos_ = saved;
                // The SQL text and binds built above stay in the expression next to the call, so
                // both forms are available to whoever runs it.
                expr.kind = Expr::Call;
                expr.call = std::move(call);
            }
        }
        return expr;
    }

    // Tries the narrowest exact form first: `42` fits a 64-bit integer and is returned as such,
    // whereas `1.5` or a number with 30 digits fails that conversion and goes on to the decimal.
    static QVariant numberLiteral(const QString& literal)
    {
        bool integral = false;
        const qlonglong whole = literal.toLongLong(&integral);
        if (integral)
            return whole;
        // More digits than a double keeps: the engine's own decimal, as SQL would hold it.
        if (functions::Decimal d; functions::Decimal::parse(literal, d)
                                  && d.roundToPrecision().form() == functions::Decimal::Form::Stored)
            return wideNumberValue(d.toStored());
        // Reached only when the literal cannot be parsed as a decimal or its rounded value does
        // not have the Stored form.
        return literal.toDouble();
    }

    // SQL%FOUND, SQL%NOTFOUND, SQL%ROWCOUNT, SQL%ISOPEN at `i`: the attribute, else empty.
    QString implicitCursorAttribute(int i, int last) const
    {
        // All three tokens must lie before `last`, so an attribute cut off by the end of the range
        // is not recognised.
        if (i + 2 >= last || !tokens_[i].isWord("SQL") || !tokens_[i + 1].is(TokenKind::Operator, "%"))
            return QString();
        const Token& attribute = tokens_[i + 2];
        for (const char* name : {"FOUND", "NOTFOUND", "ROWCOUNT", "ISOPEN"})
            if (attribute.isWord(name))
                return attribute.value;
        return QString();
    }

    // SQLCODE or SQLERRM at `i` (no variable of that name): the function, else empty.
    QString errorFunction(int i, int last) const
    {
        const Token& t = tokens_[i];
        if (!(t.isWord("SQLCODE") || t.isWord("SQLERRM")) || lookup(t.value) >= 0)
            return QString();
        // Only the bare functions can be replaced by a bind, so the form with an argument is
        // refused by name.
        if (i + 1 < last && punct(tokens_[i + 1], "("))
            unsupported(t.offset, QStringLiteral("%1 with an argument").arg(t.value));
        return t.value;
    }

    // The SQL text of tokens [first, last); tokens in `removed` ranges are left out.
    // An expression is run as SELECT ... FROM DUAL, so its variables (and the implicit cursor's
    // attributes, SQLCODE and SQLERRM) become binds in the text. A SQL statement keeps its names
    // as written and lists the block's variables among them in `variables`: the translator takes
    // a name for a variable only where no column of the statement bears it, as Oracle does.
    SqlText rewrite(int first, int last, bool statement, const std::vector<std::pair<int, int>>& removed = {}) const
    {
        auto inRanges = [](int i, const std::vector<std::pair<int, int>>& ranges) {
            for (const auto& [from, to] : ranges) {
                if (i >= from && i < to)
                    return true;
            }
            return false;
        };
        SqlText sql;
        // Gives equal references one common bind, so a variable used twice is passed once. A bind
        // of the block keeps its name; others are numbered by their place in the list: `:A + X`
        // yields A and PLSQL_2.
        auto bindFor = [&sql](const Ref& ref) {
            for (const auto& [name, existing] : sql.binds) {
                if (existing.kind == ref.kind && existing.slot == ref.slot && existing.name == ref.name)
                    return name;
            }
            QString name = ref.kind == Ref::BlockBind ? ref.name
                                                       : QStringLiteral("PLSQL_%1").arg(sql.binds.size() + 1);
            sql.binds.emplace_back(name, ref);
            return name;
        };
        // The source offset up to which text has been emitted or dropped. Text is copied in
        // stretches, only when a token is replaced or removed, so everything between such places
        // stays as written.
        int copied = tokens_[first].offset;
        for (int i = first; i < last; ++i) {
            const Token& t = tokens_[i];
            if (inRanges(i, removed)) {
                sql.text += text_.mid(copied, t.offset - copied);
                // Only the token itself is dropped; the blanks between removed tokens are copied
                // with the next stretch.
                copied = t.offset + t.length;
                continue;
            }
            QString replacement;
            int consumed = 1;
            // A name behind a dot belongs to what stands before it, as a column in `T.TOTAL` does,
            // and is not taken for a variable of the same name.
            const bool qualified = i > first && punct(tokens_[i - 1], ".");
            if (t.kind == TokenKind::Bind) {
                // The bind already stands in the text in its final form, so it is only added to
                // the list and no replacement is made.
                bindFor(Ref{Ref::BlockBind, t.value, -1});
            } else if (const QString attribute = implicitCursorAttribute(i, last); !attribute.isEmpty()) {
                replacement = QLatin1Char(':') + bindFor(Ref{Ref::Attribute, attribute});
                consumed = 3;
            } else if (isName(t) && !qualified) {
                const int slot = lookup(t.value);
                // A name before "(" is a function, and one before "." is an alias, schema or
                // package, so a scalar variable of that name is not meant.
                const bool calledOrQualifier = i + 1 < last && (punct(tokens_[i + 1], "(") || punct(tokens_[i + 1], "."));
                if (slot >= 0 && variable(slot)->type == VarType::Record && i + 2 < last
                    && punct(tokens_[i + 1], ".") && isName(tokens_[i + 2])) {
                    const QString bind = bindFor(Ref{Ref::Field, tokens_[i + 2].value, slot, tokens_[i + 2].offset});
                    if (statement)
                        sql.variables.insert(t.value + QLatin1Char('.') + tokens_[i + 2].value, bind);
                    else
                        replacement = QLatin1Char(':') + bind;
                    // Set in statement mode too, where the text does not change: it makes the loop
                    // step over the dot and the field name.
                    consumed = 3;
                } else if (slot >= 0 && variable(slot)->type != VarType::Record && !calledOrQualifier) {
                    const QString bind = bindFor(Ref{Ref::Slot, QString(), slot});
                    if (statement)
                        sql.variables.insert(t.value, bind);
                    else
                        replacement = QLatin1Char(':') + bind;
                } else if (slot < 0 && (t.isWord("TRUE") || t.isWord("FALSE"))) {
                    replacement = t.isWord("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
                } else if (const QString function = statement ? QString() : errorFunction(i, last); !function.isEmpty()) {
                    replacement = QLatin1Char(':') + bindFor(Ref{Ref::Attribute, function});
                }
            }
            // A null replacement leaves the text alone, and `copied` stays where it is, so the
            // token goes out with a later stretch.
            if (replacement.isNull()) {
                i += consumed - 1;
                continue;
            }
            // With variable TOTAL and record R, the expression `TOTAL + R.QTY * TOTAL` becomes
            // `:PLSQL_1 + :PLSQL_2 * :PLSQL_1`. In a statement the same text stays as it is, and
            // `variables` maps TOTAL to PLSQL_1 and R.QTY to PLSQL_2.
            sql.text += text_.mid(copied, t.offset - copied) + replacement;
            const Token& lastConsumed = tokens_[i + consumed - 1];
            copied = lastConsumed.offset + lastConsumed.length;
            i += consumed - 1;
        }
        const Token& end = tokens_[last - 1];
        // Copies the rest after the last change, up to the end of the last token; without any
        // change this is the entire text.
        sql.text += text_.mid(copied, end.offset + end.length - copied);
        return sql;
    }

    // Refers to the caller's string, which must outlive the Compiler. Both compile() functions use
    // a temporary object within one expression, and the Program gets its own copy of the text.
    const QString& text_;
    std::vector<Token> tokens_;
    int pos_ = 0;
    Program* program_ = nullptr;
    // Maps names to slots, innermost scope last. parseBlock() and parseCursorFor() add and remove
    // the entries in pairs.
    std::vector<QHash<QString, int>> scopes_;
    // The number of handler bodies around the current position; 0 means that a bare RAISE is an
    // error.
    int handlerDepth_ = 0;
    // The check runs before the count goes up, so 200 statement lists may be open at once and the
    // 201st is refused. The body of the outermost block is the first of them.
    static constexpr int kMaxNesting = 200;
    int nesting_ = 0;
};

} // namespace

std::shared_ptr<const Program> compile(const QString& blockText)
{
    return Compiler(blockText, sql::tokenize(blockText)).compile();
}

// For a caller that has tokenized the text already. The tokens must come from this same text,
// since their offsets are used to cut pieces out of it and to compute error positions.
std::shared_ptr<const Program> compile(const QString& blockText, std::vector<sql::Token> tokens)
{
    return Compiler(blockText, std::move(tokens)).compile();
}

QStringList parameters(const Program& program)
{
    return program.parameters;
}

} // namespace server::plsql
