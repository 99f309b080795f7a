// NORIX.SET_NLS_PARAMETERS: the system's national-language settings for the session (Brazilian
// dates and numbers), whatever the session had before.
#include "server/Routines.h"

namespace server::packages {

void register_norix_set_nls_parameters(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.SET_NLS_PARAMETERS"), {}, std::nullopt, [](RoutineCall& call) {
                      call.session.nls() = NlsSettings{};
                      return QVariant();
                  }});
}

} // namespace server::packages
