// The one service that asks and tells the user, and the scripted user that stands in for it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

// The script lines up five expectations in the order the calls below make them. Matching covers
// the type and buttons only where withType or withButtons names them: the second message is
// scripted by text and answer alone.
TEST(Interaction, AnswersComeFromTheScriptAndEveryRequestIsRecorded)
{
    test::ScriptedUser user;
    user.expectMessage("Deseja excluir registro?").withType(mtConfirmation).withButtons(mbYesNo).answer(mrYes);
    user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(mrCancel);
    user.expectMessageContaining("muito diferente").withType(mtWarning);
    user.expectInput("Número da nota:").answer("1234");
    user.expectSaveFile().answer("/tmp/saida.xlsx");

    EXPECT_EQ(MessageDlg("Deseja excluir registro?", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", mtConfirmation, mbYesNoCancel), mrCancel);
    // No answer was scripted for this message, so the result is that of the default button, here
    // the sole OK. The script gives a fragment of the text, enough for expectMessageContaining.
    EXPECT_EQ(Application->MessageBox("Data/hora do servidor é muito diferente do computador local.",
                                      "Aviso", MB_OK | MB_ICONWARNING),
              IDOK);
    QString numero;
    EXPECT_TRUE(InputQuery("Nota", "Número da nota:", numero));
    EXPECT_EQ(numero, "1234");
    // The dialog lives on the stack with no owner, so no form tries to free it a second time.
    TSaveDialog save(nullptr);
    save.Filter = "Planilha (*.xlsx)|*.xlsx";
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/saida.xlsx");

    // Three messages, one input and one save dialog make five entries. This is an ASSERT because
    // the lines below index entry 2, which must exist.
    ASSERT_EQ(user.history().size(), 5u);
    EXPECT_EQ(user.history()[2].caption, "Aviso");
    EXPECT_EQ(user.history()[2].buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(user.messages().first(), "Deseja excluir registro?");
}

TEST(Interaction, MessageBoxFlagsGiveButtonsIconAndDefault)
{
    test::ScriptedUser user;
    struct Case { unsigned flags; TMsgDlgButtons buttons; TMsgDlgType type; int answer; };
    const std::vector<Case> cases = {
        {MB_OK | MB_ICONERROR, {mbOK}, mtError, IDOK},
        {MB_YESNO | MB_ICONQUESTION, mbYesNo, mtConfirmation, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, mbYesNo, mtConfirmation, IDNO},
        {MB_OKCANCEL | MB_ICONINFORMATION, mbOKCancel, mtInformation, IDOK},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, mbYesNoCancel, mtWarning, IDCANCEL},
    };
    // One scripted user serves the whole table: each pass adds its expectation just before the box
    // that uses it up, so a wrong match stays in its own case.
    for (const Case& c : cases) {
        // No answer scripted: the user presses Enter, i.e. the default button.
        user.expectMessage("Texto").withButtons(c.buttons).withType(c.type);
        // The default button decides the answer. With MB_YESNO, MB_DEFBUTTON2 picks the second
        // button and gives IDNO, while without it the first gives IDYES. The flags are printed to
        // tell which case failed.
        EXPECT_EQ(Application->MessageBox("Texto", "Título", c.flags), c.answer) << c.flags;
    }
}

TEST(Interaction, UnexpectedMessageFailsTheTestNamingTheText)
{
    // EXPECT_NONFATAL_FAILURE wants exactly one failure holding the given text. The scripted user
    // is created inside the block so that what its destructor reports is caught as well.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedUser user;
            ShowMessage("Registro gravado!");
        },
        "Registro gravado!");
    // "Segundo" must be reported without using up the expectation for "Primeiro". Otherwise the
    // next dialog would fail too, and two failures would break the exactly-one rule.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedUser user;
            user.expectMessage("Primeiro");
            MessageDlg("Segundo", mtInformation, {mbOK});
            MessageDlg("Primeiro", mtInformation, {mbOK});
        },
        "Segundo");
}

TEST(Interaction, ExpectedMessageNeverShownFailsTheTest)
{
    // No dialog opens in this block, so the failure can come only from the scripted user going out
    // of scope with an expectation left over.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedUser user;
            user.expectMessage("Registro gravado!");
        },
        "was never shown");
}

TEST(Interaction, AnswerWithoutSuchButtonFailsTheTest)
{
    // The message itself matches, so it counts as shown. The one failure comes from mrCancel,
    // which mbYesNo does not offer.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedUser user;
            user.expectMessage("Confirma?").answer(mrCancel);
            MessageDlg("Confirma?", mtConfirmation, mbYesNo);
        },
        "no button");
}

TEST(Interaction, UnexpectedModalWindowFailsTheTestAndIsCancelled)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetCaption("Pesquisa ");
    // Starts at mrOk so that the mrCancel checked below can come only from ShowModal.
    TModalResult result = mrOk;
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedUser user;
            result = form->ShowModal();
        },
        "unexpected modal window TForm");
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(form->Visible());
}

TEST(Interaction, ModalHandlerThatLeavesTheWindowOpenFailsTheTest)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    // The close query refuses, so the mrOk returned by the handler cannot close the window, and
    // that is what has to be reported.
    form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedUser user;
            user.onModal("TForm", [](TForm&) { return mrOk; });
            form->ShowModal();
        },
        "still open");
}

TEST(Interaction, ModalHandlerActsOnTheWindowAndItsResultComesBack)
{
    test::ScriptedUser user;
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    auto* edit = new TEdit(form.get());
    edit->SetName("Word_Search");
    edit->SetParent(form.get());
    QString exited;
    edit->OnExit = [&](TObject*) { exited = edit->Text(); };
    // A second edit gives the focus somewhere to go, as Word_Search can be left only if another
    // control takes over.
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    // The handler is looked up by class name and runs while ShowModal is in progress. Its return
    // value becomes the modal result, and the edit is found by the name set above.
    user.onModal("TForm", [](TForm& f) {
        gui::typeAndLeave(gui::find<TEdit>(f, "Word_Search"), "PARAFUSO");
        return mrOk;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // OnExit copied the text at the moment of leaving, so this also proves the typing had reached
    // the control before its exit event ran.
    EXPECT_EQ(exited, "PARAFUSO");
    ASSERT_EQ(user.history().size(), 1u);
    EXPECT_TRUE(user.history()[0].modalWindow);
    EXPECT_EQ(user.history()[0].className, "TForm");
}
