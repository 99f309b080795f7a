#pragma once
// Acting on windows as a user would, in tests: find a component, click, type and leave a field,
// press keys, and take a picture of a window.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QString>
#include <stdexcept>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Printers.h"
#include "tests/support/ScriptedUser.h"



namespace gui {

// The component `name` owned by `owner`, of class T (or a descendant); fails the test otherwise.
template <class T> T& find(const core::TComponent& owner, const QString& name)
{
    core::TComponent* c = owner.FindComponent(name);
    if (!c) {
        ADD_FAILURE() << owner.Name().toStdString() << " has no component " << name.toStdString();
        throw std::runtime_error("component not found");
    }
    T* typed = dynamic_cast<T*>(c);
    if (!typed) {
        ADD_FAILURE() << name.toStdString() << " is a " << c->ClassName().toStdString()
                      << ", not the class asked for";
        throw std::runtime_error("component of another class");
    }
    return *typed;
}

// Clicks into a control: the focus moves there (OnExit of the control that had it, then OnEnter).
// False when the focus stayed where it was (an OnExit refused).
bool focus(ui::TWinControl& control);
// Types `text` into the control, replacing what it held, key by key (OnKeyDown and OnKeyPress run).
void type(ui::TWinControl& control, const QString& text);
// Leaves the control with Tab, so its OnExit runs.
void leave(ui::TWinControl& control);
void typeAndLeave(ui::TWinControl& control, const QString& text);
// Clicks as a user: a control that takes the focus gets it first (and is not clicked when its
// OnExit refused); fails the test on a disabled or hidden control.
void click(ui::TControl& control);
// Presses and lets go the left mouse button on the control (at `at` inside its widget, its
// middle when not given) as the window system delivers it: Qt moves the focus to the widget
// first, by its own focus rules, then the widget gets the click. Pending events run after.
void mouseClick(ui::TControl& control, QPoint at = {});
// Clicks a check box as the mouse does: the focus moves there and the box toggles.
void toggle(ui::TCustomCheckBox& box);
// Presses a key (a virtual-key code: ui::VK_RETURN, ui::VK_F3, 'S' ...) in the control that has
// the focus in `form` (the form itself when none has).
void pressKey(ui::TForm& form, int vk, ui::TShiftState shift = 0);
void pressKey(ui::TWinControl& control, int vk, ui::TShiftState shift = 0);

// Keys into a grid's current cell as the keyboard sends them: to the cell editor once one is open
// (the first printable key opens it), to the grid otherwise.
void typeInGrid(ui::TWinControl& grid, const QString& text);
void pressKeyInGrid(ui::TWinControl& grid, int vk, ui::TShiftState shift = 0);

// Opens a lookup box and picks the entry that shows `text`, as a user would: the bound field
// takes its key and OnCloseUp runs. Fails the test when no entry shows it.
void choose(ui::TWinControl& lookupBox, const QString& text);

// The left mouse button pressed at `from` inside `widget`, moved in steps to `to` and let go there
// (a click when both are the same point), as a user drags.
void drag(QWidget& widget, QPoint from, QPoint to);

QImage picture(ui::TForm& form);
// Saves the picture as PNG; the path is returned for messages.
QString savePicture(ui::TForm& form, const QString& path);

// A test with a scripted user, whose forms owned by the application are freed at its end.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    test::ScriptedUser user;
private:
    int applicationComponents_ = 0;
};

} // namespace gui
