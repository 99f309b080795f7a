#pragma once
// TF_DevolucaoExportacaoProdutosManual: the shipped quantity and weight of an order's items typed
// item by item, for an order the goods-return assistant generated (key list 0).
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBGrids.h"

class TF_DevolucaoExportacaoProdutosManual : public TF_Single_Form {
    NORIX_CLASS(TF_DevolucaoExportacaoProdutosManual, TF_Single_Form)
public:
    explicit TF_DevolucaoExportacaoProdutosManual(core::TComponent* owner);

    ui::TPanel* Panel1;
    ui::TLabel* Label2;
    ui::TCurrencyEdit* EditPedido;
    ui::TSpeedButton* b_pedido;
    ui::TLabel* Label4;
    ui::TDBGrid* DBGrid1;
    db::TQuery* Q_Item_Pedido;
    db::TUpdateSQL* Upd_Item;
    db::TDataSource* DS_Item;

    void b_pedidoClick(core::TObject* Sender);
    void EditPedidoExit(core::TObject* Sender);
    void Q_Item_PedidoAfterOpen(db::TDataSet& DataSet);
    void Q_Item_PedidoAfterInsert(db::TDataSet& DataSet);
    void Q_Item_PedidoAfterPost(db::TDataSet& DataSet);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    void AbreItens(double pedido);
    void GravaPendente();
};
