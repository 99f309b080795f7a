/*
 * Turns the fields of an expedition layout into a SELECT over one database view, and writes the
 * rows of such a result as text, CSV or JSON. Each selected column is aliased with its field's
 * title; the writers read that title back from the dataset to choose a formatting rule and look
 * the mask up by column position, so fields, masks and columns must keep one order. Number and
 * padding rules run in the database through prepared, cached queries, while date-like text is
 * recognised and formatted here. Output goes through QSaveFile, so an exception halfway leaves an
 * existing target as it was.
 */
#include "edoc/expedicao/ArquivoExpedicao.h"

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TQuery.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

namespace edoc::expedicao {

namespace {

// Shared by the column probe and the data query in sqlDados, so the names checked are those of the
// view that is then read.
const QString ViewDados = QStringLiteral("NORIX_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC");

// Decides between the number rule and the title rules. A type outside this list is handled as
// text, even when its content is a number.
bool numerica(const db::TField& f)
{
    const db::TFieldType t = f.DataType();
    return t == db::ftFloat || t == db::ftCurrency || t == db::ftBCD || t == db::ftInteger || t == db::ftSmallint;
}

// The title is the dataset's field name, because sqlDados uses it as the alias. These tests
// therefore steer the formatting: renaming a field in the layout can change how its values are
// written. Three of them look at the start of the title and are case-sensitive; the hour test
// looks anywhere in it and ignores case.
bool textoFixo(const QString& titulo) { return titulo.startsWith(QLatin1String("Texto Fixo")); }
bool ehData(const QString& titulo) { return titulo.startsWith(QLatin1String("Data")); }
bool ehHora(const QString& titulo) { return titulo.contains(QLatin1String("HORA"), Qt::CaseInsensitive); }
bool ehZeros(const QString& titulo) { return titulo.startsWith(QLatin1String("Zeros")); }

QString mascara(const QStringList& mascaras, int k)
{
    // A column beyond the stored masks gets an empty mask instead of an index out of range.
    return k < mascaras.size() ? mascaras.at(k) : QString();
}

// The file in the system's code page, written whole or not at all.
class Arquivo {
public:
    // QSaveFile writes to a temporary file, and the name given here receives the content only at
    // commit. Failing to open throws at once, before a row is read.
    explicit Arquivo(const QString& nome) : file_(nome), encoder_(QStringConverter::Latin1)
    {
        if (!file_.open(QIODevice::WriteOnly))
            throw core::Exception(QStringLiteral("Não foi possível criar o arquivo ") + nome + QStringLiteral(": ")
                                  + file_.errorString());
    }
    void linha(const QString& texto)
    {
        buffer_ += encoder_.encode(texto);
        buffer_ += "\r\n";
        // Lines are collected and handed over in blocks once the buffer passes 65536 bytes, which
        // keeps memory flat for long results.
        if (buffer_.size() > (1 << 16))
            descarrega();
    }
    // Bytes are taken as they come, with neither the Latin-1 encoder nor a line end; the JSON
    // writer uses this to keep its UTF-8.
    void texto(const QByteArray& bytes) { buffer_ += bytes; }
    // Has to be the last call. An object destroyed without it, as when an exception unwinds a
    // writer, discards what was written and leaves an earlier file of that name in place.
    void fecha()
    {
        descarrega();
        if (!file_.commit())
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + file_.fileName() + QStringLiteral(": ")
                                  + file_.errorString());
    }

private:
    void descarrega()
    {
        // A short write counts as a failure, so a full disk stops the export here and commit is
        // not reached. An empty buffer passes, since 0 bytes written equals its size of 0.
        if (file_.write(buffer_) != buffer_.size())
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + file_.fileName());
        buffer_.clear();
    }
    QSaveFile file_;
    QStringEncoder encoder_;
    QByteArray buffer_;
};

// A value the customer's reader would split: its kind's separator, or a line break.
void exigeSemSeparador(const QString& valor, QChar separador)
{
    // Fixed width files pass a null separator, so for them only line breaks are refused. The
    // message shows breaks as blanks to stay on one line.
    if (valor.contains(u'\r') || valor.contains(u'\n') || (!separador.isNull() && valor.contains(separador)))
        throw core::Exception(QStringLiteral("o valor \"") + QString(valor).replace(u'\r', u' ').replace(u'\n', u' ')
                              + QStringLiteral("\" contém o separador do arquivo ou uma quebra de linha"));
}

} // namespace

// The caller receives the query already open and owns it. camposLayout reads its columns by index,
// so the order CAMPO, DESCRICAO, FORMATO in the SELECT must stay.
std::unique_ptr<db::TQuery> abreCamposLayout(double idLayout)
{
    std::unique_ptr<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LayoutArquivoCampos"), QStringLiteral(R"(SELECT A.CAMPO, D.DESCRICAO, A.FORMATO
  FROM NORIX_VEN.V_ARQUIVO_EXPEDICAO A
 INNER JOIN NORIX_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D ON (D.CAMPO = A.CAMPO)
 WHERE A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT
 ORDER BY A.ORDEM)")));
    q->ParamByName(QStringLiteral("ID_LAYOUT"))->SetAsFloat(idLayout);
    q->Open();
    return q;
}

QList<Campo> camposLayout(double idLayout)
{
    const auto q = abreCamposLayout(idLayout);
    QList<Campo> campos;
    for (q->First(); !q->Eof(); q->Next())
        campos.append({q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString()});
    return campos;
}

// The writers use the mask at position k for data column k. The ordering by ORDEM and the join
// with the available fields mirror abreCamposLayout; changing only one of the two would shift
// masks onto other columns.
QStringList mascarasLayout(double idLayout)
{
    // The masks of Q_LocalizaFormatoCampo, all positions at once.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LocalizaFormatoCampo"), QStringLiteral(R"(SELECT C.FORMATO
  FROM NORIX_VEN.LAYOUT_EXP_REC_CAMPOS C
 INNER JOIN NORIX_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D ON (D.CAMPO = C.CAMPO)
 WHERE C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT
 ORDER BY C.ORDEM)")));
    q->ParamByName(QStringLiteral("ID_LAYOUT"))->SetAsFloat(idLayout);
    q->Open();
    QStringList mascaras;
    for (q->First(); !q->Eof(); q->Next())
        mascaras.append(q->Fields(0)->AsString());
    return mascaras;
}

QString formatoLayout(double idLayout)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_FormatoLayout"), QStringLiteral(
        "SELECT FORMATO FROM NORIX_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :PARAMETRO")));
    q->ParamByName(QStringLiteral("PARAMETRO"))->SetAsFloat(idLayout);
    q->Open();
    return q->FieldByName(QStringLiteral("FORMATO"))->AsString();
}

// Builds the statement by concatenation, since column names and aliases cannot be bound as
// parameters. That is why each name must be found in the view and each title must fit between
// quotes before it is appended. The invoice stays a parameter, ID_NOTA_FISCAL, for the caller to
// bind.
QString sqlDados(const QList<Campo>& campos, QString& campoAtual)
{
    // The columns the view has: nothing else reaches the statement.
    static const QSet<QString> colunas = [] {
        // Read once per process, on the first call: the condition 1 = 0 returns no rows but still
        // describes the columns. A column added to the view later is accepted only after a
        // restart. If the query throws, the next call tries again.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ColunasExpedicao"),
                                            QStringLiteral("SELECT * FROM ") + ViewDados + QStringLiteral(" WHERE 1 = 0")));
        q->Open();
        QSet<QString> s;
        for (int i = 0; i < q->FieldCount(); ++i)
            s.insert(q->Fields(i)->FieldName().toUpper());
        return s;
    }();
    QString sql = QStringLiteral("SELECT\n");
    for (int i = 0; i < campos.size(); ++i) {
        const Campo& c = campos.at(i);
        const QString nome = QString::number(i + 1) + QStringLiteral(" - ") + c.titulo;
        // Set before the checks, so that when one throws the caller already knows the field, for
        // example "2 - Peso" for the second one.
        campoAtual = nome;
        if (!colunas.contains(c.campo.trimmed().toUpper()))
            throw core::Exception(QStringLiteral("O campo ") + nome + QStringLiteral(" não é uma coluna dos dados da expedição."));
        // A double quote inside the title would end the quoted alias early and turn the rest of it
        // into SQL.
        if (c.titulo.isEmpty() || c.titulo.contains(u'"') || c.titulo.size() > 128)
            throw core::Exception(QStringLiteral("O título do campo ") + nome + QStringLiteral(" não pode nomear uma coluna."));
        // Two fields COD titled Código and PESO titled Peso give TMP.COD AS "Código" and then
        // ,TMP.PESO AS "Peso"; the comma leads each line except the first.
        sql += (i == 0 ? QStringLiteral("  TMP.") : QStringLiteral(" ,TMP.")) + c.campo.trimmed().toUpper()
            + QStringLiteral(" AS \"") + c.titulo + QStringLiteral("\"\n");
    }
    sql += QStringLiteral(" FROM ( SELECT V.* \n FROM ") + ViewDados
        + QStringLiteral(" V \n WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL \n ) TMP ");
    return sql;
}

// ---- the database's formatting -----------------------------------------------------------------

Formatador::Formatador()
{
    // Preparing once pays off because the same four statements run for many values with only their
    // parameters changing.
    const auto cria = [](const QString& sql) {
        std::unique_ptr<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Formata"), sql));
        q->Prepare();
        return q;
    };
    // With mask 990.00 the value 1.5 becomes 1.50, LPAD widens it to the mask's six characters,
    // and TRIM takes the two blanks off again. The next query is the same without TRIM, for fixed
    // width files.
    qNumero_ = cria(QStringLiteral(" SELECT TRIM(LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA)))) R FROM DUAL"));
    qNumeroLargo_ = cria(QStringLiteral(" SELECT LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA))) R FROM DUAL"));
    qData_ = cria(QStringLiteral(" SELECT TO_CHAR(TO_DATE(:VALOR,'DD/MM/YYYY HH24:MI:SS'),:MASCARA) R FROM DUAL "));
    qTexto_ = cria(QStringLiteral(" SELECT  RPAD(:VALOR, :TAMANHO) as R FROM DUAL "));
}

// Defined here, where TQuery is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete.
Formatador::~Formatador() = default;

namespace {

QString pergunta(db::TQuery& q)
{
    q.Open();
    const QString r = q.Fields(0)->AsString();
    // Closed after each answer so that the next Open runs with the new parameter values.
    q.Close();
    return r;
}

} // namespace

QString Formatador::numero(const QString& mascara, const QVariant& valor, bool manterLargura)
{
    // The unit separator keeps mask and value from running together in the key. The mask enters as
    // stored, with its comma, because 0,00 and 0.00 ask the database the same question but give
    // different results.
    const QString chave = (manterLargura ? QStringLiteral("NL\x1f") : QStringLiteral("N\x1f")) + mascara + u'\x1f'
        + valor.toString();
    if (auto it = cache_.constFind(chave); it != cache_.constEnd())
        return *it;
    // The query adds FM itself and measures the mask to get the width, so a stored FM has to go
    // first or it would count as two more characters. FM990,00 becomes 990.00.
    const QString doBanco = QString(mascara).replace(u',', u'.').remove(QStringLiteral("FM"));
    db::TQuery& q = manterLargura ? *qNumeroLargo_ : *qNumero_;
    q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(valor.toDouble());
    q.ParamByName(QStringLiteral("MASCARA"))->SetAsString(doBanco);
    QString r = pergunta(q);
    // Puts the decimal comma back: 1.50 under a mask with a comma is returned as 1,50.
    if (mascara.contains(u','))
        r.replace(u'.', u',');
    cache_.insert(chave, r);
    return r;
}

QString Formatador::data(const QString& valor, const QString& mascara)
{
    const QString chave = QStringLiteral("D\x1f") + mascara + u'\x1f' + valor;
    if (auto it = cache_.constFind(chave); it != cache_.constEnd())
        return *it;
    qData_->ParamByName(QStringLiteral("VALOR"))->SetAsString(valor);
    qData_->ParamByName(QStringLiteral("MASCARA"))->SetAsString(QString(mascara).replace(u',', u'.'));
    const QString r = pergunta(*qData_);
    cache_.insert(chave, r);
    return r;
}

QString Formatador::texto(const QString& mascara, const QVariant& valor)
{
    QString v = valor.isValid() ? valor.toString() : QString();
    // Oracle treats an empty string as NULL, and RPAD of NULL is NULL; one blank makes an empty
    // value come back as a full run of blanks.
    if (v.isEmpty())
        v = QStringLiteral(" ");
    // Only the mask's length matters here, so masks of equal length share entries. With length 5,
    // AB gets three blanks and ABCDEFG is cut to ABCDE.
    const QString chave = QStringLiteral("T\x1f") + QString::number(mascara.size()) + u'\x1f' + v;
    if (auto it = cache_.constFind(chave); it != cache_.constEnd())
        return *it;
    qTexto_->ParamByName(QStringLiteral("VALOR"))->SetAsString(v);
    qTexto_->ParamByName(QStringLiteral("TAMANHO"))->SetAsInteger(int(mascara.size()));
    const QString r = pergunta(*qTexto_);
    cache_.insert(chave, r);
    return r;
}

// Walks the mask, not the value, so the result ends with the mask and surplus characters are
// dropped. Mask 99/99 gives 12/34 for both 1234 and 12/34; mask 999-9 with the value 12 gives 12,
// a blank, the hyphen and a blank.
QString ajustaMascara(const QString& mascara, const QString& valor)
{
    static const QString marcadores = QStringLiteral("09#LlAaCc");
    QString saida;
    int v = 0;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar m = mascara.at(i);
        // A backslash makes the next mask character literal, even a placeholder letter, and takes
        // nothing from the value.
        if (m == u'\\' && i + 1 < mascara.size()) {
            saida += mascara.at(++i);
            continue;
        }
        if (marcadores.contains(m)) {
            saida += v < valor.size() ? valor.at(v++) : QChar(u' ');
        } else {
            saida += m;
            if (v < valor.size() && valor.at(v) == m)
                ++v;   // the value already carries the mask's own character
        }
    }
    return saida;
}

// Returns false and leaves saida untouched for anything that is not a real date, such as 31/02 of
// a year or an hour of 25, so callers can go on with the raw text.
bool formataSeData(const QString& valor, const QString& mascara, QString& saida)
{
    static const QRegularExpression formato(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{4})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = formato.match(valor.trimmed());
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return false;
    // Missing time groups are empty and convert to 0, so a date alone counts as midnight.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!t.isValid())
        return false;
    saida = core::FormatDateTime(mascara, core::TDateTime::fromQDateTime(QDateTime(d, t)));
    return true;
}

// ---- text kinds ---------------------------------------------------------------------------------

namespace {

// The number rule: a null column under a "9" mask is blank (of the mask's width in kind "F").
QString regraNumero(Formatador& f, const db::TField& campo, const QString& m, bool largura)
{
    // A null under a 9 mask becomes a single blank outside fixed width, which the writers then
    // trim to nothing. Under any other mask a null is formatted as 0, so 000 gives 000.
    if (campo.IsNull() && m.startsWith(u'9'))
        return largura ? QString(m.size(), u' ') : QStringLiteral(" ");
    return f.numero(m, campo.IsNull() ? QVariant(0) : campo.Value(), largura);
}

// Date formatting, then the edit mask where it has a "9" (not for fixed texts).
QString finaliza(const QString& bruto, const QString& m, const QString& titulo, bool ajusta)
{
    QString data;
    if (formataSeData(bruto, m, data))
        return data;
    if (ajusta && m.contains(u'9') && !textoFixo(titulo))
        return ajustaMascara(m, bruto);
    return bruto;
}

// The order of the tests matters: a title starting with Data that also contains HORA takes the
// date branch, where the raw text is left for finaliza to format. Text under a mask starting with
// 0 or 9 is formatted as a number, any other as padded text.
QString regraCompleta(Formatador& f, const db::TField& campo, const QString& m, bool largura)
{
    if (numerica(campo))
        return regraNumero(f, campo, m, largura);
    const QString titulo = campo.FieldName();
    QString bruto;
    if (textoFixo(titulo))
        bruto = m;
    else if (ehData(titulo))
        bruto = campo.AsString();
    else if (ehHora(titulo))
        bruto = f.data(campo.AsString(), m);
    else if (!m.startsWith(u'0') && !m.startsWith(u'9'))
        bruto = f.texto(m, campo.IsNull() ? QVariant() : QVariant(campo.AsString()));
    else
        bruto = f.numero(m, campo.IsNull() ? QVariant(0) : campo.Value(), largura);
    return finaliza(bruto, m, titulo, true);
}

// Used by the separated kinds, without padding. A fixed text loses its separator here, so A;B
// becomes A B in kind P; in kind T its commas are left for gravarTexto to turn into dots. Other
// text gets dots for commas as well, 1,5 becoming 1.5, and kind T skips the edit mask.
QString regraCurta(Formatador& f, const db::TField& campo, const QString& m, QChar tipo, QChar separador)
{
    if (numerica(campo))
        return regraNumero(f, campo, m, false);
    const QString titulo = campo.FieldName();
    QString bruto;
    if (textoFixo(titulo))
        bruto = tipo == u'T' ? m : QString(m).replace(separador, u' ');
    else if (tipo == u'T' && ehZeros(titulo))
        bruto = m;
    else if (ehHora(titulo))
        bruto = f.data(campo.AsString(), m);
    else if (ehZeros(titulo))
        bruto = m;
    else
        bruto = campo.AsString().replace(u',', u'.');
    return finaliza(bruto, m, titulo, tipo != u'T');
}

QString nomeCampo(int k, const db::TField& campo)
{
    return QString::number(k + 1) + QStringLiteral(" - ") + campo.FieldName();
}

} // namespace

void gravarTexto(db::TDataSet& dados, const QString& tipoTexto, const QStringList& mascaras, const QString& arquivo,
                 QString& campoAtual, Formatador& f)
{
    const QChar tipo = tipoTexto.isEmpty() ? QChar() : tipoTexto.at(0).toUpper();
    QChar separador;
    switch (tipo.unicode()) {
    case u'F': break;
    case u'P': separador = u';'; break;
    case u'I': separador = u'|'; break;
    case u'T': separador = u','; break;
    default: throw core::Exception(QStringLiteral("Tipo de arquivo texto desconhecido: ") + tipoTexto);
    }
    // Opened after the kind is known, so an unknown kind throws without touching the file.
    Arquivo saida(arquivo);
    const int n = dados.FieldCount();
    QString linha;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        linha.clear();
        for (int k = 0; k < n; ++k) {
            const db::TField& campo = *dados.Fields(k);
            campoAtual = nomeCampo(k, campo);
            const QString m = mascara(mascaras, k);
            QString valor;
            if (tipo == u'F')
                valor = regraCompleta(f, campo, m, true);
            else if (k == 0 && tipo != u'T')
                valor = regraCompleta(f, campo, m, false).trimmed();
            else
                valor = regraCurta(f, campo, m, tipo, separador).trimmed();
            // Must come before the separator check: a comma inside a value of kind T becomes a dot
            // instead of stopping the file.
            if (tipo == u'T')
                valor.replace(u',', u'.');
            exigeSemSeparador(valor, separador);
            if (k > 0 && !separador.isNull())
                linha += separador;
            linha += valor;
        }
        saida.linha(linha);
    }
    saida.fecha();
}

void gravarCsv(db::TDataSet& dados, const QStringList& mascaras, const QString& arquivo, QString& campoAtual,
               Formatador& f)
{
    Arquivo saida(arquivo);
    const int n = dados.FieldCount();
    QStringList titulos;
    // The title line is written before the rows are read, so an empty dataset still gives a file
    // with its headings.
    for (int k = 0; k < n; ++k)
        titulos << dados.Fields(k)->FieldName();
    saida.linha(titulos.join(u';'));
    QString linha;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        linha.clear();
        for (int k = 0; k < n; ++k) {
            const db::TField& campo = *dados.Fields(k);
            campoAtual = nomeCampo(k, campo);
            const QString m = mascara(mascaras, k);
            // The CSV's rules are the full rule's, each value trimmed.
            QString valor = regraCompleta(f, campo, m, false);
            valor = valor.trimmed();
            exigeSemSeparador(valor, u';');
            if (k > 0)
                linha += u';';
            linha += valor;
        }
        saida.linha(linha);
    }
    saida.fecha();
}

void gravarJson(db::TDataSet& dados, const QStringList& mascaras, const QString& arquivo, QString& campoAtual)
{
    // Members in column order: Qt's objects sort their keys, so each object is written by hand.
    const auto texto = [](const QString& s) {
        // Lets Qt do the escaping: the string is put in a one-element array, ["abc"], and the
        // first and last bytes are cut off, leaving "abc" with its quotes.
        return QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    Arquivo saida(arquivo);
    const int n = dados.FieldCount();
    QByteArray json = "[";
    bool primeiro = true;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        json += primeiro ? "{" : ",{";
        primeiro = false;
        for (int k = 0; k < n; ++k) {
            const db::TField& campo = *dados.Fields(k);
            campoAtual = nomeCampo(k, campo);
            const QString titulo = campo.FieldName();
            if (k > 0)
                json += ',';
            json += texto(titulo) + ':';
            // Numbers go out as JSON numbers, or null, and their masks are not applied.
            if (numerica(campo)) {
                json += campo.IsNull() ? QByteArray("null")
                                       : QJsonDocument(QJsonArray{campo.AsFloat()}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
                continue;
            }
            // A fixed text is its mask; other columns give their own text, which the mask changes
            // only when it reads as a date.
            QString valor = textoFixo(titulo) ? mascara(mascaras, k) : campo.AsString();
            QString data;
            if (formataSeData(valor, mascara(mascaras, k), data))
                valor = data;
            json += texto(valor);
        }
        json += '}';
    }
    json += ']';
    // The document is built whole in memory and written once; with no rows it is just [].
    saida.texto(json);
    saida.fecha();
}

} // namespace edoc::expedicao
