// NORIX_PEC.PKG_FRETE_CTRC: what the freight bills ask of the server.
// GERAR_FRETE makes one pending bill per outgoing invoice of key list 1 (NORIX.CLAUSULA_IN) that is
// neither cancelled nor denied and has none yet: sender, price, nature and payer as given, the recipient the invoice's customer, the
// weight to consider shared by the invoices' item weights, the freight at the value per tonne, the
// CFOP of the two states, the vehicle of the load; numbered on from the company's last bill under
// a lock of the table. GERA_NOTA makes a bill's entry invoice from the company's freight supplier
// and, when their data are given, its payable title (a cost object or an account) and its
// receivable title (a collection species); DESFAZER_NOTA undoes them; CANCELA_FRETE cancels a
// printed bill (its entry invoice and titles undone).
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

namespace {

// Turns outgoing invoices into freight bills and keeps the entry invoice and titles that hang on
// each bill in step with it. A bill starts in gerarFrete with status 'P'; geraNota later writes
// its entry invoice and titles from the stored bill, and desfazNota removes them again. The three
// routines that touch an existing bill share desfazNota, so what geraNota writes and what
// desfazNota deletes must be changed together. Optional arguments pass through this test, which
// takes null, blank text and "0" alike as not given, so a zero key never reaches a title.
bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty() || v.toString() == QLatin1String("0");
}

// Leaves the bill as it was before geraNota and can be repeated, since a bill with nothing to undo
// matches no rows. It does not look at the bill's status; a caller that cares, such as
// CANCELA_FRETE, checks it first.
void desfazNota(Session& s, const QVariant& id)
{
    // The key is read before anything is deleted because the payable title is found only through
    // it, and the last update wipes it from the bill.
    const QVariant nota = s.selectValue(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :1"), {id});
    if (!vazio(nota)) {
        s.execute(QStringLiteral("DELETE FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {nota});
        s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {nota});
    }
    // The receivable title carries no entry invoice key, so it is found by the number geraNota
    // gave it: bill 42 has title CTRC42. That is why this delete stands outside the test above and
    // runs even for a bill without an entry invoice.
    s.execute(QStringLiteral("DELETE FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'CTRC' || :1"), {id});
    s.execute(QStringLiteral("UPDATE NORIX_PEC.FRETE_CTRC SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE ID_FRETE_CTRC = :1"), {id});
}

// Rebuilds the bill's entry invoice and titles from scratch, copying amounts and dates from the
// bill by INSERT ... SELECT. Both refusals come before the first write, so a refused call leaves
// the earlier invoice and titles in place.
QVariant geraNota(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant id = call.arg(0);
    // Checked apart from the supplier because the next query joins the bill: an unknown bill would
    // also come back empty there and be reported as a missing supplier setting.
    const auto conta = s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :1"), {id});
    if (conta.toInt() == 0)
        raiseApplicationError(-20101, QStringLiteral("Frete CTRC não encontrado."));
    const QVariant fornecedor = s.selectValue(QStringLiteral(
        "SELECT P.FORNECEDOR_TITULO_FRETE FROM NORIX_VEN.PARAMETROS P, NORIX_PEC.FRETE_CTRC F "
        " WHERE F.ID_FRETE_CTRC = :1 AND P.CODIGO_EMPRESA = F.CODIGO_EMPRESA"), {id});
    if (vazio(fornecedor))
        raiseApplicationError(-20102, QStringLiteral("Fornecedor do título de frete não configurado."));
    // Clearing the earlier result first makes a second call replace the invoice and titles instead
    // of adding to them. It also comes before the new key is worked out: if the bill's old invoice
    // 500 was the highest, the maximum falls to 499 and 500 is given again.
    desfazNota(s, id);
    const QVariant nota = s.selectValue(QStringLiteral(
        "SELECT NVL(MAX(SEQUENCIAL_NOTA_ENTRADA), 0) + 1 FROM NORIX_MAT.NOTA_ENTRADA"), {});
    // Supplier, species and series come from the parameters of the bill's own company, the number,
    // issue date and total from the bill; only the key and the remark are passed in. The entry
    // date is today without a time of day.
    s.execute(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ESPECIE, SERIE, "
        "  ORIGEM, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, SITUACAO, VALOR_TOTAL, OBSERVACAO) "
        "SELECT :1, F.CODIGO_EMPRESA, F.NUMERO_CTRC, P.ESPECIE_NOTA_FRETE, P.SERIE_NOTA_FRETE, 'F', "
        "       P.FORNECEDOR_TITULO_FRETE, F.DATA_EMISSAO, TRUNC(SYSDATE), 'A', F.VALOR_TOTAL, :2 "
        "  FROM NORIX_PEC.FRETE_CTRC F, NORIX_VEN.PARAMETROS P "
        " WHERE F.ID_FRETE_CTRC = :3 AND P.CODIGO_EMPRESA = F.CODIGO_EMPRESA"),
              {nota, call.arg(2), id});
    // This link is what desfazNota follows later; without it the entry invoice and its payable
    // title could no longer be found from the bill.
    s.execute(QStringLiteral("UPDATE NORIX_PEC.FRETE_CTRC SET SEQUENCIAL_NOTA_ENTRADA = :1 WHERE ID_FRETE_CTRC = :2"),
              {nota, id});
    // Either a cost object or a commitment is enough for a payable title, and the one not given is
    // stored as null rather than 0. The due date is bound twice, since the original and the
    // current due date start equal.
    if (!vazio(call.arg(1)) || !vazio(call.arg(9)))
        s.execute(QStringLiteral(
            "INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, "
            "  CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, "
            "  ORIGEM, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, JUSTIFICATIVA) "
            "SELECT NORIX_FIN.SQ_TITULO_PAGAR.NEXTVAL, :1, :2, P.FORNECEDOR_TITULO_FRETE, F.DATA_EMISSAO, :3, :4, "
            "       F.VALOR_TOTAL, TO_CHAR(F.NUMERO_CTRC), 'F', F.CODIGO_EMPRESA, :5, :6 "
            "  FROM NORIX_PEC.FRETE_CTRC F, NORIX_VEN.PARAMETROS P "
            " WHERE F.ID_FRETE_CTRC = :7 AND P.CODIGO_EMPRESA = F.CODIGO_EMPRESA"),
                  {vazio(call.arg(1)) ? QVariant() : call.arg(1), vazio(call.arg(9)) ? QVariant() : call.arg(9),
                   call.arg(3), call.arg(3), nota, call.arg(2), id});
    // Only the collection species decides whether there is a receivable title. It is charged to
    // the sender when QUEMPAGA is 0 and to the recipient for any other value, null included,
    // because DECODE then takes its default. An entity registered as several customers is charged
    // under the lowest customer code.
    if (!vazio(call.arg(5)))
        s.execute(QStringLiteral(
            "INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA, "
            "  NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR) "
            "SELECT NORIX_FIN.SQ_TITULO_RECEBER.NEXTVAL, F.CODIGO_EMPRESA, :1, 'CTRC' || F.ID_FRETE_CTRC, "
            "       (SELECT MIN(C.CODIGO_CLIENTE) FROM NORIX_FIN.CLIENTE C WHERE C.ID_ENTIDADE = "
            "          DECODE(F.QUEMPAGA, 0, F.ID_ENTIDADE_REMETENTE, F.ID_ENTIDADE_DESTINATARIO)), "
            "       F.DATA_EMISSAO, :2, :3, F.VALOR_TOTAL "
            "  FROM NORIX_PEC.FRETE_CTRC F WHERE F.ID_FRETE_CTRC = :4"),
                  {call.arg(5), call.arg(6), call.arg(6), id});
    return {};
}

// Works in two passes: it collects the invoices to bill, then inserts one bill for each. The load,
// sender, price, nature, payer and carrier are the same for the whole call; the company, number,
// recipient and weight change with the invoice.
QVariant gerarFrete(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant romaneio = call.arg(0);
    // Oracle holds this lock until the transaction ends. It covers the NOT EXISTS test below as
    // well as the numbering: a second session waits here, then sees the first one's committed
    // bills and does not bill the same invoices again.
    s.execute(QStringLiteral("LOCK TABLE NORIX_PEC.FRETE_CTRC IN EXCLUSIVE MODE"), {});
    // A bill names its sender and its recipient: without them nothing would be generated while the
    // window reports the bills made.
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_VEN.ENTIDADE WHERE ID_ENTIDADE = :REMETENTE"),
                      {call.arg(1)}).toInt() == 0)
        raiseApplicationError(-20104, QStringLiteral("Remetente do frete não cadastrado."));
    const QVariant pesoNotas = call.arg(9);
    const QVariant considerar = call.arg(7);
    // NVL turns a null status into a blank so that such an invoice is kept; a bare NOT IN would
    // drop it, as comparing null is never true. The order by invoice number makes the bill numbers
    // rise with the invoice numbers.
    auto c = s.prepare(QStringLiteral(
        "SELECT N.SEQUENCIAL_NOTA_SAIDA, N.CODIGO_EMPRESA, N.NOTA_SAIDA, C.ID_ENTIDADE, "
        "       (SELECT NVL(SUM(I.PESO), 0) FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I "
        "         WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA) PESO "
        "  FROM NORIX_MAT.NOTA_SAIDA N, NORIX_FIN.CLIENTE C, NORIX.CLAUSULA_IN K "
        " WHERE K.CHAVE = 1 AND K.NUMERO = N.SEQUENCIAL_NOTA_SAIDA AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE "
        "   AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R') "
        "   AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.FRETE_CTRC F WHERE F.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA) "
        " ORDER BY N.NOTA_SAIDA"));
    c->execute();
    // The rows are gathered before any insert because the even split needs their count, and so
    // that an invoice without a recipient stops the call before the first bill is written.
    QList<QVariantList> notas;
    while (c->next()) {
        // The insert below joins the recipient's entity, so a null here would insert no row and
        // the invoice would be left out silently.
        if (c->value(3).isNull())
            raiseApplicationError(-20105, QStringLiteral("O cliente da nota %1 não é uma entidade cadastrada: o frete não tem "
                                                         "destinatário.").arg(c->value(2).toString()));
        notas.append({c->value(0), c->value(1), c->value(2), c->value(3), c->value(4)});
    }
    for (const auto& n : notas) {
        // The weight to consider goes to the invoices by their item weights (evenly when none weighs);
        // the goods carried are the invoice's (volumes, their kind, gross weight and value), which the
        // bill's form prints.
        const double totalNotas = pesoNotas.toDouble();
        // The divisor is the P_PESO_NOTA given by the caller, not a sum taken here, so the shares
        // add up to the weight to consider only if it equals the item weights of the invoices
        // selected. With 10000 to consider, 8000 given and an invoice weighing 2000, the share is
        // 10000 * 2000 / 8000 = 2500. With a zero or null P_PESO_NOTA, four invoices get 2500
        // each.
        const double peso = totalNotas > 0 ? considerar.toDouble() * n.at(4).toDouble() / totalNotas
                                           : considerar.toDouble() / double(notas.size());
        // The list holds one value per distinct placeholder, in order of first appearance, so
        // repeated names such as :PESO or :NOTA take a single entry; a new placeholder must keep
        // that order. A share of 2500 at 120 gives 2500 / 1000 * 120 = 300.00, stored alike as
        // freight, subtotal, base and total. Each insert sees the bills before it: after bill 120
        // of a company come 121 and 122. Cities and carrier are outer joined, so a missing one
        // leaves nulls instead of losing the bill.
        s.execute(QStringLiteral(
            "INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, SEQUENCIAL_ROMANEIO, SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, "
            "  NUMERO_CTRC, SERIE, DATA_EMISSAO, DATA_RETORNO, SITUACAO, QUEMPAGA, TIPO_PRECO, TIPO_FRETE, TIPO_VIAGEM, "
            "  TIPO_SERVICO, TIPO_CONHECIMENTO, ID_ENTIDADE_REMETENTE, PROPRIEDADE_RURAL_REMETENTE, "
            "  ID_ENTIDADE_DESTINATARIO, PROPRIEDADE_RURAL_DESTINATARIO, ENDERECO_DESTINATARIO, CIDADE_DESTINATARIO, "
            "  UF_DESTINATARIO, ID_CIDADE_COLETA, ID_CIDADE_ENTREGA, ID_NATUREZA_CARGA, NOTA_SAIDA_TRANSPORTADA, "
            "  NOTA_PROPRIA, MARCA_VEICULO, PLACA, UF_PLACA, TRANSPORTADORA, ID_PRECO_FRETE, PESO_FRETE, VALOR_FRETE, "
            "  VALOR_SUBTOTAL, VALOR_SEC_CAT, VALOR_DESPESAS, VALOR_PEDAGIO, VALOR_OUTROS, BASE_CALCULO, ALIQUOTA, "
            "  VALOR_ICMS, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, OBSERVACAO, CODIGO_FRETE, SITUACAO_CTE, LIBERADO, "
            "  NOTAS_MANIFESTO, USUARIO_INCLUSAO, QTDE_VOLUMES, ESPECIE, PESO_FATURA, TOTAL_FATURA) "
            "SELECT NORIX_PEC.SQ_FRETE_CTRC.NEXTVAL, :ROMANEIO, :NOTA, :EMPRESA, "
            "       (SELECT NVL(MAX(X.NUMERO_CTRC), 0) + 1 FROM NORIX_PEC.FRETE_CTRC X WHERE X.CODIGO_EMPRESA = :EMPRESA), "
            "       'U', TRUNC(SYSDATE), TRUNC(SYSDATE), 'P', :QUEM_PAGA, :TIPO, 'P', 'I', 0, 'N', :REMETENTE, 0, "
            "       D.ID_ENTIDADE, 0, D.ENDERECO || ' ' || D.NUMERO, CD.NOME, CD.UF, R.CODIGO_CIDADE, D.CODIGO_CIDADE, "
            "       :NATUREZA, :NUMERO, 1, NULL, RO.PLACA_VEICULO, T.UF_PLACA, :TRANSPORTADORA, :PRECO, :PESO, "
            "       ROUND(:PESO / 1000 * :VALOR, 2), ROUND(:PESO / 1000 * :VALOR, 2), 0, 0, 0, 0, "
            "       ROUND(:PESO / 1000 * :VALOR, 2), 0, 0, ROUND(:PESO / 1000 * :VALOR, 2), "
            "       (SELECT MIN(O.CODIGO_NATUREZA_OPERACAO) FROM NORIX_VEN.NATUREZA_OPERACAO_FRETE O "
            "         WHERE O.UF_REMETENTE = CR.UF AND O.UF_DESTINATARIO = CD.UF), "
            "       UPPER(:OBSERVACAO), 0, 'D', 0, TO_CHAR(:NUMERO), USER, "
            "       NS.QUANTIDADE_VOLUMES, UPPER(NS.ESPECIE_VOLUMES), NS.PESO_BRUTO, NS.VALOR_TOTAL "
            "  FROM NORIX_VEN.ROMANEIO RO "
            "  JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = :NOTA "
            "  JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = :REMETENTE "
            "  JOIN NORIX_VEN.ENTIDADE D ON D.ID_ENTIDADE = :DESTINATARIO "
            "  LEFT JOIN NORIX_FIN.CIDADE CR ON CR.CODIGO_CIDADE = R.CODIGO_CIDADE "
            "  LEFT JOIN NORIX_FIN.CIDADE CD ON CD.CODIGO_CIDADE = D.CODIGO_CIDADE "
            "  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = :TRANSPORTADORA "
            " WHERE RO.SEQUENCIAL_ROMANEIO = :ROMANEIO"),
                  {romaneio, n.at(0), n.at(1), call.arg(4), call.arg(10), call.arg(1), call.arg(3), n.at(2),
                   call.arg(6), call.arg(2), peso, call.arg(8), call.arg(5), n.at(3)});
    }
    return {};
}

} // namespace

// The order of each parameter list is the contract with the functions above, which read their
// arguments by position: moving a parameter here means changing the call.arg indexes there.
void register_norix_pec_pkg_frete_ctrc(Routines& routines)
{
    const auto numero = [](const char* nome) {
        return RoutineParameter{QString::fromLatin1(nome), BindDirection::In, OracleType::Number, true, {}};
    };
    const auto texto = [](const char* nome) {
        return RoutineParameter{QString::fromLatin1(nome), BindDirection::In, OracleType::Varchar2, true, {}};
    };
    const auto data = [](const char* nome) {
        return RoutineParameter{QString::fromLatin1(nome), BindDirection::In, OracleType::Date, true, {}};
    };
    routines.add({QStringLiteral("NORIX_PEC.PKG_FRETE_CTRC.GERAR_FRETE"),
                  {numero("P_SEQUENCIAL_ROMANEIO"), numero("P_ID_ENTIDADE_REMETENTE"), numero("P_ID_PRECO_FRETE"),
                   numero("P_ID_NATUREZA_CARGA"), numero("P_QUEM_PAGA"), texto("P_OBSERVACAO"),
                   numero("P_SEQUENCIAL_TRANSPORTADORA"), numero("P_CONSIDERAR_PESO"), numero("P_VALOR_FRETE"),
                   numero("P_PESO_NOTA"), numero("P_TIPO_FRETE")},
                  std::nullopt, gerarFrete});
    routines.add({QStringLiteral("NORIX_PEC.PKG_FRETE_CTRC.GERA_NOTA"),
                  {numero("P_ID_FRETE_CTRC"), numero("P_OBJETO_CUSTO_PAGAR"), texto("P_OBSERVACAO"),
                   data("P_VENCIMENTO_PAGAR"), numero("P_OBJETO_CUSTO_RECEBER"), texto("P_ESPECIE_COBRANCA_RECEBER"),
                   data("P_VENCIMENTO_RECEBER"), texto("P_OBSERVACAO_RECEBER"), texto("P_EMPENHO_RECEBER"),
                   texto("P_EMPENHO_PAGAR")},
                  std::nullopt, geraNota});
    routines.add({QStringLiteral("NORIX_PEC.PKG_FRETE_CTRC.DESFAZER_NOTA"), {numero("P_ID_FRETE_CTRC")}, std::nullopt,
                  [](RoutineCall& call) {
                      desfazNota(call.session, call.arg(0));
                      return QVariant();
                  }});
    // Only status 'I' passes. A bill fresh from gerarFrete has 'P' and is refused, and so is an
    // unknown one, whose status reads as empty text. The bill's row is kept with status 'C' and
    // the time and user of the cancellation, so its number stays taken.
    routines.add({QStringLiteral("NORIX_PEC.PKG_FRETE_CTRC.CANCELA_FRETE"), {numero("P_ID_FRETE_CTRC")}, std::nullopt,
                  [](RoutineCall& call) {
                      const QString situacao = call.session.selectValue(
                          QStringLiteral("SELECT SITUACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :1"), {call.arg(0)})
                          .toString();
                      if (situacao != QLatin1String("I"))
                          raiseApplicationError(-20103, QStringLiteral("Somente frete impresso pode ser cancelado."));
                      desfazNota(call.session, call.arg(0));
                      call.session.execute(QStringLiteral(
                          "UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE, "
                          "USUARIO_CANCELAMENTO = USER WHERE ID_FRETE_CTRC = :1"), {call.arg(0)});
                      return QVariant();
                  }});
}

} // namespace server::packages
