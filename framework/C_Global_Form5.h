#pragma once
// TF_Global_Form5: the toolbar shell of the newer single windows.
#include "framework/C_Global_Form.h"

class TF_Global_Form5 : public ui::TForm {
    NORIX_CLASS(TF_Global_Form5, ui::TForm)
public:
    explicit TF_Global_Form5(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TPanel* Panel_Separator_1;
};

// The 1-px white line at the bottom of a newer tool bar.
ui::TPanel* CriaSeparadorInferior(ui::TForm* form, ui::TToolBar* toolBar);
