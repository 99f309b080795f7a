// NORIX_FIN.PKG_TIPO_BAIXA: rights on settlement types. PERMISSAO_USUARIO(type) is 1 when the
// connected user may settle with the type: a type listed in NORIX_FIN.TIPO_BAIXA_USUARIO only by the
// users listed with it, any other by every user. PERMISSAO_CONTA_CORRENTE(type, account) is 1 when
// the type may move the bank account: a type listed in NORIX_FIN.TIPO_BAIXA_CONTA_CORRENTE only its
// listed accounts, any other every account.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_pkg_tipo_baixa(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO"),
                  {{QStringLiteral("P_CODIGO_TIPO_BAIXA"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(R"(SELECT CASE
         WHEN NOT EXISTS (SELECT 1 FROM NORIX_FIN.TIPO_BAIXA_USUARIO U WHERE U.CODIGO_TIPO_BAIXA = :TIPO) THEN 1
         WHEN EXISTS (SELECT 1 FROM NORIX_FIN.TIPO_BAIXA_USUARIO U
                       WHERE U.CODIGO_TIPO_BAIXA = :TIPO AND U.USUARIO = USER) THEN 1
         ELSE 0 END FROM DUAL)"),
                                                      {call.arg(0)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE"),
                  {{QStringLiteral("P_CODIGO_TIPO_BAIXA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEQUENCIAL_CONTA_CORRENTE"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(R"(SELECT CASE
         WHEN NOT EXISTS (SELECT 1 FROM NORIX_FIN.TIPO_BAIXA_CONTA_CORRENTE C WHERE C.CODIGO_TIPO_BAIXA = :TIPO) THEN 1
         WHEN EXISTS (SELECT 1 FROM NORIX_FIN.TIPO_BAIXA_CONTA_CORRENTE C
                       WHERE C.CODIGO_TIPO_BAIXA = :TIPO AND C.SEQUENCIAL_CONTA_CORRENTE = :CONTA) THEN 1
         ELSE 0 END FROM DUAL)"),
                                                      {call.arg(0), call.arg(1)});
                  }});
}

} // namespace server::packages
