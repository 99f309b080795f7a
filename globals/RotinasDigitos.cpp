/*
 * Computes and verifies modulo-10 and modulo-11 check digits, hashes text with SHA-1 and packs
 * text into 6-bit symbols. Routines that read through DigitoEm raise EConvertError on a non-digit,
 * whereas DigitoVerificador passes over it. Remainders that would need two characters are folded
 * to a single digit, and the folded value differs between routines, so their final steps are not
 * interchangeable.
 */
#include "globals/RotinasDigitos.h"

#include "globals/RotinasTexto.h"
#include "core/Exceptions.h"

#include <QCryptographicHash>

namespace Rotinas {

namespace {

// Compares with ASCII digits only; QChar::isDigit would also accept digits of other scripts, which
// the subtraction of '0' cannot convert.
bool EhDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// The digit at a position counted from 1, read as the platform converts text to an integer: a
// non-digit (or a position past the end) is a conversion error for the calling window to show.
int DigitoEm(const QString& texto, int posicao)
{
    // Past the end the null character fails the digit test and raises like any other non-digit.
    // Positions must start at 1.
    const QChar c = posicao <= texto.size() ? texto.at(posicao - 1) : QChar();
    if (!EhDigito(c))
        throw core::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
    return c.unicode() - u'0';
}

// A two-digit product counts as the sum of its digits.
int SomaAlgarismos(int produto) { return produto / 10 + produto % 10; }

// Modulo 10 of a typed-line field: weights 2, 1, ... from the field's last digit.
bool CampoLinhaDigitavelConfere(const QString& linha, int primeira, int ultima)
{
    // For the field 123456789 the terms from the right are 9, 8, 5, 6, 1, 4, 6, 2 and 2, in all
    // 43, so the digit is 7.
    int soma = 0;
    int peso = 2;
    for (int posicao = ultima; posicao >= primeira; --posicao) {
        soma += SomaAlgarismos(DigitoEm(linha, posicao) * peso);
        peso = peso == 2 ? 1 : 2;
    }
    const int digito = soma % 10 == 0 ? 0 : 10 - soma % 10;
    return DigitoEm(linha, ultima + 1) == digito;
}

// A symbol's value is its index here, so changing the order changes all encoded text.
const char kAlfabeto6Bits[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
static_assert(sizeof(kAlfabeto6Bits) == 64 + 1);

} // namespace

bool ValidaCodigoBarrasBoleto(const QString& codigoBarras)
{
    if (codigoBarras.size() != 44)
        return false;
    int soma = 0;
    int peso = 2;
    for (int posicao = 44; posicao >= 1; --posicao) {
        // The check digit is skipped without advancing the weight: position 6 is weighted 8 and
        // position 4 is weighted 9.
        if (posicao == 5)
            continue;
        soma += DigitoEm(codigoBarras, posicao) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, too long for one position. A remainder of 4 gives
    // 7.
    const int digito = resto <= 1 ? 1 : 11 - resto;  // a remainder of 10 also gives 1
    return DigitoEm(codigoBarras, 5) == digito;
}

bool ValidaLinhaDigitavel(const QString& linhaDigitavel)
{
    if (linhaDigitavel.size() != 47)
        return false;
    // Evaluation stops at the first wrong field, so a non-digit in a later field raises only when
    // the earlier ones match.
    return CampoLinhaDigitavelConfere(linhaDigitavel, 1, 9)
           && CampoLinhaDigitavelConfere(linhaDigitavel, 11, 20)
           && CampoLinhaDigitavelConfere(linhaDigitavel, 22, 31);
}

QString DigitoModulo11Sete(const QString& numero)
{
    static const int pesos[7] = {2, 7, 6, 5, 4, 3, 2};
    // Filling with zeros lines a short number up with the weights: "1" becomes "0000001", sums to
    // 2 and gives 9.
    const QString completo = ZerosEsquerda(numero, 7);
    int soma = 0;
    for (int i = 0; i < 7; ++i)
        soma += DigitoEm(completo, i + 1) * pesos[i];
    const int resto = soma % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

int DigitoVerificador(const QString& texto, int modulo)
{
    // Any other modulus gives 0 whatever the sum, so it is never divided by (0 included).
    if (modulo != 10 && modulo != 11)
        return 0;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        const QChar c = texto.at(i);
        // A skipped character leaves the weight alone, so "1-2" gives the same digit as "12": 5
        // under modulo 10, 4 under modulo 11.
        if (!EhDigito(c))
            continue;
        const int produto = (c.unicode() - u'0') * peso;
        if (modulo == 10) {
            soma += SomaAlgarismos(produto);
            peso = peso == 2 ? 1 : 2;
        } else {
            soma += produto;
            peso = peso == 9 ? 2 : peso + 1;
        }
    }
    const int resto = soma % modulo;
    if (resto == 0)
        return 0;
    if (modulo == 10)
        return 10 - resto;
    // A remainder of 1 would give 10 and becomes 0 here, unlike the boleto's general digit, which
    // becomes 1.
    return resto == 1 ? 0 : 11 - resto;
}

TSHA1Digest SHA1Texto(const QString& texto)
{
    const QByteArray hash = QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Sha1);
    TSHA1Digest digest{};
    // A SHA-1 result is 20 bytes, exactly the size of the array.
    std::copy(hash.cbegin(), hash.cend(), digest.begin());
    return digest;
}

QString SHA1Hex(const TSHA1Digest& digest)
{
    static const char hexa[] = "0123456789abcdef";
    QString texto;
    texto.reserve(40);
    for (quint8 byte : digest) {
        texto += QLatin1Char(hexa[byte >> 4]);
        texto += QLatin1Char(hexa[byte & 0x0F]);
    }
    return texto;
}

QString Codifica6Bits(const QString& texto)
{
    QString simbolos;
    quint32 pendentes = 0;  // the pending bits, right-aligned
    int quantidade = 0;
    for (const char byte : texto.toLatin1()) {
        // The cast keeps bytes above 127 from being sign-extended over the pending bits.
        pendentes = (pendentes << 8) | quint8(byte);
        quantidade += 8;
        while (quantidade >= 6) {
            quantidade -= 6;
            simbolos += QLatin1Char(kAlfabeto6Bits[(pendentes >> quantidade) & 0x3F]);
        }
        // Keeps only the bits not yet written, at most four between bytes.
        pendentes &= (1u << quantidade) - 1;
    }
    // "A" (01000001) writes 010000 as 'E', and its last two bits, shifted to 010000, write a
    // second 'E'. Three bytes fill four symbols and leave nothing over.
    if (quantidade > 0)
        simbolos += QLatin1Char(kAlfabeto6Bits[(pendentes << (6 - quantidade)) & 0x3F]);
    return simbolos;
}

} // namespace Rotinas
