// NORIX_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL: PRODUTO_TRIBUTACAO_MONOFASICA answers 1 when the product
// of that kind is a fuel whose ICMS is charged once in the chain (NORIX_VEN.PRODUTO_ORIGEM_COMBUSTIVEL),
// else 0.
#include "server/Routines.h"

namespace server::packages {

void register_norix_ven_pkg_produto_origem_combustivel(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL.PRODUTO_TRIBUTACAO_MONOFASICA"),
                  {{QStringLiteral("P_SEQUENCIAL_PRODUTO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_TIPO"), BindDirection::In, OracleType::Varchar2}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      const QVariant monofasica = call.session.selectValue(
                          QStringLiteral("SELECT NVL(MAX(TRIBUTACAO_MONOFASICA), 0) "
                                         "  FROM NORIX_VEN.PRODUTO_ORIGEM_COMBUSTIVEL "
                                         " WHERE SEQUENCIAL_PRODUTO = :PRODUTO AND TIPO = :TIPO"),
                          {call.arg(0), call.arg(1)});
                      return monofasica;
                  }});
}

} // namespace server::packages
