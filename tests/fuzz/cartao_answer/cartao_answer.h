#pragma once
// One answer of the card operator, read as a payment link, a link's payments, an order number's
// payment, a capture's or void's status and a token: an answer the reader cannot take ends in a clean exception, never a crash.
#include <cstddef>
#include <cstdint>

#include "edoc/api/CieloRespostas.h"
#include "core/Exceptions.h"

inline int fuzzCartaoAnswer(const std::uint8_t* data, std::size_t size)
{
    const QByteArray resposta(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const edoc::cartao::PagamentoPedido p = edoc::cartao::LePagamentoPedido(resposta);
        (void)p.bandeira.size();
    } catch (const core::Exception&) {
    }
    try {
        (void)edoc::cartao::LeLink(resposta, core::TDateTime(46000.5)).url.size();
    } catch (const core::Exception&) {
    }
    try {
        (void)edoc::cartao::LePagamentosLink(resposta).orderNumber.size();
    } catch (const core::Exception&) {
    }
    try {
        (void)edoc::cartao::LeStatusOperacao(resposta);
    } catch (const core::Exception&) {
    }
    try {
        (void)edoc::cartao::LeToken(resposta).acesso.size();
    } catch (const core::Exception&) {
    }
    (void)edoc::cartao::StatusPagamento(QString::fromUtf8(resposta));
    (void)edoc::cartao::CampoJson(QString::fromUtf8(resposta), QStringLiteral("status")).size();
    return 0;
}
