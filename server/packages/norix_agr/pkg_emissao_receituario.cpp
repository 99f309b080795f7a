// NORIX_AGR.PKG_EMISSAO_RECEITUARIO.IMPRIME_RECEITUARIO(agronomist, invoice) issues the
// prescriptions of an invoice: one per item whose product (through the product of the same
// material with box quantity 1) has a template for the culture of its order item, numbered on from
// the last prescription, under the agronomist's open responsibility record. Items already issued
// are left as they are; an agronomist without an open record is refused.
#include "server/Routines.h"

namespace server::packages {

void register_norix_agr_pkg_emissao_receituario(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_AGR.PKG_EMISSAO_RECEITUARIO.IMPRIME_RECEITUARIO"),
                  {{QStringLiteral("ID_AGRONOMO"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      const QVariant art = s.selectValue(QStringLiteral(
                          "SELECT MAX(ID_AGRONOMO_ART) FROM NORIX_AGR.AGRONOMO_ART WHERE ID_AGRONOMO = :A AND NVL(ENCERRADO, 0) = 0"),
                                                         {call.arg(0)});
                      if (!art.isValid() || art.isNull())
                          raiseApplicationError(-20051, QStringLiteral("Agrônomo sem ART em aberto."));
                      auto c = s.prepare(QStringLiteral(R"(SELECT I.ID_ITEM_SAIDA_PRODUTO, MIN(R.ID_RECEITUARIO)
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN NORIX_VEN.PRODUTO P1 ON P1.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P1.QUANTIDADE_CAIXA = 1
  JOIN NORIX_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN NORIX_AGR.RECEITUARIO R ON R.SEQUENCIAL_PRODUTO = P1.SEQUENCIAL_PRODUTO AND R.ID_CULTURA = IP.ID_CULTURA
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :NOTA
   AND NOT EXISTS (SELECT 1 FROM NORIX_AGR.EMISSAO_RECEITUARIO E WHERE E.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO)
 GROUP BY I.ID_ITEM_SAIDA_PRODUTO
 ORDER BY I.ID_ITEM_SAIDA_PRODUTO)"));
                      c->bind(QStringLiteral("NOTA"), call.arg(1));
                      c->execute();
                      QList<QVariantList> itens;
                      while (c->next())
                          itens << QVariantList{c->value(0), c->value(1)};
                      for (const QVariantList& item : itens)
                          s.execute(QStringLiteral(R"(INSERT INTO NORIX_AGR.EMISSAO_RECEITUARIO (ID_EMISSAO_RECEITUARIO, NUMERO_RECEITA,
  ID_ITEM_SAIDA_PRODUTO, ID_AGRONOMO_ART, ID_RECEITUARIO)
SELECT NORIX_AGR.SQ_EMISSAO_RECEITUARIO.NEXTVAL, NVL(MAX(NUMERO_RECEITA), 0) + 1, :ITEM, :ART, :RECEITUARIO
  FROM NORIX_AGR.EMISSAO_RECEITUARIO)"),
                                    {item[0], art, item[1]});
                      return QVariant();
                  }});
}

} // namespace server::packages
