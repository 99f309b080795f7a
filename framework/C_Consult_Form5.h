#pragma once
// TF_Consult_Form5: the base of the newer read-only consultation windows: the single window's
// bar with search, details, print and chart buttons, and a title-click sort for its grids.
#include "framework/C_Single_Form5.h"
#include "platform/ui/db/DBGrids.h"

class TF_Consult_Form5 : public TF_Single_Form5 {
    NORIX_CLASS(TF_Consult_Form5, TF_Single_Form5)
public:
    explicit TF_Consult_Form5(core::TComponent* owner);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* b_detalhe;
    ui::TSpeedButton* b_imprime;
    ui::TSpeedButton* b_grafico;
    ui::TPrintDialog* PrintDialog1;

    void CliqueTitulo(ui::TColumn* Column);

protected:
    // A pending edit finishes; descendants search afterwards.
    virtual void B_LocalizaClick(core::TObject* Sender);
};
