/*
 * Encodes digits as interleaved 2 of 5: Interleaved2of5Pattern writes the narrow and wide elements
 * as a text, and Interleaved2of5Bars walks that text to place the black bars.
 */
#include "platform/report/Interleaved2of5.h"

namespace rpt {

QString Interleaved2of5Pattern(const QString& digits)
{
    static const char* const elementos[10] = {"00110", "10001", "01001", "11000", "00101",
                                              "10100", "01100", "00011", "10010", "01010"};
    QString codigo = digits;
    for (QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    if (codigo.size() % 2 != 0)
        codigo.prepend(QLatin1Char('0'));
    QString padrao = QStringLiteral("0000");
    padrao.reserve(4 + codigo.size() * 5 + 3);
    // Each pair adds ten elements, bar and space in turn, four of them wide: 18 modules. "12" is
    // then 4 + 18 + 5 = 27 modules with start and stop.
    for (qsizetype i = 0; i + 1 < codigo.size(); i += 2) {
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
    // Only a non-digit gives a null text; empty `digits` still yields the start and stop bars.
    if (padrao.isNull())
        return barras;
    barras.reserve(size_t(padrao.size() / 2 + 1));
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const int w = padrao[i] == QLatin1Char('1') ? 3 : 1;
        if (i % 2 == 0)
            barras.emplace_back(modules, w);
        modules += w;
    }
    return barras;
}

} // namespace rpt
