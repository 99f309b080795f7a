/*
 * Builds the white strip at the top of the base windows, the buttons, separators and menu items
 * that go with it, and the Escape shortcut. A window's constructor calls CriaToolBarHeader first,
 * copies the returned pointers into its own fields and hands ToolBar1 to CriaBotao and
 * CriaSeparador. The form owns what is built here, while the parent decides where a control is
 * drawn. A menu item tied to a button runs through that button's Click, so both routes end in one
 * handler.
 */
#include "framework/C_Global_Form.h"

TToolBarHeader CriaToolBarHeader(ui::TForm* form, int buttonWidth, int buttonHeight)
{
    TToolBarHeader h;
    h.Panel_ToolBar = new ui::TPanel(form);
    h.Panel_ToolBar->SetName(QStringLiteral("Panel_ToolBar"));
    h.Panel_ToolBar->SetParent(form);
    h.Panel_ToolBar->SetCaption(QString());
    h.Panel_ToolBar->SetBevelOuter(ui::bvNone);
    h.Panel_ToolBar->SetParentColor(false);
    h.Panel_ToolBar->SetColor(ui::clWhite);
    h.Panel_ToolBar->SetHeight(37);
    h.Panel_ToolBar->SetAlign(ui::alTop);

    h.Bevel_Panel = new ui::TBevel(form);
    h.Bevel_Panel->SetName(QStringLiteral("Bevel_Panel"));
    h.Bevel_Panel->SetParent(h.Panel_ToolBar);
    h.Bevel_Panel->SetShape(ui::bsBottomLine);
    h.Bevel_Panel->SetHeight(3);
    h.Bevel_Panel->SetAlign(ui::alBottom);

    h.Panel_TopToolBar = new ui::TPanel(form);
    h.Panel_TopToolBar->SetName(QStringLiteral("Panel_TopToolBar"));
    h.Panel_TopToolBar->SetParent(h.Panel_ToolBar);
    h.Panel_TopToolBar->SetCaption(QString());
    h.Panel_TopToolBar->SetBevelOuter(ui::bvNone);
    h.Panel_TopToolBar->SetParentColor(false);
    h.Panel_TopToolBar->SetColor(ui::clWhite);
    h.Panel_TopToolBar->SetHeight(5);
    h.Panel_TopToolBar->SetAlign(ui::alTop);

    h.ToolBar1 = new ui::TToolBar(form);
    h.ToolBar1->SetName(QStringLiteral("ToolBar1"));
    h.ToolBar1->SetParent(h.Panel_ToolBar);
    h.ToolBar1->SetParentColor(false);
    h.ToolBar1->SetColor(ui::clWhite);
    h.ToolBar1->SetFlat(false);
    h.ToolBar1->SetShowCaptions(true);
    h.ToolBar1->SetButtonWidth(buttonWidth);
    h.ToolBar1->SetButtonHeight(buttonHeight);
    // With 26 px buttons the bar is 29 px high; the 5 px spacer and the 3 px bottom line bring
    // that to 37, exactly the fixed height of Panel_ToolBar. Taller buttons need a taller strip as
    // well.
    h.ToolBar1->SetHeight(buttonHeight + 3);
    h.ToolBar1->SetAlign(ui::alTop);
    return h;
}

ui::TSpeedButton* CriaBotao(ui::TForm* form, ui::TToolBar* toolBar, const QString& name,
                            const QString& caption, const QString& hint, int width, int height)
{
    auto* b = new ui::TSpeedButton(form);
    b->SetName(name);
    b->SetParent(toolBar);
    b->SetBounds(0, 0, width, height);
    // The caption has to be in place before the width test below, which asks the widget how much
    // room its content needs. The width passed in is thus a minimum: at 70, a wish for 84 gives 84
    // and a wish for 60 stays at 70.
    b->SetCaption(caption);
    // Our font and icons are wider than the original's: never cut a caption to "Im...me".
    if (b->Widget()->sizeHint().width() > width)
        b->SetWidth(b->Widget()->sizeHint().width());
    b->SetHint(hint);
    b->SetShowHint(true);
    // Laid out again only now, once the final width is known.
    toolBar->Realign();
    return b;
}

ui::TToolButton* CriaSeparador(ui::TForm* form, ui::TToolBar* toolBar, const QString& name, int width)
{
    auto* s = new ui::TToolButton(form);
    s->SetName(name);
    s->SetParent(toolBar);
    s->SetStyle(ui::tbsSeparator);
    s->SetWidth(width);
    toolBar->Realign();
    return s;
}

ui::TMenuItem* CriaItemMenu(ui::TForm* form, ui::TPopupMenu* menu, const QString& name,
                            const QString& caption, const QString& shortCut)
{
    auto* item = new ui::TMenuItem(form);
    item->SetName(name);
    item->SetCaption(caption);
    if (!shortCut.isEmpty())
        item->SetShortCut(shortCut);
    menu->Items()->Add(item);
    return item;
}

ui::TMenuItem* CriaItemMenu(ui::TForm* form, ui::TPopupMenu* menu, const QString& name,
                            const QString& caption, const QString& shortCut, ui::TControl* button)
{
    ui::TMenuItem* item = CriaItemMenu(form, menu, name, caption, shortCut);
    // The click handler is looked up when the item is used, so a handler swapped on the button
    // later, as TF_Print_Form::FormCreate does, also serves the shortcut. The lambda keeps a bare
    // pointer: the button must live as long as the item.
    item->OnClick = [button](core::TObject*) { button->Click(); };
    item->SetLinkedControl(button);
    return item;
}

void EscapeClica(ui::TForm* form, ui::TControl* cancela)
{
    form->SetKeyPreview(true);
    // The handler present at this moment is kept and still receives the other keys, Shift+Esc
    // among them. One assigned to OnKeyDown afterwards replaces this lambda, and Escape with it,
    // so a form sets its own first.
    form->OnKeyDown = [cancela, anterior = form->OnKeyDown](core::TObject* Sender, int& Key, ui::TShiftState Shift) {
        if (Key == ui::VK_ESCAPE && Shift == 0) {
            // Zeroed before the click, so the key counts as used.
            Key = 0;
            cancela->Click();
            return;
        }
        if (anterior)
            anterior(Sender, Key, Shift);
    };
}

TF_Global_Form::TF_Global_Form(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_Global_Form"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(400);
    SetClientHeight(212);
    const TToolBarHeader h = CriaToolBarHeader(this, 70, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
}

void TF_Global_Form::B_SairClick(core::TObject* Sender)
{
    Close();
}
