// The lines of the invoice detail window: the item query with its checks and writes, the item editor
// opened on it, the invoice totals (Calcula_Valores), and the tax lines that follow the lines or are
// typed by hand in the tax-line editor.
#include <vector>

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/item/ValoresItem.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Tributacao.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TUpdateSQL.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// Every column of the line the windows write; the read-only shares of freight, discount and
// presumed credit are the server's.
const std::initializer_list<devolucao_detalhe::Coluna> ColunasItem = {
        {"SEQUENCIAL_ITEM_NOTA_SERVICO"}, {"SEQUENCIAL_NOTA_SAIDA"}, {"TIPO"}, {"CODIGO_PRODUTO"},
        {"SEQUENCIAL_PRODUTO"}, {"CODIGO_MATERIAL"}, {"DESCRICAO"}, {"CODIGO_UNIDADE_MEDIDA"}, {"QUANTIDADE"},
        {"PESO"}, {"VALOR_UNITARIO"}, {"VALOR_TOTAL"}, {"VALOR_UNITARIO_PAUTA"}, {"DESCONTO_PERCENTUAL"},
        {"DESCONTO_VALOR"}, {"DESPESAS_ACESSORIAS"}, {"CODIGO_NATUREZA_OPERACAO"}, {"CODIGO_NCM"},
        {"CODIGO_ALMOXARIFADO"}, {"CODIGO_PRODUTO_ANP"}, {"DESCRICAO_PRODUTO_ANP"}, {"UF_CONSUMO"},
        {"NUMERO_DRAWNBACK"}, {"CODIGO_SITUACAO_TRIBUTARIA"}, {"ICMS"}, {"REDUCAO_BASE_ICMS"}, {"MODALIDADE_ICMS"},
        {"BASE_CALCULO_ICMS"}, {"ALIQUOTA_ICMS_NFE"}, {"VALOR_ICMS_NFE"}, {"ICMS_DIFERIDO"},
        {"BASE_ICMS_MANUAL", "NVL(:BASE_ICMS_MANUAL, 0)"}, {"BASE_ICMS_ST_MANUAL", "NVL(:BASE_ICMS_ST_MANUAL, 0)"},
        {"BASE_PIS_MANUAL", "NVL(:BASE_PIS_MANUAL, 0)"}, {"BASE_COFINS_MANUAL", "NVL(:BASE_COFINS_MANUAL, 0)"},
        {"MODALIDADE_ICMS_ST"}, {"BASE_CALCULO_ICMS_ST"}, {"ALIQUOTA_ICMS_ST"}, {"REDUCAO_BASE_ICMS_ST"},
        {"VALOR_ICMS_ST"}, {"FORMATO_ICMS_ST_RETIDO"}, {"BASE_CALCULO_ICMS_ST_RETIDO"}, {"ALIQUOTA_ICMS_ST_RETIDO"},
        {"ALIQUOTA_RED_ICMS_ST_RETIDO"}, {"VALOR_ICMS_ST_RETIDO"}, {"OPERACAO_ST_DIEF"}, {"IVA_INCISO"},
        {"SITUACAO_TRIBUTARIA_IPI"}, {"IPI"}, {"IPI_VALOR"}, {"BASE_CALCULO_IPI"}, {"ALIQUOTA_IPI_NFE"},
        {"VALOR_IPI_NFE"}, {"SITUACAO_TRIBUTARIA_PIS"}, {"BASE_CALCULO_PIS"}, {"ALIQUOTA_PERCENTUAL_PIS"},
        {"VALOR_PIS_NFE"}, {"SITUACAO_TRIBUTARIA_COFINS"}, {"BASE_CALCULO_COFINS"}, {"ALIQUOTA_PERCENTUAL_COFINS"},
        {"VALOR_COFINS_NFE"}, {"ID_NATUREZA_RECEITA_PIS_COFINS"}, {"ID_OBSERVACAO_PIS_COFINS"}, {"ISS"},
        {"BASE_CALCULO_ISS"}, {"VALOR_ISS"}, {"INSS"}, {"IRRF"}, {"BASE_CALCULO_ICMS_UF_DESTINO"},
        {"ALIQ_ICMS_INTERNA_UF_DESTINO"}, {"ALIQ_INT_REDUCAO_DEST_DIFAL"}, {"ALIQUOTA_ICMS_INTER"},
        {"PERCENTUAL_ICMS_INTER_PART"}, {"PERCENTUAL_COMBATE_POBREZA"}, {"VALOR_COMBATE_POBREZA"},
        {"VALOR_ICMS_INTER_UF_DESTINO"}, {"VALOR_ICMS_INTER_UF_REM"}, {"FORMA_CALCULO_DIFAL"},
        {"ALIQUOTA_DESONERACAO"}, {"VALOR_DESONERACAO"}, {"MOTIVO_DESONERACAO_ICMS"}, {"COD_AJUSTE_ICMS_DESONERADO"},
        {"POSSUI_RESOLUCAO_ICMS_SEFAZ", "NVL(:POSSUI_RESOLUCAO_ICMS_SEFAZ, 0)"}, {"ALIQUOTA_CREDITO_PRESUMIDO"},
        {"COD_AJUSTE_CREDITO_PRESUMIDO"}, {"ID_HISTORICO_CRED_PRESUMIDO"}, {"COD_AJUSTE_PRESUMIDO_APURACAO"},
        {"ALIQUOTA_CREDITO_PRESUMIDO_MT"}, {"ALIQUOTA_RETENCAO"}, {"PERCENTUAL_INDICE_MISTURA"},
        {"PERCENTUAL_DESTINO"}, {"QBCMONORETEN"}, {"ADREMICMSRETEN"}, {"VICMSMONORETEN"}, {"QBCMONORET"},
        {"ADREMICMSRET"}, {"VICMSMONORET"}, {"VICMSMONOOP"}, {"VICMSMONODIF"},
        {"MOTREDADREM", "NVL(:MOTREDADREM, 9)"}, {"ID_BEM"}, {"ID_TIPO_BAIXA_BEM"}, {"OBSERVACAO_BAIXA_BEM"},
        {"CODIGO_OBJETO_CUSTO_BEM"}, {"ID_LOCAL_BEM"}, {"RESPONSAVEL_BEM"}, {"OBSERVACAO_LOCAL_BEM"}};

// The tab buttons differ from the shared bar button just by the optional hint. An empty dica
// leaves the hint settings as the shared helper made them, so a button without an explanation does
// not pop up an empty one.
ui::TSpeedButton* BotaoAba(core::TComponent* owner, ui::TWinControl* parent, const QString& nome, const QString& titulo,
                           int left, const QString& dica = {})
{
    ui::TSpeedButton* b = devolucao_detalhe::CriaBotaoBarra(owner, parent, nome, titulo, left);
    if (!dica.isEmpty()) {
        b->SetHint(dica);
        b->SetShowHint(true);
    }
    return b;
}

} // namespace

// Sets up the queries, write statements and event handlers that the tabs work on, without opening
// anything. It has to run before CriaAbaItens, whose grids are bound to DS_Item_Servico and
// DS_Tributacao.
void TF_Nota_Avulsa_Detalhe::CriaItens()
{
    // CONTADOR is the line's position, counted in the database: lines with the sequences 10, 14
    // and 20 show as 1, 2 and 3, and after 14 is deleted the next open shows 1 and 2. The joins
    // are outer joins, with OPERACAO = 'S' inside the join condition, so that a line lacking a
    // unit, situation or asset still appears. Moving that test to WHERE would drop lines without a
    // PIS or COFINS situation.
    Q_Item_Servico = CriaQuery(this, QStringLiteral("Q_Item_Servico"), QStringLiteral(R"(SELECT /*PRG# 4488*/ I.*,
       (SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO X
         WHERE X.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
           AND X.SEQUENCIAL_ITEM_NOTA_SERVICO <= I.SEQUENCIAL_ITEM_NOTA_SERVICO) CONTADOR,
       U.DESCRICAO UNIDADE_MEDIDA, ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA, O.NOME DESCRICAO_NATUREZA_OPERACAO,
       B.CODIGO_BEM, B.DESCRICAO DESC_BEM, OC.DESCRICAO DESC_OBJETO_CUSTO, SI.DESCRICAO DESCRICAO_SITUACAO_IPI,
       SP.DESCRICAO DESCRICAO_SITUACAO_PIS, SC.DESCRICAO DESCRICAO_SITUACAO_COFINS,
       CF.ID_CLASSIFICACAO_FISCAL, CF.UNIDADE_TRIBUTAVEL, A.NOME DESCRICAO_ALMOXARIFADO,
       TB.DESCRICAO DESC_TIPO_BAIXA, L.DESCRICAO DESC_LOCAL
  FROM NORIX_MAT.ITEM_NOTA_SERVICO I
  LEFT JOIN NORIX_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = I.CODIGO_UNIDADE_MEDIDA
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA
  LEFT JOIN NORIX_MAT.NATUREZA_OPERACAO O ON O.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO
  LEFT JOIN NORIX_FIS.BEM B ON B.ID_BEM = I.ID_BEM
  LEFT JOIN NORIX_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO_BEM
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_IPI SI ON SI.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS
                                                       AND SP.OPERACAO = 'S'
  LEFT JOIN NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SC ON SC.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_COFINS
                                                       AND SC.OPERACAO = 'S'
  LEFT JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL
  LEFT JOIN NORIX_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
  LEFT JOIN NORIX_FIS.TIPO_BAIXA_BEM TB ON TB.ID_TIPO_BAIXA_BEM = I.ID_TIPO_BAIXA_BEM
  LEFT JOIN NORIX_FIS.LOCAL L ON L.ID_LOCAL = I.ID_LOCAL_BEM
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
 ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO)"));
    // A posted or deleted line stays in the local cache until ApplyUpdates sends it, which
    // Q_Item_ServicoAfterPost and Q_Item_ServicoAfterDelete do. Without those two handlers nothing
    // done to a line would reach the table.
    Q_Item_Servico->CachedUpdates = true;
    // Insert and modify write the same columns, OPERACAO_ST_DIEF included.
    Upd_Item_Servico = devolucao_detalhe::CriaAtualizacao(this, Q_Item_Servico, QStringLiteral("Upd_Item_Servico"),
                                                          QStringLiteral("NORIX_MAT.ITEM_NOTA_SERVICO"),
                                                          QStringLiteral("SEQUENCIAL_ITEM_NOTA_SERVICO"), ColunasItem,
                                                          ColunasItem, QStringLiteral("/*PRG# 4488*/ "));
    Q_Item_Servico->AfterOpen = [this](db::TDataSet& d) { Q_Item_ServicoAfterOpen(d); };
    Q_Item_Servico->AfterInsert = [this](db::TDataSet& d) { Q_Item_ServicoAfterInsert(d); };
    Q_Item_Servico->BeforePost = [this](db::TDataSet& d) { Q_Item_ServicoBeforePost(d); };
    Q_Item_Servico->AfterPost = [this](db::TDataSet& d) { Q_Item_ServicoAfterPost(d); };
    Q_Item_Servico->BeforeDelete = [this](db::TDataSet& d) { Q_Item_ServicoBeforeDelete(d); };
    Q_Item_Servico->AfterDelete = [this](db::TDataSet& d) { Q_Item_ServicoAfterDelete(d); };
    DS_Item_Servico = CriaFonte(this, QStringLiteral("DS_Item_Servico"), Q_Item_Servico);
    // With AutoEdit off, typing in a bound control does not put the line into edit state by
    // itself. Changes have to come through the item editor, which b_add_itemClick opens.
    DS_Item_Servico->AutoEdit = false;

    // The stored state of the operation; an invoice that never had one (a return's invoice) goes
    // by its customer's, so that the nature checks compare two states and not a state with nothing.
    Q_UF = CriaQuery(this, QStringLiteral("Q_UF"), QStringLiteral(R"(SELECT /*PRG# 4488*/ NVL(N.UF, C.UF) UF_CLIENTE_FORNECEDOR
  FROM NORIX_MAT.NOTA_SAIDA N
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA)"));

    // The two lookup tables are joined strictly, unlike in the item query: a tax line whose nature
    // or tax type has no record there is not listed. T.* also brings ORIGEM, which
    // Q_TributacaoAfterScroll needs to decide whether a row may be changed. DECODE gives no text
    // for a type outside 1, 2, 3 and 5.
    Q_Tributacao = CriaQuery(this, QStringLiteral("Q_Tributacao"), QStringLiteral(R"(SELECT /*PRG# 4488*/ T.*,
       DECODE(T.CODIGO_TIPO_TRIBUTACAO, 1, 'Tributado', 2, 'Isentas', 3, 'Outras', 5, 'Substituição') DESCRICAO_TIPO_TRIBUTACAO,
       TI.DESCRICAO DESCRICAO_TIPO_IMPOSTO,
       O.CODIGO_NATUREZA_OPERACAO || ' - ' || O.NOME CODIGO_NOME_NATUREZA_OPERACAO,
       O.NOME NOME_NATUREZA_OPERACAO
  FROM NORIX_FIS.TRIBUTACAO_SAIDA T, NORIX_FIS.TIPO_IMPOSTO TI, NORIX_MAT.NATUREZA_OPERACAO O
 WHERE T.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
   AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO
   AND O.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO
 ORDER BY T.SEQUENCIAL_TRIBUTACAO_SAIDA)"));
    Q_Tributacao->CachedUpdates = true;
    // Just the table's own columns are written. The descriptions that the query joins in belong to
    // other tables, so Q_TributacaoBeforePost can fill them for display without any effect on the
    // database.
    UPD_Tributacao = devolucao_detalhe::CriaAtualizacao(
        this, Q_Tributacao, QStringLiteral("UPD_Tributacao"), QStringLiteral("NORIX_FIS.TRIBUTACAO_SAIDA"),
        QStringLiteral("SEQUENCIAL_TRIBUTACAO_SAIDA"),
        {{"SEQUENCIAL_TRIBUTACAO_SAIDA"}, {"SEQUENCIAL_NOTA_SAIDA"}, {"CODIGO_NATUREZA_OPERACAO"}, {"CODIGO_TIPO_IMPOSTO"},
         {"CODIGO_TIPO_TRIBUTACAO"}, {"BASE_CALCULO"}, {"ALIQUOTA"}, {"IMPOSTO_DEBITADO"}, {"OBSERVACOES"},
         {"ALIQUOTA_ICMS_CORRESP"}},
        {{"SEQUENCIAL_TRIBUTACAO_SAIDA"}, {"SEQUENCIAL_NOTA_SAIDA"}, {"CODIGO_NATUREZA_OPERACAO"}, {"CODIGO_TIPO_IMPOSTO"},
         {"CODIGO_TIPO_TRIBUTACAO"}, {"BASE_CALCULO"}, {"ALIQUOTA"}, {"IMPOSTO_DEBITADO"}, {"OBSERVACOES"},
         {"ALIQUOTA_ICMS_CORRESP"}},
        QStringLiteral("/*PRG# 4488*/ "));
    devolucao_detalhe::GravaCadaLinha(Q_Tributacao);
    Q_Tributacao->AfterOpen = [this](db::TDataSet& d) { Q_TributacaoAfterOpen(d); };
    Q_Tributacao->AfterInsert = [this](db::TDataSet& d) { Q_TributacaoAfterInsert(d); };
    Q_Tributacao->BeforePost = [this](db::TDataSet& d) { Q_TributacaoBeforePost(d); };
    // The right to modify or delete depends on the current row, not on the invoice alone, so the
    // buttons are worked out again whenever the cursor moves.
    Q_Tributacao->AfterScroll = [this](db::TDataSet& d) { Q_TributacaoAfterScroll(d); };
    DS_Tributacao = CriaFonte(this, QStringLiteral("DS_Tributacao"), Q_Tributacao);
    DS_Tributacao->AutoEdit = false;
}

// Builds the item page and the tax page, wires both to their handlers and creates the two editors.
// CriaItens must have run, and the tab sheets, PopupMenu2 with its entries and DBEdit24 must exist
// by now, because they are used here and not created here.
void TF_Nota_Avulsa_Detalhe::CriaAbaItens()
{
    using Self = TF_Nota_Avulsa_Detalhe;
    PanelItens = CriaPainel(this, TabSheet2, QStringLiteral("PanelItens"), ui::alTop, 34);
    b_add_item = BotaoAba(this, PanelItens, QStringLiteral("b_add_item"), QStringLiteral("&Adiciona"), 4);
    b_modifica_item = BotaoAba(this, PanelItens, QStringLiteral("b_modifica_item"), QStringLiteral("&Modifica"), 88);
    b_exclui_item = BotaoAba(this, PanelItens, QStringLiteral("b_exclui_item"), QStringLiteral("&Exclui"), 172);
    DBGrid1 = devolucao_detalhe::CriaGrade(
        this, TabSheet2, QStringLiteral("DBGrid1"), DS_Item_Servico,
        {{"CONTADOR", "Item"}, {"DESCRICAO", "Descrição"}, {"QUANTIDADE", "Quantidade"}, {"PESO", "Peso"},
         {"VALOR_UNITARIO", "Valor Unitário"}, {"VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"},
         {"DESPESAS_ACESSORIAS", "Despesas Acessórias"}, {"DESCONTO_VALOR", "Descontos"}, {"VALOR_TOTAL", "Valor Total"},
         {"CODIGO_NATUREZA_OPERACAO", "CFOP"}, {"INSS", "INSS"}, {"IRRF", "IRRF"}, {"ISS", "ISS"}, {"IPI", "IPI"},
         {"ICMS", "ICMS"}, {"REDUCAO_BASE_ICMS", "Redução"}});
    DBGrid1->SetReadOnly(true);
    // Drops the cell editor and selects whole rows while keeping the grid's other options. The
    // grid serves to choose the line that the buttons then act on.
    DBGrid1->SetOptions((DBGrid1->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    DBGrid1->SetPopupMenu(PopupMenu2);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { DBGrid1TitleClick(c); };
    // The grid passes itself as Sender, which b_add_itemClick takes as a request to modify the
    // current line.
    DBGrid1->OnDblClick = [this](core::TObject*) { b_add_itemClick(DBGrid1); };
    for (ui::TSpeedButton* b : {b_add_item, b_modifica_item, b_exclui_item})
        b->OnClick = ui::Method(this, &Self::b_add_itemClick);
    // The menu entries hand over the matching button instead of themselves. b_add_itemClick tells
    // the action by comparing Sender with the buttons, so a menu entry passed as Sender would
    // match no branch and open nothing.
    Adiciona1->OnClick = [this](core::TObject*) { b_add_itemClick(b_add_item); };
    Modifica1->OnClick = [this](core::TObject*) { b_add_itemClick(b_modifica_item); };
    Exclui1->OnClick = [this](core::TObject*) { b_add_itemClick(b_exclui_item); };

    PanelTributacao = CriaPainel(this, TabSheet4, QStringLiteral("PanelTributacao"), ui::alTop, 34);
    B_Adiciona_Trib = BotaoAba(this, PanelTributacao, QStringLiteral("B_Adiciona_Trib"), QStringLiteral("Adi&ciona"), 4);
    B_Modifica_Trib = BotaoAba(this, PanelTributacao, QStringLiteral("B_Modifica_Trib"), QStringLiteral("Modi&fica"), 88);
    B_Exclui_Trib = BotaoAba(this, PanelTributacao, QStringLiteral("B_Exclui_Trib"), QStringLiteral("Exclu&i"), 172);
    b_ReprocessaTributacao = BotaoAba(this, PanelTributacao, QStringLiteral("b_ReprocessaTributacao"),
                                      QStringLiteral("Re&processar"), 256, QStringLiteral("Exclui Tributação e Gera Novamente"));
    b_ReprocessaTributacao->SetWidth(100);
    PopupMenu4 = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("PopupMenu4"));
    Adiciona3 = CriaItemMenu(this, PopupMenu4, QStringLiteral("Adiciona3"), QStringLiteral("Adi&ciona"), QStringLiteral("Ins"));
    Modifica3 = CriaItemMenu(this, PopupMenu4, QStringLiteral("Modifica3"), QStringLiteral("Modi&fica"), QStringLiteral("Return"));
    Exclui3 = CriaItemMenu(this, PopupMenu4, QStringLiteral("Exclui3"), QStringLiteral("Exclu&i"), QStringLiteral("Ctrl+Del"));
    Reprocessar1 = CriaItemMenu(this, PopupMenu4, QStringLiteral("Reprocessar1"), QStringLiteral("Re&processar"),
                                QStringLiteral("Alt+R"));
    DBGrid3 = devolucao_detalhe::CriaGrade(
        this, TabSheet4, QStringLiteral("DBGrid3"), DS_Tributacao,
        {{"CODIGO_NOME_NATUREZA_OPERACAO", "Natureza Operação"}, {"DESCRICAO_TIPO_IMPOSTO", "Tipo Imposto"},
         {"DESCRICAO_TIPO_TRIBUTACAO", "Tipo Tributação"}, {"BASE_CALCULO", "Base Cálculo"}, {"ALIQUOTA", "Alíquota"},
         {"IMPOSTO_DEBITADO", "Imposto Debitado"}});
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetOptions((DBGrid3->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    DBGrid3->SetPopupMenu(PopupMenu4);
    DBGrid3->OnTitleClick = [this](ui::TColumn* c) { DBGrid3TitleClick(c); };
    // Clicking the button, and not calling the handler outright, ties the double click to the
    // state set by Q_TributacaoAfterScroll: on a locked row it does nothing.
    DBGrid3->OnDblClick = [this](core::TObject*) {
        if (B_Modifica_Trib->Enabled())
            B_Modifica_Trib->Click();
    };
    B_Adiciona_Trib->OnClick = ui::Method(this, &Self::B_Adiciona_TribClick);
    B_Modifica_Trib->OnClick = ui::Method(this, &Self::B_Modifica_TribClick);
    B_Exclui_Trib->OnClick = ui::Method(this, &Self::B_Exclui_TribClick);
    b_ReprocessaTributacao->OnClick = ui::Method(this, &Self::b_ReprocessaTributacaoClick);
    // Passing the menu entry on as Sender is harmless here, because the tax handlers ignore it:
    // there is one handler per action, unlike the shared one of the items.
    Adiciona3->OnClick = [this](core::TObject* s) { B_Adiciona_TribClick(s); };
    Modifica3->OnClick = [this](core::TObject* s) { B_Modifica_TribClick(s); };
    Exclui3->OnClick = [this](core::TObject* s) { B_Exclui_TribClick(s); };
    Reprocessar1->OnClick = [this](core::TObject* s) { b_ReprocessaTributacaoClick(s); };
    PopupMenu4->OnPopup = ui::Method(this, &Self::PopupMenu4Popup);

    DBEdit24->OnExit = ui::Method(this, &Self::DBEdit24Exit);
    // F_Item is used beyond its own window: the line's BeforePost reads its pages and settings,
    // and Calcula_Valores reads its v_ fields. It must therefore exist before any line is posted
    // or any total calculated. F_Tributacao is needed in the same way by Q_TributacaoBeforePost.
    F_Item = core::Create<TF_Nota_Avulsa_Detalhe_Item>(this, this);
    F_Tributacao = core::Create<TF_Nota_Avulsa_Detalhe_Tributacao>(this, this);
}

// Reads the partner's state again for the current invoice. Both BeforePost handlers call it ahead
// of RecusaNatureza, so that the nature is judged by what is stored now. The query goes to the
// table, so a state changed in the header but not yet saved is not seen.
void TF_Nota_Avulsa_Detalhe::ReabreUF()
{
    ReabrePelaNota(Q_UF);
}

// --- opening the item editor

void TF_Nota_Avulsa_Detalhe::b_add_itemClick(core::TObject* Sender)
{
    // The popup entries call this method directly, so the button states are tested here again.
    // With the three of them disabled there is no action to carry out.
    if (!b_add_item->Enabled() && !b_modifica_item->Enabled() && !b_exclui_item->Enabled())
        return;
    // A double click means modify, so it needs that button's permission: add may be enabled on an
    // invoice with no lines, when there is nothing to modify.
    if (Sender == DBGrid1 && !b_modifica_item->Enabled())
        return;
    // Pending header changes are stored before the editor opens, since the state query and the
    // server procedures read the table and not the edit buffer. EditaNota then puts the header
    // back into edit for the user and for Calcula_Valores.
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    F_Item->valorTotalProdutosNota = Nota()->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
    // The callback lets a line saved or deleted in the editor update the invoice through
    // AtualizaNotaAposItem. It is in place just while one of the three calls below runs, and an
    // empty function replaces it on both ways out, so that a later use of F_Item does not touch
    // the totals by surprise.
    F_Item->OnCommit = [this](bool exclusao) { AtualizaNotaAposItem(exclusao); };
    try {
        if (Sender == b_add_item)
            F_Item->NovoRegistro(Q_Item_Servico);
        else if (Sender == b_modifica_item || Sender == DBGrid1)
            F_Item->AlteraRegistro(Q_Item_Servico);
        else if (Sender == b_exclui_item)
            F_Item->ExcluiRegistro(Q_Item_Servico);
    } catch (...) {
        // The exception goes on to the caller after the callback is detached. Swallowing it would
        // hide a failed save, and leaving out the reset would keep the callback attached.
        F_Item->OnCommit = [](bool) {};
        throw;
    }
    F_Item->OnCommit = [](bool) {};
}

// --- the item query's events

void TF_Nota_Avulsa_Detalhe::HabilitaBotoesItens()
{
    // The state of b_add_item acts as the switch for the whole page: it is read here and not
    // changed. The code that enables or disables it therefore decides about the other buttons, the
    // menu and the category too.
    const bool edita = !consulta_ && b_add_item->Enabled();
    // Active is tested first so that a closed query counts as having no lines and is not asked
    // whether it is empty.
    const bool temLinhas = Q_Item_Servico->Active() && !Q_Item_Servico->IsEmpty();
    for (ui::TSpeedButton* b : {b_modifica_item, b_exclui_item})
        b->SetEnabled(edita && temLinhas);
    Modifica1->SetEnabled(edita && temLinhas);
    Exclui1->SetEnabled(edita && temLinhas);
    Adiciona1->SetEnabled(edita);
    // The category is fixed once the invoice has a line.
    if (!consulta_ && DBEdit17->Enabled() == temLinhas) {
        // Reached when the edit's state contradicts the lines. After the first line is added the
        // edit is still enabled while temLinhas is true, so it gets disabled. After the last one
        // goes it is disabled while temLinhas is false, so it is enabled again, provided the page
        // may be edited at all.
        DBEdit17->SetEnabled(!temLinhas && edita);
        b_categoria->SetEnabled(!temLinhas && edita);
    }
}

// Formats belong to the field objects, so they are applied on each open. Unit prices get eight
// decimals and totals two: a price of 0.12345678 stays fully readable, while with the format of
// the totals it would show as 0.12.
void TF_Nota_Avulsa_Detalhe::Q_Item_ServicoAfterOpen(db::TDataSet& d)
{
    devolucao_detalhe::FormataCampos(d, {"QUANTIDADE", "VALOR_UNITARIO_PAUTA", "VALOR_TOTAL", "DESPESAS_ACESSORIAS"},
                                     QStringLiteral("##,###,##0.00"));
    devolucao_detalhe::FormataCampos(d, {"VALOR_UNITARIO"}, QStringLiteral("##,###,##0.00000000"));
    devolucao_detalhe::FormataCampos(d, {"PESO"}, QStringLiteral("##,###,##0.0000"));
    devolucao_detalhe::FormataCampos(d, {"INSS", "IRRF", "IPI"}, QStringLiteral("##0.00"));
    devolucao_detalhe::FormataCampos(d, {"ICMS", "REDUCAO_BASE_ICMS"}, QStringLiteral("##0.0000"));
    devolucao_detalhe::FormataCampos(d, {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "REDUCAO_BASE_ICMS_ST",
                                         "ADREMICMSRETEN", "ADREMICMSRET"},
                                     QStringLiteral(",0.0000"));
    devolucao_detalhe::FormataCampos(
        d, {"DESCONTO_PERCENTUAL", "DESCONTO_VALOR", "IPI_VALOR", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE",
            "BASE_CALCULO_IPI", "ALIQUOTA_IPI_NFE", "VALOR_IPI_NFE", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST",
            "BASE_CALCULO_PIS", "VALOR_PIS_NFE", "BASE_CALCULO_COFINS", "VALOR_COFINS_NFE", "ALIQUOTA_ICMS_ST", "ISS",
            "BASE_CALCULO_ISS", "VALOR_ISS", "BASE_CALCULO_ICMS_UF_DESTINO", "ALIQUOTA_ICMS_INTER",
            "ALIQ_ICMS_INTERNA_UF_DESTINO", "PERCENTUAL_COMBATE_POBREZA", "PERCENTUAL_ICMS_INTER_PART",
            "VALOR_COMBATE_POBREZA", "VALOR_ICMS_INTER_UF_DESTINO", "VALOR_ICMS_INTER_UF_REM", "ALIQ_INT_REDUCAO_DEST_DIFAL",
            "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
            "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "ICMS_DIFERIDO", "QBCMONORETEN", "VICMSMONORETEN", "QBCMONORET",
            "VICMSMONORET"},
        QStringLiteral(",0.00"));
    // Comes with every open because the buttons depend on whether there are lines. This is how
    // closing and reopening the query in AtualizaNotaAposItem also refreshes the buttons and the
    // category after an insert or a delete.
    HabilitaBotoesItens();
}

// Gives a new line its keys and starting values before the editor shows it. The sequence is drawn
// from the database here and not on save, so a line that is given up leaves a gap in the numbers.
// The zeros spare the calculations and checks from empty amounts.
void TF_Nota_Avulsa_Detalhe::Q_Item_ServicoAfterInsert(db::TDataSet& d)
{
    const auto campo = [&](const char* c) { return d.FieldByName(QLatin1String(c)); };
    campo("SEQUENCIAL_NOTA_SAIDA")->SetValue(Chave());
    campo("SEQUENCIAL_ITEM_NOTA_SERVICO")->SetValue(ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_ITEM_NOTA_SERVICO")));
    for (const char* c : {"QUANTIDADE", "VALOR_UNITARIO", "VALOR_TOTAL", "PESO", "INSS", "IRRF", "ISS", "IPI", "ICMS",
                          "REDUCAO_BASE_ICMS", "DESCONTO_PERCENTUAL", "DESCONTO_VALOR", "IPI_VALOR", "DESPESAS_ACESSORIAS",
                          "ICMS_DIFERIDO", "PERCENTUAL_INDICE_MISTURA", "BASE_ICMS_MANUAL", "BASE_ICMS_ST_MANUAL",
                          "BASE_PIS_MANUAL", "BASE_COFINS_MANUAL"})
        campo(c)->SetValue(0);
    // Lines start as 'P'. Q_Item_ServicoBeforePost turns that into 'S' when
    // NOTA_SERVICO_ELETRONICA is 1, and runs the fuel check for lines that are still 'P'.
    campo("TIPO")->SetValue(QStringLiteral("P"));
    // CONTADOR is calculated by the query and is not among the written columns, so this value is
    // for display until the next open: a RecordCount of 3 gives the new line number 4.
    campo("CONTADOR")->SetValue(d.RecordCount() + 1);
    campo("MODALIDADE_ICMS")->SetValue(3);
    // Same default as in the write statement, where an empty MOTREDADREM is stored as 9. A change
    // to one of them needs the other changed too.
    campo("MOTREDADREM")->SetValue(9);
}

// Shows the page that holds the nature edit, which depends on the page layout in use, and puts the
// focus there. It does not return: it ends in Abort, and Q_Item_ServicoBeforePost relies on that
// to stop the post and to skip the lines that follow the call.
void TF_Nota_Avulsa_Detalhe::FocaNaturezaItem()
{
    if (F_Item->PaginaSimplificada()) {
        F_Item->PageControl1->SetActivePage(F_Item->tsImpostos);
        F_Item->PageControlImpostos->SetActivePage(F_Item->Tab_ICMS);
    } else {
        F_Item->PageControl1->SetActivePage(F_Item->TabSheetComplemento);
    }
    Foca(F_Item->EditNatureza());
    core::Abort();
}

// Gives the kind of nature the invoice calls for, from the company's and the partner's state.
// Equal states give "DE", a partner in "EX" gives "EI", and any other difference gives "FE": SP
// with SP is DE, SP with EX is EI, SP with RJ is FE. ReabreUF must have run before.
QString TF_Nota_Avulsa_Detalhe::TipoNaturezaDaNota()
{
    // The company's state is the list's company's: the derived columns of a row inserted in this
    // session are empty until the list is read again.
    const QString empresa = lista_->UfEmpresaSelecionada();
    // A closed or empty Q_UF leaves the partner's state empty, which compares as a different state
    // and yields "FE" as long as the company has one.
    const QString parceiro = Q_UF->Active() && !Q_UF->IsEmpty() ? Q_UF->Fields(0)->AsString() : QString();
    if (empresa == parceiro)
        return QStringLiteral("DE");
    return parceiro == QLatin1String("EX") ? QStringLiteral("EI") : QStringLiteral("FE");
}

// Returns the reason a nature does not fit the invoice, or an empty string when it does; the
// callers show the text and stop. The message follows the kind expected and not the kind given: a
// "DE" nature on an invoice that needs "FE" is told that it is not from outside the state.
QString TF_Nota_Avulsa_Detalhe::RecusaNatureza(const QString& tipoNatureza)
{
    const QString esperado = TipoNaturezaDaNota();
    if (tipoNatureza == esperado)
        return {};
    if (esperado == QLatin1String("DE"))
        return QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    if (esperado == QLatin1String("EI"))
        return QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    return QStringLiteral("Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
}

// Last gate before a line enters the cache. The checks and lookups of the large block apply while
// the editor is visible, while the adjustments at the end run for every post that gets that far. A
// refusal raises Abort, so the line stays in edit state and nothing is sent.
void TF_Nota_Avulsa_Detalhe::Q_Item_ServicoBeforePost(db::TDataSet& d)
{
    const auto campo = [&](const char* c) { return d.FieldByName(QLatin1String(c)); };
    TF_Nota_Avulsa_Detalhe_Item* e = F_Item;
    // Each refusal shows its message, brings the editor's page and edit forward and stops the post;
    // a tax page belongs to the ordinary "Impostos" page or to the complementary one.
    const auto recusa = [&](const QString& mensagem, ui::TTabSheet* pagina, ui::TWinControl* edit,
                            ui::TMsgDlgType tipo = ui::mtError) {
        ui::MessageDlg(mensagem, tipo, {ui::mbOK});
        // A page is recognised by the page control it sits in, so callers pass just the page. With
        // no page given, the editor stays on the one it shows.
        if (pagina && pagina->PageControl() == e->PageControlImpostos) {
            e->PageControl1->SetActivePage(e->tsImpostos);
            e->PageControlImpostos->SetActivePage(pagina);
        } else if (pagina) {
            e->PageControl1->SetActivePage(e->TabSheetComplemento);
            e->pcImpostosComplemento->SetActivePage(pagina);
        }
        Foca(edit);
        // Abort leaves the whole handler, not just this lambda. The code after a call to recusa
        // may therefore take it that the tested condition did not hold.
        core::Abort();
    };
    const bool simplificada = e->PaginaSimplificada();
    if (e->Visible()) {
        if (e->v_lancar_item_valor_total != 0)
            e->Valor_Unitario();
        else
            e->Valor_Total();
        // A service line gets its type and skips everything in the else branch: ICMS, IPI, nature,
        // price list, asset, PIS/COFINS, fuel and stock checks.
        if (NOTA_SERVICO_ELETRONICA == 1) {
            campo("TIPO")->SetValue(QStringLiteral("S"));
        } else {
            // The deferred share must lie from 0 to 100, both ends included: 100 passes, 100.01 is
            // refused, and so is -0.01 by the next test.
            if (campo("ICMS_DIFERIDO")->AsFloat() > 100) {
                ui::Application->MessageBox(
                    QStringLiteral("Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"),
                    QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONERROR);
                core::Abort();
            }
            if (campo("ICMS_DIFERIDO")->AsFloat() < 0) {
                ui::Application->MessageBox(
                    QStringLiteral("Atenção! Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"),
                    QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONERROR);
                core::Abort();
            }
            // The lookup does two jobs: an empty result means that the code is missing or unknown,
            // and a found description goes into the row so that the screen shows it without
            // reading the lines again. The description belongs to another table and is not written
            // with the line.
            const QVariant situacao = BuscaValorCampo(QStringLiteral("NORIX_FIS.Situacao_Tributaria"), QStringLiteral("Descricao"),
                                                      QStringLiteral("Codigo_Situacao_Tributaria"), QString(),
                                                      campo("CODIGO_SITUACAO_TRIBUTARIA")->Value());
            campo("DESCRICAO_SITUACAO_TRIBUTARIA")->SetValue(situacao);
            // An IVA line has a rubro for its situation and neither IPI nor PIS/COFINS.
            const bool iva = e->tsIVA->TabVisible();
            if (Vazio(situacao) && iva)
                recusa(QStringLiteral("Rubro não informado ou inválido!"), nullptr, e->edtRubro);
            if (Vazio(situacao))
                recusa(QStringLiteral("Situação tributária do ICMS não informada ou inválida!"),
                       simplificada ? e->Tab_ICMS : e->tsICMS, simplificada ? e->DBEdit25 : e->DBEdit47);
            if (!iva) {
                const QVariant ipi = BuscaValorCampo(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA_IPI"), QStringLiteral("DESCRICAO"),
                                                     QStringLiteral("CODIGO_SITUACAO_IPI"), QString(),
                                                     campo("SITUACAO_TRIBUTARIA_IPI")->Value());
                campo("DESCRICAO_SITUACAO_IPI")->SetValue(ipi);
                if (Vazio(ipi))
                    recusa(QStringLiteral("Situação tributária do IPI não informada ou inválida!"),
                           simplificada ? e->TabSheet1 : e->tsIPI, simplificada ? e->DBEdit18 : e->DBEdit48);
            }
            // Must come before RecusaNatureza below, which reads the partner's state from Q_UF.
            ReabreUF();
            if (!campo("CODIGO_NATUREZA_OPERACAO")->IsNull()) {
                // Restricted to natures with OPERACAO 'S': a code registered solely for another
                // operation is reported as nonexistent.
                auto q = Comando(QStringLiteral("SELECT /*PRG# 4488*/ TIPO_NATUREZA, NOME FROM NORIX_MAT.NATUREZA_OPERACAO "
                                                "WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO AND OPERACAO = 'S'"));
                q->ParamByName(QStringLiteral("CODIGO"))->SetValue(campo("CODIGO_NATUREZA_OPERACAO")->Value());
                q->Open();
                if (q->IsEmpty()) {
                    ui::MessageDlg(QStringLiteral("Natureza de Operação inexistente !"), ui::mtError, {ui::mbOK});
                    // Does not return, so the reads of q's fields below have a row to work on.
                    FocaNaturezaItem();
                }
                const QString motivo = RecusaNatureza(q->Fields(0)->AsString());
                if (!motivo.isEmpty()) {
                    ui::MessageDlg(motivo, ui::mtError, {ui::mbOK});
                    FocaNaturezaItem();
                }
                campo("DESCRICAO_NATUREZA_OPERACAO")->SetValue(q->Fields(1)->Value());
            }
            if (!campo("CODIGO_PRODUTO")->IsNull()) {
                // Looks for a positive price in the price table named by the configuration. If
                // there is none, the line's list price becomes 0, even if one was typed. If there
                // is one, it fills an empty field but does not replace a typed value: with 12.50
                // listed, an empty field becomes 12.50 and a typed 10.00 stays.
                auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4488*/ I.PRECO FROM NORIX_VEN.ITEM_PRECO I, NORIX_VEN.PRODUTO P
 WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
   AND I.SEQUENCIAL_TABELA_PRECO = (SELECT MAX(TABELA_PAUTA) FROM NORIX.CONFIG_NORIX)
   AND I.PRECO > 0 AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO)"));
                q->ParamByName(QStringLiteral("CODIGO_PRODUTO"))->SetValue(campo("CODIGO_PRODUTO")->AsString());
                q->Open();
                if (q->IsEmpty())
                    campo("VALOR_UNITARIO_PAUTA")->SetValue(0);
                else if (campo("VALOR_UNITARIO_PAUTA")->IsNull())
                    campo("VALOR_UNITARIO_PAUTA")->SetValue(q->Fields(0)->Value());
            }
            // Asset rules apply when the editor works with asset control. An empty cost object or
            // write-off type passes; a filled one is counted in its table under the required
            // condition, and a count of 0 refuses the line.
            if (e->v_controle_patrimonial == 1) {
                if (!campo("CODIGO_OBJETO_CUSTO_BEM")->IsNull()
                    && BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("COUNT(1)"),
                                       QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("ATIVO = 1"),
                                       campo("CODIGO_OBJETO_CUSTO_BEM")->Value()).toInt() == 0)
                    recusa(QStringLiteral("Objeto de Custo não está ativo! "), nullptr, nullptr);
                if (!campo("ID_TIPO_BAIXA_BEM")->IsNull() && e->operacao_controle_patrimonial == QLatin1String("T")
                    && BuscaValorCampo(QStringLiteral("NORIX_FIS.TIPO_BAIXA_BEM"), QStringLiteral("COUNT(1)"),
                                       QStringLiteral("ID_TIPO_BAIXA_BEM"), QStringLiteral("CLASSIFICACAO = 'T'"),
                                       campo("ID_TIPO_BAIXA_BEM")->Value()).toInt() == 0)
                    recusa(QStringLiteral("É necessário informar um Tipo de Baixa de Transferência! "), nullptr, nullptr);
                // CODIGO_BEM comes from the join and is not stored with the line; ID_BEM is the
                // stored column. It is looked up again here so that the two agree when the code
                // was changed.
                campo("ID_BEM")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.BEM"), QStringLiteral("ID_BEM"),
                                                          QStringLiteral("CODIGO_BEM"), QString(), campo("CODIGO_BEM")->Value()));
            }
            // Stops the post without a message of its own.
            if (!e->ValidaProdutoServico())
                core::Abort();
            // PIS/COFINS: one situation for both on the simplified page, where method B fills it from
            // the product's classification; the complementary page states both, and they must agree.
            if (!iva) {
                // Method B counts just on the simplified page. On the complementary page an empty
                // situation is refused and not filled in.
                const bool metodoB = e->metodo_pis_cofins == QLatin1String("METODO_B") && simplificada;
                ui::TTabSheet* paginaPis = simplificada ? e->TabSheet2 : e->tsPIS;
                ui::TDBEdit* editPis = simplificada ? e->DBEdit43 : e->DBEdit29;
                if (campo("SITUACAO_TRIBUTARIA_PIS")->AsString().isEmpty() && metodoB)
                    e->parametros_pis_cofins_metodo_b();
                // The field is read again, not remembered from the test above, because method B
                // may just have filled it. If it is still empty, the last branch refuses the line.
                if (!campo("SITUACAO_TRIBUTARIA_PIS")->AsString().isEmpty()) {
                    const QVariant pis = BuscaValorCampo(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                                                         QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"),
                                                         QStringLiteral("OPERACAO = 'S'"),
                                                         campo("SITUACAO_TRIBUTARIA_PIS")->AsString());
                    if (Vazio(pis) && metodoB)
                        e->parametros_pis_cofins_metodo_b();
                    if (Vazio(pis))
                        recusa(QStringLiteral("Situação Tributária do PIS/COFINS não cadastrada!"), paginaPis, editPis);
                    campo("DESCRICAO_SITUACAO_PIS")->SetValue(pis);
                    // The simplified page has one situation for both taxes, so COFINS takes the
                    // PIS code on each post and the two cannot drift apart.
                    if (simplificada)
                        campo("SITUACAO_TRIBUTARIA_COFINS")->SetValue(campo("SITUACAO_TRIBUTARIA_PIS")->Value());
                    else if (campo("SITUACAO_TRIBUTARIA_COFINS")->AsString() != campo("SITUACAO_TRIBUTARIA_PIS")->AsString())
                        recusa(QStringLiteral("Situação Tributário da COFINS deve ser igual a Situação Tributária do PIS!"),
                               e->tsCOFINS, e->DBEdit40, ui::mtWarning);
                } else {
                    recusa(QStringLiteral("É necessário informar a situação tributária de PIS/COFINS!"), paginaPis, editPis);
                }
            }
            // Reads the nature and product of this same row, so it follows their checks. It can
            // stop the post as well.
            if (campo("TIPO")->AsString() == QLatin1String("P"))
                itemCombustivel();
            // A warehouse code of 0 skips this check. Otherwise the material needs a stock record
            // in that warehouse; the quantity on hand is not looked at.
            if (campo("CODIGO_ALMOXARIFADO")->AsFloat() != 0) {
                auto q = Comando(QStringLiteral("SELECT /*PRG# 4488*/ 1 FROM NORIX_MAT.ESTOQUE "
                                                "WHERE CODIGO_ALMOXARIFADO = :ALMOXARIFADO AND CODIGO_MATERIAL = :MATERIAL"));
                q->ParamByName(QStringLiteral("ALMOXARIFADO"))->SetValue(campo("CODIGO_ALMOXARIFADO")->Value());
                q->ParamByName(QStringLiteral("MATERIAL"))->SetValue(campo("CODIGO_MATERIAL")->Value());
                q->Open();
                if (q->IsEmpty())
                    recusa(QStringLiteral("Almoxarifado não cadastrado para este material, verifique o cadastro de Materiais "
                                          "na Aba Estoque."),
                           nullptr, nullptr, ui::mtWarning);
            }
        }
    }
    if (e->Visible() && e->Q_Bens->Active() && e->Q_Bens->RecordCount() > campo("QUANTIDADE")->AsFloat())
        recusa(QStringLiteral("A quantidade de bens não pode ser menor que a quantidade total de itens!"), nullptr, e->DBEdit2,
               ui::mtWarning);
    // The interstate amounts are not stored below zero: a calculated -3.20 becomes 0.
    for (const char* c : {"VALOR_ICMS_INTER_UF_REM", "VALOR_ICMS_INTER_UF_DESTINO", "VALOR_COMBATE_POBREZA"})
        if (campo(c)->AsFloat() < 0)
            campo(c)->SetValue(0);
    // The rate of the NF-e follows the line's ICMS rate on every post, so a value set directly in
    // ALIQUOTA_ICMS_NFE does not last.
    campo("ALIQUOTA_ICMS_NFE")->SetValue(campo("ICMS")->Value());
    // Treats an empty value as 0, so that the comparisons below also work on a new line, whose old
    // values are empty.
    const auto numero = [](const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); };
    db::TField* natureza = campo("CODIGO_NATUREZA_OPERACAO");
    db::TField* dief = campo("OPERACAO_ST_DIEF");
    // OPERACAO_ST_DIEF is worked out again when the nature changed and the field itself did not.
    // Going from 5102 to 6102 with the field untouched recalculates it; if the user changed it in
    // the same edit, that choice stays. On a new line the old nature counts as 0, so any nature
    // other than 0 is a change.
    if (numero(natureza->OldValue()) != numero(natureza->Value()) && numero(dief->OldValue()) == numero(dief->Value()))
        dief->SetValue(OperacaoStDief(QStringLiteral("'DE'"), natureza->AsFloat(),
                                      campo("VALOR_ICMS_ST")->AsFloat() + campo("VALOR_ICMS_ST_RETIDO")->AsFloat()));
}

// Sends the cached line to the database before the tax lines are generated: the generation is
// given just the invoice's key, so it can work solely from what is stored.
void TF_Nota_Avulsa_Detalhe::Q_Item_ServicoAfterPost(db::TDataSet& d)
{
    d.ApplyUpdates();
    // Clears the cache once the row is sent; otherwise the next ApplyUpdates would find the same
    // change still pending.
    d.CommitUpdates();
    // Here the generation after a save depends on the company's country code. The argument 0 keeps
    // it silent: GerarTributacaoNota asks the user just when it gets 1.
    if (PaisEmpresa(Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()) == QLatin1String("55"))
        GerarTributacaoNota(0);
}

// Removes the export records of the line while its sequence can still be read from the current
// row. This goes to the database at once, whereas the line's own deletion waits in the cache until
// Q_Item_ServicoAfterDelete.
void TF_Nota_Avulsa_Detalhe::Q_Item_ServicoBeforeDelete(db::TDataSet& d)
{
    auto q = Comando(QStringLiteral("delete from NORIX_MAT.ITEM_NOTA_EXPORTACAO "
                                    "where sequencial_item_nota_servico = :sequencial_item_nota_servico"));
    q->ParamByName(QStringLiteral("sequencial_item_nota_servico"))
        ->SetValue(d.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_NOTA_SERVICO"))->Value());
    q->ExecSQL();
}

// The deletion must be in the table before the taxes are generated, or the removed line would
// still count. Unlike after a post, the country is not asked for.
void TF_Nota_Avulsa_Detalhe::Q_Item_ServicoAfterDelete(db::TDataSet& d)
{
    d.ApplyUpdates();
    d.CommitUpdates();
    GerarTributacaoNota(0);
}

// Completes a line whose nature is marked as fuel with the ANP code and description of the
// product's material, and refuses it if there is no such code. For other natures it leaves these
// columns as they are. It acts on the line being posted, so it is of use just from within
// Q_Item_ServicoBeforePost.
void TF_Nota_Avulsa_Detalhe::itemCombustivel()
{
    db::TDataSet* d = Q_Item_Servico;
    const auto campo = [&](const char* c) { return d->FieldByName(QLatin1String(c)); };
    if (BuscaValorCampo(QStringLiteral("NORIX_MAT.NATUREZA_OPERACAO"), QStringLiteral("CFOP_COMBUSTIVEL"),
                        QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QString(), campo("CODIGO_NATUREZA_OPERACAO")->AsString())
            .toInt() != 1)
        return;
    auto q = Comando(QStringLiteral("SELECT M.CODIGO_PRODUTO_ANP, M.DESCRICAO_PRODUTO_ANP FROM NORIX_MAT.MATERIAL M, "
                                    "NORIX_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND P.CODIGO_PRODUTO = :PRODUTO"));
    q->ParamByName(QStringLiteral("PRODUTO"))->SetValue(campo("CODIGO_PRODUTO")->AsString());
    q->Open();
    // A product without a material and a material whose code is 0 are refused alike.
    if (q->IsEmpty() || q->Fields(0)->AsFloat() == 0) {
        ui::MessageDlg(QStringLiteral("A natureza de operação informada é de notas fiscais de combustível e o produto informado "
                                      "não possui um código ANP cadastrado. Por favor verifique!"),
                       ui::mtError, {ui::mbOK});
        Foca(F_Item->DBEdit15);
        core::Abort();
    }
    campo("CODIGO_PRODUTO_ANP")->SetValue(q->Fields(0)->Value());
    campo("DESCRICAO_PRODUTO_ANP")->SetValue(q->Fields(1)->Value());
    // The state of consumption is taken from the invoice header and replaces whatever the line
    // had.
    campo("UF_CONSUMO")->SetValue(Nota()->FieldByName(QStringLiteral("UF"))->Value());
}

// The server writes the discount shares into the stored lines, so an open Q_Item_Servico shows the
// old ones until it is reopened. There is no transaction in here; DBEdit24Exit supplies one around
// its call.
void TF_Nota_Avulsa_Detalhe::RateiaDescontoItens()
{
    auto q = Comando(QStringLiteral("BEGIN NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_DESCONTO(:SEQUENCIAL_NOTA); END;"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(Chave());
    q->ExecSQL();
}

// Counterpart of RateiaDescontoItens for the header's extra expenses, with the same conditions: it
// reads the stored header, and the lines must be reopened afterwards.
void TF_Nota_Avulsa_Detalhe::RateiaDespesasItens()
{
    auto q = Comando(QStringLiteral("BEGIN NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_DESPESAS_ACESSORIAS(:SEQUENCIAL_NOTA); END;"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(Chave());
    q->ExecSQL();
}

// Brings the invoice into line with its items after a save or a deletion; the argument makes no
// difference. The order matters: the shares are spread, the lines read again, the totals formed
// from them, the taxes generated, and the totals stored last.
void TF_Nota_Avulsa_Detalhe::AtualizaNotaAposItem(bool)
{
    // A line of an invoice another station closed or cancelled would change a document already on
    // its way: the line's save is undone before the header's totals take it in.
    ExigeSituacaoComoLida();
    RateiaDespesasItens();
    RateiaDescontoItens();
    // The two procedures above changed the stored lines behind the open query. Calcula_Valores
    // walks this dataset, so without reopening it would add up the old shares.
    Q_Item_Servico->Close();
    Q_Item_Servico->Open();
    Calcula_Valores();
    GerarTributacaoNota(1);
    GravaTotaisDaNota();
}

// Writes the totals from the header's edit buffer straight to the table. The header is not posted,
// so it stays in edit and the rest of its pending changes remain unsaved. Calcula_Valores has to
// run first, since nothing is calculated here.
void TF_Nota_Avulsa_Detalhe::GravaTotaisDaNota()
{
    db::TDataSet* n = Nota();
    const auto valor = [&](const char* c) { return n->FieldByName(QLatin1String(c))->Value(); };
    // A new total takes the titles of the old one away, as the header's own save does.
    const double gravado = BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA"), QStringLiteral("VALOR_TOTAL"),
                                           QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), Chave())
                               .toDouble();
    // Totals are compared in whole cents to keep rounding noise out: 100.001 and 100.00 both give
    // 10000 and the titles stay, while 100.01 gives 10001 and they go. The stored total must be
    // read before the UPDATE below, which would make both sides equal.
    if (qRound64(gravado * 100) != qRound64(n->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat() * 100))
        Lista()->RemoveTitulosDaNota(Chave());
    auto q = Comando(QStringLiteral(R"(UPDATE /*PRG# 4488*/ NORIX_MAT.NOTA_SAIDA
   SET TOTAL_PRODUTOS = :TOTAL_PRODUTOS, VALOR_IPI = NVL(:VALOR_IPI, 0), VALOR_TOTAL = :VALOR_TOTAL,
       DESCONTO_VALOR = :DESCONTO_VALOR, PESO_BRUTO = :PESO_BRUTO, PESO_LIQUIDO = :PESO_LIQUIDO,
       QUANTIDADE_VOLUMES = :QUANTIDADE_VOLUMES, VALOR_ICMS_ST = :VALOR_ICMS_ST
 WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA)"));
    for (const char* c : {"TOTAL_PRODUTOS", "VALOR_IPI", "VALOR_TOTAL", "DESCONTO_VALOR", "PESO_BRUTO", "PESO_LIQUIDO",
                          "QUANTIDADE_VOLUMES", "VALOR_ICMS_ST"})
        q->ParamByName(QLatin1String(c))->SetValue(valor(c));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
    q->ExecSQL();
}

// Collects the header values, the discounts and the lines, leaves the arithmetic to CalculaTotais
// and puts the results into the header's edit buffer. Nothing is stored here; the callers follow
// up with GravaTotaisDaNota.
void TF_Nota_Avulsa_Detalhe::Calcula_Valores()
{
    db::TDataSet* n = Nota();
    const auto campo = [&](const char* c) { return n->FieldByName(QLatin1String(c)); };
    nota_item::CabecalhoTotais cab;
    cab.totalProdutos = campo("TOTAL_PRODUTOS")->AsFloat();
    cab.valorIpi = campo("VALOR_IPI")->AsFloat();
    cab.despesas = campo("DESPESAS_ACESSORIAS")->AsFloat();
    cab.incideIss = Lista()->Incide_ISS == 1;
    // Needs both settings to be 1; one of them alone does not count.
    cab.lancaTotalComplementar = F_Item->v_lancar_item_valor_total == 1 && F_Item->v_nota_complementar == 1;
    {
        // A SUM without grouping returns one row even when there are no discounts, and NVL turns
        // its null into 0, so the field can be read without testing for an empty result.
        auto q = Comando(QStringLiteral("SELECT NVL(SUM(VALOR), 0) FROM NORIX_MAT.NOTA_SAIDA_DESCONTO "
                                        "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"));
        q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
        q->Open();
        cab.descontos = q->Fields(0)->AsFloat();
    }
    std::vector<nota_item::LinhaTotais> linhas;
    // The loop moves the query's current row. With the controls disabled the grid does not follow
    // each step.
    Q_Item_Servico->DisableControls();
    Q_Item_Servico->First();
    while (!Q_Item_Servico->Eof()) {
        linhas.push_back(nota_item::LeLinhaTotais(*Q_Item_Servico));
        Q_Item_Servico->Next();
    }
    // The cursor ends on the first line, not on the one that was selected before the calculation.
    Q_Item_Servico->First();
    Q_Item_Servico->EnableControls();
    const nota_item::Totais t = nota_item::CalculaTotais(linhas, cab);
    // Fields take values just in edit state, and the header may have been left out of it by an
    // earlier save.
    EditaNota();
    // The IPI has a condition of its own: when gravaIpi is false, the header keeps the value it
    // had and the other totals are still replaced.
    campo("TOTAL_PRODUTOS")->SetValue(t.totalProdutos);
    if (t.gravaIpi)
        campo("VALOR_IPI")->SetValue(t.valorIpi);
    campo("VALOR_TOTAL")->SetValue(t.valorTotal);
    // The discount follows the lines down to 0 too.
    campo("DESCONTO_VALOR")->SetValue(t.desconto);
    // The lines carry a single weight, so gross and net get the same sum: lines of 10 and 2.5 give
    // 12.5 in both. A weight typed by hand in the header is overwritten.
    campo("PESO_BRUTO")->SetValue(t.peso);
    campo("PESO_LIQUIDO")->SetValue(t.peso);
    campo("QUANTIDADE_VOLUMES")->SetValue(t.quantidade);
    campo("VALOR_ICMS_ST")->SetValue(t.st);
}

// Runs when the user leaves the expenses field and spreads a changed amount over the lines. It
// does nothing in consultation, outside edit state, or when the value equals the one last read, so
// merely tabbing through the field costs no server work.
void TF_Nota_Avulsa_Detalhe::DBEdit24Exit(core::TObject*)
{
    if (consulta_ || !EmEdicao())
        return;
    // The server spreads the stored expenses: the header is saved first. The lines' shares, their
    // tax lines and the totals are then written together or not at all.
    if (ui::SameValue(Nota()->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->Value(),
                      Nota()->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->OldValue()))
        return;
    // Checks the invoice's state before Grava, so that the header is not saved over one that has
    // changed meanwhile. The same check is repeated in the next transaction because time passes
    // between the two.
    Q_Gera_Tributacao->Database()->RunInTransaction([&] { ExigeSituacaoComoLida(); });
    Grava();
    EditaNota();
    Q_Gera_Tributacao->Database()->RunInTransaction([&] {
        ExigeSituacaoComoLida();
        RateiaDespesasItens();
        RateiaDescontoItens();
        // Reads the freshly spread shares, which Calcula_Valores below adds up.
        ReabrePelaNota(Q_Item_Servico);
        GerarTributacaoNota(1);
        Calcula_Valores();
        GravaTotaisDaNota();
    });
}

// --- tax lines

void TF_Nota_Avulsa_Detalhe::GerarTributacaoNota(int reprocesso)
{
    // Generation takes nothing but the invoice's key, so lines and header must already be stored
    // when it runs.
    const auto gera = [&] {
        Q_Gera_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
        Q_Gera_Tributacao->ExecSQL();
    };
    // With utiliza_nfe at 1 the taxes are generated without asking. Otherwise existing tax lines
    // are generated anew silently, and an invoice without any gets them just if reprocesso is 1
    // and the user agrees. With reprocesso 0 and no tax lines, nothing is generated.
    if (utiliza_nfe == 1) {
        gera();
    } else {
        // Opened again before the decision, which rests on whether the database holds tax lines
        // now and not on what the screen last showed.
        ReabrePelaNota(Q_Tributacao);
        if (!Q_Tributacao->IsEmpty())
            gera();
        else if (reprocesso == 1
                 && ui::MessageDlg(QStringLiteral("Atenção! O sistema irá reprocessar a Tributação Saída! Deseja continuar?"),
                                   ui::mtInformation, ui::mbYesNo) == ui::mrYes)
            gera();
    }
    // Shows the result, also when nothing was generated. The callers need not reopen the tax lines
    // themselves.
    ReabrePelaNota(Q_Tributacao);
}

void TF_Nota_Avulsa_Detalhe::Q_TributacaoAfterOpen(db::TDataSet& d)
{
    devolucao_detalhe::FormataCampos(d, {"BASE_CALCULO", "IMPOSTO_DEBITADO"}, QStringLiteral(",0.00"));
    devolucao_detalhe::FormataCampos(d, {"ALIQUOTA"}, QStringLiteral(",0.0000"));
}

// A line added by hand starts with its own sequence, the invoice's key and type 1, listed as
// "Tributado". The amounts start at 0 and not empty.
void TF_Nota_Avulsa_Detalhe::Q_TributacaoAfterInsert(db::TDataSet& d)
{
    d.FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_SAIDA"))
        ->SetValue(ProximaSequencia(QStringLiteral("norix_fis.sq_tributacao_saida")));
    d.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
    d.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetValue(1);
    for (const char* c : {"BASE_CALCULO", "ALIQUOTA", "IMPOSTO_DEBITADO"})
        d.FieldByName(QLatin1String(c))->SetValue(0);
}

// Checks a tax line typed in the editor: its nature must exist for outgoing operations and fit the
// partner's state, and its tax type must be allowed for the company's country and for manual
// entry. A refusal ends in Abort, so the line is not posted.
void TF_Nota_Avulsa_Detalhe::Q_TributacaoBeforePost(db::TDataSet& d)
{
    const auto campo = [&](const char* c) { return d.FieldByName(QLatin1String(c)); };
    const auto recusa = [&](const QString& mensagem, bool focaNatureza) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        if (focaNatureza)
            Foca(F_Tributacao->DBEdit1);
        core::Abort();
    };
    // Refreshes the state that RecusaNatureza compares, as is done for the items.
    ReabreUF();
    bool ok = false;
    // Takes the text of the edit and not the field, with outer spaces removed: " 5102 " gives
    // 5102, while an empty text fails to convert and is refused.
    const double codigo = F_Tributacao->DBEdit1->Text().trimmed().toDouble(&ok);
    // A code that is no number names no nature: refused as an unknown one.
    if (!ok)
        recusa(QStringLiteral("Natureza de Operação inexistente !"), true);
    auto q = Comando(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO, TIPO_NATUREZA, NOME FROM NORIX_MAT.NATUREZA_OPERACAO "
                                    "WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO AND OPERACAO = 'S'"));
    q->ParamByName(QStringLiteral("CODIGO"))->SetValue(codigo);
    q->Open();
    if (q->IsEmpty())
        recusa(QStringLiteral("Natureza de Operação inexistente !"), true);
    const QString motivo = RecusaNatureza(q->Fields(1)->AsString());
    if (!motivo.isEmpty())
        recusa(motivo, true);
    // The names are display columns that the update statement leaves out. They are filled here so
    // that the grid shows the new nature without reading the tax lines again, in the same "code -
    // name" form that the query builds.
    campo("NOME_NATUREZA_OPERACAO")->SetValue(q->Fields(2)->Value());
    campo("CODIGO_NOME_NATUREZA_OPERACAO")->SetValue(q->Fields(0)->AsString() + QStringLiteral(" - ") + q->Fields(2)->AsString());
    // The type code is the index, which is why places 0 and 4 hold empty texts. The test for 1 to
    // 5 below guards the access: type 5 gives the last entry, and type 6 an empty text and not a
    // read past the end.
    static const char* const textos[] = {"", "Tributado", "Isentas", "Outras", "", "Substituicao"};
    const int tipo = campo("CODIGO_TIPO_TRIBUTACAO")->AsInteger();
    campo("DESCRICAO_TIPO_TRIBUTACAO")->SetValue(tipo >= 1 && tipo <= 5 ? QString::fromUtf8(textos[tipo]) : QString());
    // The tax type must be linked to the country of the invoice's company and be marked for
    // outgoing documents.
    auto t = Comando(QStringLiteral(R"(SELECT 1 FROM norix_fis.empresa e, norix_fis.pais pa, norix_fis.pais_tipo_imposto pt,
       NORIX_FIS.tipo_imposto t
 WHERE pt.id_pais = pa.id_pais AND pt.codigo_tipo_imposto = t.codigo_tipo_imposto AND pa.id_pais = e.id_pais
   AND t.saida = 1 AND e.codigo_empresa = :EMPRESA AND t.codigo_tipo_imposto = :TIPO)"));
    t->ParamByName(QStringLiteral("EMPRESA"))->SetValue(Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    t->ParamByName(QStringLiteral("TIPO"))->SetValue(campo("CODIGO_TIPO_IMPOSTO")->Value());
    t->Open();
    if (t->IsEmpty())
        recusa(QStringLiteral("Tipo imposto inválido !"), false);
    // These types may be valid for the country and still be refused for manual entry, hence the
    // separate message. The test comes second, so an unknown type is reported as invalid first.
    static const QList<int> automaticos = {1, 2, 3, 4, 11};
    if (automaticos.contains(campo("CODIGO_TIPO_IMPOSTO")->AsInteger()))
        recusa(QStringLiteral("Tipo imposto inválido, não é permitido cadastrar manualmente o imposto informado!"), false);
}

void TF_Nota_Avulsa_Detalhe::Q_TributacaoAfterScroll(db::TDataSet& d)
{
    // A row with ORIGEM 'A' is locked while utiliza_nfe is 1; with another origin, or without that
    // setting, it follows the page's general permission. The state of b_add_item stands for that
    // permission, as in HabilitaBotoesItens.
    const bool livre = !consulta_ && b_add_item->Enabled()
                       && !(d.FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A") && utiliza_nfe == 1);
    // Without rows there is nothing to modify or delete, whatever the permission says.
    const bool temLinha = !d.IsEmpty();
    for (ui::TSpeedButton* b : {B_Modifica_Trib, B_Exclui_Trib})
        b->SetEnabled(livre && temLinha);
    Modifica3->SetEnabled(livre && temLinha);
    Exclui3->SetEnabled(livre && temLinha);
}

// Copies the button states as the menu opens. Q_TributacaoAfterScroll keeps two of the entries
// current, but adding and reprocessing do not depend on the row and are picked up here.
// Reprocessing also requires its button to be visible.
void TF_Nota_Avulsa_Detalhe::PopupMenu4Popup(core::TObject*)
{
    Adiciona3->SetEnabled(B_Adiciona_Trib->Enabled());
    Modifica3->SetEnabled(B_Modifica_Trib->Enabled());
    Exclui3->SetEnabled(B_Exclui_Trib->Enabled());
    Reprocessar1->SetEnabled(b_ReprocessaTributacao->Enabled() && b_ReprocessaTributacao->Visible());
}

void TF_Nota_Avulsa_Detalhe::B_Adiciona_TribClick(core::TObject*)
{
    // The menu entry calls this handler directly, so a disabled button alone would not hold it
    // back.
    if (!B_Adiciona_Trib->Enabled())
        return;
    // The header is stored first because the nature check of the new line reads the partner's
    // state from the database. EditaNota then returns the header to edit.
    Grava();
    EditaNota();
    F_Tributacao->NovoRegistro(Q_Tributacao);
}

void TF_Nota_Avulsa_Detalhe::B_Modifica_TribClick(core::TObject*)
{
    if (!B_Modifica_Trib->Enabled())
        return;
    // Unlike adding, this leaves the header's pending changes unsaved; the checks on posting go by
    // the header as last stored.
    F_Tributacao->AlteraRegistro(Q_Tributacao);
}

void TF_Nota_Avulsa_Detalhe::B_Exclui_TribClick(core::TObject*)
{
    if (!B_Exclui_Trib->Enabled())
        return;
    F_Tributacao->ExcluiRegistro(Q_Tributacao);
}

void TF_Nota_Avulsa_Detalhe::b_ReprocessaTributacaoClick(core::TObject*)
{
    if (!b_ReprocessaTributacao->Enabled())
        return;
    // Saves the header so that the generation works on the current data. This save stands outside
    // the transaction below and remains even if the generation fails.
    Grava();
    EditaNota();
    // The argument 1 lets an invoice without tax lines be processed too, after a question to the
    // user when utiliza_nfe is not 1. If the user answers no, the transaction ends without having
    // generated anything.
    Q_Gera_Tributacao->Database()->RunInTransaction([&] { GerarTributacaoNota(1); });
}
