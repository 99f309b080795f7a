// NORIX_FIN.DATA_LIQUIDACAO(receivable title): the day the title was settled in full, the date of
// its last settlement once nothing is open on it; null while something is still owed or when it
// was never settled.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_data_liquidacao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.DATA_LIQUIDACAO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  OracleType::Date,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT MAX(L.DATA) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L "
                          " WHERE L.SEQUENCIAL_TITULO_RECEBER = :TITULO "
                          "   AND NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:TITULO) = 0"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
