// NORIX.CONVERTE_NUMERO_EM_HORAS(number): a time of day kept as a fraction of a day, as the text
// "HH:MM" (0.375 is "09:00"). NULL stays NULL; whole days beyond the first count as hours.
#include "server/Routines.h"

#include <cmath>

namespace server::packages {

void register_norix_converte_numero_em_horas(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.CONVERTE_NUMERO_EM_HORAS"),
                  {{QStringLiteral("P_NUMERO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      const QVariant numero = call.arg(0);
                      if (numero.isNull() || !numero.isValid())
                          return QVariant();
                      const long long minutos = std::llround(std::fabs(numero.toDouble()) * 24 * 60);
                      return QVariant(QStringLiteral("%1:%2")
                                          .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                                          .arg(minutos % 60, 2, 10, QLatin1Char('0')));
                  }});
}

} // namespace server::packages
