#include "framework/C_Print_Form.h"

#include "globals/U_NORIX.h"

TF_Print_Form::TF_Print_Form(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_Print_Form"));
    SetCaption(QStringLiteral("Relatorio"));
    SetBorderIcons(ui::biSystemMenu);
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(467);
    SetClientHeight(199);

    const TToolBarHeader h = CriaToolBarHeader(this, 87, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    B_Visualiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                            QStringLiteral("Exibe o relatório no vídeo"), 87, 26);
    B_Visualiza->OnClick = ui::Method(this, &TF_Print_Form::B_VisualizaClick);
    B_Imprime = CriaBotao(this, ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprime o relatório"), 87, 26);
    B_Imprime->OnClick = ui::Method(this, &TF_Print_Form::B_ImprimeClick);
    ToolButton7 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton7"));
    B_Sair = CriaBotao(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fecha a tela"), 87, 26);
    B_Sair->OnClick = ui::Method(this, &TF_Print_Form::B_SairClick);

    PrintDialog1 = new ui::TPrintDialog(this);
    PrintDialog1->SetName(QStringLiteral("PrintDialog1"));

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    // The shortcuts click their buttons, so Esc closes the dialog as "Sair" does.
    Visualiza1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"),
                              QStringLiteral("Ctrl+L"), B_Visualiza);
    Imprime1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                            QStringLiteral("Ctrl+P"), B_Imprime);
    N1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("Esc"),
                         B_Sair);
    SetPopupMenu(PopupMenu1);

    OnCreate = ui::Method(this, &TF_Print_Form::FormCreate);
    OnKeyPress = ui::Method(this, &TF_Print_Form::FormKeyPress);
    OnShow = ui::Method(this, &TF_Print_Form::FormShow);
}

void TF_Print_Form::FormCreate(core::TObject* Sender)
{
    ui::Application->ProcessMessages();
    // What the descendant bound (or its override of the click handlers) runs behind the guard.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = ui::Method(this, &TF_Print_Form::ExecutaVisualizaFilho);
    B_Imprime->OnClick = ui::Method(this, &TF_Print_Form::ExecutaImprimeFilho);
    BotaoClicado = false;
}

void TF_Print_Form::ExecutaGuardado(const ui::TNotifyEvent& evento, core::TObject* Sender)
{
    // A pending edit finishes first; a field that refuses its value raises and stops here.
    SetActiveControl(nullptr);
    // A click arriving while the report is still being built is dropped. It is not aborted: here a
    // nested click reaches the running handler, and an abort would end the first report too.
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    struct Libera {
        bool& flag;
        ~Libera() { flag = false; }
    } libera{BotaoClicado};
    if (evento)
        evento(Sender);
}

void TF_Print_Form::ExecutaVisualizaFilho(core::TObject* Sender)
{
    ExecutaGuardado(EventoVisualizaFilho, Sender);
}

void TF_Print_Form::ExecutaImprimeFilho(core::TObject* Sender)
{
    ExecutaGuardado(EventoImprimeFilho, Sender);
}

void TF_Print_Form::FormShow(core::TObject* Sender)
{
    B_Imprime->SetEnabled(U_NORIX::PermiteAcao(QStringLiteral("print"), Name()));
    B_Visualiza->SetEnabled(U_NORIX::PermiteAcao(QStringLiteral("print"), Name()));
}

void TF_Print_Form::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, false);
}

void TF_Print_Form::B_SairClick(core::TObject* Sender)
{
    Close();
}

void TF_Print_Form::B_ConfiguraClick(core::TObject* Sender)
{
    PrintDialog1->Execute();
}
