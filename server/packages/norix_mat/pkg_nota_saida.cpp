// NORIX_MAT.PKG_NOTA_SAIDA, what the stand-alone outgoing invoice asks of it:
// VALIDAR_NOTA_AVULSA(invoice) records, afresh in NORIX_MAT.NOTA_SAIDA_DIVERGENCIA, what does not
// agree in the stored invoice: no recipient, no order category, no number, neither items nor a
// products total, a products total other than the sum of its items' gross amounts. The window
// closes the invoice only when nothing was recorded. An invoice that passes, of a company that
// issues NF-e, gets its NF-e record as the emitter will send it: typed ('D'), keyed to the invoice
// (SEQUENCIAL_NOTA, series, company, number, kind 1) with its recipient, totals, transport and
// access key and one item per line, and the invoice its ID_NOTA_FISCAL; each later validation
// brings a record still typed up to date, and a record sent is the authority's. A return's invoice
// keeps the NF-e its return makes.
// GERAR_TITULO_NOTA_SAIDA_AVULSA(invoice) gives an invoice without titles one receivable title per
// instalment of its payment condition (one of its total at 30 days when the condition has none),
// numbered "invoice/n", of the species and commitment its collection species names, each related
// to the invoice, due on the instalment's day or, when no business is done that day, on the next
// business day (the instalment's day kept as the original due date); an invoice that has titles, or
// nothing to receive, is left as it is.
// SALDO_PRODUTO_NS_EXP_LOTE(remittance invoice, material, reference) is what of the material the
// remittance invoice sent (its weight for a line in "KG", else its quantity) is still free for
// export: less what the export references naming that invoice and material took, the reference
// with the given key left out (0 leaves none out).
// CANCELA_NOTA_SAIDA_AVULSA(invoice) refuses an invoice already cancelled (SITUACAO 'C'), dates
// the cancellation of the others and names its user (DATA_CANCELAMENTO, USUARIO_CANCELAMENTO) and
// cancels the invoice's open titles that carry no collection instruction, as
// NORIX_NFE.PKG_NOTA_FISCAL.GERA_CANCELAMENTO_TITULO does; the caller cancels the titles with an
// instruction (the bank is told) and records the reason and the situation, in the same transaction. IMPRIME_NOTA_AVULSA_PAPEL(invoice) is 1 for an invoice that
// is printed on paper (a manual note, or one without an NF-e), 0 for one the NF-e emitter handles.
#include <vector>

#include "server/Routines.h"
#include "server/packages/norix_mat/nota_saida.h"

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

void nfeDaNotaAvulsa(Session& s, const QVariant& nota)
{
    auto cursor = s.prepare(QStringLiteral(R"(SELECT N.ID_NOTA_FISCAL
  FROM NORIX_MAT.NOTA_SAIDA N JOIN NORIX_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ AND NVL(P.UTILIZA_NFE, 0) = 1
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_DEVOLUCAO D WHERE D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA))"));
    cursor->bind(QStringLiteral("SEQ"), nota);
    cursor->execute();
    if (!cursor->next())
        return;
    QVariant id = cursor->value(0);
    if (id.isNull()) {
        id = s.selectValue(QStringLiteral("SELECT NVL(MAX(ID_NOTA_FISCAL), 0) + 1 FROM NORIX_NFE.NOTA_FISCAL"));
        s.execute(QStringLiteral(R"(INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO,
  USUARIO_CRIACAO, DATA_CRIACAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, ORIGEM, SEQUENCIAL_NOTA, EMITENTE)
SELECT :ID, 'D', 1, USER, SYSDATE, CODIGO_EMPRESA, 1, 'S', SEQUENCIAL_NOTA_SAIDA, 0
  FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ)"),
                  {id, nota});
        s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = :ID WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                  {id, nota});
    }
    if (s.selectValue(QStringLiteral("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"), {id})
            .toString() != QLatin1String("D"))
        return;   // sent: the document is the authority's now
    s.execute(QStringLiteral(R"(UPDATE NORIX_NFE.NOTA_FISCAL NF SET
  (ID_MODELO_DOCUMENTO_EFD, CATEGORIA, ESPECIE, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, DATA_SAIDA_ENTRADA, FINALIDADE,
   NATUREZA_OPERACAO, VALOR_TOTAL, VALOR_PRODUTOS, VALOR_FRETE, VALOR_DESCONTO, OUTRAS_DESPESAS, VALOR_IPI,
   VALOR_ICMS_ST, ID_DESTINATARIO, NOME_DESTINATARIO, ID_ENTIDADE_DEST, CNPJ_CPF_DEST, NOME_DEST, LOGRADOURO_DEST,
   NUMERO_DEST, COMPLEMENTO_DEST, BAIRRO_DEST, CODIGO_MUNICIPIO_DEST, MUNICIPIO_DEST, UF_DEST, CEP_DEST,
   CODIGO_PAIS_DEST, PAIS_DEST, TELEFONE_DEST, IE_DEST, INDICADOR_IE_DEST, SUFRAMA_DEST, ID_DESTINO, MODALIDADE_FRETE,
   SEQUENCIAL_TRANSPORTADORA, CPF_CNPJ_TRANS, XNOME_TRANS, IE_TRANS, ENDERECO_TRANS, PLACA_VEICULO, UF_VEICULO,
   QUANTIDADE_VOLUME, ESPECIE_VOLUME, MARCA_VOLUME, PESO_LIQUIDO, PESO_BRUTO, INFORMACOES_COMPLEMENTARES,
   CHAVE_ACESSO, SENHA_CHAVE_ACESSO) =
  (SELECT CP.ID_MODELO_DOCUMENTO_EFD, N.SEQUENCIAL_CATEGORIA_PEDIDO, N.ESPECIE, N.SERIE, N.NOTA_SAIDA,
          N.DATA_EMISSAO, N.DATA_SAIDA, TO_NUMBER(NVL(N.FINALIDADE_EMISSAO, '1')),
          (SELECT SUBSTR(MAX(NVL(NO.NOME, NO.DESCRICAO)), 1, 60) FROM NORIX_MAT.ITEM_NOTA_SERVICO I
             JOIN NORIX_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO
            WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA),
          N.VALOR_TOTAL, N.TOTAL_PRODUTOS, N.FRETE, N.DESCONTO_VALOR, N.DESPESAS_ACESSORIAS, N.VALOR_IPI,
          N.VALOR_ICMS_ST, C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.ID_ENTIDADE, NORIX.SO_NUMERO(C.CGC), C.RAZAO_SOCIAL,
          C.ENDERECO, C.NUMERO, C.COMPLEMENTO, C.BAIRRO, TO_CHAR(CI.CODIGO_IBGE), NVL(CI.NOME, C.CIDADE),
          NVL(N.UF, C.UF), C.CEP, '1058', 'BRASIL', C.TELEFONE, C.INSCRICAO_ESTADUAL,
          NVL2(C.INSCRICAO_ESTADUAL, 1, 9), C.SUFRAMA,
          CASE WHEN NVL(N.UF, C.UF) = 'EX' THEN 3 WHEN NVL(N.UF, C.UF) = E.UF THEN 1 ELSE 2 END,
          DECODE(N.TIPO_FRETE, 'C', 0, 'F', 1, NULL, 9, TO_NUMBER(N.TIPO_FRETE)), T.SEQUENCIAL_TRANSPORTADORA,
          NORIX.SO_NUMERO(NVL(T.CGC, T.CPF)), T.RAZAO_SOCIAL, T.INSCRICAO_ESTADUAL,
          SUBSTR(T.ENDERECO || NVL2(T.NUMERO, ', ' || T.NUMERO, NULL), 1, 120), N.PLACA_VEICULO, N.UF_PLACA,
          N.QUANTIDADE_VOLUMES, N.ESPECIE_VOLUMES, N.MARCA, N.PESO_LIQUIDO, N.PESO_BRUTO,
          SUBSTR(N.OBSERVACOES_CORPO, 1, 4000), NORIX_MAT.CHAVE_ACESSO_NFE(N.SEQUENCIAL_NOTA_SAIDA, 'S'),
          LPAD(SUBSTR(TO_CHAR(N.SEQUENCIAL_NOTA_SAIDA), -8), 8, '0')
     FROM NORIX_MAT.NOTA_SAIDA N
     JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
     LEFT JOIN NORIX_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO
     LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
     LEFT JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = C.CODIGO_CIDADE
     LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
    WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ)
 WHERE NF.ID_NOTA_FISCAL = :ID)"),
              {nota, id});
    // One item per line: the gross amount with the discount apart, the expenses as other costs.
    s.execute(QStringLiteral("DELETE FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID"), {id});
    s.execute(QStringLiteral(R"(INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM,
  SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, NCM, CFOP, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,
  VALOR_FRETE, VALOR_DESCONTO, VALOR_OUTROS, CST_ICMS, MODALIDADE_BC, REDUCAO_BC, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS,
  MODALIDADE_BC_ST, REDUCAO_BC_ST, BASE_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST, VALOR_ICMS_DESONERADO, CST_IPI,
  BASE_IPI, ALIQUOTA_IPI, VALOR_IPI, CST_PIS, BASE_PIS, ALIQUOTA_PIS, VALOR_PIS, CST_COFINS, BASE_COFINS,
  ALIQUOTA_COFINS, VALOR_COFINS, CODIGO_ANP, DESCRICAO_ANP, UF_CONSUMO, NUMERO_DRAWBACK, BASE_ICMS_UF_DEST,
  ALIQUOTA_FCP_UF_DEST, ALIQUOTA_ICMS_UF_DEST, ALIQUOTA_ICMS_INTER, VALOR_FCP_UF_DEST, VALOR_ICMS_UF_DEST,
  VALOR_ICMS_UF_REMET)
SELECT (SELECT NVL(MAX(ID_ITEM_NOTA), 0) FROM NORIX_NFE.ITEM_NOTA) + X.NUMERO_ITEM, :ID, X.*
  FROM (SELECT ROW_NUMBER() OVER (ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO) NUMERO_ITEM,
               I.SEQUENCIAL_PRODUTO, NVL(I.CODIGO_PRODUTO, TO_CHAR(I.CODIGO_MATERIAL)), SUBSTR(I.DESCRICAO, 1, 120),
               NORIX.SO_NUMERO(NVL(I.CODIGO_NCM, CF.CODIGO_NCM)), TO_CHAR(I.CODIGO_NATUREZA_OPERACAO),
               I.CODIGO_UNIDADE_MEDIDA,
               CASE WHEN UPPER(I.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN I.PESO ELSE I.QUANTIDADE END,
               I.VALOR_UNITARIO,
               I.VALOR_TOTAL + CASE WHEN N.ID_CUPOM IS NULL THEN NVL(I.DESCONTO_VALOR, 0) ELSE 0 END,
               I.VALOR_FRETE, NVL(I.DESCONTO_VALOR, 0) + NVL(I.VALOR_DESCONTO_RATEADO, 0), I.DESPESAS_ACESSORIAS,
               I.CODIGO_SITUACAO_TRIBUTARIA, I.MODALIDADE_ICMS, I.REDUCAO_BASE_ICMS, I.BASE_CALCULO_ICMS,
               NVL(I.ALIQUOTA_ICMS_NFE, I.ICMS), I.VALOR_ICMS_NFE, I.MODALIDADE_ICMS_ST, I.REDUCAO_BASE_ICMS_ST,
               I.BASE_CALCULO_ICMS_ST, I.ALIQUOTA_ICMS_ST, I.VALOR_ICMS_ST, I.VALOR_DESONERACAO,
               I.SITUACAO_TRIBUTARIA_IPI, I.BASE_CALCULO_IPI, I.IPI, I.IPI_VALOR, I.SITUACAO_TRIBUTARIA_PIS,
               I.BASE_CALCULO_PIS, I.ALIQUOTA_PERCENTUAL_PIS, I.VALOR_PIS_NFE, I.SITUACAO_TRIBUTARIA_COFINS,
               I.BASE_CALCULO_COFINS, I.ALIQUOTA_PERCENTUAL_COFINS, I.VALOR_COFINS_NFE, I.CODIGO_PRODUTO_ANP,
               I.DESCRICAO_PRODUTO_ANP, I.UF_CONSUMO, I.NUMERO_DRAWNBACK, I.BASE_CALCULO_ICMS_UF_DESTINO,
               I.PERCENTUAL_COMBATE_POBREZA, I.ALIQ_ICMS_INTERNA_UF_DESTINO, I.ALIQUOTA_ICMS_INTER,
               I.VALOR_COMBATE_POBREZA, I.VALOR_ICMS_INTER_UF_DESTINO, I.VALOR_ICMS_INTER_UF_REM
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
          JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQ) X)"),
              {id, nota});
    s.execute(QStringLiteral(R"(UPDATE NORIX_NFE.NOTA_FISCAL SET
  BASE_ICMS = (SELECT NVL(SUM(BASE_ICMS), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID),
  VALOR_ICMS = (SELECT NVL(SUM(VALOR_ICMS), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID),
  BASE_ICMS_ST = (SELECT NVL(SUM(BASE_ICMS_ST), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID),
  VALOR_PIS = (SELECT NVL(SUM(VALOR_PIS), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID),
  VALOR_COFINS = (SELECT NVL(SUM(VALOR_COFINS), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID),
  VALOR_ICMS_DESONERADO = (SELECT NVL(SUM(VALOR_ICMS_DESONERADO), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID)
 WHERE ID_NOTA_FISCAL = :ID)"),
              {id});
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
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                      {nota}).toInt() == 0)
        nfeDaNotaAvulsa(s, nota);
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
        // The collection species gives the title its species and commitment, as the invoice screens do;
        // a bank collection its bank, and the bank's default account where the installation keeps
        // the account on the title, as the title window does: without them no boleto of the title
        // could be drawn. A term ending on a day without business falls due on the next business
        // day, as a title saved in the title window does, the term's own day kept as the original:
        // every boleto of the title then names one due date.
        s.execute(QStringLiteral(R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA,
  CODIGO_EMPRESA_LOCAL, ID_ESPECIE_COBRANCA, SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, CODIGO_BANCO,
  SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_NOTA_SAIDA, NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO,
  DATA_VENCIMENTO_ORIGINAL, VALOR, CODIGO_INDICE, ORIGEM, USUARIO_CRIACAO)
SELECT :TITULO, N.CODIGO_EMPRESA, N.CODIGO_EMPRESA, N.ID_ESPECIE_COBRANCA, EC.SEQUENCIAL_ESPECIE_TITULO,
       EC.CODIGO_EMPENHO, CASE WHEN EC.TIPO = 'CO' THEN EC.CODIGO_BANCO END,
       CASE WHEN EC.TIPO = 'CO' AND (SELECT MAX(CONTA_CORRENTE_TITULO_RECEBER) FROM NORIX.CONFIG_NORIX) = 1
            THEN B.SEQUENCIAL_CONTA_CORRENTE END,
       N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA || '/' || :PARCELA, N.CODIGO_CLIENTE, N.DATA_EMISSAO,
       NORIX_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(N.CODIGO_EMPRESA, N.DATA_EMISSAO + :DIAS), N.DATA_EMISSAO + :DIAS,
       :VALOR, N.CODIGO_INDICE, 'F', USER
  FROM NORIX_MAT.NOTA_SAIDA N
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = N.ID_ESPECIE_COBRANCA
  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = EC.CODIGO_BANCO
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

} // namespace

void cancelaTitulosAbertosDaNota(Session& s, const QVariant& nota)
{
    auto titulos = s.prepare(QStringLiteral(R"(SELECT T.SEQUENCIAL_TITULO_RECEBER, N.CODIGO_EMPRESA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER)
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
 WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQ AND T.DATA_BAIXA IS NULL
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
 ORDER BY T.SEQUENCIAL_TITULO_RECEBER)"));
    titulos->bind(QStringLiteral("SEQ"), nota);
    titulos->execute();
    std::vector<QVariantList> abertos;
    while (titulos->next())
        abertos.push_back({titulos->value(0), titulos->value(1), titulos->value(2)});
    for (const QVariantList& t : abertos)
        s.execute(QStringLiteral("BEGIN NORIX_NFE.PKG_NOTA_FISCAL.GERA_CANCELAMENTO_TITULO(:TITULO, :EMPRESA, :VALOR, "
                                 ":VALOR); END;"),
                  t);
}

namespace {

QVariant cancelaNotaSaidaAvulsa(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant nota = call.arg(0);
    exigeNota(s, nota);
    if (s.selectValue(QStringLiteral("SELECT NVL(SITUACAO, ' ') FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                      {nota}).toString() == QLatin1String("C"))
        raiseApplicationError(-20022, QStringLiteral("Nota fiscal de saída já cancelada."));
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET DATA_CANCELAMENTO = SYSDATE, USUARIO_CANCELAMENTO = USER "
                             "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {nota});
    cancelaTitulosAbertosDaNota(s, nota);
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
