// NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(instruction): 1 when the connected user may give
// that collection instruction, else 0. An instruction listed in NORIX_FIN.INSTRUCAO_COBRANCA_USUARIO
// is given only by the users listed with it; one without rows there, by every user.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_pkg_instrucao_cobranca(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO"),
                  {{QStringLiteral("P_CODIGO_INSTRUCAO_COBRANCA"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(R"(SELECT CASE
         WHEN NOT EXISTS (SELECT 1 FROM NORIX_FIN.INSTRUCAO_COBRANCA_USUARIO U
                           WHERE U.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO) THEN 1
         WHEN EXISTS (SELECT 1 FROM NORIX_FIN.INSTRUCAO_COBRANCA_USUARIO U
                       WHERE U.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO AND U.USUARIO = USER) THEN 1
         ELSE 0 END FROM DUAL)"),
                                                      {call.arg(0)});
                  }});
}

} // namespace server::packages
