// NORIX_MAT.PKG_ITEM_NOTA_SERVICO.ATUALIZA_BEM(item, asset, write-off type, write-off remark, cost
// object, location, responsible, accounting date, accounting remark, situation, location remark):
// puts the asset of an invoice line where the values say. A null write-off type undoes the
// asset's write-off; the accounting date and remark are the books', which are not kept here.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_mat_pkg_item_nota_servico_bem(Routines& routines)
{
    const auto numero = [](const char* nome) {
        return RoutineParameter{QLatin1String(nome), BindDirection::In, OracleType::Number, false, {}};
    };
    const auto texto = [](const char* nome) {
        return RoutineParameter{QLatin1String(nome), BindDirection::In, OracleType::Varchar2, false, {}};
    };
    routines.add({QStringLiteral("NORIX_MAT.PKG_ITEM_NOTA_SERVICO.ATUALIZA_BEM"),
                  {numero("P_SEQUENCIAL_ITEM_NOTA_SERVICO"), numero("P_ID_BEM"), numero("P_ID_TIPO_BAIXA_BEM"),
                   texto("P_OBSERVACAO_BAIXA"), numero("P_CODIGO_OBJETO_CUSTO"), numero("P_ID_LOCAL"),
                   texto("P_RESPONSAVEL"), {QStringLiteral("P_DATA_CONTABIL"), BindDirection::In, OracleType::Date, false, {}},
                   texto("P_OBSERVACAO_CONTABIL"), texto("P_SITUACAO"), texto("P_OBSERVACAO_LOCAL")},
                  std::nullopt,
                  [](RoutineCall& call) {
                      if (call.session.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.BEM WHERE ID_BEM = :1"),
                                                   {call.arg(1)}).toInt() == 0)
                          raiseApplicationError(-20031, QStringLiteral("Bem não encontrado."));
                      const bool semBaixa = call.arg(2).isNull();
                      call.session.execute(QStringLiteral(
                          "UPDATE NORIX_FIS.BEM SET CODIGO_OBJETO_CUSTO = :1, ID_LOCAL = :2, RESPONSAVEL = :3, "
                          "       SITUACAO = :4, OBSERVACAO_LOCAL = :5, "
                          "       DATA_BAIXA = CASE WHEN :6 = 1 THEN NULL ELSE NVL(DATA_BAIXA, TRUNC(SYSDATE)) END "
                          " WHERE ID_BEM = :7"),
                          {call.arg(4), call.arg(5), call.arg(6), call.arg(9), call.arg(10), semBaixa ? 1 : 0, call.arg(1)});
                      return QVariant();
                  }});
}

} // namespace server::packages
