// NORIX.SO_NUMERO(text): only the digits of the text (a CNPJ without its punctuation); NULL stays NULL.
// The point of sale has the same function in its own schema (NORIX_PDV.SO_NUMERO).
#include "server/Routines.h"

namespace server::packages {

void register_norix_so_numero(Routines& routines)
{
    for (const char* nome : {"NORIX.SO_NUMERO", "NORIX_PDV.SO_NUMERO"})
        routines.add({QString::fromLatin1(nome),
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
