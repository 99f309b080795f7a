/*
 * Acts on controls by sending Qt events straight to their widgets, or by calling the control's own
 * click once it is known to be reachable. Typing and key presses all end in one helper that sends
 * a press and a release synchronously, so their direct handlers have run when it returns. An
 * action that cannot be done adds a test failure and returns without acting; a refused focus is
 * reported through the result of focus() instead. The fixture frees the application's components
 * that a test left behind.
 */
#include "tests/support/Gui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "platform/ui/TForm.h"

namespace gui {

namespace {

// Both cases of a letter give the same key, as on a keyboard: 'b' and 'B' become Qt::Key_B, and
// the event's text carries the case. A character such as 'ç' gives Key_unknown and is typed
// through its text alone.
int qtKeyForChar(QChar c)
{
    const QChar u = c.toUpper();
    if (u >= QLatin1Char('A') && u <= QLatin1Char('Z'))
        return Qt::Key_A + (u.unicode() - 'A');
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return Qt::Key_0 + (c.unicode() - '0');
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    return Qt::Key_unknown;
}

QString textForKey(int vk, ui::TShiftState shift)
{
    // Ctrl gives no character here; Alt with a letter still carries it, as the keyboard sends it.
    if (shift & ui::ssCtrl)
        return {};
    switch (vk) {
    case ui::VK_RETURN: return QStringLiteral("\r");
    case ui::VK_ESCAPE: return QString(QChar(27));
    case ui::VK_TAB: return QStringLiteral("\t");
    case ui::VK_BACK: return QString(QChar(8));
    case ui::VK_SPACE: return QStringLiteral(" ");
    default: break;
    }
    // Virtual-key codes of digits and letters equal their ASCII codes, so 'S' gives "s". Other
    // keys, such as the function keys, carry no text.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QString(QChar(vk)).toLower();
    return {};
}

// The release goes to the same widget even when the press moved the focus, so the receiver must
// outlive the handlers of the press.
void send(QWidget* receiver, int qtKey, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(receiver, &release);
}

bool reachable(const ui::TControl& control)
{
    // One disabled or hidden ancestor is enough to block the control. The topmost control has no
    // parent and is excused from being visible, so a form that was not shown can still be tested.
    for (const ui::TControl* c = &control; c; c = c->Parent())
        if (!c->Enabled() || (!c->Visible() && c->Parent()))
            return false;
    return true;
}

} // namespace

bool focus(ui::TWinControl& control)
{
    ui::TForm* form = control.Form();
    if (!form || !control.CanFocus()) {
        ADD_FAILURE() << control.Name().toStdString() << " cannot take the focus";
        return false;
    }
    ui::Dispatch([&] { control.SetFocus(); });
    // An OnExit that refuses leaves another control active; that gives false without a test
    // failure, since a test may be checking just that.
    return form->ActiveControl() == &control;
}

void type(ui::TWinControl& control, const QString& text)
{
    if (!control.Focused() && !focus(control))
        return;
    QWidget* w = control.FocusWidget();
    // With everything selected, the first key replaces the old text. Widgets other than QLineEdit
    // are asked by method name, so no header for their class is needed.
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    else
        QMetaObject::invokeMethod(w, "selectAll");
    // With no character to overwrite the selection, Delete has to clear it.
    if (text.isEmpty()) {
        send(w, Qt::Key_Delete, Qt::NoModifier, {});
        return;
    }
    for (QChar c : text)
        send(w, qtKeyForChar(c), Qt::NoModifier, QString(c));
}

void leave(ui::TWinControl& control)
{
    pressKey(control, ui::VK_TAB);
}

void typeAndLeave(ui::TWinControl& control, const QString& text)
{
    type(control, text);
    leave(control);
}

void click(ui::TControl& control)
{
    if (!reachable(control)) {
        ADD_FAILURE() << "cannot click " << control.Name().toStdString() << ": it is disabled or hidden";
        return;
    }
    // A control without a tab stop, or one that is no TWinControl, is clicked with the focus left
    // where it is, so no OnExit runs.
    if (auto* win = dynamic_cast<ui::TWinControl*>(&control); win && win->TabStop() && win->CanFocus())
        if (!focus(*win))
            return;
    control.Click();
}

void mouseClick(ui::TControl& control, QPoint at)
{
    if (!reachable(control) || !control.Widget()) {
        ADD_FAILURE() << "cannot click " << control.Name().toStdString() << ": it is disabled or hidden";
        return;
    }
    QWidget* widget = control.Widget();
    // isNull() is true for (0, 0), so that point stands for the middle of the widget.
    if (at.isNull())
        at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

void drag(QWidget& widget, QPoint from, QPoint to)
{
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const int passos = 4;
    // Dragging from x = 0 to x = 40 sends moves at 10, 20, 30 and 40, so the last move is already
    // at the release point. Equal points send no move, which leaves a plain click.
    for (int i = 1; i <= passos && from != to; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / passos, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

void toggle(ui::TCustomCheckBox& box)
{
    if (!reachable(box)) {
        ADD_FAILURE() << "cannot click " << box.Name().toStdString() << ": it is disabled or hidden";
        return;
    }
    if (!focus(box))
        return;
    static_cast<QAbstractButton*>(box.Widget())->click();
}

void pressKey(ui::TWinControl& control, int vk, ui::TShiftState shift)
{
    // Qt gives the key to the focused widget, which may be a part of the control (a page
    // control's tab bar).
    QWidget* receiver = control.FocusWidget();
    // The window's focusWidget() remembers the child last given the focus even while the window is
    // not active, so this does not depend on the desktop.
    QWidget* focused = receiver->window()->focusWidget();
    if (focused && receiver->isAncestorOf(focused))
        receiver = focused;
    send(receiver, ui::QtKeyFromVirtualKey(vk), ui::QtModifiersFromShift(shift), textForKey(vk, shift));
}

void pressKey(ui::TForm& form, int vk, ui::TShiftState shift)
{
    ui::TWinControl* target = form.ActiveControl() ? form.ActiveControl() : &form;
    pressKey(*target, vk, shift);
}

namespace {

// Where the keyboard's next key goes in a grid: its open cell editor, or the grid itself.
QWidget* gridKeyTarget(ui::TWinControl& grid)
{
    QWidget* view = grid.FocusWidget();
    QWidget* focused = view->window()->focusWidget();
    return focused && view->isAncestorOf(focused) ? focused : view;
}

} // namespace

void typeInGrid(ui::TWinControl& grid, const QString& text)
{
    // The target is looked up again for every character, because a key can open the editor: of
    // "12", the '1' may go to the grid and the '2' to the editor it opened.
    for (QChar c : text) {
        const int key = c == QLatin1Char(',') ? Qt::Key_Comma : c == QLatin1Char('.') ? Qt::Key_Period : qtKeyForChar(c);
        send(gridKeyTarget(grid), key, Qt::NoModifier, QString(c));
    }
}

void pressKeyInGrid(ui::TWinControl& grid, int vk, ui::TShiftState shift)
{
    send(gridKeyTarget(grid), ui::QtKeyFromVirtualKey(vk), ui::QtModifiersFromShift(shift), textForKey(vk, shift));
}

void choose(ui::TWinControl& lookupBox, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(lookupBox.Widget());
    if (!combo || !reachable(lookupBox)) {
        ADD_FAILURE() << lookupBox.Name().toStdString() << " is no lookup box a user can open";
        return;
    }
    // findText matches the whole text, case included, by default.
    const int index = combo->findText(text);
    if (index < 0) {
        ADD_FAILURE() << lookupBox.Name().toStdString() << " offers no \"" << text.toStdString() << "\"";
        return;
    }
    if (!lookupBox.Focused() && !focus(lookupBox))
        return;
    combo->setCurrentIndex(index);
    // Qt emits activated() for a user's choice and not for setCurrentIndex, so it is emitted by
    // hand. It is sent even when the entry was already the current one.
    emit combo->activated(index);
}

QImage picture(ui::TForm& form)
{
    return form.Widget()->grab().toImage();
}

QString savePicture(ui::TForm& form, const QString& path)
{
    EXPECT_TRUE(picture(form).save(path, "PNG")) << "could not write " << path.toStdString();
    return path;
}

void GuiTest::SetUp()
{
    applicationComponents_ = ui::Application->ComponentCount();
}

void GuiTest::TearDown()
{
    // Frees from the newest component back to the count taken in SetUp, leaving what was there
    // before the test. The scripted user is a member and still exists here, so it answers prompts
    // raised by the closing forms.
    while (ui::Application->ComponentCount() > applicationComponents_)
        ui::Application->Components(ui::Application->ComponentCount() - 1)->Free();
    ui::Application->ProcessMessages();
}

} // namespace gui
