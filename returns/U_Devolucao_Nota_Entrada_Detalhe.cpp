#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

#include <cfenv>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/FormatFloat.h"
#include "platform/data/TDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada.h"

TF_Devolucao_Nota_Entrada_Detalhe* F_Devolucao_Nota_Entrada_Detalhe = nullptr;

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");

ui::TLabel* CriaLabel(core::TComponent* owner, ui::TWinControl* parent, const QString& name, const QString& caption,
                      int left, int top)
{
    auto* l = new ui::TLabel(owner);
    l->SetName(name);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

ui::TDBEdit* CriaEdit(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* source, const QString& name,
                      const QString& field, const QString& caption, int left, int top, int width)
{
    CriaLabel(owner, parent, QStringLiteral("Lb") + name, caption, left, top);
    auto* e = new ui::TDBEdit(owner);
    e->SetName(name);
    e->SetParent(parent);
    e->SetBounds(left, top + 16, width, 21);
    e->SetTabStop(true);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

ui::TPanel* CriaPainel(core::TComponent* owner, ui::TWinControl* parent, const QString& name, ui::TAlign align,
                       int height)
{
    auto* p = new ui::TPanel(owner);
    p->SetName(name);
    p->SetParent(parent);
    p->SetCaption(QString());
    p->SetAlign(align);
    if (height > 0)
        p->SetHeight(height);
    return p;
}

ui::TTabSheet* CriaAba(core::TComponent* owner, ui::TPageControl* pages, const QString& name, const QString& caption)
{
    auto* t = new ui::TTabSheet(owner);
    t->SetName(name);
    t->SetCaption(caption);
    t->SetPageControl(pages);
    return t;
}

db::TQuery* CriaQuery(core::TComponent* owner, const QString& name, const QString& sql)
{
    auto* q = new db::TQuery(owner);
    q->SetName(name);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(sql);
    return q;
}

db::TDataSource* CriaFonte(core::TComponent* owner, const QString& name, db::TDataSet* dataSet)
{
    auto* s = new db::TDataSource(owner);
    s->SetName(name);
    s->SetDataSet(dataSet);
    return s;
}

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

// Reopens a query on one return. Its controls are told only after its open handler has given the
// fields their display formats, so a total shows formatted from the start.
void ReabrePorDevolucao(db::TQuery* q, const QVariant& id)
{
    q->Close();
    q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
    q->DisableControls();
    try {
        q->Open();
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}

TF_Devolucao_Nota_Entrada* Lista(const core::TComponent* detalhe)
{
    if (auto* lista = dynamic_cast<TF_Devolucao_Nota_Entrada*>(detalhe->Owner()))
        return lista;
    return F_Devolucao_Nota_Entrada;
}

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

TF_Devolucao_Nota_Entrada_Detalhe::TF_Devolucao_Nota_Entrada_Detalhe(core::TComponent* owner,
                                                                     db::TDataSource* devolucao)
    : TF_DetailGrid2(owner), devolucao_(devolucao)
{
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Devolução Nota Entrada"));
    SetClientWidth(900);
    SetClientHeight(560);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 60);
    DBEData = CriaEdit(this, Panel1, devolucao, QStringLiteral("DBEData"), QStringLiteral("DATA"),
                       QStringLiteral("Data"), 8, 8, 90);
    DBEData->SetEnabled(false);
    DBEdit1 = CriaEdit(this, Panel1, devolucao, QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_FORNECEDOR"),
                       QStringLiteral("Fornecedor"), 110, 8, 80);
    b_fornecedor = new ui::TSpeedButton(this);
    b_fornecedor->SetName(QStringLiteral("b_fornecedor"));
    b_fornecedor->SetParent(Panel1);
    b_fornecedor->SetBounds(192, 24, 23, 21);
    b_fornecedor->SetCaption(QStringLiteral("..."));
    DBERazaoSocial = CriaEdit(this, Panel1, devolucao, QStringLiteral("DBERazaoSocial"),
                              QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QString(), 220, 8, 360);
    DBERazaoSocial->SetReadOnly(true);

    Panel7 = CriaPainel(this, this, QStringLiteral("Panel7"), ui::alBottom, 46);
    DBEMotivo = CriaEdit(this, Panel7, devolucao, QStringLiteral("DBEMotivo"),
                         QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_COMPRA"), QStringLiteral("Motivo"), 8, 2, 80);

    PageControl1 = new ui::TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(ui::alClient);
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Nota Saída"));
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Notas Devolvidas"));
    TabSheet3 = CriaAba(this, PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("Itens "));
    TabSheet4 = CriaAba(this, PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("Itens"));
    TabSheet5 = CriaAba(this, PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("Impostos"));

    Panel10 = CriaPainel(this, TabSheet1, QStringLiteral("Panel10"), ui::alTop, 100);
    DBEdit3 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit3"), QStringLiteral("ESPECIE"),
                       QStringLiteral("Espécie"), 8, 4, 50);
    DBEdit4 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit4"), QStringLiteral("SERIE"),
                       QStringLiteral("Série"), 66, 4, 40);
    DBEdit2 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit2"), QStringLiteral("NUMERO_NOTA_SAIDA"),
                       QStringLiteral("Número"), 114, 4, 90);
    DBEEmissao = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEEmissao"), QStringLiteral("DATA_EMISSAO"),
                          QStringLiteral("Emissão"), 212, 4, 90);
    DBEdit7 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit7"), QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
                       QStringLiteral("Categoria"), 310, 4, 80);
    DBEFinanceiro = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEFinanceiro"),
                             QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"), QStringLiteral("Financeiro"), 8, 50, 60);
    PnlControleTimbrado = CriaPainel(this, Panel10, QStringLiteral("PnlControleTimbrado"), ui::alNone, 0);
    PnlControleTimbrado->SetBounds(400, 2, 200, 44);
    DBETimbrado = CriaEdit(this, PnlControleTimbrado, devolucao, QStringLiteral("DBETimbrado"),
                           QStringLiteral("ID_CONTROLE_TIMBRADO"), QStringLiteral("Nº Timbrado"), 4, 2, 100);

    PageControl2 = new ui::TPageControl(this);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetParent(TabSheet1);
    PageControl2->SetAlign(ui::alClient);
    TabDadosTransporte = CriaAba(this, PageControl2, QStringLiteral("TabDadosTransporte"), QStringLiteral("Dados Transporte"));
    TabObservacoes = CriaAba(this, PageControl2, QStringLiteral("TabObservacoes"), QStringLiteral("Observações"));
    TabValores = CriaAba(this, PageControl2, QStringLiteral("TabValores"), QStringLiteral("Valores"));

    DBEDespesasAcessorias = CriaEdit(this, TabValores, devolucao, QStringLiteral("DBEDespesasAcessorias"),
                                     QStringLiteral("DESPESAS_ACESSORIAS"), QStringLiteral("Despesas Acessórias"), 8, 8, 110);
    DBEDespesasAcessorias->OnEnter = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasEnter);
    DBEDespesasAcessorias->OnExit = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasExit);
    DBEDescontos = CriaEdit(this, TabValores, devolucao, QStringLiteral("DBEDescontos"), QStringLiteral("DESCONTOS"),
                            QStringLiteral("Descontos"), 130, 8, 110);
    DBEDescontos->OnEnter = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosEnter);
    DBEDescontos->OnExit = ui::Method(this, &TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosExit);
    DBESubstICMS = CriaEdit(this, TabValores, devolucao, QStringLiteral("DBESubstICMS"), QStringLiteral("VALOR_ICMS_ST"),
                            QStringLiteral("Subst. ICMS"), 252, 8, 110);
    DBESubstICMS->SetEnabled(false);
    DBESubstICMS->OnEnter = DBEDescontos->OnEnter;
    DBESubstICMS->OnExit = DBEDescontos->OnExit;
    const QString zero = core::FormatFloat(FormatoValor, 0);
    CriaLabel(this, TabValores, QStringLiteral("lblTituloTotalItens"), QStringLiteral("Valor Total Itens Devolvidos"), 8, 60);
    lblTotalItens = CriaLabel(this, TabValores, QStringLiteral("lblTotalItens"), zero, 8, 76);
    CriaLabel(this, TabValores, QStringLiteral("lblTituloValorTotal"), QStringLiteral("Valor Total da Nota"), 200, 60);
    lblValorTotal = CriaLabel(this, TabValores, QStringLiteral("lblValorTotal"), zero, 200, 76);
    CriaLabel(this, TabValores, QStringLiteral("lblTituloValorIpiDevolvido"), QStringLiteral("Valor IPI Devolvido"), 392, 60);
    lblValorIpiDevolvido = CriaLabel(this, TabValores, QStringLiteral("lblValorIpiDevolvido"), zero, 392, 76);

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
       M.NOME NOME_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, A.NOME NOME_ALMOXARIFADO,
       D.SEQUENCIAL_NOTA_SAIDA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA,
       CNE.CONTROLE_PATRIMONIAL, CNE.OPERACAO_CONTROLE_PATRIMONIAL,
       ST.DESCRICAO DESCRICAO_SITUACAO_ICMS, ST.CODIGO_TIPO_TRIBUTACAO CODIGO_TIPO_TRIBUTACAO_ICMS
)") + QLatin1String(JuncoesItem) + QStringLiteral(R"(  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.SITUACAO_TRIBUTARIA_ICMS
 WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO
 ORDER BY I.ID_ITEM_NOTA_DEVOLUCAO)");
    Q_Item = CriaQuery(this, QStringLiteral("Q_Item"), itemSql);
    Q_Item->CachedUpdates = true;
    DS_Item = CriaFonte(this, QStringLiteral("DS_Item"), Q_Item);

    const QString valorItem = QStringLiteral(
        "ROUND(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO, 2) + NVL(I.VALOR_IPI, 0) + NVL(I.VALOR_IPI_DEVOLVIDO, 0)"
        " + NVL(I.VALOR_FRETE, 0)");
    Q_TotalDevolvidoMaterial = CriaQuery(this, QStringLiteral("Q_TotalDevolvidoMaterial"),
        QStringLiteral("SELECT /*PRG# 1612*/ NVL(SUM(%1), 0) VALOR_TOTAL_DEVOLVIDO,\n"
                       "       NVL(SUM(NVL(I.VALOR_IPI_DEVOLVIDO, 0)), 0) VALOR_IPI_DEVOLVIDO,\n"
                       "       NVL(SUM(%1), 0) - NVL(SUM(NVL(I.VALOR_DESCONTO, 0)), 0)"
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
    Q_Tributacao->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("BASE_CALCULO"))->DisplayFormat = QStringLiteral(",0.00");
        d.FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->DisplayFormat = QStringLiteral(",0.00");
        d.FieldByName(QStringLiteral("ALIQUOTA"))->DisplayFormat = QStringLiteral(",0.0000");
    };
    DS_Tributacao = CriaFonte(this, QStringLiteral("DS_Tributacao"), Q_Tributacao);
    DS_Tributacao->AutoEdit = false;

    // Material items tab: the returned totals.
    CriaLabel(this, TabSheet3, QStringLiteral("lblTituloTotalProdDevolvido"), QStringLiteral("Valor Total Prod. Devolvido"), 8, 8);
    DBTextTotalProdDevolvido = new ui::TDBText(this);
    DBTextTotalProdDevolvido->SetName(QStringLiteral("DBTextTotalProdDevolvido"));
    DBTextTotalProdDevolvido->SetParent(TabSheet3);
    DBTextTotalProdDevolvido->SetBounds(8, 24, 120, 17);
    DBTextTotalProdDevolvido->SetDataSource(DS_TotalDevolvidoMaterial);
    DBTextTotalProdDevolvido->SetDataField(QStringLiteral("VALOR_TOTAL_DEVOLVIDO"));
    CriaLabel(this, TabSheet3, QStringLiteral("lblTituloTotalDevolvido"), QStringLiteral("Valor Total Devolvido"), 200, 8);
    DBTextTotalDevolvido = new ui::TDBText(this);
    DBTextTotalDevolvido->SetName(QStringLiteral("DBTextTotalDevolvido"));
    DBTextTotalDevolvido->SetParent(TabSheet3);
    DBTextTotalDevolvido->SetBounds(200, 24, 120, 17);
    DBTextTotalDevolvido->SetDataSource(DS_TotalDevolvidoMaterial);
    DBTextTotalDevolvido->SetDataField(QStringLiteral("VALOR_GERAL_DEVOLVIDO"));
    CriaLabel(this, TabSheet4, QStringLiteral("lblTituloTotalDevolvidoGado"), QStringLiteral("Valor Total Devolvido"), 8, 8);
    DBTextTotalDevolvidoGado = new ui::TDBText(this);
    DBTextTotalDevolvidoGado->SetName(QStringLiteral("DBTextTotalDevolvidoGado"));
    DBTextTotalDevolvidoGado->SetParent(TabSheet4);
    DBTextTotalDevolvidoGado->SetBounds(8, 24, 120, 17);
    DBTextTotalDevolvidoGado->SetDataSource(DS_TotalDevolvidoGado);
    DBTextTotalDevolvidoGado->SetDataField(QStringLiteral("VALOR_TOTAL_DEVOLVIDO"));

    DBGridTributacao = new ui::TDBGrid(this);
    DBGridTributacao->SetName(QStringLiteral("DBGridTributacao"));
    DBGridTributacao->SetParent(TabSheet5);
    DBGridTributacao->SetAlign(ui::alClient);
    DBGridTributacao->SetDataSource(DS_Tributacao);
    DBGridTributacao->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_NOME_NATUREZA_OPERACAO", "Natureza Operação"}, {"DESCRICAO_TIPO_IMPOSTO", "Tipo Imposto"},
        {"DESCRICAO_TIPO_TRIBUTACAO", "Tipo Tributação"}, {"BASE_CALCULO", "Base Cálculo"},
        {"ALIQUOTA", "Alíquota"}, {"IMPOSTO_DEBITADO", "Imposto Debitado"}};
    for (auto [campo, titulo] : colunas) {
        ui::TColumn* c = DBGridTributacao->Columns()->Add();
        c->SetFieldName(QLatin1String(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
    }

    // Writes one item's recalculated taxes; commits on its own only outside a caller's transaction.
    Q_Atualiza_Item = CriaQuery(this, QStringLiteral("Q_Atualiza_Item"), QString());

    Q_Gera_Tributacao = CriaQuery(this, QStringLiteral("Q_Gera_Tributacao"), QString());

    SP_CalculoIcms = new db::TStoredProc(this);
    SP_CalculoIcms->SetName(QStringLiteral("SP_CalculoIcms"));
    SP_CalculoIcms->DatabaseName = QStringLiteral("Data_Base");
    SP_CalculoIcms->StoredProcName = QStringLiteral("NORIX_MAT.PKG_NOTA_ENTRADA.CALCULOICMS");
}

void TF_Devolucao_Nota_Entrada_Detalhe::FormCreate(core::TObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormCreate(Sender);
}

db::TDataSet* TF_Devolucao_Nota_Entrada_Detalhe::Cabecalho() const
{
    if (MainTable)
        return MainTable;
    return devolucao_ ? devolucao_->DataSet() : nullptr;
}

double TF_Devolucao_Nota_Entrada_Detalhe::ValorCabecalho(const char* campo) const
{
    db::TDataSet* c = Cabecalho();
    return c ? Numero(c->FindField(QLatin1String(campo))) : 0.0;
}

void TF_Devolucao_Nota_Entrada_Detalhe::AtribuiCabecalho(const char* campo, double valor)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    c->FieldByName(QLatin1String(campo))->SetAsFloat(valor);
}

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
    if (TF_Devolucao_Nota_Entrada* lista = Lista(this))
        lista->vnotaTransferenciaICMS =
            valor(QStringLiteral("SELECT NVL(NOTA_TRANSFERENCIA_ICMS, 0) FROM NORIX_VEN.CATEGORIA_PEDIDO "
                                 "WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO"),
                  cabecalho->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value()).toDouble();
    const QVariant empresa = cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    utiliza_nfe = valor(QStringLiteral("SELECT NVL(UTILIZA_NFE, 0) FROM NORIX_VEN.PARAMETROS "
                                       "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"), empresa).toInt();
    tipo_ambiente = valor(QStringLiteral("SELECT NVL(IDENTIFICACAO_AMBIENTE_NFE, 0) FROM NORIX_VEN.PARAMETROS "
                                         "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"), empresa).toInt();

    gerou_erro = false;
    PageControl2->SetActivePage(TabDadosTransporte);
    const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
    for (db::TQuery* q : {Q_Item, Q_TotalDevolvidoMaterial, Q_TotalDevolvidoGado})
        ReabrePorDevolucao(q, id);
    Q_Tributacao->Close();
    Q_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(
        cabecalho->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    Q_Tributacao->Open();
    PageControl1->SetActivePage(TabSheet1);

    despesas_acessorias_Old = despesas_acessorias_New = ValorCabecalho("DESPESAS_ACESSORIAS");
    descontos_old = descontos_new = ValorCabecalho("DESCONTOS");
    atualizaLabelTotal();
}

double TF_Devolucao_Nota_Entrada_Detalhe::Redonda(unsigned char casas, double VR)
{
    const double fator = std::pow(10.0, casas);
    return std::nearbyint(VR * fator) / fator;
}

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

void TF_Devolucao_Nota_Entrada_Detalhe::CalculoIcms(bool p_atualiza_base, bool p_atualiza_valor_imposto,
                                                    double p_descontos, double p_valor_mercadoria,
                                                    double p_total_produtos, double p_despesas_acessorias_nota,
                                                    double p_valor_frete, double p_valor_ipi,
                                                    double p_tipo_tributacao_icms, double& p_aliquota_icms,
                                                    double& p_reducao_icms, double& p_base_calculo_icms,
                                                    double& p_valor_desconto, double& p_despesas_acessorias_item,
                                                    double& p_valor_icms_nfe, double pIcmsDiferido)
{
    if (!SP_CalculoIcms->Prepared())
        SP_CalculoIcms->Prepare();
    const auto p = [this](const char* nome) { return SP_CalculoIcms->ParamByName(QLatin1String(nome)); };
    TF_Devolucao_Nota_Entrada* lista = Lista(this);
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
    p("P_TRANSFERENCIA_ICMS")->SetValue(lista ? lista->vnotaTransferenciaICMS : 0.0);
    SP_CalculoIcms->ExecProc();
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
    if (p_atualiza_valor_imposto)
        p_valor_icms_nfe = p_valor_icms_nfe * (1 - pIcmsDiferido / 100);
}

void TF_Devolucao_Nota_Entrada_Detalhe::RecalculaIcms(bool recalcula)
{
    db::TDataSet* cabecalho = Cabecalho();
    if (!cabecalho || !cabecalho->Active())
        return;
    despesas_acessorias_New = ValorCabecalho("DESPESAS_ACESSORIAS");
    descontos_new = ValorCabecalho("DESCONTOS");
    const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();

    const bool algumValor = despesas_acessorias_New != 0 || despesas_acessorias_Old != 0 || descontos_new != 0
                            || descontos_old != 0;
    if (!algumValor)
        return;
    Q_Item->Close();
    Q_Item->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
    Q_Item->Open();
    if (Q_Item->IsEmpty())
        return;
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 1612*/ COUNT(*) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E\n"
        " WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO\n"
        "   AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO\n"
        "   AND NVL(I.TRIBUTACAO_ALTERADA_MANUAL, 0) = 1"));
    q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
    q->Open();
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
            if (despesasMudaram) {
                if (!pergunta(QStringLiteral("Despesas Acessórias"), despesas_acessorias_Old, despesas_acessorias_New)) {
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

        const QVariant itemAtual = Q_Item->FieldByName(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"))->Value();
        const double despesasNota = ValorCabecalho("DESPESAS_ACESSORIAS");
        const double descontosNota = ValorCabecalho("DESCONTOS");
        double despesasRestantes = despesasNota;
        double descontosRestantes = descontosNota;
        double somaDescontos = 0;
        db::TDatabase* database = Q_Item->Database();
        // Inside the save the rewrites belong to its transaction: a failed save takes them back
        // and a commit of ours would release what the save holds.
        const bool transacaoDoChamador = database && database->InTransaction();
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
        if (!transacaoDoChamador)
            Q_Atualiza_Item->SQL.Add(QStringLiteral("  COMMIT;"));
        Q_Atualiza_Item->SQL.Add(QStringLiteral("END;"));

        Q_Item->DisableControls();
        try {
            const auto campo = [this](const char* nome) { return Numero(Q_Item->FieldByName(QLatin1String(nome))); };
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
                CalculoIcms(true, true, descontosNota, mercadoria, campo("TOTAL_PRODUTOS"), despesasNota,
                            campo("VALOR_FRETE"), campo("DESTACA_IPI_BC_ICMS_ENTRADA") == 1 ? campo("VALOR_IPI") : 0.0,
                            campo("CODIGO_TIPO_TRIBUTACAO_ICMS"), aliquota, reducao, base, desconto, despesas,
                            icms, 0);
                despesasRestantes -= despesas;
                descontosRestantes -= desconto;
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
                if (basePis == 0)
                    basePis = base;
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
        } catch (...) {
            Q_Item->EnableControls();
            throw;
        }
        Q_Item->EnableControls();

        Q_Item->Close();
        Q_Item->Open();
        if (!Q_Item->IsEmpty())
            Q_Item->Locate(QStringLiteral("ID_ITEM_NOTA_DEVOLUCAO"), itemAtual);
        AtribuiCabecalho("DESCONTOS", Redonda(2, somaDescontos));
        despesas_acessorias_Old = despesas_acessorias_New;
        descontos_old = descontos_new;
        AtualizaTributacao(true, id.toDouble(), ValorCabecalho("SEQUENCIAL_NOTA_SAIDA"));
    }
    atualizaLabelTotal();
}

void TF_Devolucao_Nota_Entrada_Detalhe::atualizaLabelTotal()
{
    valor_total = 0;
    total_itens = 0;
    valor_total_ipi_devolvido = 0;
    db::TDataSet* cabecalho = Cabecalho();
    if (cabecalho && cabecalho->Active()) {
        const QVariant id = cabecalho->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
        if (cabecalho->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() != QLatin1String("S")) {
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
    if (!gerou_erro && (utiliza_nfe == 1 || reprocessar || Q_Tributacao->IsEmpty())) {
        if (cabecalho->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() == QLatin1String("S")) {
            core::Owned<db::TQuery> q(new db::TQuery(nullptr));
            q->SetDatabaseName(QStringLiteral("Data_Base"));
            q->SQL.SetText(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.REPROCESSA_TRIBUTACAO(:id_nota_devolucao, "
                                          ":codigo_empresa, :sequencial_nota_saida  ); END;"));
            q->ParamByName(QStringLiteral("id_nota_devolucao"))->SetValue(id_nota_devolucao);
            q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(
                cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
            q->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetValue(
                seq_nota_saida != 0 ? QVariant(seq_nota_saida) : QVariant());
            q->ExecSQL();
        }
        else if (PaisEmpresa(cabecalho->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()) == QLatin1String("55")) {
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

void TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasEnter(core::TObject* Sender)
{
    despesas_acessorias_Old = ValorCabecalho("DESPESAS_ACESSORIAS");
}

void TF_Devolucao_Nota_Entrada_Detalhe::DBEDespesasAcessoriasExit(core::TObject* Sender)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        return;
    despesas_acessorias_New = ValorCabecalho("DESPESAS_ACESSORIAS");
    RecalculaIcms(false);
}

void TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosEnter(core::TObject* Sender)
{
    descontos_old = ValorCabecalho("DESCONTOS");
}

void TF_Devolucao_Nota_Entrada_Detalhe::DBEDescontosExit(core::TObject* Sender)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        return;
    descontos_new = ValorCabecalho("DESCONTOS");
    RecalculaIcms(false);
}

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
