// NORIX_FIN.PKG_TITULO_PAGAR: payable titles. LIBERACAOVENCIMENTOPAGAR answers 1 when a user
// released the title's due date (a row of NORIX_FIN.LIBERACAO_VENCIMENTO_PAGAR), else 0.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_pkg_titulo_pagar(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_FORNECEDOR"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_NUMERO_TITULO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_USUARIO_LIBERADO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_DATA_VENCIMENTO"), BindDirection::In, OracleType::Date}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      const QVariant liberado = call.session.selectValue(
                          QStringLiteral("SELECT 1 FROM NORIX_FIN.LIBERACAO_VENCIMENTO_PAGAR "
                                         " WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_FORNECEDOR = :FORNECEDOR "
                                         "   AND NUMERO_TITULO = :NUMERO AND USUARIO_LIBERADO = :USUARIO "
                                         "   AND TRUNC(DATA_VENCIMENTO) = TRUNC(:VENCIMENTO)"),
                          {call.arg(0), call.arg(1), call.arg(2), call.arg(3), call.arg(4)});
                      return QVariant(liberado.isValid() ? 1 : 0);
                  }});
}

} // namespace server::packages
