// NORIX_VEN.PKG_ITEM_PEDIDO_LOTE: the shipped boxes of order items. ATUALIZA_ITEM_PEDIDO brings an
// item's shipped quantity, weight and quantity to invoice in line with its boxes;
// ATUALIZA_CONSIST_ITEM_RECEPCAO moves a box's reception-consistency rows to the order the box is on;
// VOLUMES names an order item's boxes of one material (their numbers, in order, comma-separated;
// a box without a product of its own counts for the item's material), null when it has none.
#include "server/Routines.h"

namespace server::packages {

// Keeps what is derived from the boxes of an order item in line with ITEM_PEDIDO_LOTE, the table
// all three routines read and none of them writes. The two updating routines recompute from the
// rows as they stand, so they are to be called after the boxes have changed and may be repeated
// without harm to the figures. The third only reads.
void register_norix_ven_pkg_item_pedido_lote(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO"),
                  {{QStringLiteral("P_SEQUENCIAL_ITEM_PEDIDO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Every figure is a fresh sum, not an increment: boxes of 10 and 12.5 give
                      // 22.5 both as shipped and as to invoice, replacing whatever quantity to
                      // invoice was there. Once the last box is gone, NVL brings the sums to 0
                      // instead of null, and EXPEDIDO, which only tells whether any box exists,
                      // returns to 0.
                      call.session.execute(QStringLiteral(
                          "UPDATE NORIX_VEN.ITEM_PEDIDO I "
                          "   SET QUANTIDADE_EXPEDIDO = (SELECT NVL(SUM(L.QUANTIDADE), 0) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L "
                          "                               WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO), "
                          "       QUANTIDADE_PESO = (SELECT NVL(SUM(L.PESO), 0) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L "
                          "                           WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO), "
                          "       QUANTIDADE_FATURAR = (SELECT NVL(SUM(L.QUANTIDADE), 0) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L "
                          "                              WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO), "
                          "       EXPEDIDO = (SELECT DECODE(COUNT(*), 0, 0, 1) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L "
                          "                    WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) "
                          " WHERE I.SEQUENCIAL_ITEM_PEDIDO = :ITEM"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO"),
                  {{QStringLiteral("P_ID_ITEM_PEDIDO_LOTE"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // The order is looked up through the box's current item, so this belongs
                      // after the box has been moved. The box must still exist: with its row gone
                      // the subquery finds nothing and the order on the consistency rows becomes
                      // null.
                      call.session.execute(QStringLiteral(
                          "UPDATE NORIX_VEN.CONSISTENCIA_ITEM_RECEPCAO C "
                          "   SET SEQUENCIAL_PEDIDO = (SELECT I.SEQUENCIAL_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, "
                          "                                   NORIX_VEN.ITEM_PEDIDO I "
                          "                             WHERE L.ID_ITEM_PEDIDO_LOTE = C.ID_ITEM_PEDIDO_LOTE "
                          "                               AND I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO) "
                          " WHERE C.ID_ITEM_PEDIDO_LOTE = :LOTE"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX_VEN.PKG_ITEM_PEDIDO_LOTE.VOLUMES"),
                  {{QStringLiteral("P_SEQUENCIAL_ITEM_PEDIDO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_MATERIAL"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      // The left join keeps boxes that have no product, which an inner join would
                      // lose; they are named whatever material is passed. With box 3 of the
                      // material, box 5 of another and box 7 without a product, the result is "3,
                      // 7". LISTAGG over no rows gives null.
                      return call.session.selectValue(
                          QStringLiteral("SELECT LISTAGG(L.NUMERO_CAIXA, ', ') WITHIN GROUP (ORDER BY L.NUMERO_CAIXA) "
                                         "  FROM NORIX_VEN.ITEM_PEDIDO_LOTE L "
                                         "  LEFT JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
                                         " WHERE L.SEQUENCIAL_ITEM_PEDIDO = :ITEM "
                                         "   AND (L.SEQUENCIAL_PRODUTO IS NULL OR P.CODIGO_MATERIAL = :MATERIAL)"),
                          {call.arg(0), call.arg(1)});
                  }});
}

} // namespace server::packages
