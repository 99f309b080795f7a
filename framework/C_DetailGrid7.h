#pragma once
// TCF_DetailGrid7: the third-generation record window: new, save and exit on the tool bar, their
// menu shortcuts, and the child-grid menu that descendants bind.
#include "framework/C_Global_Form7.h"

class TCF_DetailGrid7 : public TCF_Global_Form7 {
    NORIX_CLASS(TCF_DetailGrid7, TCF_Global_Form7)
public:
    explicit TCF_DetailGrid7(core::TComponent* owner);

    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Grava;
    ui::TToolButton* Template_Separator2;
    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* Detail_PopupMenu;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Grava1;
    ui::TMenuItem* N1;
    ui::TMenuItem* Sair1;
    ui::TPopupMenu* Child_PopupMenu;
    ui::TMenuItem* Adiciona1;
    ui::TMenuItem* Modifica1;
    ui::TMenuItem* Exclui1;

protected:
    virtual void B_NovoClick(core::TObject* Sender);
    virtual void B_SairClick(core::TObject* Sender);
    void B_Novo2Click(core::TObject* Sender);
    void B_Grava2Click(core::TObject* Sender);
};
