/*
 * Trims, pads, filters, splits and converts text, rounds numbers and replaces null values, through
 * free functions that leave their arguments untouched and return a new value. The fixed-width
 * fills go through PreencheEsquerda, which puts a run of characters from ReplicaCaractere before
 * the trimmed text, and SoNumeros15 builds on SoNumeros. The file-local tables are constant once
 * built, so the functions need no order of calls. TextoParaNumero also depends on the decimal
 * separator in core::formatSettings. A month out of range or a condition that is no Boolean
 * raises.
 */
#include "globals/RotinasTexto.h"

#include "core/Exceptions.h"

#include <QHash>
#include <QUrl>

#include <cmath>

namespace Rotinas {

namespace {

QString PreencheEsquerda(const QString& texto, int largura, QChar preenchimento)
{
    // With width 6 and zeros, " 12 " has size 4, so two zeros go before "12" and the result is
    // "0012". A text longer than the width gives a negative count, which ReplicaCaractere turns
    // into no fill, so nothing is cut off.
    return ReplicaCaractere(preenchimento, largura - int(texto.size())) + TiraEspacos(texto);
}

const QHash<char16_t, char16_t>& TabelaAcentos()
{
    // Built by the lambda on the first call and shared by the later ones; C++ runs the
    // initialisation of a local static once, even with several threads.
    static const QHash<char16_t, char16_t> tabela = [] {
        struct Grupo {
            const char16_t* caracteres;
            char16_t substituto;
        };
        // 169 is the copyright sign; 8221, 8224 and 8225 the closing double quote and the
        // dagger signs that word processors put into pasted text.
        static const Grupo grupos[] = {
            {u"\"'£¤¬±¶¼½¾¿Þ÷þ\u00A9\u201D\u2020\u2021", u' '},
            {u"ÀÁÂÃÄÅÆ", u'A'}, {u"àáâãäåæª¦", u'a'},
            {u"Ç", u'C'},       {u"ç¢", u'c'},
            {u"ÈÉÊË", u'E'},    {u"èéêë", u'e'},
            {u"ÌÍÎÏ¡", u'I'},   {u"ìíîï", u'i'},
            {u"Ð", u'D'},       {u"Ñ", u'N'},       {u"ñ", u'n'},
            {u"ÒÓÔÕÖØ", u'O'},  {u"òóôõöøº°§", u'o'},
            {u"ÙÚÛ", u'U'},     {u"ùúûµ", u'u'},
            {u"ÝŸ", u'Y'},      {u"ýÿ¥", u'y'},
            {u"ß", u'b'},       {u"²", u'2'},       {u"³", u'3'},
            {u"Œ", u'R'},       {u"œŠ", u'S'},
            {u"Ž", u'Z'},       {u"ž", u'z'},       {u"ƒ", u'f'},
        };
        QHash<char16_t, char16_t> t;
        for (const Grupo& g : grupos)
            for (const char16_t* c = g.caracteres; *c; ++c)
                t.insert(*c, g.substituto);
        return t;
    }();
    return tabela;
}

// The platform's conversion of a variant to a Boolean: numbers are true when not zero, texts
// are "true"/"false" or a number, and Null does not convert.
bool ParaBooleano(const QVariant& v)
{
    if (v.isNull())
        throw core::EConvertError(
            QStringLiteral("Could not convert variant of type (Null) into type (Boolean)"));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text that is neither word must be a number: "2" is true, "0" is false, and "sim" raises.
        double numero = 0;
        if (core::TryStrToFloat(s, numero))
            return numero != 0;
        throw core::EConvertError(
            QStringLiteral("Could not convert variant of type (String) into type (Boolean)"));
    }
    default:
        if (v.canConvert<double>())
            return v.toDouble() != 0;
        throw core::EConvertError(QStringLiteral("Could not convert variant of type (%1) into "
                                                 "type (Boolean)")
                                      .arg(QString::fromLatin1(v.typeName())));
    }
}

} // namespace

QString TiraEspacosDireita(const QString& texto)
{
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == u' ')
        --fim;
    return texto.left(fim);
}

QString TiraEspacosEsquerda(const QString& texto)
{
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto.at(inicio) == u' ')
        ++inicio;
    return texto.mid(inicio);
}

// For a text of blanks only, the right trim already leaves it empty and the left trim has nothing
// to do.
QString TiraEspacos(const QString& texto) { return TiraEspacosEsquerda(TiraEspacosDireita(texto)); }

QString ReplicaCaractere(QChar caractere, int quantidade)
{
    // The guard matters to PreencheEsquerda, whose count falls below zero when the text is wider
    // than the field.
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

QString ReplicaTexto(const QString& texto, int quantidade)
{
    return quantidade > 0 ? texto.repeated(quantidade) : QString();
}

QString EspacosEsquerda(const QString& texto, int largura)
{
    return PreencheEsquerda(texto, largura, u' ');
}

QString ZerosEsquerda(const QString& texto, int largura)
{
    return PreencheEsquerda(texto, largura, u'0');
}

QString MesExtenso(int mes)
{
    static const char* const nomes[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                          "Maio",    "Junho",     "Julho",    "Agosto",
                                          "Setembro", "Outubro",  "Novembro", "Dezembro"};
    // Must come before the lookup, since mes - 1 indexes the array directly.
    if (mes < 1 || mes > 12)
        throw core::Exception(QStringLiteral("Range check error"));
    return QString::fromUtf8(nomes[mes - 1]);
}

QString NomeMes(int mes) { return MesExtenso(mes); }

TDataHoraDecomposta DecompoeDataHora(core::TDateTime dataHora)
{
    const QDateTime dt = dataHora.toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The braces fill TDataHoraDecomposta by position, so this order must follow the order of its
    // fields.
    return {quint16(d.year()),   quint16(d.month()),  quint16(d.day()),   quint16(t.hour()),
            quint16(t.minute()), quint16(t.second()), quint16(t.msec())};
}

QString TiraAcentos(const QString& texto)
{
    const auto& tabela = TabelaAcentos();
    QString resultado = texto;
    // One character replaces one character, and a character missing from the table stands for
    // itself, so the length and the column positions of a fixed-width line do not change.
    for (QChar& c : resultado)
        c = QChar(tabela.value(c.unicode(), c.unicode()));
    return resultado;
}

QString SoNumeros(const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    return digitos;
}

QString SoNumeros15(const QString& texto)
{
    // Worked on as digits, not as a floating-point number, so that long numbers keep every digit.
    const QString digitos = SoNumeros(texto);
    // Leading zeros go first, so "000123" becomes "123" and then twelve zeros and "123". More than
    // fifteen significant digits stay whole, and a text without digits gives fifteen zeros.
    qsizetype zeros = 0;
    while (zeros < digitos.size() && digitos.at(zeros) == u'0')
        ++zeros;
    return digitos.mid(zeros).rightJustified(15, u'0');
}

double TextoParaNumero(const QString& texto, double padrao)
{
    if (core::formatSettings().decimalSeparator != u',')
        return padrao;
    QString semMilhar = texto;
    // "1.234,56" becomes "1234,56" before the conversion. This holds only while the dot is not the
    // decimal separator, hence the test above.
    semMilhar.remove(u'.');
    double valor = 0;
    return core::TryStrToFloat(semMilhar, valor) ? valor : padrao;
}

double TextoParaHora(const QString& texto)
{
    bool horaOk = false;
    bool minutoOk = false;
    // Reads by fixed position: "08:30" gives 8 and 30, so 8/24 + 30/1440, about 0.3542. The hour
    // needs two digits, because "8:30" would read "8:" and give 0. The ranges are not checked:
    // "24:00" gives 1.
    const int hora = texto.mid(0, 2).toInt(&horaOk);
    const int minuto = texto.mid(3, 2).toInt(&minutoOk);
    if (!horaOk || !minutoOk)
        return 0;
    return hora / 24.0 + minuto / 24.0 / 60.0;
}

double ArredondaDecimais(quint8 decimais, double valor)
{
    // The power of ten is a single-precision number and the product is formed in extended
    // precision, so that values such as 0.015 round by what is stored (just below the half)
    // and not by a double product that lands exactly on it.
    const long double potencia = static_cast<float>(std::pow(10.0, decimais));
    const long double produto = static_cast<long double>(valor) * potencia;
    // Beyond the range of the power (more than 38 decimals) there is nothing left to round.
    if (!std::isfinite(produto))
        return valor;
    // nearbyintl follows the current rounding mode, by default half to even: 0.125 at 2 decimals
    // gives 12.5, then 12, then 0.12.
    return static_cast<double>(std::nearbyintl(produto) / potencia);
}

QVariant SeNulo(const QVariant& valor, const QVariant& padrao)
{
    return valor.isNull() ? padrao : valor;
}

QVariant ValorCondicional(const QVariant& condicao, const QVariant& valorVerdadeiro,
                          const QVariant& valorFalso)
{
    // A null condition raises EConvertError instead of choosing valorFalso. Both values are
    // arguments, so the caller has evaluated them whichever is returned.
    return ParaBooleano(condicao) ? valorVerdadeiro : valorFalso;
}

QString ApagaTexto(const QString& texto, int posicao, int quantidade)
{
    if (posicao < 1 || posicao > texto.size() || quantidade <= 0)
        return texto;
    QString resultado = texto;
    // A count beyond the end removes up to the end: position 5 and count 10 on "abcdef" leave
    // "abcd".
    return resultado.remove(posicao - 1, quantidade);
}

QString RemoveCaracteres(const QString& texto)
{
    // Ç and ç are dropped here, while TiraAcentos turns them into C and c, so the order in which a
    // caller applies the two changes the result.
    static const QString removidos = QStringLiteral("!:<>?Çç");
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto)
        if (!removidos.contains(c))
            resultado += c;
    return resultado;
}

QString NomeArquivoValido(const QString& texto)
{
    static const QString proibidos = QStringLiteral("\"*/:<>?\\|");
    QString resultado = texto;
    for (QChar& c : resultado)
        if (proibidos.contains(c))
            c = u'-';
    return resultado;
}

QStringList QuebraTexto(const QString& texto, const QString& delimitadores)
{
    QString semQuebras = texto;
    // The lines are joined with nothing between them: "AB", a line break and "CD" become "ABCD".
    semQuebras.remove(QStringLiteral("\r\n")).remove(u'\r').remove(u'\n');
    if (semQuebras.isEmpty())
        return {};
    QStringList itens;
    QString item;
    for (QChar c : semQuebras) {
        if (delimitadores.contains(c)) {
            itens << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // The text after the last delimiter is an item too, even when empty: "A;;B" gives "A", "" and
    // "B", and "A;" gives "A" and "".
    itens << item;
    return itens;
}

QString CodificaURL(const QString& texto)
{
    // Also encodes separators such as "/" and "&", so it suits one part of an address, not a whole
    // one. A blank becomes "%20", and the result is plain ASCII, which fromLatin1 keeps exactly.
    return QString::fromLatin1(QUrl::toPercentEncoding(texto));
}

} // namespace Rotinas
