// The keys of the program's own dialogs, pressed through the real event loop: Enter presses the
// default button, Escape the cancel one (or closes an OK-only box), and no key reaches the window
// below the dialog. Menu separators show as lines.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {

// A window below the dialogs that would react to every key a dialog let through: its Default and
// Cancel buttons, an Esc menu shortcut and its key preview.
class TF_Abaixo : public TForm {
    NORIX_CLASS(TF_Abaixo, TForm)
public:
    explicit TF_Abaixo(TComponent* owner) : TForm(owner)
    {
        SetKeyPreview(true);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        auto* ok = new TButton(this);
        ok->SetParent(this);
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { seen << "default button"; };
        auto* cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { seen << "cancel button"; };
        auto* menu = new TPopupMenu(this);
        auto* sair = new TMenuItem(this);
        sair->SetCaption("&Sair");
        sair->SetShortCut("Esc");
        sair->OnClick = [this](TObject*) { seen << "Esc shortcut"; };
        menu->Items()->Add(sair);
        SetPopupMenu(menu);
        OnKeyDown = [this](TObject*, int& key, TShiftState) { seen << QStringLiteral("key %1").arg(key); };
    }
    TEdit* Edit;
    QStringList seen;
};

// The dialogs as the program shows them (not the scripted user), even without a display.
class DialogKeys : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        previous = Application->SetInteraction(&live);
        below = core::Create<TF_Abaixo>(nullptr);
        below->Show();
        below->Edit->SetFocus();
    }
    void TearDown() override
    {
        Application->SetInteraction(previous);
        core::FreeAndNil(below);
        gui::GuiTest::TearDown();
    }
    // Presses `key` in the dialog as soon as it shows, as a user at the keyboard would.
    static void pressInDialog(int key)
    {
        QTimer::singleShot(0, [key] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr) << "no dialog is showing";
            QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                                              key == Qt::Key_Escape ? QString(QChar(27)) : QString(QChar(13))));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        });
    }
    QtUserInteraction live{true};
    TUserInteraction* previous = nullptr;
    TF_Abaixo* below = nullptr;
};

} // namespace

TEST_F(DialogKeys, EnterPressesTheDefaultButtonAndEscapeTheCancelOne)
{
    struct Case {
        const char* what;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton;
        int key;
        TModalResult expected;
    };
    const std::vector<Case> cases = {
        {"Erro, Enter", mtError, {mbOK}, mbOK, Qt::Key_Return, mrOk},
        {"Informação, Escape", mtInformation, {mbOK}, mbOK, Qt::Key_Escape, mrOk},
        {"Atenção, Escape", mtWarning, {mbOK}, mbOK, Qt::Key_Escape, mrOk},
        {"Sim/Não, Enter", mtConfirmation, mbYesNo, mbYes, Qt::Key_Return, mrYes},
        {"Sim/Não with Não as default, Enter", mtConfirmation, mbYesNo, mbNo, Qt::Key_Enter, mrNo},
        {"Sim/Não, Escape", mtConfirmation, mbYesNo, mbYes, Qt::Key_Escape, mrNo},
        {"Sim/Não/Cancelar, Escape", mtConfirmation, mbYesNoCancel, mbYes, Qt::Key_Escape, mrCancel},
        {"OK/Cancelar, Escape", mtWarning, mbOKCancel, mbOK, Qt::Key_Escape, mrCancel},
    };
    for (const Case& c : cases) {
        below->seen.clear();
        pressInDialog(c.key);
        const TModalResult answer = MessageDlg(QString::fromUtf8(c.what), c.type, c.buttons, 0, c.defaultButton);
        EXPECT_EQ(answer, c.expected) << c.what;
        // Whatever the dialog did not want still must not reach the window below, later either.
        QCoreApplication::processEvents();
        EXPECT_TRUE(below->seen.isEmpty()) << c.what << ": the window below saw " << below->seen.join(", ").toStdString();
    }
    // The window below still takes its own keys once the dialog is gone.
    gui::pressKey(*below, VK_ESCAPE);
    EXPECT_TRUE(below->seen.contains("Esc shortcut"));
}

TEST_F(DialogKeys, ApplicationMessageBoxTakesTheSameKeys)
{
    pressInDialog(Qt::Key_Escape);
    EXPECT_EQ(Application->MessageBox("Deseja gravar?", "Atenção", MB_YESNO | MB_ICONQUESTION), mrNo);
    pressInDialog(Qt::Key_Return);
    EXPECT_EQ(Application->MessageBox("Deseja gravar?", "Atenção", MB_YESNO | MB_ICONQUESTION), mrYes);
    QCoreApplication::processEvents();
    EXPECT_TRUE(below->seen.isEmpty()) << below->seen.join(", ").toStdString();
}

// A question with a check box: the box shows as the caller says, and the caller gets it back as
// the user left it, under either answer.
TEST_F(DialogKeys, ACheckBoxQuestionGivesBackTheBox)
{
    for (const bool clear : {false, true}) {
        QTimer::singleShot(0, [clear] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no message box is showing";
            ASSERT_NE(box->checkBox(), nullptr);
            EXPECT_EQ(box->checkBox()->text(), "Modo Rascunho.");
            EXPECT_TRUE(box->checkBox()->isChecked());
            EXPECT_EQ(box->windowTitle(), "Reimpressão");
            if (clear)
                box->checkBox()->click();
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27))));
        });
        bool marcado = true;
        EXPECT_EQ(MessageDlgCheck("Reimpressão", "Deseja reimprimir?", mtConfirmation, mbYesNo, "Modo Rascunho.", marcado), mrNo);
        EXPECT_EQ(marcado, !clear);
    }
}

TEST(MenuLines, SeparatorsShowAsLinesWithoutText)
{
    core::Owned<TPopupMenu> menu(core::Create<TPopupMenu>(nullptr));
    auto* item = new TMenuItem(menu.get());
    item->SetCaption("&Filtro");
    auto* line = new TMenuItem(menu.get());
    line->SetCaption("-");
    menu->Items()->Add(item);
    menu->Items()->Add(line);
    EXPECT_TRUE(line->IsLine());
    EXPECT_TRUE(line->Action()->isSeparator());
    EXPECT_TRUE(line->Action()->text().isEmpty()) << "a separator shows a stray \"-\"";
    EXPECT_EQ(item->Action()->text(), "&Filtro");
}

// A list enables its items at every record: the menu shows the item's state, its caption and
// shortcut kept, and never enabled while the button it stands for is disabled.
TEST(MenuLines, AnItemsStateFollowsItAndItsButton)
{
    core::Owned<TPopupMenu> menu(core::Create<TPopupMenu>(nullptr));
    core::Owned<TButton> botao(core::Create<TButton>(nullptr));
    auto* item = new TMenuItem(menu.get());
    item->SetCaption("&Altera");
    item->SetShortCut("F2");
    item->SetLinkedControl(botao.get());
    menu->Items()->Add(item);
    const QString texto = item->Action()->text();
    EXPECT_TRUE(texto.startsWith("&Altera\t")) << texto.toStdString();
    for (bool botaoAtivo : {true, false})
        for (bool ativo : {false, true, true}) {
            botao->SetEnabled(botaoAtivo);
            item->SetEnabled(ativo);
            EXPECT_EQ(item->Action()->isEnabled(), ativo && botaoAtivo) << botaoAtivo << ativo;
            EXPECT_EQ(item->Action()->text(), texto);
        }
}
