#include "server/sql/Translator.h"

#include "server/sql/Emitter.h"

namespace server::sql {

Translator::Translator(const Catalog& catalog) : catalog_(catalog), catalogVersion_(catalog.version()) {}

void Translator::clearCache()
{
    cache_.clear();
}

namespace {

// SET ROLE carries a password: it never goes into an error text, the cache or the translation.
bool isSetRole(const QString& text)
{
    return text.simplified().left(9).toUpper().startsWith(QLatin1String("SET ROLE"));
}

} // namespace

std::shared_ptr<const Translation> Translator::translate(const QString& oracleSql)
{
    return translate(oracleSql, BindTypes());
}

std::shared_ptr<const Translation> Translator::translate(const QString& oracleSql, const BindTypes& bindTypes)
{
    if (catalog_.version() != catalogVersion_) {
        cache_.clear();
        catalogVersion_ = catalog_.version();
    }
    QString key = oracleSql;
    if (!bindTypes.isEmpty()) {
        QStringList typed;
        for (auto it = bindTypes.constBegin(); it != bindTypes.constEnd(); ++it)
            typed.append(it.key() + QLatin1Char('=') + QString::number(int(it.value())));
        typed.sort();
        key += QLatin1Char('\0') + typed.join(QLatin1Char(','));
    }
    if (auto it = cache_.constFind(key); it != cache_.constEnd())
        return *it;

    const bool setRole = isSetRole(oracleSql);
    auto translation = std::make_shared<Translation>();
    try {
        Parser parser(oracleSql);
        const ast::Statement st = parser.parseStatement();
        translation->original = setRole ? QStringLiteral("SET ROLE") : oracleSql;
        detail::Emitter emitter(catalog_, parser, *translation, bindTypes.isEmpty() ? nullptr : &bindTypes);
        emitter.statement(st);
    } catch (const OracleError& e) {
        if (setRole)
            raiseOracle(1979, QStringLiteral("missing or invalid password for role"));
        throw;
    }
    if (setRole)
        return translation;
    // The system builds some texts with values in them; keep the cache from growing without end.
    if (cache_.size() >= 4096)
        cache_.clear();
    cache_.insert(key, translation);
    return translation;
}

} // namespace server::sql