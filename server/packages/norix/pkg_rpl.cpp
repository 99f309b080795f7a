// NORIX.PKG_RPL: the replication mode of a session. While it is on, writes of this session are not
// replicated back to the other database; it is kept per session as the package's state.
#include "server/Routines.h"

namespace server::packages {

void register_norix_pkg_rpl(Routines& routines)
{
    for (auto [name, on] : {std::pair{"ENABLE_REPLICATION_MODE", true}, {"DISABLE_REPLICATION_MODE", false}}) {
        const bool ligado = on;
        routines.add({QStringLiteral("NORIX.PKG_RPL.") + QLatin1String(name), {}, std::nullopt,
                      [ligado](RoutineCall& call) {
                          call.session.setPackageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE"), ligado);
                          return QVariant();
                      }});
    }
}

} // namespace server::packages
