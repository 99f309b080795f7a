// NORIX_MAT.PKG_LOTE_VALIDADE.SALDO_LOTE(lot, company): the lot's stock in the company
// (NORIX_MAT.SALDO_LOTE_VALIDADE) less what returns whose invoice was issued took from it.
#include "server/Routines.h"

namespace server::packages {

// Registers one database function that answers with a single number from one query, so nothing is
// locked or changed by asking. Both halves of the subtraction fall back to 0, so a lot without
// stock rows or without returns still gets a number, and nothing keeps the result from going below
// 0.
void register_norix_mat_pkg_lote_validade(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_LOTE_VALIDADE.SALDO_LOTE"),
                  {{QStringLiteral("P_ID_LOTE_VALIDADE"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      // Stock 10 with 3 returned gives 7; no stock rows with 3 returned gives -3.
                      // Values are matched to the placeholders in order of appearance, so the lot
                      // is passed twice, for LOTE and for LOTE2.
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NVL((SELECT SUM(S.SALDO) FROM NORIX_MAT.SALDO_LOTE_VALIDADE S"
                          "             WHERE S.ID_LOTE_VALIDADE = :LOTE AND S.CODIGO_EMPRESA = :EMPRESA), 0)"
                          "     - NVL((SELECT SUM(L.QUANTIDADE) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE L,"
                          "                   NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E,"
                          "                   NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N"
                          "             WHERE L.ID_LOTE_VALIDADE = :LOTE2"
                          "               AND I.ID_ITEM_NOTA_DEVOLUCAO = L.ID_ITEM_NOTA_DEVOLUCAO"
                          "               AND E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO"
                          "               AND D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO"
                          "               AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"
                          "               AND N.SITUACAO = 'I'), 0) FROM DUAL"),
                          {call.arg(0), call.arg(1), call.arg(0)});
                  }});
}

} // namespace server::packages
