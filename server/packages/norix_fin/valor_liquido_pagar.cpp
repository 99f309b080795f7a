// NORIX_FIN.VALOR_LIQUIDO_PAGAR(title): the net value of a payable title: what its payments (direct
// and through invoice settlements) paid net, once it has any; before that its value less the
// abatement. NULL for an unknown title.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_valor_liquido_pagar(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.VALOR_LIQUIDO_PAGAR"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      return call.session.selectValue(QStringLiteral(R"(
SELECT CASE WHEN P.QTDE > 0 THEN P.LIQUIDO ELSE NVL(T.VALOR, 0) - NVL(T.ABATIMENTO, 0) END
  FROM NORIX_FIN.TITULO_PAGAR T,
       (SELECT COUNT(*) QTDE, NVL(SUM(X.VALOR_LIQUIDO), 0) LIQUIDO FROM (
          SELECT VALOR_LIQUIDO FROM NORIX_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO
          UNION ALL
          SELECT VALOR_LIQUIDO FROM NORIX_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO) X) P
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO)"),
                                                      {call.arg(0)});
                  }});
}

} // namespace server::packages
