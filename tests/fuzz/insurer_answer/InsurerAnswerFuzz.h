#pragma once
// Feeds one answer of the insurer's endorsement service to its reader: it is read or refused with
// core::Exception, never more.
#include "edoc/cte/AverbacaoSeguro.h"
#include "core/Exceptions.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void insurerAnswer(const uint8_t* data, size_t size)
{
    const QString retorno = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const edoc::TXMLAverbacao r = edoc::LeRetornoAverbacao(retorno);
        if (r.XML != retorno)
            __builtin_trap();
    } catch (const core::Exception&) {
    }
}

} // namespace fuzz
