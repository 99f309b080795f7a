#pragma once
// Plumbing shared by the window classes; not for windows of the system.
#include <QGroupBox>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace ui {

// Hooks the application's key filter and focus tracking into Qt and sets the look, once.
void EnsureQtHooks();
// Gives a widget the Qt focus without it counting as a focus change by the user.
void SetFocusFromProgram(QWidget* widget);
// True while Qt's focus change to this widget, or to one inside it, is being handled (the
// OnExit and OnEnter it runs): Qt goes on using the widget afterwards.
bool QtIsGivingFocusWithin(const QWidget* widget);
// A masked edit types over its blanks from the cursor, which showing an empty field leaves at its
// end: entered from the program, its whole text is selected so that typing fills it from the start.
void SelectMaskedTextForTyping(QWidget* widget);
// True while a key changed by an OnKeyPress handler is handed on to its widget.
bool ReplayingKey();

class TWinControl;
// Holds a control pointer across a call of handlers that may free controls (an OnExit that
// rebuilds its window): freeing the control, or a control that holds it, sets the pointer to
// nullptr. For the stack frame that calls the handlers only.
class ControlWatch {
public:
    explicit ControlWatch(TWinControl*& watched);
    ~ControlWatch();
    ControlWatch(const ControlWatch&) = delete;
    ControlWatch& operator=(const ControlWatch&) = delete;
    // Called as a control goes: every watch on it, or on a control inside it, is cleared.
    static void Freed(const TWinControl* control);
private:
    TWinControl*& watched_;
};

// A widget whose painting is done by its control.
class PaintedWidget : public QWidget {
public:
    std::function<void(QPainter&)> paint;
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (paint)
            paint(p);
    }
};
// A caption as Qt may be given it without taking its marked key: the marking '&' left out, a
// doubled one (a plain ampersand) kept. Qt measures both alike.
QString WithoutAccelerator(const QString& caption);
// A group box whose title keeps its marked letter underlined while the key is the window's to
// answer (TForm::ClickAccelerator): Qt's group box would take Alt with the letter for itself.
class GroupBoxWidget : public QGroupBox {
public:
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
protected:
    void paintEvent(QPaintEvent*) override;
private:
    QString caption_;
};
// Draws a raised or lowered 3D edge around r.
void DrawEdge(QPainter& p, QRect r, bool raised);

} // namespace ui
