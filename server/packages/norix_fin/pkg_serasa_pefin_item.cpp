// NORIX_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN(item): a receivable title for the boleto of a
// credit-bureau item, made from the item (value, dates, numbers, collection species) and the first
// title it documents (company, customer, classification, bank and account); the item keeps its key
// in SEQUENCIAL_TITULO_GERADO and the key is returned. The title is meant to live only while the
// boleto is drawn: an item that still points at one is refused.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

void register_norix_fin_pkg_serasa_pefin_item(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN"),
                  {{QStringLiteral("P_ID_SERASA_PEFIN_ITEM"), BindDirection::In, OracleType::Number}},
                  OracleType::Number,
                  [](RoutineCall& call) -> QVariant {
                      Session& s = call.session;
                      const QVariant item = call.arg(0);
                      const QVariant gerado = s.selectValue(
                          QStringLiteral("SELECT NVL(SEQUENCIAL_TITULO_GERADO, 0) FROM NORIX_FIN.SERASA_PEFIN_ITEM "
                                         "WHERE ID_SERASA_PEFIN_ITEM = :I"),
                          {item});
                      if (gerado.isNull())
                          raiseApplicationError(-20010, QStringLiteral("Item do PEFIN não encontrado."));
                      if (gerado.toDouble() != 0)
                          raiseApplicationError(-20011, QStringLiteral("O item do PEFIN já possui um título gerado."));
                      const QVariant origem = s.selectValue(
                          QStringLiteral("SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.SERASA_PEFIN_ITEM_DOCUMENTO "
                                         "WHERE ID_SERASA_PEFIN_ITEM = :I"),
                          {item});
                      if (origem.isNull())
                          raiseApplicationError(-20012, QStringLiteral("O item do PEFIN não documenta nenhum título."));
                      const QVariant novo = s.selectValue(QStringLiteral("SELECT NORIX_FIN.SQ_TITULO_RECEBER.NEXTVAL FROM DUAL"));
                      s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA,
  CODIGO_EMPRESA_LOCAL, NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_CEDENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO,
  ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL,
  DATA_VENCIMENTO, VALOR, NUMERO_TITULO_BANCO, ORIGEM, MANUAL, SITUACAO_APROVACAO, USUARIO_CRIACAO, DATA_CRIACAO)
SELECT :NOVO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, NVL(I.NUMERO_TITULO, T.NUMERO_TITULO), T.CODIGO_CLIENTE,
       T.CODIGO_CEDENTE, T.SEQUENCIAL_ESPECIE_TITULO, T.CODIGO_EMPENHO, NVL(I.ID_ESPECIE_COBRANCA, T.ID_ESPECIE_COBRANCA),
       T.CODIGO_BANCO, T.SEQUENCIAL_CONTA_CORRENTE, T.CODIGO_INDICE, NVL(I.DATA_EMISSAO, TRUNC(SYSDATE)),
       I.DATA_VENCIMENTO, I.DATA_VENCIMENTO, I.VALOR_BOLETO, I.NUMERO_TITULO_BANCO, 'D', 0, 'A', USER, SYSDATE
  FROM NORIX_FIN.SERASA_PEFIN_ITEM I, NORIX_FIN.TITULO_RECEBER T
 WHERE I.ID_SERASA_PEFIN_ITEM = :ITEM AND T.SEQUENCIAL_TITULO_RECEBER = :ORIGEM)"),
                                {novo, item, origem});
                      s.execute(QStringLiteral("UPDATE NORIX_FIN.SERASA_PEFIN_ITEM SET SEQUENCIAL_TITULO_GERADO = :NOVO "
                                               "WHERE ID_SERASA_PEFIN_ITEM = :ITEM"),
                                {novo, item});
                      return novo;
                  }});
}

} // namespace server::packages
