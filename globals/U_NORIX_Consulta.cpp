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
const QString Qualificado = Nome + QStringLiteral("(?:\\s*\\.\\s*") + Nome + QStringLiteral(")*");

QString confere(const QString& texto, const QString& item, bool lista, const char* tipo)
{
    const QString padrao = lista ? QStringLiteral("\\s*%1\\s*(?:,\\s*%1\\s*)*").arg(item)
                                 : QStringLiteral("\\s*%1\\s*").arg(item);
    const QRegularExpression re(QRegularExpression::anchoredPattern(padrao));
    if (!re.match(texto).hasMatch())
        throw core::Exception(QStringLiteral("Texto não permitido como %1 em SQL: \"%2\"")
                                  .arg(QLatin1String(tipo), texto));
    return texto;
}

} // namespace

QString Identificador(const QString& texto)
{
    return confere(texto, Nome, false, "nome de coluna");
}

QString NomeQualificado(const QString& texto)
{
    return confere(texto, Qualificado, false, "nome");
}

QString ListaDeTabelas(const QString& texto)
{
    return confere(texto, Qualificado + QStringLiteral("(?:\\s+") + Nome + QStringLiteral(")?"), true,
                   "lista de tabelas");
}

QString ListaDeColunas(const QString& texto)
{
    // A column, or an aggregate of one column, a number or "*" ("COUNT(1)", "MAX(E.DATA)").
    const QString agregado = QStringLiteral("(?i:COUNT|MIN|MAX|SUM|AVG)\\s*\\(\\s*(?:(?i:DISTINCT)\\s+)?(?:\\*|[0-9]+|")
                             + Qualificado + QStringLiteral(")\\s*\\)");
    return confere(texto,
                   QStringLiteral("(?:") + agregado + QStringLiteral("|") + Qualificado
                       + QStringLiteral(")(?:\\s+(?:[Aa][Ss]\\s+)?") + Nome + QStringLiteral(")?"),
                   true, "lista de colunas");
}

QString ListaDeLiterais(const QString& texto)
{
    return confere(texto, QStringLiteral("'[^']*'"), true, "lista de valores");
}

} // namespace U_NORIX::detail
