#pragma once
// One input of the command-line tool: JSON lines of titles, each read and turned into its
// barcode and typed line. Bad input ends in an error text or a clean exception, never a crash.
#include <cstddef>
#include <cstdint>

#include "boletos/gbTituloJson.h"
#include "platform/core/Exceptions.h"

inline int fuzzTituloJson(const std::uint8_t* data, std::size_t size)
{
    const QByteArray entrada(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& linha : entrada.split('\n')) {
        boletos::TgbTitulo titulo;
        QString erro;
        if (!boletos::TituloDeJson(linha, titulo, erro))
            continue;
        try {
            const auto barras = titulo.CodigoBarra();
            (void)barras->LinhaDigitavel();
            (void)barras->PadraoBarras();
        } catch (const core::Exception&) {
        }
    }
    return 0;
}
