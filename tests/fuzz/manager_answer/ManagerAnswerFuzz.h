#pragma once
// Feeds one answer of the document manager to every reader of such answers. The first byte picks
// the delimiter and the document tab, so one corpus covers the reading rules of each.
#include "edoc/manager/ManagerAPI.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void managerAnswer(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    static const char* const delimitadores[] = { "|", ";", "#", "||" };
    const QString delimitador = QString::fromLatin1(delimitadores[data[0] % 4]);
    const auto aba = static_cast<edoc::AbaDocumento>((data[0] >> 2) % 5);
    const QString retorno = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        edoc::validaException(retorno, delimitador);
    } catch (const edoc::EManagerError& e) {
        if (e.message().isEmpty())   // an error answer always says something
            __builtin_trap();
    }
    const edoc::TRetornoManager r =
        edoc::lerRetornoManager(retorno, 1, delimitador, aba, [](const QString& s) { return s; });
    edoc::TRetornoManager ajustado = r;
    for (const char* modo : { "FS-DA", "CONTINGENCIA", "DPEC", "EPEC", "Normal" })
        edoc::ajustaContingencia(ajustado, QLatin1String(modo), edoc::aceitoEmContingencia(QLatin1String(modo), retorno));
    edoc::lerStatusServicoMDFe(retorno);
    edoc::chaveRespostaEnvioMDFe(retorno, delimitador);
    edoc::lerRetornoNFSe(retorno, delimitador);
    const edoc::RpsNaResposta rps = edoc::rpsJaExistente(retorno);
    if (rps.numero.size() > retorno.size() || rps.serie.size() > retorno.size())
        __builtin_trap();
    // The mode word as the service-status answer gives it, as the manager window reads it.
    edoc::itemDoModo(edoc::lerStatusServico(retorno).modo);
    if (edoc::avisoCertificadoVencido(retorno).size() > 52)
        __builtin_trap();
    edoc::trechoXmlProcessado(retorno, aba == edoc::AbaDocumento::CTe);
}

} // namespace fuzz
