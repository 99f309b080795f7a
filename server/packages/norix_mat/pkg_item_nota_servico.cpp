// NORIX_MAT.PKG_ITEM_NOTA_SERVICO: SOMA_IPI_BASE_CALCULO_ICMS answers 1 when the IPI amount joins the
// ICMS base for the order category, customer and product (a matching row of NORIX_MAT.IPI_BASE_ICMS
// with SOMA_IPI 1), else 0.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_pkg_item_nota_servico(Routines& routines)
{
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
