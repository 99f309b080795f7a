/*
 * Turns digits or text into the black bars of a barcode, as (start, width) pairs in modules, with
 * the whole width handed back in `modules`. Both barcodes go in two steps: first a symbolic form,
 * narrow and wide flags or Code 128 symbol numbers, then a walk over it that alternates bar and
 * space and adds up the widths. Input with a character the barcode cannot hold raises no error: it
 * gives no bars and a width of 0.
 */
#include "platform/report/Barcodes.h"

namespace rpt {

QString Interleaved2of5Pattern(const QString& digits)
{
    static const char* const elementos[10] = {"00110", "10001", "01001", "11000", "00101",
                                              "10100", "01100", "00011", "10010", "01010"};
    QString codigo = digits;
    for (QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // Digits are taken in pairs, so an odd count would leave the last one out of the loop below:
    // "123" becomes "0123".
    if (codigo.size() % 2 != 0)
        codigo.prepend(QLatin1Char('0'));
    QString padrao = QStringLiteral("0000");
    padrao.reserve(4 + codigo.size() * 5 + 3);
    for (qsizetype i = 0; i + 1 < codigo.size(); i += 2) {
        // The first digit of a pair gives the five bars, the second the five spaces between them:
        // "12" merges 10001 and 01001 into 1001000011.
        const char* barras = elementos[codigo[i].unicode() - '0'];
        const char* espacos = elementos[codigo[i + 1].unicode() - '0'];
        for (int k = 0; k < 5; ++k) {
            padrao += QLatin1Char(barras[k]);
            padrao += QLatin1Char(espacos[k]);
        }
    }
    return padrao + QStringLiteral("100");
}

std::vector<std::pair<int, int>> Interleaved2of5Bars(const QString& digits, int& modules)
{
    std::vector<std::pair<int, int>> barras;
    modules = 0;
    const QString padrao = Interleaved2of5Pattern(digits);
    if (padrao.isNull())
        return barras;
    barras.reserve(size_t(padrao.size() / 2 + 1));
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const int w = padrao[i] == QLatin1Char('1') ? 3 : 1;
        // Start has four elements and a pair ten, both even counts, so an even index is a bar
        // right up to the stop.
        if (i % 2 == 0)
            barras.emplace_back(modules, w);
        modules += w;
    }
    return barras;
}

namespace {

// Bar, space, bar, space, bar, space widths of the 107 symbols (the last, the stop, with a bar more).
constexpr const char* kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
constexpr int kStartB = 104, kStartC = 105, kCodeB = 100, kCodeC = 99, kStop = 106;

bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// Walks the text once, changing set where valeC says it pays. "AB1234" gives 104 (start B), 33,
// 34, 99 (to set C), 12, 34, then the check symbol 102 and the stop 106.
std::vector<int> Code128Symbols(const QString& text)
{
    std::vector<int> simbolos;
    if (text.isEmpty())
        return simbolos;
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return simbolos;
    const qsizetype n = text.size();
    auto corrida = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && digito(text[j]))
            ++j;
        return j - i;
    };
    // Set C pays from four digits at either end of the text, from six in its middle.
    auto valeC = [&](qsizetype i, qsizetype digitos) {
        return digitos >= 6 || (digitos >= 4 && (i == 0 || i + digitos == n));
    };
    qsizetype i = 0;
    bool emC = false;
    if (valeC(0, corrida(0)) && corrida(0) % 2 == 0) {
        simbolos.push_back(kStartC);
        emC = true;
    } else {
        simbolos.push_back(kStartB);
    }
    while (i < n) {
        const qsizetype digitos = corrida(i);
        if (emC) {
            if (digitos >= 2) {
                simbolos.push_back((text[i].unicode() - '0') * 10 + (text[i + 1].unicode() - '0'));
                i += 2;
                continue;
            }
            // Set C is entered only on an even run, so the pairs use it up exactly. This is
            // reached when other text follows; a run that ends the text leaves the loop first.
            simbolos.push_back(kCodeB);
            emC = false;
        }
        // An odd run is started in set B, so that set C takes the rest two by two.
        if (valeC(i, digitos) && digitos % 2 == 0) {
            // `i` stays where it is: the next pass writes the first pair.
            simbolos.push_back(kCodeC);
            emC = true;
            continue;
        }
        simbolos.push_back(text[i].unicode() - 32);
        ++i;
    }
    // The start symbol counts once and the others by their position. For "AB1234": 104 + 33 + 68 +
    // 297 + 48 + 170 = 720, and 720 % 103 = 102.
    int soma = simbolos.front();
    for (size_t k = 1; k < simbolos.size(); ++k)
        soma += simbolos[k] * int(k);
    simbolos.push_back(soma % 103);
    simbolos.push_back(kStop);
    return simbolos;
}

std::vector<std::pair<int, int>> Code128Bars(const QString& text, int& modules)
{
    std::vector<std::pair<int, int>> barras;
    modules = 0;
    for (int s : Code128Symbols(text)) {
        bool barra = true;
        // A symbol has six widths, from a bar to a space, so the next one starts again with a bar.
        for (const char* w = kCode128[s]; *w; ++w, barra = !barra) {
            const int largura = *w - '0';
            if (barra)
                barras.emplace_back(modules, largura);
            modules += largura;
        }
    }
    return barras;
}

} // namespace rpt
