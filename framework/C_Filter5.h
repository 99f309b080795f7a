#pragma once
// TFilter5: the newer parameter dialog. The caller shows it modally and acts on the OK result.
#include "framework/C_Global_Form.h"

class TFilter5 : public ui::TForm {
    NORIX_CLASS(TFilter5, ui::TForm)
public:
    explicit TFilter5(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* SpeedButton1;

protected:
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    virtual void SpeedButton2Click(core::TObject* Sender);
    virtual void SpeedButton1Click(core::TObject* Sender);
};
