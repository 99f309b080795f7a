// NORIX_VEN.PKG_PEDIDO.CANCELAR_NOTA_SAIDA(order, invoice, reprint): cancels a printed invoice of
// an order: situation 'C' with the date and the database user, its receivable titles that nothing
// was received on are deleted with their relation rows, and a reprint request (1) is kept on the
// order for a new invoice. An invoice of another order, one already cancelled or one not yet
// printed is refused.
#include "server/Routines.h"

namespace server::packages {

void register_norix_ven_pkg_pedido(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.PKG_PEDIDO.CANCELAR_NOTA_SAIDA"),
                  {{QStringLiteral("SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("REIMPRIMIR_NOTA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      const QVariant pedido = call.arg(0);
                      const QVariant nota = call.arg(1);
                      const QVariant situacao = s.selectValue(QStringLiteral(
                          "SELECT NVL(SITUACAO, 'G') FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA "
                          "AND NVL(SEQUENCIAL_PEDIDO, 0) = NVL(:PEDIDO, 0)"),
                                                              {nota, pedido});
                      if (!situacao.isValid() || situacao.isNull())
                          raiseApplicationError(-20041, QStringLiteral("Nota fiscal não pertence ao pedido."));
                      if (situacao.toString() == QLatin1String("C"))
                          raiseApplicationError(-20042, QStringLiteral("Nota fiscal já cancelada."));
                      if (situacao.toString() != QLatin1String("I"))
                          raiseApplicationError(-20043, QStringLiteral("Somente notas impressas podem ser canceladas."));
                      s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE, "
                                               "USUARIO_CANCELAMENTO = USER WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA"),
                                {nota});
                      s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                        WHERE R.SEQUENCIAL_NOTA_SAIDA = :NOTA)
   AND T.DATA_BAIXA IS NULL)"),
                                {nota});
                      s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
 WHERE R.SEQUENCIAL_NOTA_SAIDA = :NOTA
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER))"),
                                {nota});
                      if (call.arg(2).toInt() == 1)
                          s.execute(QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET REIMPRIMIR_NOTA = 1 WHERE SEQUENCIAL_PEDIDO = :PEDIDO"),
                                    {pedido});
                      return QVariant();
                  }});
}

} // namespace server::packages
