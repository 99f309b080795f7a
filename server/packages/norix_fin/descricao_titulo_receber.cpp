// NORIX_FIN.DESCRICAO_TITULO_RECEBER(title): whom a receivable title is drawn on, as lists show it:
// its customer's name.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_descricao_titulo_receber(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.DESCRICAO_TITULO_RECEBER"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT C.RAZAO_SOCIAL FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.CLIENTE C "
                          "ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE T.SEQUENCIAL_TITULO_RECEBER = :T"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
