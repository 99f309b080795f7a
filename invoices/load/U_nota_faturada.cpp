/*
 * Main window for the invoices of one load. FormShow takes the load from the context, reads
 * parameters and rights, and opens the queries through Ativa_Query; from then on
 * Q_Nota_FiscalAfterScroll sets the buttons again for each row the cursor reaches. Most actions go
 * through another form or a server statement, then write an audit line if something was saved and
 * refresh the list, the labels or the weight. Inserting, posting and deleting are guarded by the
 * dataset's events, which fill in defaults, refuse invalid rows and clean up related tables. The
 * buttons, colours and checks all depend on SITUACAO and on the company's branch.
 */
#include "invoices/load/U_nota_faturada.h"

#include "framework/Componentes.h"
#include "freight/U_GerarFrete.h"
#include "freight/U_Nota_Faturada_CTRC.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_AtualizaObservacaoNota.h"
#include "invoices/load/U_Faturamento_Nota_Saida.h"
#include "invoices/load/U_Nota_Faturada_Volumes.h"
#include "invoices/load/U_Nota_Fiscal_Cancela.h"
#include "invoices/load/U_Receituarios.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"
#include "platform/data/Transaction.h"

// FormDestroy clears this pointer only if it still points at the form being destroyed, so a newer
// instance keeps its own.
TF_Nota_Faturada* F_Nota_Faturada = nullptr;

using namespace U_NORIX;

namespace {

// LINHA and MAIOR_NOTA are window functions over the whole result, so each row carries the number
// of rows and the highest invoice number of the load. The NVL around ORIGEM keeps invoices whose
// origin is null, because in SQL a null compared with 'M' is not true. FUNCIONARIO is an inner
// join on the logged-in user: a user without an employee row gets an empty list. Order, collection
// type and carrier are outer joins, so an invoice without them still shows.
const char* const SqlNotaFiscal = R"(SELECT /*PRG#4492*/ DISTINCT PE.NUMERO_PEDIDO, NVL(PE.MERCADO, 'I') TIPO_MERCADO, NOTA_SAIDA.*,
       SUBSTR(NORIX_VEN.CODIGO_NATUREZA(NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA), 1, 20) CODIGO_NATUREZA_OPERACAO,
       SUBSTR(NORIX_VEN.DESCRICAO_NATUREZA(NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA), 1, 20) DESCRICAO_NATUREZA_OPERACAO,
       CP.DESCRICAO DESCRICAO_CATEGORIA, CP.OPERACAO OPERACAO_PEDIDO, CP.SERIE SERIE_CATEGORIA,
       CP.ESPECIE ESPECIE_CATEGORIA, NVL(CP.GERA_DOC_SEM_VALIDADE_FISCAL, 0) GERA_DOC_SEM_VALIDADE_FISCAL,
       TR.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, C.RAZAO_SOCIAL, C.NOME_FANTAZIA,
       DECODE(NOTA_SAIDA.SITUACAO, 'G', 'Gerada', 'I', 'Impressa', 'C', 'Cancelada', 'R', 'Denegada', '') DESCRICAO_SITUACAO,
       DECODE(EC.TIPO, 'CO', 'Sim', 'Não') BOLETO, DECODE(EC.TIPO, 'CA', 'Sim', 'Não') DUPLICATA,
       COUNT(*) OVER () LINHA, MAX(NOTA_SAIDA.NOTA_SAIDA) OVER () MAIOR_NOTA,
       F.ALTERAR_NOTA_SAIDA, PA.CODIGO_PAIS, NORIX.SO_NUMERO(E.CGC) CNPJ, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.SIF,
       NVL((SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
             WHERE R.SEQUENCIAL_NOTA_SAIDA = NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA
               AND NVL(R.SEQUENCIAL_PEDIDO, 0) = NVL(NOTA_SAIDA.SEQUENCIAL_PEDIDO, 0)), 0) EXISTE_TITULO
  FROM NORIX_MAT.NOTA_SAIDA NOTA_SAIDA
  JOIN NORIX_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = NOTA_SAIDA.SEQUENCIAL_ROMANEIO
  JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NOTA_SAIDA.CODIGO_CLIENTE
  JOIN NORIX_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NOTA_SAIDA.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NOTA_SAIDA.CODIGO_EMPRESA
  JOIN NORIX_FIS.PAIS PA ON PA.ID_PAIS = E.ID_PAIS
  JOIN NORIX_RH.FUNCIONARIO F ON F.USERNAME = TRIM(USER)
  LEFT JOIN NORIX_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = NOTA_SAIDA.SEQUENCIAL_PEDIDO
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PE.ID_ESPECIE_COBRANCA
  LEFT JOIN NORIX_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = NOTA_SAIDA.SEQUENCIAL_TRANSPORTADORA
 WHERE NOTA_SAIDA.SEQUENCIAL_ROMANEIO = :romaneio
   AND NOTA_SAIDA.SEQUENCIAL_ROMANEIO > 0
   AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA > 0
   AND NVL(NOTA_SAIDA.ORIGEM, ' ') <> 'M'
/* Clausula WHERE */
/* Clausula ORDER BY */
 ORDER BY NOTA_SAIDA.NOTA_SAIDA)";

// The columns Upd_Nota_Fiscal writes (NOTA_SAIDA itself only on insert).
const char* const ColunasNotaFiscal[] = {
    "SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "ESPECIE", "SERIE", "DATA_SAIDA", "DATA_EMISSAO", "TOTAL_PRODUTOS",
    "VALOR_TOTAL", "QUANTIDADE_VOLUMES", "ESPECIE_VOLUMES", "MARCA", "SITUACAO", "SEQUENCIAL_ROMANEIO",
    "PESO_LIQUIDO", "PESO_BRUTO", "CODIGO_CLIENTE", "SEQUENCIAL_TRANSPORTADORA", "TIPO_FRETE", "FRETE",
    "OBSERVACOES", "SEQUENCIAL_CATEGORIA_PEDIDO", "OBSERVACOES_CORPO", "SELO_FISCAL",
    "SEQUENCIAL_CONDICAO_PAGAMENTO", "ALIQUOTA_FRETE", "SELO_FISCAL_NUMERO", "SELO_FISCAL_DIGITO",
    "SELO_FISCAL_SERIE"};

// Gives the bind expression of a column for both INSERT and UPDATE: DATA_SAIDA becomes
// "TRUNC(:DATA_SAIDA)", which drops the time of day, while VALOR_TOTAL becomes ":VALOR_TOTAL".
QString ValorNotaFiscal(const char* coluna)
{
    const QString nome = QLatin1String(coluna);
    if (nome == QLatin1String("DATA_SAIDA") || nome == QLatin1String("DATA_EMISSAO"))
        return QStringLiteral("TRUNC(:") + nome + QLatin1Char(')');
    return QLatin1Char(':') + nome;
}

const QString Mensagem_Seleciona = QStringLiteral("ATENÇÃO: É necessário selecionar a(s) nota(s) !");

// The width is set along with the visibility; FormShow passes 1 for a hidden button and the full
// width for a shown one.
void Visivel(ui::TControl* c, bool visivel, int largura)
{
    c->SetVisible(visivel);
    c->SetWidth(largura);
}

} // namespace

// Builds controls, queries and handlers, but opens no query: the parameters are not known until
// FormShow. Buttons that depend on configuration start hidden and are shown there.
TF_Nota_Faturada::TF_Nota_Faturada(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Nota_Faturada"));
    SetCaption(QStringLiteral("Notas Faturadas"));
    SetClientWidth(1180);
    SetClientHeight(520);

    // Only B_Sair of the base tool bar is used; the base menu is neither shown nor reachable.
    for (ui::TControl* b : {static_cast<ui::TControl*>(B_Novo), static_cast<ui::TControl*>(B_Altera),
                            static_cast<ui::TControl*>(B_Exclui), static_cast<ui::TControl*>(ToolButton5),
                            static_cast<ui::TControl*>(B_Filtro), static_cast<ui::TControl*>(B_Print)})
        b->SetVisible(false);
    for (ui::TMenuItem* m : {Novo1, Altera1, Exclui1, N1, Filtro1, Imprime1, N2, Sair1, N3, Permisses1}) {
        m->SetEnabled(false);
        m->SetVisible(false);
    }
    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Desfazer = CriaBotao(this, ToolBar1, QStringLiteral("B_Desfazer"), QStringLiteral("&Desfazer"),
                           QStringLiteral("Exclui as Notas Fiscais geradas e volta a situação do Pedido para Aprovado."),
                           75, 26);
    B_Desfazer->SetVisible(false);
    b_imprime_nota = CriaBotao(this, ToolBar1, QStringLiteral("b_imprime_nota"), QStringLiteral("&Nota Fiscal"),
                               QString(), 80, 26);
    b_imprime_boleto = CriaBotao(this, ToolBar1, QStringLiteral("b_imprime_boleto"), QStringLiteral("&Boleto"),
                                 QString(), 65, 26);
    b_imprime_duplicata = CriaBotao(this, ToolBar1, QStringLiteral("b_imprime_duplicata"),
                                    QStringLiteral("&Duplicata"), QString(), 75, 26);
    b_Selecionar = CriaBotao(this, ToolBar1, QStringLiteral("b_Selecionar"), QStringLiteral("Selecionar &Todos"),
                             QString(), 100, 26);
    b_volumes = CriaBotao(this, ToolBar1, QStringLiteral("b_volumes"), QStringLiteral("&Alterar Volumes"),
                          QStringLiteral("Alterar volumes da nota"), 102, 26);
    b_Exportacao_Frete = CriaBotao(this, ToolBar1, QStringLiteral("b_Exportacao_Frete"), QStringLiteral("Gerar CTRC"),
                                   QString(), 75, 26);
    b_Exportacao_Frete->SetVisible(false);
    SpeedButton2 = CriaBotao(this, ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("Alterar Obs"),
                             QStringLiteral("Alterar Observação"), 80, 26);
    SpeedButton1 = CriaBotao(this, ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("Liberar Notas"),
                             QString(), 85, 26);
    SpeedButton1->SetVisible(false);
    b_ordem_entrega = CriaBotao(this, ToolBar1, QStringLiteral("b_ordem_entrega"), QStringLiteral("&Ordem Entrega"),
                                QString(), 95, 26);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alRight);
    Panel1->SetWidth(96);
    b_Adiciona = CriaSpeedButton(this, Panel1, QStringLiteral("b_Adiciona"), QStringLiteral("&Adiciona"), 4, 4, 88, 26);
    b_modifica = CriaSpeedButton(this, Panel1, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"), 4, 31, 88, 26);
    b_excluir = CriaSpeedButton(this, Panel1, QStringLiteral("b_excluir"), QStringLiteral("&Exclui"), 4, 58, 88, 26);
    b_Cancelar = CriaSpeedButton(this, Panel1, QStringLiteral("b_Cancelar"), QStringLiteral("&Cancela"), 4, 90, 88, 26);
    b_receituario = CriaSpeedButton(this, Panel1, QStringLiteral("b_receituario"), QStringLiteral("&Receituário"), 4,
                                    120, 88, 26);
    for (ui::TSpeedButton* b : {b_Adiciona, b_modifica, b_excluir})
        b->SetVisible(false);

    Panel3 = CriaPainel(this, this, QStringLiteral("Panel3"), ui::alBottom, 24);
    Label6 = CriaLabel(this, Panel3, QStringLiteral("Label6"), QStringLiteral("  Legenda:"), 6, 5);
    Label7 = CriaLabel(this, Panel3, QStringLiteral("Label7"), QStringLiteral("Gerada"), 90, 5);
    Label7->Font()->SetColor(ui::clGreen);
    Label8 = CriaLabel(this, Panel3, QStringLiteral("Label8"), QStringLiteral("Impressa"), 160, 5);
    Label8->Font()->SetColor(ui::clWindowText);
    Label9 = CriaLabel(this, Panel3, QStringLiteral("Label9"), QStringLiteral("Cancelada"), 240, 5);
    Label9->Font()->SetColor(ui::clGray);
    Label10 = CriaLabel(this, Panel3, QStringLiteral("Label10"), QStringLiteral("Denegada"), 330, 5);
    // The legend repeats the colours of CorSituacao, so a colour changed in one place has to be
    // changed in the other.
    Label10->Font()->SetColor(ui::TColor(0xA59E1D));
    Panel2 = CriaPainel(this, this, QStringLiteral("Panel2"), ui::alBottom, 28);
    Label1 = CriaLabel(this, Panel2, QStringLiteral("Label1"), QStringLiteral("Quantidade"), 8, 7);
    Label3 = CriaLabel(this, Panel2, QStringLiteral("Label3"), QString(), 80, 7);
    Label2 = CriaLabel(this, Panel2, QStringLiteral("Label2"), QStringLiteral("Valor Total"), 160, 7);
    Label4 = CriaLabel(this, Panel2, QStringLiteral("Label4"), QString(), 232, 7);
    Label5 = CriaLabel(this, Panel2, QStringLiteral("Label5"), QStringLiteral("Peso Total"), 360, 7);
    for (ui::TLabel* l : {Label3, Label4})
        l->Font()->SetStyle(ui::fsBold);

    Q_Nota_Fiscal = CriaQuery(this, QStringLiteral("Q_Nota_Fiscal"), QString::fromUtf8(SqlNotaFiscal));
    Q_Nota_Fiscal->ParamByName(QStringLiteral("romaneio"))->DataType = db::ftFloat;
    // The list joins many tables, so its changes are held in the dataset and written to NOTA_SAIDA
    // through the statements of Upd_Nota_Fiscal.
    Q_Nota_Fiscal->CachedUpdates = true;
    Upd_Nota_Fiscal = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_Nota_Fiscal"));
    {
        QStringList colunas{QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("NOTA_SAIDA")};
        QStringList valores{QStringLiteral(":SEQUENCIAL_NOTA_SAIDA"), QStringLiteral(":NOTA_SAIDA")};
        QStringList atribuicoes;
        // Columns and values grow in the same pass, which keeps the two halves of the INSERT in
        // the same order. The same pass builds the UPDATE pairs, such as "SITUACAO = :SITUACAO". A
        // new column therefore needs only an entry in ColunasNotaFiscal, provided the SELECT also
        // returns it.
        for (const char* c : ColunasNotaFiscal) {
            colunas << QLatin1String(c);
            valores << ValorNotaFiscal(c);
            atribuicoes << QLatin1String(c) + QStringLiteral(" = ") + ValorNotaFiscal(c);
        }
        Upd_Nota_Fiscal->InsertSQL.SetText(QStringLiteral("INSERT /*PRG#4492*/ INTO NORIX_MAT.NOTA_SAIDA (")
                                           + colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                           + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // The OLD_ prefix binds the key as it was before the edit, so the statement finds the
        // stored row.
        Upd_Nota_Fiscal->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG#4492*/ NORIX_MAT.NOTA_SAIDA SET ")
                                           + atribuicoes.join(QStringLiteral(", "))
                                           + QStringLiteral(" WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA"));
        Upd_Nota_Fiscal->DeleteSQL.SetText(QStringLiteral(
            "DELETE /*PRG#4492*/ FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA"));
    }
    Q_Nota_Fiscal->SetUpdateObject(Upd_Nota_Fiscal);
    Q_Nota_Fiscal->AfterOpen = [this](db::TDataSet& d) { Q_Nota_FiscalAfterOpen(d); };
    Q_Nota_Fiscal->AfterScroll = [this](db::TDataSet& d) { Q_Nota_FiscalAfterScroll(d); };
    Q_Nota_Fiscal->AfterInsert = [this](db::TDataSet& d) { Q_Nota_FiscalAfterInsert(d); };
    Q_Nota_Fiscal->BeforePost = [this](db::TDataSet& d) { Q_Nota_FiscalBeforePost(d); };
    Q_Nota_Fiscal->AfterPost = [this](db::TDataSet& d) { Q_Nota_FiscalAfterPost(d); };
    Q_Nota_Fiscal->BeforeDelete = [this](db::TDataSet& d) { Q_Nota_FiscalBeforeDelete(d); };
    Q_Nota_Fiscal->AfterDelete = [this](db::TDataSet& d) { Q_Nota_FiscalAfterDelete(d); };
    // Rethrowing makes a failed write leave the save as an exception, so the code around it cannot
    // go on as if the row had been stored.
    Q_Nota_Fiscal->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Nota_Fiscal = CriaFonte(this, QStringLiteral("DS_Nota_Fiscal"), Q_Nota_Fiscal);

    // Cancelled ('C') and denied ('R') invoices add nothing to the total, although they stay in
    // the grid and count in the quantity shown beside it.
    Q_Total = CriaQuery(this, QStringLiteral("Q_Total"), QStringLiteral(R"(SELECT /*PRG#4492*/ SUM(VALOR_TOTAL) VALOR_TOTAL
  FROM NORIX_MAT.NOTA_SAIDA
 WHERE SEQUENCIAL_ROMANEIO = :romaneio AND SEQUENCIAL_NOTA_SAIDA > 0 AND NVL(SITUACAO, ' ') NOT IN ('C', 'R'))"));
    DS_Total = CriaFonte(this, QStringLiteral("DS_Total"), Q_Total);
    Q_Peso_Romaneio = CriaQuery(this, QStringLiteral("Q_Peso_Romaneio"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ NVL(SUM(I.PESO), 0) PESO
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I, NORIX_MAT.NOTA_SAIDA N
 WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
   AND N.SEQUENCIAL_ROMANEIO = :romaneio AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R'))"));
    // The PESO field can be formatted only once the query is open, hence the event. DBText1 then
    // shows the weight with three decimals.
    Q_Peso_Romaneio->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("PESO"))->DisplayFormat = QStringLiteral(",0.000"); };
    DS_Peso_Romaneio = CriaFonte(this, QStringLiteral("DS_Peso_Romaneio"), Q_Peso_Romaneio);
    DBText1 = CriaComponente<ui::TDBText>(this, Panel2, QStringLiteral("DBText1"));
    DBText1->SetBounds(424, 7, 120, 16);
    DBText1->Font()->SetStyle(ui::fsBold);
    DBText1->SetDataSource(DS_Peso_Romaneio);
    DBText1->SetDataField(QStringLiteral("PESO"));
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ IMPRIME_FRETE_NOTA, UTILIZA_SELO_FISCAL, PERCENTUAL_BASE, SERIE, IMPRIME_TIPO_NOTA,
       IMPRIME_IPI_NOTA, DESCONTO_FRETE_ITEM, CFOP_FRETE_DE, CFOP_FRETE_FE, FORNECEDOR_FRETE, TRAVAR_FAT_VALOR_DIVERGENTE
  FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa)"));
    Q_ItemPedidoLote = CriaQuery(this, QStringLiteral("Q_ItemPedidoLote"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ COUNT(*) QUANTIDADE
  FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PEDIDO P
 WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
   AND P.SEQUENCIAL_ROMANEIO = :romaneio)"));
    Q_VerificaMarchant = CriaQuery(this, QStringLiteral("Q_VerificaMarchant"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ COUNT(*) QUANTIDADE
  FROM NORIX_VEN.PEDIDO P, NORIX_FIN.REPRESENTANTE R
 WHERE R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE AND R.CODIGO_TIPO_COMISSAO = 3
   AND P.SEQUENCIAL_ROMANEIO = :romaneio)"));
    Q_VerificaDistribuicao = CriaQuery(this, QStringLiteral("Q_VerificaDistribuicao"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ COUNT(*) QUANTIDADE FROM NORIX_VEN.ROMANEIO
 WHERE SEQUENCIAL_ROMANEIO = :romaneio AND DISTRIBUIR = 'C')"));
    // Counts the load's batches that are both marked as distributed and tied to an invoice item.
    // FormShow treats a count of zero as nothing distributed yet.
    Q_Distribuido = CriaQuery(this, QStringLiteral("Q_Distribuido"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ COUNT(*) QUANTIDADE
  FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PEDIDO P
 WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
   AND P.SEQUENCIAL_ROMANEIO = :romaneio AND L.DISTRIBUIDO = 1 AND L.ID_ITEM_SAIDA_PRODUTO IS NOT NULL)"));
    // Any row here means the order already has a cancelled or denied invoice, and deleting its
    // current invoice is then blocked.
    Q_VerificaBExcluir = CriaQuery(this, QStringLiteral("Q_VerificaBExcluir"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA
 WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido AND SITUACAO IN ('C', 'R'))"));
    // Finds the load's invoices, neither cancelled nor denied, that have no FRETE_CTRC row yet.
    // LerFrete takes an empty result to mean that there is nothing left to generate.
    Q_VerificaFreteCTRC = CriaQuery(this, QStringLiteral("Q_VerificaFreteCTRC"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ N.SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA N
 WHERE N.SEQUENCIAL_ROMANEIO = :romaneio AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R') AND NVL(N.ORIGEM, ' ') <> 'M'
   AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.FRETE_CTRC F WHERE F.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA))"));
    // Returns the load only if its carrier has the same CGC as one of the companies with branch
    // 'TRAN'. Both numbers pass through SO_NUMERO, so they are compared in the same form.
    Q_Romaneio = CriaQuery(this, QStringLiteral("Q_Romaneio"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ R.SEQUENCIAL_ROMANEIO
  FROM NORIX_VEN.ROMANEIO R, NORIX_VEN.TRANSPORTADORA T
 WHERE R.SEQUENCIAL_ROMANEIO = :romaneio AND T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA
   AND EXISTS (SELECT 1 FROM NORIX_FIS.EMPRESA E
                WHERE NORIX.SO_NUMERO(E.CGC) = NORIX.SO_NUMERO(T.CGC) AND E.RAMO_ATIVIDADE = 'TRAN'))"));

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_Nota_Fiscal);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | ui::dgMultiSelect);
    struct Coluna { const char* campo; const char* titulo; int largura; bool editavel; };
    // The order matters: other code addresses these columns by position, counted from 0. Column 4
    // is the legal name, 5 the trade name, 10 to 12 the fiscal stamp and 13 and 14 the dates. A
    // column inserted in the middle shifts them all.
    const Coluna colunas[] = {
        {"NUMERO_PEDIDO", "Pedido", 60, false}, {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria", 60, true},
        {"NOTA_SAIDA", "Nota Fiscal", 70, false}, {"CODIGO_CLIENTE", "Cliente", 55, false},
        {"RAZAO_SOCIAL", "Razão Social", 225, false}, {"NOME_FANTAZIA", "Fantasia", 192, false},
        {"VALOR_TOTAL", "Valor", 85, false}, {"DESCRICAO_SITUACAO", "Situação", 70, false},
        {"BOLETO", "Boleto", 45, false}, {"DUPLICATA", "Duplicata", 55, false},
        {"SELO_FISCAL_NUMERO", "Selo Fiscal", 70, true}, {"SELO_FISCAL_DIGITO", "Díg.", 30, true},
        {"SELO_FISCAL_SERIE", "Serie", 40, true}, {"DATA_EMISSAO", "Emissão", 75, true},
        {"DATA_SAIDA", "Saída", 75, true}};
    for (const Coluna& c : colunas) {
        ui::TColumn* col = CriaColuna(DBGrid1, QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.largura);
        // This limits editing to a few columns, but it takes effect only when the grid itself is
        // writable, which Q_Nota_FiscalAfterScroll decides row by row.
        col->SetReadOnly(!c.editavel);
    }
    for (int i : {10, 11, 12})
        DBGrid1->Columns()->Items(i)->SetColor(ui::TColor(0xB0FFFF));
    for (int i : {13, 14})
        DBGrid1->Columns()->Items(i)->SetColor(ui::TColor(0xFFFFDF));
    DBGrid1->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        DBGrid1DrawColumnCell(s, r, dc, c, st);
    };
    DBGrid1->OnDblClick = ui::Method(this, &TF_Nota_Faturada::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };

    PopupMenu2 = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("PopupMenu2"));
    DBGrid1->SetPopupMenu(PopupMenu2);
    Adiciona1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QStringLiteral("Ins"));
    Modifica1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), QStringLiteral("Enter"));
    Exclui2 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Exclui2"), QStringLiteral("&Exclui"), QStringLiteral("Ctrl+Del"));
    Cancela1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Cancela1"), QStringLiteral("&Cancela"), QStringLiteral("Alt+C"));
    NotaFiscal1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("NotaFiscal1"), QStringLiteral("&Nota Fiscal"),
                               QStringLiteral("Alt+N"));
    Boleto1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Boleto1"), QStringLiteral("&Boleto"), QStringLiteral("Alt+B"));
    SelecionarTodos1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("SelecionarTodos1"),
                                    QStringLiteral("Selecionar &Todos"), QStringLiteral("Alt+T"));
    Duplicata1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Duplicata1"), QStringLiteral("&Duplicata"),
                              QStringLiteral("Alt+D"));
    Legenda1 = CriaItemMenu(this, PopupMenu2, QStringLiteral("Legenda1"), QStringLiteral("&Legenda"), QStringLiteral("Alt+L"));
    for (ui::TMenuItem* m : {Adiciona1, Modifica1, Exclui2})
        m->SetVisible(false);
    CriaImpressao();
    CriaOrdemEntrega();
    CriaReceituario();
    b_imprime_nota->OnClick = ui::Method(this, &TF_Nota_Faturada::b_imprime_notaClick);
    b_imprime_duplicata->OnClick = ui::Method(this, &TF_Nota_Faturada::b_imprime_duplicataClick);
    b_imprime_boleto->OnClick = ui::Method(this, &TF_Nota_Faturada::b_imprime_boletoClick);
    b_ordem_entrega->OnClick = ui::Method(this, &TF_Nota_Faturada::b_ordem_entregaClick);
    // The menu items press the matching button instead of calling the handler, so a shortcut such
    // as Alt+B does nothing while the button is disabled.
    Boleto1->OnClick = [this](core::TObject*) {
        if (b_imprime_boleto->Enabled())
            b_imprime_boleto->Click();
    };
    NotaFiscal1->OnClick = [this](core::TObject*) {
        if (b_imprime_nota->Enabled())
            b_imprime_nota->Click();
    };
    Duplicata1->OnClick = [this](core::TObject*) {
        if (b_imprime_duplicata->Enabled())
            b_imprime_duplicata->Click();
    };

    // Visibility is tested as well as the enabled state: without manual billing these buttons are
    // hidden, yet the scroll handler may still enable them. The lambda keeps the button's pointer
    // by value, so it remains valid after the constructor ends.
    const auto seVisivelHabilitado = [](ui::TSpeedButton* b) {
        return [b](core::TObject*) {
            if (b->Visible() && b->Enabled())
                b->Click();
        };
    };
    Adiciona1->OnClick = seVisivelHabilitado(b_Adiciona);
    Modifica1->OnClick = seVisivelHabilitado(b_modifica);
    Exclui2->OnClick = seVisivelHabilitado(b_excluir);
    Cancela1->OnClick = [this](core::TObject*) {
        if (b_Cancelar->Enabled())
            b_Cancelar->Click();
    };
    SelecionarTodos1->OnClick = [this](core::TObject*) { b_Selecionar->Click(); };

    b_Adiciona->OnClick = ui::Method(this, &TF_Nota_Faturada::b_AdicionaClick);
    b_modifica->OnClick = ui::Method(this, &TF_Nota_Faturada::b_modificaClick);
    b_excluir->OnClick = ui::Method(this, &TF_Nota_Faturada::b_excluirClick);
    b_Cancelar->OnClick = ui::Method(this, &TF_Nota_Faturada::b_CancelarClick);
    B_Desfazer->OnClick = ui::Method(this, &TF_Nota_Faturada::B_DesfazerClick);
    SpeedButton1->OnClick = ui::Method(this, &TF_Nota_Faturada::SpeedButton1Click);
    b_volumes->OnClick = ui::Method(this, &TF_Nota_Faturada::b_volumesClick);
    SpeedButton2->OnClick = ui::Method(this, &TF_Nota_Faturada::SpeedButton2Click);
    b_Exportacao_Frete->OnClick = ui::Method(this, &TF_Nota_Faturada::b_Exportacao_FreteClick);
    b_Selecionar->OnClick = ui::Method(this, &TF_Nota_Faturada::b_SelecionarClick);
}

// These helper forms are created once and shown again as needed, which is why their result flags,
// such as Gravou, are reset before each use. The cancellation dialog, in contrast, is created for
// each call.
void TF_Nota_Faturada::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    // Hands the invoice query to the base class as the dataset it works on.
    MainTable = Q_Nota_Fiscal;
    F_Faturamento_Nota_Saida = core::Create<TF_Faturamento_Nota_Saida>(this, this);
    F_Nota_Faturada_Volumes = core::Create<TF_Nota_Faturada_Volumes>(this, this);
    F_Receituarios = core::Create<TF_Receituarios>(this, this);
}

void TF_Nota_Faturada::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    core::FreeAndNil(F_Faturamento_Nota_Saida);
    core::FreeAndNil(F_Nota_Faturada_Volumes);
    core::FreeAndNil(F_Receituarios);
    if (F_Nota_Faturada == this)
        F_Nota_Faturada = nullptr;
}

// For code that cannot work without a load: it throws instead of giving back a null. Code that can
// do without a context, such as the cancellation dialog, tests the pointer from Contexto().
const TContextoRomaneio& TF_Nota_Faturada::contexto() const
{
    if (!contexto_)
        throw core::Exception(QStringLiteral("A lista de notas faturadas precisa do romaneio que a abre."));
    return *contexto_;
}

// Gives an empty string when the query is closed or has no row, so a test such as
// Campo("SITUACAO") == "I" is simply false and needs no check of its own.
QString TF_Nota_Faturada::Campo(const char* nome) const
{
    return Q_Nota_Fiscal->Active() && !Q_Nota_Fiscal->IsEmpty()
               ? Q_Nota_Fiscal->FieldByName(QLatin1String(nome))->AsString()
               : QString();
}

// Decided by the company of the current row, with branches FRIG and SOAP treated alike. Without a
// row the answer is false, whatever the company of the load.
bool TF_Nota_Faturada::Frigorifico() const
{
    if (!Q_Nota_Fiscal->Active() || Q_Nota_Fiscal->IsEmpty())
        return false;
    const QString ramo = RamoAtividadeEmpresa(Q_Nota_Fiscal->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    return ramo == QLatin1String("FRIG") || ramo == QLatin1String("SOAP");
}

// The order of the steps counts. The parameters are read before Ativa_Query because opening the
// list already runs the scroll handler, which looks at Q_Parametros. Labels, branch and column
// layout come after it, because they read the first row.
void TF_Nota_Faturada::FormShow(core::TObject* Sender)
{
    const QVariant romaneio = contexto().SequencialRomaneio();
    // Bound before the base FormShow runs, so that the query already has its load if the base
    // opens it.
    Q_Nota_Fiscal->ParamByName(QStringLiteral("romaneio"))->SetValue(romaneio);
    TF_EntryGrid2::FormShow(Sender);

    core::Owned<db::TQuery> nfe(CriaQuery(nullptr, QStringLiteral("Q_ParametrosNFe"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR
  FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)")));
    // These three flags belong to the current company, whereas Q_Parametros below is opened for
    // the company selected in the context. Without a parameter row they are all 0.
    nfe->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
    nfe->Open();
    utiliza_nfe = nfe->IsEmpty() ? 0 : nfe->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger();
    tipo_ambiente = nfe->IsEmpty() ? 0 : nfe->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger();
    tipo_emissor = nfe->IsEmpty() ? 0 : nfe->FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsInteger();
    // Keeps Q_Nota_FiscalAfterInsert refusing new rows until b_AdicionaClick sets the flag to 1.
    novo_registro = 0;
    controla_formulario = LeConfiguracao(QStringLiteral("controla_formulario")).toDouble();
    forma_faturamento = LeConfiguracao(QStringLiteral("forma_faturamento")).toString();

    SetCaption(QStringLiteral("Notas Faturadas  -  Romaneio: ") + romaneio.toString());

    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("empresa"))->SetValue(contexto().EmpresaSelecionada());
    Q_Parametros->Open();
    const bool selo = Q_Parametros->FieldByName(QStringLiteral("UTILIZA_SELO_FISCAL"))->AsInteger() == 1;
    ui::TColumn* colunaSelo = DBGrid1->Columns()->Items(10);
    if (selo) {
        colunaSelo->SetWidth(70);
        colunaSelo->SetVisible(true);
    } else {
        colunaSelo->SetWidth(0);
        colunaSelo->SetVisible(false);
    }

    // Undoing the billing is offered only when forma_faturamento is 'P'; whether it is enabled is
    // then decided for each row.
    B_Desfazer->SetVisible(forma_faturamento == QLatin1String("P"));
    // One configuration value shows or hides adding, changing and deleting, on the buttons and in
    // the menu together.
    const bool manual = LeConfiguracao(QStringLiteral("faturamento_manual")).toInt() == 1;
    for (ui::TSpeedButton* b : {b_Adiciona, b_modifica, b_excluir})
        b->SetVisible(manual);
    for (ui::TMenuItem* m : {Adiciona1, Modifica1, Exclui2})
        m->SetVisible(manual);

    Label3->SetCaption(QString());
    Label4->SetCaption(QString());
    Ativa_Query(romaneio);
    Q_ItemPedidoLote->Close();
    Q_ItemPedidoLote->ParamByName(QStringLiteral("romaneio"))->SetValue(romaneio);
    Q_ItemPedidoLote->Open();
    Q_Nota_Fiscal->First();
    AtualizaRotulos();

    // Taken from the first row, where First() has just placed the cursor. An empty list has no
    // branch, so both the volumes and the delivery order buttons are hidden.
    const QString ramo = Q_Nota_Fiscal->IsEmpty()
                             ? QString()
                             : RamoAtividadeEmpresa(Q_Nota_Fiscal->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    if (ramo == QLatin1String("OUTR"))
        Visivel(b_volumes, true, 102);
    else
        Visivel(b_volumes, false, 1);
    // The delivery order is the agricultural stores' (the first row's company).
    b_ordem_entrega->SetVisible(ramo == QLatin1String("AGRI"));

    Q_Romaneio->Close();
    Q_Romaneio->ParamByName(QStringLiteral("romaneio"))->SetValue(romaneio);
    Q_Romaneio->Open();
    // Either reason is enough: the configuration asks for the freight export, or Q_Romaneio found
    // that the carrier is one of the group's own transport companies.
    if (LeConfiguracao(QStringLiteral("EXPORTACAO_FRETE")).toInt() == 1 || !Q_Romaneio->IsEmpty()) {
        Visivel(b_Exportacao_Frete, true, 75);
        LerFrete();
    } else {
        Visivel(b_Exportacao_Frete, false, 1);
    }

    for (db::TQuery* q : {Q_VerificaMarchant, Q_VerificaDistribuicao}) {
        q->Close();
        q->ParamByName(QStringLiteral("romaneio"))->SetValue(romaneio);
        q->Open();
    }

    const bool frigorifico = Frigorifico();
    if (!frigorifico) {
        // Only one of the two name columns is shown: the legal name here, the trade name for
        // branches FRIG and SOAP below.
        DBGrid1->Columns()->Items(4)->SetWidth(225);
        DBGrid1->Columns()->Items(4)->SetVisible(true);
        DBGrid1->Columns()->Items(5)->SetVisible(false);
        SpeedButton1->SetVisible(false);
    } else {
        if (contexto().BloqueiaAdicao())
            b_Adiciona->SetEnabled(false);
        DBGrid1->Columns()->Items(4)->SetVisible(false);
        DBGrid1->Columns()->Items(5)->SetVisible(true);
        // The trade name gets 192 when the stamp column is shown and 225 when that column's space
        // is free.
        DBGrid1->Columns()->Items(5)->SetWidth(selo ? 192 : 225);
        // Hidden when the three NFe flags are all 1, the same combination for which
        // b_CancelarClick refuses to cancel. With 1, 1 and 2, for example, the button shows if
        // controla_formulario is 1.
        SpeedButton1->SetVisible(controla_formulario == 1 && !(utiliza_nfe == 1 && tipo_ambiente == 1 && tipo_emissor == 1));
        if (contexto().MarchantOuDistribuido()) {
            Q_Distribuido->Close();
            Q_Distribuido->ParamByName(QStringLiteral("romaneio"))->SetValue(romaneio);
            Q_Distribuido->Open();
            if (Q_Distribuido->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat() <= 0) {
                // With nothing distributed yet, adding and deleting follow only the user's
                // ALTERAR_NOTA_SAIDA right. Q_Distribuido was still closed while the list was
                // being opened, so the scroll handler could not take it into account.
                const bool altera = Q_Nota_Fiscal->FieldByName(QStringLiteral("ALTERAR_NOTA_SAIDA"))->AsInteger() == 1;
                b_Adiciona->SetEnabled(altera);
                b_excluir->SetEnabled(altera);
            }
        }
    }

    CalculaPeso();

    core::Owned<db::TQuery> cancelar(CriaQuery(nullptr, QStringLiteral("Q_Cancelar"), QStringLiteral(
        "SELECT /*PRG#4492*/ CANCELAR_PEDIDO FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = TRIM(USER)")));
    cancelar->Open();
    // A user without an employee row may not cancel.
    Permite_Cancelar = !cancelar->IsEmpty() && cancelar->FieldByName(QStringLiteral("CANCELAR_PEDIDO"))->AsInteger() == 1;
    // Set again here because Permite_Cancelar has only just been read: the scroll handler that ran
    // when the list was opened still used the earlier value.
    b_Cancelar->SetEnabled(Campo("SITUACAO") == QLatin1String("I") && Permite_Cancelar);
    Cancela1->SetEnabled(b_Cancelar->Enabled());
    AtualizaReceituario();
}

void TF_Nota_Faturada::AtualizaReceituario()
{
    // Agricultural stores: prescriptions for invoices not cancelled or denied, of orders that are
    // no returns ('R').
    const QString ramo = Q_Nota_Fiscal->IsEmpty()
                             ? QString()
                             : RamoAtividadeEmpresa(Q_Nota_Fiscal->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    const QString situacao = Campo("SITUACAO");
    // The two tests for 'R' look at different things: in SITUACAO it means a denied invoice, in
    // OPERACAO_PEDIDO a return. An empty situation, as on an empty list, hides the button too.
    b_receituario->SetVisible(ramo == QLatin1String("AGRI") && !situacao.isEmpty() && !situacao.startsWith(u'C')
                              && !situacao.startsWith(u'R') && Campo("OPERACAO_PEDIDO") != QLatin1String("R"));
    PosicionaReceituario();
}

// Reopens the list for a load and puts the cursor back on the same invoice. The place is
// remembered by key, since a bookmark does not outlast the reopening. It also refreshes the total,
// but neither the labels nor the weight: callers use AtualizaRotulos and CalculaPeso for those.
void TF_Nota_Faturada::Ativa_Query(const QVariant& Sequencial_Romaneio)
{
    const QVariant atual = Q_Nota_Fiscal->Active() && !Q_Nota_Fiscal->IsEmpty()
                               ? Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value()
                               : QVariant(0);
    // The parameter takes effect only with a fresh opening, hence the close first.
    Q_Nota_Fiscal->Close();
    Q_Nota_Fiscal->ParamByName(QStringLiteral("romaneio"))->SetValue(Sequencial_Romaneio);
    Q_Nota_Fiscal->Open();
    // When there was no row the key is 0, which the query cannot return because it asks for keys
    // above 0. If the invoice is not found, the cursor stays where the opening left it.
    Q_Nota_Fiscal->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), atual);
    Q_Total->Close();
    Q_Total->ParamByName(QStringLiteral("romaneio"))->SetValue(Sequencial_Romaneio);
    Q_Total->Open();
}

void TF_Nota_Faturada::AtualizaRotulos()
{
    // LINHA holds the same count on each row, so it does not matter where the cursor stands; an
    // empty list has no LINHA to read and shows "0".
    Label3->SetCaption(Q_Nota_Fiscal->IsEmpty() ? QStringLiteral("0") : QString::number(
                           Q_Nota_Fiscal->FieldByName(QStringLiteral("LINHA"))->AsInteger()));
    // SUM gives null when no invoice counts; AsFloat turns that into 0, so the label shows zero
    // and not a blank.
    Label4->SetCaption(core::FormatFloat(QStringLiteral("###,###,##0.00"),
                                         Q_Total->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()));
}

// Must be called after any change that adds, removes or cancels an invoice, since reopening the
// list does not touch this query. DBText1 follows by itself through its data source.
void TF_Nota_Faturada::CalculaPeso()
{
    Q_Peso_Romaneio->Close();
    Q_Peso_Romaneio->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto().SequencialRomaneio());
    Q_Peso_Romaneio->Open();
}

void TF_Nota_Faturada::Q_Nota_FiscalAfterOpen(db::TDataSet& DataSet)
{
    for (const char* campo : {"VALOR_TOTAL", "FRETE", "QUANTIDADE_VOLUMES", "PESO_BRUTO", "PESO_LIQUIDO", "TOTAL_PRODUTOS"})
        DataSet.FieldByName(QLatin1String(campo))->DisplayFormat = QStringLiteral(",0.00");
}

void TF_Nota_Faturada::LerFrete()
{
    Q_VerificaFreteCTRC->Close();
    Q_VerificaFreteCTRC->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto().SequencialRomaneio());
    Q_VerificaFreteCTRC->Open();
    // The caption is also the button's state: b_Exportacao_FreteClick compares it with "Gerar
    // CTRC" to choose which form to open. Changing the text here means changing it there.
    b_Exportacao_Frete->SetCaption(Q_VerificaFreteCTRC->IsEmpty() ? QStringLiteral("CTRC") : QStringLiteral("Gerar CTRC"));
}

void TF_Nota_Faturada::PosicionaReceituario()
{
    // When the manual buttons are hidden, the prescription button moves up into the place of
    // b_modifica at 31; otherwise it sits below b_Cancelar at 120.
    b_receituario->SetTop(b_Adiciona->Visible() ? 120 : 31);
}

// Sets the buttons, the menu and the grid's editing for the row the cursor has just reached. It
// also runs while the list is opening and for each step of a loop over the rows, so it must cope
// with an empty dataset and with queries that are not open yet. Later blocks narrow or replace
// what earlier ones set, so their order matters.
void TF_Nota_Faturada::Q_Nota_FiscalAfterScroll(db::TDataSet& DataSet)
{
    // The dataset can scroll before a load was assigned, and contexto() would throw then.
    if (!contexto_)
        return;
    const bool vazia = DataSet.IsEmpty();
    const QString situacao = Campo("SITUACAO");
    const QString descricao = Campo("DESCRICAO_SITUACAO");
    const bool altera = !vazia && DataSet.FieldByName(QStringLiteral("ALTERAR_NOTA_SAIDA"))->AsInteger() == 1;
    // Q_Parametros may still be closed when the first scroll arrives; no stamp is assumed until it
    // is open.
    const bool selo = Q_Parametros->Active() && Q_Parametros->FieldByName(QStringLiteral("UTILIZA_SELO_FISCAL"))->AsInteger() == 1;

    SpeedButton2->SetEnabled(situacao == QLatin1String("G"));
    // The stamp can be typed in the grid as long as the invoice is not printed ('I'). The mask
    // asks for seven digits, a blank and one more digit.
    if (selo && situacao != QLatin1String("I")) {
        DBGrid1->SetReadOnly(false);
        DBGrid1->SetOptions(DBGrid1->Options() | ui::dgEditing);
        DataSet.FieldByName(QStringLiteral("SELO_FISCAL_NUMERO"))->EditMask = QStringLiteral("0000000 0");
    } else {
        DBGrid1->SetReadOnly(true);
    }
    // Only the invoice with the highest number of the load can be undone, and only if not printed.
    // With 101, 102 and 103 in the list, the button is enabled on 103 alone.
    B_Desfazer->SetEnabled(!vazia && situacao != QLatin1String("I")
                           && DataSet.FieldByName(QStringLiteral("NOTA_SAIDA"))->AsFloat()
                                  == DataSet.FieldByName(QStringLiteral("MAIOR_NOTA"))->AsFloat());
    if (b_Exportacao_Frete->Visible()) {
        // Read again on each scroll while the button is shown, so the caption reflects the load's
        // present state at the price of a query per row.
        LerFrete();
        b_Exportacao_Frete->SetEnabled(!situacao.startsWith(u'C') && !situacao.startsWith(u'R'));
    }
    b_Adiciona->SetEnabled(altera);
    const bool frigorifico = Frigorifico();
    if (frigorifico) {
        SpeedButton1->SetEnabled(situacao == QLatin1String("I"));
        if (contexto().BloqueiaAdicao())
            b_Adiciona->SetEnabled(false);
    }
    // A cancelled or denied invoice is final: it can be neither cancelled again, changed, deleted
    // nor printed.
    if (descricao == QLatin1String("Cancelada") || descricao == QLatin1String("Denegada")) {
        for (ui::TSpeedButton* b : {b_Cancelar, b_modifica, b_excluir, b_imprime_nota})
            b->SetEnabled(false);
        NotaFiscal1->SetEnabled(false);
    } else if (descricao == QLatin1String("Impressa")) {
        b_modifica->SetEnabled(false);
        b_excluir->SetEnabled(false);
        b_Cancelar->SetEnabled(Permite_Cancelar);
        NotaFiscal1->SetEnabled(true);
        b_imprime_nota->SetEnabled(controla_formulario == 0);
    } else if (descricao == QLatin1String("Gerada")) {
        b_imprime_nota->SetEnabled(true);
        b_Cancelar->SetEnabled(false);
        if (altera) {
            // Q_Distribuido is opened by FormShow only for branches FRIG and SOAP and a marchant
            // or distributed load, so it has to be active before its count is read.
            if (contexto().MarchantOuDistribuido() && Q_Distribuido->Active()
                && Q_Distribuido->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat() <= 0)
                b_Adiciona->SetEnabled(altera);
            b_modifica->SetEnabled(true);
            // Asked again for each generated row, because the answer belongs to the order: one
            // cancelled or denied invoice of the same order is enough to block the deletion.
            Q_VerificaBExcluir->Close();
            Q_VerificaBExcluir->ParamByName(QStringLiteral("sequencial_pedido"))
                ->SetValue(DataSet.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
            Q_VerificaBExcluir->Open();
            b_excluir->SetEnabled(Q_VerificaBExcluir->IsEmpty());
        } else {
            b_modifica->SetEnabled(false);
            b_excluir->SetEnabled(false);
        }
    }
    // For branches FRIG and SOAP the button is left as it is; elsewhere it follows the order's
    // collection type.
    if (!frigorifico)
        b_imprime_duplicata->SetEnabled(Campo("DUPLICATA") == QLatin1String("Sim"));
    // An empty list has no description and so matches none of the branches above; printing has to
    // be switched off separately.
    if (vazia)
        b_imprime_nota->SetEnabled(false);
    Cancela1->SetEnabled(b_Cancelar->Enabled());
    AtualizaReceituario();
}

// Expects the description and not the one-letter situation. The result -1 means no colour of its
// own, and the caller then leaves the font as the grid set it.
ui::TColor TF_Nota_Faturada::CorSituacao(const QString& descricaoSituacao)
{
    if (descricaoSituacao == QLatin1String("Cancelada"))
        return ui::clGray;
    if (descricaoSituacao == QLatin1String("Denegada"))
        return ui::TColor(0xA59E1D);
    if (descricaoSituacao == QLatin1String("Impressa"))
        return ui::clBlack;
    if (descricaoSituacao == QLatin1String("Gerada"))
        return ui::clGreen;
    return -1;
}

// While a cell is drawn the dataset stands on the row being painted, so Campo reads that row and
// not the user's current one. The font must be set before DefaultDrawColumnCell, which does the
// actual drawing.
void TF_Nota_Faturada::DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                                             ui::TGridDrawState State)
{
    ui::TCanvas* canvas = DBGrid1->Canvas();
    // The current row of the focused grid and every row of the multi-selection.
    const bool selecionada = (State & ui::gdSelected) != 0;
    // White on the selection's background takes precedence over the colour of the situation, which
    // would be hard to read there.
    if (selecionada) {
        canvas->Font()->SetColor(ui::clWhite);
    } else {
        const ui::TColor cor = CorSituacao(Campo("DESCRICAO_SITUACAO"));
        if (cor != -1)
            canvas->Font()->SetColor(cor);
    }
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TF_Nota_Faturada::DBGrid1DblClick(core::TObject* Sender)
{
    // Follows the button, so a double click does nothing on a printed invoice or without manual
    // billing.
    if (b_modifica->Enabled() && b_modifica->Visible())
        b_modifica->Click();
}

void TF_Nota_Faturada::Q_Nota_FiscalAfterInsert(db::TDataSet& DataSet)
{
    // A data grid can start a new row from the keyboard. Only the insertion begun by
    // b_AdicionaClick is let through; Abort drops any other without a message.
    if (novo_registro != 1)
        core::Abort();
    const auto define = [&](const char* campo, const QVariant& valor) { DataSet.FieldByName(QLatin1String(campo))->SetValue(valor); };
    // The key is drawn as soon as the row exists, not when it is posted, so it is known while the
    // invoice is still being filled in.
    define("SEQUENCIAL_NOTA_SAIDA", ProximaSequencia(QStringLiteral("norix_mat.sq_nota_saida")));
    define("SEQUENCIAL_ROMANEIO", contexto().SequencialRomaneio());
    define("CODIGO_EMPRESA", contexto().CodigoEmpresa());
    define("TIPO_FRETE", QStringLiteral("C"));
    define("ESPECIE", QStringLiteral("NF"));
    define("SERIE", Q_Parametros->FieldByName(QStringLiteral("SERIE"))->Value());
    define("FRETE", 0);
    define("SITUACAO", QStringLiteral("G"));
    // These texts only feed the grid, as they are not among the columns Upd_Nota_Fiscal writes.
    // Q_Nota_FiscalBeforePost works out BOLETO and DUPLICATA again from the order.
    define("BOLETO", QStringLiteral("Não"));
    define("DUPLICATA", QStringLiteral("Não"));
    define("DESCRICAO_SITUACAO", QStringLiteral("Gerada"));
    const core::TDateTime hoje = core::Date();
    DataSet.FieldByName(QStringLiteral("DATA_EMISSAO"))->SetAsDateTime(hoje);
    DataSet.FieldByName(QStringLiteral("DATA_SAIDA"))->SetAsDateTime(hoje);
    define("ALIQUOTA_FRETE", 0);
    // Uses the company of the context and not Frigorifico(), which would judge by the row being
    // created.
    const QString ramo = RamoAtividadeEmpresa(contexto().CodigoEmpresa().toDouble());
    if (ramo == QLatin1String("FRIG") || ramo == QLatin1String("SOAP")) {
        // The highest number of the parameters' series, of any company.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_MaiorNota"), QStringLiteral(
            "SELECT /*PRG#4492*/ MAX(NOTA_SAIDA) FROM NORIX_MAT.NOTA_SAIDA WHERE NVL(SERIE, ' ') = NVL(:serie, ' ')")));
        q->ParamByName(QStringLiteral("serie"))->SetValue(Q_Parametros->FieldByName(QStringLiteral("SERIE"))->Value());
        q->Open();
        const QVariant maior = q->Fields(0)->Value();
        // MAX over no rows still returns one row, with a null: the first invoice of a series gets
        // 1. If the highest number is 5120, the new one gets 5121.
        define("NOTA_SAIDA", maior.isNull() || !maior.isValid() ? 1.0 : maior.toDouble() + 1);
        define("SEQUENCIAL_TRANSPORTADORA",
               BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("SEQUENCIAL_TRANSPORTADORA"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), contexto().CodigoEmpresa()));
        // Zero stands for an invoice without an order, and Q_Nota_FiscalBeforePost then skips its
        // check against the load.
        define("SEQUENCIAL_PEDIDO", 0);
        define("ESPECIE_VOLUMES", QStringLiteral("CARNE BOVINA"));
    }
    if (Q_Parametros->FieldByName(QStringLiteral("UTILIZA_SELO_FISCAL"))->AsInteger() == 1)
        DataSet.FieldByName(QStringLiteral("SELO_FISCAL_NUMERO"))->EditMask = QStringLiteral("0000000 0");
    else
        DBGrid1->Columns()->Items(10)->SetVisible(false);
}

// Last check before the row is accepted; Abort leaves it in edit so that the user can correct it.
// In turn it derives the collection texts, refuses a stamp already printed, fills in a missing
// payment term and refuses an order from another load.
void TF_Nota_Faturada::Q_Nota_FiscalBeforePost(db::TDataSet& DataSet)
{
    const QVariant pedido = DataSet.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value();
    // The call names the tables, the wanted expression, the key column, a further condition and
    // the key's value. An order without a match gives an empty type, so both texts become "Não".
    const QString tipo = BuscaValorCampo(QStringLiteral("NORIX_VEN.PEDIDO P, NORIX_FIN.ESPECIE_COBRANCA E"),
                                         QStringLiteral("E.TIPO"), QStringLiteral("P.SEQUENCIAL_PEDIDO"),
                                         QStringLiteral("E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"), pedido)
                             .toString();
    DataSet.FieldByName(QStringLiteral("BOLETO"))->SetValue(tipo == QLatin1String("CO") ? QStringLiteral("Sim") : QStringLiteral("Não"));
    DataSet.FieldByName(QStringLiteral("DUPLICATA"))->SetValue(tipo == QLatin1String("CA") ? QStringLiteral("Sim") : QStringLiteral("Não"));

    // The stamp already printed on another invoice: compared as typed (equality), never as a pattern.
    if (Q_Parametros->FieldByName(QStringLiteral("UTILIZA_SELO_FISCAL"))->AsInteger() == 1
        && DataSet.State() == db::dsEdit && !DataSet.FieldByName(QStringLiteral("SELO_FISCAL"))->IsNull()) {
        // The invoice itself is left out, otherwise its own stamp would count as a duplicate. The
        // key goes through qint64 because a double such as 1234567 would turn into "1.23457e+06"
        // in the SQL text.
        const int impressas = BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA"), QStringLiteral("COUNT(1)"),
                                              QStringLiteral("SELO_FISCAL"),
                                              QStringLiteral("SITUACAO = 'I' AND SEQUENCIAL_NOTA_SAIDA <> ")
                                                  + QString::number(qint64(DataSet.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat())),
                                              DataSet.FieldByName(QStringLiteral("SELO_FISCAL"))->Value())
                                  .toInt();
        if (impressas > 0) {
            ui::MessageDlg(QStringLiteral("Este número de Selo Fiscal já foi impresso em outra nota! Informe o número correto! "),
                           ui::mtInformation, {ui::mbOK});
            core::Abort();
        }
    }

    // Counts whether the order's representative and its customer are the same entity, under a
    // commission type whose COMPOSICAO is 'R'.
    const int representanteCliente = BuscaValorCampo(
        QStringLiteral("NORIX_VEN.PEDIDO P, NORIX_FIN.REPRESENTANTE R, NORIX_FIN.CLIENTE C, NORIX_FIN.TIPO_COMISSAO T"),
        QStringLiteral("COUNT(1)"), QStringLiteral("P.SEQUENCIAL_PEDIDO"),
        QStringLiteral("R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                       "AND R.ID_ENTIDADE = C.ID_ENTIDADE AND T.CODIGO_TIPO_COMISSAO = R.CODIGO_TIPO_COMISSAO "
                       "AND T.COMPOSICAO = 'R'"),
        pedido).toInt();
    db::TField* condicao = DataSet.FieldByName(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"));
    // Only a missing or zero payment term is filled in, with the one whose code stands in the
    // editing form's Edit3; a term already chosen is kept. A code of "0" means there is nothing to
    // look up.
    if (representanteCliente > 0 && (condicao->IsNull() || condicao->AsFloat() == 0) && F_Faturamento_Nota_Saida
        && F_Faturamento_Nota_Saida->Edit3->Text() != QLatin1String("0"))
        condicao->SetValue(BuscaValorCampo(QStringLiteral("NORIX_VEN.CONDICAO_PAGAMENTO"),
                                           QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"),
                                           QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"), QString(),
                                           F_Faturamento_Nota_Saida->Edit3->Text()));

    // An invoice may have no order (null or 0). If it has one, the order must belong to this load:
    // an order of load 11 typed into load 10 gives a count of 0 and is refused.
    if (!pedido.isNull() && pedido.isValid() && pedido.toDouble() != 0) {
        const int noRomaneio = BuscaValorCampo(QStringLiteral("NORIX_VEN.PEDIDO"), QStringLiteral("COUNT(1)"),
                                               QStringLiteral("SEQUENCIAL_PEDIDO"),
                                               QStringLiteral("SEQUENCIAL_ROMANEIO = ")
                                                   + QString::number(qint64(contexto().SequencialRomaneio().toDouble())),
                                               pedido)
                                   .toInt();
        if (noRomaneio == 0) {
            ui::MessageDlg(QStringLiteral("O Pedido digitado não consta no Romaneio a ser Faturado !"), ui::mtInformation,
                           {ui::mbOK});
            core::Abort();
        }
    }
}

void TF_Nota_Faturada::Q_Nota_FiscalAfterPost(db::TDataSet& DataSet)
{
    // The "(Gravação)" audit line and the list's reopening follow the save's commit
    // (TF_Faturamento_Nota_Saida::Grava): an audit line must not commit a save half done.
}

void TF_Nota_Faturada::Q_Nota_FiscalBeforeDelete(db::TDataSet& DataSet)
{
    // For other branches no related rows are removed here.
    if (!Frigorifico())
        return;
    // Inside the delete's transaction: the load row and the titles go with the invoice, or stay
    // with it when anything of the delete fails.
    const QVariant nota = DataSet.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExcluiNota"), QStringLiteral(
        "DELETE /*PRG#4492*/ FROM NORIX_VEN.ITEM_ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :romaneio "
        "AND SEQUENCIAL_NOTA_SAIDA = :nota")));
    q->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto().SequencialRomaneio());
    q->ParamByName(QStringLiteral("nota"))->SetValue(nota);
    q->ExecSQL();
    // The same query object is given a new text. Titles are deleted before their links, because
    // the subquery finds them through those links: the other way round it would find none and the
    // titles would stay behind.
    q->SQL.SetText(QStringLiteral(R"(BEGIN /*PRG#4492*/
  DELETE FROM NORIX_FIN.TITULO_RECEBER
   WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                        WHERE R.SEQUENCIAL_NOTA_SAIDA = :nota);
  DELETE FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :nota2;
END;)"));
    // The same key is bound under two names, one for each statement of the block.
    q->ParamByName(QStringLiteral("nota"))->SetValue(nota);
    q->ParamByName(QStringLiteral("nota2"))->SetValue(nota);
    q->ExecSQL();
}

void TF_Nota_Faturada::Q_Nota_FiscalAfterDelete(db::TDataSet& DataSet)
{
    // Batches are tied to invoice items only in marchant or distributed loads, so there is nothing
    // to release in others.
    if (!contexto().MarchantOuDistribuido())
        return;
    // The deleted row can no longer be asked for its company, so the context's is used here.
    const QString ramo = RamoAtividadeEmpresa(contexto().CodigoEmpresa().toDouble());
    if (ramo != QLatin1String("FRIG") && ramo != QLatin1String("SOAP"))
        return;
    // Still inside the delete's transaction (TF_DetailGrid2::ExcluiNaTransacao): no commit of its own.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LiberaLotes"), QStringLiteral(
        R"(UPDATE /*PRG#4492*/ NORIX_VEN.ITEM_PEDIDO_LOTE SET DISTRIBUIDO = 0, ID_ITEM_SAIDA_PRODUTO = NULL
 WHERE DISTRIBUIDO = 1
   AND ID_ITEM_SAIDA_PRODUTO IN (SELECT I.ID_ITEM_SAIDA_PRODUTO FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
                                  WHERE I.SEQUENCIAL_NOTA_SAIDA = :nota))")));
    // The key was saved by b_excluirClick before the deletion, because the dataset now stands on
    // another row or on none. Any new way of deleting has to set numero_nota first.
    q->ParamByName(QStringLiteral("nota"))->SetValue(numero_nota);
    q->ExecSQL();
}

void TF_Nota_Faturada::b_AdicionaClick(core::TObject* Sender)
{
    // Opens the gate in Q_Nota_FiscalAfterInsert for this one insertion; it is closed again as
    // soon as the form returns.
    novo_registro = 1;
    const int antes = Q_Nota_Fiscal->IsEmpty() ? 0 : Q_Nota_Fiscal->RecordCount();
    F_Faturamento_Nota_Saida->Gravou = false;
    F_Faturamento_Nota_Saida->NovoRegistro(Q_Nota_Fiscal);
    novo_registro = 0;
    // Gravou was cleared before the call because the form is reused; it tells a saved invoice from
    // one the user gave up, and only the former is logged.
    if (F_Faturamento_Nota_Saida->Gravou)
        GravaLogAuditoria(QStringLiteral("(Inclusão) - Usuário: ") + UsuarioBanco() + QStringLiteral(" - Data: ")
                              + core::DateToStr(DataHoraServidor().dateOnly()),
                          QStringLiteral("insert"), QStringLiteral("F_Nota_Faturada"));
    Q_UNUSED(antes);
    // Reloaded even when nothing was saved, which discards an abandoned row and brings in the
    // columns that come from joins.
    Ativa_Query(contexto().SequencialRomaneio());
    AtualizaRotulos();
    CalculaPeso();
}

void TF_Nota_Faturada::b_modificaClick(core::TObject* Sender)
{
    if (Q_Nota_Fiscal->IsEmpty())
        return;
    // Built before the form opens, so the audit line records the number and total the invoice had
    // before the change.
    const QString texto = QStringLiteral("(Alteração) - Nota Saída: ") + Campo("NOTA_SAIDA") + QStringLiteral(" - Valor Total: ")
                          + Campo("VALOR_TOTAL") + QStringLiteral(" - Usuário: ") + UsuarioBanco()
                          + QStringLiteral(" - Data: ") + core::DateToStr(DataHoraServidor().dateOnly());
    F_Faturamento_Nota_Saida->Gravou = false;
    F_Faturamento_Nota_Saida->AlteraRegistro(Q_Nota_Fiscal);
    if (F_Faturamento_Nota_Saida->Gravou)
        GravaLogAuditoria(texto, QStringLiteral("update"), QStringLiteral("F_Nota_Faturada"));
    Ativa_Query(contexto().SequencialRomaneio());
    // The reload has just run the scroll handler, which may have enabled the button again, so the
    // context's block is applied once more.
    if (Frigorifico() && contexto().BloqueiaAdicao())
        b_Adiciona->SetEnabled(false);
    AtualizaRotulos();
    CalculaPeso();
}

void TF_Nota_Faturada::b_excluirClick(core::TObject* Sender)
{
    if (Q_Nota_Fiscal->IsEmpty())
        return;
    const QString texto = QStringLiteral("(Exclusão) - Nota Saída: ") + Campo("NOTA_SAIDA") + QStringLiteral(" - Usuário: ")
                          + UsuarioBanco() + QStringLiteral(" - Data: ") + core::DateToStr(DataHoraServidor().dateOnly());
    // Has to be taken now, together with the audit text: after the deletion the row is gone, and
    // Q_Nota_FiscalAfterDelete needs the key to free the batches.
    numero_nota = Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat();
    const int antes = Q_Nota_Fiscal->RecordCount();
    F_Faturamento_Nota_Saida->ExcluiRegistro(Q_Nota_Fiscal);
    // The call returns no result, so the row count tells whether the invoice was deleted: from 3
    // to 2 it is logged, while 3 and still 3 means it was refused or given up.
    if (Q_Nota_Fiscal->RecordCount() < antes)
        GravaLogAuditoria(texto, QStringLiteral("delete"), QStringLiteral("F_Nota_Faturada"));
    if (Frigorifico() && contexto().BloqueiaAdicao())
        b_Adiciona->SetEnabled(false);
    CalculaPeso();
}

void TF_Nota_Faturada::b_CancelarClick(core::TObject* Sender)
{
    // With the three NFe flags all 1, the cancellation is not done here; the message tells the
    // user where to do it.
    if (utiliza_nfe == 1 && tipo_ambiente == 1 && tipo_emissor == 1) {
        ui::MessageDlg(QStringLiteral("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Norix."),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    if (Q_Nota_Fiscal->IsEmpty())
        return;
    // Composed before the dialog opens, since the dialog reloads this list when it closes.
    const QString texto = QStringLiteral("(Cancelamento) - Nota Saída: ") + Campo("NOTA_SAIDA") + QStringLiteral(" - Usuário: ")
                          + UsuarioBanco() + QStringLiteral(" - Data: ") + core::DateToStr(DataHoraServidor().dateOnly());
    bool cancelou = false;
    {
        core::Owned<TF_Nota_Fiscal_Cancela> dialogo(core::Create<TF_Nota_Fiscal_Cancela>(this, this));
        dialogo->ShowModal();
        // Copied out before the end of the block, where Owned destroys the dialog.
        cancelou = dialogo->Cancelou;
    }
    if (cancelou)
        GravaLogAuditoria(texto, QStringLiteral("update"), QStringLiteral("F_Nota_Faturada"));
    Ativa_Query(contexto().SequencialRomaneio());
    AtualizaRotulos();
    CalculaPeso();
}

void TF_Nota_Faturada::B_DesfazerClick(core::TObject* Sender)
{
    // Abort ends the click silently, so nothing below runs without a clear yes.
    if (ui::MessageDlg(QStringLiteral("Deseja desfazer faturamento?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        core::Abort();
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Desfazer"), QStringLiteral(
        R"(BEGIN /*PRG#4492*/ NORIX_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido); END;)")));
    q->ParamByName(QStringLiteral("seq_romaneio"))->SetValue(contexto().SequencialRomaneio());
    q->ParamByName(QStringLiteral("sequencial_pedido"))
        ->SetValue(Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
    // The server procedure runs in a transaction of its own; if it throws, neither the success
    // message nor the reload is reached.
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, {ui::mbOK});
    Ativa_Query(contexto().SequencialRomaneio());
    // The list is ordered by invoice number, so its last row has the highest one, the only row on
    // which a further undo may be enabled.
    Q_Nota_Fiscal->Last();
    AtualizaRotulos();
    CalculaPeso();
}

// Returns copies of the selected bookmarks, so the caller may move the cursor freely while going
// through them. It insists that the current row is part of the selection; otherwise it shows the
// message and aborts. With rows 1 and 2 selected and the cursor on 5, nothing is returned, and a
// caller never gets an empty list.
std::vector<db::TBookmark> SelecionadasComAtual(ui::TDBGrid* grid, const QString& mensagem)
{
    ui::TBookmarkList& selecionadas = grid->SelectedRows();
    if (selecionadas.Count() == 0 || !selecionadas.CurrentRowSelected()) {
        ui::MessageDlg(mensagem, ui::mtInformation, {ui::mbOK});
        if (grid->CanFocus())
            grid->SetFocus();
        core::Abort();
    }
    std::vector<db::TBookmark> marcas;
    for (int i = 0; i < selecionadas.Count(); ++i)
        marcas.push_back(selecionadas[i]);
    return marcas;
}

std::vector<db::TBookmark> TF_Nota_Faturada::SelecionadasComAtual()
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::SelecionadasComAtual(DBGrid1, Mensagem_Seleciona);
}

// Calls cada once for each bookmark, with the dataset standing on that row, so cada can read its
// fields through Campo.
void TF_Nota_Faturada::PercorreSelecionadas(const std::vector<db::TBookmark>& marcas, const std::function<void()>& cada)
{
    db::TQuery* q = Q_Nota_Fiscal;
    const db::TBookmark atual = q->GetBookmark();
    q->DisableControls();
    // The destructor puts the cursor back and turns the controls on again, also when cada throws
    // or aborts. It goes back first, so the screen is refreshed only once the user's row is
    // current again.
    struct Volta {
        db::TQuery* q;
        db::TBookmark atual;
        ~Volta()
        {
            q->GotoBookmark(atual);
            q->EnableControls();
        }
    } volta{q, atual};
    for (const db::TBookmark& b : marcas) {
        q->GotoBookmark(b);
        cada();
    }
}

void TF_Nota_Faturada::SpeedButton1Click(core::TObject* Sender)
{
    // Releasing writes the invoices: it needs the update right like every other change.
    if (NO_Update) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para alterar o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    const std::vector<db::TBookmark> marcas = SelecionadasComAtual();
    const db::TBookmark atual = Q_Nota_Fiscal->GetBookmark();
    // Key list 0 is shared with other actions, so it is emptied before this selection goes in.
    LimpaClausulaIn(0);
    for (const db::TBookmark& b : marcas) {
        Q_Nota_Fiscal->GotoBookmark(b);
        InsereClausulaIn(0, Q_Nota_Fiscal->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat());
    }
    Q_Nota_Fiscal->GotoBookmark(atual);
    // Asked after the list is filled; a no leaves the keys there, which does no harm because users
    // of the list shown here clear it first.
    if (ui::MessageDlg(QStringLiteral("Deseja liberar as Notas Selecionadas para uma nova impressão? "),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Each selected invoice moves up by 1000 and goes back to generated: 5120 in situation 'I'
    // becomes 6120 in 'G', which the buttons treat as not yet printed.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Libera"), QStringLiteral(
        R"(UPDATE /*PRG#4492*/ NORIX_MAT.NOTA_SAIDA SET NOTA_SAIDA = NOTA_SAIDA + 1000, SITUACAO = 'G'
 WHERE SEQUENCIAL_NOTA_SAIDA IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 0))")));
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    ui::MessageDlg(QStringLiteral("Processo concluído com sucesso!"), ui::mtInformation, {ui::mbOK});
    // The numbers and situations have changed on the server, and the reload brings them into the
    // grid and sets the buttons to match.
    Ativa_Query(contexto().SequencialRomaneio());
}

void TF_Nota_Faturada::b_volumesClick(core::TObject* Sender)
{
    F_Nota_Faturada_Volumes->AlteraRegistro(Q_Nota_Fiscal);
}

void TF_Nota_Faturada::SpeedButton2Click(core::TObject* Sender)
{
    core::Owned<TF_AtualizaObservacaoNota> dialogo(core::Create<TF_AtualizaObservacaoNota>(this, this));
    dialogo->ShowModal();
}

void TF_Nota_Faturada::b_Exportacao_FreteClick(core::TObject* Sender)
{
    if (!b_Exportacao_Frete->Enabled())
        return;
    // Looser than SelecionadasComAtual: some row must be selected, but the current one need not be
    // among them, and the click ends with a plain return.
    if (DBGrid1->SelectedRows().Count() == 0) {
        ui::MessageDlg(Mensagem_Seleciona, ui::mtInformation, {ui::mbOK});
        return;
    }
    // The bookmarks are copied because the freight forms work with the same dataset and may move
    // its cursor.
    std::vector<db::TBookmark> marcas;
    for (int i = 0; i < DBGrid1->SelectedRows().Count(); ++i)
        marcas.push_back(DBGrid1->SelectedRows()[i]);
    // Chosen by the caption LerFrete set: invoices without a CTRC lead to generating them,
    // otherwise the options form for existing ones opens.
    if (b_Exportacao_Frete->Caption() == QLatin1String("Gerar CTRC")) {
        {
            // The inner block destroys the form before LerFrete asks the server again, as the form
            // may have created the missing CTRCs.
            core::Owned<TF_GerarFrete> frete(core::Create<TF_GerarFrete>(this, Q_Nota_Fiscal, marcas, contexto()));
            frete->ShowModal();
        }
        if (b_Exportacao_Frete->Visible())
            LerFrete();
    } else if (b_Exportacao_Frete->Visible()) {
        {
            core::Owned<TF_Nota_Faturada_CTRC> opcoes(core::Create<TF_Nota_Faturada_CTRC>(this, Q_Nota_Fiscal, marcas, contexto()));
            opcoes->ShowModal();
        }
        LerFrete();
    }
}

void TF_Nota_Faturada::b_SelecionarClick(core::TObject* Sender)
{
    Q_Nota_Fiscal->DisableControls();
    // Turns the controls on again on any way out, including an exception in the loop; without it
    // the grid would stay frozen.
    struct Reativa {
        db::TQuery* q;
        ~Reativa() { q->EnableControls(); }
    } reativa{Q_Nota_Fiscal};
    Q_Nota_Fiscal->First();
    while (!Q_Nota_Fiscal->Eof()) {
        DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        Q_Nota_Fiscal->Next();
    }
    // Ends on the first row, which is selected like the rest, so the current-row test of
    // SelecionadasComAtual holds for the next action.
    Q_Nota_Fiscal->First();
}
