// NORIX_NFE.PKG_NOTA_FISCAL: SETARFORMAEMISSAO(id, form, justification) records the emission form
// of an NF-e and why it left the normal form (NULL back in normal mode).
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_nfe_pkg_nota_fiscal(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO"),
                  {{QStringLiteral("P_ID_NOTA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_FORMA_EMISSAO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_JUSTIFICATIVA"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      const bool normal = call.arg(1).toInt() == 1;
                      call.session.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :F, "
                                                          "JUSTIFICATIVA_CONTINGENCIA = :J WHERE ID_NOTA_FISCAL = :ID"),
                                           {call.arg(1), normal ? QVariant() : call.arg(2), call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
