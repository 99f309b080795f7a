/*
 * Turns the plain toolbar shell into a resizable window with an exit button, an Esc menu item and
 * Enter handling. Esc reaches Sair1Click, which clicks B_Sair, which runs B_SairClick.
 */
#include "framework/C_Single_Form.h"

void EstiloBotaoSair(ui::TSpeedButton* button)
{
    button->Font()->SetStyle(ui::fsBold);
    button->Font()->SetColor(ui::clNavy);
}

TF_Single_Form::TF_Single_Form(core::TComponent* owner) : TF_Global_Form(owner)
{
    SetName(QStringLiteral("F_Single_Form"));
    SetBorderStyle(ui::bsSizeable);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    SetKeyPreview(true);

    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Cerra la pantalla"), 80, 26);
    EstiloBotaoSair(B_Sair);
    B_Sair->OnClick = ui::Method(this, &TF_Single_Form::B_SairClick);

    PopupMenu3 = new ui::TPopupMenu(this);
    PopupMenu3->SetName(QStringLiteral("PopupMenu3"));
    // Made without a button argument, so the click is bound by hand on the next line and goes
    // through Sair1Click.
    Sair1 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Salir"),
                         QStringLiteral("Esc"));
    Sair1->OnClick = ui::Method(this, &TF_Single_Form::Sair1Click);
    SetPopupMenu(PopupMenu3);

    // These handlers are virtual, so a descendant that overrides one is reached through the
    // binding made here and need not bind it again.
    OnCreate = ui::Method(this, &TF_Single_Form::FormCreate);
    OnDestroy = ui::Method(this, &TF_Single_Form::FormDestroy);
    OnKeyPress = ui::Method(this, &TF_Single_Form::FormKeyPress);
    OnShow = ui::Method(this, &TF_Single_Form::FormShow);
}

void TF_Single_Form::FormCreate(core::TObject* Sender)
{
    ui::Application->ProcessMessages();
}

void TF_Single_Form::FormDestroy(core::TObject* Sender) {}

void TF_Single_Form::FormShow(core::TObject* Sender) {}

void TF_Single_Form::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, false);
}

void TF_Single_Form::B_SairClick(core::TObject* Sender)
{
    TF_Global_Form::B_SairClick(Sender);
    Close();
}

void TF_Single_Form::Sair1Click(core::TObject* Sender)
{
    // Clicking the button rather than closing directly means that a handler replaced on B_Sair
    // also serves Esc.
    B_Sair->Click();
}
