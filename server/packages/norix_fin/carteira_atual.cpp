// NORIX_FIN.CARTEIRA_ATUAL(title): the portfolio a receivable title is in now, the wallet of its
// collection species; null for a title without one.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_carteira_atual(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.CARTEIRA_ATUAL"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT E.CODIGO_CARTEIRA FROM NORIX_FIN.TITULO_RECEBER T "
                          "  JOIN NORIX_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA "
                          " WHERE T.SEQUENCIAL_TITULO_RECEBER = :T"), {call.arg(0)});
                  }});
}

} // namespace server::packages
