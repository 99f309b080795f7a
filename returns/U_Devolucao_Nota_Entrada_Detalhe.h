#pragma once
// The record editor of a purchase return. It edits the list's current row (the list's query is its
// MainTable); the list reaches the controls below from its save and post events.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Devolucao_Nota_Entrada_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Detalhe, TF_DetailGrid2)
public:
    TF_Devolucao_Nota_Entrada_Detalhe(core::TComponent* owner, db::TDataSource* devolucao);

    ui::TDBEdit* DBEdit1;        // supplier code
    ui::TSpeedButton* b_fornecedor;
    ui::TDBEdit* DBERazaoSocial;
    ui::TDBEdit* DBEdit7;        // order category
    ui::TDBEdit* DBEMotivo;
    ui::TDBEdit* DBEFinanceiro;
    ui::TDBEdit* DBEEmissao;
    ui::TDBEdit* DBETimbrado;    // fiscal stamp
    db::TQuery* Q_Item;
    db::TDataSource* DS_Item;

    // The return's ICMS totals from its items. Items are entered by the item windows, which this
    // editor does not carry yet: with no item there is nothing to total.
    void RecalculaIcms(bool recalcula);

protected:
    void FormCreate(core::TObject* Sender) override;
};

extern TF_Devolucao_Nota_Entrada_Detalhe* F_Devolucao_Nota_Entrada_Detalhe;
