// Forms: the order of their events, inherited handlers, modal sessions and closing.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {

// A base window as the framework writes them: handlers bound in the constructor.
class TF_Base : public TForm {
    NORIX_CLASS(TF_Base, TForm)
public:
    // The log is borrowed and must outlive the form, which still writes "destroy" while it is
    // being freed.
    explicit TF_Base(TComponent* owner, QStringList* log) : TForm(owner), log(log)
    {
        SetName("F_Base");
        B_OK = new TButton(this);
        B_OK->SetName("B_OK");
        B_OK->SetParent(this);
        B_OK->SetModalResult(mrOk);
        // Binding here only stores the handlers. They are virtual, so a descendant that overrides
        // FormCreate or FormShow gets its own version called without binding it again.
        OnCreate = Method(this, &TF_Base::FormCreate);
        OnShow = Method(this, &TF_Base::FormShow);
        OnActivate = Method(this, &TF_Base::FormActivate);
        OnDeactivate = Method(this, &TF_Base::FormDeactivate);
        OnCloseQuery = Method(this, &TF_Base::FormCloseQuery);
        OnClose = Method(this, &TF_Base::FormClose);
        OnDestroy = Method(this, &TF_Base::FormDestroy);
    }
    TButton* B_OK;
    QStringList* log;
    // The test sets this to false to have the close query refuse.
    bool canClose = true;
    // caHide stands for no wish of the test: FormClose then leaves the action as the form proposed
    // it.
    TCloseAction closeAction = caHide;

protected:
    void FormCreate(TObject* Sender) override { *log << "create"; }
    void FormShow(TObject* Sender) override { *log << "show"; }
    void FormActivate(TObject* Sender) override { *log << "activate"; }
    void FormDeactivate(TObject* Sender) override { *log << "deactivate"; }
    void FormCloseQuery(TObject* Sender, bool& CanClose) override { *log << "closequery"; CanClose = canClose; }
    void FormClose(TObject* Sender, TCloseAction& Action) override
    {
        *log << "close";
        // Action comes in with the form's own choice and is overwritten only when the test asks
        // for another one.
        if (closeAction != caHide)
            Action = closeAction;
    }
    void FormDestroy(TObject* Sender) override { *log << "destroy"; }
};

// A descendant: runs the base handlers first, and its own members exist when OnCreate runs.
class TF_Derived : public TF_Base {
    NORIX_CLASS(TF_Derived, TF_Base)
public:
    // The base constructor has already bound OnCreate when E_Codigo is created here, so the event
    // may only run once the whole object is built.
    TF_Derived(TComponent* owner, QStringList* log) : TF_Base(owner, log)
    {
        E_Codigo = new TEdit(this);
        E_Codigo->SetName("E_Codigo");
        E_Codigo->SetParent(this);
    }
    TEdit* E_Codigo;
    // Filled during OnCreate with the edit's name, as proof that the edit existed by then.
    QString textAtCreate;

protected:
    void FormCreate(TObject* Sender) override
    {
        // The base handler is called by hand; without this line its "create" entry would be
        // missing from the log.
        TF_Base::FormCreate(Sender);
        textAtCreate = E_Codigo->Name();
        *log << "derived create";
    }
    void FormShow(TObject* Sender) override
    {
        TF_Base::FormShow(Sender);
        *log << "derived show";
    }
};

class Form : public gui::GuiTest {};

} // namespace

TEST_F(Form, EventsInOrder)
{
    struct Case {
        const char* name;
        std::function<void(TF_Base&)> run;
        QStringList expected;
    };
    // A refused close query stops before "close", and the form stays visible until Free, which
    // adds "deactivate" and "destroy". With caNone the close handler does run, but the form stays
    // as well. A form never shown gets neither activation nor deactivation.
    const std::vector<Case> cases = {
        {"shown and closed",
         [](TF_Base& f) { f.Show(); f.Close(); },
         {"create", "show", "activate", "closequery", "close", "deactivate", "destroy"}},
        {"close refused by OnCloseQuery",
         [](TF_Base& f) { f.Show(); f.canClose = false; f.Close(); EXPECT_TRUE(f.Visible()); },
         {"create", "show", "activate", "closequery", "deactivate", "destroy"}},
        {"close action caNone keeps it",
         [](TF_Base& f) { f.Show(); f.closeAction = caNone; f.Close(); EXPECT_TRUE(f.Visible()); },
         {"create", "show", "activate", "closequery", "close", "deactivate", "destroy"}},
        {"never shown", [](TF_Base&) {}, {"create", "destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        // Create builds the form and then fires OnCreate, so the log already holds "create" before
        // the case runs.
        auto* f = core::Create<TF_Base>(nullptr, &log);
        c.run(*f);
        // Freed before the comparison, since "destroy" is the last entry every case expects.
        f->Free();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(Form, ModalSessionEndsWithTheButtonsModalResult)
{
    QStringList log;
    core::Owned<TF_Base> f(core::Create<TF_Base>(nullptr, &log));
    // Selects the form by its class name, TF_Base; its component name is F_Base. Other tests pass
    // the form itself.
    user.onModal("TF_Base", [&](TForm& form) {
        EXPECT_TRUE(form.Visible());
        EXPECT_TRUE(form.Active());
        gui::click(gui::find<TButton>(form, "B_OK"));
        return mrNone;
    });

    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    // There is no "destroy" yet: the form is only hidden, and its owner variable frees it at the
    // end of the scope, before the log goes.
    EXPECT_EQ(log, (QStringList{"create", "show", "activate", "closequery", "close", "deactivate"}));
}

TEST_F(Form, ModalWindowThatRefusesToCloseStaysUntilItAgrees)
{
    QStringList log;
    core::Owned<TF_Base> f(core::Create<TF_Base>(nullptr, &log));
    user.onModal(f.get(), [&](TForm& form) {
        auto& base = static_cast<TF_Base&>(form);
        base.canClose = false;
        base.Close();   // modal: ModalResult := mrCancel, then the close query refuses
        EXPECT_FALSE(base.ModalEnded());
        // The refused close has to reset the result to mrNone. If mrCancel stayed, the session
        // would count as ended although the window is still open.
        EXPECT_EQ(base.ModalResult(), mrNone);
        base.canClose = true;
        // With the query agreeing again, the OK button ends the session, so ShowModal returns mrOk
        // and not the mrCancel of the first attempt.
        gui::click(*base.B_OK);
        return mrNone;
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    // One query from the refused Close and one from the OK button.
    EXPECT_EQ(log.count("closequery"), 2);
}

TEST_F(Form, DescendantRunsBaseHandlersFirstAndHasItsMembersAtCreate)
{
    QStringList log;
    core::Owned<TF_Derived> f(core::Create<TF_Derived>(nullptr, &log));
    EXPECT_EQ(f->textAtCreate, "E_Codigo");
    f->Show();
    // The form is still open at this point, so the list stops at "activate".
    EXPECT_EQ(log, (QStringList{"create", "derived create", "show", "derived show", "activate"}));
    EXPECT_EQ(f->ClassName(), "TF_Derived");
    EXPECT_TRUE(f->InheritsFrom("TF_Base"));
}

namespace {
// Declared ahead of its definition because the constructor's handler refers to the global pointer,
// which needs the type.
class TF_Global;
TF_Global* F_Global = nullptr;
bool globalSetAtCreate = false;
class TF_Global : public TForm {
    NORIX_CLASS(TF_Global, TForm)
public:
    explicit TF_Global(TComponent* owner) : TForm(owner)
    {
        // Compares the global with the form while OnCreate runs; a reference stored only
        // afterwards would leave the flag false.
        OnCreate = [this](TObject*) { globalSetAtCreate = F_Global == this; };
    }
};
} // namespace

TEST_F(Form, CreateFormStoresTheReferenceBeforeOnCreate)
{
    Application->CreateForm(F_Global);
    EXPECT_TRUE(globalSetAtCreate);
    // The application owns the form, so the test does not free it.
    EXPECT_EQ(F_Global->Owner(), static_cast<TComponent*>(Application));
}

TEST_F(Form, ErrorInOnCreateIsReportedAndTheFormExists)
{
    // Set up before the form is created, because the error is reported during Create. The expected
    // text has the full stop that the exception text lacks.
    user.expectMessage("Tabela não encontrada.").withType(mtError);
    class TF_Falha : public TForm {
        NORIX_CLASS(TF_Falha, TForm)
    public:
        explicit TF_Falha(TComponent* owner) : TForm(owner)
        {
            OnCreate = [](TObject*) { throw core::EDatabaseError("Tabela não encontrada", 942); };
        }
    };
    // The exception from OnCreate does not pass through Create, which still returns the finished
    // form.
    core::Owned<TF_Falha> f(core::Create<TF_Falha>(nullptr));
    EXPECT_NE(f.get(), nullptr);
}

TEST_F(Form, CloseWithCaFreeReleasesTheForm)
{
    QStringList log;
    auto* f = core::Create<TF_Base>(Application, &log);
    // Counted with the form already included, so the release must bring it down to one less.
    const int before = Application->ComponentCount();
    f->closeAction = caFree;
    f->Show();
    f->Close();
    EXPECT_EQ(Application->ComponentCount(), before) << "freed only once events are handled";
    // The form is really freed here, so f must not be used afterwards; the log on the stack is
    // still valid.
    Application->ProcessMessages();
    EXPECT_EQ(Application->ComponentCount(), before - 1);
    EXPECT_EQ(log.last(), "destroy");
}

TEST_F(Form, ActivationReturnsToTheOwnerWindowAfterAModalOne)
{
    QStringList outer, inner;
    core::Owned<TF_Base> main(core::Create<TF_Base>(nullptr, &outer));
    core::Owned<TF_Base> dialog(core::Create<TF_Base>(nullptr, &inner));
    main->Show();
    // The script ends the session by returning a result of its own, without clicking anything.
    user.onModal(dialog.get(), [](TForm&) { return mrCancel; });
    dialog->ShowModal();
    EXPECT_EQ(Screen->ActiveForm(), main.get());
    // The second "activate" comes from the dialog closing. The main window was never hidden, so
    // "show" appears once.
    EXPECT_EQ(outer, (QStringList{"create", "show", "activate", "deactivate", "activate"}));
}
