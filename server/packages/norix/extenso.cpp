// NORIX.EXTENSO(number): an amount of money in Portuguese words (core/extenso); NULL stays NULL.
#include "core/extenso/Extenso.h"
#include "server/Routines.h"

namespace server::packages {

void register_norix_extenso(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.EXTENSO"),
                  {{QStringLiteral("P_VALOR"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      const QVariant valor = call.arg(0);
                      if (valor.isNull() || !valor.isValid())
                          return QVariant();
                      return QVariant(Extenso::valor(valor.toDouble()));
                  }});
}

} // namespace server::packages
