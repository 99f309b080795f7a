// NORIX_FRO.DESCRICAO_EQUIPAMENTO(code): the equipment's description and plate, NULL for no such
// equipment.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fro_descricao_equipamento(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FRO.DESCRICAO_EQUIPAMENTO"),
                  {{QStringLiteral("P_CODIGO_EQUIPAMENTO"), BindDirection::In, OracleType::Number, true, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      // Lists call it on every row, most of whose bills name no vehicle.
                      if (call.arg(0).isNull())
                          return {};
                      return call.session.selectValue(QStringLiteral(
                          "SELECT TRIM(DESCRICAO || ' ' || NUMERO_PLACA) FROM NORIX_FRO.EQUIPAMENTO "
                          " WHERE CODIGO_EQUIPAMENTO = :1"), {call.arg(0)});
                  }});
}

} // namespace server::packages
