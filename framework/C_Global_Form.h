#pragma once
// TF_Global_Form: the toolbar shell of the older single windows. The toolbar header it carries
// (white strip, bottom line, spacer, tool bar) is the one every base window repeats, so the
// header and the toolbar buttons and menu items of the bases are built here, once.
#include "platform/ui/Ui.h"

// The header every base window puts at its top.
struct TToolBarHeader {
    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
};

// Panel_ToolBar (37 px, white, no bevel) holding Bevel_Panel, Panel_TopToolBar and ToolBar1.
TToolBarHeader CriaToolBarHeader(ui::TForm* form, int buttonWidth, int buttonHeight);

// A captioned toolbar button appended to `toolBar`, owned by `form`.
ui::TSpeedButton* CriaBotao(ui::TForm* form, ui::TToolBar* toolBar, const QString& name,
                            const QString& caption, const QString& hint, int width, int height);
// A separator tool button appended to `toolBar`.
ui::TToolButton* CriaSeparador(ui::TForm* form, ui::TToolBar* toolBar, const QString& name,
                               int width = 8);
// A menu item of `menu`, owned by `form` (the read-only mode walks the form's own components).
ui::TMenuItem* CriaItemMenu(ui::TForm* form, ui::TPopupMenu* menu, const QString& name,
                            const QString& caption, const QString& shortCut = {});
// A menu item that clicks `button`, so the shortcut behaves exactly as the button does.
ui::TMenuItem* CriaItemMenu(ui::TForm* form, ui::TPopupMenu* menu, const QString& name,
                            const QString& caption, const QString& shortCut, ui::TControl* button);
// Escape anywhere in `form` clicks `cancela`, the dialog's toolbar button that closes it unchanged.
void EscapeClica(ui::TForm* form, ui::TControl* cancela);

class TF_Global_Form : public ui::TForm {
    NORIX_CLASS(TF_Global_Form, ui::TForm)
public:
    explicit TF_Global_Form(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;

protected:
    virtual void B_SairClick(core::TObject* Sender);
};
