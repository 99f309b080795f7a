#pragma once
// The validity lots a returned item leaves stock from: the return editor's current item, lots
// chosen among those with a balance, every change stored at once; closing checks the lot total
// against the returned quantity and writes it into the item's stock quantity.
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Devolucao_Nota_Entrada_Detalhe;

class TF_Devolucao_Nota_Entrada_Detalhe_Lote : public TF_Single_Form {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Detalhe_Lote, TF_Single_Form)
public:
    // `editor` is the return's editor, whose rows this window shows and changes.
    TF_Devolucao_Nota_Entrada_Detalhe_Lote(core::TComponent* owner, TF_Devolucao_Nota_Entrada_Detalhe* editor);

    ui::TPanel* Panel1;
    ui::TSpeedButton* b_Adiciona;
    ui::TSpeedButton* b_exclui;
    ui::TDBGrid* DBGrid1;
    ui::TPanel* PnlTotal;
    ui::TDBText* DBTextTotal;
    ui::TDBText* DBTextUnidade;
    db::TQuery* Q_Lote;
    db::TUpdateSQL* UPD_Lote;
    db::TDataSource* DS_Lote;
    db::TQuery* Q_Total;
    db::TDataSource* DS_Total;

    void b_AdicionaClick(core::TObject* Sender);
    void b_excluiClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    TF_Devolucao_Nota_Entrada_Detalhe* Editor() const { return editor_; }
    TF_Devolucao_Nota_Entrada_Detalhe* editor_;
    QVariant Item(const char* campo) const;
    void Reabre(db::TQuery* q);
    void GravaLotes();
    bool podeInserir_ = false;
};

extern TF_Devolucao_Nota_Entrada_Detalhe_Lote* F_Devolucao_Nota_Entrada_Detalhe_Lote;
