/*
 * Gives the newer toolbar shell the same exit button, Esc item and Enter handling as
 * TF_Single_Form, without deriving from it. The two share only the button style function, so a
 * change to the event handling of one has to be repeated in the other.
 */
#include "framework/C_Single_Form5.h"

#include "framework/C_Single_Form.h"

TF_Single_Form5::TF_Single_Form5(core::TComponent* owner) : TF_Global_Form5(owner)
{
    SetName(QStringLiteral("F_Single_Form5"));
    SetBorderStyle(ui::bsSizeable);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    SetKeyPreview(true);

    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a tela"), 65, 26);
    // Puts the icon above the caption, which suits the narrower 65 px button.
    B_Sair->SetLayout(ui::blGlyphTop);
    EstiloBotaoSair(B_Sair);
    B_Sair->OnClick = ui::Method(this, &TF_Single_Form5::B_SairClick);

    PopupMenu3 = new ui::TPopupMenu(this);
    PopupMenu3->SetName(QStringLiteral("PopupMenu3"));
    Sair1 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QStringLiteral("Esc"));
    Sair1->OnClick = ui::Method(this, &TF_Single_Form5::Sair1Click);
    SetPopupMenu(PopupMenu3);

    OnCreate = ui::Method(this, &TF_Single_Form5::FormCreate);
    OnDestroy = ui::Method(this, &TF_Single_Form5::FormDestroy);
    OnKeyPress = ui::Method(this, &TF_Single_Form5::FormKeyPress);
    OnShow = ui::Method(this, &TF_Single_Form5::FormShow);
}

void TF_Single_Form5::FormCreate(core::TObject* Sender)
{
    // Handles waiting messages before creation goes on, so other handlers can run at this point.
    ui::Application->ProcessMessages();
}

void TF_Single_Form5::FormDestroy(core::TObject* Sender) {}

void TF_Single_Form5::FormShow(core::TObject* Sender) {}

void TF_Single_Form5::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    // Passing true leaves Enter to a multi-line memo; TF_Single_Form passes false.
    EnterAsTab(Key, true);
}

void TF_Single_Form5::B_SairClick(core::TObject* Sender)
{
    Close();
}

void TF_Single_Form5::Sair1Click(core::TObject* Sender)
{
    B_Sair->Click();
}
