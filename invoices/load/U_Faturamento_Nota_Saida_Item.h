#pragma once
// TF_Faturamento_Nota_Saida_Item ("Detalhes Item"): one product item of an older invoice with its
// weighings ("Pesagens", NORIX_VEN.ITEM_SAIDA_PRODUTO_LOTE), on the detail window's Q_Item_Saida.
// The item's value follows what is typed; the weighings are written as they are posted or
// deleted and are checked against the item's quantity before the window closes or a new item
// starts.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Faturamento_Nota_Saida;
class TF_Nota_Faturada;

class TF_Faturamento_Nota_Saida_Item : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Faturamento_Nota_Saida_Item, TF_DetailGrid2)
public:
    TF_Faturamento_Nota_Saida_Item(core::TComponent* owner, TF_Faturamento_Nota_Saida* detalhe, TF_Nota_Faturada* lista);

    ui::TDBEdit* DBEdit1;
    ui::TSpeedButton* b_produto;
    ui::TDBText* DBText2;
    ui::TDBEdit* DBEdit3;
    ui::TDBEdit* DBEdit4;
    ui::TLabel* Label5;
    ui::TLabel* Label7;
    ui::TDBEdit* DBEdit5;
    ui::TDBEdit* DBEdit2;
    ui::TDBRadioGroup* AdrockDBRadioGroup1;
    ui::TDBText* DBText3;
    ui::TDBText* DBText1;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_Adiciona;
    ui::TSpeedButton* B_Modifica;
    ui::TSpeedButton* B_Exclui;
    db::TQuery* Q_Item_Lote;
    db::TUpdateSQL* Upd_Item_Lote;
    db::TDataSource* DS_Item_Lote;

    void Valor_Total();
    void Verifica_Pesagens();

    void DBEdit1Exit(core::TObject* Sender);
    void b_produtoClick(core::TObject* Sender);
    void B_AdicionaClick(core::TObject* Sender);
    void B_ModificaClick(core::TObject* Sender);
    void B_ExcluiClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_NovoClick(core::TObject* Sender) override;

private:
    db::TDataSet* Item() const;
    bool Frigorifico() const;
    void ReabreLotes();
    void GravaLote();
    // The invoice's net weight from the weighings stored for its items, however they changed.
    void RecalculaPesoLiquido();
    TF_Faturamento_Nota_Saida* detalhe_;
    TF_Nota_Faturada* lista_;
};
