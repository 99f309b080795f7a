// NORIX_MAT.SITUACAO_FORNECEDOR(supplier): the supplier's standing with purchasing: 'B' while it is
// blocked (BLOQUEADO = 1), else its SITUACAO ('A' active, 'I' inactive); null for an unknown code.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_situacao_fornecedor(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.SITUACAO_FORNECEDOR"),
                  {{QStringLiteral("P_CODIGO_FORNECEDOR"), BindDirection::In, OracleType::Number}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT DECODE(NVL(BLOQUEADO, 0), 1, 'B', SITUACAO) FROM NORIX_MAT.FORNECEDOR "
                          "WHERE CODIGO_FORNECEDOR = :FORNECEDOR"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
