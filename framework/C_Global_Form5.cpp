#include "framework/C_Global_Form5.h"

ui::TPanel* CriaSeparadorInferior(ui::TForm* form, ui::TToolBar* toolBar)
{
    auto* p = new ui::TPanel(form);
    p->SetName(QStringLiteral("Panel_Separator_1"));
    p->SetParent(toolBar);
    p->SetCaption(QString());
    p->SetBevelOuter(ui::bvNone);
    p->SetParentColor(false);
    p->SetColor(ui::clWhite);
    p->SetAlign(ui::alBottom);
    // The tool bar lays its controls out in a row: a zero width keeps the line from pushing
    // the buttons that follow it.
    p->SetBounds(0, 0, 0, 1);
    return p;
}

TF_Global_Form5::TF_Global_Form5(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_Global_Form5"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(398);
    SetClientHeight(210);
    Font()->SetColor(ui::clWhite);
    const TToolBarHeader h = CriaToolBarHeader(this, 70, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    Panel_Separator_1 = CriaSeparadorInferior(this, ToolBar1);
}
