// NORIX_MAT.GERAR_NUMERO_NFE(company, kind): the next NF-e number of the company. NF-e numbers run
// in one sequence per company whatever the kind of note ("DE" a return of an incoming invoice), so
// the next one follows the highest outgoing invoice or return already numbered.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_gerar_numero_nfe(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.GERAR_NUMERO_NFE"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_TIPO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NVL(MAX(NUMERO), 0) + 1 FROM ("
                          " SELECT MAX(NOTA_SAIDA) NUMERO FROM NORIX_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = :EMPRESA"
                          " UNION ALL"
                          " SELECT MAX(D.NUMERO_NOTA_SAIDA) FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N"
                          " WHERE N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA AND N.CODIGO_EMPRESA = :EMPRESA)"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
