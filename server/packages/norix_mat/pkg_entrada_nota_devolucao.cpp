// NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.EXCLUIR_PEDIDO_DEVOLUCAO(return): removes the return order
// (NORIX_VEN.PEDIDO with ID_NOTA_DEVOLUCAO) made for a purchase return, with its items.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_pkg_entrada_nota_devolucao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.EXCLUIR_PEDIDO_DEVOLUCAO"),
                  {{QStringLiteral("P_ID_NOTA_DEVOLUCAO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      call.session.execute(QStringLiteral(
                          "DELETE FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN "
                          "(SELECT SEQUENCIAL_PEDIDO FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID)"),
                          {call.arg(0)});
                      call.session.execute(QStringLiteral("DELETE FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
