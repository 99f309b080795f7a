// NORIX_FIN.PKG_TITULO_RECEBER: receivable titles. FORMATANUMEROTITULORECEBER writes an instalment's
// title number: the number, the separator (the company's SEPARADOR_SUFIXO_PARCELA of
// NORIX_FIN.PARAMETROS when none is given, "-" when the company has none) and the instalment with at
// least as many digits as the format has zeros ("00" when none is given). VALOR_ABERTO is what is
// still owed on a title at a date (today when none is given): nothing once it was settled in full by
// then, else its value less what its settlements paid by then. VALOR_RECEBIDO_TODOS(title) is what
// the title's settlements received (0 when none). VALOR_ATUALIZADO(title, date) is what paying it
// at that date costs: the open value, and past the due date its fine (MULTA percent of the value)
// and its daily interest (MORA_DIARIA an amount per day late). GERANOSSONUMERO(title) gives the
// title the next nosso número of its account in use (its correspondent account, its own, or its
// bank's default): of the bank's series when the bank numbers its boletos (TIPO_NUMERACAO_BOLETO
// 'B' or none), else of the account's, with the account's prefix, into NUMERO_TITULO_BANCO.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_pkg_titulo_receber(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.FORMATANUMEROTITULORECEBER"),
                  {{QStringLiteral("P_CODIGO_EMPRESA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_NUMERO_TITULO"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_PARCELA"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_SEPARADOR"), BindDirection::In, OracleType::Varchar2},
                   {QStringLiteral("P_FORMATO"), BindDirection::In, OracleType::Varchar2}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) {
                      QString separador = call.arg(3).toString();
                      if (separador.isEmpty())
                          separador = call.session
                                          .selectValue(QStringLiteral("SELECT SEPARADOR_SUFIXO_PARCELA "
                                                                      "FROM NORIX_FIN.PARAMETROS "
                                                                      "WHERE CODIGO_EMPRESA = :EMPRESA"),
                                                       {call.arg(0)})
                                          .toString();
                      if (separador.isEmpty())
                          separador = QStringLiteral("-");
                      QString formato = call.arg(4).toString();
                      if (formato.isEmpty())
                          formato = QStringLiteral("00");
                      const QString parcela =
                          QString::number(qlonglong(call.arg(2).toDouble())).rightJustified(formato.count(u'0'), u'0');
                      return QVariant(call.arg(1).toString().trimmed() + separador + parcela);
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT CASE WHEN T.DATA_BAIXA <= NVL(:DATA, SYSDATE) THEN 0 "
                          "            ELSE GREATEST(NVL(T.VALOR, 0) - NVL((SELECT SUM(L.VALOR_BRUTO) "
                          "                 FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER L "
                          "                WHERE L.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                          "                  AND L.DATA_LIQUIDACAO <= NVL(:DATA, SYSDATE)), 0), 0) END "
                          "  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO"),
                          {call.arg(1), call.arg(0)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral("SELECT NVL(SUM(VALOR_BRUTO), 0) FROM "
                                                                     "NORIX_FIN.LIQUIDACAO_TITULO_RECEBER WHERE "
                                                                     "SEQUENCIAL_TITULO_RECEBER = :T"),
                                                      {call.arg(0)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_DATA"), BindDirection::In, OracleType::Date, true, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral(
                          "SELECT ROUND(NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :DATA) "
                          "     + CASE WHEN TRUNC(NVL(:DATA, SYSDATE)) > T.DATA_VENCIMENTO "
                          "                 AND NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :DATA) > 0 "
                          "            THEN NVL(T.VALOR, 0) * NVL(T.MULTA, 0) / 100 "
                          "               + NVL(T.MORA_DIARIA, 0) * (TRUNC(NVL(:DATA, SYSDATE)) - T.DATA_VENCIMENTO) "
                          "            ELSE 0 END, 2) "
                          "  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO"),
                          {call.arg(1), call.arg(0)});
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  std::nullopt,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant titulo = call.arg(0);
                      const QVariant banco = s.selectValue(
                          QStringLiteral("SELECT CODIGO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                          {titulo});
                      if (banco.isNull())
                          raiseApplicationError(-20001, QStringLiteral("Título sem banco: não há nosso número a gerar."));
                      const QVariant conta = s.selectValue(
                          QStringLiteral("SELECT NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, "
                                         "B.SEQUENCIAL_CONTA_CORRENTE)) FROM NORIX_FIN.TITULO_RECEBER T, NORIX_FIN.BANCO B "
                                         "WHERE B.CODIGO_BANCO = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER = :T"),
                          {titulo});
                      const bool doBanco = s.selectValue(QStringLiteral("SELECT NVL(TIPO_NUMERACAO_BOLETO, 'B') FROM "
                                                                        "NORIX_FIN.BANCO WHERE CODIGO_BANCO = :B"),
                                                         {banco})
                                               .toString()
                                           != QLatin1String("C");
                      if (doBanco)
                          s.execute(QStringLiteral("UPDATE NORIX_FIN.BANCO SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                                   "WHERE CODIGO_BANCO = :B"),
                                    {banco});
                      else
                          s.execute(QStringLiteral("UPDATE NORIX_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                                   "WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                    {conta});
                      const QVariant numero =
                          doBanco ? s.selectValue(QStringLiteral("SELECT NUMERO_BOLETO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = :B"),
                                                  {banco})
                                  : s.selectValue(QStringLiteral("SELECT NUMERO_BOLETO FROM NORIX_FIN.CONTA_CORRENTE "
                                                                 "WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                                  {conta});
                      const QString prefixo = s.selectValue(QStringLiteral("SELECT PREFIXO_BOLETO FROM NORIX_FIN.CONTA_CORRENTE "
                                                                           "WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                                            {conta})
                                                  .toString()
                                                  .trimmed();
                      s.execute(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N "
                                               "WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                                {prefixo + QString::number(qlonglong(numero.toDouble())), titulo});
                      return {};
                  }});
}

} // namespace server::packages
