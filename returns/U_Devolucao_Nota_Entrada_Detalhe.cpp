/*
 * Edits one purchase return: its header, the incoming invoices linked to it, the returned items
 * and the tax lines of its outgoing invoice. The header row belongs to the list's data source and
 * is reached through Cabecalho(), while the queries for links, items and totals are reopened on
 * its ID_NOTA_DEVOLUCAO. A change of expenses or discounts runs from the edit's exit to
 * RecalculaIcms, which spreads the amounts over the items, then to AtualizaTributacao, which
 * rebuilds the tax lines, and to atualizaLabelTotal. One window serves many openings, so FormShow
 * must set every lock, caption and remembered value again.
 */
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

#include <cfenv>
#include <cmath>

#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/DisabledControls.h"
#include "platform/data/Transaction.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Tributacao.h"

using namespace devolucao_detalhe;

TF_Devolucao_Nota_Entrada_Detalhe* F_Devolucao_Nota_Entrada_Detalhe = nullptr;

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");

// Reads a missing field and a null one alike as 0, so callers can add up optional columns without
// testing each. A result of 0 therefore does not prove that the column holds a zero.
double Numero(const db::TField* f)
{
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The joins every view of the returned material items shares: an item counts with its material,
// its link, invoice and entry category, the invoice line of the same material and warehouse, the
// return and the warehouse.
const char* const JuncoesItem = R"(  FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I
  JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO
  JOIN NORIX_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
  JOIN NORIX_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  JOIN NORIX_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
                                AND IE.CODIGO_MATERIAL = I.CODIGO_MATERIAL
                                AND IE.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
  JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
  JOIN NORIX_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
)";

// Reopens a query on one return.
void ReabrePorDevolucao(db::TQuery* q, const QVariant& id)
{
    // The query is closed before its key is changed, so the rows shown afterwards belong to the
    // new return and not to the one open before.
    q->Close();
    q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
    AbreFormatada(q);
}

// Gives the country code of the company as text, or an empty string when the company has no row or
// no matching country. AtualizaTributacao compares the result with "55", so an unknown country
// takes the path that generates nothing.
QString PaisEmpresa(const QVariant& empresa)
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral("SELECT TO_CHAR(P.CODIGO_PAIS) FROM NORIX_FIS.EMPRESA E, NORIX_FIS.PAIS P "
                                  "WHERE P.ID_PAIS = E.ID_PAIS AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

// The tax lines of a livestock return's invoice, summed from its invoice lines with the company's
// ICMS group. Each line is looked up and created with the tax type it ends with, so that a transfer
// note's items all add up in one line. The commit is the block's own only outside a caller's
// transaction.
QString TributacaoGado(bool confirma)
{
    // The block deletes the invoice's tax lines before it sums them anew, so running it twice does
    // not double them. Each invoice line adds to an ICMS line, to a zero-rate line for the reduced
    // part when there is a reduction, and to an IPI line. For 1000.00 with a 10% discount, 20%
    // reduction and 12% rate, the base is 900.00: ICMS gets base 720.00 and tax 86.40, the reduced
    // part 180.00, and IPI base 900.00. A missing ICMS group item raises an error, which also
    // stops the rebuild.
    QString sql = QStringLiteral(R"(DECLARE
  v_uf_empresa VARCHAR2(2);
  v_grupo_icms NUMBER;
  v_nat_dentro NUMBER;
  v_nat_fora NUMBER;
  v_natureza NUMBER;
  v_uf VARCHAR2(2);
  v_transferencia NUMBER;
  v_nat_grupo NUMBER;
  v_aliquota NUMBER;
  v_reducao NUMBER;
  v_tipo_grupo NUMBER;
  v_tipo_reducao NUMBER;
  v_desconto NUMBER;
  v_base NUMBER;
  v_base_ipi NUMBER;
  v_tipo NUMBER;
  v_tipo_ipi NUMBER;
  v_n NUMBER;
BEGIN
  DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA;

  SELECT MAX(E.UF) INTO v_uf_empresa FROM NORIX_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA;
  SELECT MAX(P.SEQUENCIAL_GRUPO_ICMS), MAX(P.NATUREZA_DENTRO_ESTADO), MAX(P.NATUREZA_FORA_ESTADO)
    INTO v_grupo_icms, v_nat_dentro, v_nat_fora
    FROM NORIX_PEC.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA;

  SELECT MAX(G.CODIGO_NATUREZA_OPERACAO), MAX(S.UF) INTO v_natureza, v_uf
    FROM NORIX_VEN.ITEM_GRUPO_ICMS G, NORIX_MAT.NOTA_SAIDA S, NORIX_MAT.ESTADO U
   WHERE S.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
     AND G.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO
     AND U.UF = S.UF
     AND G.DESTINO = U.CODIGO_REGIAO_UF;
  v_transferencia := NULL;
  IF v_natureza IS NULL THEN
    SELECT MAX(C.CODIGO_NATUREZA_OPERACAO), MAX(S.UF), MAX(C.NOTA_TRANSFERENCIA_ICMS)
      INTO v_natureza, v_uf, v_transferencia
      FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.CATEGORIA_PEDIDO C
     WHERE S.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
       AND C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO;
  END IF;

  IF NVL(v_uf_empresa, 'x') <> NVL(v_uf, 'x') THEN
    v_nat_grupo := v_nat_fora;
  ELSE
    v_nat_grupo := v_nat_dentro;
  END IF;

  SELECT COUNT(*), MAX(DECODE(ST.CODIGO_TIPO_TRIBUTACAO, 1, G.ALIQUOTA, 0)), MAX(NVL(G.REDUCAO, 0)),
         MAX(ST.CODIGO_TIPO_TRIBUTACAO)
    INTO v_n, v_aliquota, v_reducao, v_tipo_grupo
    FROM NORIX_VEN.ITEM_GRUPO_ICMS G, NORIX_FIS.SITUACAO_TRIBUTARIA ST, NORIX_MAT.ESTADO U
   WHERE G.CODIGO_NATUREZA_OPERACAO = v_nat_grupo
     AND U.UF = v_uf
     AND G.DESTINO = U.CODIGO_REGIAO_UF
     AND G.SEQUENCIAL_GRUPO_ICMS = v_grupo_icms
     AND ST.CODIGO_SITUACAO_TRIBUTARIA = G.CODIGO_SITUACAO_TRIBUTARIA;
  IF v_n = 0 THEN
    RAISE_APPLICATION_ERROR(-20009, 'Item Grupo ICMS não cadastrado para natureza de operação ' || v_nat_grupo
                                    || ' e destino ' || v_uf || '!');
  END IF;
  SELECT DECODE(MAX(UTILIZA_TRIBUTACAO_ICMS_OUTRAS), 1, 3, 2) INTO v_tipo_reducao FROM NORIX.CONFIG_NORIX;

  SELECT MAX(C.CODIGO_NATUREZA_OPERACAO), MAX(S.UF), MAX(C.NOTA_TRANSFERENCIA_ICMS)
    INTO v_natureza, v_uf, v_transferencia
    FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.CATEGORIA_PEDIDO C
   WHERE S.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
     AND C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO;

  SELECT NVL(SUM(PERCENTUAL), 0) INTO v_desconto
    FROM NORIX_MAT.NOTA_SAIDA_DESCONTO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA;
  SELECT NVL(MAX(CASE WHEN O.CODIGO_EMPRESA IS NOT NULL THEN O.CODIGO_TIPO_TRIBUTACAO END),
             NVL(MAX(CASE WHEN O.CODIGO_EMPRESA IS NULL THEN O.CODIGO_TIPO_TRIBUTACAO END), 2))
    INTO v_tipo_ipi
    FROM NORIX_MAT.OBSERVACAO_IMPOSTO O
   WHERE (O.CODIGO_EMPRESA = :CODIGO_EMPRESA OR O.CODIGO_EMPRESA IS NULL)
     AND O.CODIGO_NATUREZA_OPERACAO = v_nat_grupo
     AND O.CODIGO_TIPO_IMPOSTO = 2;

  FOR r IN (SELECT I.VALOR_TOTAL, I.CODIGO_NATUREZA_OPERACAO
              FROM NORIX_MAT.ITEM_NOTA_SERVICO I
             WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
             ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO) LOOP
    IF r.CODIGO_NATUREZA_OPERACAO IS NOT NULL THEN
      v_natureza := r.CODIGO_NATUREZA_OPERACAO;
    END IF;
    v_base := NVL(r.VALOR_TOTAL, 0) - NVL(r.VALOR_TOTAL, 0) * v_desconto / 100;
    v_base_ipi := v_base;
    IF v_transferencia = 1 THEN
      v_tipo := 3;
    ELSE
      v_tipo := v_tipo_grupo;
    END IF;

    SELECT COUNT(*) INTO v_n FROM NORIX_FIS.TRIBUTACAO_SAIDA
     WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND CODIGO_TIPO_IMPOSTO = 1
       AND CODIGO_TIPO_TRIBUTACAO = v_tipo AND ALIQUOTA = v_aliquota AND CODIGO_NATUREZA_OPERACAO = v_natureza;
    IF v_n > 0 THEN
      UPDATE NORIX_FIS.TRIBUTACAO_SAIDA
         SET BASE_CALCULO = NVL(BASE_CALCULO, 0) + ROUND(v_base - v_base * v_reducao / 100, 2),
             IMPOSTO_DEBITADO = NVL(IMPOSTO_DEBITADO, 0) + ROUND((v_base - v_base * v_reducao / 100) * v_aliquota / 100, 2)
       WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND CODIGO_TIPO_IMPOSTO = 1
         AND CODIGO_TIPO_TRIBUTACAO = v_tipo AND ALIQUOTA = v_aliquota AND CODIGO_NATUREZA_OPERACAO = v_natureza;
    ELSE
      INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,
             CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ALIQUOTA, BASE_CALCULO,
             IMPOSTO_DEBITADO)
      VALUES (NORIX_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :SEQUENCIAL_NOTA_SAIDA, v_natureza, 1, v_tipo, v_aliquota,
              ROUND(v_base - v_base * v_reducao / 100, 2),
              ROUND((v_base - v_base * v_reducao / 100) * v_aliquota / 100, 2));
    END IF;

    IF v_reducao > 0 THEN
      SELECT COUNT(*) INTO v_n FROM NORIX_FIS.TRIBUTACAO_SAIDA
       WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND CODIGO_TIPO_IMPOSTO = 1
         AND CODIGO_TIPO_TRIBUTACAO = v_tipo_reducao AND ALIQUOTA = 0 AND CODIGO_NATUREZA_OPERACAO = v_natureza;
      IF v_n > 0 THEN
        UPDATE NORIX_FIS.TRIBUTACAO_SAIDA
           SET BASE_CALCULO = NVL(BASE_CALCULO, 0) + ROUND(v_base * v_reducao / 100, 2), ALIQUOTA = 0,
               IMPOSTO_DEBITADO = 0
         WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND CODIGO_TIPO_IMPOSTO = 1
           AND CODIGO_TIPO_TRIBUTACAO = v_tipo_reducao AND ALIQUOTA = 0 AND CODIGO_NATUREZA_OPERACAO = v_natureza;
      ELSE
        INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,
               CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ALIQUOTA, BASE_CALCULO,
               IMPOSTO_DEBITADO)
        VALUES (NORIX_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :SEQUENCIAL_NOTA_SAIDA, v_natureza, 1, v_tipo_reducao, 0,
                ROUND(v_base * v_reducao / 100, 2), 0);
      END IF;
    END IF;

    SELECT COUNT(*) INTO v_n FROM NORIX_FIS.TRIBUTACAO_SAIDA
     WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND CODIGO_TIPO_IMPOSTO = 2
       AND CODIGO_TIPO_TRIBUTACAO = v_tipo_ipi AND CODIGO_NATUREZA_OPERACAO = v_natureza;
    IF v_n > 0 THEN
      UPDATE NORIX_FIS.TRIBUTACAO_SAIDA SET BASE_CALCULO = NVL(BASE_CALCULO, 0) + v_base_ipi
       WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND CODIGO_TIPO_IMPOSTO = 2
         AND CODIGO_TIPO_TRIBUTACAO = v_tipo_ipi AND CODIGO_NATUREZA_OPERACAO = v_natureza;
    ELSE
      INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA,
             CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO)
      VALUES (NORIX_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :SEQUENCIAL_NOTA_SAIDA, v_natureza, 2, v_tipo_ipi, v_base_ipi);
    END IF;
  END LOOP;
)");
    if (confirma)
        sql += QStringLiteral("  COMMIT;\n");
    return sql + QStringLiteral("END;");
}

} // namespace

// The global pointer is cleared only when it still names this window, so destroying one instance
// does not wipe out the reference to another.
TF_Devolucao_Nota_Entrada_Detalhe::~TF_Devolucao_Nota_Entrada_Detalhe()
{
    if (F_Devolucao_Nota_Entrada_Detalhe == this)
        F_Devolucao_Nota_Entrada_Detalhe = nullptr;
}

// Builds controls, queries and events in one pass, and the order matters: data sources must exist
// before the grids bound to them, and the handlers that others copy must be set before they are
// copied. No query is opened here; FormShow opens them once the header row is known.
TF_Devolucao_Nota_Entrada_Detalhe::TF_Devolucao_Nota_Entrada_Detalhe(core::TComponent* owner,
                                                                     db::TDataSource* devolucao,
                                                                     TF_Devolucao_Nota_Entrada* lista)
    : TF_DetailGrid2(owner), devolucao_(devolucao), lista_(lista)
{
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Devolução Nota Entrada"));
    SetClientWidth(900);
    SetClientHeight(600);

    CriaCabecalho(devolucao);

    DBEDespesasAcessorias = CriaEdit(this, TabValores, devolucao, QStringLiteral("DBEDespesasAcessorias"),
                                     QStringLiteral("DESPESAS_ACESSORIAS"), QStringLiteral("Despesas Acessórias"), 8, 8, 110);
    // Enter and Exit work as a pair: Enter notes the amount before typing and Exit compares it
    // with the amount after, so merely passing through the field starts no recalculation.
    DBEDespesasAcessorias->OnEnter = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasEnter);
    DBEDespesasAcessorias->OnExit = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasExit);
    DBEDescontos = CriaEdit(this, TabValores, devolucao, QStringLiteral("DBEDescontos"), QStringLiteral("DESCONTOS"),
                            QStringLiteral("Descontos"), 130, 8, 110);
    DBEDescontos->OnEnter = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosEnter);
    DBEDescontos->OnExit = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosExit);
    DBESubstICMS = CriaEdit(this, TabValores, devolucao, QStringLiteral("DBESubstICMS"), QStringLiteral("VALOR_ICMS_ST"),
                            QStringLiteral("Subst. ICMS"), 252, 8, 110);
    DBESubstICMS->SetEnabled(false);
    // The handlers are copied from the discount edit, so they must already be assigned to it. A
    // later change to the discount handlers' assignment would not reach this edit by itself.
    DBESubstICMS->OnEnter = DBEDescontos->OnEnter;
    DBESubstICMS->OnExit = DBEDescontos->OnExit;
    // Only a starting caption: FormShow sets the three labels to zero again and atualizaLabelTotal
    // then fills in the real amounts.
    const QString zero = core::FormatFloat(FormatoValor, 0);
    CriaLabel(this, TabValores, QStringLiteral("lblTituloTotalItens"), QStringLiteral("Valor Total Itens Devolvidos"), 8, 60);
    lblTotalItens = CriaLabel(this, TabValores, QStringLiteral("lblTotalItens"), zero, 8, 76);
    CriaLabel(this, TabValores, QStringLiteral("lblTituloValorTotal"), QStringLiteral("Valor Total da Nota"), 200, 60);
    lblValorTotal = CriaLabel(this, TabValores, QStringLiteral("lblValorTotal"), zero, 200, 76);
    CriaLabel(this, TabValores, QStringLiteral("lblTituloValorIpiDevolvido"), QStringLiteral("Valor IPI Devolvido"), 392, 60);
    lblValorIpiDevolvido = CriaLabel(this, TabValores, QStringLiteral("lblValorIpiDevolvido"), zero, 392, 76);

    // Besides the stored columns, each row carries amounts that RecalculaIcms and the grid need.
    // VALOR_TOTAL is typed quantity times unit price, and VALOR_TOTAL_ITEM takes off the discount
    // and adds the expenses: 10 at 5.00 with 3.00 discount and 2.00 expenses gives 50.00 and
    // 49.00. TOTAL_PRODUTOS and TOTAL_FRETE_PRODUTO are sums over the whole return, repeated on
    // every row. The tax situations, CFOP and unit come through left joins, so an item with a
    // missing or unknown code still shows.
    const QString itemSql = QStringLiteral(R"(SELECT /*PRG# 1612*/ I.*,
       I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO VALOR_TOTAL,
       I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO - NVL(I.VALOR_DESCONTO, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) VALOR_TOTAL_ITEM,
       (SELECT SUM(I2.QUANTIDADE_DIGITADA * I2.VALOR_UNITARIO)
          FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I2, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E2
         WHERE E2.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
           AND I2.ID_ENTRADA_NOTA_DEVOLUCAO = E2.ID_ENTRADA_NOTA_DEVOLUCAO) TOTAL_PRODUTOS,
       (SELECT SUM(I2.VALOR_FRETE)
          FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I2, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E2
         WHERE E2.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
           AND I2.ID_ENTRADA_NOTA_DEVOLUCAO = E2.ID_ENTRADA_NOTA_DEVOLUCAO) TOTAL_FRETE_PRODUTO,
       IE.SEQUENCIAL_ITEM_ENTRADA, IE.ICMS, IE.IPI, IE.VALOR_IPI VALOR_IPI_ENTRADA,
       NVL(IE.DESTACA_IPI_BC_ICMS_ENTRADA, 0) DESTACA_IPI_BC_ICMS_ENTRADA,
       IE.VALOR_MERCADORIA, IE.CODIGO_SITUACAO_TRIBUTARIA, M.ID_CLASSIFICACAO_FISCAL,
       M.NOME NOME_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, M.UTILIZA_LOTE_VALIDADE, A.NOME NOME_ALMOXARIFADO,
       D.SEQUENCIAL_NOTA_SAIDA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA,
       CNE.CONTROLE_PATRIMONIAL, CNE.OPERACAO_CONTROLE_PATRIMONIAL,
       CASE WHEN NVL(I.QUANTIDADE, 0) = 0 AND NVL(I.QUANTIDADE_DIGITADA, 0) = 0 THEN 0
            WHEN NVL(I.QUANTIDADE_DIGITADA, 0) = 0 THEN I.QUANTIDADE * I.VALOR_UNITARIO / I.QUANTIDADE
            ELSE I.QUANTIDADE * I.VALOR_UNITARIO / I.QUANTIDADE_DIGITADA END VALOR_UNITARIO_CONVERTIDO,
       CASE WHEN NVL(IE.VALOR_UNITARIO_ITEM, 0) <> 0 THEN IE.VALOR_UNITARIO_ITEM
            WHEN NVL(IE.QUANTIDADE_CONVERSAO, 0) = 0 THEN IE.VALOR_TOTAL
            ELSE IE.VALOR_TOTAL / IE.QUANTIDADE_CONVERSAO END VALOR_UNITARIO_ENTRADA,
       I.QUANTIDADE * M.PESO_LIQUIDO PESO_LIQUIDO, I.QUANTIDADE * M.PESO_BRUTO PESO_BRUTO,
       IE.CODIGO_UNIDADE_MEDIDA CODIGO_UNIDADE_ENTRADA, IE.VALOR_DESCONTO VALOR_DESCONTO_ITEM, IE.REDUCAO_ICMS,
       IE.SITUACAO_TRIBUTARIA_PIS ST_NOTA_ENTRADA_PIS_COFINS, IE.SITUACAO_TRIBUTARIA_PIS CST_PIS_COFINS_ENTRADA,
       ST.DESCRICAO DESCRICAO_SITUACAO_ICMS, ST.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_ICMS,
       ST.SUBSTITUICAO_TRIBUTARIA,
       SI.DESCRICAO DESCRICAO_SITUACAO_IPI, SI.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_IPI,
       SP.DESCRICAO DESCRICAO_SITUACAO_PIS_COFINS, SP.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_PIS,
       SC.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_COFINS,
       NVL(SC.POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,
       NVL(SC.DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_BASE_PIS, NVL(SC.DEDUZ_ICMS_BASE_COFINS, 0) DEDUZ_ICMS_BASE_COFINS,
       NVL(SC.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(SC.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS,
       O.NOME DESCRICAO_NATUREZA_OPERACAO, U.DESCRICAO DESCRICAO_UNIDADE_DIGITADA
)") + QLatin1String(JuncoesItem) + QStringLiteral(R"(  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.SITUACAO_TRIBUTARIA_ICMS
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS
                                                       AND SP.OPERACAO = 'E'
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SC ON SC.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_COFINS
                                                       AND SC.OPERACAO = 'E'
  LEFT JOIN NORIX_MAT.NATUREZA_OPERACAO O ON O.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO
  LEFT JOIN NORIX_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = I.CODIGO_UNIDADE_DIGITADA
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
 ORDER BY I.ID_ITEM_NOTA_DEVOLUCAO)");
    Q_Item = CriaQuery(this, QStringLiteral("Q_Item"), itemSql);
    // Edits stay in the dataset until they are applied through Upd_Item. Its insert list is empty,
    // as items are not inserted from here. In the update list an entry with a second text writes
    // that expression instead of the column's own value: a null TRIBUTACAO_ALTERADA_MANUAL is
    // stored as 0, and DESTACA_IPI_BASE_CALCULO_ICMS takes the value of
    // DESTACA_IPI_BC_ICMS_ENTRADA, which the query reads from the incoming invoice line.
    Q_Item->CachedUpdates = true;
    // The columns the item window may change, and the discount the grid lets the user type (the
    // recalculation spreads it again from the header).
    Upd_Item = CriaAtualizacao(this, Q_Item, QStringLiteral("Upd_Item"), QStringLiteral("NORIX_MAT.ITEM_NOTA_DEVOLUCAO"),
        QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"), {},
        {{"VALOR_DESCONTO"}, {"CODIGO_UNIDADE_DIGITADA"}, {"QUANTIDADE_DIGITADA"}, {"QUANTIDADE"}, {"VALOR_UNITARIO"},
         {"SITUACAO_TRIBUTARIA_ICMS"}, {"SITUACAO_TRIBUTARIA_IPI"}, {"CODIGO_NATUREZA_OPERACAO"}, {"ALIQUOTA_IPI_NFE"},
         {"ALIQUOTA_ICMS_NFE"}, {"REDUCAO_BASE_ICMS"}, {"VALOR_IPI"}, {"VALOR_IPI_NFE"}, {"DESPESAS_ACESSORIAS"},
         {"VALOR_FRETE"}, {"VALOR_ICMS_NFE"}, {"BASE_CALCULO_ICMS"}, {"BASE_CALCULO_ICMS_ST"}, {"ALIQUOTA_ICMS_ST"},
         {"VALOR_ICMS_ST"}, {"BASE_CALCULO_IPI"}, {"SITUACAO_TRIBUTARIA_PIS"}, {"BASE_CALCULO_PIS"},
         {"ALIQUOTA_PERCENTUAL_PIS"}, {"VALOR_PIS_NFE"}, {"ALIQUOTA_PERCENTUAL_COFINS"}, {"VALOR_COFINS_NFE"},
         {"BASE_CALCULO_COFINS"}, {"TRIBUTACAO_ALTERADA_MANUAL", "NVL(:TRIBUTACAO_ALTERADA_MANUAL, 0)"},
         {"DESTACA_IPI_BASE_CALCULO_ICMS", ":DESTACA_IPI_BC_ICMS_ENTRADA"}, {"QUANTIDADE_CAIXA"},
         {"QUANTIDADE_CAIXA_DIGITADA"}, {"DIFAL_BASE_ICMS_DESTINO"}, {"DIFAL_ALIQUOTA_ICMS_DESTINO"},
         {"DIFAL_VALOR_ICMS_DESTINO"}, {"DIFAL_ALIQUOTA_REDUCAO_DESTINO"}, {"DIFAL_PERCENTUAL_PARTILHA"},
         {"DIFAL_PERCENTUAL_POBREZA"}, {"DIFAL_VALOR_COMBATE_POBREZA"}, {"DIFAL_VALOR_ICMS_INICIO"},
         {"DIFAL_ALIQUOTA_INTERESTADUAL"}, {"FORMA_CALCULO_DIFAL"}, {"ICMS_DIFERIDO"},
         {"GERA_ESTORNO_DEBITO_INDEVIDO", "NVL(:GERA_ESTORNO_DEBITO_INDEVIDO, 0)"}, {"VALOR_ICMS_DESTACADO_NFE"},
         {"PERC_MERCADORIA_DEVOLVIDA", "NVL(:PERC_MERCADORIA_DEVOLVIDA, 0)"},
         {"VALOR_IPI_DEVOLVIDO", "NVL(:VALOR_IPI_DEVOLVIDO, 0)"}, {"OPERACAO_ST_DIEF"}});
    GravaCadaLinha(Q_Item);
    // The change handler and the display formats are attached to the fields after each opening,
    // when the fields are there to be found. A column named here but dropped from the item query
    // would no longer be found by this handler.
    Q_Item->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->OnChange = [this](db::TField& f) {
            Q_ItemCODIGO_NATUREZA_OPERACAOChange(f);
        };
        FormataCampos(d, {"VALOR_TOTAL", "VALOR_TOTAL_ITEM", "VALOR_DESCONTO", "ALIQUOTA_IPI_NFE", "ALIQUOTA_ICMS_NFE",
                          "VALOR_FRETE", "VALOR_IPI", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS_ST",
                          "ALIQUOTA_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_IPI", "BASE_CALCULO_PIS", "VALOR_PIS_NFE",
                          "VALOR_COFINS_NFE", "VALOR_IPI_NFE", "VALOR_ICMS_DESTACADO_NFE", "BASE_CALCULO_COFINS",
                          "PERC_MERCADORIA_DEVOLVIDA", "VALOR_IPI_DEVOLVIDO"},
                      QStringLiteral(",0.00"));
        FormataCampos(d, {"VALOR_UNITARIO"}, QStringLiteral("###,##0.0000000"));
        FormataCampos(d, {"QUANTIDADE", "QUANTIDADE_DIGITADA"}, QStringLiteral("###,###,##0.0000"));
        FormataCampos(d, {"REDUCAO_BASE_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST", "ALIQUOTA_PERCENTUAL_PIS",
                          "ALIQUOTA_PERCENTUAL_COFINS", "ICMS_DIFERIDO"},
                      QStringLiteral(",0.0000"));
        FormataCampos(d, {"DESPESAS_ACESSORIAS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
                          "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"},
                      QStringLiteral("###,###,##0.00"));
        FormataCampos(d, {"DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
                          "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_PERCENTUAL_POBREZA"},
                      QStringLiteral("#0.00"));
    };
    DS_Item = CriaFonte(this, QStringLiteral("DS_Item"), Q_Item);

    // What one item contributes to the returned total. Only quantity times price is rounded,
    // before the IPI, the returned IPI and the freight are added: 3 at 1.115 is 3.345, rounded to
    // 3.35, and a freight of 2.00 makes 5.35. The text replaces both %1 marks of the next query,
    // so its two totals start from the same amount.
    const QString valorItem = QStringLiteral(
        "ROUND(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO, 2) + NVL(I.VALOR_IPI, 0) + NVL(I.VALOR_IPI_DEVOLVIDO, 0)"
        " + NVL(I.VALOR_FRETE, 0)");
    // An item counts here when its material has no sales product, or has one with a box quantity
    // of 1 (null counts as 1) in the material's own unit. VALOR_GERAL_DEVOLVIDO is the first total
    // less the discounts plus the expenses. The NVL around each SUM makes a return without items
    // give one row of zeros instead of nulls.
    Q_TotalDevolvidoMaterial = CriaQuery(this, QStringLiteral("Q_TotalDevolvidoMaterial"),
        QStringLiteral(R"(SELECT /*PRG# 1612*/ NVL(SUM(%1), 0) VALOR_TOTAL_DEVOLVIDO,
       NVL(SUM(NVL(I.VALOR_IPI_DEVOLVIDO, 0)), 0) VALOR_IPI_DEVOLVIDO,
       NVL(SUM(%1), 0) - NVL(SUM(NVL(I.VALOR_DESCONTO, 0)), 0))"
                       " + NVL(SUM(NVL(I.DESPESAS_ACESSORIAS, 0)), 0) VALOR_GERAL_DEVOLVIDO\n").arg(valorItem)
        + QLatin1String(JuncoesItem) + QStringLiteral(R"( WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
   AND (NOT EXISTS (SELECT 1 FROM NORIX_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)
        OR EXISTS (SELECT 1 FROM NORIX_VEN.PRODUTO P
                    WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                      AND NVL(P.QUANTIDADE_CAIXA, 1) = 1
                      AND NVL(P.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA) = M.CODIGO_UNIDADE_MEDIDA)))"));
    Q_TotalDevolvidoMaterial->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_TOTAL_DEVOLVIDO", "VALOR_GERAL_DEVOLVIDO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_TotalDevolvidoMaterial = CriaFonte(this, QStringLiteral("DS_TotalDevolvidoMaterial"), Q_TotalDevolvidoMaterial);

    // The sum has no GROUP BY, so it gives exactly one row, with 0 when nothing was returned;
    // atualizaLabelTotal reads that row without testing for an empty result.
    Q_TotalDevolvidoGado = CriaQuery(this, QStringLiteral("Q_TotalDevolvidoGado"), QStringLiteral(R"(SELECT /*PRG# 1612*/ NVL(SUM(I.VALOR_TOTAL), 0) VALOR_TOTAL_DEVOLVIDO
  FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
   AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO)"));
    Q_TotalDevolvidoGado->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR_TOTAL_DEVOLVIDO"))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_TotalDevolvidoGado = CriaFonte(this, QStringLiteral("DS_TotalDevolvidoGado"), Q_TotalDevolvidoGado);

    // The IPI joins the invoice total only under the billing methods that add it.
    Q_TotalNota = CriaQuery(this, QStringLiteral("Q_TotalNota"), QStringLiteral(R"(SELECT D.ID_NOTA_DEVOLUCAO,
       NVL(:VALOR_TOTAL, 0) TOTAL_PRODUTOS,
       NVL(:VALOR_TOTAL, 0)
       + CASE WHEN (SELECT MAX(CALCULO_FATURAMENTO) FROM NORIX.CONFIG_NORIX) IN ('METODO_B', 'METODO_D', 'METODO_O')
              THEN SUM(CASE WHEN NVL(I.VALOR_IPI, 0) <> 0 THEN I.VALOR_IPI
                            WHEN NVL(IE.IPI, 0) = 0
                            THEN NVL(IE.VALOR_IPI, 0) / DECODE(NVL(IE.QUANTIDADE, 0), 0, 1, IE.QUANTIDADE) * NVL(I.QUANTIDADE, 0)
                            ELSE NVL(I.VALOR_UNITARIO, 0) * NVL(I.QUANTIDADE, 0) * IE.IPI / 100 END)
              ELSE 0 END
       + NVL(D.VALOR_ICMS_ST, 0) VALOR_TOTAL
  FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E, NORIX_MAT.ITEM_NOTA_DEVOLUCAO I,
       NORIX_MAT.ITEM_ENTRADA IE
 WHERE D.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
   AND E.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO
   AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO
   AND IE.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
   AND IE.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 GROUP BY D.ID_NOTA_DEVOLUCAO, D.VALOR_ICMS_ST)"));

    // The tax lines hang on the outgoing invoice and not on the return, so this query takes
    // SEQUENCIAL_NOTA_SAIDA where the others take ID_NOTA_DEVOLUCAO. The operation and the tax
    // type are inner joins: a line shows only when both of its codes exist.
    Q_Tributacao = CriaQuery(this, QStringLiteral("Q_Tributacao"), QStringLiteral(R"(SELECT T.*,
       DECODE(T.CODIGO_TIPO_TRIBUTACAO, 1, 'Tributado', 2, 'Isentas', 3, 'Outras', 5, 'Substituição Tributária') DESCRICAO_TIPO_TRIBUTACAO,
       TI.DESCRICAO DESCRICAO_TIPO_IMPOSTO,
       O.CODIGO_NATUREZA_OPERACAO || ' - ' || O.NOME CODIGO_NOME_NATUREZA_OPERACAO,
       O.NOME NOME_NATUREZA_OPERACAO
  FROM NORIX_FIS.TRIBUTACAO_SAIDA T, NORIX_MAT.NATUREZA_OPERACAO O, NORIX_FIS.TIPO_IMPOSTO TI
 WHERE T.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
   AND O.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO
   AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO
 ORDER BY T.SEQUENCIAL_TRIBUTACAO_SAIDA)"));
    Q_Tributacao->CachedUpdates = true;
    Upd_Tributacao = new db::TUpdateSQL(this);
    Upd_Tributacao->SetName(QStringLiteral("Upd_Tributacao"));
    Upd_Tributacao->InsertSQL.SetText(QStringLiteral(
        "INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
        "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
        "IMPOSTO_DEBITADO, OBSERVACOES, ALIQUOTA_ICMS_CORRESP) VALUES (:SEQUENCIAL_TRIBUTACAO_SAIDA, "
        ":SEQUENCIAL_NOTA_SAIDA, :CODIGO_NATUREZA_OPERACAO, :CODIGO_TIPO_IMPOSTO, :CODIGO_TIPO_TRIBUTACAO, "
        ":BASE_CALCULO, :ALIQUOTA, :IMPOSTO_DEBITADO, :OBSERVACOES, :ALIQUOTA_ICMS_CORRESP)"));
    // The row is found by the key's OLD_ value, since the key itself is among the columns written;
    // with the new value in the condition, an update that changed the key would find no row.
    Upd_Tributacao->ModifySQL.SetText(QStringLiteral(
        "UPDATE NORIX_FIS.TRIBUTACAO_SAIDA SET SEQUENCIAL_TRIBUTACAO_SAIDA = :SEQUENCIAL_TRIBUTACAO_SAIDA, "
        "SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO, "
        "CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO, "
        "BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_DEBITADO = :IMPOSTO_DEBITADO, "
        "OBSERVACOES = :OBSERVACOES, ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP "
        "WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = :OLD_SEQUENCIAL_TRIBUTACAO_SAIDA"));
    Upd_Tributacao->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = :OLD_SEQUENCIAL_TRIBUTACAO_SAIDA"));
    Q_Tributacao->SetUpdateObject(Upd_Tributacao);
    GravaCadaLinha(Q_Tributacao);
    // The rate is shown with four decimals and the two amounts with two; this changes the display
    // only, not the values stored.
    Q_Tributacao->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("BASE_CALCULO"))->DisplayFormat = QStringLiteral(",0.00");
        d.FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->DisplayFormat = QStringLiteral(",0.00");
        d.FieldByName(QStringLiteral("ALIQUOTA"))->DisplayFormat = QStringLiteral(",0.0000");
    };
    DS_Tributacao = CriaFonte(this, QStringLiteral("DS_Tributacao"), Q_Tributacao);
    // Typing in a control bound to this source does not start an edit by itself; the dataset must
    // be put in edit or insert state by code.
    DS_Tributacao->AutoEdit = false;

    // Writes one item's recalculated taxes, inside the recalculation's transaction.
    Q_Atualiza_Item = CriaQuery(this, QStringLiteral("Q_Atualiza_Item"), QString());

    // Created without text because AtualizaTributacao supplies it at each run: the block it
    // executes differs depending on whether a transaction is open.
    Q_Gera_Tributacao = CriaQuery(this, QStringLiteral("Q_Gera_Tributacao"), QString());

    // The supplier's state: that of the city of the rural property given, when the supplier owns it.
    Q_UF = CriaQuery(this, QStringLiteral("Q_UF"), QStringLiteral(R"(SELECT NVL((SELECT CI.UF
                FROM NORIX_PEC.PROPRIEDADE_RURAL P, NORIX_FIN.CEP CE, NORIX_FIN.CIDADE CI
               WHERE P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
                 AND P.ID_ENTIDADE = F.ID_ENTIDADE
                 AND CE.CEP = P.CEP
                 AND CI.CODIGO_CIDADE = CE.CODIGO_CIDADE), F.UF) UF_FORNECEDOR
  FROM NORIX_MAT.FORNECEDOR F
 WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)"));
    Q_Item->BeforePost = [this](db::TDataSet& d) { Q_ItemBeforePost(d); };
    // Keeps the handler installed before this point and runs it first, then Q_ItemAfterPost. The
    // capture is taken before the new handler replaces the old one, so GravaCadaLinha has to stay
    // above this line; called after it, it would compete for the same event, and a plain
    // assignment here would lose whatever it had set.
    Q_Item->AfterPost = [this, grava = Q_Item->AfterPost](db::TDataSet& d) {
        grava(d);
        Q_ItemAfterPost();
    };

    // The procedure is only named here; CalculoIcms prepares it at the first call and reuses it
    // afterwards.
    SP_CalculoIcms = new db::TStoredProc(this);
    SP_CalculoIcms->SetName(QStringLiteral("SP_CalculoIcms"));
    SP_CalculoIcms->DatabaseName = QStringLiteral("Data_Base");
    SP_CalculoIcms->StoredProcName = QStringLiteral("NORIX_MAT.PKG_NOTA_ENTRADA.CALCULOICMS");

    CriaConsultasCabecalho();
    // Comes last because the grids and texts it creates are bound to DS_Item, DS_Tributacao and
    // the two total sources, and because it attaches further events to Q_Tributacao and Q_Item.
    // Moved higher, it would use pointers that are not yet set.
    CriaAbasVinculos();
}

// Gives code outside this source file a way to reopen a query on the return being edited, since
// the helper it calls is local to this file.
void TF_Devolucao_Nota_Entrada_Detalhe::ReabrePorDevolucaoAtual(db::TQuery* q)
{
    ReabrePorDevolucao(q, IdDevolucao());
}

// FirstTabField is set before the base handler runs, so the base already finds it. The tax-line
// editor is created here with this window as its owner; until then its global pointer may be null,
// which is why HabilitaBotoesTributacao tests it.
void TF_Devolucao_Nota_Entrada_Detalhe::FormCreate(core::TObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormCreate(Sender);
    QuantidadeValorUnitarioAlterado = 0;
    F_Devolucao_Nota_Entrada_Detalhe_Tributacao = core::Create<TF_Devolucao_Nota_Entrada_Detalhe_Tributacao>(this, this);
}


// MainTable wins when it is set; otherwise the dataset of the source given to the constructor is
// used. The result can be null when neither exists. ValorCabecalho, RecalculaIcms and
// atualizaLabelTotal cope with that, while AtribuiCabecalho, FormShow, FormClose and the edits'
// exit handlers need a header.
db::TDataSet* TF_Devolucao_Nota_Entrada_Detalhe::Cabecalho() const
{
    if (MainTable)
        return MainTable;
    return devolucao_ ? devolucao_->DataSet() : nullptr;
}

// Falls back to 0 for a missing header, an unknown column or a null value, so a misspelt column
// name goes unnoticed here and reads as zero.
double TF_Devolucao_Nota_Entrada_Detalhe::ValorCabecalho(const char* campo) const
{
    db::TDataSet* c = Cabecalho();
    return c ? Numero(c->FindField(QLatin1String(campo))) : 0.0;
}

// Opens an edit only when the row is in neither edit nor insert state, so an insert in progress is
// not disturbed. The value is left in the row without being posted: storing it is up to the save
// that follows.
void TF_Devolucao_Nota_Entrada_Detalhe::AtribuiCabecalho(const char* campo, double valor)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    c->FieldByName(QLatin1String(campo))->SetAsFloat(valor);
}

// Prepares the window for the row the header stands on. The company's settings are read first,
// since captions and numbering depend on them; then the queries are reopened, since the locks
// depend on whether the return has links; the locks come next and the totals last. Nothing may be
// assumed left at its default, because the previous opening used the same controls.
void TF_Devolucao_Nota_Entrada_Detalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    for (ui::TLabel* l : {lblTotalItens, lblValorTotal, lblValorIpiDevolvido})
        l->SetCaption(core::FormatFloat(FormatoValor, 0));

    db::TDataSet* cabecalho = Cabecalho();
    const auto valor = [](const QString& sql, const QVariant& chave) {
        core::Owned<db::TQuery> q(new db::TQuery(nullptr));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(sql);
        q->Params().Items(0)->SetValue(chave);
        q->Open();
        return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
    };
    const auto campo = [&](const char* nome) { return cabecalho->FieldByName(QLatin1String(nome)); };
    // The transfer flag is kept on the list window and not here: CalculoIcms reads it from there
    // and passes it to the server as P_TRANSFERENCIA_ICMS. Without a list window the flag is not
    // looked up and the calculation sends 0.
    TF_Devolucao_Nota_Entrada* lista = lista_;
    if (lista)
        lista->vnotaTransferenciaICMS =
            valor(QStringLiteral("SELECT NVL(NOTA_TRANSFERENCIA_ICMS, 0) FROM NORIX_VEN.CATEGORIA_PEDIDO "
                                 "WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO"),
                  campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value()).toDouble();
    // A company without a parameter row ends with both settings at 0, which is treated below as
    // not using NF-e.
    const QVariant empresa = campo("CODIGO_EMPRESA")->Value();
    utiliza_nfe = valor(QStringLiteral("SELECT NVL(UTILIZA_NFE, 0) FROM NORIX_VEN.PARAMETROS "
                                       "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"), empresa).toInt();
    tipo_ambiente = valor(QStringLiteral("SELECT NVL(IDENTIFICACAO_AMBIENTE_NFE, 0) FROM NORIX_VEN.PARAMETROS "
                                         "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"), empresa).toInt();
    // In production NF-e the two texts travel in the document's complementary and tax-office fields.
    const bool nfeProducao = utiliza_nfe == 1 && tipo_ambiente == 1;
    lblObservacao->SetCaption(nfeProducao ? QStringLiteral("Informações Complementares")
                                          : QStringLiteral("Observações do Corpo"));
    lblObservacaoAdicional->SetCaption(nfeProducao ? QStringLiteral("Informações Fisco")
                                                   : QStringLiteral("Observações Adicionais"));

    serie_inicial = campo("SERIE")->AsString();
    especie_inicial = campo("ESPECIE")->AsString();
    nota_inicial = campo("NUMERO_NOTA_SAIDA")->AsFloat();
    // Must start false at each opening: while it is true, PageControl1Change does not save,
    // AtualizaTributacao does not regenerate the tax lines, and B_SairClick clears the invoice
    // link.
    gerou_erro = false;
    PageControl2->SetActivePage(TabDadosTransporte);
    // The mask asks for three letters, a space, a digit, a letter or digit, and two digits, so
    // both ABC 1234 and ABC 1D23 fit.
    DBEPlaca->SetEditMask(QStringLiteral("LLL 0A00"));

    // Opened before everything that reads it: the country, the numbering control and the XML
    // version below all come from this row, and each has its own fallback when the company has
    // none.
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    Q_Parametros->Open();
    ReabreDevolucaoFinanceira(campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->Value());

    const double pais = Q_Parametros->IsEmpty() ? 0.0 : Numero(Q_Parametros->FieldByName(QStringLiteral("CODIGO_PAIS")));
    // Numbering is taken out of the user's hands in two cases: CONTROLA_NUMERACAO_NOTA is 1 and
    // the country is 55, or NF-e is in use and the country is not 5860. Country 55 with the
    // control at 0 but NF-e on is still controlled, by the second case; country 5860 meets
    // neither. With no parameter row the country counts as 0, so NF-e alone decides.
    const bool numeracaoControlada =
        (!Q_Parametros->IsEmpty() && Numero(Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA"))) == 1
         && pais == 55)
        || (utiliza_nfe == 1 && pais != 5860);
    for (ui::TDBEdit* e : {DBEdit2, DBEdit3, DBEdit4})
        e->SetEnabled(!numeracaoControlada);
    // The panel is the opposite of the three edits above: it shows only when the numbering is left
    // to the user.
    PnlControleTimbrado->SetVisible(!numeracaoControlada);

    const QVariant id = campo("ID_NOTA_DEVOLUCAO")->Value();
    // Reopened on the current return before the locks, which test whether Q_Entrada is empty.
    // Opening Q_Entrada also sets utilizaQuantidadeCaixa through its AfterOpen, here before the
    // items are read.
    for (db::TQuery* q : {Q_Entrada, Q_Item, Q_TotalDevolvidoMaterial})
        ReabrePorDevolucao(q, id);
    Q_ModalidadeFrete->Close();
    // The list of freight modes depends on the XML layout version; "3.10" is used only when the
    // company has no parameter row at all.
    Q_ModalidadeFrete->ParamByName(QStringLiteral("VERSAO_XML_NFE"))->SetValue(
        Q_Parametros->IsEmpty() ? QVariant(QStringLiteral("3.10"))
                                : Q_Parametros->FieldByName(QStringLiteral("VERSAO_XML_NFE_PARAM"))->Value());
    Q_ModalidadeFrete->Open();
    for (db::TQuery* q : {Q_Item_Gado, Q_TotalDevolvidoGado})
        ReabrePorDevolucao(q, id);
    Q_Tributacao->Close();
    Q_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(campo("SEQUENCIAL_NOTA_SAIDA")->Value());
    Q_Tributacao->Open();

    // A new return has no settled type yet, so it starts with the material tab whatever
    // TIPO_DEVOLUCAO holds. For a stored one, "M" shows the livestock tab and any other value the
    // material tab; the two are never visible together.
    const bool inserindo = cabecalho->State() == db::dsInsert;
    const bool gado = !inserindo && campo("TIPO_DEVOLUCAO")->AsString() == QLatin1String("M");
    TabSheet4->SetTabVisible(gado);
    TabSheet3->SetTabVisible(!gado);

    // Sets the read-only flag on the dataset's fields and not on the controls, so it holds for
    // every control bound to them. Columns the dataset lacks are passed over.
    const auto somenteLeitura = [&](std::initializer_list<const char*> nomes, bool sim) {
        for (const char* n : nomes)
            if (db::TField* f = cabecalho->FindField(QLatin1String(n)))
                f->ReadOnly = sim;
    };
    const std::initializer_list<core::TComponent*> vinculos = {b_add_nota, b_exclui_nota, Adiciona1, Exclui1,
                                                               b_exclui_item, Exclui2, SpeedButton1, MenuItem1};
    // The list mixes buttons and menu items, whose common base has no enabled state, so each is
    // cast to the kind that has one; a component of neither kind is left alone.
    const auto habilita = [](core::TComponent* c, bool sim) {
        if (auto* controle = dynamic_cast<ui::TControl*>(c))
            controle->SetEnabled(sim);
        else if (auto* item = dynamic_cast<ui::TMenuItem*>(c))
            item->SetEnabled(sim);
    };
    // A stored return may be closed or partly locked, while in every other state, such as a new
    // one, all is opened up. Both branches have to set each lock explicitly, because the previous
    // opening may have left it the other way.
    if (cabecalho->State() == db::dsEdit) {
        const QString situacao = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Nota_Saida"), QStringLiteral("situacao"),
                                                 QStringLiteral("sequencial_nota_saida"), QString(),
                                                 campo("SEQUENCIAL_NOTA_SAIDA")->Value()).toString();
        // Statuses I, C and R close the return: the pages are disabled and saving is switched off.
        // Any other status, an empty one included, leaves it open, subject to the locks for linked
        // invoices.
        const bool fechada = situacao == QLatin1String("I") || situacao == QLatin1String("C") || situacao == QLatin1String("R");
        // The whole page control is switched first and the single locks follow. In the reverse
        // order, switching the group would enable again the buttons that the linked invoices have
        // to keep disabled.
        U_NORIX::HabilitaControles(*PageControl1, !fechada);
        B_Grava->SetEnabled(!fechada);
        // The locks below outlive the opening (they sit on the list's fields and on this window):
        // a return without links must not inherit them from the one opened before.
        somenteLeitura({"DATA_SAIDA", "CODIGO_NATUREZA_OPERACAO", "TIPO_DEVOLUCAO", "DESPESAS_ACESSORIAS"},
                       !Q_Entrada->IsEmpty());
        if (Q_Entrada->IsEmpty())
            U_NORIX::HabilitaControles(*Panel1, true);
        // Once invoices are linked, the header panel, the link buttons and the item changes are
        // all locked, even when the return itself is still open. PageControl1Change later reads
        // the state of b_exclui_nota to keep the item buttons in line with this.
        if (!Q_Entrada->IsEmpty()) {
            B_ModificaItem->SetEnabled(false);
            DBGridItemGado->SetReadOnly(true);
            for (core::TComponent* c : vinculos)
                habilita(c, false);
            U_NORIX::HabilitaControles(*Panel1, false);
        }
    } else {
        // Undoes every lock the other branch can set: panels, item buttons, the livestock grid and
        // the read-only fields.
        U_NORIX::HabilitaControles(*Panel1, true);
        U_NORIX::HabilitaControles(*PageControl1, true);
        B_ModificaItem->SetEnabled(true);
        DBGridItemGado->SetReadOnly(false);
        somenteLeitura({"NUMERO_NOTA_SAIDA", "DATA_SAIDA", "CODIGO_NATUREZA_OPERACAO", "TIPO_DEVOLUCAO",
                        "DESPESAS_ACESSORIAS"}, false);
        for (core::TComponent* c : vinculos)
            habilita(c, true);
        B_Lotes->SetEnabled(true);
        B_Grava->SetEnabled(true);
    }
    // The switch of every edit above must not open the descriptions, which only lookups write.
    for (ui::TDBEdit* d : {DBERazaoSocial, DBEDescCategoria, DBEDescObjetoCusto, DBERazaoTransportadora, DBEDescMotivo,
                           DBEDescPropriedadeRural, DBEValorFrete})
        d->SetReadOnly(true);

    // Set after the group switches above, which could have enabled the date again.
    DBEData->SetEnabled(false);
    PageControl1->SetActivePage(TabSheet1);
    Panel8->SetVisible(!campo("ID_PROPRIEDADE_RURAL")->IsNull());

    // The locks may have left this edit disabled or hidden, and such a control cannot take the
    // focus.
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    // Old and new start equal, so RecalculaIcms finds a difference only after something has been
    // typed in this opening and not against amounts left from the previous return.
    despesas_acessorias_Old = despesas_acessorias_New = ValorCabecalho("DESPESAS_ACESSORIAS");
    descontos_old = descontos_new = ValorCabecalho("DESCONTOS");
    atualizaLabelTotal();
    GroupTipoDevolucao->SetVisible(false);
    GroupTipoDevolucao->SetEnabled(false);

    // When the setting is absent the four controls keep the visibility they had; only a known
    // country shows or hides them.
    const QVariant paisEmpresa = U_NORIX::LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA"));
    if (paisEmpresa.isValid() && !paisEmpresa.isNull()) {
        const bool timbrado = paisEmpresa.toDouble() == 5860;
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{LbTimbrado, DBETimbrado, LbValidade, DBTextValidade})
            c->SetVisible(timbrado);
    }
    ExibeEspecieCobranca();
}

// Closing passes three checks, each of which can refuse it by setting caNone: no linked invoice
// without items, the base class's own handling, and the lots. Only after all three is an abandoned
// return deleted, so a refused close never removes anything.
void TF_Devolucao_Nota_Entrada_Detalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    db::TDataSet* cabecalho = Cabecalho();
    const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
    // A COUNT without grouping gives one row at any time, so the field is read without testing for
    // an empty result.
    const auto conta = [&](const QString& sql) {
        core::Owned<db::TQuery> q(new db::TQuery(nullptr));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(sql);
        q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
        q->Open();
        return q->Fields(0)->AsInteger();
    };
    // The left join keeps links that have no item, and COUNT over the item's material is 0 just
    // for those. With two linked invoices, one with three items and one with none, the outer count
    // is 1 and the window stays open. Only returns of type "S" are checked, as the material items
    // are what is being counted.
    if (cabecalho->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() == QLatin1String("S")
        && conta(QStringLiteral(R"(SELECT COUNT(*) FROM (
SELECT E.ID_ENTRADA_NOTA_DEVOLUCAO
  FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
  LEFT JOIN NORIX_MAT.ITEM_NOTA_DEVOLUCAO I ON I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
 GROUP BY E.ID_ENTRADA_NOTA_DEVOLUCAO
HAVING COUNT(I.CODIGO_MATERIAL) = 0))"))
               > 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Existem notas vinculadas que não contem nenhum item devolvido. "
                                      "Por favor, verifique."),
                       ui::mtWarning, {ui::mbOK});
        Action = ui::caNone;
        return;
    }
    TF_DetailGrid2::FormClose(Sender, Action);
    // If the base refused, the window stays open and the user goes on editing, so neither the lot
    // check nor the deletion below may run.
    if (Action == ui::caNone)
        return;
    // The lot check is made only when the row Q_Item stands on uses lots. A false result from
    // VerificaLote refuses the close, while a divergence alone gives a warning and lets it go on.
    if (Q_Item->Active() && !Q_Item->IsEmpty()
        && Q_Item->FieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE"))->AsString() == QLatin1String("S")) {
        bool divergencia = false;
        if (!VerificaLote(&divergencia)) {
            Action = ui::caNone;
            return;
        }
        if (divergencia)
            ui::MessageDlg(QStringLiteral("Quantidade(s) da(s) Nota(s) Divergente(s) com a(s) Quantidade(s) do(s) Lote(s) !"),
                           ui::mtWarning, {ui::mbOK});
    }

    // A return left without its invoice, invoices or items is nothing to keep: the automatic
    // saves of the editing already wrote it, so it goes now.
    if (cabecalho->State() != db::dsEdit || !cabecalho->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->IsNull())
        return;
    // The visible tab tells which item list belongs to this return, as FormShow shows the
    // livestock tab only for type "M".
    const bool semItens = TabSheet4->TabVisible() ? Q_Item_Gado->IsEmpty() : Q_Item->IsEmpty();
    // A return with both links and items is kept even without an outgoing invoice; one that lacks
    // either goes on to be deleted.
    if (!Q_Entrada->IsEmpty() && !semItens)
        return;
    try {
        // The pending edit is dropped first, since the row itself is to go. With cached updates
        // Delete only marks the row, ApplyUpdates sends the deletion to the database and
        // CommitUpdates then clears the cache, so the three must stay in this order. An error ends
        // in the handler below, and the close still goes on.
        cabecalho->Cancel();
        cabecalho->Delete();
        cabecalho->ApplyUpdates();
        cabecalho->CommitUpdates();
    } catch (...) {
        // Nothing of the deletion reached the database; the row stays as it was stored.
        cabecalho->CancelUpdates();
    }
}

// After a failed generation the invoice number in the row is cleared before the base exit runs.
// FormClose reads a null there as a return without an outgoing invoice, and so may delete it if
// links or items are missing too.
void TF_Devolucao_Nota_Entrada_Detalhe::B_SairClick(core::TObject* Sender)
{
    if (EmEdicao() && gerou_erro)
        Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Clear();
    TF_DetailGrid2::B_SairClick(Sender);
}

// Brings the newly shown tab up to date. The item tab saves the header first and rereads the
// items, the livestock tab regenerates the tax lines and rereads its total, and leaving the
// livestock tab may post its pending row. The tax buttons are set again at the end whichever tab
// was chosen.
void TF_Devolucao_Nota_Entrada_Detalhe::PageControl1Change(core::TObject* Sender)
{
    db::TDataSet* cabecalho = Cabecalho();
    const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
    ui::TTabSheet* aba = PageControl1->ActivePage();
    if (aba == TabSheet3) {
        // Saving ends the edit, so the header is put back in edit state for the user to go on.
        // After a failed generation the save is skipped, so changing tabs does not try it again.
        if (EmEdicao() && !gerou_erro) {
            Grava();
            cabecalho->Edit();
        }
        ReabrePorDevolucao(Q_Item, id);
        // The state of the link's delete button stands for the lock that FormShow sets: when links
        // were locked at opening, the item buttons stay disabled even though there are items.
        const bool comItens = !Q_Item->IsEmpty() && b_exclui_nota->Enabled();
        B_ModificaItem->SetEnabled(comItens);
        b_exclui_item->SetEnabled(comItens);
        ReabrePorDevolucao(Q_TotalDevolvidoMaterial, id);
        // Follows the row on which the item query stands after reopening; an empty list hides the
        // button, and the test for it must come before the field is read.
        B_Lotes->SetVisible(!Q_Item->IsEmpty()
                            && Q_Item->FieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE"))->AsString() == QLatin1String("S"));
    }
    // Here only a changed CFOP is posted. Other values typed in the grid are posted by its own
    // exit and column events, which CriaAbasVinculos installs.
    if (aba != TabSheet4 && Q_Item_Gado->State() == db::dsEdit) {
        db::TField* natureza = Q_Item_Gado->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
        if (natureza->Value() != natureza->OldValue())
            Q_Item_Gado->Post();
    }
    // Both conditions are needed: for a company whose activity is not "FRIG", choosing the
    // livestock tab neither rereads the items nor regenerates anything.
    if (aba == TabSheet4
        && U_NORIX::RamoAtividadeEmpresa(cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat())
               == QLatin1String("FRIG")) {
        ReabrePorDevolucao(Q_Item_Gado, id);
        // With no livestock items there is nothing to tax, so the generation is skipped, while the
        // total below is still reread and goes to zero.
        if (!Q_Item_Gado->IsEmpty())
            Gerar_Tributacao();
        ReabrePorDevolucao(Q_TotalDevolvidoGado, id);
        PreencheListasGado();
    }
    HabilitaBotoesTributacao();
}

// Under NF-e the automatic lines ("A") belong to the generation: they are not added, deleted or
// rebuilt by hand.
void TF_Devolucao_Nota_Entrada_Detalhe::HabilitaBotoesTributacao()
{
    // False only when all hold at once: the lines are open, there is one, its origin is "A" and
    // NF-e is in use. The same "A" line with utiliza_nfe at 0 counts as manual. The tests run in
    // this order so that the origin is read only from an open, non-empty query.
    const bool manual = !Q_Tributacao->Active() || Q_Tributacao->IsEmpty()
                        || Q_Tributacao->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("A")
                        || utiliza_nfe != 1;
    // This runs at every scroll of the tax lines and may be called before FormCreate has made the
    // editor, hence the test for null.
    if (F_Devolucao_Nota_Entrada_Detalhe_Tributacao)
        F_Devolucao_Nota_Entrada_Detalhe_Tributacao->PnlDados->SetEnabled(manual);
    for (ui::TSpeedButton* b : {B_Exclui_Trib, B_Adiciona_Trib, SpeedButton2})
        b->SetEnabled(manual);
    Adiciona3->SetEnabled(manual);
    Exclui3->SetEnabled(manual);
    // Modifying is switched on here and never off: an automatic line can still be opened, while
    // the editor's data panel above stays disabled for it.
    if (manual)
        Modifica3->SetEnabled(true);
}

// Builds the lower tabs in three stages: the link and livestock queries, then the bars, grids and
// menus bound to them, then the events. The events come last because menus and double clicks copy
// the handlers of the buttons.
void TF_Devolucao_Nota_Entrada_Detalhe::CriaAbasVinculos()
{
    // Several columns choose between sources. The counterpart's state is that of the rural
    // property's city if known, else the supplier's when it has a CGC, else the client's.
    // ENQUADRAMENTO looks at the client when the entry category is itself a return, and at the
    // supplier otherwise: 2 for SIMPLES_NACIONAL, 1 for a final consumer (client only), 0 for the
    // rest. UTILIZA_QUANTIDADE_CAIXA is the highest value among all links of the return, so one
    // invoice using it sets it on every row.
    Q_Entrada = CriaQuery(this, QStringLiteral("Q_Entrada"), QStringLiteral(R"(SELECT /*PRG# 1612*/ E.ID_ENTRADA_NOTA_DEVOLUCAO, E.ID_NOTA_DEVOLUCAO, E.SEQUENCIAL_NOTA_ENTRADA,
       N.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL FORNECEDOR, N.CODIGO_FORNECEDOR,
       N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.DATA_ENTRADA, N.DATA_EMISSAO, N.VALOR_TOTAL, N.ESPECIE, N.SERIE,
       N.ID_PROPRIEDADE_RURAL, N.SEQUENCIAL_CATEGORIA_ENTRADA,
       (SELECT MAX(NVL(N2.UTILIZA_QUANTIDADE_CAIXA, 0))
          FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E2, NORIX_MAT.NOTA_ENTRADA N2
         WHERE E2.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
           AND N2.SEQUENCIAL_NOTA_ENTRADA = E2.SEQUENCIAL_NOTA_ENTRADA) UTILIZA_QUANTIDADE_CAIXA,
       EM.UF UF_EMPRESA,
       CASE WHEN CI.UF IS NOT NULL THEN CI.UF WHEN F.CGC IS NOT NULL THEN F.UF ELSE CL.UF END UF_CLIENTE_FORNECEDOR,
       CASE WHEN NVL(C.DEVOLUCAO, 0) = 1
            THEN CASE WHEN NVL(ECL.SIMPLES_NACIONAL, 0) = 1 THEN 2 WHEN NVL(ECL.CONSUMIDOR_FINAL, 0) = 1 THEN 1 ELSE 0 END
            ELSE CASE WHEN NVL(EF.SIMPLES_NACIONAL, 0) = 1 THEN 2 ELSE 0 END END ENQUADRAMENTO,
       NVL(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO
  FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
  -- A link shows even when its invoice lacks a supplier, category or company row: hiding it would
  -- leave it linked where the user cannot remove it.
  JOIN NORIX_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN NORIX_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN NORIX_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_VEN.ENTIDADE EF ON EF.ID_ENTIDADE = F.ID_ENTIDADE
  LEFT JOIN NORIX_VEN.ENTIDADE ECL ON ECL.ID_ENTIDADE = CL.ID_ENTIDADE
  LEFT JOIN NORIX_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
  LEFT JOIN NORIX_FIN.CEP CE ON CE.CEP = PR.CEP
  LEFT JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
 ORDER BY E.ID_ENTRADA_NOTA_DEVOLUCAO)"));
    Q_Entrada->CachedUpdates = true;
    Upd_Entrada = CriaAtualizacao(this, Q_Entrada, QStringLiteral("Upd_Entrada"),
        QStringLiteral("NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO"), QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"),
        {{"ID_ENTRADA_NOTA_DEVOLUCAO"}, {"ID_NOTA_DEVOLUCAO"}, {"SEQUENCIAL_NOTA_ENTRADA"}},
        {{"ID_ENTRADA_NOTA_DEVOLUCAO"}, {"ID_NOTA_DEVOLUCAO"}, {"SEQUENCIAL_NOTA_ENTRADA"}});
    GravaCadaLinha(Q_Entrada);
    // The box-quantity flag can be taken from the first row because the query gives every link of
    // a return the same value. The financial controls are refreshed here as well as on scrolling,
    // so they are right even if opening moves no cursor.
    Q_Entrada->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR_TOTAL"))->DisplayFormat = QStringLiteral(",0.00");
        utilizaQuantidadeCaixa = d.FieldByName(QStringLiteral("UTILIZA_QUANTIDADE_CAIXA"))->AsInteger();
        HabilitaFinanceiro();
    };
    Q_Entrada->AfterScroll = [this](db::TDataSet&) { HabilitaFinanceiro(); };
    DS_Entrada = CriaFonte(this, QStringLiteral("DS_Entrada"), Q_Entrada);

    // A row whose invoice has no line of its unit still shows (weight 0): hidden, it could not be
    // removed.
    Q_Item_Gado = CriaQuery(this, QStringLiteral("Q_Item_Gado"), QStringLiteral(R"(SELECT /*PRG# 1612*/ I.*, E.ID_NOTA_DEVOLUCAO, E.SEQUENCIAL_NOTA_ENTRADA,
       NVL(DN.PESO, 0) PESO
  FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO I
  JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO
  LEFT JOIN NORIX_PEC.ITEM_DESCRICAO_NOTA DN ON DN.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
                                            AND DN.CODIGO_UNIDADE_MEDIDA = I.CODIGO_UNIDADE_MEDIDA
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
 ORDER BY I.ID_ITEM_NOTA_DEVOLUCAO)"));
    Q_Item_Gado->CachedUpdates = true;
    // The three rates are typed in the grid too: they are stored with the rest of the row.
    Upd_Item_Gado = CriaAtualizacao(this, Q_Item_Gado, QStringLiteral("Upd_Item_Gado"),
        QStringLiteral("NORIX_PEC.ITEM_NOTA_DEVOLUCAO"), QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"),
        {{"ID_ITEM_NOTA_DEVOLUCAO"}, {"ID_ENTRADA_NOTA_DEVOLUCAO"}, {"DESCRICAO"}, {"VALOR_UNITARIO"}, {"VALOR_TOTAL"},
         {"CODIGO_UNIDADE_MEDIDA"}, {"NOTA_ENTRADA"}, {"QUANTIDADE"}},
        {{"CODIGO_UNIDADE_MEDIDA"}, {"QUANTIDADE"}, {"VALOR_UNITARIO"}, {"VALOR_TOTAL"}, {"SITUACAO_TRIBUTARIA_ICMS"},
         {"SITUACAO_TRIBUTARIA_IPI"}, {"CODIGO_NATUREZA_OPERACAO"}, {"ALIQUOTA_IPI"}, {"ALIQUOTA_ICMS"},
         {"REDUCAO_BASE_ICMS"}});
    GravaCadaLinha(Q_Item_Gado);
    Q_Item_Gado->AfterOpen = [](db::TDataSet& d) {
        FormataCampos(d, {"VALOR_TOTAL", "VALOR_UNITARIO"}, QStringLiteral(",0.00"));
        FormataCampos(d, {"QUANTIDADE"}, QStringLiteral("###,###,##0.0000"));
    };
    Q_Item_Gado->BeforePost = [this](db::TDataSet& d) { Q_Item_GadoBeforePost(d); };
    // Same chain as for Q_Item: the handler already installed runs first, so GravaCadaLinha must
    // stay above, and the window's own work follows.
    Q_Item_Gado->AfterPost = [this, grava = Q_Item_Gado->AfterPost](db::TDataSet& d) {
        grava(d);
        Q_Item_GadoAfterPost();
    };
    DS_Item_Gado = CriaFonte(this, QStringLiteral("DS_Item_Gado"), Q_Item_Gado);

    const auto barra = [this](ui::TWinControl* aba, const QString& nome) {
        return CriaPainel(this, aba, nome, ui::alTop, 34);
    };
    const auto totais = [this](ui::TWinControl* aba, const QString& nome) {
        return CriaPainel(this, aba, nome, ui::alBottom, 44);
    };
    const auto texto = [this](ui::TWinControl* pai, const QString& nome, db::TDataSource* fonte, const QString& campo,
                              int left) {
        auto* t = new ui::TDBText(this);
        t->SetName(nome);
        t->SetParent(pai);
        t->SetBounds(left, 22, 140, 17);
        t->SetDataSource(fonte);
        t->SetDataField(campo);
        return t;
    };

    ui::TPanel* barraNotas = barra(TabSheet2, QStringLiteral("PnlBotoesNotas"));
    b_add_nota = CriaBotaoBarra(this, barraNotas, QStringLiteral("b_add_nota"), QStringLiteral("&Adiciona"), 4);
    b_exclui_nota = CriaBotaoBarra(this, barraNotas, QStringLiteral("b_exclui_nota"), QStringLiteral("&Exclui"), 88);
    DBGridEntrada = CriaGrade(this, TabSheet2, QStringLiteral("DBGridEntrada"), DS_Entrada,
                              {{"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"NOTA_ENTRADA", "Nota Entrada"},
                               {"FORNECEDOR", "Fornecedor"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_ENTRADA", "Entrada"},
                               {"VALOR_TOTAL", "Valor Total"}, {"CODIGO_EMPRESA", "Empresa"}});
    // Links are added and removed through the buttons and menu only, never typed in the grid.
    DBGridEntrada->SetReadOnly(true);
    // The index is that of the supplier column in the list above; inserting a column before it
    // would widen the wrong one.
    DBGridEntrada->Columns()->Items(3)->SetWidth(280);
    DBGridEntrada->SetPopupMenu(PopupMenu2);

    ui::TPanel* barraItens = barra(TabSheet3, QStringLiteral("PnlBotoesItens"));
    B_ModificaItem = CriaBotaoBarra(this, barraItens, QStringLiteral("B_ModificaItem"), QStringLiteral("M&odifica"), 4);
    b_exclui_item = CriaBotaoBarra(this, barraItens, QStringLiteral("b_exclui_item"), QStringLiteral("E&xclui"), 88);
    B_Lotes = CriaBotaoBarra(this, barraItens, QStringLiteral("B_Lotes"), QStringLiteral("&Lotes"), 172);
    // Hidden until PageControl1Change finds that the current item uses lots.
    B_Lotes->SetVisible(false);
    ui::TPanel* totaisItens = totais(TabSheet3, QStringLiteral("PnlTotaisItens"));
    CriaLabel(this, totaisItens, QStringLiteral("lblTituloTotalProdDevolvido"), QStringLiteral("Valor Total Prod. Devolvido"), 8, 4);
    // The two texts show different totals of one query: the first the items with IPI and freight,
    // the second the same less discounts plus expenses. Items of 100.00 with 5.00 discount and
    // 2.00 expenses show 100.00 and 97.00.
    DBTextTotalProdDevolvido = texto(totaisItens, QStringLiteral("DBTextTotalProdDevolvido"), DS_TotalDevolvidoMaterial,
                                     QStringLiteral("VALOR_TOTAL_DEVOLVIDO"), 8);
    CriaLabel(this, totaisItens, QStringLiteral("lblTituloTotalDevolvido"), QStringLiteral("Valor Total Devolvido"), 200, 4);
    DBTextTotalDevolvido = texto(totaisItens, QStringLiteral("DBTextTotalDevolvido"), DS_TotalDevolvidoMaterial,
                                 QStringLiteral("VALOR_GERAL_DEVOLVIDO"), 200);
    DBGridItem = CriaGrade(this, TabSheet3, QStringLiteral("DBGridItem"), DS_Item,
                           {{"NOTA_ENTRADA", "Nota Entrada"}, {"CODIGO_MATERIAL", "Material"}, {"NOME_MATERIAL", "Nome"},
                            {"CODIGO_ALMOXARIFADO", "Almox."}, {"QUANTIDADE_CAIXA_DIGITADA", "Qtde Caixa"},
                            {"QUANTIDADE_DIGITADA", "Quantidade"}, {"CODIGO_UNIDADE_DIGITADA", "Und."},
                            {"QUANTIDADE_CAIXA", "Qtde Cx Principal"}, {"QUANTIDADE", "Qtd. Principal"},
                            {"CODIGO_UNIDADE_MEDIDA", "Und."}, {"VALOR_UNITARIO", "Valor Unitário"},
                            {"VALOR_TOTAL", "Valor Total Produtos"}, {"VALOR_FRETE", "Frete"},
                            {"VALOR_DESCONTO", "Desconto"}, {"DESPESAS_ACESSORIAS", "Desp. Acess."},
                            {"VALOR_TOTAL_ITEM", "Valor Total Item"}, {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
                            {"SITUACAO_TRIBUTARIA_ICMS", "Sit.Trib. ICMS"}, {"ALIQUOTA_ICMS_NFE", "Aliq. ICMS"},
                            {"REDUCAO_BASE_ICMS", "Redução B. Cálc."}, {"BASE_CALCULO_ICMS", "Base Calculo Icms"},
                            {"VALOR_ICMS_NFE", "Valor Icms"}, {"SITUACAO_TRIBUTARIA_IPI", "Sit.Trib. IPI"},
                            {"ALIQUOTA_IPI_NFE", "Aliq. IPI"}, {"BASE_CALCULO_IPI", "Base Calculo IPII"},
                            {"VALOR_IPI_NFE", "Valor IPI"}, {"SITUACAO_TRIBUTARIA_PIS", "Sit. Trib. PIS/Cofins"},
                            {"BASE_CALCULO_PIS", "Base Calculo PIS/Cofins"}, {"ALIQUOTA_PERCENTUAL_PIS", "Aliq. PIS"},
                            {"VALOR_PIS_NFE", "Valor PIS"}, {"ALIQUOTA_PERCENTUAL_COFINS", "Aliq. Cofins"},
                            {"VALOR_COFINS_NFE", "Valor Cofins"}});
    // Adds multiple selection to the options the grid already has instead of replacing them.
    DBGridItem->SetOptions(DBGridItem->Options() | ui::dgMultiSelect);
    // Only the discount is typed in the grid; the item total is computed from it, so it is shown
    // and never typed (what is typed there would reach no table).
    for (int i = 0; i < DBGridItem->Columns()->Count(); ++i) {
        ui::TColumn* c = DBGridItem->Columns()->Items(i);
        c->SetReadOnly(c->FieldName() != QLatin1String("VALOR_DESCONTO"));
        if (c->FieldName() == QLatin1String("QUANTIDADE_CAIXA"))
            c->SetVisible(false);
    }
    PopupMenu3 = new ui::TPopupMenu(this);
    PopupMenu3->SetName(QStringLiteral("PopupMenu3"));
    Modifica2 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Modifica2"), QStringLiteral("M&odifica"), QStringLiteral("Alt+Enter"));
    Exclui2 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Exclui2"), QStringLiteral("E&xclui"), QStringLiteral("Ctrl+Del"));
    DBGridItem->SetPopupMenu(PopupMenu3);

    ui::TPanel* barraGado = barra(TabSheet4, QStringLiteral("PnlBotoesGado"));
    SpeedButton1 = CriaBotaoBarra(this, barraGado, QStringLiteral("SpeedButton1"), QStringLiteral("E&xclui"), 4);
    ui::TPanel* totaisGado = totais(TabSheet4, QStringLiteral("PnlTotaisGado"));
    CriaLabel(this, totaisGado, QStringLiteral("lblTituloTotalDevolvidoGado"), QStringLiteral("Valor Total Devolvido"), 8, 4);
    DBTextTotalDevolvidoGado = texto(totaisGado, QStringLiteral("DBTextTotalDevolvidoGado"), DS_TotalDevolvidoGado,
                                     QStringLiteral("VALOR_TOTAL_DEVOLVIDO"), 8);
    DBGridItemGado = CriaGrade(this, TabSheet4, QStringLiteral("DBGridItemGado"), DS_Item_Gado,
                               {{"NOTA_ENTRADA", "Nota Entrada"}, {"DESCRICAO", "Descrição"}, {"QUANTIDADE", "Quantidade"},
                                {"CODIGO_UNIDADE_MEDIDA", "Und."}, {"VALOR_UNITARIO", "Valor Unitário"},
                                {"VALOR_TOTAL", "Valor Total"}, {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
                                {"SITUACAO_TRIBUTARIA_ICMS", "Sit.Trib. ICMS"},
                                {"SITUACAO_TRIBUTARIA_IPI", "Sit.Trib. IPI"}, {"ALIQUOTA_IPI", "Aliq. IPI"},
                                {"ALIQUOTA_ICMS", "Aliq. ICMS"}, {"REDUCAO_BASE_ICMS", "Redução B. Cálc."}});
    DBGridItemGado->SetOptions(DBGridItemGado->Options() | ui::dgMultiSelect);
    // The invoice, the description and the two values are the server's; the rest is typed, tinted.
    for (int i = 0; i < DBGridItemGado->Columns()->Count(); ++i) {
        ui::TColumn* c = DBGridItemGado->Columns()->Items(i);
        // The test i < 2 stands for the first two columns of the list above, the invoice and the
        // description. Reordering the columns would lock others in their place, whereas the two
        // values are found by name.
        const bool servidor = i < 2 || c->FieldName() == QLatin1String("VALOR_UNITARIO")
                              || c->FieldName() == QLatin1String("VALOR_TOTAL");
        c->SetReadOnly(servidor);
        if (!servidor)
            c->SetColor(ui::TColor(16705511));
    }
    PopupMenu4 = new ui::TPopupMenu(this);
    PopupMenu4->SetName(QStringLiteral("PopupMenu4"));
    MenuItem1 = CriaItemMenu(this, PopupMenu4, QStringLiteral("MenuItem1"), QStringLiteral("E&xclui"), QStringLiteral("Ctrl+Del"));
    DBGridItemGado->SetPopupMenu(PopupMenu4);

    ui::TPanel* barraTributos = barra(TabSheet5, QStringLiteral("PnlBotoesTributacao"));
    B_Adiciona_Trib = CriaBotaoBarra(this, barraTributos, QStringLiteral("B_Adiciona_Trib"), QStringLiteral("A&diciona"), 4);
    B_Modifica_Trib = CriaBotaoBarra(this, barraTributos, QStringLiteral("B_Modifica_Trib"), QStringLiteral("M&odifica"), 88);
    B_Exclui_Trib = CriaBotaoBarra(this, barraTributos, QStringLiteral("B_Exclui_Trib"), QStringLiteral("E&xclui   "), 172);
    SpeedButton2 = CriaBotaoBarra(this, barraTributos, QStringLiteral("SpeedButton2"), QStringLiteral("&Reprocessar"), 256);
    SpeedButton2->SetHint(QStringLiteral("Exclui Tributação e Gera Novamente"));
    SpeedButton2->SetShowHint(true);
    DBGridTributacao = CriaGrade(this, TabSheet5, QStringLiteral("DBGridTributacao"), DS_Tributacao,
                                 {{"CODIGO_NOME_NATUREZA_OPERACAO", "Natureza Operação"},
                                  {"DESCRICAO_TIPO_IMPOSTO", "Tipo Imposto"},
                                  {"DESCRICAO_TIPO_TRIBUTACAO", "Tipo Tributação"}, {"BASE_CALCULO", "Base Cálculo"},
                                  {"ALIQUOTA", "Alíquota"}, {"IMPOSTO_DEBITADO", "Imposto Debitado"}});
    DBGridTributacao->SetReadOnly(true);
    // Index 0 is the operation column, whose code and name together need the extra width.
    DBGridTributacao->Columns()->Items(0)->SetWidth(300);
    PopupMenu5 = new ui::TPopupMenu(this);
    PopupMenu5->SetName(QStringLiteral("PopupMenu5"));
    Adiciona3 = CriaItemMenu(this, PopupMenu5, QStringLiteral("Adiciona3"), QStringLiteral("A&diciona"), QStringLiteral("Ins"));
    Modifica3 = CriaItemMenu(this, PopupMenu5, QStringLiteral("Modifica3"), QStringLiteral("M&odifica"), QStringLiteral("Enter"));
    Exclui3 = CriaItemMenu(this, PopupMenu5, QStringLiteral("Exclui3"), QStringLiteral("E&xclui"), QStringLiteral("Ctrl+Del"));
    DBGridTributacao->SetPopupMenu(PopupMenu5);
    // Whether a tax line may be changed by hand depends on its own origin, so the buttons are set
    // again each time the cursor moves to another line.
    Q_Tributacao->AfterScroll = [this](db::TDataSet&) { HabilitaBotoesTributacao(); };

    // Each handler copies the pointer to its own grid. Captured by reference, the loop variable
    // would be gone by the time a title is clicked.
    for (ui::TDBGrid* g : {DBGridEntrada, DBGridItem, DBGridItemGado})
        g->OnTitleClick = [g](ui::TColumn* c) { OrdenaGridPorColuna(g, c); };

    using Self = TF_Devolucao_Nota_Entrada_Detalhe;
    b_add_nota->OnClick = ui::Method(this, &Self::b_add_notaClick);
    b_exclui_nota->OnClick = ui::Method(this, &Self::b_exclui_notaClick);
    // The menu items act only while their button does.
    Adiciona1->OnClick = [this](core::TObject* s) {
        if (b_add_nota->Enabled())
            b_add_notaClick(s);
    };
    Exclui1->OnClick = ui::Method(this, &Self::b_exclui_notaClick);
    // The menu item and the double click take their handler from the button, so the button's must
    // be assigned first; the same holds for the other pairs below.
    B_ModificaItem->OnClick = ui::Method(this, &Self::B_ModificaItemClick);
    Modifica2->OnClick = B_ModificaItem->OnClick;
    DBGridItem->OnDblClick = B_ModificaItem->OnClick;
    b_exclui_item->OnClick = ui::Method(this, &Self::b_exclui_itemClick);
    Exclui2->OnClick = b_exclui_item->OnClick;
    B_Lotes->OnClick = ui::Method(this, &Self::B_LotesClick);
    SpeedButton1->OnClick = ui::Method(this, &Self::SpeedButton1Click);
    // Leaving the livestock grid or one of its columns stores what was typed.
    const auto postaGado = [this](core::TObject*) {
        if (Q_Item_Gado->State() == db::dsEdit || Q_Item_Gado->State() == db::dsInsert)
            Q_Item_Gado->Post();
    };
    DBGridItemGado->OnExit = postaGado;
    DBGridItemGado->OnColEnter = postaGado;
    DBGridItemGado->OnKeyDown = ui::Method(this, &Self::DBGridItemGadoKeyDown);
    MenuItem1->OnClick = SpeedButton1->OnClick;
    B_Adiciona_Trib->OnClick = ui::Method(this, &Self::B_Adiciona_TribClick);
    Adiciona3->OnClick = B_Adiciona_Trib->OnClick;
    B_Modifica_Trib->OnClick = ui::Method(this, &Self::B_Modifica_TribClick);
    Modifica3->OnClick = B_Modifica_Trib->OnClick;
    DBGridTributacao->OnDblClick = B_Modifica_Trib->OnClick;
    B_Exclui_Trib->OnClick = ui::Method(this, &Self::B_Exclui_TribClick);
    Exclui3->OnClick = B_Exclui_Trib->OnClick;
    Q_Tributacao->BeforePost = [this](db::TDataSet& d) { Q_TributacaoBeforePost(d); };
    Q_Tributacao->OnNewRecord = [this](db::TDataSet& d) { Q_TributacaoNewRecord(d); };
    // Reprocessing acts only while the button is enabled, which keeps it off automatic NF-e lines.
    // Passing true makes AtualizaTributacao rebuild the lines even when NF-e is off and lines
    // already exist; without it, existing lines would simply be shown again.
    SpeedButton2->OnClick = [this](core::TObject*) {
        if (!SpeedButton2->Enabled())
            return;
        Gerar_Devolucao();
        AtualizaTributacao(true, IdDevolucao().toDouble(), ValorCabecalho("SEQUENCIAL_NOTA_SAIDA"));
    };
    // Appended rows are nothing: items come from the server only.
    for (db::TQuery* q : {Q_Item, Q_Item_Gado})
        q->AfterInsert = [](db::TDataSet& d) { d.Cancel(); };
    PageControl1->OnChange = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::PageControl1Change);
}

// Rounds to the given number of decimals by scaling, rounding to a whole number and scaling back.
// In the default rounding mode nearbyint sends an exact half to the even neighbour: 2.125 becomes
// 212.5, then 212, giving 2.12, while 2.375 becomes 237.5, then 238, giving 2.38. Code comparing
// these results with Oracle's ROUND, which moves halves away from zero, must allow for that.
double TF_Devolucao_Nota_Entrada_Detalhe::Redonda(unsigned char casas, double VR)
{
    const double fator = std::pow(10.0, casas);
    return std::nearbyint(VR * fator) / fator;
}

// The item must be worth strictly more than its share of the discount: 50.00 passes with a
// discount of 49.99 and is refused with 50.00. On refusal the message has already been shown, so
// the caller needs only to stop.
bool TF_Devolucao_Nota_Entrada_Detalhe::validaDescontoItemSuprimentos(double valorDesconto, double valorItem)
{
    if (valorItem > valorDesconto)
        return true;
    const QString mascara = QStringLiteral("#,##0.00");
    ui::Application->MessageBox(
        QStringLiteral("O Valor do desconto que foi rateado para este item \"") + core::FormatFloat(mascara, valorDesconto)
            + QStringLiteral("\" é maior que o valor total do item \"") + core::FormatFloat(mascara, valorItem)
            + QStringLiteral("\".") + QLatin1Char('\r')
            + QStringLiteral("Para continuar a operação será necessário adequar o valor do desconto referente a esta "
                             "devolução que fica na tela \"Detalhes da Devolução\", aba \"Nota Saída -> Valores \", "
                             "campo \"Descontos\"."),
        QStringLiteral("Atenção! Devolução Parcial"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
}

// Sends one item's amounts to the server procedure and reads back its share of the discount and
// expenses, its base, rate, reduction and tax. The six reference arguments are both input and
// output: they go in with the current values and are overwritten after the call, so a caller that
// still needs the old ones must copy them first. The two flags travel as 1 or 0.
void TF_Devolucao_Nota_Entrada_Detalhe::CalculoIcms(bool p_atualiza_base, bool p_atualiza_valor_imposto,
                                                    double p_descontos, double p_valor_mercadoria,
                                                    double p_total_produtos, double p_despesas_acessorias_nota,
                                                    double p_valor_frete, double p_valor_ipi,
                                                    double p_tipo_tributacao_icms, double& p_aliquota_icms,
                                                    double& p_reducao_icms, double& p_base_calculo_icms,
                                                    double& p_valor_desconto, double& p_despesas_acessorias_item,
                                                    double& p_valor_icms_nfe, double pIcmsDiferido)
{
    // Prepared once, at the first item; the later calls of a recalculation loop only change the
    // parameter values.
    if (!SP_CalculoIcms->Prepared())
        SP_CalculoIcms->Prepare();
    const auto p = [this](const char* nome) { return SP_CalculoIcms->ParamByName(QLatin1String(nome)); };
    TF_Devolucao_Nota_Entrada* lista = lista_;
    p("P_DESCONTOS")->SetValue(p_descontos);
    p("P_VALOR_MERCADORIA")->SetValue(p_valor_mercadoria);
    p("P_TOTAL_PRODUTOS")->SetValue(p_total_produtos);
    p("P_DESPESAS_ACESSORIAS_NOTA")->SetValue(p_despesas_acessorias_nota);
    p("P_VALOR_FRETE")->SetValue(p_valor_frete);
    p("P_VALOR_IPI")->SetValue(p_valor_ipi);
    p("P_TIPO_TRIBUTACAO_ICMS")->SetValue(p_tipo_tributacao_icms);
    p("P_ALIQUOTA_ICMS")->SetValue(p_aliquota_icms);
    p("P_REDUCAO_ICMS")->SetValue(p_reducao_icms);
    p("P_BASE_CALCULO_ICMS")->SetValue(p_base_calculo_icms);
    p("P_VALOR_DESCONTO")->SetValue(p_valor_desconto);
    p("P_DESPESAS_ACESSORIAS_ITEM")->SetValue(p_despesas_acessorias_item);
    p("P_VALOR_ICMS_NFE")->SetValue(p_valor_icms_nfe);
    p("P_ATUALIZA_BASE")->SetValue(p_atualiza_base ? 1 : 0);
    p("P_ATUALIZA_VALOR_IMPOSTO")->SetValue(p_atualiza_valor_imposto ? 1 : 0);
    // The flag was stored on the list window by FormShow for the current return, so a calculation
    // made before the window has been shown would use an earlier value.
    p("P_TRANSFERENCIA_ICMS")->SetValue(lista ? lista->vnotaTransferenciaICMS : 0.0);
    SP_CalculoIcms->ExecProc();
    // An output parameter that comes back null is read as 0, so the caller's variables hold a
    // number after each call.
    const auto volta = [&](const char* nome) {
        const db::TParam* v = p(nome);
        return v->Value().isValid() && !v->Value().isNull() ? v->AsFloat() : 0.0;
    };
    p_aliquota_icms = volta("P_ALIQUOTA_ICMS");
    p_base_calculo_icms = volta("P_BASE_CALCULO_ICMS");
    p_despesas_acessorias_item = volta("P_DESPESAS_ACESSORIAS_ITEM");
    p_reducao_icms = volta("P_REDUCAO_ICMS");
    p_valor_desconto = volta("P_VALOR_DESCONTO");
    p_valor_icms_nfe = volta("P_VALOR_ICMS_NFE");
    // The deferred part comes off the tax only when the tax was recalculated: 100.00 with 30%
    // deferred becomes 70.00. Without the flag the value stays as the procedure returned it, so
    // the deferral is not taken off a second time.
    if (p_atualiza_valor_imposto)
        p_valor_icms_nfe = p_valor_icms_nfe * (1 - pIcmsDiferido / 100);
}

// Spreads the header's expenses and discounts over the items, rewrites their taxes in one
// transaction and rebuilds the tax lines. It works only when either amount differs from its old
// value or when recalcula is true; otherwise it just refreshes the totals. A refused question puts
// the old amount back and changes no item.
void TF_Devolucao_Nota_Entrada_Detalhe::RecalculaIcms(bool recalcula)
{
    db::TDataSet* cabecalho = Cabecalho();
    if (!cabecalho || !cabecalho->Active())
        return;
    despesas_acessorias_New = ValorCabecalho("DESPESAS_ACESSORIAS");
    descontos_new = ValorCabecalho("DESCONTOS");
    const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();

    // The old amounts are tested too: a discount going from 50.00 to 0 must still be taken off the
    // items. When all four are zero there is nothing to spread and the method ends, even with
    // recalcula true.
    const bool algumValor = despesas_acessorias_New != 0 || despesas_acessorias_Old != 0 || descontos_new != 0
                            || descontos_old != 0;
    if (!algumValor)
        return;
    // Counted in the database: reopening the item list here would drop an item edit in progress
    // even when nothing is recalculated.
    {
        core::Owned<db::TQuery> itens(new db::TQuery(nullptr));
        itens->SetDatabaseName(QStringLiteral("Data_Base"));
        itens->SQL.SetText(QStringLiteral(
            R"(SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO)"));
        itens->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
        itens->Open();
        if (itens->Fields(0)->AsInteger() == 0)
            return;
    }
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral(
        R"(SELECT /*PRG# 1612*/ COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
   AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO
   AND NVL(I.TRIBUTACAO_ALTERADA_MANUAL, 0) = 1)"));
    q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
    q->Open();
    // One item with hand-changed taxes is enough to make the user confirm, because the loop below
    // rewrites the ICMS values of every item.
    const bool manual = q->Fields(0)->AsFloat() > 0;

    const bool despesasMudaram = despesas_acessorias_New != despesas_acessorias_Old;
    const bool descontosMudaram = descontos_new != descontos_old;
    if (despesasMudaram || descontosMudaram || recalcula) {
        if (manual) {
            const auto pergunta = [](const QString& campo, double antes, double depois) {
                return ui::MessageDlg(QStringLiteral("O campo ") + campo + QStringLiteral(" foi alterado o valor de ")
                                          + core::FormatFloat(FormatoValor, antes) + QStringLiteral(" para ")
                                          + core::FormatFloat(FormatoValor, depois)
                                          + QStringLiteral(" e este processo irá implicar no recalculo das bases "
                                                           "de calculo e valor de ICMS de todos os itens. Deseja "
                                                           "Continuar"),
                                      ui::mtConfirmation, ui::mbYesNo)
                       == ui::mrYes;
            };
            // One question at most is asked: about the expenses if they changed, otherwise about
            // the discount. If both changed, only the expenses are named, and when recalcula alone
            // brought the code here nothing is asked.
            if (despesasMudaram) {
                if (!pergunta(QStringLiteral("Despesas Acessórias"), despesas_acessorias_Old, despesas_acessorias_New)) {
                    // Putting the old value back keeps the header in agreement with the items,
                    // which still hold the shares of that old amount.
                    AtribuiCabecalho("DESPESAS_ACESSORIAS", despesas_acessorias_Old);
                    return;
                }
            } else if (descontosMudaram) {
                if (!pergunta(QStringLiteral("Desconto"), descontos_old, descontos_new)) {
                    AtribuiCabecalho("DESCONTOS", descontos_old);
                    return;
                }
            }
        }

        // The row is remembered by its key because the query is closed and read again twice before
        // the user sees it; Locate uses the key at the end.
        const QVariant itemAtual = Q_Item->Active() ? Q_Item->FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"))->Value()
                                                    : QVariant();
        Q_Item->Close();
        Q_Item->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
        Q_Item->Open();
        const double despesasNota = ValorCabecalho("DESPESAS_ACESSORIAS");
        const double descontosNota = ValorCabecalho("DESCONTOS");
        // The remainders start at the full header amounts and lose each item's share, so what is
        // left at the last item is the rounding difference.
        double despesasRestantes = despesasNota;
        double descontosRestantes = descontosNota;
        double somaDescontos = 0;
        // Every item is rewritten or none: one transaction, inside the caller's (the save) when it
        // holds one, whose end is then the caller's.
        db::Transaction transacao(*Q_Item->Database());
        // The statement is put together at each run because the query was created without text;
        // its parameters are then filled once for every item.
        Q_Atualiza_Item->SQL.Clear();
        Q_Atualiza_Item->SQL.Add(QStringLiteral("BEGIN"));
        Q_Atualiza_Item->SQL.Add(QStringLiteral(
            "  UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET DESPESAS_ACESSORIAS = :DESPESAS_ACESSORIAS,"
            " ALIQUOTA_ICMS_NFE = :ALIQUOTA_ICMS_NFE, REDUCAO_BASE_ICMS = :REDUCAO_BASE_ICMS,"
            " BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS, VALOR_ICMS_NFE = :VALOR_ICMS_NFE,"
            " VALOR_DESCONTO = :VALOR_DESCONTO, BASE_CALCULO_PIS = :BASE_CALCULO_PIS,"
            " BASE_CALCULO_COFINS = :BASE_CALCULO_COFINS, VALOR_PIS_NFE = :VALOR_PIS_NFE,"
            " VALOR_COFINS_NFE = :VALOR_COFINS_NFE"
            " WHERE ID_ITEM_NOTA_DEVOLUCAO = :ID_ITEM_NOTA_DEVOLUCAO;"));
        Q_Atualiza_Item->SQL.Add(QStringLiteral("END;"));

        {
            // Bound controls do not follow the loop through the rows. The guard lives only in this
            // block, so the controls work again before the query is reopened below.
            db::DisabledControls semControles(Q_Item, db::DisabledControls::LeavePosition);
            const auto campo = [this](const char* nome) { return Numero(Q_Item->FieldByName(QLatin1String(nome))); };
            // Needed to recognize the last item, the one that takes the rounding difference.
            const int total = Q_Item->RecordCount();
            int n = 0;
            for (Q_Item->First(); !Q_Item->Eof(); Q_Item->Next()) {
                ++n;
                const double mercadoria = campo("QUANTIDADE_DIGITADA") * campo("VALOR_UNITARIO");
                double basePis = campo("BASE_CALCULO_PIS");
                double aliquota = campo("ALIQUOTA_ICMS_NFE");
                double reducao = campo("REDUCAO_BASE_ICMS");
                double base = campo("BASE_CALCULO_ICMS");
                double desconto = campo("VALOR_DESCONTO");
                double despesas = campo("DESPESAS_ACESSORIAS");
                double icms = campo("VALOR_ICMS_NFE");
                // The procedure receives the whole header amounts together with the item's value
                // and the total of the products, and hands back this item's shares in desconto and
                // despesas. The IPI enters only when the incoming invoice line had it in the ICMS
                // base. The deferral is passed as 0, so the tax comes back unreduced.
                CalculoIcms(true, true, descontosNota, mercadoria, campo("TOTAL_PRODUTOS"), despesasNota,
                            campo("VALOR_FRETE"), campo("DESTACA_IPI_BC_ICMS_ENTRADA") == 1 ? campo("VALOR_IPI") : 0.0,
                            campo("CODIGO_TIPO_TRIBUTACAO_ICMS"), aliquota, reducao, base, desconto, despesas,
                            icms, 0);
                despesasRestantes -= despesas;
                descontosRestantes -= desconto;
                // The last item takes what rounding left over, so that the shares add up to the
                // header. If 10.00 of expenses came back as 3.33 for each of three items, 0.01
                // remains: the last gets 3.34 and its base also rises by 0.01. A discount
                // remainder works the other way on the base, which it lowers.
                if (n == total) {
                    // Money: a remainder below a cent is floating-point noise, not a share.
                    despesasRestantes = Redonda(2, despesasRestantes);
                    descontosRestantes = Redonda(2, descontosRestantes);
                    if (despesasRestantes != 0) {
                        despesas = Redonda(2, despesas + despesasRestantes);
                        base = Redonda(2, base + despesasRestantes);
                    }
                    if (descontosRestantes != 0) {
                        desconto = Redonda(2, desconto + descontosRestantes);
                        base = Redonda(2, base - descontosRestantes);
                        basePis = mercadoria - descontosRestantes;
                    }
                }
                // An item without a PIS base of its own takes the ICMS base just calculated, so
                // the line must come after the correction for the last item.
                if (basePis == 0)
                    basePis = base;
                // Both contributions are worked out on the same base, and that base is also stored
                // in both base columns. A base of 200.00 with rates of 1.65 and 7.6 gives 3.30 and
                // 15.20.
                const double valorPis = campo("ALIQUOTA_PERCENTUAL_PIS") * basePis / 100;
                const double valorCofins = campo("ALIQUOTA_PERCENTUAL_COFINS") * basePis / 100;

                const auto param = [this](const char* nome) { return Q_Atualiza_Item->ParamByName(QLatin1String(nome)); };
                param("DESPESAS_ACESSORIAS")->SetValue(despesas);
                param("ALIQUOTA_ICMS_NFE")->SetValue(aliquota);
                param("REDUCAO_BASE_ICMS")->SetValue(reducao);
                param("BASE_CALCULO_ICMS")->SetValue(base);
                param("VALOR_ICMS_NFE")->SetValue(icms);
                param("VALOR_DESCONTO")->SetValue(desconto);
                param("BASE_CALCULO_PIS")->SetValue(basePis);
                param("BASE_CALCULO_COFINS")->SetValue(basePis);
                param("VALOR_PIS_NFE")->SetValue(valorPis);
                param("VALOR_COFINS_NFE")->SetValue(valorCofins);
                param("ID_ITEM_NOTA_DEVOLUCAO")->SetValue(Q_Item->FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"))->Value());
                Q_Atualiza_Item->ExecSQL();
                somaDescontos += desconto;
            }
        }
        // All items must have been written by now. An exception in the loop leaves before this
        // line, and the reopening and the header changes below do not happen either.
        transacao.Commit();

        // The rows in memory still hold the amounts from before the updates, which went past the
        // dataset, so they are read again and the cursor goes back to the item it was on.
        Q_Item->Close();
        Q_Item->Open();
        if (!Q_Item->IsEmpty())
            Q_Item->Locate(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"), itemAtual);
        // The header takes the sum of what the items really received, rounded to cents because
        // adding doubles can leave a tiny fraction.
        AtribuiCabecalho("DESCONTOS", Redonda(2, somaDescontos));
        // The amounts just spread become the reference for the next comparison, so leaving the
        // field again unchanged does not repeat the work.
        despesas_acessorias_Old = despesas_acessorias_New;
        descontos_old = descontos_new;
        // Comes after the commit and the header update because the tax lines are built from the
        // items' new values; true forces the rebuild even without NF-e.
        AtualizaTributacao(true, id.toDouble(), ValorCabecalho("SEQUENCIAL_NOTA_SAIDA"));
    }
    // Reached also when nothing was recalculated, so the labels still pick up the current amounts.
    atualizaLabelTotal();
}

// Works out the totals of the Values tab in one of two ways. Livestock adds the header's freight,
// as its item total has none; for materials the freight is already inside each item's amount and
// is not added again. Material items of 1000.00 with 50.00 expenses and 30.00 discount give
// 1020.00, which Q_TotalNota then completes. Without an open header all three labels show zero.
void TF_Devolucao_Nota_Entrada_Detalhe::atualizaLabelTotal()
{
    valor_total = 0;
    total_itens = 0;
    valor_total_ipi_devolvido = 0;
    db::TDataSet* cabecalho = Cabecalho();
    if (cabecalho && cabecalho->Active()) {
        const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
        if (cabecalho->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() != QLatin1String("S")) {
            // An open total is used as it stands; PageControl1Change is what rereads it after the
            // livestock items change. The material total is reopened at every call instead.
            if (!Q_TotalDevolvidoGado->Active())
                ReabrePorDevolucao(Q_TotalDevolvidoGado, id);
            total_itens = Numero(Q_TotalDevolvidoGado->FieldByName(QStringLiteral("VALOR_TOTAL_DEVOLVIDO")));
            valor_total = total_itens - ValorCabecalho("DESCONTOS") + ValorCabecalho("DESPESAS_ACESSORIAS")
                          + ValorCabecalho("VALOR_FRETE");
        } else {
            ReabrePorDevolucao(Q_TotalDevolvidoMaterial, id);
            total_itens = Numero(Q_TotalDevolvidoMaterial->FieldByName(QStringLiteral("VALOR_TOTAL_DEVOLVIDO")));
            valor_total_ipi_devolvido = Numero(Q_TotalDevolvidoMaterial->FieldByName(QStringLiteral("VALOR_IPI_DEVOLVIDO")));
            valor_total = ValorCabecalho("DESPESAS_ACESSORIAS") + total_itens - ValorCabecalho("DESCONTOS");
            // Adds to the amount passed in the substitution ICMS and, under some billing methods,
            // the IPI. An item without its own IPI takes it from the incoming line: with no rate
            // there, an IPI of 30.00 on 10 units gives 12.00 for 4 returned; with a rate, it is
            // that percentage of price times quantity. The query gives no row for a return without
            // items, and the invoice total is then 0.
            Q_TotalNota->Close();
            Q_TotalNota->ParamByName(QStringLiteral("VALOR_TOTAL"))->SetValue(valor_total);
            Q_TotalNota->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
            Q_TotalNota->Open();
            valor_total = Q_TotalNota->IsEmpty() ? 0.0 : Numero(Q_TotalNota->FieldByName(QStringLiteral("VALOR_TOTAL")));
        }
    }
    lblTotalItens->SetCaption(core::FormatFloat(FormatoValor, total_itens));
    lblValorTotal->SetCaption(core::FormatFloat(FormatoValor, valor_total));
    lblValorIpiDevolvido->SetCaption(core::FormatFloat(FormatoValor, valor_total_ipi_devolvido));
}

// Reopens the tax lines, regenerates them if needed and reopens them to show the result. Material
// returns are rebuilt by the server package, the others by the block from TributacaoGado, and that
// only for a company in country "55".
void TF_Devolucao_Nota_Entrada_Detalhe::AtualizaTributacao(bool reprocessar, double id_nota_devolucao,
                                                           double seq_nota_saida)
{
    db::TDataSet* cabecalho = Cabecalho();
    const QVariant notaSaida = cabecalho->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    const auto reabre = [&] {
        Q_Tributacao->Close();
        Q_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(notaSaida);
        Q_Tributacao->Open();
    };
    reabre();
    // The first reopening is what makes the IsEmpty test valid for this invoice. After a failed
    // generation nothing is rebuilt; otherwise NF-e rebuilds at every call, and without it only a
    // request or the absence of lines does. Existing lines with NF-e off and no request are
    // therefore kept, including those entered by hand.
    if (!gerou_erro && (utiliza_nfe == 1 || reprocessar || Q_Tributacao->IsEmpty())) {
        if (cabecalho->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() == QLatin1String("S")) {
            core::Owned<db::TQuery> q(new db::TQuery(nullptr));
            q->SetDatabaseName(QStringLiteral("Data_Base"));
            q->SQL.SetText(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.REPROCESSA_TRIBUTACAO(:id_nota_devolucao, "
                                          ":codigo_empresa, :sequencial_nota_saida  ); END;"));
            q->ParamByName(QStringLiteral("id_nota_devolucao"))->SetValue(id_nota_devolucao);
            q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(
                cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
            // A sequence of 0 is what ValorCabecalho gives for a return without an outgoing
            // invoice, so it is sent as null and not as a real key.
            q->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetValue(
                seq_nota_saida != 0 ? QVariant(seq_nota_saida) : QVariant());
            q->ExecSQL();
        }
        else if (PaisEmpresa(cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()) == QLatin1String("55")) {
            // The text is set at each run because it ends with a COMMIT only when no transaction
            // is open. Inside a caller's transaction that commit would make the caller's
            // unfinished work permanent.
            db::TDatabase* database = Q_Gera_Tributacao->Database();
            Q_Gera_Tributacao->SQL.SetText(TributacaoGado(!(database && database->InTransaction())));
            Q_Gera_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(
                seq_nota_saida != 0 ? QVariant(seq_nota_saida) : QVariant());
            Q_Gera_Tributacao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(
                cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
            Q_Gera_Tributacao->ExecSQL();
        }
    }
    reabre();
}

// Notes the amount the user finds on entering, which RecalculaIcms compares with the new one,
// shows in its question and puts back if the answer is no.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasEnter(core::TObject* Sender)
{
    despesas_acessorias_Old = ValorCabecalho("DESPESAS_ACESSORIAS");
}

// Outside edit and insert state the amount cannot have been changed by typing, so nothing is done.
// RecalculaIcms itself decides whether the difference calls for any work.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasExit(core::TObject* Sender)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        return;
    despesas_acessorias_New = ValorCabecalho("DESPESAS_ACESSORIAS");
    RecalculaIcms(false);
}

// Also runs for the ICMS substitution edit, which shares the handler; what it notes is the
// discount in both cases.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosEnter(core::TObject* Sender)
{
    descontos_old = ValorCabecalho("DESCONTOS");
}

// Counterpart of the expenses' exit: a changed discount is spread over the items as soon as the
// field is left, without waiting for the save.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosExit(core::TObject* Sender)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        return;
    descontos_new = ValorCabecalho("DESCONTOS");
    RecalculaIcms(false);
}

// The four remembered amounts are restored when the save fails. A recalculation inside the save
// may already have made the old amounts equal to the new ones while its item updates are undone
// with the transaction; without the restore, the next attempt would see no difference and leave
// the items unspread. The exception goes on to the caller.
void TF_Devolucao_Nota_Entrada_Detalhe::Grava()
{
    const double despesasOld = despesas_acessorias_Old, despesasNew = despesas_acessorias_New;
    const double descontosOld = descontos_old, descontosNew = descontos_new;
    try {
        TF_DetailGrid2::Grava();
    } catch (...) {
        despesas_acessorias_Old = despesasOld;
        despesas_acessorias_New = despesasNew;
        descontos_old = descontosOld;
        descontos_new = descontosNew;
        throw;
    }
}
