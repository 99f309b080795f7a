// NORIX.FORMATA_CPF(number): a CPF (11 digits) as 999.999.999-99; anything else comes back as it was.
#include "server/Routines.h"

namespace server::packages {

// Registers a text function that trims its argument, tests it for exactly 11 digits and only then
// cuts it up, so the fixed positions of the cuts fit.
void register_norix_formata_cpf(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.FORMATA_CPF"),
                  {{QStringLiteral("P_NUMERO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(0).isNull())
                          return {};
                      const QString n = call.arg(0).toString().trimmed();
                      // Starting from the length refuses an empty text too, for which the loop has
                      // no turn.
                      bool digitos = n.size() == 11;
                      for (QChar c : n)
                          digitos = digitos && c.isDigit();
                      if (!digitos)
                          return n;
                      // 12345678901 gives 123.456.789-01.
                      return n.left(3) + '.' + n.mid(3, 3) + '.' + n.mid(6, 3) + '-' + n.right(2);
                  }});
}

} // namespace server::packages
