/*
 * Lets the user pick an order, lists its items and records the shipped quantity and weight typed
 * for each. Whether the number is typed, searched for or preselected on showing, it passes through
 * EditPedidoExit, which saves the row in progress, looks up the client and reloads the grid.
 * Posting a row writes it to the database at once through the cached update and Upd_Item.
 * Switching orders and closing therefore both begin with GravaPendente, as an unposted row would
 * otherwise be lost.
 */
#include "customer_returns/U_DevolucaoExportacaoProdutosManual.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"

TF_DevolucaoExportacaoProdutosManual::TF_DevolucaoExportacaoProdutosManual(core::TComponent* owner)
    : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_DevolucaoExportacaoProdutosManual"));
    SetCaption(QStringLiteral("Exportação dos Produtos Expedidos - Manual"));
    SetClientWidth(640);
    SetClientHeight(360);
    OnClose = ui::Method(this, &TF_DevolucaoExportacaoProdutosManual::FormClose);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 44);
    Label2 = CriaLabel(this, Panel1, QStringLiteral("Label2"), QStringLiteral("Pedido"), 8, 4);
    EditPedido = CriaComponente<ui::TCurrencyEdit>(this, Panel1, QStringLiteral("EditPedido"));
    EditPedido->SetBounds(8, 18, 90, 21);
    EditPedido->SetDecimalPlaces(0);
    EditPedido->SetDisplayFormat(QStringLiteral("0"));
    EditPedido->OnExit = ui::Method(this, &TF_DevolucaoExportacaoProdutosManual::EditPedidoExit);
    b_pedido = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_pedido"), 100, 18);
    b_pedido->SetHint(QStringLiteral("Pesquisa assessores"));
    b_pedido->OnClick = ui::Method(this, &TF_DevolucaoExportacaoProdutosManual::b_pedidoClick);
    EditPedido->OnKeyDown = ui::ClickOnF3(b_pedido);
    Label4 = CriaLabel(this, Panel1, QStringLiteral("Label4"), QStringLiteral("-"), 130, 21);

    // The item key is selected although no column shows it, because the update statement finds its
    // row by it. The inner join leaves out items that have no product row.
    Q_Item_Pedido = CriaQuery(this, QStringLiteral("Q_Item_Pedido"), QStringLiteral(
        R"(SELECT pr.codigo_produto, pr.descricao, ip.sequencial_item_pedido, ip.quantidade_expedido,
       ip.quantidade_peso, ip.quantidade_faturar
  FROM norix_ven.item_pedido ip, norix_ven.produto pr
 WHERE pr.sequencial_produto = ip.sequencial_produto
   AND ip.sequencial_pedido = :sequencial_pedido
 ORDER BY pr.codigo_produto)"));
    // The query joins two tables, so posts are cached and written by Upd_Item, which touches the
    // item table alone.
    Q_Item_Pedido->CachedUpdates = true;
    Q_Item_Pedido->AfterOpen = [this](db::TDataSet& d) { Q_Item_PedidoAfterOpen(d); };
    Q_Item_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_Item_PedidoAfterInsert(d); };
    Q_Item_Pedido->AfterPost = [this](db::TDataSet& d) { Q_Item_PedidoAfterPost(d); };
    Upd_Item = new db::TUpdateSQL(this);
    Upd_Item->SetName(QStringLiteral("Upd_Item"));
    // The quantity to bill is bound to the shipped quantity, not to its own field: typing 8 over a
    // 10 stores 8 in both columns. The OLD_ prefix binds the key as it was before the edit.
    Upd_Item->ModifySQL.SetText(QStringLiteral(
        R"(update norix_ven.item_pedido
   set QUANTIDADE_EXPEDIDO = :QUANTIDADE_EXPEDIDO,
       QUANTIDADE_PESO = :QUANTIDADE_PESO,
       QUANTIDADE_FATURAR = :QUANTIDADE_EXPEDIDO
 where SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO)"));
    Q_Item_Pedido->SetUpdateObject(Upd_Item);
    DS_Item = CriaFonte(this, QStringLiteral("DS_Item"), Q_Item_Pedido);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_Item);
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 61)->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("DESCRICAO"), QStringLiteral("Produto"), 355)->SetReadOnly(true);
    // The columns the user types in are tinted.
    CriaColuna(DBGrid1, QStringLiteral("QUANTIDADE_EXPEDIDO"), QStringLiteral("Quantidade"), 78)->SetColor(ui::TColor(0xE6FFFF));
    CriaColuna(DBGrid1, QStringLiteral("QUANTIDADE_PESO"), QStringLiteral("Peso"), 89)->SetColor(ui::TColor(0xE6FFFF));
}

// A new parameter value takes effect only on reopening. Closing drops a row still being edited, so
// post it before calling this with another order.
void TF_DevolucaoExportacaoProdutosManual::AbreItens(double pedido)
{
    Q_Item_Pedido->Close();
    Q_Item_Pedido->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    Q_Item_Pedido->Open();
}

void TF_DevolucaoExportacaoProdutosManual::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    AbreItens(0);   // open, empty until an order is chosen
    // The rows with chave 0 must be in place before the form is shown, as nothing here writes
    // them. Only the first order found is used, and without an ORDER BY its choice is arbitrary
    // when several are listed.
    const QVariant pedido = U_NORIX::AbreQuery(QStringLiteral(
        "SELECT SEQUENCIAL_PEDIDO FROM NORIX_VEN.PEDIDO "
        " WHERE SEQUENCIAL_PEDIDO IN (SELECT numero FROM norix.clausula_in WHERE chave = 0) "))->Fields(0)->Value();
    if (pedido.isValid() && !pedido.isNull()) {
        EditPedido->SetValue(pedido.toDouble());
        // Setting the value in code moves no focus and so fires no exit event; the handler is
        // called directly to load the order.
        EditPedidoExit(EditPedido);
    } else {
        EditPedido->SetValue(0);
    }
}

// Post is valid only while a row is being edited or inserted, hence the state test. It triggers
// Q_Item_PedidoAfterPost, so the row is in the database when this returns.
void TF_DevolucaoExportacaoProdutosManual::GravaPendente()
{
    if (Q_Item_Pedido->State() == db::dsEdit || Q_Item_Pedido->State() == db::dsInsert)
        Q_Item_Pedido->Post();
}

void TF_DevolucaoExportacaoProdutosManual::b_pedidoClick(core::TObject* Sender)
{
    // SetFocus raises an error on a control that cannot take focus, hence the test.
    if (EditPedido->CanFocus())
        EditPedido->SetFocus();
    const QVariant pedido = F_PesquisaGlobal2->Open(QStringLiteral(
        "SELECT p.sequencial_pedido \"Pedido\", p.data_emissao \"Data Emissão\", c.razao_social \"Cliente\""
        "  FROM norix_ven.pedido p, norix_fin.cliente c"
        " WHERE c.codigo_cliente = p.codigo_cliente"
        "   AND p.sequencial_pedido IN (SELECT numero FROM norix.clausula_in WHERE chave = 0)"),
        1, 1, 4, pgWordSearch);
    // A search that returns no value leaves the current order and its items as they are.
    if (pedido.isValid() && !pedido.isNull()) {
        EditPedido->SetValue(pedido.toDouble());
        EditPedidoExit(EditPedido);
    }
}

void TF_DevolucaoExportacaoProdutosManual::EditPedidoExit(core::TObject* Sender)
{
    // Comes before the early returns so that a row in progress is saved even when the new number
    // is 0 or unknown. It still goes to the right item, since the update uses the item key and not
    // the number in the box.
    GravaPendente();
    const double pedido = EditPedido->Value();
    if (pedido == 0)
        return;
    // Created without an owner, so the Owned wrapper frees it on every way out of the method.
    core::Owned<db::TQuery> cliente(CriaQuery(nullptr, QStringLiteral("Q_Cliente"), QStringLiteral(
        "SELECT c.razao_social FROM norix_ven.pedido p, norix_fin.cliente c "
        " WHERE p.codigo_cliente = c.codigo_cliente AND p.sequencial_pedido = :sequencial_pedido")));
    cliente->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    cliente->Open();
    // The client name and the grid are replaced only past this point, so a number that matches no
    // order with a client changes neither.
    if (cliente->IsEmpty())
        return;
    Label4->SetCaption(cliente->Fields(0)->AsString());
    AbreItens(pedido);
}

// Runs on every open and affects display only: 1234.567 appears with two decimals and a thousands
// separator, while the field keeps its full value.
void TF_DevolucaoExportacaoProdutosManual::Q_Item_PedidoAfterOpen(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("quantidade_expedido"))->DisplayFormat = QStringLiteral(",0.00");
    DataSet.FieldByName(QStringLiteral("quantidade_peso"))->DisplayFormat = QStringLiteral(",0.00");
}

// A grid starts a blank row when the user moves down past the last one. Cancelling here drops it
// before it can be posted, and Upd_Item is given no insert statement.
void TF_DevolucaoExportacaoProdutosManual::Q_Item_PedidoAfterInsert(db::TDataSet& DataSet)
{
    DataSet.Cancel();   // items come from the order; the grid adds none
}

// ApplyUpdates sends the row and CommitUpdates then empties the cache, so the order matters:
// clearing first would discard the change unsent. If sending raises an error, the second call is
// skipped and the change stays cached.
void TF_DevolucaoExportacaoProdutosManual::Q_Item_PedidoAfterPost(db::TDataSet& DataSet)
{
    Q_Item_Pedido->ApplyUpdates();
    Q_Item_Pedido->CommitUpdates();
}

void TF_DevolucaoExportacaoProdutosManual::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    // Must precede the base handler, while the dataset is still open; if the post raises an error,
    // the base handler does not run.
    GravaPendente();
    TF_Single_Form::FormClose(Sender, Action);
}
