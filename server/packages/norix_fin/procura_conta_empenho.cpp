// NORIX_FIN.PROCURA_CONTA_EMPENHO(commitment, company, cost object): the number (CONTA) of the
// ledger account that receives a cost charged to the commitment and object in the company: the
// account numbered as the commitment, of the company or of a company that has it as a branch,
// provided the company may charge the commitment to the object (NORIX_GER.EMPENHO_CONTA); null
// otherwise.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fin_procura_conta_empenho(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PROCURA_CONTA_EMPENHO"),
                  {{QStringLiteral("P_CODIGO_EMPENHO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_OBJETO_CUSTO"), BindDirection::In, OracleType::Number}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(R"(SELECT MIN(C.CONTA) FROM NORIX_FIS.CONTA_CONTABIL C, NORIX_GER.EMPENHO_CONTA EC  WHERE C.CONTA = :EMPENHO AND EC.CODIGO_EMPENHO = :EMPENHO    AND EC.CODIGO_EMPRESA = :EMPRESA AND EC.CODIGO_OBJETO_CUSTO = :OBJETO    AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN         (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))"),
                          {call.arg(0), call.arg(1), call.arg(2)});
                  }});
}

} // namespace server::packages
