// NORIX.SO_NUMERO(text): only the digits of the text (a CNPJ without its punctuation); NULL stays NULL.
#include "server/Routines.h"

namespace server::packages {

void register_norix_so_numero(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.SO_NUMERO"),
                  {{QStringLiteral("P_TEXTO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(0).isNull())
                          return {};
                      QString digitos;
                      for (QChar c : call.arg(0).toString())
                          if (c.isDigit())
                              digitos += c;
                      return digitos.isEmpty() ? QVariant() : QVariant(digitos);
                  }});
}

} // namespace server::packages
