// NORIX_FIN.VALOR_INDICE(index, date): the value of an index on a date, the latest quotation on
// or before it. Null when the index has none by then (callers take 1: the amount as it stands).
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_valor_indice(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.VALOR_INDICE"),
                  {{QStringLiteral("P_CODIGO_INDICE"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      if (call.arg(0).isNull() || call.arg(1).isNull())
                          return {};
                      auto cursor = call.session.prepare(QStringLiteral(
                          "SELECT VALOR FROM NORIX_FIN.COTACAO_INDICE WHERE CODIGO_INDICE = :INDICE "
                          "AND DATA <= :DATA ORDER BY DATA DESC"));
                      cursor->bind(QStringLiteral("INDICE"), call.arg(0));
                      cursor->bind(QStringLiteral("DATA"), call.arg(1));
                      cursor->execute();
                      return cursor->next() ? cursor->value(0) : QVariant();
                  }});
}

} // namespace server::packages
