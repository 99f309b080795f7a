#include "framework/C_Filter5.h"

TFilter5::TFilter5(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("Filter5"));
    SetCaption(QStringLiteral("Filter5"));
    SetKeyPreview(true);
    SetClientWidth(405);
    SetClientHeight(187);
    const TToolBarHeader h = CriaToolBarHeader(this, 67, 25);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    SpeedButton2 = CriaBotao(this, ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"),
                             QString(), 67, 25);
    SpeedButton2->OnClick = ui::Method(this, &TFilter5::SpeedButton2Click);
    SpeedButton1 = CriaBotao(this, ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"),
                             QString(), 67, 25);
    SpeedButton1->OnClick = ui::Method(this, &TFilter5::SpeedButton1Click);
    EscapeClica(this, SpeedButton1);
    OnKeyPress = ui::Method(this, &TFilter5::FormKeyPress);
}

void TFilter5::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    if (Key != QChar(13) || !ActiveControl())
        return;
    // A grid moves to its next column itself and keeps the key.
    if (ActiveControl()->EnterKeyUse() == ui::TEnterKeyUse::Handled)
        return;
    Key = QChar(0);
    try {
        SelectNext(ActiveControl(), true, true);
    } catch (const std::exception&) {
        // Moving on is a convenience; a field that refuses keeps the focus and says why itself.
    }
}

void TFilter5::SpeedButton2Click(core::TObject* Sender)
{
    // Leaving the active field runs its exit check; a refusal raises and the dialog stays open.
    SetActiveControl(nullptr);
    SetModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click(core::TObject* Sender)
{
    SetActiveControl(nullptr);
    SetModalResult(ui::mrCancel);
}
