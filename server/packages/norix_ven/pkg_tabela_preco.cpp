// NORIX_VEN.PKG_TABELA_PRECO: the prices of a product in a price table.
// PPL_TABELA_PRECO gives the product's row of the table (least, promotion and released price,
// negotiated least weight) and, when the table is bounded by a base table, the product's price
// there. The engine has no table functions, so its rows replace the session's rows of
// NORIX_VEN.TEMP_PPL_TABELA_PRECO, which the caller reads after the call.
// VALOR_UNITARIO_TABELA is the product's least price in the table.
#include "server/Routines.h"

namespace server::packages {

namespace {

RoutineParameter in(const char* name, OracleType type = OracleType::Number)
{
    return {QString::fromLatin1(name), BindDirection::In, type, false, {}};
}

} // namespace

void register_norix_ven_pkg_tabela_preco(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO"),
                  {in("SEQ_TABELA_PRECO"), in("SEQ_PRODUTO"), in("CODIGO_EMPRESA"), in("CODIGO_CLIENTE"),
                   in("SEQ_CONDICAO_PAGAMENTO"), in("DATA", OracleType::Date), in("SEQUENCIAL_LINHA"),
                   in("SEQUENCIAL_REGIAO_VENDA"), in("CODIGO_REPRESENTANTE"), in("SEQ_ESPECIE_COBRANCA"),
                   in("ID_SECAO_COMERCIAL"), in("PESO")},
                  std::nullopt,
                  [](RoutineCall& call) {
                      Session& s = call.session;
                      s.execute(QStringLiteral("DELETE FROM NORIX_VEN.TEMP_PPL_TABELA_PRECO"));
                      s.execute(QStringLiteral(
                                    "INSERT INTO NORIX_VEN.TEMP_PPL_TABELA_PRECO (PRECO_MINIMO, TABELA_PRECO_BASE, "
                                    "  SEQUENCIAL_PRODUTO_BASE, NUMERO_TABELA_BASE, PRECO_BASE, PRECO_LIBERADO, "
                                    "  PRECO_PROMOCAO, PESO_MINIMO_NEGOCIADO) "
                                    "SELECT NVL(IP.PRECO_MINIMO, 0), NVL(T.TABELA_PRECO_BASE, 0), BI.SEQUENCIAL_PRODUTO, "
                                    "       B.NUMERO_TABELA, NVL(BI.PRECO_MINIMO, 0), NVL(IP.PRECO_LIBERADO, 0), "
                                    "       NVL(IP.PRECO_PROMOCAO, 0), IP.PESO_MINIMO_NEGOCIADO "
                                    "  FROM NORIX_VEN.TABELA_PRECO T "
                                    "  JOIN NORIX_VEN.ITEM_PRECO IP ON IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO "
                                    "  LEFT JOIN NORIX_VEN.TABELA_PRECO B ON B.SEQUENCIAL_TABELA_PRECO = T.TABELA_PRECO_BASE "
                                    "  LEFT JOIN NORIX_VEN.ITEM_PRECO BI ON BI.SEQUENCIAL_TABELA_PRECO = T.TABELA_PRECO_BASE "
                                    "                                 AND BI.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO "
                                    " WHERE T.SEQUENCIAL_TABELA_PRECO = :TABELA AND IP.SEQUENCIAL_PRODUTO = :PRODUTO"),
                                {call.arg(0), call.arg(1)});
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA"),
                  {in("SEQ_TABELA_PRECO"), in("SEQ_PRODUTO"), in("SEQUENCIAL_LINHA"), in("SEQ_CONDICAO_PAGAMENTO"),
                   in("CODIGO_CLIENTE"), in("SEQUENCIAL_REGIAO_VENDA")},
                  OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(
                          QStringLiteral("SELECT NVL(MAX(PRECO_MINIMO), 0) FROM NORIX_VEN.ITEM_PRECO "
                                         " WHERE SEQUENCIAL_TABELA_PRECO = :TABELA AND SEQUENCIAL_PRODUTO = :PRODUTO"),
                          {call.arg(0), call.arg(1)});
                  }});
}

} // namespace server::packages
