// NORIX_NFE.PKG_NOTA_FISCAL.GERA_CANCELAMENTO_TITULO(title, company, updated value, settled value):
// settles a receivable title of a cancelled invoice: a settlement of the settled value dated today,
// the title written off today with the company's cancellation settlement type
// (CODIGO_BAIXA_CANCELAMENTO_NOTA of NORIX_VEN.PARAMETROS), and the company's cancellation
// collection instruction (CODIGO_INSTRUCAO_CANCELAMENTO) recorded on it when it has one. A title
// already written off is left as it is: cancelling twice settles nothing twice.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_nfe_pkg_nota_fiscal_cancelamento(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_NFE.PKG_NOTA_FISCAL.GERA_CANCELAMENTO_TITULO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_VALOR_ATUALIZADO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_VALOR_BAIXA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      const QVariant titulo = call.arg(0), empresa = call.arg(1);
                      if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER "
                                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {titulo}).toInt() == 0)
                          raiseApplicationError(-20032, QStringLiteral("Título a receber não encontrado."));
                      if (!s.selectValue(QStringLiteral("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER "
                                                        "WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {titulo}).isNull())
                          return QVariant();
                      s.execute(QStringLiteral(
                          "INSERT INTO NORIX_FIN.LIQUIDACAO_TITULO_RECEBER (ID_LIQUIDACAO_TITULO_RECEBER, "
                          " SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, DATA_LIQUIDACAO, VALOR_BRUTO, VALOR_LIQUIDO, USUARIO) "
                          "VALUES (NORIX_FIN.SQ_LIQUIDACAO_TITULO_RECEBER.NEXTVAL, :1, :2, TRUNC(SYSDATE), :3, :4, USER)"),
                                {titulo, empresa, call.arg(3), call.arg(3)});
                      s.execute(QStringLiteral(
                          "UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE), "
                          "       CODIGO_TIPO_BAIXA = (SELECT P.CODIGO_BAIXA_CANCELAMENTO_NOTA FROM NORIX_VEN.PARAMETROS P "
                          "                             WHERE P.CODIGO_EMPRESA = :1) "
                          " WHERE SEQUENCIAL_TITULO_RECEBER = :2"),
                                {empresa, titulo});
                      s.execute(QStringLiteral(
                          "INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                          " CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO, ORIGEM) "
                          "SELECT NORIX_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, :1, P.CODIGO_INSTRUCAO_CANCELAMENTO, SYSDATE, USER, 'A' "
                          "  FROM NORIX_VEN.PARAMETROS P "
                          " WHERE P.CODIGO_EMPRESA = :2 AND P.CODIGO_INSTRUCAO_CANCELAMENTO IS NOT NULL"),
                                {titulo, empresa});
                      return QVariant();
                  }});
}

} // namespace server::packages
