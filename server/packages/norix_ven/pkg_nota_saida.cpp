// NORIX_VEN.PKG_NOTA_SAIDA, what the invoices of a load ask of it:
// DESFAZER_FATURAMENTO(load, order) undoes the invoicing of an order of the load: its invoices
// there, with their items, weighings, discounts, tax lines, load rows and receivable titles, are
// deleted, the batches given to them are free again, and the order is back to approved ('A'). An
// invoice already printed ('I') or cancelled refuses the undo, and so does an order of another load.
// CALCULA_PESO_B(invoice) sets the invoice's net and gross weight from its items: the weighed
// batches where an item has them, else the item's own weight.
// TRIBUTACAO(invoice) generates the invoice's ICMS lines afresh, one per nature and rate of its
// items, from the items' values.
// GERA_TITULO(invoice, agent, species, condition) gives an invoice without titles one receivable
// title per instalment of the condition's days (NORIX_VEN.CONDICAO_PAGAMENTO.DESCRICAO, "30/60/90";
// one title due in 30 days when it names none), numbered invoice-1, invoice-2 ..., the last
// taking the cents the division leaves, each related to the invoice and its order and due on the
// next business day when the instalment's day is none (that day kept as the original due date). An
// invoice with titles, an unknown condition or nothing to receive is refused.
// NORIX_VEN.CODIGO_NATUREZA(invoice) and NORIX_VEN.DESCRICAO_NATUREZA(invoice) name the nature of
// operation of the invoice's items: the codes (and descriptions) of its natures, joined by "/".
#include "server/Routines.h"

#include <QRegularExpression>
#include <cmath>

namespace server::packages {

namespace venda_nota_saida {

double numeroDe(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

void exigeNotaVenda(Session& s, const QVariant& nota)
{
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                      {nota}).toInt() == 0)
        raiseApplicationError(-20031, QStringLiteral("Nota fiscal de saída não encontrada."));
}

// Everything hanging on one invoice of a load, the invoice itself last.
void excluiNotaVenda(Session& s, const QVariant& nota)
{
    s.execute(QStringLiteral(R"(UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET DISTRIBUIDO = 0, ID_ITEM_SAIDA_PRODUTO = NULL
 WHERE ID_ITEM_SAIDA_PRODUTO IN (SELECT I.ID_ITEM_SAIDA_PRODUTO FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
                                  WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ))"), {nota});
    s.execute(QStringLiteral(R"(DELETE FROM NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE
 WHERE ID_ITEM_SAIDA_PRODUTO IN (SELECT I.ID_ITEM_SAIDA_PRODUTO FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
                                  WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ))"), {nota});
    s.execute(QStringLiteral("DELETE FROM NORIX_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_SAIDA_DESCONTO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
    s.execute(QStringLiteral("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
    s.execute(QStringLiteral("DELETE FROM NORIX_VEN.ITEM_ROMANEIO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
    s.execute(QStringLiteral(R"(DELETE FROM NORIX_FIN.TITULO_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                      WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQ))"), {nota});
    s.execute(QStringLiteral("DELETE FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {nota});
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
}

QVariant desfazerFaturamento(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant romaneio = call.arg(0);
    const QVariant pedido = call.arg(1);
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO "
                                     "AND SEQUENCIAL_ROMANEIO = :ROMANEIO"), {pedido, romaneio}).toInt() == 0)
        raiseApplicationError(-20032, QStringLiteral("O pedido não pertence ao romaneio."));
    if (s.selectValue(QStringLiteral(R"(SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA
 WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO AND SEQUENCIAL_PEDIDO = :PEDIDO AND NVL(SITUACAO, 'G') IN ('I', 'C'))"),
                      {romaneio, pedido}).toInt() > 0)
        raiseApplicationError(-20033, QStringLiteral("O pedido possui nota fiscal impressa ou cancelada: o faturamento "
                                                     "não pode ser desfeito."));
    auto c = s.prepare(QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA "
                                      "WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO AND SEQUENCIAL_PEDIDO = :PEDIDO"));
    c->bind(QStringLiteral("ROMANEIO"), romaneio);
    c->bind(QStringLiteral("PEDIDO"), pedido);
    c->execute();
    QVariantList notas;
    while (c->next())
        notas << c->value(0);
    for (const QVariant& nota : notas)
        excluiNotaVenda(s, nota);
    s.execute(QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = :PEDIDO"), {pedido});
    return {};
}

QVariant calculaPesoB(RoutineCall& call)
{
    Session& s = call.session;
    exigeNotaVenda(s, call.arg(0));
    s.execute(QStringLiteral(R"(UPDATE NORIX_MAT.NOTA_SAIDA N
   SET PESO_LIQUIDO = (SELECT NVL(SUM(NVL((SELECT SUM(L.PESO) FROM NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE L
                                            WHERE L.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO), NVL(I.PESO, 0))), 0)
                         FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ)"), {call.arg(0)});
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET PESO_BRUTO = PESO_LIQUIDO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {call.arg(0)});
    return {};
}

QVariant tributacao(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    exigeNotaVenda(s, nota);
    s.execute(QStringLiteral("DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
    auto c = s.prepare(QStringLiteral(R"(SELECT I.CODIGO_NATUREZA_OPERACAO, NVL(I.ALIQUOTA_ICMS, 0) ALIQUOTA,
       SUM(ROUND(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0) * (1 - NVL(I.DESCONTO, 0) / 100), 2)) BASE
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ
 GROUP BY I.CODIGO_NATUREZA_OPERACAO, NVL(I.ALIQUOTA_ICMS, 0)
 ORDER BY 1, 2)"));
    c->bind(QStringLiteral("SEQ"), nota);
    c->execute();
    QList<QVariantList> linhas;
    while (c->next())
        linhas << QVariantList{c->value(0), c->value(1), c->value(2)};
    for (const QVariantList& l : linhas) {
        const double aliquota = numeroDe(l[1]);
        s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,
  CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO, ORIGEM)
VALUES ((SELECT NVL(MAX(SEQUENCIAL_TRIBUTACAO_SAIDA), 0) + 1 FROM NORIX_FIS.TRIBUTACAO_SAIDA), :SEQ, :NATUREZA, 1,
        :TRIBUTACAO, :BASE, :ALIQUOTA, ROUND(:BASE2 * :ALIQUOTA2 / 100, 2), 'A'))"),
                  {nota, l[0], aliquota > 0 ? 1 : 2, l[2], aliquota, l[2], aliquota});
    }
    return {};
}

QVariant geraTitulo(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    exigeNotaVenda(s, nota);
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER "
                                     "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota}).toInt() > 0)
        raiseApplicationError(-20034, QStringLiteral("A nota fiscal já possui títulos."));
    const QVariant condicao = s.selectValue(QStringLiteral(
        "SELECT DESCRICAO FROM NORIX_VEN.CONDICAO_PAGAMENTO WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO"), {call.arg(3)});
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_VEN.CONDICAO_PAGAMENTO "
                                     "WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO"), {call.arg(3)}).toInt() == 0)
        raiseApplicationError(-20035, QStringLiteral("Condição de pagamento não cadastrada."));
    const double total = numeroDe(s.selectValue(QStringLiteral(
        "SELECT NVL(VALOR_TOTAL, 0) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota}));
    if (total <= 0)
        raiseApplicationError(-20036, QStringLiteral("A nota fiscal não possui valor a receber."));
    QList<int> dias;
    static const QRegularExpression numeros(QStringLiteral("\\d+"));
    for (auto it = numeros.globalMatch(condicao.toString()); it.hasNext();)
        dias << it.next().captured().toInt();
    if (dias.isEmpty())
        dias << 30;
    const qint64 centavos = std::llround(total * 100);
    const qint64 parcela = centavos / dias.size();
    for (int i = 0; i < dias.size(); ++i) {
        const qint64 valor = i + 1 < dias.size() ? parcela : centavos - parcela * (dias.size() - 1);
        const QVariant titulo = s.selectValue(QStringLiteral("SELECT NORIX_FIN.SQ_TITULO_RECEBER.NEXTVAL FROM DUAL"));
        s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA,
  CODIGO_EMPRESA_LOCAL, ID_ESPECIE_COBRANCA, SEQUENCIAL_NOTA_SAIDA, NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE,
  DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, CODIGO_INDICE, SEQUENCIAL_ROMANEIO)
SELECT :TITULO, N.CODIGO_EMPRESA, N.CODIGO_EMPRESA, :ESPECIE, N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA || '-' || :PARCELA,
       N.CODIGO_CLIENTE, :AGENTE, N.DATA_EMISSAO,
       NORIX_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(N.CODIGO_EMPRESA, N.DATA_EMISSAO + :DIAS), N.DATA_EMISSAO + :DIAS2, :VALOR,
       NVL(N.CODIGO_INDICE, 1), N.SEQUENCIAL_ROMANEIO
  FROM NORIX_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ)"),
                  {titulo, call.arg(2), i + 1, call.arg(1), dias[i], dias[i], double(valor) / 100, nota});
        s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB,
  SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO)
SELECT NORIX_FIN.SQ_RELACIONAMENTO_TITULO_RECEB.NEXTVAL, :TITULO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO
  FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ)"),
                  {titulo, nota});
    }
    return {};
}

QVariant naturezas(RoutineCall& call, bool descricao)
{
    auto c = call.session.prepare(QStringLiteral(R"(SELECT DISTINCT I.CODIGO_NATUREZA_OPERACAO, N.DESCRICAO
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
  LEFT JOIN NORIX_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ AND I.CODIGO_NATUREZA_OPERACAO IS NOT NULL
 ORDER BY 1)"));
    c->bind(QStringLiteral("SEQ"), call.arg(0));
    c->execute();
    QStringList partes;
    while (c->next())
        partes << c->value(descricao ? 1 : 0).toString();
    return partes.isEmpty() ? QVariant() : QVariant(partes.join(QLatin1Char('/')));
}

} // namespace venda_nota_saida

void register_norix_ven_pkg_nota_saida(Routines& routines)
{
    using namespace venda_nota_saida;
    const auto numero = [](const char* nome) {
        return RoutineParameter{QLatin1String(nome), BindDirection::In, OracleType::Number, false, {}};
    };
    routines.add({QStringLiteral("NORIX_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO"),
                  {numero("SEQ_ROMANEIO"), numero("SEQUENCIAL_PEDIDO")}, std::nullopt, desfazerFaturamento});
    routines.add({QStringLiteral("NORIX_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B"), {numero("SEQUENCIAL")}, std::nullopt,
                  calculaPesoB});
    routines.add({QStringLiteral("NORIX_VEN.PKG_NOTA_SAIDA.TRIBUTACAO"), {numero("SEQUENCIAL_NOTA_SAIDA")},
                  std::nullopt, tributacao});
    routines.add({QStringLiteral("NORIX_VEN.PKG_NOTA_SAIDA.GERA_TITULO"),
                  {numero("SEQUENCIAL_NOTA_SAIDA"), numero("AGENTE"), numero("ESPECIE"), numero("CONDICAO")},
                  std::nullopt, geraTitulo});
    routines.add({QStringLiteral("NORIX_VEN.CODIGO_NATUREZA"), {numero("P_SEQUENCIAL_NOTA_SAIDA")}, OracleType::Varchar2,
                  [](RoutineCall& c) { return naturezas(c, false); }});
    routines.add({QStringLiteral("NORIX_VEN.DESCRICAO_NATUREZA"), {numero("P_SEQUENCIAL_NOTA_SAIDA")},
                  OracleType::Varchar2, [](RoutineCall& c) { return naturezas(c, true); }});
}

} // namespace server::packages
