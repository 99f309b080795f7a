#pragma once
// The rules of a re-invoicing order that both the entry window's exit checks and the order record's
// checks before a post ask, on the client and agent codes (never on their entity codes).
#include "customer_returns/ConsultaSimples.h"

namespace devolucao_venda {

// The client's latest block row says "B".
inline bool ClienteBloqueado(const QVariant& cliente)
{
    return Valor(QStringLiteral("SELECT TIPO FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H WHERE H.CODIGO_CLIENTE = :cliente "
                                "   AND H.DATA = (SELECT MAX(X.DATA) FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE X "
                                "                  WHERE X.CODIGO_CLIENTE = :cliente)"),
                 {{"cliente", cliente}})
               .toString()
           == QLatin1String("B");
}

inline bool ClienteDoRepresentante(const QVariant& cliente, const QVariant& agente)
{
    return Existe(QStringLiteral("SELECT 1 FROM NORIX_FIN.CLIENTE_REPRESENTANTE WHERE CODIGO_CLIENTE = :cliente "
                                 "   AND CODIGO_REPRESENTANTE = :agente"),
                  {{"cliente", cliente}, {"agente", agente}});
}

// The categories an order may take by the company's category filter (0 the agent's, 1 the
// client's, 2 and 3 either): a sub-query with the parameters :agente and/or :cliente; empty for
// any other filter value.
inline QString CategoriasPermitidas(int filtro)
{
    const QString doAgente = QStringLiteral(
        "SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM NORIX_VEN.CATEGORIA_PEDIDO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :agente");
    const QString doCliente = QStringLiteral(
        "SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM NORIX_VEN.CATEGORIA_PEDIDO_CLIENTE WHERE CODIGO_CLIENTE = :cliente");
    switch (filtro) {
    case 0: return doAgente;
    case 1: return doCliente;
    case 2:
    case 3: return doAgente + QStringLiteral(" UNION ") + doCliente;
    default: return {};
    }
}

// Binds the agent and client of a query on CategoriasPermitidas, whichever of them it names.
inline void LigaCategorias(db::TQuery& q, const QVariant& agente, const QVariant& cliente)
{
    if (db::TParam* p = q.Params().FindParam(QStringLiteral("agente")))
        p->SetAsFloat(agente.toDouble());
    if (db::TParam* p = q.Params().FindParam(QStringLiteral("cliente")))
        p->SetAsFloat(cliente.toDouble());
}

// The billing species of the client's own list (porCliente) or of the agent's.
inline bool EspecieAutorizada(bool porCliente, const QVariant& cliente, const QVariant& agente, const QVariant& especie)
{
    return porCliente ? Existe(QStringLiteral("SELECT 1 FROM NORIX_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :cliente "
                                              "   AND ID_ESPECIE_COBRANCA = :especie"),
                               {{"cliente", cliente}, {"especie", especie}})
                      : Existe(QStringLiteral("SELECT 1 FROM NORIX_FIN.ESPECIE_COBRANCA_REPRES "
                                              " WHERE CODIGO_REPRESENTANTE = :agente AND ID_ESPECIE_COBRANCA = :especie"),
                               {{"agente", agente}, {"especie", especie}});
}

} // namespace devolucao_venda
