#pragma once
// Feeds one answer of the document manager about a coupon to its readers. The first byte picks
// the delimiter, the mode word of the send and the kind, so one corpus covers each reading rule.
#include "edoc/pos/RetornoNFCe.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void nfceAnswer(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    static const char* const delimitadores[] = {"|", ";", "#", "||"};
    static const char* const modos[] = {"Normal", "FS-DA", "DPEC", "OFFLINE", "FSDA", "Contingencia Offline", "", "SVC"};
    const QString delimitador = QString::fromLatin1(delimitadores[data[0] % 4]);
    const QString modo = QString::fromLatin1(modos[(data[0] >> 2) % 8]);
    const TTipoEnvioNFCe tipo = (data[0] & 0x20) ? TTipoEnvioNFCe::TeNFE : TTipoEnvioNFCe::teNFCE;
    const QString retorno = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const edoc::TRetornoManager r =
        edoc::processarRetornoManagerNFCe(retorno, modo, tipo, 1, delimitador, [](const QString& s) { return s; });
    // The manager's words never survive as a coupon's situation.
    if (r.situacao == u"AUTORIZADA" || r.situacao == u"CANCELADA" || r.situacao == u"DENEGADA")
        __builtin_trap();
    if (edoc::extrairXMLCDATA(r.xmlDestinatario).size() > r.xmlDestinatario.size())
        __builtin_trap();
}

} // namespace fuzz
