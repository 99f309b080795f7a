// U_NORIX: key lists in NORIX.CLAUSULA_IN and the rewriting of SQL text (optional blocks,
// replacements).
#include "globals/U_NORIX.h"
#include "globals/U_NORIX_Consulta.h"

#include "core/Exceptions.h"

#include <algorithm>
#include <vector>

namespace U_NORIX {

namespace {

// The key list's few statements, each prepared once on the shared connection: a list fills its key
// before every search. A query finds "Data_Base" again at each run, and prepares its statement again
// when that names another connection.
db::TQuery& consultaGuardada(const QStringList& linhas)
{
    thread_local std::vector<std::pair<QStringList, core::Owned<db::TQuery>>> guardadas;
    for (auto& [de, query] : guardadas)
        if (de == linhas)
            return *query;
    guardadas.emplace_back(linhas, detail::NovaConsulta(linhas));
    return *guardadas.back().second;
}

} // namespace

void LimpaClausulaIn(int chave)
{
    db::TQuery& query = consultaGuardada({QStringLiteral("DELETE NORIX.CLAUSULA_IN WHERE CHAVE = :Chave")});
    query.ParamByName(QStringLiteral("Chave"))->SetAsInteger(chave);
    query.ExecSQL();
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
    db::TQuery& query = consultaGuardada({QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , "), coluna,
                                          QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    query.ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(chave);
    // As text in the workstation's format: the server reads it back with the session's NLS settings.
    query.ParamByName(QStringLiteral("DADOS"))->SetAsString(detail::TextoDoValor(valor));
    query.ExecSQL();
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
    // A list switches the same blocks of the same statement at every search (a few of them per window).
    thread_local ReescritasRecentes feitas(64);
    const QString texto = query.SQL.Text();
    const QString para = feitas.Reescreve(texto, QLatin1Char(ativa ? '1' : '0') + nomes.join(QChar(0x1f)),
                                          [&](QString de) { return TextoComBlocos(std::move(de), nomes, ativa); });
    if (para.isSharedWith(texto) || para == texto)
        query.Close();   // as a change of its lines would
    else
        query.SQL.SetText(para);
}

QString ReescritasRecentes::Reescreve(const QString& texto, const QString& como,
                                      const std::function<QString(QString)>& faz)
{
    auto feita = std::find_if(feitas_.begin(), feitas_.end(), [&](const Reescrita& r) {
        return r.como == como && r.de.size() == texto.size() && (r.de.isSharedWith(texto) || r.de == texto);
    });
    if (feita == feitas_.end()) {
        if (feitas_.size() >= guardadas_)
            feitas_.pop_back();
        return feitas_.insert(feitas_.begin(), Reescrita{texto, como, faz(texto)})->para;
    }
    std::rotate(feitas_.begin(), feita, feita + 1);
    return feitas_.front().para;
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

QString SubstituiNasLinhasCom(QString texto, const QString& marca, const QString& antigo, const QString& novo)
{
    for (qsizetype achado = texto.indexOf(marca); achado >= 0;) {
        const qsizetype inicio = texto.lastIndexOf(QLatin1Char('\n'), achado) + 1;
        qsizetype fim = texto.indexOf(QLatin1Char('\n'), achado);
        if (fim < 0)
            fim = texto.size();
        QString linha = texto.mid(inicio, fim - inicio);
        linha.replace(antigo, novo);
        texto.replace(inicio, fim - inicio, linha);
        achado = texto.indexOf(marca, inicio + linha.size());
    }
    return texto;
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
