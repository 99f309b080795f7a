// NORIX.PKG_RPL: ENABLE_REPLICATION_MODE / DISABLE_REPLICATION_MODE mark the session's writes as
// replicated ones (triggers that would copy them elsewhere stay quiet); kept as session state.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_pkg_rpl(Routines& routines)
{
    for (const bool ativa : {true, false})
        routines.add({ativa ? QStringLiteral("NORIX.PKG_RPL.ENABLE_REPLICATION_MODE")
                            : QStringLiteral("NORIX.PKG_RPL.DISABLE_REPLICATION_MODE"),
                      {},
                      std::nullopt,
                      [ativa](RoutineCall& call) {
                          call.session.setPackageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE"), ativa);
                          return QVariant();
                      }});
}

} // namespace server::packages
