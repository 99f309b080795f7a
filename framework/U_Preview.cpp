/*
 * Shows a report in a modal, maximized window with controls for paging, zooming and printing. The
 * constructor builds the window and wires the events; Execute hands the report to ppViewer1 and
 * blocks until the window closes. The viewer holds the page position: the buttons only send it
 * commands, and its OnPageChange writes the resulting number into NumEdit1. That box is also the
 * keyboard centre, since its OnKeyDown scrolls the viewer and a zoom choice returns the focus to
 * it. The menu items forward to the toolbar buttons or move the focus, which gives those actions
 * their shortcuts.
 */
#include "framework/U_Preview.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include "framework/Componentes.h"

namespace {

// Makes a flat icon button 28 wide, so neighbours need lefts 28 apart: 2 and 30 before the page
// box, 142 and 170 after it. The icon comes from the running application's style, so the
// QApplication must exist before the form is built.
ui::TSpeedButton* botaoNavegacao(TF_Preview* form, ui::TPanel* panel, const QString& name,
                                 const QString& hint, QStyle::StandardPixmap icon, int left)
{
    auto* b = CriaSpeedButton(form, panel, name, QString(), left, 14, 28, 26);
    b->SetFlat(true);
    b->SetGlyph(QApplication::style()->standardIcon(icon));
    b->SetHint(hint);
    b->SetShowHint(true);
    return b;
}

// Places a caption at the top edge of its panel, above the controls, which start at 14 or 16.
ui::TLabel* rotulo(TF_Preview* form, ui::TPanel* panel, const QString& name, const QString& caption, int left)
{
    auto* l = new ui::TLabel(form);
    l->SetName(name);
    l->SetParent(panel);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(0);
    return l;
}

// Items appear in the order of the calls. The caption "-" makes a separator line, and an empty
// shortcut leaves the item without one.
ui::TMenuItem* item(TF_Preview* form, ui::TPopupMenu* menu, const QString& name, const QString& caption,
                    const QString& shortCut = {})
{
    auto* i = new ui::TMenuItem(form);
    i->SetName(name);
    i->SetCaption(caption);
    if (!shortCut.isEmpty())
        i->SetShortCut(shortCut);
    menu->Items()->Add(i);
    return i;
}

// The position 0, 0 is left for the toolbar to settle; the size 87 by 50 has to agree with the
// ButtonWidth and ButtonHeight set on ToolBar1.
ui::TSpeedButton* botaoBarra(TF_Preview* form, ui::TToolBar* bar, const QString& name, const QString& caption,
                             const QString& hint)
{
    auto* b = CriaSpeedButton(form, bar, name, caption, 0, 0, 87, 50);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetLayout(ui::blGlyphTop);
    b->SetFlat(true);
    return b;
}

} // namespace

TF_Preview::TF_Preview(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_Preview"));
    SetCaption(QStringLiteral("Visualização"));
    SetPosition(ui::poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(640);
    SetWindowState(ui::wsMaximized);

    ToolBar1 = new ui::TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(ui::alTop);
    ToolBar1->SetHeight(54);
    ToolBar1->SetButtonWidth(87);
    ToolBar1->SetButtonHeight(50);
    ToolBar1->SetShowCaptions(true);
    B_Sair = botaoBarra(this, ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                        QStringLiteral("Fechar a janela"));
    B_Sair->SetGlyph(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->OnClick = ui::Method(this, &TF_Preview::B_SairClick);
    B_Imprime = botaoBarra(this, ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"));
    B_Imprime->SetGlyph(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    B_Imprime->OnClick = ui::Method(this, &TF_Preview::B_ImprimeClick);
    ToolButton7 = new ui::TToolButton(this);
    ToolButton7->SetName(QStringLiteral("ToolButton7"));
    ToolButton7->SetParent(ToolBar1);
    ToolButton7->SetStyle(ui::tbsDivider);

    Panel_Paginacao = new ui::TPanel(this);
    Panel_Paginacao->SetName(QStringLiteral("Panel_Paginacao"));
    Panel_Paginacao->SetParent(ToolBar1);
    Panel_Paginacao->SetCaption(QString());
    Panel_Paginacao->SetBevelOuter(ui::bvNone);
    Panel_Paginacao->SetBounds(0, 0, 200, 50);
    L_Paginacao = rotulo(this, Panel_Paginacao, QStringLiteral("L_Paginacao"), QStringLiteral("Paginação"), 4);
    SpeedButton3 = botaoNavegacao(this, Panel_Paginacao, QStringLiteral("SpeedButton3"),
                                  QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward, 2);
    SpeedButton4 = botaoNavegacao(this, Panel_Paginacao, QStringLiteral("SpeedButton4"),
                                  QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward, 30);
    NumEdit1 = new ui::TCustomNumEdit(this);
    NumEdit1->SetName(QStringLiteral("NumEdit1"));
    NumEdit1->SetParent(Panel_Paginacao);
    NumEdit1->SetBounds(60, 16, 80, 22);
    // Page numbers are whole, so neither decimals nor a fraction in the display format are wanted.
    NumEdit1->SetDecimalPlaces(0);
    NumEdit1->SetDisplayFormat(QStringLiteral("0"));
    NumEdit1->SetValue(1);
    NumEdit1->SetTabStop(true);
    NumEdit1->SetHint(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetShowHint(true);
    // OnEnter prepares the pages, OnExit jumps to the typed number, and OnKeyDown lets the box
    // scroll the viewer.
    NumEdit1->OnEnter = ui::Method(this, &TF_Preview::NumEdit1Enter);
    NumEdit1->OnExit = ui::Method(this, &TF_Preview::NumEdit1Exit);
    NumEdit1->OnKeyDown = ui::Method(this, &TF_Preview::NumEdit1KeyDown);
    SpeedButton5 = botaoNavegacao(this, Panel_Paginacao, QStringLiteral("SpeedButton5"),
                                  QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward, 142);
    SpeedButton6 = botaoNavegacao(this, Panel_Paginacao, QStringLiteral("SpeedButton6"),
                                  QStringLiteral("Última página"), QStyle::SP_MediaSkipForward, 170);
    SpeedButton3->OnClick = ui::Method(this, &TF_Preview::SpeedButton3Click);
    SpeedButton4->OnClick = ui::Method(this, &TF_Preview::SpeedButton4Click);
    SpeedButton5->OnClick = ui::Method(this, &TF_Preview::SpeedButton5Click);
    SpeedButton6->OnClick = ui::Method(this, &TF_Preview::SpeedButton6Click);

    Panel_Zoom = new ui::TPanel(this);
    Panel_Zoom->SetName(QStringLiteral("Panel_Zoom"));
    Panel_Zoom->SetParent(ToolBar1);
    Panel_Zoom->SetCaption(QString());
    Panel_Zoom->SetBevelOuter(ui::bvNone);
    Panel_Zoom->SetBounds(0, 0, 150, 50);
    L_Zoom = rotulo(this, Panel_Zoom, QStringLiteral("L_Zoom"), QStringLiteral("Zoom"), 8);
    AdrockComboBox1 = new ui::TComboBox(this);
    AdrockComboBox1->SetName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->SetParent(Panel_Zoom);
    AdrockComboBox1->SetStyle(ui::csDropDownList);
    AdrockComboBox1->SetBounds(8, 16, 136, 22);
    AdrockComboBox1->SetTabStop(true);
    // AdrockComboBox1Change compares these texts literally, so a changed name must be changed
    // there too. A further percentage needs only a number followed by "%". Page width must stay
    // first, because FormShow selects index 0.
    for (const char* zoom : {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                             "50%", "75%", "100%", "150%"})
        AdrockComboBox1->Items()->Add(QString::fromUtf8(zoom));
    // Equals the number of entries above, so the open list shows them all without scrolling.
    AdrockComboBox1->DropDownCount = 9;
    AdrockComboBox1->OnChange = ui::Method(this, &TF_Preview::AdrockComboBox1Change);
    // Both panels were created at 0, 0; the toolbar lays out its children now that they all exist.
    ToolBar1->Realign();

    Panel1 = new ui::TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(ui::alBottom);
    Panel1->SetHeight(22);
    Panel1->SetCaption(QString());
    Panel1->SetBevelOuter(ui::bvLowered);
    L_Status = new ui::TLabel(this);
    L_Status->SetName(QStringLiteral("L_Status"));
    L_Status->SetParent(Panel1);
    L_Status->SetBounds(6, 4, 300, 14);
    L_Status->SetCaption(QStringLiteral("..."));

    ppViewer1 = new rpt::TReportViewer(this);
    ppViewer1->SetName(QStringLiteral("ppViewer1"));
    ppViewer1->SetParent(this);
    ppViewer1->SetAlign(ui::alClient);
    ppViewer1->DeadSpace = 30;
    ppViewer1->SetZoomPercentage(100);
    // Matches the first zoom entry, which FormShow selects.
    ppViewer1->SetZoomSetting(rpt::zsPageWidth);
    ppViewer1->OnPageChange = ui::Method(this, &TF_Preview::ppViewer1PageChange);
    ppViewer1->OnStatusChange = ui::Method(this, &TF_Preview::ppViewer1StatusChange);

    PopupMenu1 = new ui::TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Imprime1 = item(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QStringLiteral("Ctrl+P"));
    N1 = item(this, PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    Irparapgina1 = item(this, PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QStringLiteral("Ctrl+G"));
    Zoom1 = item(this, PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QStringLiteral("Ctrl+Z"));
    N3 = item(this, PopupMenu1, QStringLiteral("N3"), QStringLiteral("-"));
    // Esc ends up in Close through Sair1Click and the B_Sair button.
    Sair1 = item(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QStringLiteral("Esc"));
    Imprime1->OnClick = ui::Method(this, &TF_Preview::Imprime1Click);
    Irparapgina1->OnClick = ui::Method(this, &TF_Preview::Irparapgina1Click);
    Zoom1->OnClick = ui::Method(this, &TF_Preview::Zoom1Click);
    Sair1->OnClick = ui::Method(this, &TF_Preview::Sair1Click);
    // Set on the form itself rather than on the viewer, so the menu belongs to the whole window.
    SetPopupMenu(PopupMenu1);

    OnShow = ui::Method(this, &TF_Preview::FormShow);
}

// The report is set before the window is shown. ShowModal returns only when the window closes, so
// the caller must keep Report alive for that long.
void TF_Preview::Execute(rpt::TReport* Report)
{
    ppViewer1->SetReport(Report);
    ShowModal();
}

void TF_Preview::FormShow(core::TObject* Sender)
{
    // Cleared at each showing, so the pages of a newly set report are generated again on the first
    // entry into the page box.
    Executed = false;
    AdrockComboBox1->SetItemIndex(0);
}

void TF_Preview::B_SairClick(core::TObject* Sender) { Close(); }

void TF_Preview::B_ImprimeClick(core::TObject* Sender) { ppViewer1->Print(); }

// None of these four writes the page number; the box is updated by ppViewer1PageChange when the
// viewer reports the move.
void TF_Preview::SpeedButton3Click(core::TObject* Sender) { ppViewer1->FirstPage(); }
void TF_Preview::SpeedButton4Click(core::TObject* Sender) { ppViewer1->PriorPage(); }
void TF_Preview::SpeedButton5Click(core::TObject* Sender) { ppViewer1->NextPage(); }
void TF_Preview::SpeedButton6Click(core::TObject* Sender) { ppViewer1->LastPage(); }

// Generates all pages when the page box first gets the focus, so that a typed number can refer to
// any page of the report. Later entries in the same showing return at once.
void TF_Preview::NumEdit1Enter(core::TObject* Sender)
{
    if (Executed)
        return;
    ppViewer1->GenerateAllPages();
    // Set only after the generation, so if that throws, the next entry tries again.
    Executed = true;
}

// Runs both when the focus leaves the box and when Enter is pressed in it. The number is written
// back directly because the page may not have changed, and then no page event can be counted on to
// correct the box.
void TF_Preview::NumEdit1Exit(core::TObject* Sender)
{
    ppViewer1->GotoPage(int(NumEdit1->Value()));
    // A number past the last page (or before the first) shows the page the viewer went to.
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

// Lets the user read the report without leaving the page box: arrows scroll one step, Page Up and
// Page Down scroll ten steps and turn the page at its edge, and Home and End go to the ends of the
// page or the report.
void TF_Preview::NumEdit1KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    QScrollBar* vertical = ppViewer1->VertScrollBar();
    QScrollBar* horizontal = ppViewer1->HorzScrollBar();
    // An exact comparison: Ctrl+Shift+End is not Ctrl alone and is handled like End.
    const bool ctrlAlone = Shift == ui::ssCtrl;
    switch (Key) {
    case ui::VK_RETURN:
        NumEdit1Exit(Sender);
        break;
    case ui::VK_PRIOR:
        if (vertical->value() > vertical->minimum()) {
            // The scroll bar limits the value to its range: at 150 with a step of 20 the target is
            // -50, which becomes the minimum, say 0. The next press then finds the bar at its
            // minimum and turns the page.
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        } else if (ppViewer1->AbsolutePageNo() > 1) {
            // Reached only at the top of the page. On page 1 nothing happens; otherwise the
            // previous page is shown from its bottom, so reading upwards continues without a gap.
            ppViewer1->PriorPage();
            vertical->setValue(vertical->maximum());
        }
        break;
    case ui::VK_NEXT:
        if (vertical->value() < vertical->maximum()) {
            // Mirror of Page Up: at 350 with a step of 20 and a maximum of 500, the target 550
            // stops at 500, and the next press turns the page.
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        } else if (ppViewer1->AbsolutePageNo() < ppViewer1->PageCount()) {
            // A page that fits the window has equal minimum and maximum, so each press comes
            // straight here. The new page starts at its top, and the last page stays where it is.
            ppViewer1->NextPage();
            vertical->setValue(vertical->minimum());
        }
        break;
    case ui::VK_END:
        // With Ctrl alone the key goes to the last page of the report, otherwise to the bottom of
        // the current page; Home works the same way towards the start.
        if (ctrlAlone)
            ppViewer1->LastPage();
        else
            vertical->setValue(vertical->maximum());
        break;
    case ui::VK_HOME:
        if (ctrlAlone)
            ppViewer1->FirstPage();
        else
            vertical->setValue(vertical->minimum());
        break;
    // The four arrows never turn the page: at either end the scroll bar just keeps its limit.
    case ui::VK_LEFT: horizontal->setValue(horizontal->value() - horizontal->singleStep()); break;
    case ui::VK_RIGHT: horizontal->setValue(horizontal->value() + horizontal->singleStep()); break;
    case ui::VK_UP: vertical->setValue(vertical->value() - vertical->singleStep()); break;
    case ui::VK_DOWN: vertical->setValue(vertical->value() + vertical->singleStep()); break;
    // Other keys, such as digits, are left to the edit box.
    default: break;
    }
}

void TF_Preview::AdrockComboBox1Change(core::TObject* Sender)
{
    const QString escolha = AdrockComboBox1->Text();
    // The named entries are matched by their full text. The rest lose their last character and are
    // read as a number: "75%" becomes "75" and then 75.
    if (escolha == QStringLiteral("Largura da Página"))
        ppViewer1->SetZoomSetting(rpt::zsPageWidth);
    else if (escolha == QStringLiteral("Página Inteira"))
        ppViewer1->SetZoomSetting(rpt::zsWholePage);
    else if (escolha == QStringLiteral("Tamanho Normal"))
        ppViewer1->SetZoomPercentage(100);
    else if (escolha.endsWith(QLatin1Char('%')))
        ppViewer1->SetZoomPercentage(escolha.chopped(1).toInt());
    // Returns the focus so that the arrow and page keys scroll the report instead of changing the
    // zoom entry. Entering the box also runs NumEdit1Enter, so a first zoom choice can be what
    // generates all the pages.
    NumEdit1->SetFocus();
}

// Keeps the box in step with page moves from the buttons and the keyboard alike.
void TF_Preview::ppViewer1PageChange(core::TObject* Sender) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); }

void TF_Preview::ppViewer1StatusChange(core::TObject* Sender) { L_Status->SetCaption(ppViewer1->Status()); }

// Printing and leaving go through Click of the toolbar buttons, so menu and toolbar share one
// handler each.
void TF_Preview::Imprime1Click(core::TObject* Sender) { B_Imprime->Click(); }
// Moving the focus is the whole action: the user then types a number and presses Enter, and
// NumEdit1KeyDown makes the jump.
void TF_Preview::Irparapgina1Click(core::TObject* Sender) { NumEdit1->SetFocus(); }
void TF_Preview::Zoom1Click(core::TObject* Sender) { AdrockComboBox1->SetFocus(); }
void TF_Preview::Sair1Click(core::TObject* Sender) { B_Sair->Click(); }
