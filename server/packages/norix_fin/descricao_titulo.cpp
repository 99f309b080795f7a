// NORIX_FIN.DESCRICAO_TITULO(payable title): whom the title pays, as the payables list shows it:
// the favoured party when the title names one, else the customer when the payee is a customer,
// else the supplier. Null for a title not stored.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_descricao_titulo(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.DESCRICAO_TITULO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), BindDirection::In, OracleType::Number}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT COALESCE(FV.RAZAO_SOCIAL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) "
                          "  FROM NORIX_FIN.TITULO_PAGAR T "
                          "  LEFT JOIN NORIX_MAT.FORNECEDOR FV ON FV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO "
                          "  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
                          "  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
                          " WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO"),
                          {call.arg(0)});
                  }});
}

} // namespace server::packages
