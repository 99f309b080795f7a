#pragma once
// Rotinas: check digits of what a user types from a boleto, modulo-10 and modulo-11 digits,
// SHA-1 and the 6-bit encoder.
#include <QString>

#include <array>

namespace Rotinas {

// The general check digit (position 5) of a 44-digit boleto barcode. A text of another length
// is no barcode and gives false; a non-digit raises EConvertError.
bool ValidaCodigoBarrasBoleto(const QString& codigoBarras);

// The check digits of the first three fields (positions 10, 21 and 32) of a 47-digit typed line
// without separators; the general digit, due-date factor and amount are not checked. A text of
// another length gives false; a non-digit in a field that is read raises EConvertError.
bool ValidaLinhaDigitavel(const QString& linhaDigitavel);

// The modulo-10 digit of the N digits at `p` (digits only, not checked), the last one doubled, the
// digits of each product summed (7 * 2 = 14: 5, that is 2d - 9 from 5 up): unrolled, N being known.
template <int N>
[[gnu::always_inline]] inline char16_t DigitoModulo10De(const char16_t* p)
{
    int soma = 0;
#pragma GCC unroll 32
    for (int i = 0; i < N; ++i) {
        const int d = p[i] - u'0';
        soma += (N - 1 - i) % 2 == 0 ? 2 * d - (d >= 5 ? 9 : 0) : d;
    }
    return char16_t(u'0' + (10 - soma % 10) % 10);
}

// Modulo 11 over the number zero-filled to seven digits, weights 2, 7, 6, 5, 4, 3, 2.
QString DigitoModulo11Sete(const QString& numero);

// Check digit over the digits of the text, from the last; other characters are skipped.
// Only moduli 10 and 11 give a digit; any other gives 0.
int DigitoVerificador(const QString& texto, int modulo);

using TSHA1Digest = std::array<quint8, 20>;

// The text's characters taken as one byte each (Latin-1); the texts hashed are ASCII.
TSHA1Digest SHA1Texto(const QString& texto);
QString SHA1Hex(const TSHA1Digest& digest);

// Packs the 8-bit (Latin-1) codes of the characters into 6-bit symbols of the encoder's own
// alphabet, zero-filling the last symbol, without padding symbols.
QString Codifica6Bits(const QString& texto);

} // namespace Rotinas
