// NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO: the server side of the incoming invoices a purchase return
// gives back.
// GERA_ITEM_NOTA_DEVOLUCAO(invoice, link, ICMS transfer, debit reversal): one returned item per line
// of the invoice with the quantity still returnable (what other returns with a valid outgoing
// invoice took is gone), at the line's unit price, with the return's nature of operation and the
// line's ICMS and IPI rates; freight and IPI in proportion. A transfer note returns every line whole.
// The return invoice's amounts follow.
// GERA_PEDIDO_DEVOLUCAO(return): the return order of the return, made once.
// EXCLUIR_PEDIDO_DEVOLUCAO(return): removes the return order with its items.
#include "server/packages/norix_mat/nota_devolucao.h"

namespace server::packages {

namespace {

// Works in three passes: reads the invoice's lines, inserts one item for each line with something
// to return, then has the return invoice's amounts recomputed from the items. The link row must
// already exist, because both the nature of operation and the return itself are looked up through
// it.
QVariant geraItens(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant notaEntrada = call.arg(0);
    const QVariant vinculo = call.arg(1);
    // Null, missing and 0 all mean an ordinary return; a number other than 0 means a transfer.
    const bool transferencia = call.arg(2).isValid() && !call.arg(2).isNull() && call.arg(2).toDouble() != 0;
    const QVariant estorno = call.arg(3).isValid() && !call.arg(3).isNull() ? call.arg(3) : QVariant(0);
    // The fourth column is the returnable quantity: with 10 bought and 4 on other returns it gives
    // 6. This link's own items stay out of the sum, and so do returns without an outgoing invoice
    // or whose invoice has status C or R. The NVL to a blank matters because a null status would
    // fail NOT IN and drop that return from the sum. A zero unit price falls back to total over
    // quantity, so 50 for 4 units gives 12.5, and a zero quantity divides by 1.
    auto cursor = s.prepare(QStringLiteral(
        "SELECT IE.CODIGO_MATERIAL, IE.CODIGO_ALMOXARIFADO, NVL(IE.QUANTIDADE, 0),"
        "       NVL(IE.QUANTIDADE, 0) - NVL((SELECT SUM(I.QUANTIDADE)"
        "          FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E,"
        "               NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N"
        "         WHERE E.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA"
        "           AND E.ID_ENTRADA_NOTA_DEVOLUCAO <> :VINCULO"
        "           AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO"
        "           AND I.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
        "           AND D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO"
        "           AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"
        "           AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')), 0),"
        "       DECODE(NVL(IE.VALOR_UNITARIO_ITEM, 0), 0, NVL(IE.VALOR_TOTAL, 0) / DECODE(NVL(IE.QUANTIDADE, 0), 0, 1, IE.QUANTIDADE),"
        "              IE.VALOR_UNITARIO_ITEM),"
        "       NVL(IE.ICMS, 0), NVL(IE.IPI, 0), NVL(IE.VALOR_IPI, 0), NVL(IE.VALOR_FRETE, 0), M.CODIGO_UNIDADE_MEDIDA,"
        "       NVL(IE.DESTACA_IPI_BC_ICMS_ENTRADA, 0)"
        "  FROM NORIX_MAT.ITEM_ENTRADA IE JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
        " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
        " ORDER BY IE.SEQUENCIAL_ITEM_ENTRADA"));
    cursor->bind(QStringLiteral("VINCULO"), vinculo);
    cursor->bind(QStringLiteral("NOTA"), notaEntrada);
    cursor->execute();
    // The field order must match the braces that fill it below: the unit is column 9 of the query
    // but comes third here, with the other QVariant fields.
    struct Linha {
        QVariant material, almoxarifado, unidade;
        double comprada, devolvivel, unitario, icms, ipi, valorIpi, frete;
        int destacaIpi;
    };
    // The rows are fetched completely before the first insert, so no item is written while the
    // cursor is still being read.
    std::vector<Linha> linhas;
    while (cursor->next())
        linhas.push_back({cursor->value(0), cursor->value(1), cursor->value(9), cursor->value(2).toDouble(),
                          cursor->value(3).toDouble(), cursor->value(4).toDouble(), cursor->value(5).toDouble(),
                          cursor->value(6).toDouble(), cursor->value(7).toDouble(), cursor->value(8).toDouble(),
                          cursor->value(10).toInt()});
    const QVariant natureza = s.selectValue(QStringLiteral(
        "SELECT D.CODIGO_NATUREZA_OPERACAO FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E"
        " WHERE E.ID_ENTRADA_NOTA_DEVOLUCAO = :VINCULO AND D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO"), {vinculo});
    // Traced for 10 bought at 100 with IPI of 50, freight of 20 and 6 returnable: the share is
    // 0.6, goods 600, IPI 30 and freight 12.
    for (const Linha& l : linhas) {
        const double quantidade = transferencia ? l.comprada : l.devolvivel;
        // Skips lines already returned in full and lines without quantity, so no empty item is
        // created.
        if (quantidade <= 0)
            continue;
        const double parte = l.comprada != 0 ? quantidade / l.comprada : 1.0;
        const double mercadoria = quantidade * l.unitario;
        const double valorIpi = l.valorIpi * parte;
        // IPI enters the ICMS base only when the line's flag is 1. In the example the base is then
        // 630, and at 12% the ICMS is 75.60; otherwise 600 gives 72.
        const double base = mercadoria + (l.destacaIpi == 1 ? valorIpi : 0.0);
        const QVariant id = s.selectValue(QStringLiteral("SELECT NORIX_MAT.SQ_ITEM_NOTA_DEVOLUCAO.NEXTVAL FROM DUAL"));
        // Values are matched to placeholders by position, so the column list, the placeholders and
        // the value list must change together. Rounding to cents happens here in SQL, from
        // unrounded amounts. The tax situation code depends only on whether the ICMS rate is above
        // zero, and the IPI base is 0 when the IPI rate is.
        s.execute(QStringLiteral(
            "INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, CODIGO_MATERIAL,"
            " CODIGO_ALMOXARIFADO, QUANTIDADE, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO,"
            " CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, ALIQUOTA_ICMS_NFE, REDUCAO_BASE_ICMS, BASE_CALCULO_ICMS,"
            " VALOR_ICMS_NFE, ALIQUOTA_IPI_NFE, BASE_CALCULO_IPI, VALOR_IPI, VALOR_IPI_NFE, VALOR_FRETE, VALOR_DESCONTO,"
            " DESPESAS_ACESSORIAS, TRIBUTACAO_ALTERADA_MANUAL, GERA_ESTORNO_DEBITO_INDEVIDO, DESTACA_IPI_BASE_CALCULO_ICMS)"
            " VALUES (:ID, :VINCULO, :MATERIAL, :ALMOX, :QTD, :QTD2, :UNIDADE, :UNITARIO, :NATUREZA, :CST, :ICMS, 0,"
            " ROUND(:BASE, 2), ROUND(:VICMS, 2), :IPI, ROUND(:BIPI, 2), ROUND(:VIPI, 2), ROUND(:VIPI2, 2), ROUND(:FRETE, 2),"
            " 0, 0, 0, :ESTORNO, :DESTACA)"),
            {id, vinculo, l.material, l.almoxarifado, quantidade, quantidade, l.unidade, l.unitario, natureza,
             l.icms > 0 ? QStringLiteral("000") : QStringLiteral("040"), l.icms, base, base * l.icms / 100, l.ipi,
             l.ipi > 0 ? mercadoria : 0.0, valorIpi, valorIpi, l.frete * parte, estorno, l.destacaIpi});
    }
    const QVariant devolucao = s.selectValue(QStringLiteral(
        "SELECT ID_NOTA_DEVOLUCAO FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO WHERE ID_ENTRADA_NOTA_DEVOLUCAO = :VINCULO"), {vinculo});
    const QVariant notaSaida = s.selectValue(QStringLiteral(
        "SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    // Without an outgoing invoice there are no amounts to update, and the items simply stay on the
    // return. No IPI sums are passed on here.
    if (notaSaida.isValid() && !notaSaida.isNull())
        atualizaNotaDevolucao(s, devolucao, notaSaida);
    return {};
}

// An order already tied to the return ends the call, so repeating it adds nothing.
QVariant geraPedido(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant devolucao = call.arg(0);
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao})
            .toInt() > 0)
        return {};
    // Writes only the order header, with the outgoing invoice's company and today's date without
    // time. The number is the highest plus one, so 41 leads to 42 and an empty table to 1. The
    // inner join means a return without an outgoing invoice gets no order.
    s.execute(QStringLiteral(
        "INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, EXPEDIDO, ID_NOTA_DEVOLUCAO)"
        " SELECT (SELECT NVL(MAX(SEQUENCIAL_PEDIDO), 0) + 1 FROM NORIX_VEN.PEDIDO), N.CODIGO_EMPRESA, TRUNC(SYSDATE), 0,"
        "        D.ID_NOTA_DEVOLUCAO"
        "   FROM NORIX_MAT.NOTA_DEVOLUCAO D JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"
        "  WHERE D.ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    return {};
}

RoutineParameter numero(const char* nome)
{
    return {QLatin1String(nome), BindDirection::In, OracleType::Number, false, {}};
}

} // namespace

// The parameter order is a contract with the handlers, which read arguments by index. None of the
// three declares a return type, so they hand back an empty QVariant.
void register_norix_mat_pkg_entrada_nota_devolucao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.GERA_ITEM_NOTA_DEVOLUCAO"),
                  {numero("P_SEQUENCIAL_NOTA_ENTRADA"), numero("P_ID_ENTRADA_NOTA_DEVOLUCAO"),
                   numero("P_TRANSFERENCIA_ICMS"), numero("P_GERA_ESTORNO_DEBITO_INDEVIDO")},
                  std::nullopt, geraItens});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.GERA_PEDIDO_DEVOLUCAO"),
                  {numero("P_ID_NOTA_DEVOLUCAO")}, std::nullopt, geraPedido});
    routines.add({QStringLiteral("NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.EXCLUIR_PEDIDO_DEVOLUCAO"),
                  {numero("P_ID_NOTA_DEVOLUCAO")},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Items go first because they are found through the order row; once that row
                      // was deleted, the subquery would match nothing. A return without an order
                      // passes through both deletes unchanged.
                      call.session.execute(QStringLiteral(
                          "DELETE FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN "
                          "(SELECT SEQUENCIAL_PEDIDO FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID)"),
                          {call.arg(0)});
                      call.session.execute(QStringLiteral("DELETE FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = :ID"),
                                           {call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
