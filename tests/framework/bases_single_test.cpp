// The plain base windows: Enter as Tab with or without the memo exception, Esc through the exit
// button, the third-generation record window's "new" and its shortcuts.
#include <QCoreApplication>

#include "framework/C_DetailGrid7.h"
#include "framework/C_Filter.h"
#include "framework/C_Filter5.h"
#include "framework/C_Single_Form.h"
#include "framework/C_Print_Form.h"
#include "framework/C_Single_Form5.h"
#include "framework/U_FiltroGlobal.h"
#include "framework/U_FiltroGlobal2.h"
#include "tests/support/Gui.h"

namespace {

// A window as a descendant builds one: an edit, a memo and another edit, in tab order.
template <class Base> class Janela : public Base {
public:
    // The tests rely on the creation order below: Enter is expected to walk E_Um, M_Obs, E_Dois
    // and then return to E_Um. A control inserted between them would shift the expected focus in
    // enterNoMemo and in both filter tests.
    explicit Janela(core::TComponent* owner) : Base(owner)
    {
        E_Um = edit("E_Um", 60);
        M_Obs = new ui::TMemo(this);
        M_Obs->SetName("M_Obs");
        M_Obs->SetParent(this);
        M_Obs->SetBounds(8, 90, 200, 50);
        M_Obs->SetTabStop(true);
        E_Dois = edit("E_Dois", 150);
    }
    ui::TEdit* E_Um;
    ui::TMemo* M_Obs;
    ui::TEdit* E_Dois;
    // Counts entries into the exit handler, not successful exits: the guard classes raise it
    // before they look at podeSair, so a refused attempt is counted too.
    int saidas = 0;

private:
    // Takes the form as both owner and parent, so the returned pointer is for access and the tests
    // never delete it.
    ui::TEdit* edit(const char* nome, int top)
    {
        auto* e = new ui::TEdit(this);
        e->SetName(nome);
        e->SetParent(this);
        e->SetBounds(8, top, 120, 21);
        e->SetTabStop(true);
        return e;
    }
};

class SingleBase : public gui::GuiTest {
protected:
    // The flag says what the second Enter does, pressed while the memo has focus. With true, focus
    // stays on M_Obs and its text becomes one line break; with false, focus goes on to E_Dois and
    // the memo stays empty.
    template <class Base> void enterNoMemo(bool memoFicaComEnter)
    {
        core::Owned<Janela<Base>> j(core::Create<Janela<Base>>(nullptr));
        j->Show();
        // Lets Qt deliver the events that showing the window queued, before the test sets focus
        // and sends keys.
        QCoreApplication::processEvents();
        gui::focus(*j->E_Um);
        gui::pressKey(*j, ui::VK_RETURN);
        EXPECT_EQ(j->ActiveControl(), j->M_Obs);
        gui::pressKey(*j, ui::VK_RETURN);
        // The cast gives the conditional a common type: TMemo* and TEdit* do not convert to each
        // other, but both convert to TWinControl*.
        EXPECT_EQ(j->ActiveControl(), memoFicaComEnter ? static_cast<ui::TWinControl*>(j->M_Obs) : j->E_Dois);
        // Checked besides the focus, because a key could move the focus and still leave a line
        // break behind in the memo.
        EXPECT_EQ(j->M_Obs->Text(), memoFicaComEnter ? "\n" : "");
        gui::focus(*j->E_Dois);
        gui::pressKey(*j, ui::VK_RETURN);   // the last field wraps to the first, never closes
        EXPECT_EQ(j->ActiveControl(), j->E_Um);
        EXPECT_TRUE(j->Visible());
    }
};

TEST_F(SingleBase, EnterMovesToTheNextControlAndOnlyTheNewerSingleFormLeavesItToMemos)
{
    {
        // The assertions sit in a shared template, so a failure reports the same line for each
        // base; the trace adds which base was running.
        SCOPED_TRACE("TF_Single_Form");
        enterNoMemo<TF_Single_Form>(false);
    }
    {
        SCOPED_TRACE("TF_Single_Form5");
        enterNoMemo<TF_Single_Form5>(true);
    }
    {
        SCOPED_TRACE("TCF_Global_Form7");
        enterNoMemo<TCF_Global_Form7>(false);
    }
}

// A descendant that guards its exit: Esc must go through it too.
class TF_Guarda : public Janela<TF_Single_Form> {
public:
    using Janela::Janela;
    // Starts as false so that the first Esc is refused; escPassaPeloSair sets it to true before
    // the second.
    bool podeSair = false;
protected:
    void B_SairClick(core::TObject* Sender) override
    {
        ++saidas;
        // The inherited handler is what closes the window. Skipping it leaves the window open,
        // which is how the guard refuses.
        if (podeSair)
            TF_Single_Form::B_SairClick(Sender);
    }
};

class TF_Guarda5 : public Janela<TF_Single_Form5> {
public:
    using Janela::Janela;
    bool podeSair = false;
protected:
    void B_SairClick(core::TObject* Sender) override
    {
        ++saidas;
        // Same guard as in TF_Guarda, but it must forward to its own base, since the two forms are
        // separate bases with their own exit handler.
        if (podeSair)
            TF_Single_Form5::B_SairClick(Sender);
    }
};

// T has to provide podeSair and saidas besides the inherited controls, so it works with the two
// guard classes and not with a plain Janela.
template <class T> void escPassaPeloSair()
{
    core::Owned<T> j(core::Create<T>(nullptr));
    EXPECT_EQ(j->B_Sair->Caption(), "&Sair");
    EXPECT_TRUE(j->B_Sair->Font()->Bold());
    j->Show();
    QCoreApplication::processEvents();
    gui::focus(*j->E_Um);
    gui::pressKey(*j, ui::VK_ESCAPE);
    // A window that closed directly on Esc would leave saidas at 0 and be hidden here. One counted
    // call with the window still visible shows that Esc went through the overridden handler and
    // respected its refusal.
    EXPECT_EQ(j->saidas, 1);
    EXPECT_TRUE(j->Visible());
    j->podeSair = true;
    gui::pressKey(*j, ui::VK_ESCAPE);
    EXPECT_EQ(j->saidas, 2);
    EXPECT_FALSE(j->Visible());
}

TEST_F(SingleBase, EscClosesThroughTheExitButtonSoADescendantsGuardHoldsForEscToo)
{
    {
        SCOPED_TRACE("TF_Single_Form");
        escPassaPeloSair<TF_Guarda>();
    }
    {
        SCOPED_TRACE("TF_Single_Form5");
        escPassaPeloSair<TF_Guarda5>();
    }
}

class TF_Detalhe7 : public TCF_DetailGrid7 {
public:
    explicit TF_Detalhe7(core::TComponent* owner) : TCF_DetailGrid7(owner)
    {
        // Puts a counter behind the save button, so Ctrl+S can be seen to arrive as a click on
        // B_Grava without any record being saved.
        B_Grava->OnClick = [this](core::TObject*) { ++gravacoes; };
        // Counts runs of the show logic. The window is shown once in the test, so any count above
        // 1 comes from "new", by button or by Insert.
        OnShow = [this](core::TObject*) { ++mostrada; };
    }
    int gravacoes = 0;
    int mostrada = 0;
};

TEST_F(SingleBase, DetailGrid7NewRunsTheShowLogicAgainAndItsMenuClicksTheButtons)
{
    core::Owned<TF_Detalhe7> j(core::Create<TF_Detalhe7>(nullptr));
    j->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(j->mostrada, 1);
    gui::click(*j->B_Novo);
    EXPECT_EQ(j->mostrada, 2);
    // The counter goes 1 for Show, 2 for the click on B_Novo and 3 for Insert, so the shortcut has
    // the same effect as the button.
    gui::pressKey(*j, ui::VK_INSERT);
    EXPECT_EQ(j->mostrada, 3);
    gui::pressKey(*j, 'S', ui::ssCtrl);
    EXPECT_EQ(j->gravacoes, 1);

    j->OnShow = nullptr;   // without show logic, "new" does nothing
    gui::click(*j->B_Novo);
    EXPECT_EQ(j->mostrada, 3);
    gui::click(*j->B_Sair);
    EXPECT_FALSE(j->Visible());
}

// A parameter dialog that asks for a reason and refuses an empty one.
class TF_Motivo : public Janela<TFilter> {
public:
    using Janela::Janela;
    // Filled only after the check in B_OKClick has passed, so it stays empty while the dialog
    // refuses.
    QString motivo;
protected:
    void B_OKClick(core::TObject* Sender) override
    {
        if (E_Um->Text().isEmpty()) {
            ui::MessageDlg("Informe o motivo!", ui::mtWarning, {ui::mbOK});
            // Abort leaves the handler by an exception, so neither the assignment to motivo nor
            // the inherited OK, which ends the dialog, is reached.
            core::Abort();
        }
        motivo = E_Um->Text();
        TFilter::B_OKClick(Sender);
    }
};

TEST_F(SingleBase, FilterClosesOnlyWhenTheDescendantsOkWorkSucceededAndEnterNeverCloses)
{
    core::Owned<TF_Motivo> j(core::Create<TF_Motivo>(nullptr));
    EXPECT_EQ(j->Caption(), "Filter");
    // Prepared before ShowModal because the message appears inside the modal run, at the first
    // click on B_OK while E_Um is still empty.
    user.expectMessage("Informe o motivo!").answer(ui::mrOk);
    user.onModal(j.get(), [&](ui::TForm&) {
        gui::focus(*j->M_Obs);
        gui::pressKey(*j, ui::VK_RETURN);   // a memo keeps Enter
        EXPECT_EQ(j->ActiveControl(), j->M_Obs);
        gui::focus(*j->E_Dois);
        gui::pressKey(*j, ui::VK_RETURN);   // the last field wraps to the first
        EXPECT_EQ(j->ActiveControl(), j->E_Um);
        EXPECT_FALSE(j->ModalEnded());
        gui::click(*j->B_OK);
        EXPECT_FALSE(j->ModalEnded());
        gui::type(*j->E_Um, "AVARIA");
        gui::click(*j->B_OK);
        EXPECT_TRUE(j->ModalEnded());
        return ui::mrNone;
    });
    j->ShowModal();
    EXPECT_EQ(j->motivo, "AVARIA");
}

class TF_Numero : public Janela<TFilter5> {
public:
    explicit TF_Numero(core::TComponent* owner) : Janela(owner)
    {
        // Runs when focus leaves E_Dois. Any text other than 123 warns and aborts, which must also
        // stop whatever caused the exit, here the OK click.
        E_Dois->OnExit = [this](core::TObject*) {
            if (E_Dois->Text() != "123") {
                ui::MessageDlg("Número inválido!", ui::mtWarning, {ui::mbOK});
                core::Abort();
            }
        };
    }
};

TEST_F(SingleBase, Filter5OkRunsThePendingExitCheckAndStaysOpenWhenItRefuses)
{
    core::Owned<TF_Numero> j(core::Create<TF_Numero>(nullptr));
    EXPECT_EQ(j->Caption(), "Filter5");
    user.expectMessage("Número inválido!").answer(ui::mrOk);
    user.onModal(j.get(), [&](ui::TForm&) {
        // Starting on the memo brings the focus into E_Dois by Enter, so its exit check has not
        // yet run when the OK button is clicked.
        gui::focus(*j->M_Obs);
        gui::pressKey(*j, ui::VK_RETURN);   // no memo exception here
        EXPECT_EQ(j->ActiveControl(), j->E_Dois);
        gui::type(*j->E_Dois, "999");
        gui::click(*j->SpeedButton2);
        EXPECT_FALSE(j->ModalEnded());
        // With 999 in the field the check refuses: the dialog stays open and the focus remains
        // where the user can correct the value. The second click, with 123, raises no further
        // message.
        EXPECT_EQ(j->ActiveControl(), j->E_Dois);
        gui::type(*j->E_Dois, "123");
        gui::click(*j->SpeedButton2);
        return ui::mrNone;
    });
    EXPECT_EQ(j->ShowModal(), ui::mrOk);
}

// Escape, pressed wherever the focus is, closes the filter and report dialogs through their cancel
// or exit control, unchanged.
TEST_F(SingleBase, EscapeClosesTheFilterAndReportDialogs)
{
    struct Caso {
        const char* nome;
        // A factory rather than a ready form, so a dialog is created in its own turn of the loop.
        // The lambdas return different form classes, all converted to TForm*.
        std::function<ui::TForm*()> cria;
    };
    const std::vector<Caso> casos = {
        {"TFilter", [] { return core::Create<TFilter>(nullptr); }},
        {"TFilter5", [] { return core::Create<TFilter5>(nullptr); }},
        {"TF_FiltroGlobal", [] { return core::Create<TF_FiltroGlobal>(nullptr); }},
        {"TF_FiltroGlobal2", [] { return core::Create<TF_FiltroGlobal2>(nullptr); }},
        {"TF_Print_Form", [] { return core::Create<TF_Print_Form>(nullptr); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        core::Owned<ui::TForm> j(c.cria());
        user.onModal(j.get(), [](ui::TForm& f) {
            gui::pressKey(f, ui::VK_ESCAPE);
            // The callback supplies no closing result itself, so the mrCancel expected below has
            // to come from the Escape key.
            return ui::mrNone;   // Escape must have closed it
        });
        EXPECT_EQ(j->ShowModal(), ui::mrCancel);
    }
}

} // namespace
