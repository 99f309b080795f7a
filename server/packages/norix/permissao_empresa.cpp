// NORIX.PERMISSAO_EMPRESA(company): 1 when the session's user may work with the company. The
// companies of a user are the rows of NORIX.USUARIO_EMPRESA; a user without rows sees them all.
#include "server/Routines.h"

namespace server::packages {

void register_norix_permissao_empresa(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.PERMISSAO_EMPRESA"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      const QVariant allowed = call.session.selectValue(QStringLiteral(
                          "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM NORIX.USUARIO_EMPRESA WHERE USUARIO = :USUARIO) "
                          "OR EXISTS (SELECT 1 FROM NORIX.USUARIO_EMPRESA WHERE USUARIO = :USUARIO "
                          "AND CODIGO_EMPRESA = :EMPRESA) THEN 1 ELSE 0 END FROM DUAL"),
                          {call.session.user(), call.arg(0)});
                      return QVariant(allowed.toInt());
                  }});
}

} // namespace server::packages
