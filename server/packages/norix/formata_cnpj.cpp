// NORIX.FORMATA_CNPJ(number): a CNPJ (14 digits) as 99.999.999/9999-99, a CPF (11 digits) as
// 999.999.999-99; anything else comes back as it was.
#include "server/Routines.h"

namespace server::packages {

void register_norix_formata_cnpj(Routines& routines)
{
    // The parameter is text rather than a number, so leading zeros survive and the length tests
    // can count them.
    routines.add({QStringLiteral("NORIX.FORMATA_CNPJ"),
                  {{QStringLiteral("P_NUMERO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(0).isNull())
                          return {};
                      const QString n = call.arg(0).toString().trimmed();
                      // Starts false for empty text, since the loop would not run and could not
                      // reject it.
                      bool digitos = !n.isEmpty();
                      for (QChar c : n)
                          digitos = digitos && c.isDigit();
                      // "12345678901234" becomes "12.345.678/9012-34".
                      if (digitos && n.size() == 14)
                          return n.left(2) + '.' + n.mid(2, 3) + '.' + n.mid(5, 3) + '/' + n.mid(8, 4) + '-' + n.right(2);
                      // "12345678901" becomes "123.456.789-01".
                      if (digitos && n.size() == 11)
                          return n.left(3) + '.' + n.mid(3, 3) + '.' + n.mid(6, 3) + '-' + n.right(2);
                      // Text that already has its punctuation fails the digit test and ends here,
                      // so formatting twice adds nothing.
                      return n;
                  }});
}

} // namespace server::packages
