// The keyboard: Enter as Tab, the focus and OnExit, key preview, dialog keys and menu shortcuts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <functional>

#include "core/Exceptions.h"
#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {

// A control that uses Enter itself, as a data grid moving to its next column does.
class GridLike : public TEdit {
    NORIX_CLASS(GridLike, TEdit)
public:
    using TEdit::TEdit;
    int column = 0;
    // Counts how often it is asked, and the Enter test expects one count per key press. Code that
    // queries this twice for the same key would move such a grid two columns.
    TEnterKeyUse EnterKeyUse() override { ++column; return TEnterKeyUse::Handled; }
};

// A window as the single-window bases build it: key preview on, Enter as Tab in FormKeyPress.
class TF_Teclado : public TForm {
    // Creation order gives the tab order: first the panel with its four edits, then M_Obs, E_Dois
    // and Grid on the form. Of the panel's edits only E_Um can be reached by Tab, so the next stop
    // after it is M_Obs. The tests rely on this order.
    NORIX_CLASS(TF_Teclado, TForm)
public:
    explicit TF_Teclado(TComponent* owner) : TForm(owner)
    {
        // With key preview the form's OnKeyPress runs before that of the focused control, which
        // lets a single handler turn Enter into Tab for the whole window.
        SetKeyPreview(true);
        OnKeyPress = Method(this, &TF_Teclado::FormKeyPress);
        Panel = new TPanel(this);
        Panel->SetParent(this);
        Panel->SetBounds(0, 0, 300, 200);
        E_Um = edit("E_Um", Panel);
        E_Desligado = edit("E_Desligado", Panel);
        E_Desligado->SetEnabled(false);
        E_Oculto = edit("E_Oculto", Panel);
        E_Oculto->SetVisible(false);
        E_SemTab = edit("E_SemTab", Panel);
        E_SemTab->SetTabStop(false);
        M_Obs = new TMemo(this);
        M_Obs->SetName("M_Obs");
        M_Obs->SetParent(this);
        E_Dois = edit("E_Dois", this);
        Grid = new GridLike(this);
        Grid->SetParent(this);
        Grid->SetName("Grid");
    }
    // The form owns the edit whichever parent it sits on, so callers may place it on a panel or a
    // tab sheet and need not free it.
    TEdit* edit(const QString& name, TWinControl* parent)
    {
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(parent);
        return e;
    }
    // Read at each key press, so a test can switch it after the window is shown and the next Enter
    // follows the new setting.
    bool memoKeepsEnter = false;
    TPanel* Panel;
    TEdit *E_Um, *E_Desligado, *E_Oculto, *E_SemTab, *E_Dois;
    TMemo* M_Obs;
    GridLike* Grid;
protected:
    void FormKeyPress(TObject* Sender, QChar& Key) override { EnterAsTab(Key, memoKeepsEnter); }
};

class Keyboard : public gui::GuiTest {
protected:
    // The base set-up runs before the form is created, and TearDown frees the form before the base
    // cleans up, so the window exists only within the base fixture's lifetime. Showing the form
    // already puts the focus on E_Um, from where most tests start.
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        form = core::Create<TF_Teclado>(nullptr);
        form->Show();
    }
    void TearDown() override
    {
        core::FreeAndNil(form);
        gui::GuiTest::TearDown();
    }
    TF_Teclado* form = nullptr;
};

} // namespace

TEST_F(Keyboard, ShowingFocusesTheFirstControlInTabOrder)
{
    EXPECT_EQ(form->ActiveControl(), form->E_Um);
}

TEST_F(Keyboard, EnterMovesToTheNextControlThatCanTakeTheFocus)
{
    // From E_Um the move passes E_Desligado (disabled), E_Oculto (hidden) and E_SemTab (no tab
    // stop), then leaves the panel and lands on the memo.
    gui::pressKey(*form, VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->M_Obs) << "skips disabled, hidden and TabStop-off edits";
    gui::pressKey(*form, VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->E_Dois) << "without the memo exception Enter leaves the memo";
    // The Enter that moved the focus must be consumed, or the memo would hold a line break by now.
    EXPECT_EQ(form->M_Obs->Text(), "");
    // Order 0 puts E_Dois before the panel, so the form's order becomes E_Dois, Panel, M_Obs,
    // Grid. The control after the memo is then Grid instead of E_Dois.
    form->E_Dois->SetTabOrder(0);
    gui::focus(*form->M_Obs);
    gui::pressKey(*form, VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->Grid) << "E_Dois went first in the form's tab order";
}

TEST_F(Keyboard, MemoExceptionLeavesEnterToTheMemo)
{
    form->memoKeepsEnter = true;
    gui::type(*form->M_Obs, "linha 1");
    gui::pressKey(*form, VK_RETURN);
    // 'A' is a virtual key code here, not a character: pressed without Shift it types a small "a",
    // hence the text checked below.
    gui::pressKey(*form, 'A');
    EXPECT_EQ(form->ActiveControl(), form->M_Obs);
    EXPECT_EQ(form->M_Obs->Lines()->Count(), 2) << form->M_Obs->Text().toStdString();
    EXPECT_EQ(form->M_Obs->Text(), "linha 1\na");
    // An edit still moves on.
    gui::focus(*form->E_Dois);
    gui::pressKey(*form, VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->Grid);
}

TEST_F(Keyboard, ControlThatUsesEnterKeepsTheFocusAndTheKey)
{
    int keysSeen = 0;
    // Adds 1 when the character is 13, the carriage return Enter produces, and 0 for other keys.
    // It checks that EnterAsTab does not clear the key when the control handles Enter itself.
    form->Grid->OnKeyPress = [&](TObject*, QChar& key) { keysSeen += key == QChar(13); };
    gui::focus(*form->Grid);
    gui::pressKey(*form, VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->Grid);
    EXPECT_EQ(form->Grid->column, 1);
    EXPECT_EQ(keysSeen, 1) << "the grid receives the Enter key too";
}

TEST_F(Keyboard, AbortInOnExitLeavesTheFocusInPlace)
{
    int exits = 0;
    // The handler runs on each attempt to leave, refused or not. Enter and the focus call are both
    // aborted while the text is empty, and leaving after typing "1" succeeds, which makes the
    // three exits counted at the end.
    form->E_Um->OnExit = [&](TObject*) {
        ++exits;
        if (form->E_Um->Text().isEmpty())
            core::Abort();
    };
    gui::pressKey(*form, VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->E_Um);
    // gui::focus reports whether the control really got the focus, so a refused exit shows as
    // false here.
    EXPECT_FALSE(gui::focus(*form->E_Dois));
    EXPECT_EQ(form->ActiveControl(), form->E_Um);
    EXPECT_TRUE(user.history().empty()) << "an abort shows nothing";

    gui::typeAndLeave(*form->E_Um, "1");
    EXPECT_EQ(form->ActiveControl(), form->M_Obs);
    EXPECT_EQ(exits, 3);
}

TEST_F(Keyboard, OtherErrorsInOnExitAreShownAndKeepTheFocus)
{
    // Unlike an abort, an ordinary exception is shown to the user as an error box with OK. It must
    // not escape to the caller, and the field keeps the focus so the value can be corrected.
    form->E_Um->OnExit = [](TObject*) { throw core::Exception("Código inválido!"); };
    user.expectMessage("Código inválido!").withType(mtError).withButtons({mbOK});
    gui::leave(*form->E_Um);
    EXPECT_EQ(form->ActiveControl(), form->E_Um);
}

TEST_F(Keyboard, OnExitMayMoveTheFocusElsewhereOnce)
{
    int exits = 0, enters = 0;
    // SetFocus is called while E_Um is already being left. That inner move must not fire E_Um's
    // OnExit again, or the handler would call itself without end; the single exit counted below
    // pins this down.
    form->E_Um->OnExit = [&](TObject*) {
        ++exits;
        form->E_Dois->SetFocus();
    };
    form->E_Dois->OnEnter = [&](TObject*) { ++enters; };
    gui::focus(*form->E_Um);
    // False because the memo asked for did not get the focus: the handler had sent it to E_Dois,
    // and the outer move must not override that.
    EXPECT_FALSE(gui::focus(*form->M_Obs));
    EXPECT_EQ(form->ActiveControl(), form->E_Dois) << "the move made in OnExit wins";
    EXPECT_TRUE(form->E_Dois->Focused());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 1);
}

// An OnExit that rebuilds the window's fields, as a number field that loads another record does:
// the field the focus was going to is freed and a new one stands in its place.
TEST_F(Keyboard, OnExitThatFreesTheControlTheFocusGoesToEndsTheMove)
{
    struct Case {
        const char* how;
        std::function<void(TWinControl& into)> move;
    };
    const std::vector<Case> cases = {
        {"Tab", [&](TWinControl&) { gui::pressKey(*form, VK_TAB); }},
        {"click", [&](TWinControl& into) { gui::mouseClick(into); }},
    };
    QApplication::setActiveWindow(form->Widget());   // so that a click moves Qt's focus
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The pointer is taken before the move because the handler replaces form->M_Obs. It is
        // passed on while the memo is still alive and must not be used once the move has run.
        TMemo* doomed = form->M_Obs;   // after E_Um in tab order
        int exits = 0;
        form->E_Um->OnExit = [&](TObject*) {
            ++exits;
            core::FreeAndNil(form->M_Obs);
            form->M_Obs = new TMemo(form);
            form->M_Obs->SetParent(form);
            // Puts the new memo right after the panel, which has order 0, so it takes the place of
            // the freed one. Without this it would come last, and the closing Tab would reach
            // E_Dois instead.
            form->M_Obs->SetTabOrder(1);
        };
        gui::focus(*form->E_Um);
        c.move(*doomed);
        EXPECT_EQ(exits, 1);
        // The target no longer exists, so the move is dropped and the focus stays on the field
        // being left. The new memo is not taken as a substitute during the same move.
        EXPECT_EQ(form->ActiveControl(), form->E_Um);
        EXPECT_EQ(QApplication::focusWidget(), form->E_Um->Widget()) << "Qt's focus is on the living field";
        // The handler refers to this pass's exits counter, so it has to go before the pass ends.
        // Clearing it also lets the next Tab leave E_Um without rebuilding the memo again.
        form->E_Um->OnExit = nullptr;
        gui::pressKey(*form, VK_TAB);
        EXPECT_EQ(form->ActiveControl(), form->M_Obs) << "the next Tab reaches the field built in its place";
    }
}

TEST_F(Keyboard, OnExitThatFreesBothControlsLandsOnTheFirstLivingOne)
{
    QApplication::setActiveWindow(form->Widget());
    // Freeing the panel takes its children along, including E_Um, whose exit event is still
    // running, and the clicked edit. FreeAndNil clears just the Panel pointer, so form->E_Um and
    // form->E_SemTab must not be touched afterwards.
    form->E_Um->OnExit = [&](TObject*) { core::FreeAndNil(form->Panel); };
    TEdit* clicked = form->E_SemTab;   // on the panel too
    gui::focus(*form->E_Um);
    gui::mouseClick(*clicked);
    // With both ends of the move gone, the focus goes to the first remaining control that accepts
    // it, the memo that followed the panel.
    EXPECT_EQ(form->ActiveControl(), form->M_Obs);
    EXPECT_EQ(QApplication::focusWidget(), form->M_Obs->Widget());
}

// An OnExit that disables or hides the field the focus goes to (the value typed makes it
// unneeded): the focus goes on to the next field that takes it, by Tab and by a click alike, and
// Qt's focus is where the window says.
TEST_F(Keyboard, OnExitThatDisablesTheNextFieldMovesOnToTheOneAfter)
{
    QApplication::setActiveWindow(form->Widget());
    struct Case {
        const char* how;
        std::function<void(TWinControl&)> apaga;
        std::function<void(TWinControl& into)> move;
    };
    const std::vector<Case> cases = {
        {"disabled, Tab", [](TWinControl& c) { c.SetEnabled(false); }, [&](TWinControl&) { gui::pressKey(*form, VK_TAB); }},
        {"hidden, Tab", [](TWinControl& c) { c.SetVisible(false); }, [&](TWinControl&) { gui::pressKey(*form, VK_TAB); }},
        {"disabled, click", [](TWinControl& c) { c.SetEnabled(false); }, [&](TWinControl& into) { gui::mouseClick(into); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case leaves the memo disabled or hidden, so both properties are restored before the
        // next. Otherwise the move would skip the memo from the start and the change made during
        // OnExit would go untested.
        form->M_Obs->SetEnabled(true);
        form->M_Obs->SetVisible(true);
        form->E_Um->OnExit = [&](TObject*) { c.apaga(*form->M_Obs); };
        gui::focus(*form->E_Um);
        c.move(*form->M_Obs);
        // E_Dois follows the memo in tab order. A click aimed at the memo must end up here as
        // well, not back on E_Um.
        EXPECT_EQ(form->ActiveControl(), form->E_Dois);
        EXPECT_EQ(QApplication::focusWidget(), form->E_Dois->Widget());
        // The handler holds a reference to this pass's case, and the next pass sets its own.
        form->E_Um->OnExit = nullptr;
    }
}

TEST_F(Keyboard, TabInAWindowsOnlyFieldReachesItsKeyHandlers)
{
    core::Owned<TForm> lone(core::Create<TForm>(nullptr));
    auto* numero = new TEdit(lone.get());
    numero->SetParent(lone.get());
    // The speed button adds a second control without adding a second stop, so Tab has nowhere to
    // go and is delivered to the edit as an ordinary key.
    auto* botao = new TSpeedButton(lone.get());   // takes no focus
    botao->SetParent(lone.get());
    QList<int> keys;
    numero->OnKeyDown = [&](TObject*, int& key, TShiftState) { keys << key; };
    lone->Show();
    gui::pressKey(*numero, VK_TAB);
    EXPECT_EQ(keys, QList<int>{VK_TAB});
    EXPECT_EQ(lone->ActiveControl(), numero);
    gui::pressKey(*form, VK_TAB);
    EXPECT_EQ(form->ActiveControl(), form->M_Obs) << "where there is a next field, Tab moves there";
}

TEST_F(Keyboard, OnKeyPressCanSwallowOrChangeTheKey)
{
    // The key comes by reference: setting it to 0 drops the character, and another value replaces
    // it. From "axb" the first letter becomes A, the x disappears and the last becomes B.
    form->E_Um->OnKeyPress = [](TObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QChar(0);
        else
            key = key.toUpper();
    };
    gui::type(*form->E_Um, "axb");
    EXPECT_EQ(form->E_Um->Text(), "AB");
}

TEST_F(Keyboard, KeyPreviewDecidesWhetherTheFormSeesKeysFirst)
{
    QStringList order;
    // Both handlers leave the key unchanged, so it travels on from the form to the edit. The first
    // F5 gives "form", "edit"; after preview is off, the second gives "edit" alone.
    form->OnKeyDown = [&](TObject*, int& key, TShiftState) { order << "form"; };
    form->E_Um->OnKeyDown = [&](TObject*, int& key, TShiftState) { order << "edit"; };
    gui::pressKey(*form, VK_F5);
    form->SetKeyPreview(false);
    gui::pressKey(*form, VK_F5);
    EXPECT_EQ(order, (QStringList{"form", "edit", "edit"}));
}

TEST_F(Keyboard, F3InACodeEditClicksItsSearchButton)
{
    int searches = 0;
    auto* search = new TSpeedButton(form);
    search->SetParent(form->Panel);
    search->OnClick = [&](TObject*) { ++searches; };
    // ClickOnF3 returns a handler bound to this button. F3 and Shift+F3 click it once each, F4 is
    // ignored and a disabled button is not clicked, so the total is 2.
    form->E_Um->OnKeyDown = ClickOnF3(search, true);
    gui::pressKey(*form, VK_F3);
    gui::pressKey(*form, VK_F3, ssShift);
    gui::pressKey(*form, VK_F4);
    search->SetEnabled(false);
    gui::pressKey(*form, VK_F3);
    EXPECT_EQ(searches, 2);
}

TEST_F(Keyboard, DefaultAndCancelButtonsTakeEnterAndEsc)
{
    QStringList clicks;
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetDefault(true);
    ok->OnClick = [&](TObject*) { clicks << "ok"; };
    auto* cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetCancel(true);
    cancel->OnClick = [&](TObject*) { clicks << "cancel"; };
    // Neither button has the focus, so the form has to find them by their Default and Cancel
    // marks. Had Enter-as-Tab run first, the focus would now be on the memo.
    gui::pressKey(*form, VK_RETURN);
    gui::pressKey(*form, VK_ESCAPE);
    EXPECT_EQ(clicks, (QStringList{"ok", "cancel"}));
    EXPECT_EQ(form->ActiveControl(), form->E_Um) << "the Default button took Enter before Enter-as-Tab";
}

TEST_F(Keyboard, MenuShortcutsReachTheirItemsWhileTheirControlHasTheFocus)
{
    QStringList clicked;
    auto* formMenu = new TPopupMenu(form);
    form->SetPopupMenu(formMenu);
    auto* panelMenu = new TPopupMenu(form);
    form->Panel->SetPopupMenu(panelMenu);
    // Builds an item that logs its own caption. The caption is captured by value because the
    // handler runs long after this call has returned; the list is captured by reference and is
    // cleared between cases.
    auto item = [&](TPopupMenu* menu, const QString& caption, const QString& shortCut) {
        auto* i = new TMenuItem(form);
        i->SetCaption(caption);
        i->SetShortCut(shortCut);
        i->OnClick = [&clicked, caption](TObject*) { clicked << caption; };
        menu->Items()->Add(i);
        return i;
    };
    item(formMenu, "Novo", "Ins");
    item(formMenu, "Grava", "Ctrl+S");
    item(formMenu, "Altera", "Alt+Enter");
    item(formMenu, "Exclui", "Ctrl+Del");
    TMenuItem* sair = item(formMenu, "Sair", "Esc");
    TMenuItem* filtro = item(formMenu, "Filtro", "Ctrl+F");
    item(panelMenu, "Localizar", "F3");

    // An empty expected text means that no item may run. The focus matters as much as the key: a
    // menu on the panel answers only while the focus is inside the panel, whereas the form's menu
    // answers for both edits.
    struct Case { TWinControl* focus; int vk; TShiftState shift; const char* expected; };
    const std::vector<Case> cases = {
        {form->E_Um, VK_INSERT, 0, "Novo"},
        {form->E_Um, 'S', ssCtrl, "Grava"},
        {form->E_Dois, VK_RETURN, ssAlt, "Altera"},
        {form->E_Dois, VK_DELETE, ssCtrl, "Exclui"},
        {form->E_Dois, VK_ESCAPE, 0, "Sair"},
        {form->E_Um, VK_F3, 0, "Localizar"},      // E_Um sits on the panel
        {form->E_Dois, VK_F3, 0, ""},             // E_Dois does not
        {form->E_Um, 'S', 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        clicked.clear();
        gui::focus(*c.focus);
        gui::pressKey(*c.focus, c.vk, c.shift);
        EXPECT_EQ(clicked, c.expected[0] ? QStringList{c.expected} : QStringList{});
    }
    // A hidden item keeps its shortcut; a disabled one does not run.
    clicked.clear();
    // The focus is still on E_Um from the last case. Esc must reach the hidden "Sair" and Ctrl+F
    // must not run the disabled "Filtro", so the list holds one entry.
    sair->SetVisible(false);
    filtro->SetEnabled(false);
    gui::pressKey(*form, VK_ESCAPE);
    gui::pressKey(*form, 'F', ssCtrl);
    EXPECT_EQ(clicked, QStringList{"Sair"});
}

TEST_F(Keyboard, CtrlTabTurnsThePageFromAFieldInsideIt)
{
    auto* paginas = new TPageControl(form);
    paginas->SetName("PageControl1");
    paginas->SetParent(form);
    paginas->SetBounds(0, 220, 300, 150);
    std::vector<TEdit*> campos;
    for (const char* nome : {"Geral", "Oculta", "Obs"}) {
        auto* pagina = new TTabSheet(form);
        pagina->SetName(QStringLiteral("Tab") + nome);
        pagina->SetPageControl(paginas);
        campos.push_back(form->edit(QStringLiteral("E_") + nome, pagina));
    }
    // Hides the middle page, so that going from page 0 to page 2 proves hidden tabs are skipped.
    paginas->Pages(1)->SetTabVisible(false);
    int trocas = 0;
    paginas->OnChange = [&](TObject*) { ++trocas; };
    bool recusa = false;
    // The flag is off for the first three turns, so this field can be left normally. Once set, the
    // abort in OnExit must stop the page from turning, not just the focus from moving.
    campos[2]->OnExit = [&](TObject*) { if (recusa) core::Abort(); };

    ASSERT_TRUE(gui::focus(*campos[0]));
    struct Case { TShiftState shift; int page; TEdit* focused; };
    // The cases build on each other: forward from 0 to 2, forward past the end to 0, then backward
    // past the start to 2. Each turn also focuses the edit on the page reached.
    const Case cases[] = {
        {ssCtrl, 2, campos[2]},             // the hidden tab is passed over
        {ssCtrl, 0, campos[0]},             // and round again
        {ssCtrl | ssShift, 2, campos[2]},
    };
    for (const Case& c : cases) {
        gui::pressKey(*form, VK_TAB, c.shift);
        EXPECT_EQ(paginas->ActivePageIndex(), c.page);
        EXPECT_EQ(form->ActiveControl(), c.focused);
        EXPECT_EQ(static_cast<QLineEdit*>(c.focused->Widget())->text(), QString());   // no Tab typed
    }
    // One change event for each of the three turns, and none for the hidden page passed on the
    // way.
    EXPECT_EQ(trocas, 3);
    recusa = true;   // a field that refuses to be left keeps its page
    gui::pressKey(*form, VK_TAB, ssCtrl);
    EXPECT_EQ(paginas->ActivePageIndex(), 2);
    EXPECT_EQ(form->ActiveControl(), campos[2]);
}

TEST_F(Keyboard, AltAnswersTheFirstControlMarkingTheKeyWhateverItsKind)
{
    int novos = 0;
    auto* novo = new TSpeedButton(form);
    novo->SetParent(form->Panel);
    novo->SetCaption("&Novo");
    novo->OnClick = [&](TObject*) { ++novos; };
    // Captions come in as UTF-8 bytes and are decoded explicitly because some hold accented
    // letters. The tops keep the buttons below one another.
    const auto radio = [&](const char* legenda, int top) {
        auto* r = new TRadioButton(form);
        r->SetParent(form);
        r->SetCaption(QString::fromUtf8(legenda));
        r->SetTop(top);
        return r;
    };
    TRadioButton* minusculas = radio("Mi&núsculas", 230);   // N is Novo's: it comes first
    TRadioButton* identico = radio("&Idêntico", 250);
    auto* ativo = new TCheckBox(form);
    ativo->SetParent(form);
    ativo->SetCaption("&Ativo");
    ativo->SetTop(270);
    auto* obs = new TLabel(form);
    obs->SetParent(form);
    obs->SetCaption(QString::fromUtf8("&Observação"));
    // A label cannot take the focus itself, so Alt+O goes to the control it points to, the memo.
    obs->FocusControl = form->M_Obs;
    // A template lambda, so that it returns the exact class it was given and callers can go on to
    // use Items or AddItem without a cast.
    const auto grupo = [&]<class G>(G* g, const char* legenda, int top) {
        g->SetParent(form);
        g->SetCaption(QString::fromUtf8(legenda));
        g->SetBounds(320, top, 150, 60);
        return g;
    };
    auto* nota = grupo(new TGroupBox(form), " &Nota ", 10);           // N is Novo's
    auto* numero = new TEdit(form);
    numero->SetParent(nota);
    auto* dados = grupo(new TGroupBox(form), " &Grupo ", 80);         // a group: its first field
    auto* codigo = new TEdit(form);
    codigo->SetParent(dados);
    auto* prazo = grupo(new TRadioGroup(form), "&Prazo", 150);        // a radio group: its button
    prazo->Items()->Add("30 dias");
    prazo->Items()->Add("60 dias");
    // Selects the second button, so Alt+P must focus the checked one, Buttons(1), rather than
    // simply the first.
    prazo->SetItemIndex(1);
    auto* forma = grupo(new TcxRadioGroup(form), "&Forma", 220);
    forma->AddItem("Boleto");
    auto* paginas = new TPageControl(form);
    paginas->SetParent(form);
    paginas->SetBounds(480, 10, 200, 120);
    for (const char* legenda : {"Geral", "&Nota Fiscal", "&Transporte"}) {   // N is Novo's
        auto* pagina = new TTabSheet(form);
        pagina->SetPageControl(paginas);
        pagina->SetCaption(legenda);
    }

    QApplication::setActiveWindow(form->Widget());   // Qt's own shortcuts answer in the active window
    ASSERT_TRUE(gui::focus(*form->E_Um));
    // Four captions mark N besides Novo or after it: a radio button, a group box and a tab compete
    // with the speed button, which sits on the panel and so comes first. Its handler alone may
    // run.
    gui::pressKey(*form, 'N', ssAlt);
    EXPECT_EQ(novos, 1);
    EXPECT_FALSE(minusculas->Checked());
    gui::pressKey(*form, 'I', ssAlt);
    EXPECT_TRUE(identico->Checked());
    EXPECT_EQ(form->ActiveControl(), identico);
    gui::pressKey(*form, 'A', ssAlt);
    EXPECT_TRUE(ativo->Checked());
    EXPECT_EQ(form->ActiveControl(), ativo);
    gui::pressKey(*form, 'O', ssAlt);
    EXPECT_EQ(form->ActiveControl(), form->M_Obs);
    // Group boxes and tabs answer through the window too, never by a key of Qt's own.
    gui::pressKey(*form, 'N', ssAlt);
    EXPECT_EQ(novos, 2);
    // Repeated with the focus on the memo: the group box must not pull it into its field and the
    // "&Nota Fiscal" tab must not open, although both mark N.
    EXPECT_NE(form->ActiveControl(), numero);
    EXPECT_EQ(paginas->ActivePageIndex(), 0);
    gui::pressKey(*form, 'T', ssAlt);
    // "&Transporte" is the third tab, index 2. The caption checked next still holds its mark, so
    // handling the key must not strip it from what Caption returns.
    EXPECT_EQ(paginas->ActivePageIndex(), 2);
    EXPECT_EQ(paginas->Pages(2)->Caption(), "&Transporte");
    gui::pressKey(*form, 'G', ssAlt);
    EXPECT_EQ(form->ActiveControl(), codigo);
    gui::pressKey(*form, 'P', ssAlt);
    EXPECT_EQ(form->ActiveControl(), prazo->Buttons(1));
    gui::pressKey(*form, 'F', ssAlt);
    // This radio group takes the focus as a whole, unlike the TRadioGroup above, where one of its
    // buttons does.
    EXPECT_EQ(form->ActiveControl(), forma);
    EXPECT_EQ(nota->Caption(), " &Nota ");
    // E_Um had the focus for the first Alt+N, and the letter must not have been typed into it as
    // text.
    EXPECT_EQ(static_cast<QLineEdit*>(form->E_Um->Widget())->text(), QString());
}
