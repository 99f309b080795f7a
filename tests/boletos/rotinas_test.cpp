// The text and check-digit routines, the due-date factor and the amount of the barcode.
#include <gtest/gtest.h>

#include "boletos/gbRotinas.h"
#include "core/Exceptions.h"
#include "tests/boletos/boleto_fixture.h"
#include "tests/support/Gui.h"

using namespace boletos;
using boletotest::dia;

// Pins the boleto's building blocks with fixed examples: text fitted to a width, masks, check
// digits, the due-date factor, fixed-point amounts, and the typed line and bars of a barcode. Most
// tests are tables of input and expected result, with the input in the failure message. The pieces
// build on each other: the factor, the amount in cents and a modulo 11 digit are parts of the
// 44-digit code, from which TgbCobCodBar derives both the typed line and the drawing.
TEST(BoletoRotinas, AjustarTextoFoldsAccentsAndCutsToWidth)
{
    // esquerda true keeps the start of the text and fills behind it; false keeps the end and fills
    // in front. So "123456" cut to 4 on the right side gives "3456", while "Comércio Longo Demais"
    // cut to 8 on the left gives "COMERCIO".
    struct Caso { QString texto; int largura; bool esquerda; QChar fill; QString esperado; };
    // Outer blanks go before the fill is added: " ABC" becomes "0ABC" with fill 0. Characters with
    // no plain counterpart turn into spaces afterwards, so those at the start are kept as blanks.
    // The fill is upper-cased too, as "XXE" shows.
    const std::vector<Caso> casos = {
        {QStringLiteral("São João"), 10, true, QLatin1Char(' '), QStringLiteral("SAO JOAO  ")},
        {QStringLiteral("123"), 5, false, QLatin1Char('0'), QStringLiteral("00123")},
        {QStringLiteral("123456"), 4, false, QLatin1Char('0'), QStringLiteral("3456")},
        {QStringLiteral("ab"), 4, false, QLatin1Char('*'), QStringLiteral("  AB")},
        {QStringLiteral("  Ação Ñandu Über ítem "), 20, true, QLatin1Char(' '), QStringLiteral("ACAO NANDU UBER ITEM")},
        {QStringLiteral("Quê? 50% à vista"), 16, true, QLatin1Char(' '), QStringLiteral("QUE  50% A VISTA")},
        {QStringLiteral("Comércio Longo Demais"), 8, true, QLatin1Char(' '), QStringLiteral("COMERCIO")},
        {QString(), 3, false, QLatin1Char('0'), QStringLiteral("000")},
        {QStringLiteral("Água Verde"), 5, false, QLatin1Char(' '), QStringLiteral("VERDE")},
        // Already the field's width: given back only when nothing in it changes.
        {QStringLiteral("0057"), 4, false, QLatin1Char('0'), QStringLiteral("0057")},
        {QStringLiteral("ab1d"), 4, false, QLatin1Char('0'), QStringLiteral("AB1D")},
        {QStringLiteral("AB?D"), 4, true, QLatin1Char(' '), QStringLiteral("AB D")},
        {QStringLiteral(" ABC"), 4, false, QLatin1Char('0'), QStringLiteral("0ABC")},
        {QStringLiteral("ABÇ1"), 4, false, QLatin1Char('0'), QStringLiteral("ABC1")},
        {QStringLiteral("é"), 3, false, QLatin1Char('x'), QStringLiteral("XXE")},
        {QStringLiteral("ÿå÷µ\u00a0Ok\u00a0"), 7, true, QLatin1Char(' '), QStringLiteral("     OK")},
        {QStringLiteral("Straße"), 8, true, QLatin1Char(' '), QStringLiteral("STRASSE ")},   // one letter, two in upper case
        {QStringLiteral("Çà€ ok"), 6, true, QLatin1Char(' '), QStringLiteral("CA  OK")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AjustarTexto(c.texto, c.largura, c.esquerda, c.fill), c.esperado) << c.texto.toStdString();
}

TEST(BoletoRotinas, MasksAndLeadingZeros)
{
    // The doubled backslash reaches the routine as one, and the character after it is copied as a
    // literal. The digits fill the zeros in order: 12345678909 becomes 123.456.789-09.
    EXPECT_EQ(AplicarMascara(QStringLiteral("!000\\.000\\.000\\-00;0; "), QStringLiteral("12345678909")),
              QStringLiteral("123.456.789-09"));
    EXPECT_EQ(AplicarMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), QStringLiteral("12345678000195")),
              QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(AplicarMascara(QStringLiteral("00000-000;0; "), QStringLiteral("80240000")), QStringLiteral("80240-000"));
    EXPECT_EQ(RemoverZerosEsquerda(QStringLiteral("000123")), QStringLiteral("123"));
    // Nothing is kept of a text made of zeros alone; a caller that needs a digit has to add it.
    // The removal stops at the first other character, even a sign.
    EXPECT_EQ(RemoverZerosEsquerda(QStringLiteral("0000")), QString());
    EXPECT_EQ(RemoverZerosEsquerda(QStringLiteral("00-5")), QStringLiteral("-5"));
}

TEST(BoletoRotinas, CheckDigitsWithTheirZeroOneAndTenCases)
{
    struct Caso { const char* rotina; QString numero; QString esperado; };
    // Modulo 10 weighs 2, 1, 2... from the right and adds the digits of each product. For 261533:
    // 6+3+1+1+3+2 = 16, and 4 completes the next ten. The weights of the bare remainder case
    // restart after 7: 2*2 + 9*7 + 1*2 = 69, and 69 mod 11 = 3.
    const std::vector<Caso> casos = {
        // modulo 10: a sum that is a multiple of ten gives 0
        {"m10", QStringLiteral("001900000"), QStringLiteral("9")},
        {"m10", QStringLiteral("0019000000"), QStringLiteral("0")},
        {"m10", QStringLiteral("0"), QStringLiteral("0")},
        {"m10", QStringLiteral("261533"), QStringLiteral("4")},
        {"m10", QStringLiteral("01234567890"), QStringLiteral("3")},
        // modulo 11: remainders 0 and 1 give 0
        {"m11", QStringLiteral("1234567"), QStringLiteral("9")},     // remainder 2
        {"m11", QStringLiteral("0"), QStringLiteral("0")},           // remainder 0
        {"m11", QStringLiteral("5"), QStringLiteral("1")},           // 10 mod 11 = 10: 11 - 10
        {"m11", QStringLiteral("6"), QStringLiteral("0")},           // 12 mod 11 = 1
        {"m11r7", QStringLiteral("1900000000002"), QStringLiteral("3")},   // bare remainder, weights 2..7
        {"alt", QStringLiteral("0"), QStringLiteral("1")},           // remainder 0 gives 1
        {"alt", QStringLiteral("6"), QStringLiteral("0")},           // remainder 1 gives 0
        {"alt", QStringLiteral("5"), QStringLiteral("1")},
        {"1973", QStringLiteral("012301123456781234567"), QStringLiteral("7")},
    };
    // Comparing with std::string compares the text; two const char pointers would compare
    // addresses. A name not listed falls through to the 1973 routine, so a mistyped one would test
    // the wrong function.
    for (const Caso& c : casos) {
        const QString r = c.rotina == std::string("m10")    ? DigitoModulo10(c.numero)
                          : c.rotina == std::string("m11")  ? DigitoModulo11(c.numero)
                          : c.rotina == std::string("m11r7") ? DigitoModulo11Base(c.numero, 7, true)
                          : c.rotina == std::string("alt")  ? DigitoModulo11Alternativo(c.numero, 9, false)
                                                            : DigitoModulo10Pesos1973(c.numero);
        EXPECT_EQ(r, c.esperado) << c.rotina << " " << c.numero.toStdString();
    }
    // The same "0" gives 1 in the alternative routine: the two differ at remainder 0, so one
    // cannot replace the other.
    EXPECT_EQ(DigitoModulo11Base(QStringLiteral("0"), 9, false), QStringLiteral("0"));
    // A character that is not a digit raises an error; skipping it would shift the weights and
    // give a plausible wrong digit.
    EXPECT_THROW(DigitoModulo10(QStringLiteral("12a4")), core::EConvertError);
    EXPECT_THROW(DigitoModulo11(QStringLiteral("1-2")), core::EConvertError);
}

// The factor runs from 1000 to 9999, which is 9000 days. 3 July 2000 is 1000, 21 February 2025 is
// 8999 days later and gives 9999, and the next day starts at 1000 again. One factor therefore
// stands for several dates 9000 days apart.
TEST(BoletoRotinas, DueDateFactorRestartsAt1000EveryNineThousandDays)
{
    struct Caso { core::TDateTime data; QString fator; };
    const std::vector<Caso> casos = {
        {dia(3, 7, 2000), QStringLiteral("1000")},
        {dia(1, 1, 2010), QStringLiteral("4469")},
        {dia(21, 2, 2025), QStringLiteral("9999")},
        {dia(22, 2, 2025), QStringLiteral("1000")},
        {dia(23, 2, 2025), QStringLiteral("1001")},
        {dia(1, 6, 2026), QStringLiteral("1464")},
        {dia(13, 10, 2049), QStringLiteral("9999")},
        {dia(14, 10, 2049), QStringLiteral("1000")},
        {core::TDateTime(dia(22, 2, 2025).value + 0.75), QStringLiteral("1000")},   // the time of day is no day
        {core::TDateTime(), QStringLiteral("0000")},                                  // no due date
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AjustarTexto(FatorVencimento(c.data), 4), c.fator) << core::DateToStr(c.data).toStdString();
}

TEST(BoletoRotinas, AmountsAreExactFixedPoint)
{
    Currency c;
    ASSERT_TRUE(Currency::TryParse(QStringLiteral("1234.56"), c));
    // The amount is written in cents without a separator and filled with zeros on the left:
    // 1234.56 is 123456 cents, ten digits wide.
    EXPECT_EQ(ValorEmCentavos(c, 10), QStringLiteral("0000123456"));
    EXPECT_EQ(ValorEmCentavos(Currency(), 10), QStringLiteral("0000000000"));
    EXPECT_EQ(FormatarValor(c), QStringLiteral("1.234,56"));
    // 0.1 + 0.2 is exactly 0.3 in four decimals, and a half cent rounds away from zero.
    Currency a, b, d;
    // TryParse takes a point or a comma as the decimal mark, as the third value shows.
    Currency::TryParse(QStringLiteral("0.1"), a);
    Currency::TryParse(QStringLiteral("0.2"), b);
    Currency::TryParse(QStringLiteral("0,3"), d);
    EXPECT_EQ(a + b, d);
    Currency meio;
    Currency::TryParse(QStringLiteral("10.005"), meio);
    EXPECT_EQ(meio.Cents(), 1001);
    EXPECT_EQ(FormatarValor(Currency::FromCents(123456789012)), QStringLiteral("1.234.567.890,12"));
    // Five decimals do not fit the four that are held, and are refused instead of rounded.
    // Exponents and empty text are refused too.
    EXPECT_FALSE(Currency::TryParse(QStringLiteral("12.34567"), c));
    EXPECT_FALSE(Currency::TryParse(QStringLiteral("1e3"), c));
    EXPECT_FALSE(Currency::TryParse(QString(), c));
}

TEST(BoletoRotinas, TypedLineOfPublishedBarcodes)
{
    TgbCobCodBar barras;
    barras.Codigo = QStringLiteral("00193373700000001000500940144816060680935031");
    // The line reorders the code: 0019 with the first five free digits, 05009, then two groups of
    // ten, each group followed by its modulo 10 digit. After them come the code's own check digit
    // 3, the factor 3737 and the amount 0000000100.
    EXPECT_EQ(barras.LinhaDigitavel(), QStringLiteral("00190.50095 40144.816069 06809.350314 3 37370000000100"));
    // The check digit is the fifth character, so it is left out of the 43 digits it is calculated
    // from.
    EXPECT_EQ(DigitoModulo11Base(barras.Codigo.left(4) + barras.Codigo.mid(5), 9, false), QStringLiteral("3"));
    barras.Codigo = QStringLiteral("00196446900000100000000001234567890000000017");
    EXPECT_EQ(barras.LinhaDigitavel(), QStringLiteral("00190.00009 01234.567897 00000.000174 6 44690000010000"));
}

TEST(BoletoRotinas, InterleavedTwoOfFiveBars)
{
    TgbCobCodBar barras;
    barras.Codigo = QStringLiteral("00196446900000100000000001234567890000000017");
    const QString padrao = barras.PadraoBarras();
    // 0 stands for a narrow element and 1 for a wide one. The size is 4 for the start, 5 for each
    // of the 44 digits and 3 for the stop.
    EXPECT_TRUE(padrao.startsWith(QLatin1String("0000")));
    EXPECT_TRUE(padrao.endsWith(QLatin1String("100")));
    EXPECT_EQ(padrao.size(), 4 + 44 * 5 + 3);
    // "00": bars of 0 (n n w w n) interleaved with spaces of 0.
    EXPECT_EQ(padrao.mid(4, 10), QStringLiteral("0000111100"));
    const QImage imagem = barras.Imagem();
    // Narrow elements are 1 pixel and wide ones 3: 4 for the start, 44 * (3 + 2*3) = 396 for the
    // digits and 5 for the stop make 405.
    EXPECT_EQ(imagem.width(), 405);
    EXPECT_EQ(imagem.height(), 50);
    // The start code: bar, space, bar, space of one pixel each.
    EXPECT_EQ(QColor(imagem.pixel(0, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(imagem.pixel(1, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(imagem.pixel(2, 10)), QColor(Qt::black));

    barras.Codigo = QStringLiteral("123");   // odd: a leading 0 is drawn
    // The digits become 0123. In the first pair the bars of 0 (00110) alternate with the spaces of
    // 1 (10001), which gives 0100101001.
    EXPECT_EQ(barras.PadraoBarras().mid(4, 10), QStringLiteral("0100101001"));
    EXPECT_EQ(barras.PadraoBarras().size(), 4 + 4 * 5 + 3);
    barras.Codigo = QStringLiteral("12A4");
    // A letter gives the word "Erro" in place of a pattern, and the image is then empty, so a
    // caller can tell by its width of 0.
    EXPECT_EQ(barras.PadraoBarras(), QStringLiteral("Erro"));
    EXPECT_EQ(barras.Imagem().width(), 0);
}
