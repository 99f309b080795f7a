// NORIX_FIS.PKG_BEM.CANCELARBAIXABEM(id): undoes the write-off of a fixed asset.
#include "server/Routines.h"

namespace server::packages {

// Registered with no return type, so callers run it as a procedure.
void register_norix_fis_pkg_bem(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIS.PKG_BEM.CANCELARBAIXABEM"),
                  {{QStringLiteral("P_ID_BEM"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Only DATA_BAIXA is cleared; the asset's other columns stay as they are. An
                      // id that matches no asset updates no row and raises nothing here.
                      call.session.execute(QStringLiteral("UPDATE NORIX_FIS.BEM SET DATA_BAIXA = NULL WHERE ID_BEM = :1"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
