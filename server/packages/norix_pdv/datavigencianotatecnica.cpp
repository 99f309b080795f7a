// NORIX_PDV.DATAVIGENCIANOTATECNICA(note, company, model, version, environment letter): the date
// from which that version of a technical note is in force, NULL when nothing says so. Rows of
// NORIX_NFE.NOTA_TECNICA_VIGENCIA without environment or company hold for every one.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_pdv_datavigencianotatecnica(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_PDV.DATAVIGENCIANOTATECNICA"),
                  {{QStringLiteral("P_CODIGO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_EMPRESA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_MODELO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_VERSAO"), BindDirection::In, OracleType::Varchar2, false, {}},
                   {QStringLiteral("P_AMBIENTE"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Date,
                  [](RoutineCall& call) {
                      return call.session.selectValue(
                          QStringLiteral("SELECT MIN(DATA_VIGENCIA) FROM NORIX_NFE.NOTA_TECNICA_VIGENCIA "
                                         " WHERE CODIGO = :C AND VERSAO = :V AND MODELO = NVL(:M, '55') "
                                         "   AND (AMBIENTE IS NULL OR AMBIENTE = UPPER(SUBSTR(:A, 1, 1))) "
                                         "   AND (CODIGO_EMPRESA IS NULL OR CODIGO_EMPRESA = :E)"),
                          {call.arg(0), call.arg(3), call.arg(2), call.arg(4), call.arg(1)});
                  }});
}

} // namespace server::packages
