// NORIX_PDV.DATAVIGENCIANOTATECNICA(code, company, model, version, environment): the date from
// which a technical note's version is in force for a document model in an environment
// (NORIX_PDV.NOTA_TECNICA; the company's own row before the general one); NULL when unknown.
#include "server/Routines.h"

namespace server::packages {

void register_norix_pdv_datavigencianotatecnica(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_PDV.DATAVIGENCIANOTATECNICA"),
                  {{QStringLiteral("P_CODIGO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_EMPRESA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_MODELO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_VERSAO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_AMBIENTE"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Date,
                  [](RoutineCall& call) {
                      return call.session.selectValue(
                          QStringLiteral("SELECT DATA_VIGENCIA FROM (SELECT DATA_VIGENCIA FROM NORIX_PDV.NOTA_TECNICA "
                                         "WHERE CODIGO = :CODIGO AND MODELO_DOCUMENTO = :MODELO AND VERSAO = :VERSAO "
                                         "AND AMBIENTE = UPPER(:AMBIENTE) AND (CODIGO_EMPRESA = :EMPRESA OR "
                                         "CODIGO_EMPRESA IS NULL) ORDER BY NVL(CODIGO_EMPRESA, -1) DESC) WHERE ROWNUM = 1"),
                          {call.arg(0), call.arg(2), call.arg(3), call.arg(4), call.arg(1)});
                  }});
}

} // namespace server::packages
