#pragma once
// A payable title's cost rows written in proportion to weights (an invoice's apportioned values,
// a table's percentages): each row its share of `total`, rounded to the cent, and the cents left
// by rounding on the last row, so that the rows add up to `total`.
#include "server/Session.h"

#include <cmath>
#include <vector>

namespace server::packages {

struct CustoProporcional {
    QVariant empenho, objeto;
    double peso = 0;
};

inline void insereCustosProporcionais(Session& s, const QVariant& titulo, const std::vector<CustoProporcional>& linhas,
                                      double total, const QVariant& origem)
{
    double pesos = 0;
    for (const CustoProporcional& l : linhas)
        pesos += l.peso;
    if (linhas.empty() || pesos == 0)
        return;
    auto insere = s.prepare(QStringLiteral(R"(INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,
  CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM)
VALUES (NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :TITULO, :EMPENHO, :OBJETO, :VALOR, :ORIGEM))"));
    double distribuido = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const double parte = i + 1 == linhas.size() ? std::round((total - distribuido) * 100) / 100
                                                    : std::round(total * linhas[i].peso / pesos * 100) / 100;
        distribuido += parte;
        insere->bind(QStringLiteral("TITULO"), titulo);
        insere->bind(QStringLiteral("EMPENHO"), linhas[i].empenho);
        insere->bind(QStringLiteral("OBJETO"), linhas[i].objeto);
        insere->bind(QStringLiteral("VALOR"), parte);
        insere->bind(QStringLiteral("ORIGEM"), origem);
        insere->execute();
    }
}

} // namespace server::packages
