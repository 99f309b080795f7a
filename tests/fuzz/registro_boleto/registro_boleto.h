#pragma once
// One answer of the boleto-registration service, read as a registration, a situation list and a
// print protocol: an answer the reader cannot take ends in a clean exception, never a crash.
#include <cstddef>
#include <cstdint>

#include "boletos/U_PlugBoleto.h"
#include "core/Exceptions.h"

inline int fuzzRegistroBoleto(const std::uint8_t* data, std::size_t size)
{
    const QByteArray resposta(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const boletos::RespostaInclusao r = boletos::LeRespostaInclusao(resposta);
        (void)r.erros.size();
    } catch (const core::Exception&) {
    }
    try {
        for (const boletos::SituacaoBoleto& s : boletos::LeRespostaSituacao(resposta))
            (void)s.situacao.size();
    } catch (const core::Exception&) {
    }
    try {
        (void)boletos::LeProtocolo(resposta);
    } catch (const core::Exception&) {
    }
    return 0;
}
