// NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(account): 1 when the account is a summary one, that is
// another account's number continues its own ("1.1" above "1.1.02"); 0 for an analytic account,
// the only kind titles may be posted to.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fis_pkg_conta_contabil(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"),
                  {{QStringLiteral("P_CODIGO_CONTA_CONTABIL"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      const QVariant filho = call.session.selectValue(
                          QStringLiteral("SELECT 1 FROM NORIX_FIS.CONTA_CONTABIL PAI, NORIX_FIS.CONTA_CONTABIL FILHO "
                                         " WHERE PAI.CODIGO_CONTA_CONTABIL = :CONTA "
                                         "   AND SUBSTR(FILHO.CONTA, 1, LENGTH(PAI.CONTA) + 1) = PAI.CONTA || '.'"),
                          {call.arg(0)});
                      return QVariant(filho.isValid() && !filho.isNull() ? 1 : 0);
                  }});
}

} // namespace server::packages
