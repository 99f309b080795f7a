#pragma once
// One input of the checks of what a user types or scans from a boleto: the text as a barcode, as a
// typed line and through the check-digit routines. A non-digit may raise EConvertError (the window
// shows it); nothing else may escape.
#include "globals/RotinasCodigoBarra.h"
#include "globals/RotinasDigitos.h"
#include "core/Exceptions.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void linhaDigitavel(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        Rotinas::ValidaCodigoBarrasBoleto(texto);
    } catch (const core::EConvertError&) {
    }
    try {
        Rotinas::ValidaLinhaDigitavel(texto);
    } catch (const core::EConvertError&) {
    }
    for (int modulo : {10, 11, 0})
        if (const int digito = Rotinas::DigitoVerificador(texto, modulo); digito < 0 || digito > 9)
            __builtin_trap();
    try {
        if (Rotinas::DigitoModulo11Sete(texto.left(7)).size() != 1)
            __builtin_trap();
    } catch (const core::EConvertError&) {
    }
    // The conversions never raise, and a code that checks comes back from its typed line as it was.
    if (Rotinas::LinhaDigitavelConfere(texto)
        && Rotinas::CodigoBarraParaLinhaDigitavel(Rotinas::LinhaDigitavelParaCodigoBarra(texto)) != texto)
        __builtin_trap();
    if (Rotinas::CodigoBarraArrecadacaoConfere(texto)
        && !Rotinas::LinhaDigitavelArrecadacaoConfere(Rotinas::CodigoBarraArrecadacaoParaLinhaDigitavel(texto)))
        __builtin_trap();
    Rotinas::LinhaDigitavelArrecadacaoParaCodigoBarra(texto);
    Rotinas::BlocoArrecadacaoConfere(texto.left(12), Rotinas::ModuloArrecadacao(texto));
    Rotinas::ValorArrecadacao(texto);
    Rotinas::VencimentoArrecadacao(texto);
    const Rotinas::TDivisaoCodigo d = Rotinas::DivideCodigoPorLayout(
        texto, {{"CODIGO_BANCO", 1, 3}, {"VALOR_DOCUMENTO", 10, 10}, {"CAMPO_LIVRE", 20, 25}, {"CAMPO_LIVRE", 0, -1}});
    if (d.Cabe && texto.size() < d.PosicaoMaxima)
        __builtin_trap();
}

} // namespace fuzz
