#pragma once
// TFilter: the base of small parameter dialogs. The descendant validates and acts in its own
// B_OKClick and runs this one last, so the dialog closes only when its work succeeded.
#include "framework/C_Global_Form.h"

class TFilter : public ui::TForm {
    NORIX_CLASS(TFilter, ui::TForm)
public:
    explicit TFilter(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;

protected:
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    virtual void B_OKClick(core::TObject* Sender);
    virtual void B_CancelaClick(core::TObject* Sender);
};
