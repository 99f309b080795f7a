/*
 * Builds a small dialog base with a tool bar holding OK and Cancel, where Escape is tied to the
 * Cancel button and key presses go through EnterAsTab.
 */
#include "framework/C_Filter.h"

TFilter::TFilter(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("Filter"));
    SetCaption(QStringLiteral("Filter"));
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(356);
    SetClientHeight(148);
    const TToolBarHeader h = CriaToolBarHeader(this, 67, 25);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), 67, 25);
    B_OK->OnClick = ui::Method(this, &TFilter::B_OKClick);
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                          QString(), 67, 25);
    B_Cancela->OnClick = ui::Method(this, &TFilter::B_CancelaClick);
    EscapeClica(this, B_Cancela);
    OnKeyPress = ui::Method(this, &TFilter::FormKeyPress);
}

void TFilter::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, true);
}

// Closes just as B_CancelaClick does and records no choice, so a form that must tell the two apart
// has to note it in its own handling.
void TFilter::B_OKClick(core::TObject* Sender)
{
    Close();
}

void TFilter::B_CancelaClick(core::TObject* Sender)
{
    Close();
}
