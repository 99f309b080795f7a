/*
 * Supplies the other units with queries on the shared "Data_Base" connection, with text for
 * variant values, and with checks for names and lists that go straight into SQL text, where a
 * parameter cannot stand. Each check matches the whole text against a pattern built from the same
 * name pattern, then returns it unchanged or throws, so a call can sit inside the expression that
 * builds a statement. Empty text fails them all.
 */
#include "globals/U_NORIX_Consulta.h"

#include "core/Exceptions.h"

#include <QRegularExpression>

namespace U_NORIX::detail {

core::Owned<db::TQuery> NovaConsulta(const QStringList& linhas)
{
    core::Owned<db::TQuery> query(new db::TQuery);
    query->SetDatabaseName(QStringLiteral("Data_Base"));
    query->SQL.Assign(linhas);
    return query;
}

QString TextoDoValor(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    // Tested before the switch because the identifier of a registered type is not a compile-time
    // constant and cannot be a case label.
    if (valor.userType() == qMetaTypeId<core::TDateTime>())
        return core::DateTimeToStr(valor.value<core::TDateTime>());
    switch (valor.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return core::FloatToStr(valor.toDouble());
    case QMetaType::UChar: case QMetaType::SChar: case QMetaType::Char:
        return QString::number(valor.toInt());   // a byte is a number here, not a character
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return valor.toString();
    }
}

namespace {

const QString Nome = QStringLiteral("[A-Za-z_][A-Za-z0-9_$#]*");
// Built from Nome, which must stay defined above it: these constants are initialised in order of
// definition.
const QString Qualificado = Nome + QStringLiteral("(?:\\s*\\.\\s*") + Nome + QStringLiteral(")*");

// Each kind's pattern is compiled once: a lookup that names its table and columns is checked at
// every call, thousands of times in a run of calls.
QRegularExpression padrao(const QString& item, bool lista)
{
    // Anchoring makes the pattern cover the whole text; otherwise one valid name inside a longer
    // text would be enough. As a list, "A, B" passes and "A,,B" does not.
    return QRegularExpression(QRegularExpression::anchoredPattern(
        lista ? QStringLiteral("\\s*%1\\s*(?:,\\s*%1\\s*)*").arg(item) : QStringLiteral("\\s*%1\\s*").arg(item)));
}

QString confere(const QString& texto, const QRegularExpression& re, const char* tipo)
{
    if (!re.match(texto).hasMatch())
        throw core::Exception(QStringLiteral("Texto não permitido como %1 em SQL: \"%2\"")
                                  .arg(QLatin1String(tipo), texto));
    return texto;
}

} // namespace

QString Identificador(const QString& texto)
{
    static const QRegularExpression re = padrao(Nome, false);
    return confere(texto, re, "nome de coluna");
}

QString NomeQualificado(const QString& texto)
{
    static const QRegularExpression re = padrao(Qualificado, false);
    return confere(texto, re, "nome");
}

QString ListaDeTabelas(const QString& texto)
{
    // Each table may carry one alias after a blank, without "as": "X.T1 a, T2" passes.
    static const QRegularExpression re = padrao(Qualificado + QStringLiteral("(?:\\s+") + Nome + QStringLiteral(")?"), true);
    return confere(texto, re, "lista de tabelas");
}

QString ListaDeColunas(const QString& texto)
{
    // A column, or an aggregate of one column, a number or "*" ("COUNT(1)", "MAX(E.DATA)").
    static const QRegularExpression re = [] {
        const QString agregado = QStringLiteral("(?i:COUNT|MIN|MAX|SUM|AVG)\\s*\\(\\s*(?:(?i:DISTINCT)\\s+)?(?:\\*|[0-9]+|")
                                 + Qualificado + QStringLiteral(")\\s*\\)");
        return padrao(QStringLiteral("(?:") + agregado + QStringLiteral("|") + Qualificado
                          + QStringLiteral(")(?:\\s+(?:[Aa][Ss]\\s+)?") + Nome + QStringLiteral(")?"),
                      true);
    }();
    return confere(texto, re, "lista de colunas");
}

QString ListaDeLiterais(const QString& texto)
{
    // A literal ends at the next quote, so 'a','b' passes while a doubled quote inside a value, as
    // in 'a''b', is refused.
    static const QRegularExpression re = padrao(QStringLiteral("'[^']*'"), true);
    return confere(texto, re, "lista de valores");
}

} // namespace U_NORIX::detail
