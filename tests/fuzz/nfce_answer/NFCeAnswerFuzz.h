#pragma once
// Feeds one answer of the document manager about a coupon to its readers. The first byte picks
// the delimiter, the mode word of the send and the kind, so one corpus covers each reading rule;
// the same text goes to the service-status readers and, as the SAT instance's, to its readers.
#include "edoc/pos/RetornoNFCe.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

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

    // A mode word outside the table keeps the mode the caller had.
    TStatusNFCe antes;
    antes.Modo = 42;
    for (const TStatusNFCe& st : {edoc::lerStatusNFCe(retorno, antes), edoc::lerStatusNFeParametros(retorno, antes)})
        if ((st.Modo < 0 || st.Modo > 5) && st.Modo != 42)
            __builtin_trap();
        else if (st.Ambiente.size() > retorno.size() || st.SitSefaz.size() > retorno.size())
            __builtin_trap();

    for (auto ler : {&edoc::lerEnvioSAT, &edoc::lerCancelamentoSAT, &edoc::lerConsultaSAT}) {
        try {
            const edoc::RespostaSAT s = ler(retorno, delimitador);
            if (s.chave.size() > retorno.size() || s.descricao.size() > retorno.size())
                __builtin_trap();
        } catch (const std::exception&) {
            // refused with its message: an error answer, or the wrong delimiter
        }
    }
}

} // namespace fuzz
