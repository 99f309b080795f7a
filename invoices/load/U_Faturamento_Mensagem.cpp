/*
 * A yes/no box in which each button stores the answer in confirma and then ends the modal display
 * with the matching result: mrOk goes with true, mrCancel with false. A caller that changes the
 * buttons decides what Enter does, since the key handler looks at whether BitBtn3 is visible.
 */
#include "invoices/load/U_Faturamento_Mensagem.h"

#include "framework/Componentes.h"

TF_Faturamento_Mensagem::TF_Faturamento_Mensagem(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_Faturamento_Mensagem"));
    SetBorderStyle(ui::bsNone);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(130);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QString(), 10, 14);
    Label1->SetAlignment(ui::taCenter);
    Label1->SetWordWrap(true);
    Label1->SetBounds(10, 14, 540, 34);
    Label2 = CriaLabel(this, this, QStringLiteral("Label2"), QString(), 10, 52);
    Label2->SetAlignment(ui::taCenter);
    Label2->SetBounds(10, 52, 540, 17);
    BitBtn3 = CriaComponente<ui::TBitBtn>(this, this, QStringLiteral("BitBtn3"));
    BitBtn3->SetCaption(QStringLiteral("&Sim"));
    BitBtn3->SetBounds(200, 90, 75, 25);
    BitBtn2 = CriaComponente<ui::TBitBtn>(this, this, QStringLiteral("BitBtn2"));
    BitBtn2->SetCaption(QStringLiteral("&Não"));
    BitBtn2->SetBounds(285, 90, 75, 25);
    BitBtn3->OnClick = ui::Method(this, &TF_Faturamento_Mensagem::BitBtn3Click);
    BitBtn2->OnClick = ui::Method(this, &TF_Faturamento_Mensagem::BitBtn2Click);
    // Without key preview the focused button would receive the keystroke and the form's own
    // handler would not see it.
    SetKeyPreview(true);
    OnKeyDown = ui::Method(this, &TF_Faturamento_Mensagem::FormKeyDown);
}

void TF_Faturamento_Mensagem::BitBtn3Click(core::TObject* Sender)
{
    confirma = true;
    SetModalResult(ui::mrOk);
}

void TF_Faturamento_Mensagem::BitBtn2Click(core::TObject* Sender)
{
    confirma = false;
    SetModalResult(ui::mrCancel);
}

void TF_Faturamento_Mensagem::FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    // Enter answers "no" only when "Sim" is not offered.
    if (Key == ui::VK_RETURN && !BitBtn3->Visible()) {
        // Gives the same outcome as BitBtn2Click, so a message that offers only "Não" can be
        // dismissed whichever control has the focus.
        confirma = false;
        SetModalResult(ui::mrCancel);
    }
}
