/*
 * Edits the order record held by the return assistant, together with its items and discounts, and
 * on closing keeps the order, deletes it or gives it a load sheet. FormShow reads the company
 * settings and opens the client, credit and item queries; the exit handlers then check each header
 * code and fill in its description. b_adicionaClick posts the header and copies the returned
 * products into the order, after which item edits pass through the price checks of
 * Q_Item_PedidoBeforePost and are written by Q_Item_PedidoAfterPost. FormClose decides from
 * efetivado and the assistant's order number. The assistant must outlive this window, whose
 * destructor still writes to it.
 */
#include "customer_returns/U_DevolucaoDigitacaoPedido.h"

#include "customer_returns/RegrasPedido.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

using namespace devolucao_venda;

// Points at the most recently created window: the constructor sets it, and the destructor clears
// it only if it still points at the window being destroyed.
TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido = nullptr;

namespace {

const QString FormatoValor = QStringLiteral("#,###,###,##0.00");

// A price as the comparisons see it: to the cent, halves to the even neighbour.
double Centavos(double valor) { return std::nearbyint(valor * 100.0) / 100.0; }

// Shows the message, then aborts the running event. It does not return, so the code after a call
// may rely on the refused condition being false, and inside Q_Item_PedidoBeforePost the abort
// passes through the catch block there.
[[noreturn]] void Recusa(const QString& mensagem, ui::TMsgDlgType tipo)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    core::Abort();
}

} // namespace

// Builds the window in code and wires its handlers, but opens no query. The header boxes are bound
// to the assistant's data source, so what is typed goes straight into the assistant's order record
// and this window holds no copy of it.
TF_DevolucaoDigitacaoPedido::TF_DevolucaoDigitacaoPedido(core::TComponent* owner,
                                                         TF_DevolucaoMercadoriaAssistente& assistente)
    : TF_DetailGrid2(owner), assistente_(assistente)
{
    F_DevolucaoDigitacaoPedido = this;
    SetName(QStringLiteral("F_DevolucaoDigitacaoPedido"));
    SetCaption(QStringLiteral("Digitação Pedido"));
    SetClientWidth(760);
    SetClientHeight(600);
    db::TDataSource* fonte = assistente.DS_Pedido;

    auto* divisor = CriaComponente<ui::TToolButton>(this, ToolBar1, QStringLiteral("ToolButton1"));
    divisor->SetStyle(ui::tbsDivider);
    b_devolucao = CriaBotao(this, ToolBar1, QStringLiteral("b_devolucao"), QStringLiteral("&Devolução"), QString(), 67, 26);
    b_devolucao->SetVisible(false);
    // History mode, the only way to this button, is never switched on in this system.
    b_devolucao->SetEnabled(false);

    ui::TPanel* cabecalho = CriaPainel(this, this, QStringLiteral("Panel_Cabecalho"), ui::alTop, 262);
    const auto painel = [&](const QString& nome, int altura) {
        return CriaPainel(this, cabecalho, nome, ui::alTop, altura);
    };
    // A code box with its search button (F3 clicks it) and the description beside it.
    const auto codigo = [&](ui::TPanel* p, const QString& legenda, const QString& nomeBox, const char* coluna,
                            const QString& nomeBotao, const char* descricao, int left, int top, int largura,
                            ui::TSpeedButton*& botao) {
        // Positions derive from left, top and largura. A box at left 8 with width 60 gets its
        // button at 70 and its description at 94, so a wider box pushes both to the right.
        CriaLabel(this, p, QStringLiteral("Lb_") + nomeBox, legenda, left, top);
        ui::TDBEdit* box = CriaDBEdit(this, p, nomeBox, fonte, QLatin1String(coluna), left, top + 16, largura);
        botao = CriaBotaoPesquisa(this, p, nomeBotao, left + largura + 2, top + 16);
        // This is the default key handler. DBEdit4, DBEdit11 and four other boxes get a different
        // one further down, and those handlers must therefore deal with F3 themselves.
        box->OnKeyDown = ui::ClickOnF3(botao);
        // The column name also becomes part of the component name, so two boxes in this window
        // should not share a description column.
        if (descricao) {
            auto* texto = CriaComponente<ui::TDBText>(this, p, QStringLiteral("DBText_") + QLatin1String(descricao));
            texto->SetBounds(left + largura + 26, top + 19, 260, 17);
            texto->SetDataSource(fonte);
            texto->SetDataField(QLatin1String(descricao));
        }
        return box;
    };

    Panel_Empresa = painel(QStringLiteral("Panel_Empresa"), 44);
    DBEdit2 = codigo(Panel_Empresa, QStringLiteral("Empresa"), QStringLiteral("DBEdit2"), "CODIGO_EMPRESA",
                     QStringLiteral("SpeedButton1"), "RAZAO_SOCIAL", 8, 2, 60, SpeedButton1);
    CriaLabel(this, Panel_Empresa, QStringLiteral("Lb_Pedido"), QStringLiteral("Pedido"), 600, 2);
    auto* numero = CriaComponente<ui::TDBText>(this, Panel_Empresa, QStringLiteral("DBText_Pedido"));
    numero->SetBounds(600, 21, 120, 17);
    numero->SetDataSource(fonte);
    numero->SetDataField(QStringLiteral("NUMERO_PEDIDO"));

    Panel_Secao = painel(QStringLiteral("Panel_Secao"), 44);
    DBEdit9 = codigo(Panel_Secao, QStringLiteral("Seção"), QStringLiteral("DBEdit9"), "ID_SECAO_COMERCIAL",
                     QStringLiteral("b_secao"), "DESCRICAO_SECAO_COMERCIAL", 8, 2, 60, b_secao);

    Panel_AgenteCliente = painel(QStringLiteral("Panel_AgenteCliente"), 44);
    DBEdit4 = codigo(Panel_AgenteCliente, QStringLiteral("Cliente"), QStringLiteral("DBEdit4"), "CODIGO_ENTIDADE_CLIENTE",
                     QStringLiteral("b_Cliente"), "NOME_FANTASIA_CLIENTE", 8, 2, 60, b_Cliente);
    DBEdit1 = codigo(Panel_AgenteCliente, QStringLiteral("Agente"), QStringLiteral("DBEdit1"),
                     "CODIGO_ENTIDADE_REPRESENTANTE", QStringLiteral("b_representante"), "NOME_FANTASIA_REPRESENTANTE",
                     380, 2, 60, b_representante);

    Panel_EquipeVenda = painel(QStringLiteral("Panel_EquipeVenda"), 44);
    dbEquipeVenda = codigo(Panel_EquipeVenda, QStringLiteral("Equipe de Venda"), QStringLiteral("dbEquipeVenda"),
                           "CODIGO_EQUIPE_VENDA", QStringLiteral("b_EquipeVenda"), "DESCRICAO_EQUIPE_VENDA", 8, 2, 60,
                           b_EquipeVenda);
    Panel_RegiaoVenda = painel(QStringLiteral("Panel_RegiaoVenda"), 44);
    DBEdit7 = codigo(Panel_RegiaoVenda, QStringLiteral("Região de Venda"), QStringLiteral("DBEdit7"),
                     "SEQUENCIAL_REGIAO_VENDA", QStringLiteral("SpeedButton2"), "REGIAO_VENDA", 8, 2, 60, SpeedButton2);

    Panel_Categoria_Tabela_Condi_Esp = painel(QStringLiteral("Panel_Categoria_Tabela_Condi_Esp"), 88);
    ui::TPanel* pc = Panel_Categoria_Tabela_Condi_Esp;
    DBEdit3 = codigo(pc, QStringLiteral("Categoria"), QStringLiteral("DBEdit3"), "SEQUENCIAL_CATEGORIA_PEDIDO",
                     QStringLiteral("B_Categoria"), "DESCRICAO_CATEGORIA", 8, 2, 60, B_Categoria);
    DBEdit5 = codigo(pc, QStringLiteral("Tabela Preço"), QStringLiteral("DBEdit5"), "NUMERO_TABELA",
                     QStringLiteral("B_TabelaPreco"), "DESCRICAO_TABELA_PRECO", 380, 2, 60, B_TabelaPreco);
    DBEdit6 = codigo(pc, QStringLiteral("Condição Pagamento"), QStringLiteral("DBEdit6"), "CODIGO_CONDICAO_PAGAMENTO",
                     QStringLiteral("B_CondicaoPagamento"), "DESCRICAO_CONDICAO_PAGAMENTO", 8, 44, 60,
                     B_CondicaoPagamento);
    DBEdit11 = codigo(pc, QStringLiteral("Espécie Pagamento"), QStringLiteral("DBEdit11"), "ID_ESPECIE_COBRANCA",
                      QStringLiteral("B_EspeciePagamento"), "DESCRICAO_ESPECIE_COBRANCA", 380, 44, 60,
                      B_EspeciePagamento);
    b_adiciona = CriaSpeedButton(this, pc, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona Itens"), 640, 18, 110);
    b_adiciona->OnClick = ui::Method(this, &TF_DevolucaoDigitacaoPedido::b_adicionaClick);
    b_Composicao = CriaSpeedButton(this, pc, QStringLiteral("b_Composicao"), QStringLiteral("&Composição"), 640, 60, 110);
    b_Composicao->SetHint(QStringLiteral("Inclui Produto Composição"));
    // Stays off until b_adicionaClick has put the returned products in the order, as there is no
    // item to break into components before that.
    b_Composicao->SetEnabled(false);
    b_Composicao->OnClick = ui::Method(this, &TF_DevolucaoDigitacaoPedido::b_ComposicaoClick);

    Panel_Data = painel(QStringLiteral("Panel_Data"), 44);
    CriaLabel(this, Panel_Data, QStringLiteral("Lb_Data"), QStringLiteral("Data"), 8, 2);
    auto* emissao = CriaComponente<ui::TDBText>(this, Panel_Data, QStringLiteral("DBText_Data"));
    emissao->SetBounds(8, 21, 90, 17);
    emissao->SetDataSource(fonte);
    emissao->SetDataField(QStringLiteral("DATA_EMISSAO"));
    // The box does not store anything of its own. FormShow ticks it when DATA_ENTREGA has a value,
    // and unticking it clears that field.
    CheckBox1 = CriaCheckBox(this, Panel_Data, QStringLiteral("CheckBox1"), QStringLiteral("Data Entrega"), 120, 2, 110);
    CheckBox1->OnClick = ui::Method(this, &TF_DevolucaoDigitacaoPedido::CheckBox1Click);
    DBEditDataEntrega = CriaDBEdit(this, Panel_Data, QStringLiteral("DBEditDataEntrega"), fonte,
                                   QStringLiteral("DATA_ENTREGA"), 120, 18, 90);

    GroupSituacao = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupSituacao"));
    GroupSituacao->SetCaption(QStringLiteral("Situação do Cliente "));
    GroupSituacao->SetAlign(ui::alBottom);
    GroupSituacao->SetHeight(48);
    // The first label is a fixed caption; the second starts empty and is returned, to be filled
    // when Q_Credito_Cliente opens.
    const auto situacao = [&](const QString& nome, const QString& legenda, int left) {
        CriaLabel(this, GroupSituacao, QStringLiteral("Lb_") + nome, legenda, left, 14);
        return CriaLabel(this, GroupSituacao, nome, QString(), left, 29);
    };
    LbLimiteCredito = situacao(QStringLiteral("LbLimiteCredito"), QStringLiteral("Limite Crédito"), 8);
    LbDebito = situacao(QStringLiteral("LbDebito"), QStringLiteral("Débito"), 140);
    LbSaldo = situacao(QStringLiteral("LbSaldo"), QStringLiteral("Saldo"), 270);
    LbSituacao = situacao(QStringLiteral("LbSituacao"), QString(), 400);
    LbLimitePedido = situacao(QStringLiteral("LbLimitePedido"), QStringLiteral("Limite p/ Pedido"), 600);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabProdutos = CriaAba(this, PageControl1, QStringLiteral("TabProdutos"), QStringLiteral("&Produtos"));
    TabObservacoes = CriaAba(this, PageControl1, QStringLiteral("TabObservacoes"), QStringLiteral("&Observações"));
    TabDescontos = CriaAba(this, PageControl1, QStringLiteral("TabDescontos"), QStringLiteral("Descontos"));

    // Items.
    Q_Item_Pedido = CriaQuery(this, QStringLiteral("Q_Item_Pedido"), QStringLiteral(
        R"(SELECT /*PRG #5122*/ I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PEDIDO, I.QUANTIDADE,
       I.VALOR_UNITARIO, I.VALOR_UNITARIO_TABELA, I.ACRESCIMO_FINANCEIRO, I.DESCONTO, I.DATA_VALIDADE,
       I.MODO_EMBARQUE, I.PRECO_CUSTO, I.EXPEDIDO EXPEDIDO_ITEM, I.ROTULO, I.QUANTIDADE_FATURAMENTO,
       I.UNIDADE_MEDIDA_FATURAMENTO, I.VALOR_UNITARIO_FATURAMENTO, I.PESO_MINIMO_NEGOCIADO,
       I.VALOR_UNITARIO_MINIMO,
       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'P', 'KG', I.TIPO_UNIDADE_MEDIDA) TIPO_UNIDADE_MEDIDA,
       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UNIDADE', 'P', 'QUILOS') DESC_UNIDADE,
       PR.CODIGO_PRODUTO, PR.DESCRICAO NOME, PR.SEQUENCIAL_LINHA, PR.PESO_LIQUIDO PESO_BRUTO,
       ROUND(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * PR.PESO_LIQUIDO * I.VALOR_UNITARIO,
                    I.QUANTIDADE * I.VALOR_UNITARIO), 2) VALOR_TOTAL,
       ROUND(SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * PR.PESO_LIQUIDO * I.VALOR_UNITARIO,
                        I.QUANTIDADE * I.VALOR_UNITARIO)) OVER (), 2) VALOR_TOTAL_GERAL,
       I.VALOR_UNITARIO_US - I.ACRESCIMO_FINANCEIRO * I.QUANTIDADE VALOR_TOTAL_US,
       (SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L
         WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO
           AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) EXPEDIDO
  FROM NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO PR
 WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND I.SEQUENCIAL_ITEM_PEDIDO > 0
   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 ORDER BY I.SEQUENCIAL_ITEM_PEDIDO)"));
    // With cached updates, a post or a delete stays in memory until ApplyUpdates sends it through
    // UpdQ_Item_Pedido. Code that posts or deletes an item must therefore call ApplyUpdates and
    // CommitUpdates before AbreItens reads the rows again.
    Q_Item_Pedido->CachedUpdates = true;
    Q_Item_Pedido->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_TOTAL", "DESCONTO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = FormatoValor;
        for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL_GERAL", "PRECO_CUSTO", "QUANTIDADE",
                              "VALOR_UNITARIO_FATURAMENTO", "QUANTIDADE_FATURAMENTO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("###,##0.00");
    };
    // Rows come only from the returned products: a row inserted in the grid is dropped at once.
    Q_Item_Pedido->AfterInsert = [](db::TDataSet& d) { d.Cancel(); };
    // The query shows the units as UN and KG while the table stores U and P. BeforePost translates
    // them back before the row is written; AfterPost writes it and reloads.
    Q_Item_Pedido->BeforePost = [this](db::TDataSet& d) { Q_Item_PedidoBeforePost(d); };
    Q_Item_Pedido->AfterPost = [this](db::TDataSet& d) { Q_Item_PedidoAfterPost(d); };
    UpdQ_Item_Pedido = new db::TUpdateSQL(this);
    UpdQ_Item_Pedido->SetName(QStringLiteral("UpdQ_Item_Pedido"));
    // Lists the columns that an item edit may change. A column shown by the query but absent from
    // this list, such as DESCONTO, is not written back. The row is found by the old key value.
    UpdQ_Item_Pedido->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE /*PRG #5122*/ NORIX_VEN.ITEM_PEDIDO SET QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO,
  VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA, PRECO_CUSTO = :PRECO_CUSTO,
  TIPO_UNIDADE_MEDIDA = :TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO_FATURAMENTO = :VALOR_UNITARIO_FATURAMENTO,
  UNIDADE_MEDIDA_FATURAMENTO = :UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO = :QUANTIDADE_FATURAMENTO,
  PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO, VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO
 WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO)"));
    UpdQ_Item_Pedido->DeleteSQL.SetText(QStringLiteral(
        "DELETE /*PRG #5122*/ FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO"));
    Q_Item_Pedido->SetUpdateObject(UpdQ_Item_Pedido);
    DS_Item_Pedido = CriaFonte(this, QStringLiteral("DS_Item_Pedido"), Q_Item_Pedido);

    ui::TPanel* rodape = CriaPainel(this, TabProdutos, QStringLiteral("Panel_Totais"), ui::alBottom, 30);
    CriaLabel(this, rodape, QStringLiteral("Lb_ValorTotal"), QStringLiteral("Valor Total Pedido"), 8, 8);
    DBTextValorTotal = CriaComponente<ui::TDBText>(this, rodape, QStringLiteral("DBTextValorTotal"));
    DBTextValorTotal->SetBounds(120, 8, 120, 17);
    DBTextValorTotal->SetDataSource(DS_Item_Pedido);
    DBTextValorTotal->SetDataField(QStringLiteral("VALOR_TOTAL_GERAL"));
    // An item sold by weight adds its quantity, another adds quantity times product weight: 10 kg
    // plus 4 units of 2.5 kg make 20. The weight comes from PESO_LIQUIDO although the alias reads
    // PESO_BRUTO; the item query uses the same alias for the same column.
    Q_Peso = CriaQuery(this, QStringLiteral("Q_Peso"), QStringLiteral(
        R"(SELECT /*PRG #5122*/ SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', I.QUANTIDADE, PR.PESO_LIQUIDO * I.QUANTIDADE)) PESO_BRUTO
  FROM NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO PR
 WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)"));
    DS_Peso = CriaFonte(this, QStringLiteral("DS_Peso"), Q_Peso);
    CriaLabel(this, rodape, QStringLiteral("Lb_PesoTotal"), QStringLiteral("Peso Total Pedido"), 300, 8);
    DBTextPesoTotal = CriaComponente<ui::TDBText>(this, rodape, QStringLiteral("DBTextPesoTotal"));
    DBTextPesoTotal->SetBounds(410, 8, 120, 17);
    DBTextPesoTotal->SetDataSource(DS_Peso);
    DBTextPesoTotal->SetDataField(QStringLiteral("PESO_BRUTO"));
    SpeedButton4 = CriaSpeedButton(this, rodape, QStringLiteral("SpeedButton4"), QStringLiteral("Excluir Item"), 640, 3, 110);
    SpeedButton4->OnClick = ui::Method(this, &TF_DevolucaoDigitacaoPedido::SpeedButton4Click);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, TabProdutos, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_Item_Pedido);
    // The order in which the columns are created is relied on elsewhere by index: 3 is the
    // quantity, where the cursor is placed after a reload, and 7 to 9 are the billing columns that
    // FormShow shows or hides. Insert a new column at the end or adjust those indexes.
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"))->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("NOME"), QStringLiteral("Descrição"))->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("DATA_VALIDADE"), QStringLiteral("Validade"))->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"));
    CriaColuna(DBGrid1, QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("Und"))->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Unitário"));
    CriaColuna(DBGrid1, QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total"))->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO"), QStringLiteral("Unidade Faturamento"));
    CriaColuna(DBGrid1, QStringLiteral("QUANTIDADE_FATURAMENTO"), QStringLiteral("Quantidade Faturamento"));
    CriaColuna(DBGrid1, QStringLiteral("VALOR_UNITARIO_FATURAMENTO"), QStringLiteral("Vr. Unitário Faturamento"));
    // Entering a cell puts a browsed row in edit mode. Other handlers cannot assume a browsing
    // dataset, which is why deletion, composition and closing cancel a pending edit first.
    DBGrid1->OnColEnter = [this](core::TObject*) {
        if (Q_Item_Pedido->Active() && !Q_Item_Pedido->IsEmpty() && Q_Item_Pedido->State() == db::dsBrowse)
            Q_Item_Pedido->Edit();
    };
    DBGrid1->OnKeyDown = [this](core::TObject* s, int& k, ui::TShiftState sh) { DBGrid1KeyDown(s, k, sh); };
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OrdenaGridPorColuna(DBGrid1, c); };

    DBMemoObsNota = CriaComponente<ui::TDBMemo>(this, TabObservacoes, QStringLiteral("DBMemoObsNota"));
    DBMemoObsNota->SetBounds(8, 20, 360, 200);
    DBMemoObsNota->SetDataSource(fonte);
    DBMemoObsNota->SetDataField(QStringLiteral("OBSERVACAO_NOTA"));
    CriaLabel(this, TabObservacoes, QStringLiteral("Lb_ObsNota"), QStringLiteral(" Obs. Faturamento "), 8, 2);
    DBMemoObsExpedicao = CriaComponente<ui::TDBMemo>(this, TabObservacoes, QStringLiteral("DBMemoObsExpedicao"));
    DBMemoObsExpedicao->SetBounds(380, 20, 360, 96);
    DBMemoObsExpedicao->SetDataSource(fonte);
    DBMemoObsExpedicao->SetDataField(QStringLiteral("OBSERVACAO"));
    CriaLabel(this, TabObservacoes, QStringLiteral("Lb_ObsExpedicao"), QStringLiteral(" Obs. Expedição "), 380, 2);
    // This memo is not bound to the order. Its text is read in FormClose and stored in the load
    // sheet created there, so it is lost when no load sheet is created.
    Memo1 = CriaComponente<ui::TMemo>(this, TabObservacoes, QStringLiteral("Memo1"));
    Memo1->SetBounds(380, 140, 360, 80);
    CriaLabel(this, TabObservacoes, QStringLiteral("Lb_ObsRomaneio"), QStringLiteral(" Obs. Romaneio "), 380, 122);

    CriaLabel(this, TabDescontos, QStringLiteral("Lb_DescontoPromocional"), QStringLiteral("Desconto Promocional"), 8, 8);
    DBEditDescontoPromocional = CriaDBEdit(this, TabDescontos, QStringLiteral("DBEditDescontoPromocional"), fonte,
                                           QStringLiteral("DESCONTO_PROMOCIONAL"), 8, 24, 90);
    CriaLabel(this, TabDescontos, QStringLiteral("Lb_DescontoFinanceiro"), QStringLiteral("Desconto Financeiro"), 140, 8);
    DBEditDescontoFinanceiro = CriaDBEdit(this, TabDescontos, QStringLiteral("DBEditDescontoFinanceiro"), fonte,
                                          QStringLiteral("DESCONTO_DUPLICATA"), 140, 24, 90);
    CriaLabel(this, TabDescontos, QStringLiteral("Lb_DescontoEspecial"), QStringLiteral("Desconto Especial"), 280, 8);
    DBEditDescontoEspecial = CriaDBEdit(this, TabDescontos, QStringLiteral("DBEditDescontoEspecial"), fonte,
                                        QStringLiteral("DESCONTO_ESPECIAL"), 280, 24, 90);

    Q_VerificaPermissao = CriaQuery(this, QStringLiteral("Q_VerificaPermissao"), QStringLiteral(
        R"(SELECT /*PRG #5122*/ NVL(VISUALIZAR_PEDIDOS, 0) VISUALIZAR_PEDIDOS, NVL(ALTERAR_PEDIDOS, 0) ALTERAR_PEDIDOS
  FROM NORIX_RH.FUNCIONARIO WHERE USERNAME LIKE :USERNAME)"));
    // The left join returns a row even for an entity that is not a client, with a null
    // CODIGO_CLIENTE. DBEdit4Exit must therefore test that value as well as an empty result.
    Q_Cliente = CriaQuery(this, QStringLiteral("Q_Cliente"), QStringLiteral(
        R"(SELECT /*PRG #5122*/ E.ID_ENTIDADE, C.CODIGO_CLIENTE, C.CGC_MATRIZ,
       (SELECT COUNT(*) FROM norix_ven.secao_comercial_cliente S WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE) tem_secao
  FROM NORIX_VEN.ENTIDADE E LEFT JOIN NORIX_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE)"));
    // Does nothing while the order is merely browsed, so an order being looked at keeps the
    // section panel as FormShow left it.
    Q_Cliente->AfterOpen = [this](db::TDataSet& d) {
        if (Pedido()->State() != db::dsEdit && Pedido()->State() != db::dsInsert)
            return;
        // A client with sections gets the section panel. On a new order its price table box is
        // locked too, because DBEdit9Exit takes the table from the chosen section; without
        // sections the box is open.
        const double secoes = d.IsEmpty() ? 0 : d.FieldByName(QStringLiteral("TEM_SECAO"))->AsFloat();
        Panel_Secao->SetVisible(secoes > 0);
        if (Pedido()->State() == db::dsInsert)
            HabilitaTabelaPreco(secoes == 0);
    };
    // What the client owes: its receivable titles and post-dated cheques still open today, and its
    // other open orders.
    Q_Credito_Cliente = CriaQuery(this, QStringLiteral("Q_Credito_Cliente"), QStringLiteral(
        R"(SELECT /*PRG #5122*/ X.*, X.LIMITE_CREDITO - X.LIMITE_DEBITO - X.PEDIDOS_PENDENTES SALDO FROM (
SELECT NVL(C.LIMITE_CREDITO, 0) LIMITE_CREDITO, NVL(C.LIMITE_PEDIDO, 0) LIMITE_PEDIDO, S.DESCRICAO,
       (SELECT NVL(SUM(NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE)), 0)
          FROM NORIX_FIN.TITULO_RECEBER T WHERE T.CODIGO_CLIENTE = C.CODIGO_CLIENTE)
     + (SELECT NVL(SUM(NORIX_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(H.SEQUENCIAL_CHEQUE_PRE, SYSDATE)), 0)
          FROM NORIX_FIN.CHEQUE_PRE H WHERE H.CODIGO_CLIENTE = C.CODIGO_CLIENTE) LIMITE_DEBITO,
       norix_fin.pkg_cliente.pedidos_pendentes(C.CODIGO_CLIENTE, :EMPRESA, :PEDIDO) PEDIDOS_PENDENTES
  FROM NORIX_FIN.CLIENTE C LEFT JOIN NORIX_FIN.SITUACAO_CLIENTE S
       ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE
 WHERE C.CODIGO_CLIENTE = :CLIENTE) X)"));
    // Fills the credit labels, which inform and do not block the order. The balance is the limit
    // less debts and pending orders: 10000 less 3000 less 2500 shows 4500. Without a client row
    // the labels are blanked, so the figures of the previous client do not linger.
    Q_Credito_Cliente->AfterOpen = [this](db::TDataSet& d) {
        const auto mostra = [&](ui::TLabel* l, const char* c) {
            l->SetCaption(d.IsEmpty() ? QString()
                                      : core::FormatFloat(FormatoValor, d.FieldByName(QLatin1String(c))->AsFloat()));
        };
        mostra(LbLimitePedido, "LIMITE_PEDIDO");
        mostra(LbLimiteCredito, "LIMITE_CREDITO");
        mostra(LbDebito, "LIMITE_DEBITO");
        mostra(LbSaldo, "SALDO");
        LbSituacao->SetCaption(d.IsEmpty() ? QString() : d.FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    };
    Q_TipoComissao = CriaQuery(this, QStringLiteral("Q_TipoComissao"), QStringLiteral(
        R"(SELECT T.composicao FROM norix_fin.tipo_comissao T, norix_fin.representante R
 WHERE T.codigo_tipo_comissao = R.codigo_tipo_comissao AND R.codigo_representante = :codigo_representante)"));
    // The components of a product, used by b_ComposicaoClick to replace an item by its parts.
    Q_Composicao = CriaQuery(this, QStringLiteral("Q_Composicao"), QStringLiteral(
        "SELECT SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE FROM NORIX_VEN.COMPOSICAO WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"));
    // Reads the work table where the price procedure called in Q_Item_PedidoBeforePost leaves its
    // result. The query has no parameters, so it has to be reopened after each call.
    Q_PPL_TABELA_PRECO = CriaQuery(this, QStringLiteral("Q_PPL_TABELA_PRECO"), QStringLiteral(
        R"(SELECT PRECO_MINIMO, TABELA_PRECO_BASE, SEQUENCIAL_PRODUTO_BASE, NUMERO_TABELA_BASE, PRECO_BASE, PRECO_LIBERADO,
       PRECO_PROMOCAO, PESO_MINIMO_NEGOCIADO FROM NORIX_VEN.TEMP_PPL_TABELA_PRECO)"));

    using F = TF_DevolucaoDigitacaoPedido;
    // The checks hang on leaving a box. Pesquisa calls the same handler after a search, so a code
    // chosen from the list passes the same check as a typed one.
    DBEdit2->OnExit = ui::Method(this, &F::DBEdit2Exit);
    DBEdit4->OnExit = ui::Method(this, &F::DBEdit4Exit);
    DBEdit1->OnExit = ui::Method(this, &F::DBEdit1Exit);
    DBEdit3->OnExit = ui::Method(this, &F::DBEdit3Exit);
    DBEdit5->OnExit = ui::Method(this, &F::DBEdit5Exit);
    DBEdit6->OnExit = ui::Method(this, &F::DBEdit6Exit);
    DBEdit11->OnExit = ui::Method(this, &F::DBEdit11Exit);
    DBEdit7->OnExit = ui::Method(this, &F::DBEdit7Exit);
    DBEdit9->OnExit = ui::Method(this, &F::DBEdit9Exit);
    dbEquipeVenda->OnExit = ui::Method(this, &F::dbEquipeVendaExit);
    // Replaces the handler set by codigo, hence the F3 branch. Enter in this last header box goes
    // on to adding the items, provided the button is still enabled.
    DBEdit11->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3)
            B_EspeciePagamento->Click();
        else if (key == ui::VK_RETURN && b_adiciona->Enabled())
            b_adiciona->Click();
    };
    // Replaces the default handler too: F3 still searches, and Escape moves back to the agent box
    // when that box can take the focus.
    DBEdit4->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3)
            b_Cliente->Click();
        else if (key == ui::VK_ESCAPE && DBEdit1->CanFocus())
            DBEdit1->SetFocus();
    };
    for (auto [box, botao] : {std::pair{DBEdit2, SpeedButton1}, {DBEdit7, SpeedButton2}, {DBEdit9, b_secao},
                              {dbEquipeVenda, b_EquipeVenda}})
        box->OnKeyDown = ui::ClickOnF3(botao, true);

    // Searches: result column, default column, default operator.
    SpeedButton1->OnClick = [this](core::TObject*) {
        Pesquisa(DBEdit2, QStringLiteral(
            R"(SELECT /*PRG #5122*/ E.CODIGO_EMPRESA "Código Empresa",
       '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL "Razão Social"
  FROM NORIX_FIS.EMPRESA E WHERE NORIX.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1)"), 1, 2, 1);
    };
    b_Cliente->OnClick = [this](core::TObject*) {
        // Clients of the order's agent (and, by region, of its region) or of any agent.
        QString sql = QStringLiteral(
            R"(SELECT DISTINCT /*PRG #5122*/ E.CODIGO_ENTIDADE "Código", E.FANTASIA "Fantasia", E.NOME "Razão Social",
       E.CPF_CNPJ "CNPJ"
  FROM NORIX_VEN.ENTIDADE E, NORIX_FIN.CLIENTE C, NORIX_FIN.CLIENTE_REPRESENTANTE CR
 WHERE C.ID_ENTIDADE = E.ID_ENTIDADE AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE)");
        // The code goes into the SQL text as an integer. Formatting the double directly would turn
        // 1234567 into 1.23457e+06, which is a different number. A zero agent leaves the filter
        // out and lists clients of any agent.
        const double agente = Campo("CODIGO_REPRESENTANTE")->AsFloat();
        if (agente != 0)
            sql += QStringLiteral(" AND CR.CODIGO_REPRESENTANTE = ") + QString::number(qint64(agente));
        if (vFiltro_digitacao_pedido == QLatin1String("R"))
            sql += QStringLiteral(" AND C.SEQUENCIAL_REGIAO_VENDA = ")
                   + QString::number(qint64(Campo("SEQUENCIAL_REGIAO_VENDA")->AsFloat()));
        Pesquisa(DBEdit4, sql + QStringLiteral(" ORDER BY E.FANTASIA"), 1, 2, 1);
    };
    b_representante->OnClick = [this](core::TObject*) {
        QString sql = QStringLiteral(
            R"(SELECT DISTINCT /*PRG #5122*/ E.CODIGO_ENTIDADE "Código", E.FANTASIA "Fantasia"
  FROM NORIX_VEN.ENTIDADE E, NORIX_FIN.REPRESENTANTE R
 WHERE R.ID_ENTIDADE = E.ID_ENTIDADE)");
        // With the filter R the agents come from the order's region. Otherwise they must belong to
        // a sales team of the Oracle user, the same restriction that DBEdit1Exit applies to a
        // typed code when the filter is E.
        if (vFiltro_digitacao_pedido == QLatin1String("R"))
            sql += QStringLiteral(" AND R.CODIGO_REPRESENTANTE IN (SELECT CODIGO_REPRESENTANTE FROM "
                                  "NORIX_FIN.REGIAO_REPRESENTANTE WHERE SEQUENCIAL_REGIAO_VENDA = ")
                   + QString::number(qint64(Campo("SEQUENCIAL_REGIAO_VENDA")->AsFloat())) + QStringLiteral(")");
        else {
            // Members of the user's sales teams, of the order's team when one is set.
            sql += QStringLiteral(" AND R.CODIGO_REPRESENTANTE IN (SELECT ER.CODIGO_REPRESENTANTE FROM "
                                  "NORIX_VEN.EQUIPE_VENDA_REPRESENTANTE ER, NORIX_VEN.EQUIPE_VENDA EQ, "
                                  "NORIX_VEN.EQUIPE_VENDA_USUARIO U WHERE EQ.ID_EQUIPE_VENDA = ER.ID_EQUIPE_VENDA "
                                  "AND U.ID_EQUIPE_VENDA = EQ.ID_EQUIPE_VENDA AND U.USERNAME = USER");
            // A blank or "0" team means that no team was chosen, so members of all the user's
            // teams are offered. The code is text put into the SQL, so quotes inside it are
            // doubled to keep the literal whole.
            const QString equipe = Campo("CODIGO_EQUIPE_VENDA")->AsString().trimmed();
            if (!equipe.isEmpty() && equipe != QLatin1String("0"))
                sql += QStringLiteral(" AND EQ.CODIGO_EQUIPE_VENDA = '") + QString(equipe).replace(u'\'', QStringLiteral("''"))
                       + QLatin1Char('\'');
            sql += QLatin1Char(')');
        }
        Pesquisa(DBEdit1, sql, 1, 2, 1);
    };
    SpeedButton2->OnClick = [this](core::TObject*) {
        Pesquisa(DBEdit7, QStringLiteral("SELECT /*PRG #5122*/ SEQUENCIAL_REGIAO_VENDA \"Código\", NOME \"Região\" "
                                         "  FROM NORIX_FIN.REGIAO_VENDA"), 1, 2, 1);
    };
    B_Categoria->OnClick = [this](core::TObject*) {
        // The search dialog takes a text: the agent and client codes (numbers of the record) go in as such.
        QString origem = CategoriasPermitidas(vFiltroCategoriaVenda == 1 ? 1 : vFiltroCategoriaVenda == 0 ? 0 : 2);
        origem.replace(QStringLiteral(":agente"), QString::number(qint64(Campo("CODIGO_REPRESENTANTE")->AsFloat())));
        origem.replace(QStringLiteral(":cliente"), QString::number(qint64(Campo("CODIGO_CLIENTE")->AsFloat())));
        // The allowed categories come as the inside of an IN list, so the placeholders in that
        // text must be replaced before it is joined here.
        Pesquisa(DBEdit3, QStringLiteral(
            R"(SELECT /*PRG #5122*/ C.SEQUENCIAL_CATEGORIA_PEDIDO "Código", C.DESCRICAO "Descrição",
       DECODE(C.CATEGORIA_DEFAULT, 1, 'S', 'N') "Default"
  FROM NORIX_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO IN ()") + origem
                             + QStringLiteral(")\n ORDER BY NVL(C.CATEGORIA_DEFAULT, 0) DESC"), 1, 1, 3);
    };
    B_TabelaPreco->OnClick = [this](core::TObject*) {
        QString sql = QStringLiteral(
            "SELECT /*PRG #5122*/ T.DESCRICAO \"Descrição\", T.NUMERO_TABELA \"Número\"\n"
            "  FROM NORIX_VEN.TABELA_PRECO T, NORIX_VEN.TABELA_PRECO_REPRESENTANTE R\n"
            " WHERE R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND NVL(T.CANCELADO, 0) = 0\n"
            "   AND R.CODIGO_REPRESENTANTE = ") + QString::number(qint64(Campo("CODIGO_REPRESENTANTE")->AsFloat()));
        // With decentralised price tables, the tables of the order's company alone are offered;
        // otherwise the agent link decides. DBEdit5Exit repeats both conditions.
        if (tabela_preco_descentralizada == 1)
            sql += QStringLiteral(" AND T.CODIGO_EMPRESA = ") + QString::number(qint64(Campo("CODIGO_EMPRESA")->AsFloat()));
        // The description stands first in this query and the code second, so the result column is
        // 2 and the search column 1. Swapping the selected columns means swapping these numbers.
        Pesquisa(DBEdit5, sql, 2, 1, 1);
    };
    B_CondicaoPagamento->OnClick = [this](core::TObject*) {
        // Payment conditions depend on the client's situation, not directly on the client, so the
        // list follows the situation stored on the client record.
        Pesquisa(DBEdit6, QStringLiteral(
            "SELECT /*PRG #5122*/ CP.DESCRICAO \"Descrição\", CP.CODIGO_CONDICAO_PAGAMENTO \"Código\"\n"
            "  FROM NORIX_VEN.CONDICAO_PAGAMENTO CP, NORIX_FIN.CONDICAO_SITUACAO S, NORIX_FIN.CLIENTE C\n"
            " WHERE S.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
            "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE AND C.CODIGO_CLIENTE = ")
                             + QString::number(qint64(Campo("CODIGO_CLIENTE")->AsFloat())), 2, 1, 1);
    };
    B_EspeciePagamento->OnClick = [this](core::TObject*) {
        const QString tipo = QStringLiteral(
            "DECODE(E.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista') \"Tipo\"");
        // The allowed kinds of payment are linked either to the client or to the agent, and
        // especie_pagamento_cliente chooses which link is searched. DBEdit11Exit passes the same
        // flag to its check, so the list and the check agree.
        Pesquisa(DBEdit11,
                 especie_pagamento_cliente == 1
                     ? QStringLiteral("SELECT /*PRG #5122*/ E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", ")
                           + tipo + QStringLiteral(" FROM NORIX_FIN.ESPECIE_COBRANCA E, NORIX_FIN.ESPECIE_COBRANCA_CLIENTE X "
                                                   "WHERE X.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA AND X.CODIGO_CLIENTE = ")
                           + QString::number(qint64(Campo("CODIGO_CLIENTE")->AsFloat()))
                     : QStringLiteral("SELECT /*PRG #5122*/ E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", ")
                           + tipo + QStringLiteral(" FROM NORIX_FIN.ESPECIE_COBRANCA E, NORIX_FIN.ESPECIE_COBRANCA_REPRES X "
                                                   "WHERE X.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA "
                                                   "AND X.CODIGO_REPRESENTANTE = ")
                           + QString::number(qint64(Campo("CODIGO_REPRESENTANTE")->AsFloat())),
                 2, 1, 1);
    };
    b_secao->OnClick = [this](core::TObject*) {
        Pesquisa(DBEdit9, QStringLiteral(
            "SELECT /*PRG #5122*/ S.DESCRICAO \"Descrição\", S.ID_SECAO_COMERCIAL \"Código\"\n"
            "  FROM NORIX_VEN.SECAO_COMERCIAL S, norix_ven.secao_comercial_cliente C\n"
            " WHERE C.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL AND C.CODIGO_CLIENTE = ")
                             + QString::number(qint64(Campo("CODIGO_CLIENTE")->AsFloat())), 2, 1, 3);
    };
    b_EquipeVenda->OnClick = [this](core::TObject*) {
        Pesquisa(dbEquipeVenda, QStringLiteral(
            R"(SELECT /*PRG #5122*/ E.CODIGO_EQUIPE_VENDA "Código", E.DESCRICAO "Descrição"
  FROM NORIX_VEN.EQUIPE_VENDA E, NORIX_VEN.EQUIPE_VENDA_USUARIO U
 WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER ORDER BY E.DESCRICAO)"), 1, 2, 1);
    };
}

TF_DevolucaoDigitacaoPedido::~TF_DevolucaoDigitacaoPedido()
{
    // The callback captured this window. Left in the assistant, it would be called on a destroyed
    // object when the order rules next ask for the focus.
    assistente_.regrasPedido.focaEquipeVenda = nullptr;
    // A newer window may have taken the global pointer meanwhile, and its registration must
    // survive the end of this one.
    if (F_DevolucaoDigitacaoPedido == this)
        F_DevolucaoDigitacaoPedido = nullptr;
}

db::TField* TF_DevolucaoDigitacaoPedido::Campo(const char* nome) const
{
    return Pedido()->FieldByName(QLatin1String(nome));
}

bool TF_DevolucaoDigitacaoPedido::PedidoEmEdicao() const
{
    return Pedido()->State() == db::dsEdit || Pedido()->State() == db::dsInsert;
}

bool TF_DevolucaoDigitacaoPedido::PedidoDestaExecucao() const
{
    // The assistant numbers an order only when it inserts one; shown from the return details, an
    // existing order is only looked at.
    return assistente_.pedido != 0;
}

// Posts the header and writes it; the checks of the order record run on the post.
void TF_DevolucaoDigitacaoPedido::PostaPedido()
{
    // The order rules live in the assistant and work on copies of this window's settings, so the
    // copies are refreshed right before the post that runs them.
    AtualizaRegras();
    if (PedidoEmEdicao())
        Pedido()->Post();
    // Runs even if the record was not being edited, which also sends changes that were posted
    // earlier but not yet written. A check that aborts the post stops the method before this
    // point, so nothing is written.
    Pedido()->ApplyUpdates();
    Pedido()->CommitUpdates();
}

// Copies to the assistant what the record checks need from this window. Call it after changing the
// filter, the payment flag, the price table state or the permissions; PostaPedido does so before
// each post.
void TF_DevolucaoDigitacaoPedido::AtualizaRegras()
{
    auto& r = assistente_.regrasPedido;
    r.filtroDigitacao = vFiltro_digitacao_pedido;
    r.especiePagamentoCliente = especie_pagamento_cliente;
    // The enabled state of the search button stands for "the user may choose the table", so
    // HabilitaTabelaPreco affects the checks and not just the look of the window.
    r.tabelaPrecoHabilitada = B_TabelaPreco->Enabled();
    // Without an open query or a row for the user the permission counts as 0, the restrictive
    // value.
    r.visualizarPedidos = Q_VerificaPermissao->Active() && !Q_VerificaPermissao->IsEmpty()
                              ? Q_VerificaPermissao->FieldByName(QStringLiteral("VISUALIZAR_PEDIDOS"))->AsInteger()
                              : 0;
    r.focaEquipeVenda = [this] {
        if (dbEquipeVenda->CanFocus())
            dbEquipeVenda->SetFocus();
    };
}

// Keeps the box, its colour and its search button in the same state. AtualizaRegras reads the
// state from the button.
void TF_DevolucaoDigitacaoPedido::HabilitaTabelaPreco(bool habilita)
{
    DBEdit5->SetEnabled(habilita);
    DBEdit5->SetColor(habilita ? ui::clWindow : ui::clBtnFace);
    B_TabelaPreco->SetEnabled(habilita);
}

// Runs a search for a box and stores the chosen value in the field behind it. resultado is the
// number of the column whose value is taken, coluna the column searched by default and operador
// the default operator. A cancelled search leaves the order untouched.
void TF_DevolucaoDigitacaoPedido::Pesquisa(ui::TDBEdit* box, const QString& sql, int resultado, int coluna, int operador)
{
    if (box->CanFocus())
        box->SetFocus();
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, resultado, coluna, operador, pgWordSearch);
    if (Nulo(escolhido))
        return;
    // The order is put in edit mode only once something was chosen, so opening and cancelling a
    // search does not start a change.
    if (!PedidoEmEdicao())
        Pedido()->Edit();
    box->Field()->SetValue(escolhido);
    // The value was set by code rather than typed, so the exit check is called here to validate it
    // and fill the description. The check sees the new value, since the field was set just before.
    if (box->OnExit)
        box->OnExit(box);
}

void TF_DevolucaoDigitacaoPedido::FormCreate(core::TObject* Sender)
{
    // Set before the base handler runs, so the base already finds the first field in place.
    FirstTabField = DBEdit2;
    TF_DetailGrid2::FormCreate(Sender);
    // Stays false until B_GravaClick sets it, so a window left by another way creates no load
    // sheet.
    efetivado = false;
    Historico_Pedido = false;
}

void TF_DevolucaoDigitacaoPedido::AbreItens()
{
    AbreItens(Campo("SEQUENCIAL_PEDIDO")->AsFloat());
}

// Loads items and weight for the same key, so the totals in the footer match the grid. Closing
// drops the current row position and an unposted edit; a caller that needs the position must save
// the item key and locate it again, as Q_Item_PedidoAfterPost does.
void TF_DevolucaoDigitacaoPedido::AbreItens(double chave)
{
    Q_Item_Pedido->Close();
    Q_Item_Pedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(chave);
    Q_Item_Pedido->Open();
    Q_Peso->Close();
    Q_Peso->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(chave);
    Q_Peso->Open();
}

// Passes the order's own key to the pending-orders function along with client and company. Reads
// the client code from the record, so it has to run after DBEdit4Exit has stored the new one.
void TF_DevolucaoDigitacaoPedido::AbreCredito()
{
    Q_Credito_Cliente->Close();
    Q_Credito_Cliente->ParamByName(QStringLiteral("CLIENTE"))->SetAsFloat(Campo("CODIGO_CLIENTE")->AsFloat());
    Q_Credito_Cliente->ParamByName(QStringLiteral("PEDIDO"))->SetAsFloat(Campo("SEQUENCIAL_PEDIDO")->AsFloat());
    Q_Credito_Cliente->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(Campo("CODIGO_EMPRESA")->AsFloat());
    Q_Credito_Cliente->Open();
}

// Shows the discounts that the agent may grant and clears the others. With P = 1, C = 0 and E = 1
// for the agent and no special discount allowed for the client, the promotional box stays, the
// other two are hidden and their values become 0.
void TF_DevolucaoDigitacaoPedido::PreparaDescontos()
{
    const QVariantMap agente = Linha(QStringLiteral(
        "SELECT NVL(desconto_promocional, 0) P, NVL(desconto_concedido, 0) C, NVL(desconto_especial, 0) E "
        "  FROM norix_fin.representante WHERE codigo_representante = :agente"),
        {{"agente", Campo("CODIGO_REPRESENTANTE")->Value()}});
    // A missing client or a null flag reads as 0 and so denies the special discount. That discount
    // needs the consent of both agent and client, the other two just the agent's.
    const bool permiteEspecial = Valor(QStringLiteral(
        "SELECT permitir_desconto_especial FROM norix_fin.cliente WHERE codigo_cliente = :cliente"),
        {{"cliente", Campo("CODIGO_CLIENTE")->Value()}}).toInt() == 1;
    const bool promocional = agente.value(QStringLiteral("P")).toInt() == 1;
    const bool concedido = agente.value(QStringLiteral("C")).toInt() == 1;
    const bool especial = agente.value(QStringLiteral("E")).toInt() == 1 && permiteEspecial;
    // The tab disappears when no discount is allowed; a single allowed one is enough to show it.
    TabDescontos->SetTabVisible(promocional || concedido || especial);
    const auto campo = [&](ui::TDBEdit* box, const char* coluna, bool visivel) {
        box->SetVisible(visivel);
        // Only a discount that is there is cleared: a record merely looked at stays unchanged.
        if (!visivel && PedidoEmEdicao() && Campo(coluna)->AsFloat() != 0)
            Campo(coluna)->SetValue(0);
    };
    campo(DBEditDescontoPromocional, "DESCONTO_PROMOCIONAL", promocional);
    campo(DBEditDescontoFinanceiro, "DESCONTO_DUPLICATA", concedido);
    campo(DBEditDescontoEspecial, "DESCONTO_ESPECIAL", especial);
}

// Prepares the window for the current record, both on opening and again from B_NovoClick after a
// new order is inserted. The order of the steps matters: the filters are read first because panels
// and agent rules depend on them, and the read-only lock comes last because several steps in
// between enable controls.
void TF_DevolucaoDigitacaoPedido::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    // The caller made the window read-only (an order only looked at): what the show enables below
    // stays read-only too.
    const bool somenteLeitura = !B_Grava->Enabled() && !B_Novo->Enabled();
    const TContextoDevolucaoMercadoria& ctx = assistente_.Contexto();
    // Opened from the return title details there is no goods-return context: the order's company.
    const QVariant empresa = ctx.Empresa != 0 ? QVariant(ctx.Empresa) : Campo("CODIGO_EMPRESA")->Value();
    const QVariantMap parametros = Linha(QStringLiteral(
        "SELECT FILTRO_CATEGORIA_PEDIDO, FILTRO_DIGITACAO_PEDIDO FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"),
        {{"empresa", empresa}});
    // A company without a parameter row gives 0 and an empty filter, which shows the region panel,
    // as does any filter other than E.
    vFiltroCategoriaVenda = parametros.value(QStringLiteral("FILTRO_CATEGORIA_PEDIDO")).toInt();
    vFiltro_digitacao_pedido = parametros.value(QStringLiteral("FILTRO_DIGITACAO_PEDIDO")).toString();
    Panel_EquipeVenda->SetVisible(vFiltro_digitacao_pedido == QLatin1String("E"));
    Panel_RegiaoVenda->SetVisible(vFiltro_digitacao_pedido != QLatin1String("E"));
    tabela_preco_descentralizada = Valor(QStringLiteral(
        "SELECT tabela_preco_descentralizada FROM norix_ven.parametros WHERE codigo_empresa = :empresa"),
        {{"empresa", Campo("CODIGO_EMPRESA")->Value()}}).toInt();
    // The item limit checked in Q_Item_PedidoBeforePost. A value of 0 or less switches that check
    // off, which is also what a setting that does not convert to a number gives.
    LimiteItensPedido = U_NORIX::LeConfiguracao(QStringLiteral("LIMITE_ITENS_PEDIDO")).toInt();

    // Discounts are prepared for an order being edited; for one that is merely browsed the tab is
    // hidden, so nothing can be cleared in it.
    if (PedidoEmEdicao()) {
        CheckBox1->SetChecked(!Campo("DATA_ENTREGA")->IsNull());
        PreparaDescontos();
    } else {
        TabDescontos->SetTabVisible(false);
    }
    DBEditDataEntrega->SetEnabled(CheckBox1->Checked());
    DBEditDataEntrega->SetColor(CheckBox1->Checked() ? ui::clWindow : ui::clBtnFace);

    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    // Hidden before Q_Cliente is opened, because the AfterOpen handler of that query shows the
    // panel again when the client has sections. Hiding it afterwards would undo that.
    Panel_Secao->SetVisible(false);
    Q_Cliente->Close();
    Q_Cliente->ParamByName(QStringLiteral("CODIGO_ENTIDADE"))->SetAsFloat(Campo("CODIGO_ENTIDADE_CLIENTE")->AsFloat());
    Q_Cliente->Open();
    AbreCredito();
    AbreItens();
    Q_VerificaPermissao->Close();
    Q_VerificaPermissao->ParamByName(QStringLiteral("USERNAME"))->SetAsString(U_NORIX::UsuarioBanco());
    Q_VerificaPermissao->Open();

    HabilitaTabelaPreco(Q_Item_Pedido->IsEmpty());
    HabilitaTabelaPreco(Campo("TABELA_CLIENTE")->IsNull());

    const bool novo = Pedido()->State() == db::dsInsert;
    // The payment condition is open on a new order; on an existing one it takes a user whose
    // VISUALIZAR_PEDIDOS is exactly 1.
    const bool condicao = novo || (!Q_VerificaPermissao->IsEmpty()
                                   && Q_VerificaPermissao->FieldByName(QStringLiteral("VISUALIZAR_PEDIDOS"))->AsInteger() == 1);
    DBEdit6->SetEnabled(condicao);
    B_CondicaoPagamento->SetEnabled(condicao);

    PageControl1->SetActivePage(TabProdutos);
    b_devolucao->SetVisible(Historico_Pedido);
    b_devolucao->SetEnabled(Historico_Pedido);

    const bool criterio = Valor(QStringLiteral(
        "SELECT /*PRG# 271*/ habilita_criterio_faturamento FROM norix_ven.parametros WHERE codigo_empresa = :empresa"),
        {{"empresa", Campo("CODIGO_EMPRESA")->Value()}}).toInt() == 1;
    // Columns 7 to 9 are the billing unit, quantity and price. They appear only for a company that
    // works with billing criteria.
    for (int i = 7; i <= 9; ++i)
        DBGrid1->Columns()->Items(i)->SetVisible(criterio);

    // Finds out whether the connected user is an agent, by way of an employee and an agent sharing
    // the same entity. No row means an ordinary user.
    const QVariantMap conectado = Linha(QStringLiteral(
        R"(SELECT E.CODIGO_ENTIDADE, R.CODIGO_REPRESENTANTE, R.tipo_agente, E.fantasia
  FROM NORIX_FIN.REPRESENTANTE R, NORIX_VEN.ENTIDADE E, NORIX_RH.FUNCIONARIO F
 WHERE E.ID_ENTIDADE = R.ID_ENTIDADE AND F.ID_ENTIDADE = E.ID_ENTIDADE AND F.username = :usuario)"),
        {{"usuario", U_NORIX::UsuarioBanco()}});
    vRepresentanteDigitando = !conectado.isEmpty();
    // The SQL spells tipo_agente in lower case, but Oracle reports unquoted names in upper case,
    // hence the upper-case key.
    vTipoRepresentante = conectado.value(QStringLiteral("TIPO_AGENTE")).toString();
    if (vRepresentanteDigitando) {
        if (vFiltro_digitacao_pedido == QLatin1String("E")) {
            // A new order typed by an agent under the team filter starts with that agent filled
            // in: entity code, agent code and name together, so the three fields stay consistent.
            if (novo) {
                Campo("CODIGO_ENTIDADE_REPRESENTANTE")->SetValue(conectado.value(QStringLiteral("CODIGO_ENTIDADE")));
                Campo("CODIGO_REPRESENTANTE")->SetValue(conectado.value(QStringLiteral("CODIGO_REPRESENTANTE")));
                Campo("NOME_FANTASIA_REPRESENTANTE")->SetValue(conectado.value(QStringLiteral("FANTASIA")));
            }
            // Agents of type S or G may type the order for someone else; for other types the box
            // and its search are locked on the agent shown.
            const bool livre = vTipoRepresentante == QLatin1String("S") || vTipoRepresentante == QLatin1String("G");
            DBEdit1->SetReadOnly(!livre);
            DBEdit1->SetColor(livre ? ui::clWindow : ui::clBtnFace);
            b_representante->SetEnabled(livre);
        }
    } else {
        // For a user who is not an agent, a new order starts without one. All three agent fields
        // are cleared, as a leftover code would be used by the client checks while the box looks
        // empty.
        if (novo)
            for (const char* c : {"CODIGO_ENTIDADE_REPRESENTANTE", "CODIGO_REPRESENTANTE", "NOME_FANTASIA_REPRESENTANTE"})
                Campo(c)->Clear();
        DBEdit1->SetReadOnly(false);
        DBEdit1->SetColor(ui::clWindow);
        b_representante->SetEnabled(true);
    }
    // Settings, permissions and the price table state are final by now, so this is the copy the
    // order rules should work with.
    AtualizaRegras();
    // Repeats the lock asked for by the caller, since the steps above may have enabled boxes and
    // buttons again. The exit button is released last.
    if (somenteLeitura) {
        U_NORIX::HabilitaControles(*this, false);
        B_Sair->SetEnabled(true);
    }
}

// --- header exit checks

void TF_DevolucaoDigitacaoPedido::DBEdit2Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao())
        return;
    // An unknown company is not refused here; its name just becomes empty.
    Campo("RAZAO_SOCIAL")->SetValue(Valor(QStringLiteral(
        "SELECT Razao_Social FROM NORIX_FIS.Empresa WHERE CODIGO_EMPRESA = :empresa"),
        {{"empresa", Campo("CODIGO_EMPRESA")->Value()}}));
}

// Checks the region against the user's rights. A user with a non-zero VISUALIZAR_PEDIDOS may use
// any region; others need a row in REGIAO_USUARIO. With full rights an unknown region simply
// leaves the name blank, whereas without them it keeps the focus in the box.
void TF_DevolucaoDigitacaoPedido::DBEdit7Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao())
        return;
    const double regiao = Campo("SEQUENCIAL_REGIAO_VENDA")->AsFloat();
    if (regiao == 0) {
        Campo("REGIAO_VENDA")->Clear();
        return;
    }
    const bool todas = !Q_VerificaPermissao->IsEmpty()
                       && Q_VerificaPermissao->FieldByName(QStringLiteral("VISUALIZAR_PEDIDOS"))->AsInteger() != 0;
    const QVariant nome = Valor(
        todas ? QStringLiteral("SELECT NOME FROM NORIX_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :regiao")
              : QStringLiteral("SELECT V.NOME FROM NORIX_FIN.REGIAO_VENDA V, NORIX_FIN.REGIAO_USUARIO U "
                               " WHERE V.SEQUENCIAL_REGIAO_VENDA = :regiao AND U.SEQUENCIAL_REGIAO_VENDA = "
                               "V.SEQUENCIAL_REGIAO_VENDA AND U.USERNAME = USER"),
        {{"regiao", regiao}});
    Campo("REGIAO_VENDA")->SetValue(nome);
    if (!todas && Nulo(nome))
        core::Abort();   // not one of the user's regions: the focus stays, without a message
}

// The client: its entity code is resolved to the client code before any check uses it.
void TF_DevolucaoDigitacaoPedido::DBEdit4Exit(core::TObject* Sender)
{
    // Leaving the box without having changed the order skips all the checks, so tabbing through an
    // untouched order asks no questions and runs no queries.
    if (!PedidoEmEdicao() || Campo("CODIGO_ENTIDADE_CLIENTE")->IsNull() || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    // Opening this query also runs its AfterOpen handler, which decides on the section panel and,
    // for a new order, on the price table box.
    Q_Cliente->Close();
    Q_Cliente->ParamByName(QStringLiteral("CODIGO_ENTIDADE"))->SetAsFloat(Campo("CODIGO_ENTIDADE_CLIENTE")->AsFloat());
    Q_Cliente->Open();
    const QVariant cliente = Q_Cliente->IsEmpty() ? QVariant() : Q_Cliente->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value();
    if (Nulo(cliente))
        Recusa(QStringLiteral("Cliente inexistente!"), ui::mtError);
    // A second order for the same client on the same day is allowed once the user confirms it. The
    // order's own key is excluded, so editing an existing order does not report itself.
    if (Existe(QStringLiteral("SELECT 1 FROM NORIX_VEN.PEDIDO WHERE CODIGO_CLIENTE = :cliente "
                              "   AND TRUNC(DATA_EMISSAO) = TRUNC(SYSDATE) AND SEQUENCIAL_PEDIDO <> :pedido"),
               {{"cliente", cliente}, {"pedido", Campo("SEQUENCIAL_PEDIDO")->Value()}})
        && ui::MessageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        core::Abort();
    if (ClienteBloqueado(cliente))
        Recusa(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"), ui::mtError);
    // Without an agent there is nothing to compare, and the client is accepted. With one, the
    // client must be linked to that agent.
    const QVariant agente = Campo("CODIGO_REPRESENTANTE")->Value();
    if (!Nulo(agente) && !ClienteDoRepresentante(cliente, agente))
        Recusa(QStringLiteral("Esse Cliente não é desse Representante!"), ui::mtError);
    // The client code is stored after the last check that can refuse, so a refused client leaves
    // the previous code in the record. PreparaDescontos and AbreCredito below read the new code
    // from there.
    Campo("CODIGO_CLIENTE")->SetValue(cliente);
    const QVariantMap dados = Linha(QStringLiteral(
        "SELECT E.FANTASIA, C.SEQUENCIAL_SITUACAO_CLIENTE, C.SEQUENCIAL_TABELA_PRECO FROM NORIX_VEN.ENTIDADE E, "
        "       NORIX_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :cliente AND E.ID_ENTIDADE = C.ID_ENTIDADE"),
        {{"cliente", cliente}});
    Campo("NOME_FANTASIA_CLIENTE")->SetValue(dados.value(QStringLiteral("FANTASIA")));
    Campo("SEQUENCIAL_SITUACAO_CLIENTE")->SetValue(dados.value(QStringLiteral("SEQUENCIAL_SITUACAO_CLIENTE")));
    Campo("TABELA_CLIENTE")->SetValue(dados.value(QStringLiteral("SEQUENCIAL_TABELA_PRECO")));
    PreparaDescontos();
    AbreCredito();

    const bool temSecao = Q_Cliente->FieldByName(QStringLiteral("TEM_SECAO"))->AsFloat() > 0;
    // The client's own price table is proposed only where no table was chosen yet and the client
    // has no sections, because a section brings its own table. Cancelled tables are ignored.
    if (!temSecao && Campo("NUMERO_TABELA")->AsFloat() == 0) {
        const QVariantMap propria = Linha(QStringLiteral(
            "SELECT T.NUMERO_TABELA, T.DESCRICAO FROM NORIX_FIN.CLIENTE C, NORIX_VEN.TABELA_PRECO T "
            " WHERE C.CODIGO_CLIENTE = :cliente AND T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO "
            "   AND NVL(T.CANCELADO, 0) = 0"),
            {{"cliente", cliente}});
        if (!propria.isEmpty()) {
            Campo("NUMERO_TABELA")->SetValue(propria.value(QStringLiteral("NUMERO_TABELA")));
            Campo("DESCRICAO_TABELA_PRECO")->SetValue(propria.value(QStringLiteral("DESCRICAO")));
        }
        // A client with a table of its own is held to it: the box is locked. Without one the user
        // chooses.
        HabilitaTabelaPreco(propria.isEmpty());
    }
    if (Campo("CODIGO_CONDICAO_PAGAMENTO")->IsNull()) {
        auto condicoes = AbreConsulta(QStringLiteral(
            "SELECT CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO FROM NORIX_VEN.CONDICAO_PAGAMENTO CP, "
            "       NORIX_FIN.CONDICAO_SITUACAO S, NORIX_FIN.CLIENTE C "
            " WHERE S.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO "
            "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE AND C.CODIGO_CLIENTE = :cliente"),
            {{"cliente", cliente}});
        // Filled in only if there is exactly one allowed condition. With two or more the user has
        // to decide, and with none the field stays empty.
        if (condicoes->RecordCount() == 1) {
            Campo("CODIGO_CONDICAO_PAGAMENTO")->SetValue(condicoes->Fields(0)->Value());
            Campo("DESCRICAO_CONDICAO_PAGAMENTO")->SetValue(condicoes->Fields(1)->Value());
        }
    }
    if (Campo("ID_ESPECIE_COBRANCA")->IsNull()) {
        auto especies = AbreConsulta(QStringLiteral(
            "SELECT X.ID_ESPECIE_COBRANCA, E.DESCRICAO, NVL(X.PADRAO, 0) PADRAO FROM NORIX_FIN.ESPECIE_COBRANCA_CLIENTE X, "
            "       NORIX_FIN.ESPECIE_COBRANCA E WHERE X.CODIGO_CLIENTE = :cliente "
            "   AND E.ID_ESPECIE_COBRANCA = X.ID_ESPECIE_COBRANCA AND NVL(X.PADRAO, 0) = 1"),
            {{"cliente", cliente}});
        // Records whether this client has kinds of payment of its own. If so, search and check use
        // the client's list, otherwise the agent's. The flag is worked out while the order has no
        // kind of payment yet.
        especie_pagamento_cliente = Existe(QStringLiteral(
            "SELECT 1 FROM NORIX_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :cliente"), {{"cliente", cliente}})
                                        ? 1
                                        : 0;
        // Takes the client's default kind when exactly one row is marked as default; two defaults
        // count as no decision.
        if (especie_pagamento_cliente == 1 && especies->RecordCount() == 1) {
            Campo("ID_ESPECIE_COBRANCA")->SetValue(especies->Fields(0)->Value());
            Campo("DESCRICAO_ESPECIE_COBRANCA")->SetValue(especies->Fields(1)->Value());
        }
    }
    // The client may have changed both the payment flag and the price table state, and the order
    // rules need the new values.
    AtualizaRegras();
}

// The agent: its entity code is resolved to the agent code.
void TF_DevolucaoDigitacaoPedido::DBEdit1Exit(core::TObject* Sender)
{
    // Skipped for an agent code of 0 or null and for an unchanged order, so an empty agent is not
    // reported here.
    if (!PedidoEmEdicao() || Campo("CODIGO_ENTIDADE_REPRESENTANTE")->AsFloat() == 0 || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    const QVariant entidade = Campo("CODIGO_ENTIDADE_REPRESENTANTE")->Value();
    QVariantMap agente;
    // Under the team filter the agent must share a sales team with the Oracle user. DISTINCT folds
    // an agent who is in several of the user's teams into one row. If the order has a team, say
    // 12, the agent must be in team 12; a blank or "0" team accepts them all.
    if (vFiltro_digitacao_pedido == QLatin1String("E")) {
        // By sales team: only an agent of the user's teams (of the order's team, when one is set).
        agente = Linha(QStringLiteral(
            R"(SELECT DISTINCT R.CODIGO_REPRESENTANTE, E.FANTASIA, R.VENDA_PADRAO
  FROM NORIX_FIN.REPRESENTANTE R, NORIX_VEN.ENTIDADE E, NORIX_VEN.EQUIPE_VENDA_REPRESENTANTE ER,
       NORIX_VEN.EQUIPE_VENDA EQ, NORIX_VEN.EQUIPE_VENDA_USUARIO U
 WHERE E.CODIGO_ENTIDADE = :entidade AND R.ID_ENTIDADE = E.ID_ENTIDADE
   AND ER.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND EQ.ID_EQUIPE_VENDA = ER.ID_EQUIPE_VENDA
   AND U.ID_EQUIPE_VENDA = EQ.ID_EQUIPE_VENDA AND U.USERNAME = USER
   AND (NVL(:equipe, '0') = '0' OR EQ.CODIGO_EQUIPE_VENDA = :equipe))"),
            {{"entidade", entidade}, {"equipe", Campo("CODIGO_EQUIPE_VENDA")->AsString().trimmed()}});
        if (agente.isEmpty()) {
            ui::MessageDlg(QStringLiteral("Este representante não existe ou não está relacionado\rcom a Equipe de Venda "
                                          "informada !"),
                           ui::mtWarning, {ui::mbOK});
            // An agent typing the order is not sent back to the box; the agent is not taken either way.
            if (vRepresentanteDigitando)
                return;
            core::Abort();
        }
    } else {
        agente = Linha(QStringLiteral(
            "SELECT R.CODIGO_REPRESENTANTE, E.FANTASIA, R.VENDA_PADRAO FROM NORIX_FIN.REPRESENTANTE R, NORIX_VEN.ENTIDADE E "
            " WHERE E.CODIGO_ENTIDADE = :entidade AND R.ID_ENTIDADE = E.ID_ENTIDADE"),
            {{"entidade", entidade}});
        if (agente.isEmpty())
            Recusa(QStringLiteral("Este não é um agente válido! "), ui::mtInformation);
    }
    // Reached only with an agent found, so code and name are replaced together and a refused entry
    // leaves the earlier agent code in place.
    Campo("CODIGO_REPRESENTANTE")->SetValue(agente.value(QStringLiteral("CODIGO_REPRESENTANTE")));
    Campo("NOME_FANTASIA_REPRESENTANTE")->SetValue(agente.value(QStringLiteral("FANTASIA")));
    // The order form follows the agent's default sale form and so overwrites the one in the record
    // when the agent is changed.
    Campo("FORMA_PEDIDO")->SetValue(agente.value(QStringLiteral("VENDA_PADRAO")));
    PreparaDescontos();
}

void TF_DevolucaoDigitacaoPedido::DBEdit3Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao() || Campo("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat() == 0 || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    // An empty list means that the company's filter value has no category rule. It is refused at
    // this point because the IN () it would produce is not valid SQL.
    const QString lista = CategoriasPermitidas(vFiltroCategoriaVenda);
    if (lista.isEmpty())
        Recusa(QStringLiteral("Filtro de categoria de pedido %1 inválido nos parâmetros da empresa!").arg(vFiltroCategoriaVenda),
               ui::mtError);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Categoria"), QStringLiteral(
        "SELECT C.DESCRICAO FROM NORIX_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :categoria "
        "   AND C.SEQUENCIAL_CATEGORIA_PEDIDO IN (") + lista + QStringLiteral(")")));
    q->ParamByName(QStringLiteral("categoria"))->SetAsFloat(Campo("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat());
    // The list may contain agent and client parameters, so they are bound before opening. The
    // category code itself is a parameter of the query and was bound just above.
    LigaCategorias(*q, Campo("CODIGO_REPRESENTANTE")->Value(), Campo("CODIGO_CLIENTE")->Value());
    q->Open();
    if (q->IsEmpty())
        Recusa(QStringLiteral("Essa Categoria não pertence a este Cliente ou Representante!"), ui::mtWarning);
    Campo("DESCRICAO_CATEGORIA")->SetValue(q->Fields(0)->Value());
}

// Accepts a price table if it is linked to the order's agent and, with decentralised tables,
// belongs to the order's company. The setting goes in as exactly 0 or 1: with 0 the company
// condition is met by every table, with 1 the company must match.
void TF_DevolucaoDigitacaoPedido::DBEdit5Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao() || Campo("NUMERO_TABELA")->AsFloat() == 0 || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    const QVariantMap tabela = Linha(QStringLiteral(
        "SELECT T.DESCRICAO FROM NORIX_VEN.TABELA_PRECO T, NORIX_VEN.TABELA_PRECO_REPRESENTANTE R "
        " WHERE T.NUMERO_TABELA = :numero AND R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO "
        "   AND R.CODIGO_REPRESENTANTE = :agente AND (:descentralizada = 0 OR T.CODIGO_EMPRESA = :empresa)"),
        {{"numero", Campo("NUMERO_TABELA")->Value()}, {"agente", Campo("CODIGO_REPRESENTANTE")->AsFloat()},
         {"descentralizada", tabela_preco_descentralizada == 1 ? 1 : 0}, {"empresa", Campo("CODIGO_EMPRESA")->Value()}});
    if (tabela.isEmpty())
        Recusa(QStringLiteral("Essa Tabela de Preço não pertence a este Representante!"), ui::mtError);
    Campo("DESCRICAO_TABELA_PRECO")->SetValue(tabela.value(QStringLiteral("DESCRICAO")));
}

// Checks that the condition is open to the client's situation. Unlike its neighbours it does not
// ask whether the order was changed, so the check runs on each exit while the order is being
// edited.
void TF_DevolucaoDigitacaoPedido::DBEdit6Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao() || Campo("CODIGO_CONDICAO_PAGAMENTO")->AsFloat() == 0)
        return;
    const QVariantMap condicao = Linha(QStringLiteral(
        "SELECT CP.DESCRICAO FROM NORIX_VEN.CONDICAO_PAGAMENTO CP, NORIX_FIN.CONDICAO_SITUACAO S, NORIX_FIN.CLIENTE C "
        " WHERE CP.CODIGO_CONDICAO_PAGAMENTO = :codigo "
        "   AND S.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO "
        "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE AND C.CODIGO_CLIENTE = :cliente"),
        {{"codigo", Campo("CODIGO_CONDICAO_PAGAMENTO")->Value()}, {"cliente", Campo("CODIGO_CLIENTE")->AsFloat()}});
    if (condicao.isEmpty())
        Recusa(QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"), ui::mtError);
    Campo("DESCRICAO_CONDICAO_PAGAMENTO")->SetValue(condicao.value(QStringLiteral("DESCRICAO")));
}

void TF_DevolucaoDigitacaoPedido::DBEdit11Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao() || Campo("ID_ESPECIE_COBRANCA")->AsFloat() == 0 || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    const QVariant especie = Campo("ID_ESPECIE_COBRANCA")->Value();
    // Authorisation is looked up on the client's or the agent's list according to the flag set in
    // DBEdit4Exit, and the refusal names the list that was used.
    if (!EspecieAutorizada(especie_pagamento_cliente == 1, Campo("CODIGO_CLIENTE")->Value(),
                           Campo("CODIGO_REPRESENTANTE")->Value(), especie))
        Recusa(especie_pagamento_cliente == 1 ? QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!")
                                              : QStringLiteral("Essa Espécie de Pagamento não é desse Representante!"),
               ui::mtError);
    Campo("DESCRICAO_ESPECIE_COBRANCA")->SetValue(Valor(QStringLiteral(
        "SELECT DESCRICAO FROM NORIX_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :especie"), {{"especie", especie}}));
}

// Choosing a section also chooses the price table, replacing the one in the order. The joins need
// both a link between section and client and a table on that link; if either is absent the method
// returns without a message and changes nothing.
void TF_DevolucaoDigitacaoPedido::DBEdit9Exit(core::TObject* Sender)
{
    if (!PedidoEmEdicao() || Campo("ID_SECAO_COMERCIAL")->IsNull() || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    const QVariantMap secao = Linha(QStringLiteral(
        "SELECT S.descricao, T.numero_tabela, T.descricao descricao_tabela_preco "
        "  FROM NORIX_VEN.SECAO_COMERCIAL S, norix_ven.secao_comercial_cliente C, NORIX_VEN.TABELA_PRECO T "
        " WHERE C.ID_SECAO_COMERCIAL = :secao AND C.CODIGO_CLIENTE = :cliente "
        "   AND S.ID_SECAO_COMERCIAL = C.ID_SECAO_COMERCIAL AND T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO"),
        {{"secao", Campo("ID_SECAO_COMERCIAL")->Value()}, {"cliente", Campo("CODIGO_CLIENTE")->AsFloat()}});
    if (secao.isEmpty())
        return;
    Campo("DESCRICAO_SECAO_COMERCIAL")->SetValue(secao.value(QStringLiteral("DESCRICAO")));
    Campo("NUMERO_TABELA")->SetValue(secao.value(QStringLiteral("NUMERO_TABELA")));
    Campo("DESCRICAO_TABELA_PRECO")->SetValue(secao.value(QStringLiteral("DESCRICAO_TABELA_PRECO")));
}

void TF_DevolucaoDigitacaoPedido::dbEquipeVendaExit(core::TObject* Sender)
{
    if (!PedidoEmEdicao() || Campo("CODIGO_EQUIPE_VENDA")->IsNull() || !U_NORIX::DataSetAlterado(Pedido()))
        return;
    const QVariantMap equipe = Linha(QStringLiteral(
        "SELECT E.ID_EQUIPE_VENDA, E.DESCRICAO FROM NORIX_VEN.EQUIPE_VENDA E, NORIX_VEN.EQUIPE_VENDA_USUARIO U "
        " WHERE E.CODIGO_EQUIPE_VENDA = :codigo AND U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER"),
        {{"codigo", Campo("CODIGO_EQUIPE_VENDA")->AsString()}});
    // A team that is unknown or not the user's gives an empty result, so the description and the
    // internal id are both emptied. A stale id therefore does not stay beside the new code.
    Campo("DESCRICAO_EQUIPE_VENDA")->SetValue(equipe.value(QStringLiteral("DESCRICAO")));
    Campo("ID_EQUIPE_VENDA")->SetValue(equipe.value(QStringLiteral("ID_EQUIPE_VENDA")));
}

void TF_DevolucaoDigitacaoPedido::CheckBox1Click(core::TObject* Sender)
{
    const bool marcado = CheckBox1->Checked();
    DBEditDataEntrega->SetEnabled(marcado);
    DBEditDataEntrega->SetColor(marcado ? ui::clWindow : ui::clBtnFace);
    if (marcado) {
        if (DBEditDataEntrega->CanFocus())
            DBEditDataEntrega->SetFocus();
        return;
    }
    // Unticking removes the delivery date from an order in edit; the empty date is what leaves the
    // box unticked the next time the window is shown.
    if (PedidoEmEdicao())
        Campo("DATA_ENTREGA")->Clear();
    // The focus goes on to the agent on a new order and to the category on an existing one.
    ui::TDBEdit* proximo = Pedido()->State() == db::dsInsert ? DBEdit1 : DBEdit3;
    if (proximo->CanFocus())
        proximo->SetFocus();
}

// --- buttons

void TF_DevolucaoDigitacaoPedido::B_NovoClick(core::TObject* Sender)
{
    // Put in edit mode so that PostaPedido really posts the record and its checks run, even if the
    // user changed nothing.
    if (!PedidoEmEdicao())
        Pedido()->Edit();
    PostaPedido();
    Pedido()->Insert();
    // The new record needs the same preparation as on opening: defaults for the agent, panels,
    // credit, and an empty item list. The add button is then released again, since an earlier use
    // has switched it off.
    FormShow(Sender);
    b_adiciona->SetEnabled(true);
}

void TF_DevolucaoDigitacaoPedido::B_GravaClick(core::TObject* Sender)
{
    ExecutaOnExit();
    // Tells FormClose that the user saved on purpose, so that it creates the load sheet. Anything
    // that aborts in ExecutaOnExit ends the method before this line.
    efetivado = true;
    if (!PedidoEmEdicao())
        Pedido()->Edit();
    PostaPedido();
    Close();
}

// Writes the header, links the order to the return and copies the returned products from the work
// table into the order's items. The header goes first because the link and the items refer to its
// key. A product already in the order is not added again, so the method can be repeated after an
// item was deleted.
void TF_DevolucaoDigitacaoPedido::b_adicionaClick(core::TObject* Sender)
{
    // The Enter key of the payment box and the shortcut path reach this method too, so the state
    // of the button is tested here and not left to the click alone.
    if (!b_adiciona->Enabled() || !b_adiciona->Visible())
        return;
    const TContextoDevolucaoMercadoria& ctx = assistente_.Contexto();
    if (PedidoEmEdicao()) {
        PostaPedido();
        core::Owned<db::TQuery> liga(CriaQuery(nullptr, QStringLiteral("Q_Refaturado"), QStringLiteral(
            "insert into norix_ven.devolucao_pedido_refaturado (id_devolucao_pedido_refaturado, id_devolucao_pedido, "
            "sequencial_pedido) values (norix_ven.sq_devolucao_pedido_refaturado.NEXTVAL, :id_devolucao_pedido, "
            ":sequencial_pedido)")));
        liga->ParamByName(QStringLiteral("id_devolucao_pedido"))->SetAsFloat(ctx.IdDevolucaoPedido);
        liga->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(Campo("SEQUENCIAL_PEDIDO")->AsFloat());
        liga->ExecSQL();
        // Posting left the record browsing, so it is opened for editing again and the user can go
        // on with the header.
        Pedido()->Edit();
    }
    const double pedido = Campo("SEQUENCIAL_PEDIDO")->AsFloat();
    auto trabalho = AbreConsulta(QStringLiteral(
        R"(SELECT SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_CAIXAS, TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO,
       VALOR_UNITARIO_TABELA, UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO
  FROM NORIX_VEN.TEMP_ITEM_PEDIDO)"), {});
    core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("Q_InsereItem"), QStringLiteral(
        R"(insert into norix_ven.item_pedido (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,
  VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, permite_carregar_producao_dia, expedido,
  UNIDADE_MEDIDA_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_TABELA)
values (:SEQUENCIAL_ITEM_PEDIDO, :SEQUENCIAL_PEDIDO, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :VALOR_UNITARIO,
  :TIPO_UNIDADE_MEDIDA, 'B', :permite_carregar_producao_dia, 1, :UNIDADE_MEDIDA_FATURAMENTO,
  :VALOR_UNITARIO_FATURAMENTO, :QUANTIDADE_FATURAMENTO, :VALOR_UNITARIO_TABELA))")));
    for (; !trabalho->Eof(); trabalho->Next()) {
        const auto w = [&](const char* c) { return trabalho->FieldByName(QLatin1String(c))->Value(); };
        const QVariant produto = w("SEQUENCIAL_PRODUTO");
        const QVariant permite = Valor(QStringLiteral(
            "SELECT permite_carregar_producao_dia FROM norix_ven.produto WHERE sequencial_produto = :produto"),
            {{"produto", produto}});
        // One item per product: with product 10 in the order and 10 and 11 in the work table, just
        // 11 is inserted.
        if (Existe(QStringLiteral("SELECT 1 FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = :produto "
                                  "   AND SEQUENCIAL_PEDIDO = :pedido"),
                   {{"produto", produto}, {"pedido", pedido}}))
            continue;
        const auto liga = [&](const char* p, const QVariant& v) {
            db::TParam* param = insere->ParamByName(QLatin1String(p));
            // A null needs a data type to be bound. Parameters whose type is still unknown are
            // declared as numbers, which suits the columns passed through this helper.
            if (Nulo(v)) {
                if (param->DataType == db::ftUnknown)
                    param->DataType = db::ftFloat;
                param->Clear();
            } else {
                param->SetValue(v);
            }
        };
        // Decides which quantity counts. A work row with QUANTIDADE 50 and QUANTIDADE_CAIXAS 5
        // gives an item of 5 when its unit is U, and of 50 otherwise.
        const bool unidades = w("TIPO_UNIDADE_MEDIDA").toString() == QLatin1String("U");
        liga("SEQUENCIAL_ITEM_PEDIDO", U_NORIX::ProximaSequencia(QStringLiteral("NORIX_VEN.SQ_ITEM_PEDIDO")));
        liga("SEQUENCIAL_PEDIDO", pedido);
        liga("SEQUENCIAL_PRODUTO", produto);
        liga("QUANTIDADE", unidades ? w("QUANTIDADE_CAIXAS") : w("QUANTIDADE"));
        // Without a billing unit the price starts at 0 and the user has to type it; FormClose asks
        // about items still at 0 before it lets the window go.
        liga("VALOR_UNITARIO", Nulo(w("UNIDADE_MEDIDA_FATURAMENTO")) ? QVariant(0.0) : w("VALOR_UNITARIO"));
        // The text columns are bound directly, because the helper would declare an untyped null as
        // a number.
        insere->ParamByName(QStringLiteral("TIPO_UNIDADE_MEDIDA"))->SetAsString(w("TIPO_UNIDADE_MEDIDA").toString());
        liga("permite_carregar_producao_dia", permite);
        insere->ParamByName(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO"))->SetAsString(w("UNIDADE_MEDIDA_FATURAMENTO").toString());
        liga("VALOR_UNITARIO_FATURAMENTO", w("VALOR_UNITARIO_FATURAMENTO"));
        liga("QUANTIDADE_FATURAMENTO", w("QUANTIDADE_FATURAMENTO"));
        // The original table price is carried over for a rebilling alone. Q_Item_PedidoBeforePost
        // keeps it unchanged for that type and works out a new one for the others.
        liga("VALOR_UNITARIO_TABELA", ctx.Tipo == tdRefaturamento ? w("VALOR_UNITARIO_TABELA") : QVariant());
        insere->ExecSQL();
    }
    AbreItens();
    if (!Q_Item_Pedido->IsEmpty())
        Q_Item_Pedido->Edit();
    // Column 3 is the quantity, the first value the user is expected to adjust.
    DBGrid1->SetSelectedIndex(3);
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
    // Switched off once the products are in; deleting an item or starting a new order switches it
    // on again.
    b_adiciona->SetEnabled(false);
    b_Composicao->SetEnabled(true);
}

// Replaces the current item by the components of its product. The composition is read before
// anything is deleted, so a product without components keeps its item. The components enter with
// quantity and price 0, to be filled in by the user.
void TF_DevolucaoDigitacaoPedido::b_ComposicaoClick(core::TObject* Sender)
{
    if (Q_Item_Pedido->IsEmpty() || Q_Item_Pedido->State() == db::dsInsert)
        return;
    if (PedidoEmEdicao()) {
        PostaPedido();
        Pedido()->Edit();
    }
    // The grid usually holds the row in edit mode. The edit is dropped, because the row is about
    // to be deleted and posting it would run the price checks for nothing.
    if (Q_Item_Pedido->State() == db::dsEdit)
        Q_Item_Pedido->Cancel();
    const QVariant produto = Q_Item_Pedido->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->Value();
    Q_Composicao->Close();
    Q_Composicao->ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->SetValue(produto);
    Q_Composicao->Open();
    if (Q_Composicao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Este produto não possui composição!"), ui::mtInformation, {ui::mbOK});
        return;
    }
    // The unit of the returned product this item came from.
    const QVariant unidade = Valor(QStringLiteral(
        "SELECT TIPO_UNIDADE_MEDIDA FROM NORIX_VEN.TEMP_ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = :produto"),
        {{"produto", produto}});
    // Deletes the current item and reloads the list, which moves the current row. The product key
    // and unit were copied beforehand for that reason, and the components come from a query of
    // their own.
    SpeedButton4Click(Sender);
    const double pedido = Campo("SEQUENCIAL_PEDIDO")->AsFloat();
    for (Q_Composicao->First(); !Q_Composicao->Eof(); Q_Composicao->Next()) {
        const QVariant filho = Q_Composicao->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO_FILHO"))->Value();
        core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("Q_InsereComponente"), QStringLiteral(
            R"(insert into NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,
  VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA)
select NORIX_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :pedido, :produto, 0, 0, :unidade, 'B', PERMITE_CARREGAR_PRODUCAO_DIA
  from NORIX_VEN.PRODUTO where SEQUENCIAL_PRODUTO = :produto)")));
        insere->ParamByName(QStringLiteral("pedido"))->SetAsFloat(pedido);
        insere->ParamByName(QStringLiteral("produto"))->SetValue(filho);
        // Components take over the unit of the product they replace. If that product has no work
        // row or no unit, they count as units.
        insere->ParamByName(QStringLiteral("unidade"))->SetAsString(Nulo(unidade) ? QStringLiteral("U") : unidade.toString());
        insere->ExecSQL();
    }
    AbreItens();
    if (!Q_Item_Pedido->IsEmpty())
        Q_Item_Pedido->Edit();
    DBGrid1->SetSelectedIndex(3);
}

// The deletion of an item is written at once.
void TF_DevolucaoDigitacaoPedido::SpeedButton4Click(core::TObject* Sender)
{
    if (!Q_Item_Pedido->Active() || Q_Item_Pedido->IsEmpty())
        return;
    if (Q_Item_Pedido->State() == db::dsEdit)
        Q_Item_Pedido->Cancel();
    // The delete goes to the cache first; the next two calls write it and clear the cache. Without
    // them AbreItens would read the row back from the database.
    Q_Item_Pedido->Delete();
    Q_Item_Pedido->ApplyUpdates();
    Q_Item_Pedido->CommitUpdates();
    // Makes the add button usable again, so a product deleted by mistake can be fetched from the
    // work table once more.
    b_adiciona->SetEnabled(true);
    AbreItens();
}

// The unit column is read-only in the grid, and keys set it instead. G, K and P give KG; N and U
// give UN; other keys leave the unit alone. The field holds the displayed form here, which
// BeforePost turns into P or U.
void TF_DevolucaoDigitacaoPedido::DBGrid1KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    ui::Application->ProcessMessages();
    ui::TColumn* coluna = DBGrid1->SelectedField();
    if (!coluna || coluna->FieldName() != QLatin1String("TIPO_UNIDADE_MEDIDA") || Q_Item_Pedido->State() != db::dsEdit)
        return;
    const QChar letra = QChar(Key).toUpper();
    db::TField* unidade = Q_Item_Pedido->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA"));
    if (letra == QLatin1Char('G') || letra == QLatin1Char('K') || letra == QLatin1Char('P'))
        unidade->SetValue(QStringLiteral("KG"));
    else if (letra == QLatin1Char('N') || letra == QLatin1Char('U'))
        unidade->SetValue(QStringLiteral("UN"));
}

// Checks and completes an item before it is stored: unit code, item limit, membership of the price
// table, minimum price, then the table price to record. An abort in one of the steps refuses the
// row. The steps build on each other, since the weight needs the stored unit code and the last
// step reuses the minimum price found earlier.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoBeforePost(db::TDataSet& d)
{
    const auto f = [&d](const char* c) { return d.FieldByName(QLatin1String(c)); };
    // 1.
    db::TField* unidade = f("TIPO_UNIDADE_MEDIDA");
    if (unidade->AsString() == QLatin1String("KG"))
        unidade->SetValue(QStringLiteral("P"));
    else if (unidade->AsString() == QLatin1String("UN"))
        unidade->SetValue(QStringLiteral("U"));
    const auto restauraUnidade = [&] {
        // A refused row keeps what the user sees.
        if (unidade->AsString() == QLatin1String("P"))
            unidade->SetValue(QStringLiteral("KG"));
        else if (unidade->AsString() == QLatin1String("U"))
            unidade->SetValue(QStringLiteral("UN"));
    };
    try {
        const double pedido = Campo("SEQUENCIAL_PEDIDO")->AsFloat();
        // 2. An order at or past the limit takes no item edit.
        const double itens = Valor(QStringLiteral(
            "SELECT /*PRG#4189*/ count(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido"),
            {{"pedido", pedido}}).toDouble();
        // With a limit of 20, an order holding 20 items refuses the edit and one holding 19
        // accepts it.
        if (LimiteItensPedido > 0 && itens >= LimiteItensPedido)
            Recusa(QStringLiteral("Quantidade de itens maior que a quantidade permitida."), ui::mtWarning);
        // 3.
        const QVariant produto = f("SEQUENCIAL_PRODUTO")->Value();
        // The item must be priced in the order's own table. The key comes from the order record
        // and not from the table number shown in the header.
        const QVariant tabela = Campo("SEQUENCIAL_TABELA_PRECO")->Value();
        if (!Existe(QStringLiteral("SELECT 1 FROM norix_ven.item_preco WHERE sequencial_produto = :produto "
                                   "   AND sequencial_tabela_preco = :tabela"),
                    {{"produto", produto}, {"tabela", tabela}}))
            Recusa(QStringLiteral("Este produto não pertence à esta tabela! "), ui::mtError);
        // 4.
        const QVariant tabelaAntes = f("VALOR_UNITARIO_TABELA")->Value();
        // 5.
        bool verificou = false;
        double precoMinimo = 0;
        // The price check depends on a general setting. If it is off, verificou stays false, the
        // minimum price stays 0 and the last step records 0 instead of an unchecked price.
        if (U_NORIX::LeConfiguracao(QStringLiteral("UTILIZA_TABELA_PRECO")).toInt() == 1) {
            QVariant condicao = Campo("SEQUENCIAL_CONDICAO_PAGAMENTO")->Value();
            const QVariantMap tipo = Linha(QStringLiteral(
                "SELECT t.tipo_preco, c.condicao_pagamento_vista FROM norix_ven.tabela_preco t, norix.config_norix c "
                " WHERE t.sequencial_tabela_preco = :tabela"), {{"tabela", tabela}});
            const QString tipoPreco = tipo.value(QStringLiteral("TIPO_PRECO")).toString();
            // Tables of type CA and CO are priced with the configured cash condition whatever
            // condition the order has. Without such a configured condition the order's own is
            // used.
            if ((tipoPreco == QLatin1String("CA") || tipoPreco == QLatin1String("CO"))
                && !Nulo(tipo.value(QStringLiteral("CONDICAO_PAGAMENTO_VISTA"))))
                condicao = tipo.value(QStringLiteral("CONDICAO_PAGAMENTO_VISTA"));
            const double quantidade = f("QUANTIDADE")->AsFloat();
            // The procedure wants a weight. 10 kg go in as 10, while 10 units of a 2.5 kg product
            // go in as 25. The comparison with P works because the unit was translated at the
            // start of the method.
            const double peso = unidade->AsString() == QLatin1String("P") ? quantidade
                                                                         : quantidade * f("PESO_BRUTO")->AsFloat();
            core::Owned<db::TQuery> chamada(CriaQuery(nullptr, QStringLiteral("Q_Chama_PPL"), QStringLiteral(
                R"(BEGIN NORIX_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, :SEQ_PRODUTO, :CODIGO_EMPRESA,
  :CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, :SEQUENCIAL_LINHA, :SEQUENCIAL_REGIAO_VENDA,
  :CODIGO_REPRESENTANTE, :SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, :PESO); END;)")));
            const auto p = [&](const char* nome, const QVariant& v) {
                // The type is fixed as numeric up front so that empty values, such as an order
                // without a section, can be bound as null. The date parameter is set on its own
                // for the same reason.
                db::TParam* param = chamada->ParamByName(QLatin1String(nome));
                param->DataType = db::ftFloat;
                if (Nulo(v))
                    param->Clear();
                else
                    param->SetValue(v);
            };
            p("SEQ_TABELA_PRECO", tabela);
            p("SEQ_PRODUTO", produto);
            p("CODIGO_EMPRESA", Campo("CODIGO_EMPRESA")->Value());
            p("CODIGO_CLIENTE", Campo("CODIGO_CLIENTE")->Value());
            p("SEQ_CONDICAO_PAGAMENTO", condicao);
            chamada->ParamByName(QStringLiteral("DATA"))->SetAsDateTime(Campo("DATA_EMISSAO")->AsDateTime());
            p("SEQUENCIAL_LINHA", sequencial_linha);
            p("SEQUENCIAL_REGIAO_VENDA", Campo("SEQUENCIAL_REGIAO_VENDA")->Value());
            p("CODIGO_REPRESENTANTE", Campo("CODIGO_REPRESENTANTE")->Value());
            p("SEQ_ESPECIE_COBRANCA", Campo("ID_ESPECIE_COBRANCA")->Value());
            p("ID_SECAO_COMERCIAL", Campo("ID_SECAO_COMERCIAL")->Value());
            p("PESO", peso);
            chamada->ExecSQL();
            Q_PPL_TABELA_PRECO->Close();
            Q_PPL_TABELA_PRECO->Open();
            const auto ppl = [&](const char* c) { return Q_PPL_TABELA_PRECO->FieldByName(QLatin1String(c)); };
            // Prices are compared in whole cents, so a typed 12.344 counts as 12.34 and passes a
            // limit of 12.34. The stored price itself is not rounded here.
            const double unitario = Centavos(f("VALOR_UNITARIO")->AsFloat());
            const auto abaixo = [](double limite) {
                // "%.2F" of the platform: two decimals, the workstation's decimal separator.
                Recusa(QStringLiteral("Valor unitário não pode ser menor que %1 !")
                           .arg(core::FormatFloat(QStringLiteral("0.00"), limite)),
                       ui::mtWarning);
            };
            precoMinimo = ppl("PRECO_MINIMO")->AsFloat();
            // If the order's table has a base table, the limits come from the base price and its
            // exceptions, and PRECO_MINIMO is recorded but not compared. Otherwise PRECO_MINIMO is
            // the limit.
            if (ppl("TABELA_PRECO_BASE")->AsFloat() != 0) {
                if (ppl("SEQUENCIAL_PRODUTO_BASE")->IsNull())
                    Recusa(QStringLiteral("O Produto ") + d.FieldByName(QStringLiteral("CODIGO_PRODUTO"))->AsString()
                               + QStringLiteral(" não está informado na Tabela Base ")
                               + ppl("NUMERO_TABELA_BASE")->AsString() + QStringLiteral(" .Verifique!"),
                           ui::mtWarning);
                const double base = ppl("PRECO_BASE")->AsFloat();
                // Reached for a price below the base price, which an exception may still allow.
                // Take a base of 10.00 and a price of 9.50: a released price of 9.00 lets it pass;
                // with no released price, a promotion of 9.80 refuses it and one of 9.50 accepts
                // it; with neither, it is refused at 10.00.
                if (Centavos(base) > unitario) {
                    const double liberado = ppl("PRECO_LIBERADO")->AsFloat();
                    const double promocao = ppl("PRECO_PROMOCAO")->AsFloat();
                    // A released price takes precedence, and a promotion is then not looked at,
                    // even if it is lower.
                    if (liberado > 0) {
                        if (Centavos(liberado) > unitario)
                            abaixo(liberado);
                    } else if (Centavos(promocao) <= 0) {
                        abaixo(base);
                    } else if (unitario < Centavos(promocao)) {
                        abaixo(promocao);
                    }
                }
            } else if (Centavos(precoMinimo) > unitario) {
                abaixo(precoMinimo);
            }
            // Both the table price and the minimum of the item take the minimum found now, so the
            // order keeps the price rule that applied when the item was edited.
            f("VALOR_UNITARIO_TABELA")->SetValue(precoMinimo);
            f("PESO_MINIMO_NEGOCIADO")->SetValue(ppl("PESO_MINIMO_NEGOCIADO")->Value());
            f("VALOR_UNITARIO_MINIMO")->SetValue(precoMinimo);
            verificou = true;
        }
        // 6.
        if (assistente_.Contexto().Tipo == tdRefaturamento) {
            // A rebilling must keep the table price of the original sale, so the value read before
            // the price check is put back. The return skips the commission step, which would
            // overwrite it; the minimum price and weight set above remain.
            f("VALOR_UNITARIO_TABELA")->SetValue(tabelaAntes);
            return;
        }
        // 7.
        Q_TipoComissao->Close();
        Q_TipoComissao->ParamByName(QStringLiteral("codigo_representante"))->SetAsFloat(Campo("CODIGO_REPRESENTANTE")->AsFloat());
        Q_TipoComissao->Open();
        // For agents whose commission type is O the table price is set once more: from the
        // database function if the configuration says T, else from the minimum price checked
        // above, or 0 when the check did not run. Other agents keep what the earlier steps left.
        if (!Q_TipoComissao->IsEmpty() && Q_TipoComissao->Fields(0)->AsString() == QLatin1String("O")) {
            if (U_NORIX::LeConfiguracao(QStringLiteral("valor_unitario_tabela_preco")).toString() == QLatin1String("T"))
                f("VALOR_UNITARIO_TABELA")->SetValue(Valor(QStringLiteral(
                    "SELECT NORIX_VEN.PKG_TABELA_PRECO.valor_unitario_tabela(:tabela, :produto, 0, :condicao, :cliente, "
                    ":regiao) FROM DUAL"),
                    {{"tabela", tabela}, {"produto", produto}, {"condicao", Campo("SEQUENCIAL_CONDICAO_PAGAMENTO")->Value()},
                     {"cliente", Campo("CODIGO_CLIENTE")->Value()}, {"regiao", Campo("SEQUENCIAL_REGIAO_VENDA")->Value()}}));
            else
                f("VALOR_UNITARIO_TABELA")->SetValue(verificou ? precoMinimo : 0.0);
        }
    } catch (...) {
        // Gives the grid back KG or UN for a refused row, then lets the exception go on so that
        // the post really fails. After a successful post no such step is needed, because the
        // reload decodes the unit again.
        restauraUnidade();
        throw;
    }
}

void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterPost(db::TDataSet& d)
{
    // The key is saved before the reload, which closes the query and loses the current row.
    const QVariant chave = d.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))->Value();
    d.ApplyUpdates();
    d.CommitUpdates();
    AbreItens();
    // Returns to the row just written, now with the recalculated totals, and puts it in edit mode
    // so the user can go on typing at the quantity.
    Q_Item_Pedido->Locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), chave);
    DBGrid1->SetSelectedIndex(3);
    Q_Item_Pedido->Edit();
}

// --- closing

void TF_DevolucaoDigitacaoPedido::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    // The base form has refused to close, so nothing may be cleaned up or created yet.
    if (Action == ui::caNone)
        return;
    // An unposted item edit is dropped rather than stored; posting it here would run the price
    // checks and could abort the closing.
    if (Q_Item_Pedido->State() == db::dsEdit)
        Q_Item_Pedido->Cancel();
    const TContextoDevolucaoMercadoria& ctx = assistente_.Contexto();
    const double pedido = assistente_.pedido;
    // Clean-up is limited to an order that the assistant created in this run. An existing order
    // opened from the return details is left alone, even with no items or with prices of 0.
    if (PedidoDestaExecucao()) {
        // Runs one statement with its named parameters and frees the query afterwards. A parameter
        // used twice in the SQL, like :pedido, is set once by name.
        const auto exec = [&](const QString& sql, Parametros ps) {
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Limpeza"), sql));
            for (const auto& [n, v] : ps)
                q->ParamByName(QLatin1String(n))->SetValue(v);
            q->ExecSQL();
        };
        // Reads the items by the assistant's order number and not through the header record, so
        // the decision rests on what is stored for that order.
        AbreItens(pedido);
        // An order without items is removed without asking, together with its link to the return.
        if (Q_Item_Pedido->IsEmpty()) {
            exec(QStringLiteral(R"(BEGIN
  DELETE FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO
   WHERE SEQUENCIAL_PEDIDO = :pedido AND ID_DEVOLUCAO_PEDIDO = :devolucao;
  DELETE FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido;
END;)"),
                 {{"pedido", pedido}, {"devolucao", ctx.IdDevolucaoPedido}});
        } else {
            for (Q_Item_Pedido->First(); !Q_Item_Pedido->Eof(); Q_Item_Pedido->Next()) {
                // Looks for the first item without a positive price, which is how products without
                // a billing unit and components enter the order. Items with a price are passed
                // over.
                if (Q_Item_Pedido->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat() > 0)
                    continue;
                if (ui::MessageDlg(QStringLiteral("Há produto(s) com valor unitário zerado! Se abandonar a tela seu "
                                                  "pedido será excluído. Deseja continuar?"),
                                   ui::mtConfirmation, ui::mbYesNo)
                    != ui::mrYes) {
                    // The user chose to stay: the close is cancelled and the order remains as it
                    // is, so the prices can still be filled in.
                    Action = ui::caNone;
                    return;
                }
                // The link row goes with the order: nothing may point at an order that is gone.
                exec(QStringLiteral(R"(BEGIN
  DELETE FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido;
  DELETE FROM NORIX_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :pedido;
  DELETE FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido;
END;)"),
                     {{"pedido", pedido}});
                // The order has just been deleted, so no load sheet may be created for it, even if
                // the user pressed save. The loop ends too, as its remaining rows belong to the
                // deleted order.
                efetivado = false;
                break;
            }
        }
    }
    if (efetivado) {
        // The key is drawn beforehand because the block uses it twice, for the new load sheet and
        // for the orders assigned to it.
        const double romaneio = U_NORIX::ProximaSequencia(QStringLiteral("Norix_Ven.SQ_Romaneio"));
        // The load sheet takes company, region and departure date from the order itself, so an
        // order that no longer exists produces no row. The orders attached to it are those listed
        // in NORIX.CLAUSULA_IN under CHAVE 0, and that list must be in place by now.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Romaneio"), QStringLiteral(
            R"(BEGIN
  INSERT INTO Norix_Ven.Romaneio (Sequencial_Romaneio, Codigo_Empresa, Sequencial_Regiao_Venda, Data,
    Data_Saida, Usuario_visto, Observacoes, placa_veiculo, numero_lacre, sequencial_transportadora, liberado)
  SELECT :romaneio, P.Codigo_Empresa, P.Sequencial_Regiao_Venda, SYSDATE, P.Data_Emissao, USER,
         :observacoes, :placa, :lacre, :transportadora, 1
    FROM NORIX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :pedido;
  UPDATE NORIX_VEN.PEDIDO SET ordem_carregamento = 0, sequencial_romaneio = :romaneio
   WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0);
END;)")));
        q->ParamByName(QStringLiteral("romaneio"))->SetAsFloat(romaneio);
        q->ParamByName(QStringLiteral("observacoes"))->SetAsString(Memo1->Text());
        q->ParamByName(QStringLiteral("placa"))->SetAsString(ctx.PlacaVeiculo);
        q->ParamByName(QStringLiteral("lacre"))->SetAsString(ctx.NumeroLacre);
        db::TParam* transportadora = q->ParamByName(QStringLiteral("transportadora"));
        // The type is declared because a carrier of 0 means none and is bound as null, which needs
        // a known type. Storing the 0 would point at a carrier with that key.
        transportadora->DataType = db::ftFloat;
        if (ctx.Transportadora != 0)
            transportadora->SetAsFloat(ctx.Transportadora);
        else
            transportadora->Clear();
        q->ParamByName(QStringLiteral("pedido"))->SetAsFloat(pedido);
        q->ExecSQL();
    }
}
