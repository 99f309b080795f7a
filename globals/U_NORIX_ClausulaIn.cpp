// U_NORIX: key lists in NORIX.CLAUSULA_IN and the rewriting of SQL text (optional blocks,
// replacements).
#include "globals/U_NORIX.h"
#include "globals/U_NORIX_Consulta.h"

#include "core/Exceptions.h"

#include <QHash>
#include <vector>

namespace U_NORIX {

void LimpaClausulaIn(int chave)
{
    auto query = detail::NovaConsulta({QStringLiteral("DELETE NORIX.CLAUSULA_IN WHERE CHAVE = :Chave")});
    query->ParamByName(QStringLiteral("Chave"))->SetAsInteger(chave);
    query->ExecSQL();
}

namespace {

// The column a value goes to, by the kind of value; empty for kinds the table does not take.
QString colunaDoValor(const QVariant& valor)
{
    if (valor.userType() == qMetaTypeId<core::TDateTime>())
        return QStringLiteral("DATA )");
    switch (valor.typeId()) {
    case QMetaType::Short: case QMetaType::Int: case QMetaType::Float: case QMetaType::Double:
    case QMetaType::UChar:
        return QStringLiteral("NUMERO ) ");
    case QMetaType::QString:
        return QStringLiteral("CARACTER ) ");
    default:
        return QString();   // null, Boolean, 64-bit and unsigned integers ...
    }
}

} // namespace

void InsereClausulaIn(int chave, const QVariant& valor)
{
    const QString coluna = colunaDoValor(valor);
    if (coluna.isEmpty())
        throw core::Exception(QStringLiteral("Tipo de dado inválido!"));
    auto query = detail::NovaConsulta({QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , "), coluna,
                                       QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    query->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(chave);
    // As text in the workstation's format: the server reads it back with the session's NLS settings.
    query->ParamByName(QStringLiteral("DADOS"))->SetAsString(detail::TextoDoValor(valor));
    query->ExecSQL();
}

QString SubstituiTudo(const QString& texto, const QString& antigo, const QString& novo)
{
    if (antigo.isEmpty())
        return texto;
    QString resultado;
    qsizetype inicio = 0;
    for (qsizetype achado; (achado = texto.indexOf(antigo, inicio)) >= 0; inicio = achado + antigo.size())
        resultado += QStringView(texto).mid(inicio, achado - inicio).toString() + novo;
    resultado += QStringView(texto).mid(inicio);
    return resultado;
}

namespace {

QString TextoComBlocos(QString texto, const QStringList& nomes, bool ativa)
{
    for (const QString& nome : nomes) {
        const QString ativoInicio = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
        const QString ativoFim = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
        const QString inativoInicio = QStringLiteral("/*") + nome + QStringLiteral("(R)");
        const QString inativoFim = nome + QStringLiteral("(R)*/");
        const QString& inicio = ativa ? inativoInicio : ativoInicio;
        const QString& fim = ativa ? inativoFim : ativoFim;
        const QString& novoInicio = ativa ? ativoInicio : inativoInicio;
        const QString& novoFim = ativa ? ativoFim : inativoFim;
        for (;;) {
            const qsizetype posInicio = texto.indexOf(inicio);
            const qsizetype posFim = texto.indexOf(fim);
            if (posInicio < 0 || posFim < 0)
                break;
            const qsizetype depois = posFim + fim.size();
            QString bloco = texto.mid(posInicio, depois - posInicio);
            bloco = SubstituiTudo(bloco, inicio, novoInicio);
            bloco = SubstituiTudo(bloco, fim, novoFim);
            bloco = ativa ? SubstituiTudo(bloco, QStringLiteral("::"), QStringLiteral(":"))
                          : SubstituiTudo(bloco, QStringLiteral(":"), QStringLiteral("::"));
            texto = texto.left(posInicio) + bloco + texto.mid(depois);
        }
    }
    return texto;
}

} // namespace

void AtivaBlocosSQL(db::TQuery& query, const QStringList& nomes, bool ativa)
{
    // A list switches the same blocks of the same statement at every search: each change of text is
    // worked out once (a few of them per window; the memory is let go when it holds many).
    thread_local QHash<QString, QString> feitos;
    constexpr qsizetype kTextosGuardados = 256;
    const QString texto = query.SQL.Text();
    const QString chave = QString(QLatin1Char(ativa ? '1' : '0')) + nomes.join(QChar(0x1f)) + QChar(0x1e) + texto;
    auto feito = feitos.constFind(chave);
    if (feito == feitos.constEnd()) {
        if (feitos.size() >= kTextosGuardados)
            feitos.clear();
        feito = feitos.insert(chave, TextoComBlocos(texto, nomes, ativa));
    }
    if (*feito != texto)
        query.SQL.SetText(*feito);
    else
        query.Close();   // as a change of its lines would
}

void SubstituiTextoSQL(db::TQuery& query, const QString& antigo, const QString& novo)
{
    // A window that puts its statement back before every search mostly finds it as it is: the
    // lines, and the statement the query holds, are left alone then.
    std::vector<int> comAntigo;
    for (int i = 0; !antigo.isEmpty() && i < query.SQL.Count(); ++i)
        if (query.SQL.Strings(i).contains(antigo))
            comAntigo.push_back(i);
    if (comAntigo.empty()) {
        query.Close();   // as a change of its lines would
        return;
    }
    core::TStringListUpdate umaVez(query.SQL);
    for (int i : comAntigo)
        query.SQL.SetStrings(i, SubstituiTudo(query.SQL.Strings(i), antigo, novo));
}

QString JuntaLinhas(const QString& texto)
{
    core::TStringList lista;
    lista.SetText(texto);
    QStringList linhas;
    for (const QString& linha : lista.toQStringList())
        linhas << linha.trimmed();
    return linhas.join(QLatin1Char(' ')).trimmed();
}

} // namespace U_NORIX
