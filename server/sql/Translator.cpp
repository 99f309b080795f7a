/*
 * Takes Oracle text through parser and emitter to a shared, read-only Translation, and keeps
 * finished ones in a least-recently-used cache. The public overloads differ only in what they hand
 * to cachedOrNew, which builds one key from all that changes the output: text, bind types, default
 * link and block variables. On a miss the parser builds the tree, the emitter fills the
 * Translation, and its binds are then reordered by the parser's tokens. A changed catalog version
 * empties the cache before the lookup, so that order of steps must stay.
 */
#include "server/sql/Translator.h"

#include "server/sql/Emitter.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <numeric>

namespace server::sql {

// The catalog is held by reference, so it must outlive the translator.
Translator::Translator(const Catalog& catalog, qsizetype cacheCapacity)
    : catalog_(catalog), catalogVersion_(catalog.version()), cache_(cacheCapacity)
{
}

void Translator::clearCache()
{
    cache_.clear();
}

namespace {

// SET ROLE carries a password: it never goes into an error text, the cache or the translation.
bool isSetRole(const QString& text)
{
    // Only the opening words matter: a long statement is not copied whole to find them.
    return QStringView(text).trimmed().left(40).toString().simplified().toUpper().startsWith(QLatin1String("SET ROLE"));
}

// The emitter meets binds in the order it writes SQLite's text (a subquery of the FROM clause
// before the select list); callers that bind by position expect the order the text names them.
void inTextOrder(Translation& t, const std::vector<Token>& tokens)
{
    // Maps a bind to the index of its first token; a repeated bind keeps the earliest place.
    QHash<QString, int> first;
    for (int i = 0; i < int(tokens.size()); ++i)
        if (tokens[std::size_t(i)].kind == TokenKind::Bind && !first.contains(tokens[std::size_t(i)].value))
            first.insert(tokens[std::size_t(i)].value, i);
    std::vector<qsizetype> order(std::size_t(t.parameters.size()));
    std::iota(order.begin(), order.end(), 0);
    // In "SELECT :A FROM (SELECT :B ..." A is token 1 and B token 5, so an emitted order of B, A
    // becomes A, B. A name found in no token sorts last, and the stable sort keeps such names in
    // the emitter's order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return first.value(t.parameters.at(a), INT_MAX) < first.value(t.parameters.at(b), INT_MAX);
    });
    QStringList parameters, sqliteParameters;
    // Both lists go through the same permutation, so entry i of one still matches entry i of the
    // other.
    for (qsizetype i : order) {
        parameters << t.parameters.at(i);
        sqliteParameters << t.sqliteParameters.at(i);
    }
    t.parameters = parameters;
    t.sqliteParameters = sqliteParameters;
}

} // namespace

QString blockVariablesKey(const BlockVariables& variables)
{
    QStringList pairs;
    pairs.reserve(variables.size());
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    // Sorted, so that equal variables give equal keys whatever order the container yields them in.
    pairs.sort();
    return QLatin1String("VARIABLES ") + pairs.join(QLatin1Char(','));
}

std::shared_ptr<const Translation> Translator::translate(const QString& oracleSql)
{
    return cachedOrNew(oracleSql, BindTypes(), nullptr, QString(), BlockVariables());
}

std::shared_ptr<const Translation> Translator::translate(const QString& oracleSql, std::vector<Token> tokens,
                                                         const QString& defaultLink, const BlockVariables& variables)
{
    // The tokens were taken by value, so cachedOrNew may move them out; on a cache hit they are
    // simply dropped.
    return cachedOrNew(oracleSql, BindTypes(), &tokens, defaultLink, variables);
}

std::shared_ptr<const Translation> Translator::translate(const QString& oracleSql, const BindTypes& bindTypes,
                                                         const QString& defaultLink, const BlockVariables& variables)
{
    return cachedOrNew(oracleSql, bindTypes, nullptr, defaultLink, variables);
}

std::shared_ptr<const Translation> Translator::cachedOrNew(const QString& oracleSql, const BindTypes& bindTypes,
                                                           std::vector<Token>* tokens, const QString& defaultLink,
                                                           const BlockVariables& variables)
{
    if (catalog_.version() != catalogVersion_) {
        cache_.clear();
        catalogVersion_ = catalog_.version();
    }
    // Each optional part follows a NUL, and '@' or "VARIABLES " marks its kind, so a link cannot
    // be mistaken for variables. With none of them the key is the bare text.
    QString key = oracleSql;
    if (!bindTypes.isEmpty()) {
        QStringList typed;
        for (auto it = bindTypes.constBegin(); it != bindTypes.constEnd(); ++it)
            typed.append(it.key() + QLatin1Char('=') + QString::number(int(it.value())));
        typed.sort();
        key += QLatin1Char('\0') + typed.join(QLatin1Char(','));
    }
    if (!defaultLink.isEmpty()) {
        key += QLatin1Char('\0');
        key += QLatin1Char('@') + defaultLink;
    }
    if (!variables.isEmpty()) {
        key += QLatin1Char('\0');
        key += blockVariablesKey(variables);
    }
    if (const auto* cached = cache_.find(key))
        return *cached;

    const bool setRole = isSetRole(oracleSql);
    auto translation = std::make_shared<Translation>();
    try {
        Parser parser = tokens ? Parser(oracleSql, std::move(*tokens)) : Parser(oracleSql);
        const ast::Statement st = parser.parseStatement();
        translation->original = setRole ? QStringLiteral("SET ROLE") : oracleSql;
        detail::Emitter emitter(catalog_, parser, *translation, bindTypes.isEmpty() ? nullptr : &bindTypes,
                                defaultLink, variables.isEmpty() ? nullptr : &variables);
        emitter.statement(st);
        inTextOrder(*translation, parser.tokens());
    } catch (const OracleError& e) {
        // The parser's own message may quote the offending token, here possibly the password, so a
        // fixed error replaces it.
        if (setRole)
            raiseOracle(1979, QStringLiteral("missing or invalid password for role"));
        throw;
    }
    // Must come before the insert: the key holds the full text, password included.
    if (setRole)
        return translation;
    cache_.insert(key, translation);
    return translation;
}

} // namespace server::sql
