/*
 * Builds the record window's bar and its two menus on top of TCF_Global_Form7. It holds no query
 * and saves nothing itself: Novo hands over to the window's OnShow handler, Sair closes, and the
 * Novo1 and Grava1 menu items click the matching buttons. Creation order matters, because the
 * buttons and the separator are added to the same tool bar one after another.
 */
#include "framework/C_DetailGrid7.h"

TCF_DetailGrid7::TCF_DetailGrid7(core::TComponent* owner) : TCF_Global_Form7(owner)
{
    SetName(QStringLiteral("CF_DetailGrid7"));
    B_Novo = CriaBotao(this, ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                       QStringLiteral("Gravar e inserir um registro"), 70, 26);
    // B_NovoClick is virtual, so an override in a descendant is called without wiring the button
    // again.
    B_Novo->OnClick = ui::Method(this, &TCF_DetailGrid7::B_NovoClick);
    B_Grava = CriaBotao(this, ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                        QStringLiteral("Gravar e fechar a tela"), 70, 26);
    Template_Separator2 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator2"));
    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), 70, 26);
    B_Sair->OnClick = ui::Method(this, &TCF_DetailGrid7::B_SairClick);

    Detail_PopupMenu = new ui::TPopupMenu(this);
    Detail_PopupMenu->SetName(QStringLiteral("Detail_PopupMenu"));
    Novo1 = CriaItemMenu(this, Detail_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                         QStringLiteral("Ins"));
    Novo1->OnClick = ui::Method(this, &TCF_DetailGrid7::B_Novo2Click);
    Grava1 = CriaItemMenu(this, Detail_PopupMenu, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                          QStringLiteral("Ctrl+S"));
    Grava1->OnClick = ui::Method(this, &TCF_DetailGrid7::B_Grava2Click);
    N1 = CriaItemMenu(this, Detail_PopupMenu, QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = CriaItemMenu(this, Detail_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QStringLiteral("Ctrl+F4"));
    SetPopupMenu(Detail_PopupMenu);

    // The child items use Ctrl+Ins where Novo1 in the window's menu uses Ins, so adding a child
    // row and starting a new record stay apart on the keyboard. The menu is not attached to a
    // control here.
    Child_PopupMenu = new ui::TPopupMenu(this);
    Child_PopupMenu->SetName(QStringLiteral("Child_PopupMenu"));
    Adiciona1 = CriaItemMenu(this, Child_PopupMenu, QStringLiteral("Adiciona1"),
                             QStringLiteral("&Adiciona"), QStringLiteral("Ctrl+Ins"));
    Modifica1 = CriaItemMenu(this, Child_PopupMenu, QStringLiteral("Modifica1"),
                             QStringLiteral("&Modifica"), QStringLiteral("Ctrl+Enter"));
    Exclui1 = CriaItemMenu(this, Child_PopupMenu, QStringLiteral("Exclui1"),
                           QStringLiteral("&Exclui"), QStringLiteral("Ctrl+Del"));
}

void TCF_DetailGrid7::B_NovoClick(core::TObject* Sender)
{
    // The descendant prepares the new row in its show logic.
    if (OnShow)
        OnShow(Sender);
}

void TCF_DetailGrid7::B_SairClick(core::TObject* Sender)
{
    Close();
}

// Goes through the button, so the shortcut runs whatever handler the button has at that moment.
void TCF_DetailGrid7::B_Novo2Click(core::TObject* Sender)
{
    B_Novo->Click();
}

// Has no save logic of its own; the effect is that of B_Grava's current OnClick.
void TCF_DetailGrid7::B_Grava2Click(core::TObject* Sender)
{
    B_Grava->Click();
}
