// The component model: ownership and freeing, class names, colours and shortcut texts.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {

// Records its own freeing, so tests see the order in which an owner frees.
class Tracked : public TComponent {
    NORIX_CLASS(Tracked, TComponent)
public:
    // The log is borrowed, not owned: it must outlive the component, because the destructor still
    // writes to it.
    Tracked(TComponent* owner, QString name, QStringList* log) : TComponent(owner), log_(log)
    {
        // The name is set here, so that the destructor has something to record even if the test
        // never touches the object again.
        SetName(std::move(name));
    }
    // This body runs before the TComponent destructor, so Name() is still valid, and a component
    // is logged ahead of whatever it owns.
    ~Tracked() override { *log_ << Name(); }
private:
    QStringList* log_;
};

// A window control of the system deriving from a platform class.
class TEditDoSistema : public TEdit {
    NORIX_CLASS(TEditDoSistema, TEdit)
public:
    using TEdit::TEdit;
};

} // namespace

TEST(Component, OwnerFreesWhatItOwnsNewestFirst)
{
    QStringList freed;
    auto* owner = new TComponent(nullptr);
    new Tracked(owner, "A", &freed);
    auto* b = new Tracked(owner, "B", &freed);
    new Tracked(b, "B1", &freed);
    new Tracked(owner, "C", &freed);
    // Only direct ownership counts: B1 belongs to B, so four Tracked objects below the owner give
    // 3.
    ASSERT_EQ(owner->ComponentCount(), 3);

    // The owner and all four Tracked objects are gone after this call, so only the log on the
    // stack may be read from here on.
    owner->Free();

    // Newest first; B takes what it owns with it.
    EXPECT_EQ(freed, (QStringList{"C", "B", "B1", "A"}));
}

TEST(Component, FreeingAComponentTakesItOutOfItsOwner)
{
    // Declared before the owner, so it is destroyed after it. The owner and B still write their
    // names here when the scope ends.
    QStringList freed;
    core::Owned<Tracked> owner(new Tracked(nullptr, "Owner", &freed));
    auto* a = new Tracked(owner.get(), "Edit_Codigo", &freed);
    new Tracked(owner.get(), "B", &freed);

    EXPECT_EQ(owner->FindComponent("edit_codigo"), a);   // names compare without case
    // Frees the object and clears the pointer variable. The two checks on the owner show that the
    // freed component also left its list, leaving only B; a stale entry would be freed a second
    // time with the owner.
    core::FreeAndNil(a);

    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->FindComponent("Edit_Codigo"), nullptr);
}

TEST(Component, ParentFreesChildControlsOwnedElsewhere)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    // A control owned by nobody but placed on the panel goes with the panel.
    auto* orphan = new TEdit(nullptr);
    // Without an owner, the parent is the only one that can release this edit.
    orphan->SetParent(panel);
    // This edit has two ties, the form as owner and the panel as parent. The panel goes first, so
    // the form has to forget the edit, or it would free it again at the end of the scope.
    auto* owned = new TEdit(form.get());
    owned->SetParent(panel);
    ASSERT_EQ(panel->ControlCount(), 2);

    panel->Free();

    // The panel and the owned edit were the form's two components. A count of 0 means that both
    // deregistered themselves.
    EXPECT_EQ(form->ComponentCount(), 0) << "the owned edit was freed with its parent";
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST(Component, ExactClassVersusDescendant)
{
    // The form owns every component in the table below, so the raw pointers stay valid until the
    // test ends and no row frees anything.
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    struct Case {
        TComponent* component;
        const char* className;
        std::vector<const char*> inherits;
        // Classes that are close in name or role but are not ancestors. TMaskEdit, for instance,
        // shares TCustomEdit with TEdit without descending from TEdit.
        std::vector<const char*> notInherits;
    };
    // Keep the first two rows in place, since the checks after the loop reach them as cases[0] and
    // cases[1]. The "tedit" entry shows that class names compare without case.
    const std::vector<Case> cases = {
        {new TEdit(form.get()), "TEdit", {"TCustomEdit", "TWinControl", "TControl", "TComponent", "TObject"}, {"TMemo"}},
        {new TEditDoSistema(form.get()), "TEditDoSistema", {"TEdit", "tedit", "TCustomEdit"}, {"TMaskEdit"}},
        {new TMaskEdit(form.get()), "TMaskEdit", {"TCustomMaskEdit", "TCustomEdit"}, {"TEdit"}},
        {new TMemo(form.get()), "TMemo", {"TCustomMemo", "TCustomEdit"}, {"TEdit"}},
        {new TRichEdit(form.get()), "TRichEdit", {"TCustomRichEdit", "TCustomMemo", "TCustomEdit"}, {"TMemo"}},
        {new TCurrencyEdit(form.get()), "TCurrencyEdit", {"TCustomNumEdit", "TCustomMaskEdit", "TCustomEdit"}, {"TEdit"}},
        {new TDateEdit(form.get()), "TDateEdit", {"TCustomDateEdit", "TCustomEdit"}, {"TcxDateEdit"}},
        {new TcxDateEdit(form.get()), "TcxDateEdit", {"TcxCustomDateEdit", "TcxCustomEdit", "TWinControl"}, {"TCustomEdit"}},
        {new TcxButton(form.get()), "TcxButton", {"TButton", "TButtonControl"}, {"TSpeedButton"}},
        {new TRadioGroup(form.get()), "TRadioGroup", {"TCustomRadioGroup", "TCustomGroupBox"}, {"TcxRadioGroup"}},
        {new TSpeedButton(form.get()), "TSpeedButton", {"TGraphicControl", "TControl"}, {"TWinControl", "TButton"}},
        {new TMenuItem(form.get()), "TMenuItem", {"TComponent"}, {"TControl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(c.component->ClassName(), QLatin1String(c.className));
        // A class counts as inheriting from itself, so the exact name has to pass here too.
        EXPECT_TRUE(c.component->InheritsFrom(QLatin1String(c.className)));
        for (const char* name : c.inherits)
            EXPECT_TRUE(c.component->InheritsFrom(QLatin1String(name))) << name;
        for (const char* name : c.notInherits)
            EXPECT_FALSE(c.component->InheritsFrom(QLatin1String(name))) << name;
    }
    // Is accepts a descendant while IsExactly wants the very class: TEditDoSistema passes the
    // first for TEdit and fails the second, and a plain TEdit passes IsExactly.
    EXPECT_TRUE(cases[1].component->Is<TEdit>());
    EXPECT_FALSE(cases[1].component->IsExactly<TEdit>());
    EXPECT_TRUE(cases[0].component->IsExactly<TEdit>());
}

TEST(Component, EditorsOfTheComponentLibraryHoldOneInnerEdit)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    auto* text = new TcxTextEdit(form.get());
    auto* date = new TcxDateEdit(form.get());
    auto* memo = new TcxMemo(form.get());
    auto* check = new TcxCheckBox(form.get());
    auto* radios = new TcxRadioGroup(form.get());
    radios->AddItem("Sim", 1);
    radios->AddItem("Não", 0);
    for (TWinControl* editor : std::initializer_list<TWinControl*>{text, date, memo}) {
        // Stops the test when the inner edit is absent, because the next lines read Controls(0).
        ASSERT_EQ(editor->ControlCount(), 1) << editor->ClassName().toStdString();
        EXPECT_TRUE(editor->Controls(0)->InheritsFrom("TCustomEdit"));
        // The inner edit is not a tab stop of its own; the editor around it is the control the
        // form deals with.
        EXPECT_FALSE(static_cast<TWinControl*>(editor->Controls(0))->TabStop());
    }
    // The check box and the radio group of this library have no child controls, even though the
    // group was given two items.
    EXPECT_EQ(check->ControlCount(), 0);
    EXPECT_EQ(radios->ControlCount(), 0);
    // A radio group of the window library holds its buttons as controls.
    auto* group = new TRadioGroup(form.get());
    // Each line of the text becomes one item and one button, so three lines give three controls
    // and index 2 is the last, "Três".
    group->Items()->SetText("Um\nDois\nTrês");
    EXPECT_EQ(group->ControlCount(), 3);
    EXPECT_EQ(group->Controls(2)->Caption(), "Três");
}

TEST(Component, ColoursReadAsText)
{
    // A TColor keeps red in the lowest byte and blue in the third. So "255", which is $000000FF,
    // reads as clRed, and "$00FF0000" reads as clBlue. Names ignore case and surrounding blanks.
    const std::vector<std::pair<QString, TColor>> cases = {
        {"clRed", clRed}, {"CLRED", clRed}, {"clMenu", clMenu}, {"clBtnFace", clBtnFace},
        {"$0000FF00", 0x00FF00}, {"$00FF0000", clBlue}, {"255", clRed}, {" clNavy ", clNavy},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(StringToColor(text), color) << text.toStdString();
    // Text that is neither a known name nor a number raises an error instead of falling back to
    // some default colour.
    EXPECT_THROW(StringToColor("vermelho"), core::EConvertError);
    // The conversion has to swap the byte order: the low byte of clRed must arrive as the red part
    // of the QColor.
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(clBlue), QColor(0, 0, 255));
    EXPECT_EQ(ColorToQColor(clWindow), QColor(Qt::white));
    EXPECT_EQ(ColorToString(clBlue), "clBlue");
    // A value without a name is written as $ and eight hex digits, padded with zeros: 0x123456
    // becomes $00123456.
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
}

TEST(Component, ShortcutTexts)
{
    // A shortcut is a key code combined with modifier flags, and letters use their upper-case
    // character code. The order of the flags in the expression makes no difference.
    const std::vector<std::pair<QString, TShortCut>> cases = {
        {"Ins", VK_INSERT}, {"Esc", VK_ESCAPE}, {"Enter", VK_RETURN}, {"F3", VK_F3},
        {"Ctrl+S", 'S' | scCtrl}, {"Alt+Enter", VK_RETURN | scAlt}, {"Ctrl+Del", VK_DELETE | scCtrl},
        {"Ctrl+F", 'F' | scCtrl}, {"Ctrl+P", 'P' | scCtrl}, {"Alt+F4", VK_F4 | scAlt},
        {"Ctrl+Enter", VK_RETURN | scCtrl}, {"Ctrl+Ins", VK_INSERT | scCtrl}, {"Shift+Ctrl+F4", VK_F4 | scCtrl | scShift},
    };
    for (const auto& [text, shortCut] : cases) {
        EXPECT_EQ(TextToShortCut(text), shortCut) << text.toStdString();
        // The round trip compares codes and not texts, so ShortCutToText is free to spell a
        // shortcut differently as long as it reads back to the same value.
        EXPECT_EQ(TextToShortCut(ShortCutToText(shortCut)), shortCut) << text.toStdString();
    }
    // An unknown modifier makes the whole text invalid, giving 0. Dropping it would turn "Hyper+S"
    // into a plain S.
    EXPECT_EQ(TextToShortCut("Hyper+S"), 0);
    EXPECT_EQ(TextToShortCut(""), 0);
}
