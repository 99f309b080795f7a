// NORIX_FIS.PKG_CTE's texts of a CT-e's situation and emission form, as the manager lists them.
#include "server/Routines.h"

namespace server::packages {

void register_norix_fis_pkg_cte(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIS.PKG_CTE.DESCRICAO_SITUACAO"),
                  {{QStringLiteral("P_SITUACAO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      static const QHash<QString, QString> situacoes = {
                          {QStringLiteral("D"), QStringLiteral("Digitação")},
                          {QStringLiteral("P"), QStringLiteral("Processamento")},
                          {QStringLiteral("A"), QStringLiteral("Autorizado")},
                          {QStringLiteral("C"), QStringLiteral("Cancelado")},
                          {QStringLiteral("G"), QStringLiteral("Denegado")}};
                      if (!call.arg(0).isValid())
                          return {};
                      return situacoes.value(call.arg(0).toString().toUpper(), call.arg(0).toString());
                  }});
    routines.add({QStringLiteral("NORIX_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO"),
                  {{QStringLiteral("P_FORMA_EMISSAO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      static const QHash<int, QString> formas = {{1, QStringLiteral("Normal")},
                                                                 {5, QStringLiteral("Contingência FS-DA")},
                                                                 {7, QStringLiteral("Contingência SVC-RS")},
                                                                 {8, QStringLiteral("Contingência SVC-SP")}};
                      if (!call.arg(0).isValid())
                          return {};
                      return formas.value(call.arg(0).toInt(), QString());
                  }});
}

} // namespace server::packages
