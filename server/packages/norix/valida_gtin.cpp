// NORIX.VALIDA_GTIN(code): 1 when the code is a GTIN-8, -12, -13 or -14 whose check digit is right,
// else 0 (NULL too).
#include "server/Routines.h"

#include <algorithm>

namespace server::packages {

void register_norix_valida_gtin(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.VALIDA_GTIN"),
                  {{QStringLiteral("P_GTIN"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      const QString gtin = call.arg(0).toString().trimmed();
                      const qsizetype n = gtin.size();
                      if ((n != 8 && n != 12 && n != 13 && n != 14)
                          || !std::all_of(gtin.begin(), gtin.end(), [](QChar c) { return c.isDigit(); }))
                          return 0;
                      // Weights 3 and 1 alternate from the digit next to the check digit leftwards.
                      int soma = 0;
                      for (qsizetype i = n - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
                          soma += gtin[i].digitValue() * peso;
                      return (10 - soma % 10) % 10 == gtin[n - 1].digitValue() ? 1 : 0;
                  }});
}

} // namespace server::packages
