/*
 * Holds the text, number, date and variant helpers to literal expected results, mostly through
 * local tables of cases walked by one loop. A failing row prints its input in most of these loops,
 * so the table can grow without new assertions. The helpers take their input as arguments, but the
 * number parsing also depends on the shared core::formatSettings(), which one test changes and
 * then puts back. The other number cases are written for a decimal comma and a thousands dot.
 */
#include "globals/RotinasTexto.h"
#include "core/Exceptions.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Rotinas;

TEST(RotinasTexto, BlanksAndFixedWidthFields)
{
    EXPECT_EQ(TiraEspacosEsquerda("   abc"), "abc");
    EXPECT_EQ(TiraEspacosDireita("abc  "), "abc");
    EXPECT_EQ(TiraEspacos("  a b  "), "a b");
    EXPECT_EQ(TiraEspacos("\tabc\n"), "\tabc\n");  // only " " is a blank
    EXPECT_EQ(TiraEspacos("   "), "");

    EXPECT_EQ(ReplicaCaractere('*', 3), "***");
    EXPECT_EQ(ReplicaCaractere('*', 0), "");
    // A negative count gives the same empty text as zero and is no error.
    EXPECT_EQ(ReplicaCaractere('*', -2), "");
    EXPECT_EQ(ReplicaTexto("ab", 3), "ababab");
    EXPECT_EQ(ReplicaTexto("ab", -1), "");

    struct Caso { QString texto; int largura; QString zeros; QString espacos; };
    // In the second row " 12" has three characters, so a width of 5 asks for 5 - 3 = 2 fill
    // characters. They go before the trimmed "12", and the result "0012" is one short of the
    // width.
    const std::vector<Caso> casos = {
        {"123", 7, "0000123", "    123"},
        {" 12", 5, "0012", "  12"},      // the fill counts the untrimmed length
        {"12345", 3, "12345", "12345"},  // never cut
        {"", 2, "00", "  "},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ZerosEsquerda(c.texto, c.largura), c.zeros) << c.texto.toStdString();
        EXPECT_EQ(EspacosEsquerda(c.texto, c.largura), c.espacos) << c.texto.toStdString();
    }
}

TEST(RotinasTexto, MonthNamesAndDateParts)
{
    const QStringList nomes = {"Janeiro", "Fevereiro", "Março",    "Abril",    "Maio",
                               "Junho",   "Julho",     "Agosto",   "Setembro", "Outubro",
                               "Novembro", "Dezembro"};
    for (int mes = 1; mes <= 12; ++mes) {
        // Months count from 1 and the list from 0, hence the shift by one.
        EXPECT_EQ(MesExtenso(mes), nomes[mes - 1]);
        EXPECT_EQ(NomeMes(mes), nomes[mes - 1]);
    }
    // A month outside 1 to 12 raises instead of giving an empty name; 0 and 13 are the values just
    // past each end.
    EXPECT_THROW(MesExtenso(0), core::Exception);
    EXPECT_THROW(NomeMes(13), core::Exception);

    const TDataHoraDecomposta esperado{2026, 3, 7, 14, 5, 9, 250};
    EXPECT_EQ(DecompoeDataHora(core::TDateTime::fromDate(2026, 3, 7, 14, 5, 9, 250)), esperado);
    // The whole part of the number counts days and the fraction is the time: 0.125 x 24 = 3 hours.
    // Day 45351 is the leap day, 59 days after 45292, the first of January 2024.
    const TDataHoraDecomposta bissexto{2024, 2, 29, 3, 0, 0, 0};
    EXPECT_EQ(DecompoeDataHora(core::TDateTime(45351.125)), bissexto);
}

TEST(RotinasTexto, TiraAcentosFollowsTheReplacementTable)
{
    // Every character of the table, group by group, and what it becomes.
    const QString entrada = QString::fromUtf8("\"'£¤¬±¶¼½¾¿Þ÷þ©") + QChar(8221) + QChar(8224)
                            + QChar(8225)
                            + QString::fromUtf8("|ÀÁÂÃÄÅÆ|àáâãäåæª¦|Ç|ç¢|ÈÉÊË|èéêë|ÌÍÎÏ¡|ìíîï|Ð|Ñ|ñ"
                                                "|ÒÓÔÕÖØ|òóôõöøº°§|ÙÚÛ|ùúûµ|ÝŸ|ýÿ¥|ß|²|³|Œ|œŠ|Ž|ž|ƒ");
    // The opening group has 15 characters in the literal and three more added by code point, hence
    // 18 blanks. Each character becomes exactly one other, so the bars stay in place and show
    // which group went wrong.
    const QString esperado = QString(18, ' ')
                             + "|AAAAAAA|aaaaaaaaa|C|cc|EEEE|eeee|IIIII|iiii|D|N|n"
                               "|OOOOOO|ooooooooo|UUU|uuuu|YY|yyy|b|2|3|R|SS|Z|z|f";
    EXPECT_EQ(TiraAcentos(entrada), esperado);

    EXPECT_EQ(TiraAcentos(QString::fromUtf8("São João")), "Sao Joao");
    // Not in the table: Ü, ü, š, the multiplication sign and a tab stay as they are.
    const QString intactos = QString::fromUtf8("Müller Ü š × \t1-2");
    EXPECT_EQ(TiraAcentos(intactos), intactos);
    EXPECT_EQ(TiraAcentos(""), "");
}

TEST(RotinasTexto, NumbersFromText)
{
    // The input has 14 digits, so a single zero is put in front to reach 15.
    EXPECT_EQ(SoNumeros15("12.345.678/0001-95"), "012345678000195");
    EXPECT_EQ(SoNumeros15("sem dígitos"), "000000000000000");
    EXPECT_EQ(SoNumeros15("007"), "000000000000007");
    // More than fifteen significant digits keep every digit (a double would lose the last).
    EXPECT_EQ(SoNumeros15("12345678901234567"), "12345678901234567");

    struct Caso { QString texto; double esperado; };
    // The dot only groups thousands and is dropped, while the comma starts the decimals. The -1
    // passed as default marks the texts that are no number, such as one with two commas.
    const std::vector<Caso> casos = {
        {"1.234,56", 1234.56}, {"1.234.567", 1234567}, {"-0,5", -0.5}, {" 7 ", 7},
        {"12a", -1},           {"", -1},               {"1,2,3", -1},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TextoParaNumero(c.texto, -1), c.esperado) << c.texto.toStdString();

    // Under a decimal point every text yields the default.
    core::FormatSettings& ajustes = core::formatSettings();
    // The reference above writes straight into the shared settings, so a copy by value is needed
    // to undo the change. Without it the decimal point would stay in force for code that runs
    // later in the process.
    const core::FormatSettings salvos = ajustes;
    ajustes.decimalSeparator = '.';
    ajustes.thousandSeparator = ',';
    EXPECT_DOUBLE_EQ(TextoParaNumero("1.5", -1), -1);
    ajustes = salvos;

    // The result is a fraction of a day: 08:30 is 8.5 hours out of 24. Minutes count as 1/1440,
    // and a text that cannot be read gives 0, the same value as midnight.
    EXPECT_DOUBLE_EQ(TextoParaHora("08:30"), 8.5 / 24);
    EXPECT_DOUBLE_EQ(TextoParaHora("23:59"), 23 / 24.0 + 59 / 1440.0);
    EXPECT_DOUBLE_EQ(TextoParaHora("00:00"), 0);
    EXPECT_DOUBLE_EQ(TextoParaHora("8:30"), 0);   // "8:" is no number
    EXPECT_DOUBLE_EQ(TextoParaHora("08:xx"), 0);
    EXPECT_DOUBLE_EQ(TextoParaHora(":"), 0);
}

TEST(RotinasTexto, ArredondaDecimaisRoundsHalfToEvenOnTheExtendedProduct)
{
    struct Caso { int decimais; double valor; double esperado; };
    // Each row gives the number of decimals first. 0.45 is stored slightly above the half and goes
    // up to 0.5, while 0.15 is stored slightly below it and goes down to 0.1. Multiplying in plain
    // double would lose that difference.
    const std::vector<Caso> casos = {
        {0, 2.5, 2}, {0, 3.5, 4}, {0, -2.5, -2}, {0, 2.6, 3},
        {2, 0.125, 0.12},  // exactly halfway: to the even cent
        {2, 1.239, 1.24},  // rounds, does not truncate
        {2, 1.005, 1.00},  // stored just below the half
        // The stored value lies just off the half, but the double product lands exactly on it
        // and would round the other way: 0.015 * 100 == 1.5 and 0.025 * 100 == 2.5 in double.
        {2, 0.015, 0.01}, {2, 0.025, 0.03}, {2, 0.175, 0.17}, {2, 0.225, 0.23},
        {1, 0.45, 0.5},   {1, 0.15, 0.1},   {1, 8.05, 8.1},
        {6, 1234.5678905, 1234.567890},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(ArredondaDecimais(c.decimais, c.valor), c.esperado)
            << c.decimais << " " << c.valor;

    EXPECT_DOUBLE_EQ(ArredondaDecimais(2, 1e300), 1e300);
    // Past the range of the single-precision power there is nothing to round.
    EXPECT_DOUBLE_EQ(ArredondaDecimais(200, 1.23456), 1.23456);
    // Zero is a case of its own: the power for 255 decimals is out of range as well, and zero
    // times infinity would be NaN, not 0.
    EXPECT_DOUBLE_EQ(ArredondaDecimais(255, 0), 0);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(ArredondaDecimais(2, std::numeric_limits<double>::quiet_NaN())));
}

TEST(RotinasTexto, VariantDefaultsAndConditions)
{
    EXPECT_EQ(SeNulo(QVariant(), 5), QVariant(5));
    // Only a null variant is replaced. Zero and the empty string are values and come back as they
    // are.
    EXPECT_EQ(SeNulo(0, 5), QVariant(0));
    EXPECT_EQ(SeNulo(QString(""), "x"), QVariant(QString("")));

    struct Caso { QVariant condicao; bool verdadeiro; };
    const std::vector<Caso> casos = {
        {true, true}, {false, false}, {1, true},      {0, false},    {2.5, true},
        {0.0, false}, {"True", true}, {"false", false}, {"1", true},   {"0", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorCondicional(c.condicao, "sim", "não"),
                  QVariant(c.verdadeiro ? "sim" : "não"))
            << c.condicao.toString().toStdString();
    // A null condition raises and does not count as false, and so does a word that is no truth
    // value.
    EXPECT_THROW(ValorCondicional(QVariant(), 1, 2), core::EConvertError);
    EXPECT_THROW(ValorCondicional("talvez", 1, 2), core::EConvertError);
}

TEST(RotinasTexto, CharacterRemovalAndFileNames)
{
    struct Caso { QString texto; int posicao; int quantidade; QString esperado; };
    // Positions count from 1. Deleting 3 from position 2 drops "bcd"; asking for 10 from position
    // 5 stops at the end of the text. Positions 0 and 7 lie outside the six characters and change
    // nothing.
    const std::vector<Caso> casos = {
        {"abcdef", 2, 3, "aef"}, {"abcdef", 5, 10, "abcd"}, {"abcdef", 1, 0, "abcdef"},
        {"abcdef", 0, 2, "abcdef"}, {"abcdef", 7, 1, "abcdef"}, {"", 1, 1, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ApagaTexto(c.texto, c.posicao, c.quantidade), c.esperado)
            << c.texto.toStdString() << " " << c.posicao << " " << c.quantidade;

    // Both cases of the cedilla are dropped together with the punctuation, but the a with a tilde
    // and the tab stay.
    EXPECT_EQ(RemoveCaracteres(QString::fromUtf8("Ação! Hora: <10>? Preço\tÇ")),
              QString::fromUtf8("Aão Hora 10 Preo\t"));
    // Here a forbidden character is not dropped but replaced by one hyphen, so the name keeps its
    // length.
    EXPECT_EQ(NomeArquivoValido("NF 12/2026 \"a*b\" c:d <e> f? g\\h i|j.pdf"),
              "NF 12-2026 -a-b- c-d -e- f- g-h i-j.pdf");
}

TEST(RotinasTexto, QuebraTextoSplitsAtAnyDelimiterAfterDroppingLineBreaks)
{
    struct Caso { QString texto; QString delimitadores; QStringList esperado; };
    // Line breaks are removed, not turned into separators, so "ab\r\ncd\re\nf" joins into one
    // piece. A text left empty gives no pieces at all, whereas a trailing delimiter gives a last,
    // empty one.
    const std::vector<Caso> casos = {
        {"a|b||c", "|", {"a", "b", "", "c"}},
        {"a|", "|", {"a", ""}},
        {"a;b,c", ";,", {"a", "b", "c"}},
        {"ab\r\ncd\re\nf|g", "|", {"abcdef", "g"}},
        {"abc", "|", {"abc"}},
        {"", "|", {}},
        {"\r\n", "|", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QuebraTexto(c.texto, c.delimitadores), c.esperado) << c.texto.toStdString();
}

TEST(RotinasTexto, CodificaURLPercentEncodesUtf8)
{
    // The accented letter takes two UTF-8 bytes and so two escapes, %C3%A3. The slash, the
    // ampersand and the plus are escaped as well, which makes the result fit for a single query
    // value but not for a whole address.
    const QString texto = QString::fromUtf8("São Paulo & Cia/ 100%?a=b#c+d");
    const QString codificado = CodificaURL(texto);
    EXPECT_EQ(codificado, "S%C3%A3o%20Paulo%20%26%20Cia%2F%20100%25%3Fa%3Db%23c%2Bd");
    EXPECT_EQ(QUrl::fromPercentEncoding(codificado.toLatin1()), texto);
    EXPECT_EQ(CodificaURL("AZaz09-._~"), "AZaz09-._~");
}
