// NORIX_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(type): 1 when the database user may use the
// payable occurrence type, 0 when not or when the type does not exist. A type is open to every
// user until NORIX_FIN.OCORRENCIA_PAGAR_USUARIO names some; then only to those named.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_pkg_ocorrencia_pagar(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO"),
                  {{QStringLiteral("P_ID_OCORRENCIA_PAGAR"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      return call.session.selectValue(QStringLiteral(R"(SELECT CASE
         WHEN NOT EXISTS (SELECT 1 FROM NORIX_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = :T) THEN 0
         WHEN NOT EXISTS (SELECT 1 FROM NORIX_FIN.OCORRENCIA_PAGAR_USUARIO U WHERE U.ID_OCORRENCIA_PAGAR = :T) THEN 1
         WHEN EXISTS (SELECT 1 FROM NORIX_FIN.OCORRENCIA_PAGAR_USUARIO U
                       WHERE U.ID_OCORRENCIA_PAGAR = :T AND UPPER(U.USUARIO) = UPPER(USER)) THEN 1
         ELSE 0 END FROM DUAL)"),
                                                      {call.arg(0)});
                  }});
}

} // namespace server::packages
