// NORIX_MAT.GERAR_NUMERO_CTE(company): the next CT-e number of the company, after the highest of
// its freight bills and of its CT-e.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_mat_gerar_numero_cte(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.GERAR_NUMERO_CTE"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NVL(MAX(NUMERO), 0) + 1 FROM ("
                          " SELECT MAX(NUMERO_CTRC) NUMERO FROM NORIX_PEC.FRETE_CTRC WHERE CODIGO_EMPRESA = :EMPRESA"
                          " UNION ALL"
                          " SELECT MAX(NUMERO_DOCUMENTO) FROM NORIX_FIS.CTE WHERE CODIGO_EMPRESA = :EMPRESA)"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
