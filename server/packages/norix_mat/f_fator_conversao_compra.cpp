// NORIX_MAT.F_FATOR_CONVERSAO_COMPRA(material, unit): how many stock units one purchase unit holds;
// 1 for the material's own unit or one without a conversion row.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_f_fator_conversao_compra(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.F_FATOR_CONVERSAO_COMPRA"),
                  {{QStringLiteral("P_CODIGO_MATERIAL"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_UNIDADE"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT NVL(MAX(FATOR_CONVERSAO), 1) FROM NORIX_MAT.CONVERSAO_UNIDADE"
                          " WHERE CODIGO_MATERIAL = :1 AND UNIDADE_MEDIDA_CONVERSAO = :2"),
                          {call.arg(0), call.arg(1)});
                  }});
}

} // namespace server::packages
