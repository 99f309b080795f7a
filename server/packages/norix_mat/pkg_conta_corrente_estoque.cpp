// NORIX_MAT.PKG_CONTA_CORRENTE_ESTOQUE.VALOR_UNITARIO_CONVERTIDO(material, value per stock unit, unit):
// the value of one unit `unit` of the material. A conversion unit holds FATOR_CONVERSAO stock
// units; the material's own unit, or a unit it does not know, holds one.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_pkg_conta_corrente_estoque(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_CONTA_CORRENTE_ESTOQUE.VALOR_UNITARIO_CONVERTIDO"),
                  {{QStringLiteral("P_CODIGO_MATERIAL"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_VALOR_UNITARIO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_UNIDADE"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      const QVariant valor = call.arg(1);
                      if (!valor.isValid() || valor.isNull())
                          return {};
                      const QVariant fator = call.session.selectValue(QStringLiteral(
                          "SELECT NVL(MAX(FATOR_CONVERSAO), 1) FROM NORIX_MAT.CONVERSAO_UNIDADE"
                          " WHERE CODIGO_MATERIAL = :1 AND UNIDADE_MEDIDA_CONVERSAO = :2"),
                          {call.arg(0), call.arg(2)});
                      return valor.toDouble() * fator.toDouble();
                  }});
}

} // namespace server::packages
