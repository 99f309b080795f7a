#pragma once
// One segment of a barcode type's field layout, edited on the type dialog's layout query: where
// it starts in the code, how long it is, and the modality record's column that receives it.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBCtrls.h"

class TF_TipoCodBar;

class TF_Config_Boleto : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Config_Boleto, TF_DetailGrid2)
public:
    TF_Config_Boleto(core::TComponent* owner, TF_TipoCodBar* tipo);

    ui::TDBEdit* DBEdit1;        // "Ordem"
    ui::TDBEdit* DBEdit2;        // "Campo"
    ui::TSpeedButton* B_Campo;
    ui::TDBEdit* DBEdit3;        // "Descrição"
    ui::TDBEdit* DBEdit4;        // "Posição"
    ui::TDBEdit* DBEdit5;        // "Tamanho"
    ui::TDBRadioGroup* rgTipo;

    void DBEdit2Exit(core::TObject* Sender);
    void B_CampoClick(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;

private:
    TF_TipoCodBar* tipo_;
};
