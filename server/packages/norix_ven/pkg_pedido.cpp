// NORIX_VEN.PKG_PEDIDO.CANCELAR_NOTA_SAIDA(order, invoice, reprint): cancels a printed invoice of
// an order: situation 'C' with the date and the database user, its receivable titles that nothing
// was received on are deleted with their relation rows, and a reprint request (1) is kept on the
// order for a new invoice. An invoice of another order, one already cancelled or one not yet
// printed is refused.
//
// The card-payment link of an order: ATUALIZA_PERC_PRE_AUTORIZACAO gives an order without its own
// pre-authorisation share the one of its charging kind; BUSCA_VALOR_PRE_AUTORIZACAO is what the
// link pre-authorises: the items' value (quantity x unit value, each rounded to cents) raised by
// that share, rounded to cents; INSERIR_NOTIFICACAO_LINK_PGTO queues the e-mail that sends the
// link to the customer's addresses (none when the customer has no address or the order no link).
#include "server/Routines.h"

namespace server::packages {

void register_norix_ven_pkg_pedido(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.PKG_PEDIDO.CANCELAR_NOTA_SAIDA"),
                  {{QStringLiteral("SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("REIMPRIMIR_NOTA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      const QVariant pedido = call.arg(0);
                      const QVariant nota = call.arg(1);
                      const QVariant situacao = s.selectValue(QStringLiteral(
                          "SELECT NVL(SITUACAO, 'G') FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA "
                          "AND NVL(SEQUENCIAL_PEDIDO, 0) = NVL(:PEDIDO, 0)"),
                                                              {nota, pedido});
                      if (!situacao.isValid() || situacao.isNull())
                          raiseApplicationError(-20041, QStringLiteral("Nota fiscal não pertence ao pedido."));
                      if (situacao.toString() == QLatin1String("C"))
                          raiseApplicationError(-20042, QStringLiteral("Nota fiscal já cancelada."));
                      if (situacao.toString() != QLatin1String("I"))
                          raiseApplicationError(-20043, QStringLiteral("Somente notas impressas podem ser canceladas."));
                      s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE, "
                                               "USUARIO_CANCELAMENTO = USER WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA"),
                                {nota});
                      s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                        WHERE R.SEQUENCIAL_NOTA_SAIDA = :NOTA)
   AND T.DATA_BAIXA IS NULL)"),
                                {nota});
                      s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
 WHERE R.SEQUENCIAL_NOTA_SAIDA = :NOTA
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER))"),
                                {nota});
                      if (call.arg(2).toInt() == 1)
                          s.execute(QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET REIMPRIMIR_NOTA = 1 WHERE SEQUENCIAL_PEDIDO = :PEDIDO"),
                                    {pedido});
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO"),
                  {{QStringLiteral("P_SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      call.session.execute(QStringLiteral(R"(UPDATE NORIX_VEN.PEDIDO P
   SET PERCENTUAL_PRE_AUTORIZACAO = (SELECT E.PERCENTUAL_PRE_AUTORIZACAO FROM NORIX_FIN.ESPECIE_COBRANCA E
                                      WHERE E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA)
 WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND P.PERCENTUAL_PRE_AUTORIZACAO IS NULL)"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO"),
                  {{QStringLiteral("P_SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      return call.session.selectValue(QStringLiteral(R"(SELECT ROUND(SUM(ROUND(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0), 2))
                    * (1 + NVL(MAX(P.PERCENTUAL_PRE_AUTORIZACAO), 0) / 100), 2)
  FROM NORIX_VEN.PEDIDO P JOIN NORIX_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
 WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO)"),
                                                      {call.arg(0)});
                  }});
    routines.add({QStringLiteral("NORIX_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO"),
                  {{QStringLiteral("P_SEQUENCIAL_PEDIDO"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      call.session.execute(QStringLiteral(R"(INSERT INTO NORIX.NOTIFICACAO (ID_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,
  REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)
SELECT NORIX.SQ_NOTIFICACAO.NEXTVAL, SYSDATE, TRIM(USER), 'E', X.REMETENTE, X.DESTINATARIO,
       'Link de pagamento do pedido ' || X.NUMERO_PEDIDO,
       'Olá, ' || X.RAZAO_SOCIAL || '. Para pagar o pedido ' || X.NUMERO_PEDIDO || ' com cartão de crédito acesse: '
         || X.URL_LINK, 0, 'NORIX_VEN.PEDIDO', TO_CHAR(X.SEQUENCIAL_PEDIDO), X.CODIGO_EMPRESA
  FROM (SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.URL_LINK, P.CODIGO_EMPRESA, C.RAZAO_SOCIAL,
               E.MAIL_FATURAMENTO_SAIDA REMETENTE,
               (SELECT LISTAGG(M.EMAIL, ';') WITHIN GROUP (ORDER BY M.EMAIL) FROM NORIX_VEN.ENTIDADE_EMAIL M
                 WHERE M.ID_ENTIDADE = C.ID_ENTIDADE) DESTINATARIO
          FROM NORIX_VEN.PEDIDO P
          JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
          LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
         WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND P.URL_LINK IS NOT NULL) X
 WHERE X.DESTINATARIO IS NOT NULL)"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
