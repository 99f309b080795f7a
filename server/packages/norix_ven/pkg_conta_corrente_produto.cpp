// NORIX_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(product, quantity): a quantity in the
// product's unit brought to the material's stock unit by the product's box conversion ('E' divides
// by the box quantity, any other method multiplies); a product without a box quantity keeps it.
#include "server/Routines.h"

namespace server::packages {

void register_norix_ven_pkg_conta_corrente_produto(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA"),
                  {{QStringLiteral("P_SEQUENCIAL_PRODUTO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_QUANTIDADE"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      if (!call.arg(1).isValid() || call.arg(1).isNull())
                          return {};
                      return call.session.selectValue(
                          QStringLiteral("SELECT NVL(MAX(DECODE(P.METODO_CONVERSAO_UNIDADE, 'E', :Q1 / NULLIF(P.QUANTIDADE_CAIXA, 0),"
                                         " :Q2 * NVL(P.QUANTIDADE_CAIXA, 1))), :Q3)"
                                         "  FROM NORIX_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = :PRODUTO"),
                          {call.arg(1), call.arg(1), call.arg(1), call.arg(0)});
                  }});
}

} // namespace server::packages
