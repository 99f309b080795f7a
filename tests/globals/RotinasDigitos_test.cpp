#include "globals/RotinasDigitos.h"
#include "core/Exceptions.h"
#include "tests/fuzz/linha_digitavel/linha_digitavel.h"
#include "tests/support/FuzzCorpus.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Rotinas;

namespace {

// A published Banco do Brasil boleto: its barcode and the typed line of the same payment.
const QString kCodigoBarras = "00193373700000001000500940144816060680935031";
const QString kLinhaDigitavel = "00190500954014481606906809350314337370000000100";

QString Troca(QString texto, int posicao, QChar c)
{
    texto[posicao - 1] = c;
    return texto;
}

// A barcode of zeros with the given digits set (position, digit).
QString CodigoZerado(std::initializer_list<std::pair<int, char>> digitos)
{
    QString codigo(44, '0');
    for (const auto& [posicao, digito] : digitos)
        codigo[posicao - 1] = QLatin1Char(digito);
    return codigo;
}

} // namespace

TEST(RotinasDigitos, ValidaCodigoBarrasBoleto)
{
    struct Caso { QString codigo; bool valido; const char* porque; };
    const std::vector<Caso> casos = {
        {kCodigoBarras, true, "published: weighted sum leaves 8, digit 11 - 8 = 3"},
        {Troca(kCodigoBarras, 5, '4'), false, "wrong check digit"},
        {Troca(kCodigoBarras, 44, '2'), false, "a changed digit moves the sum"},
        {CodigoZerado({{5, '1'}}), true, "sum 0: remainder 0 gives 1"},
        {CodigoZerado({{5, '1'}, {43, '4'}}), true, "4 x 3 = 12: remainder 1 gives 1"},
        {CodigoZerado({{5, '1'}, {44, '5'}}), true, "5 x 2 = 10: remainder 10 gives 1"},
        {CodigoZerado({{5, '9'}, {44, '1'}}), true, "1 x 2 = 2: 11 - 2 = 9"},
        {CodigoZerado({{5, '1'}, {44, '1'}}), false, "the sum 2 asks for 9"},
        // Position 5 takes no weight, so position 1 has weight 4: 11 - 4 = 7.
        {CodigoZerado({{1, '1'}, {5, '7'}}), true, "weights skip the check digit"},
        {kCodigoBarras.left(43), false, "43 digits are no barcode"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCodigoBarrasBoleto(c.codigo), c.valido) << c.porque;
    EXPECT_THROW(ValidaCodigoBarrasBoleto(Troca(kCodigoBarras, 20, 'x')), core::EConvertError);
}

TEST(RotinasDigitos, ValidaLinhaDigitavel)
{
    // Field 1 "001905009" with weights 2 1 2 1 2 1 2 1 2: 0+0+2+9+0+5+0+0+(18: 1+8) = 25, so
    // its digit is 30 - 25 = 5; field 2 gives 9 and field 3 gives 4, as printed.
    struct Caso { QString linha; bool valida; const char* porque; };
    const std::vector<Caso> casos = {
        {kLinhaDigitavel, true, "published"},
        {Troca(kLinhaDigitavel, 10, '6'), false, "field 1 digit"},
        {Troca(kLinhaDigitavel, 1, '1'), false, "field 1 number"},
        {Troca(kLinhaDigitavel, 21, '8'), false, "field 2 digit only"},
        {Troca(kLinhaDigitavel, 32, '5'), false, "field 3 digit"},
        {Troca(kLinhaDigitavel, 33, '4'), true, "the general digit is not checked"},
        {Troca(kLinhaDigitavel, 47, '9'), true, "nor the amount"},
        {kLinhaDigitavel + "0", false, "48 digits are no typed line"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaLinhaDigitavel(c.linha), c.valida) << c.porque;
    EXPECT_THROW(ValidaLinhaDigitavel(Troca(kLinhaDigitavel, 3, '.')), core::EConvertError);
}

TEST(RotinasDigitos, DigitoModulo11Sete)
{
    // Weights 2 7 6 5 4 3 2 over the number zero-filled to seven digits.
    struct Caso { QString numero; QString digito; };
    const std::vector<Caso> casos = {
        {"123", "6"},      // 0000123: 1x4 + 2x3 + 3x2 = 16, remainder 5, 11 - 5
        {"1234567", "4"},  // 2+14+18+20+20+18+14 = 106, remainder 7, 11 - 7
        {"0", "0"},        // remainder 0
        {"6", "0"},        // 6x2 = 12, remainder 1
        {"5", "1"},        // 5x2 = 10, remainder 10, 11 - 10
    };
    for (const auto& c : casos)
        EXPECT_EQ(DigitoModulo11Sete(c.numero), c.digito) << c.numero.toStdString();
    EXPECT_THROW(DigitoModulo11Sete("12a"), core::EConvertError);
}

TEST(RotinasDigitos, DigitoVerificador)
{
    struct Caso { QString texto; int modulo; int digito; };
    const std::vector<Caso> casos = {
        {"", 10, 0},
        {"123", 10, 0},    // 3x2 + 2x1 + 1x2 = 10, a multiple of 10
        {"1234", 10, 4},   // 8 + 3 + 4 + 1 = 16, 10 - 6
        {"7", 10, 5},      // 7x2 = 14 counts 1 + 4
        {"12.34", 10, 4},  // the dot takes no weight
        {"1-2/3", 10, 0},
        {"001905009", 10, 5},  // field 1 of the published typed line
        {"0", 11, 0},
        {"1", 11, 9},      // 2, 11 - 2
        {"6", 11, 0},      // 12, remainder 1
        {"5", 11, 1},      // 10, remainder 10, 11 - 10
        {"100000000", 11, 9},  // the ninth digit from the right is back at weight 2
        {"1234", 7, 0},    // other moduli give 0
        {"1234", 0, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DigitoVerificador(c.texto, c.modulo), c.digito)
            << c.texto.toStdString() << " mod " << c.modulo;
    // The general digit of the published barcode over its other 43 digits.
    EXPECT_EQ(DigitoVerificador(kCodigoBarras.left(4) + kCodigoBarras.mid(5), 11), 3);
}

TEST(RotinasDigitos, SHA1MatchesTheFips180Vectors)
{
    struct Caso { QString texto; QString hexa; };
    const std::vector<Caso> casos = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {QString(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SHA1Hex(SHA1Texto(c.texto)), c.hexa) << c.texto.left(10).toStdString();

    const TSHA1Digest digest = SHA1Texto("abc");
    EXPECT_EQ(digest[0], 0xa9);
    EXPECT_EQ(digest[19], 0x9d);
    TSHA1Digest bytes{};
    bytes[0] = 0x0f;
    bytes[19] = 0xf0;
    EXPECT_EQ(SHA1Hex(bytes), "0f" + QString(36, '0') + "f0");  // high half-byte first
}

TEST(RotinasDigitos, Codifica6Bits)
{
    // The encoder packs bits as Base64 does but writes its own alphabet; Base64 with the
    // symbols translated is therefore an independent decoder and encoder to compare with.
    const QByteArray base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const QByteArray proprio = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    auto traduz = [](QByteArray texto, const QByteArray& de, const QByteArray& para) {
        for (char& c : texto)
            c = para.at(de.indexOf(c));
        return texto;
    };

    QString todos;  // every byte value, so every symbol appears
    for (int i = 0; i < 256; ++i)
        todos += QChar(i);
    const std::vector<QString> textos = {"a", "ab", "abc", "Norix 2026!", QString(40, 'x'), todos};
    for (const auto& texto : textos) {
        const QString simbolos = Codifica6Bits(texto);
        const QByteArray esperado = traduz(
            texto.toLatin1().toBase64(QByteArray::OmitTrailingEquals), base64, proprio);
        EXPECT_EQ(simbolos.toLatin1(), esperado) << texto.left(10).toStdString();
        EXPECT_EQ(QByteArray::fromBase64(traduz(simbolos.toLatin1(), proprio, base64)),
                  texto.toLatin1());
    }

    EXPECT_EQ(Codifica6Bits(""), "");
    EXPECT_EQ(Codifica6Bits("abc"), "MK7X");  // 011000 010110 001001 100011 = 24 22 9 35
    EXPECT_EQ(Codifica6Bits("a").size(), 2);
    EXPECT_EQ(Codifica6Bits(QString(40, 'x')).size(), 54);
}

// The typed line's fuzz corpus, replayed: every input is checked or refused with EConvertError.
TEST(RotinasDigitos, FuzzCorpusEndsCleanly)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/linha_digitavel/corpus"),
                              [](const std::uint8_t* data, std::size_t size) { EXPECT_NO_THROW(fuzz::linhaDigitavel(data, size)); });
}
