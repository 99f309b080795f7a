// NORIX_MAT.PKG_ITEM_NOTA_SERVICO: SOMA_IPI_BASE_CALCULO_ICMS answers 1 when the IPI amount joins the
// ICMS base for the order category, customer and product (a matching row of NORIX_MAT.IPI_BASE_ICMS
// with SOMA_IPI 1), else 0. RATEIO_VALOR_FRETE(invoice) spreads the invoice's freight over its items
// in proportion to their totals, and RATEIO_VALOR_DESCONTO(invoice) the sum of its discount lines
// (NORIX_MAT.NOTA_SAIDA_DESCONTO.VALOR) likewise into VALOR_DESCONTO_RATEADO: the cents left by the
// rounding go to the last item (nothing to spread, or items that add up to nothing, leave every
// share at 0).
#include "server/Routines.h"
#include "server/Session.h"

#include <vector>

namespace server::packages {

namespace {

double valorOuZero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Writes `valor` spread over the invoice's items into `coluna` (a name of this file, never input).
void rateia(Session& s, const QVariant& nota, double valor, const QString& coluna)
{
    std::vector<std::pair<QVariant, double>> itens;
    auto cursor = s.prepare(QStringLiteral("SELECT SEQUENCIAL_ITEM_NOTA_SERVICO, NVL(VALOR_TOTAL, 0) "
                                           "FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ "
                                           "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO"));
    cursor->bind(QStringLiteral("SEQ"), nota);
    cursor->execute();
    double total = 0;
    while (cursor->next()) {
        itens.emplace_back(cursor->value(0), valorOuZero(cursor->value(1)));
        total += itens.back().second;
    }
    qint64 restante = total > 0 ? qRound64(valor * 100) : 0;   // in cents
    const QString atualiza = QStringLiteral("UPDATE NORIX_MAT.ITEM_NOTA_SERVICO SET %1 = :VALOR "
                                            "WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM").arg(coluna);
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const qint64 parte = i + 1 == itens.size() ? restante : qRound64(valor * 100 * itens[i].second / total);
        const qint64 cota = total > 0 ? parte : 0;
        restante -= cota;
        s.execute(atualiza, {double(cota) / 100, itens[i].first});
    }
}

QVariant rateioValorFrete(RoutineCall& call)
{
    const QVariant nota = call.arg(0);
    rateia(call.session, nota,
           valorOuZero(call.session.selectValue(QStringLiteral(
               "SELECT NVL(FRETE, 0) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota})),
           QStringLiteral("VALOR_FRETE"));
    return {};
}

QVariant rateioValorDesconto(RoutineCall& call)
{
    const QVariant nota = call.arg(0);
    rateia(call.session, nota,
           valorOuZero(call.session.selectValue(QStringLiteral(
               "SELECT NVL(SUM(VALOR), 0) FROM NORIX_MAT.NOTA_SAIDA_DESCONTO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota})),
           QStringLiteral("VALOR_DESCONTO_RATEADO"));
    return {};
}

} // namespace

void register_norix_mat_pkg_item_nota_servico(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_FRETE"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number}},
                  std::nullopt, rateioValorFrete});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_DESCONTO"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number}},
                  std::nullopt, rateioValorDesconto});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.SOMA_IPI_BASE_CALCULO_ICMS"),
                  {{QStringLiteral("P_SEQUENCIAL_CATEGORIA_PEDIDO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_CLIENTE"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_PRODUTO"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(
                          QStringLiteral("SELECT NVL(MAX(SOMA_IPI), 0) FROM NORIX_MAT.IPI_BASE_ICMS "
                                         " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA "
                                         "   AND (CODIGO_CLIENTE IS NULL OR CODIGO_CLIENTE = :CLIENTE) "
                                         "   AND (SEQUENCIAL_PRODUTO IS NULL OR SEQUENCIAL_PRODUTO = :PRODUTO)"),
                          {call.arg(0), call.arg(1), call.arg(2)});
                  }});
}

} // namespace server::packages
