// NORIX_FIN.VALOR_TITULO_LUCRO_PERDA(title, date): a receivable title's value at the exchange rate of
// its gain/loss index on that date (NORIX_FIN.VALOR_INDICE, 1 without a quotation), with the gain
// or loss already recorded added.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_valor_titulo_lucro_perda(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.VALOR_TITULO_LUCRO_PERDA"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT ROUND(NVL(T.VALOR, 0) * NVL(NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE_LUCRO_PERDA, "
                          "NVL(:D, SYSDATE)), 1) + NVL(T.VALOR_LUCRO_PERDA, 0), 2) FROM NORIX_FIN.TITULO_RECEBER T "
                          "WHERE T.SEQUENCIAL_TITULO_RECEBER = :T"), {call.arg(1), call.arg(0)});
                  }});
}

} // namespace server::packages
