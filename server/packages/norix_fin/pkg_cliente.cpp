// NORIX_FIN.PKG_CLIENTE: customers. PEDIDOS_PENDENTES is the value of a client's open orders at a
// company, the given order left out: each item's quantity times its unit price, by the weight of the
// units for items sold by the unit.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_pkg_cliente(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES"),
                  {{QStringLiteral("P_CODIGO_CLIENTE"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NVL(SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * PR.PESO_LIQUIDO * I.VALOR_UNITARIO, "
                          "                      I.QUANTIDADE * I.VALOR_UNITARIO)), 0) "
                          "  FROM NORIX_VEN.PEDIDO P, NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO PR "
                          " WHERE P.CODIGO_CLIENTE = :CLIENTE AND P.CODIGO_EMPRESA = :EMPRESA AND P.SITUACAO = 'A' "
                          "   AND P.SEQUENCIAL_PEDIDO <> NVL(:PEDIDO, -1) AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
                          "   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
                          {call.arg(0), call.arg(1), call.arg(2)});
                  }});
}

} // namespace server::packages
