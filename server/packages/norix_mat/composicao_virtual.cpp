// NORIX_MAT.COMPOSICAO_VIRTUAL: 1 when a material is sold as a composition of other products (a
// product of that material has composition children), else 0.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_composicao_virtual(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.COMPOSICAO_VIRTUAL"),
                  {{QStringLiteral("P_CODIGO_MATERIAL"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(
                          QStringLiteral("SELECT DECODE(COUNT(*), 0, 0, 1) FROM NORIX_VEN.PRODUTO P, NORIX_VEN.COMPOSICAO C "
                                         " WHERE P.CODIGO_MATERIAL = :MATERIAL "
                                         "   AND C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
