// NORIX_FIN.DESCRICAO_REPRESENTANTE(agent): the agent's name, null when there is no such agent.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

// Registers a lookup of one agent's RAZAO_SOCIAL by code, run against the session's database at
// each call.
void register_norix_fin_descricao_representante(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.DESCRICAO_REPRESENTANTE"),
                  {{QStringLiteral("P_CODIGO_REPRESENTANTE"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      // In SQL a comparison with NULL is never true, so a null code could match no
                      // row; answering null here spares the query.
                      if (call.arg(0).isNull())
                          return {};
                      return call.session.selectValue(QStringLiteral("SELECT RAZAO_SOCIAL FROM NORIX_FIN.REPRESENTANTE "
                                                                     "WHERE CODIGO_REPRESENTANTE = :R"),
                                                      {call.arg(0)});
                  }});
}

} // namespace server::packages
