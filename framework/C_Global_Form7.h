#pragma once
// TCF_Global_Form7: the toolbar shell of the third window generation, with Enter as Tab.
#include "framework/C_Global_Form5.h"

class TCF_Global_Form7 : public ui::TForm {
    NORIX_CLASS(TCF_Global_Form7, ui::TForm)
public:
    explicit TCF_Global_Form7(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* Template_Separator1;
    ui::TPanel* Panel_Separator_1;

protected:
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
};
