#pragma once
// One answer of the outside traceability library: read as Windows-1252, never a crash; it is a
// failure exactly when it says nothing or holds "falha" in any letter case.
#include "freight/monitoring/RespostaSafeTrace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline int fuzzSafeTraceAnswer(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto r = U_IntegracaoSafeTrace::LeRespostaSafeTrace(bytes);
    const bool falha = bytes.toUpper().contains("FALHA") || r.texto.trimmed().isEmpty();
    if (r.falha != falha)
        std::abort();
    // Every byte is one character: nothing of the answer is lost or made up.
    if (r.texto.size() != bytes.size())
        std::abort();
    return 0;
}
