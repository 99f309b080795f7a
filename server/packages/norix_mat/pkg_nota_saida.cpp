// NORIX_MAT.PKG_NOTA_SAIDA, what the stand-alone outgoing invoice asks of it:
// VALIDAR_NOTA_AVULSA(invoice) records, afresh in NORIX_MAT.NOTA_SAIDA_DIVERGENCIA, what does not
// agree in the stored invoice: no recipient, no order category, no number, neither items nor a
// products total, a products total other than the sum of its items' gross amounts. The window
// closes the invoice only when nothing was recorded.
// GERAR_TITULO_NOTA_SAIDA_AVULSA(invoice) gives an invoice without titles one receivable title per
// instalment of its payment condition (one of its total at 30 days when the condition has none),
// numbered "invoice/n", of the species and commitment its collection species names, each related
// to the invoice; an invoice that has titles, or nothing to receive, is left as it is.
// SALDO_PRODUTO_NS_EXP_LOTE(remittance invoice, material, reference) is what of the material the
// remittance invoice sent (its weight for a line in "KG", else its quantity) is still free for
// export: less what the export references naming that invoice and material took, the reference
// with the given key left out (0 leaves none out).
// CANCELA_NOTA_SAIDA_AVULSA(invoice) refuses an invoice already cancelled (SITUACAO 'C') and
// dates the cancellation of the others (DATA_CANCELAMENTO); the caller records the reason and the
// situation in the same transaction. IMPRIME_NOTA_AVULSA_PAPEL(invoice) is 1 for an invoice that
// is printed on paper (a manual note, or one without an NF-e), 0 for one the NF-e emitter handles.
#include <vector>

#include "server/Routines.h"

namespace server::packages {

namespace {

double numero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

QString texto(double valor)
{
    return QString::number(valor, 'f', 2);
}

void exigeNota(Session& s, const QVariant& nota)
{
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                      {nota}).toInt() == 0)
        raiseApplicationError(-20021, QStringLiteral("Nota fiscal de saída não encontrada."));
}

QVariant validarNotaAvulsa(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    exigeNota(s, nota);
    s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_SAIDA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota});
    const auto registra = [&](const QString& descricao, const QVariant& a, const QVariant& b) {
        s.execute(QStringLiteral("INSERT INTO NORIX_MAT.NOTA_SAIDA_DIVERGENCIA (ID_NOTA_SAIDA_DIVERGENCIA, "
                                 "SEQUENCIAL_NOTA_SAIDA, DESCRICAO, VALOR_A, VALOR_B) "
                                 "VALUES (NORIX_MAT.SQ_NOTA_SAIDA_DIVERGENCIA.NEXTVAL, :SEQ, :DESCRICAO, :A, :B)"),
                  {nota, descricao, a, b});
    };
    const auto coluna = [&](const char* nome) {
        return s.selectValue(QStringLiteral("SELECT %1 FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ")
                                 .arg(QLatin1String(nome)), {nota});
    };
    const auto vazio = [](const QVariant& v) { return numero(v) == 0; };
    if (vazio(coluna("CODIGO_CLIENTE")) && vazio(coluna("CODIGO_FORNECEDOR")))
        registra(QStringLiteral("Destinatário não informado."), {}, {});
    if (vazio(coluna("SEQUENCIAL_CATEGORIA_PEDIDO")))
        registra(QStringLiteral("Categoria do pedido não informada."), {}, {});
    if (vazio(coluna("NOTA_SAIDA")))
        registra(QStringLiteral("Número da nota não informado."), {}, {});
    const int itens = s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO "
                                                   "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota}).toInt();
    // The products are the lines' gross, their discounts apart, as the NF-e's products total is: a
    // line's total is net of its discount but on a coupon's invoice, whose lines keep the gross.
    const double somaItens = numero(s.selectValue(QStringLiteral(R"(SELECT NVL(SUM(I.VALOR_TOTAL
              + CASE WHEN N.ID_CUPOM IS NULL THEN NVL(I.DESCONTO_VALOR, 0) ELSE 0 END), 0)
  FROM NORIX_MAT.ITEM_NOTA_SERVICO I JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ)"), {nota}));
    const double totalProdutos = numero(coluna("TOTAL_PRODUTOS"));
    if (itens == 0) {
        if (totalProdutos <= 0)
            registra(QStringLiteral("Nota fiscal sem itens."), texto(totalProdutos), texto(0));
    } else if (qRound64(totalProdutos * 100) != qRound64(somaItens * 100)) {
        registra(QStringLiteral("Valor dos produtos da nota difere da soma dos itens."), texto(totalProdutos),
                 texto(somaItens));
    }
    return {};
}

QVariant gerarTituloNotaSaidaAvulsa(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    exigeNota(s, nota);
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER "
                                     "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota}).toInt() > 0)
        return {};
    const double total = numero(s.selectValue(QStringLiteral("SELECT NVL(VALOR_TOTAL, 0) FROM NORIX_MAT.NOTA_SAIDA "
                                                             "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {nota}));
    if (total <= 0)
        return {};
    // The instalments of the invoice's payment condition, else one at 30 days. Each is its share in
    // cents; the last takes what is left, so that the titles add up to the invoice.
    struct Parcela {
        int dias;
        double percentual;   // < 0: an equal share
    };
    std::vector<Parcela> parcelas;
    auto cursor = s.prepare(QStringLiteral(R"(SELECT NVL(P.DIAS, 0), NVL(P.PERCENTUAL, -1)
  FROM NORIX_MAT.NOTA_SAIDA N, NORIX_VEN.CONDICAO_PAGAMENTO_PARCELA P
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ AND P.SEQUENCIAL_CONDICAO_PAGAMENTO = N.SEQUENCIAL_CONDICAO_PAGAMENTO
 ORDER BY P.NUMERO_PARCELA)"));
    cursor->bind(QStringLiteral("SEQ"), nota);
    cursor->execute();
    while (cursor->next())
        parcelas.push_back({cursor->value(0).toInt(), cursor->value(1).toDouble()});
    if (parcelas.empty())
        parcelas.push_back({30, 100});
    const qint64 centavos = qRound64(total * 100);
    qint64 distribuido = 0;
    for (std::size_t i = 0; i < parcelas.size(); ++i) {
        const bool ultima = i + 1 == parcelas.size();
        const double parte = parcelas[i].percentual < 0 ? 100.0 / double(parcelas.size()) : parcelas[i].percentual;
        const qint64 valor = ultima ? centavos - distribuido : qRound64(double(centavos) * parte / 100.0);
        distribuido += valor;
        const QVariant titulo = s.selectValue(QStringLiteral("SELECT NORIX_FIN.SQ_TITULO_RECEBER.NEXTVAL FROM DUAL"));
        // The collection species gives the title its species and commitment, as the invoice screens do.
        s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA,
  CODIGO_EMPRESA_LOCAL, ID_ESPECIE_COBRANCA, SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, SEQUENCIAL_NOTA_SAIDA,
  NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, CODIGO_INDICE, ORIGEM,
  USUARIO_CRIACAO)
SELECT :TITULO, N.CODIGO_EMPRESA, N.CODIGO_EMPRESA, N.ID_ESPECIE_COBRANCA, EC.SEQUENCIAL_ESPECIE_TITULO,
       EC.CODIGO_EMPENHO, N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA || '/' || :PARCELA, N.CODIGO_CLIENTE, N.DATA_EMISSAO,
       N.DATA_EMISSAO + :DIAS, N.DATA_EMISSAO + :DIAS, :VALOR, N.CODIGO_INDICE, 'F', USER
  FROM NORIX_MAT.NOTA_SAIDA N
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = N.ID_ESPECIE_COBRANCA
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ)"),
                  {titulo, int(i + 1), parcelas[i].dias, double(valor) / 100.0,
                   nota});
        s.execute(QStringLiteral("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
                                 "SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) "
                                 "SELECT :TITULO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO FROM NORIX_MAT.NOTA_SAIDA "
                                 "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                  {titulo, nota});
    }
    return {};
}

QVariant saldoProdutoNsExpLote(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant enviado = s.selectValue(QStringLiteral(R"(SELECT NVL(SUM(CASE WHEN UPPER(CODIGO_UNIDADE_MEDIDA) = 'KG'
                                                THEN NVL(PESO, 0) ELSE NVL(QUANTIDADE, 0) END), 0)
  FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA AND CODIGO_MATERIAL = :MATERIAL)"),
                                           {call.arg(0), call.arg(1)});
    const QVariant exportado = s.selectValue(QStringLiteral(R"(SELECT NVL(SUM(QUANTIDADE_EXPORTADA), 0)
  FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO
 WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA AND CODIGO_MATERIAL = :MATERIAL AND ID_ITEM_NOTA_EXPORTACAO <> NVL(:REFERENCIA, 0))"),
                                             {call.arg(0), call.arg(1), call.arg(2)});
    return numero(enviado) - numero(exportado);
}

QVariant cancelaNotaSaidaAvulsa(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    exigeNota(s, nota);
    if (s.selectValue(QStringLiteral("SELECT NVL(SITUACAO, ' ') FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                      {nota}).toString() == QLatin1String("C"))
        raiseApplicationError(-20022, QStringLiteral("Nota fiscal de saída já cancelada."));
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET DATA_CANCELAMENTO = SYSDATE WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {nota});
    return {};
}

QVariant imprimeNotaAvulsaPapel(RoutineCall& call)
{
    return call.session.selectValue(QStringLiteral(
        "SELECT CASE WHEN NVL(NOTA_MANUAL, 0) = 1 OR ID_NOTA_FISCAL IS NULL THEN 1 ELSE 0 END "
        "  FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {call.arg(0)});
}

std::vector<RoutineParameter> nota()
{
    return {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}}};
}

} // namespace

void register_norix_mat_pkg_nota_saida(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA_AVULSA"), nota(), std::nullopt,
                  validarNotaAvulsa});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_SAIDA.GERAR_TITULO_NOTA_SAIDA_AVULSA"), nota(), std::nullopt,
                  gerarTituloNotaSaidaAvulsa});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_SAIDA.SALDO_PRODUTO_NS_EXP_LOTE"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_CODIGO_MATERIAL"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_ID_ITEM_NOTA_EXPORTACAO"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Number, saldoProdutoNsExpLote});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_SAIDA.CANCELA_NOTA_SAIDA_AVULSA"), nota(), std::nullopt,
                  cancelaNotaSaidaAvulsa});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_SAIDA.IMPRIME_NOTA_AVULSA_PAPEL"), nota(), OracleType::Number,
                  imprimeNotaAvulsaPapel});
}

} // namespace server::packages
