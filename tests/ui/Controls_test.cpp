// What the controls show and which events they fire.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {
// Gives each test a fresh form, not yet shown, and a helper that fills it. The tests show the form
// themselves when they need focus or typing.
class Controls : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        form = core::Create<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // The form goes before the base fixture is torn down, the reverse of SetUp, and takes the
        // controls of the test with it.
        core::FreeAndNil(form);
        gui::GuiTest::TearDown();
    }
    // Creates a control that the form both owns and displays, so tests never free one. The order
    // of the calls matters where a test leaves a field and expects the next control added to
    // receive the focus.
    template <class T> T* add()
    {
        auto* c = new T(form);
        // Ownership alone only settles who frees the control; the parent is what places it on the
        // form.
        c->SetParent(form);
        return c;
    }
    TForm* form = nullptr;
};
} // namespace

TEST_F(Controls, MaskEditTextFollowsTheMasksLiteralsAndBlanks)
{
    struct Case { const char* mask; const char* typed; const char* text; const char* shown; };
    // The middle field of the mask decides whether Text keeps the literals: typing 25122026 gives
    // "25/12/2026" with 1 and "25122026" with 0, while EditText shows the slashes in both. In the
    // empty row Text has spaces where EditText shows the underscore.
    const std::vector<Case> cases = {
        {"!99/99/9999;1;_", "", "  /  /    ", "__/__/____"},
        {"!99/99/9999;1;_", "25122026", "25/12/2026", "25/12/2026"},
        {"!99/99/9999;0;_", "25122026", "25122026", "25/12/2026"},
        {"00000-000;0;_", "01310100", "01310100", "01310-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto* edit = add<TMaskEdit>();
        edit->SetEditMask(c.mask);
        form->Show();
        // The first row types nothing, so it checks the mask in its untouched state.
        if (*c.typed)
            gui::type(*edit, c.typed);
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->EditText(), c.shown);
        // Closes the form so that the next row adds its edit to a hidden form and shows it again.
        form->Hide();
    }
}

TEST_F(Controls, CurrencyEditShowsItsFormatAndTakesPlainNumbers)
{
    auto* valor = add<TCurrencyEdit>();
    // Gives the focus somewhere to go when the currency field is left.
    auto* next = add<TEdit>();
    // A start value that no step of the test produces: if OnExit did not run, it would still be
    // -1.
    double atExit = -1;
    valor->OnExit = [&](TObject*) { atExit = valor->Value(); };
    valor->SetValue(1234.5);
    EXPECT_EQ(valor->Text(), "1.234,50");
    form->Show();
    gui::focus(*valor);
    // Focus swaps the formatted "1.234,50" for "1234,5", without the thousands point or the padded
    // zero.
    EXPECT_EQ(valor->Text(), "1234,5") << "while typing the plain number";
    gui::typeAndLeave(*valor, "98765,437");
    EXPECT_EQ(form->ActiveControl(), next);
    // Leaving the field rounds 98765,437 to two decimals, and the handler already sees 98765.44
    // rather than the old 1234.5.
    EXPECT_DOUBLE_EQ(atExit, 98765.44) << "the value is set before OnExit";
    EXPECT_EQ(valor->Text(), "98.765,44");
}

TEST_F(Controls, CheckBoxRadioGroupAndComboReportChanges)
{
    // One list for all three controls, so it shows the order of the events as well as any that
    // should not have come.
    QStringList events;
    auto* check = add<TCheckBox>();
    check->OnClick = [&](TObject*) { events << QStringLiteral("check %1").arg(check->Checked()); };
    auto* group = add<TRadioGroup>();
    group->Items()->SetText("Pendente\nEmitida\nCancelada");
    group->OnClick = [&](TObject*) { events << QStringLiteral("group %1").arg(group->ItemIndex()); };
    auto* combo = add<TComboBox>();
    combo->SetStyle(csDropDownList);
    combo->Items()->SetText("Todas\nAbertas");
    combo->OnChange = [&](TObject*) { events << "combo " + combo->Text(); };

    check->SetChecked(true);           // from code too, as the platform does
    group->SetItemIndex(2);
    combo->SetItemIndex(1);            // from code: no OnChange
    EXPECT_EQ(combo->Text(), "Abertas");
    // The combo did change to "Abertas", yet it has no entry here. The Checked state is logged as
    // 1 because arg formats the bool as a number.
    EXPECT_EQ(events, (QStringList{"check 1", "group 2"}));
    EXPECT_TRUE(group->Buttons(2)->Checked());
}

TEST_F(Controls, MemoLinesAndTextStayTogether)
{
    auto* memo = add<TMemo>();
    memo->Lines()->Add("primeira");
    memo->Lines()->Add("segunda");
    EXPECT_EQ(memo->Text(), "primeira\nsegunda");
    form->Show();
    gui::type(*memo, "outra");
    // Typing replaced both earlier lines, and Lines reflects it at once: one line is left, the
    // typed one.
    EXPECT_EQ(memo->Lines()->Count(), 1);
    EXPECT_EQ(memo->Lines()->Strings(0), "outra");
}

TEST_F(Controls, PageControlHidesTabsAndAsksBeforeChanging)
{
    auto* pages = add<TPageControl>();
    // Sheets become pages in the order of these calls, which the indexes checked below depend on.
    // The form owns them; the page control only shows them.
    auto sheet = [&](const QString& caption) {
        auto* s = new TTabSheet(form);
        s->SetCaption(caption);
        s->SetPageControl(pages);
        return s;
    };
    TTabSheet* nfe = sheet("NF-e");
    TTabSheet* cte = sheet("CT-e");
    TTabSheet* nfse = sheet("NFS-e");
    cte->SetTabVisible(false);
    // TabIndex counts visible tabs only: nfse is the third page, but with cte hidden its tab is
    // number 1. ActivePageIndex, used further down, counts hidden pages too.
    EXPECT_EQ(nfse->TabIndex(), 1);
    EXPECT_EQ(pages->ActivePage(), nfe);
    EXPECT_TRUE(nfe->Visible());
    EXPECT_FALSE(nfse->Visible());

    bool allow = false;
    int changes = 0;
    // The handler answers through its reference argument and reads allow on each call, so changing
    // the variable later changes the answer.
    pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
    pages->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    pages->ClickTab(nfse);
    EXPECT_EQ(pages->ActivePage(), nfe) << "OnChanging refused";
    allow = true;
    pages->ClickTab(nfse);
    EXPECT_EQ(pages->ActivePage(), nfse);
    // One change after two clicks: the refused click did not fire OnChange. The count also stays
    // at 1 when code sets the page below.
    EXPECT_EQ(changes, 1);
    pages->SetActivePage(cte);   // code may show a page whose tab is hidden
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changes, 1);

    // A tab shown again while the window is closed (a detail between two records) has its place in
    // the bar when the window opens, though another tab is then set as it already was.
    form->Hide();
    cte->SetTabVisible(true);
    nfse->SetTabVisible(true);
    form->Show();
    const QTabBar* bar = static_cast<QTabWidget*>(pages->Widget())->tabBar();
    // Tab 1 is cte again now that its tab is visible. A rectangle wider than its caption shows
    // that the bar gave the tab real room.
    EXPECT_GT(bar->tabRect(1).width(), bar->fontMetrics().horizontalAdvance("CT-e"));
}

TEST_F(Controls, ButtonWithModalResultClosesItsModalForm)
{
    auto* ok = add<TBitBtn>();
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_TRUE(ok->Default());
    auto* cancel = add<TBitBtn>();
    cancel->SetKind(bkCancel);
    // Must be registered before ShowModal, which returns only once the session has ended. The
    // script returns mrNone, so the result comes from the clicked button.
    user.onModal(form, [&](TForm&) { gui::click(*cancel); return mrNone; });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(Controls, RichEditAddsColouredLines)
{
    auto* log = add<TRichEdit>();
    // The colour applies to text added from now on, so it is set before each line and leaves the
    // earlier line as it was.
    log->SelAttributes()->Color = clRed;
    log->Lines()->Add("Falha ao enviar");
    log->SelAttributes()->Color = clGreen;
    log->Lines()->Add("Autorizada");
    EXPECT_EQ(log->PlainText(), "Falha ao enviar\nAutorizada");
    const QString html = log->Html();
    EXPECT_TRUE(html.contains("#ff0000")) << html.toStdString();
    EXPECT_TRUE(html.contains("#008000")) << html.toStdString();
    EXPECT_LT(html.indexOf("#ff0000"), html.indexOf("#008000"));
}

TEST_F(Controls, RichEditLogShowsItsNewestLine)
{
    auto* log = add<TRichEdit>();
    // Low enough for forty lines to overflow, which the scroll bar check confirms. Without
    // overflow the newest line would be visible anyway and the test would prove nothing.
    log->SetBounds(0, 0, 200, 60);
    form->Show();
    for (int i = 1; i <= 40; ++i)
        log->Lines()->Add(QStringLiteral("Linha %1").arg(i));
    // Lets pending layout and scrolling finish before positions are read.
    QCoreApplication::processEvents();
    auto* edit = static_cast<QTextEdit*>(log->Widget());
    ASSERT_GT(edit->verticalScrollBar()->maximum(), 0);
    QTextCursor last(edit->document());
    last.movePosition(QTextCursor::End);
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect(last))) << "the log shows its newest line";
}

TEST_F(Controls, EditorsOfTheComponentLibraryKeepReadOnlyAndColourInPropertiesAndStyle)
{
    auto* date = add<TcxDateEdit>();
    auto* next = add<TEdit>();
    date->SetDate(core::TDateTime::fromDate(2026, 12, 25));
    EXPECT_EQ(date->Text(), "25/12/2026");
    EXPECT_TRUE(date->EditValue().isValid());
    // An empty variant clears the date, and Date() then reports NullDate.
    date->SetEditValue(QVariant());
    EXPECT_EQ(date->Date().value, TcxCustomDateEdit::NullDate);

    int confirmed = 0;
    // Attached after the dates set from code, so the counter covers only what is typed.
    date->Properties()->OnEditValueChanged = [&](TObject*) { ++confirmed; };
    form->Show();
    gui::typeAndLeave(*date, "01/02/2027");
    EXPECT_EQ(form->ActiveControl(), next);
    EXPECT_EQ(date->Date(), core::TDateTime::fromDate(2027, 2, 1));
    EXPECT_EQ(confirmed, 1);

    date->Properties()->SetReadOnly(true);
    date->Style()->SetColor(clMenu);
    // Typing into the read-only editor must leave the earlier date in place.
    gui::type(*date, "09/09/2029");
    EXPECT_EQ(date->Text(), "01/02/2027");
    EXPECT_EQ(date->FocusWidget()->palette().color(QPalette::Base), ColorToQColor(clMenu));
    EXPECT_TRUE(date->Enabled()) << "the read-only look leaves the editor enabled";
}

TEST_F(Controls, TimerRunsItsHandlerThroughTheGuard)
{
    auto* timer = new TTimer(form);
    // A minute is far longer than the test runs, so the only tick is the direct call to Timer().
    timer->SetInterval(60000);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        throw core::Exception("Sem conexão");
    };
    // The handler's exception does not leave Timer(); it ends up as a message to the user, with a
    // full stop added to the text.
    user.expectMessage("Sem conexão.");
    timer->Timer();
    EXPECT_EQ(ticks, 1);
}

TEST_F(Controls, HourglassGuardGivesTheCursorBackAlsoOnError)
{
    Screen->SetCursor(crDefault);
    try {
        // Each guard puts back the cursor it found: the inner one returns to crHourGlass, not
        // straight to crDefault.
        TCursorGuard wait;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        {
            TCursorGuard sql(crSQLWait);
            EXPECT_EQ(Screen->Cursor(), crSQLWait);
        }
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        // Leaving the block by exception still destroys the outer guard, before the catch is
        // entered, so the cursor is back by the last check.
        throw core::EDatabaseError("ORA-00942: table or view does not exist", 942);
    } catch (const core::EDatabaseError&) {
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
}
