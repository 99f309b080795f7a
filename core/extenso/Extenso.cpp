/*
 * Spells amounts of money in Portuguese. The public functions reduce an amount to whole cents and
 * hand it to emPalavras, which separates units from hundredths and adds the singular or plural
 * names. Units go through inteiro, which cuts the number into three-digit groups, and trio words
 * each non-zero group; hundredths go straight to trio.
 */
#include "core/extenso/Extenso.h"

#include <QStringList>
#include <cmath>

namespace Extenso {

namespace {

// Indexed by the number itself up to 19, so the tens table below leaves its first two places
// empty.
const char* const kUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};

// 1..999.
QString trio(int n)
{
    // Exactly 100 is "cem"; from 101 to 199 the table's "cento" applies, as in "cento e um".
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(kCentenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        partes << QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10)
            partes << QString::fromUtf8(kUnidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(kUnidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

// A whole number in words; `grupos` receives the three-digit groups, lowest first.
QString inteiro(qint64 n, QList<int>& grupos)
{
    static const char* const singular[] = {"", "mil", "milhão", "bilhão", "trilhão", "quatrilhão"};
    static const char* const plural[] = {"", "mil", "milhões", "bilhões", "trilhões", "quatrilhões"};
    // 1234567 gives the groups 567, 234, 1. Zero gives none and so an empty text, which is why
    // emPalavras words zero itself.
    for (qint64 v = n; v > 0; v /= 1000)
        grupos << int(v % 1000);
    QStringList partes;   // highest first
    QList<int> valores;
    for (int i = int(grupos.size()) - 1; i >= 0; --i) {
        const int g = grupos[i];
        // Empty groups are left out, and valores stays in step with partes so that the joining
        // below sees the right value.
        if (g == 0)
            continue;
        // One thousand is "mil", not "um mil", whereas a million keeps its "um".
        QString texto = i == 1 && g == 1 ? QString() : trio(g);
        if (i > 0)
            texto += (texto.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(g == 1 ? singular[i] : plural[i]);
        partes << texto;
        valores << g;
    }
    // The last group joins with "e" when it is below a hundred or a round hundred ("mil e
    // quinhentos", "dois mil e vinte"); the others with a comma.
    QString texto;
    for (int i = 0; i < partes.size(); ++i) {
        if (i > 0) {
            const bool ultimo = i == partes.size() - 1;
            const int g = valores[i];
            // Last means the last non-zero group: 1200000 gives "um milhão e duzentos mil", while
            // 1234 gives "mil, duzentos e trinta e quatro".
            texto += ultimo && (g < 100 || g % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(", ");
        }
        texto += partes[i];
    }
    return texto;
}

} // namespace

namespace {

// The blank is added even when the trimmed name is empty, leaving the number followed by it.
QString comUnidade(const QString& numero, const QString& nome)
{
    return numero + QLatin1Char(' ') + nome.trimmed();
}

QString emPalavras(qint64 centavos, const TUnidades& nomes)
{
    if (centavos < 0)
        centavos = -centavos;
    // 160025 cents split into 1600 and 25, giving "mil e seiscentos reais e vinte e cinco
    // centavos".
    const qint64 reais = centavos / 100;
    const int cents = int(centavos % 100);
    if (reais == 0 && cents == 0)
        return comUnidade(QStringLiteral("zero"), nomes.unidades);
    QString texto;
    if (reais > 0) {
        QList<int> grupos;
        texto = inteiro(reais, grupos);
        // "um milhão de reais": a round million or more takes "de".
        const bool redondo = grupos.size() > 2 && grupos[0] == 0 && grupos[1] == 0;
        const QString nome = reais == 1 ? nomes.unidade : nomes.unidades;
        // 2000000 becomes "dois milhões de reais", but 2000500 takes no "de" because its lowest
        // group is not zero. A blank name also drops the "de".
        texto = redondo && !nome.trimmed().isEmpty() ? texto + QStringLiteral(" de ") + nome : comUnidade(texto, nome);
    }
    if (cents > 0) {
        // Without whole units the hundredths stand alone, as in "cinco centavos".
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += comUnidade(trio(cents), cents == 1 ? nomes.centesimo : nomes.centesimos);
    }
    return texto;
}

const TUnidades Reais{QStringLiteral("real"), QStringLiteral("reais"), QStringLiteral("centavo"), QStringLiteral("centavos")};

} // namespace

QString valor(qint64 centavos)
{
    return emPalavras(centavos, Reais);
}

QString valor(double quantia)
{
    // Scales before rounding, so 1.234 becomes 123 cents; llround takes halves away from zero.
    return valor(qint64(std::llround(std::fabs(quantia) * 100)));
}

QString valor(double quantia, const TUnidades& nomes)
{
    return emPalavras(qint64(std::llround(std::fabs(quantia) * 100)), nomes);
}

} // namespace Extenso
