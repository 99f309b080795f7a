#pragma once
// One input of the CNAB return reader: the bytes of a return file. A file the reader cannot read
// must end in a clean exception of the system, never in a crash.
#include <cstddef>
#include <cstdint>

#include "boletos/gbCobranca.h"
#include "platform/core/Exceptions.h"

inline int fuzzRetornoCnab(const std::uint8_t* data, std::size_t size)
{
    const QStringList linhas = boletos::LinhasDoArquivo(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    boletos::TgbCobranca cobranca;
    try {
        if (cobranca.LerRetorno(linhas))
            (void)cobranca.GerarRelatorio();
    } catch (const core::Exception&) {
    }
    return 0;
}
