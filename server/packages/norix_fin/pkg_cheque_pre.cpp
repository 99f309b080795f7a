// NORIX_FIN.PKG_CHEQUE_PRE: a customer's post-dated cheques. VALOR_ABERTO is what a cheque still
// owes at a date (today when none is given): its value until it clears, nothing after.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_pkg_cheque_pre(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO"),
                  {{QStringLiteral("P_SEQUENCIAL_CHEQUE_PRE"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT CASE WHEN DATA_COMPENSACAO <= NVL(:DATA, SYSDATE) THEN 0 ELSE NVL(VALOR, 0) END "
                          "  FROM NORIX_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :CHEQUE"),
                          {call.arg(1), call.arg(0)});
                  }});
}

} // namespace server::packages
