// NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(instruction): 1 when the connected user may give
// that collection instruction, else 0. An instruction listed in NORIX_FIN.INSTRUCAO_COBRANCA_USUARIO
// is given only by the users listed with it; one without rows there, by every user.
// APLICA_INSTRUCAO(instruction given): what the server does when an instruction is kept on a title
// (a trigger on a real server; the engine has none, so the windows that keep instructions call it
// in the same statement). An instruction kind with ATUALIZA_TITULO 1 changes its title by
// CAMPO_MODIFICACAO: 'D' the due date becomes the complement (dd/mm/yyyy), 'V' the value becomes
// the complement (a number, decimal comma). Others change nothing; a complement that is not a
// date or a number is refused.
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
    routines.add({QStringLiteral("NORIX_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO"),
                  {{QStringLiteral("P_SEQUENCIAL_INSTRUCAO_RECEBER"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      const QVariant campo = s.selectValue(QStringLiteral(R"(SELECT IC.CAMPO_MODIFICACAO
  FROM NORIX_FIN.INSTRUCAO_TITULO IT
  JOIN NORIX_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
 WHERE IT.SEQUENCIAL_INSTRUCAO_RECEBER = :INSTRUCAO AND NVL(IC.ATUALIZA_TITULO, 0) = 1)"),
                                                           {call.arg(0)});
                      const QString c = campo.toString();
                      if (c == u"D")
                          s.execute(QStringLiteral(R"(UPDATE NORIX_FIN.TITULO_RECEBER T
   SET DATA_VENCIMENTO = (SELECT TO_DATE(TRIM(IT.COMPLEMENTO), 'DD/MM/YYYY') FROM NORIX_FIN.INSTRUCAO_TITULO IT
                           WHERE IT.SEQUENCIAL_INSTRUCAO_RECEBER = :INSTRUCAO)
 WHERE T.SEQUENCIAL_TITULO_RECEBER = (SELECT IT.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.INSTRUCAO_TITULO IT
                                       WHERE IT.SEQUENCIAL_INSTRUCAO_RECEBER = :INSTRUCAO))"),
                                    {call.arg(0)});
                      else if (c == u"V")
                          s.execute(QStringLiteral(R"(UPDATE NORIX_FIN.TITULO_RECEBER T
   SET VALOR = (SELECT TO_NUMBER(TRIM(IT.COMPLEMENTO))
                  FROM NORIX_FIN.INSTRUCAO_TITULO IT WHERE IT.SEQUENCIAL_INSTRUCAO_RECEBER = :INSTRUCAO)
 WHERE T.SEQUENCIAL_TITULO_RECEBER = (SELECT IT.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.INSTRUCAO_TITULO IT
                                       WHERE IT.SEQUENCIAL_INSTRUCAO_RECEBER = :INSTRUCAO))"),
                                    {call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
