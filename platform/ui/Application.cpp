/*
 * Runs event handlers under a depth count, passes Qt's key presses and focus changes to the forms,
 * and keeps the application and screen state. Handlers go through Dispatch: the outermost call
 * reports what escaped, lets the innermost modal form check whether to close, and then lets go of
 * open database reads. The key filter and the focus hook find the control behind a Qt widget and
 * hand it to its form. ModalLoopScope sets the counters aside, so handlers run by a nested loop
 * count as outermost again. EnsureQtHooks has to run once QApplication exists, since the filter,
 * the timer and the connections all belong to it.
 */
#include "platform/ui/Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Private.h"
#include "platform/ui/Style.h"

namespace ui {

// ---- the dispatch guard ---------------------------------------------------------------------

namespace {
// Zero means that no handler of the current loop is running; an outer loop's count waits in its
// ModalLoopScope.
int dispatchDepth = 0;
int keysBeingHandled = 0;

// Tied to a scope so that the count also falls when the handler throws.
struct DepthStep {
    DepthStep() { ++dispatchDepth; }
    ~DepthStep() { --dispatchDepth; }
};
} // namespace

int DispatchDepth()
{
    return dispatchDepth;
}

// Does nothing inside a handler, which may still be reading from its result.
void AwaitingUser()
{
    if (dispatchDepth == 0)
        db::TDatabase::ReleaseOpenReads();
}

namespace {

// A grid reads rows as the user scrolls, outside any handler. Its reads let go a moment after the
// loop first goes idle, not at every idle moment: a result read on after letting go runs again,
// which for a long sorted one would cost each batch of rows a whole new run while the user drags
// the scroll bar. Another session's writer waits far longer than this for the file.
constexpr int ReleaseAfterIdleMs = 250;
QPointer<QTimer> releaseTimer;

// Runs each time the event loop is about to wait. A timer already running is left alone, so later
// idle moments do not postpone the release: idle at 0 ms and again at 100 ms still fires at 250
// ms.
void releaseSoonWhenIdle()
{
    // Without the check for held reads the timer would keep itself going: its own timeout wakes
    // the loop, which then goes idle and would start it again.
    if (dispatchDepth != 0 || !releaseTimer || releaseTimer->isActive() || !db::TDatabase::OpenReadsHeld())
        return;
    releaseTimer->start(ReleaseAfterIdleMs);
}

} // namespace

// Starts a nested loop at zero. With the outer depth of 1 left in place, Dispatch would take the
// loop's handlers for nested ones and let their exceptions unwind through the loop.
ModalLoopScope::ModalLoopScope() : savedDepth_(dispatchDepth), savedKeys_(keysBeingHandled)
{
    dispatchDepth = 0;
    keysBeingHandled = 0;
}

// Puts back the saved counts, so scopes must end in the reverse order of their start.
ModalLoopScope::~ModalLoopScope()
{
    dispatchDepth = savedDepth_;
    keysBeingHandled = savedKeys_;
}

// A count and not a flag, because the handling of one key can lead to the handling of another.
KeyHandlingScope::KeyHandlingScope()
{
    ++keysBeingHandled;
}

KeyHandlingScope::~KeyHandlingScope()
{
    --keysBeingHandled;
}

bool HandlingKey()
{
    return keysBeingHandled > 0;
}

// Returns false only when the outermost handler threw. A nested call catches nothing: its
// exception stops the outer handler as well and is reported once, at the outermost level.
bool Dispatch(const std::function<void()>& handler)
{
    if (dispatchDepth > 0) {
        DepthStep step;
        handler();
        return true;
    }
    // The inner block ends the depth step before the work below it. AwaitingUser would otherwise
    // find a depth of 1 and release nothing.
    bool ok = true;
    {
        DepthStep step;
        try {
            handler();
        } catch (...) {
            // Also false for an EAbort, which HandleException swallows without a message.
            ok = false;
            try {
                Application->HandleException(nullptr);
            } catch (const std::exception& again) {
                // The exception handler failed itself (the error window's own query, say): the
                // user still learns of the new error instead of the program ending.
                Application->ShowException(again);
            }
        }
    }
    // Reached after a failed handler too, because the handler may have asked the form to close
    // before it threw.
    if (TForm* modal = Application->ModalForm())
        modal->CheckModalClose();
    AwaitingUser();
    return ok;
}

// ---- Qt hooks: keys to the forms, focus changes, look and feel --------------------------------

namespace {

// Offers each key press to the form that holds the widget. Being installed on the application, it
// sees the events of every object, so most of its checks sort out what is not a form's key.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || ReplayingKey())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        // A key the focused widget did not take travels on to its parents: it was handled once.
        QWidget* focus = widget->window()->focusWidget();
        if (focus && focus != widget && widget->isAncestorOf(focus))
            return false;
        TControl* control = TControl::FromWidget(widget);
        // Climbs from a graphic control to the nearest windowed one. The loop ends on null or on a
        // TWinControl, which is what makes the static_cast below valid.
        while (control && !dynamic_cast<TWinControl*>(control))
            control = control->Parent();
        auto* target = static_cast<TWinControl*>(control);
        if (!target)
            return false;
        // The form itself is the target when no control inside it received the key.
        TForm* form = dynamic_cast<TForm*>(target);
        if (!form)
            form = target->Form();
        if (!form || form->Destroying())
            return false;
        // A dialog of its own (a message box, a file chooser) sits on the form's widget but is
        // another window: its keys are its own and never reach the form below it.
        if (!form->Widget() || widget->window() != form->Widget()->window())
            return false;
        // Covers the whole handling, so a ProcessMessages call made from a key handler leaves
        // further user input queued.
        KeyHandlingScope handling;
        // True tells Qt to stop the event here, so the widget does not get the key.
        return form->HandleKey(target, widget, static_cast<QKeyEvent*>(event));
    }
};

// Set while SetFocusFromProgram moves the focus, so that onQtFocusChanged does not answer the
// program's own change.
bool focusFromProgram = false;
QPointer<QWidget> takingQtFocus;   // the widget whose focus change from Qt is being handled

// Tells the form about a focus change that came from Qt, such as a click, and sends the focus back
// if the form does not accept it.
void onQtFocusChanged(QWidget* old, QWidget* now)
{
    // A null `now` means that no widget of the application has the focus; the form keeps its
    // active control for the return.
    if (focusFromProgram || !now)
        return;
    TControl* control = TControl::FromWidget(now);
    while (control && !dynamic_cast<TWinControl*>(control))
        control = control->Parent();
    auto* target = static_cast<TWinControl*>(control);
    if (!target || dynamic_cast<TForm*>(target))
        return;
    TForm* form = target->Form();
    // Nothing has changed for the form when the focus only moves between widgets of its active
    // control.
    if (!form || form->Destroying() || form->ActiveControl() == target)
        return;
    // Stays false when Dispatch catches an exception, so a handler that raises sends the focus
    // back just as a refusal does.
    bool moved = false;
    // A handler may move the focus again and come back into this function, so the outer widget is
    // kept and restored.
    const QPointer<QWidget> outer = takingQtFocus;
    takingQtFocus = now;
    Dispatch([&] { moved = form->SetFocusedControl(target); });
    takingQtFocus = outer;
    if (!moved && old) {
        // OnExit refused to let go: the focus goes back once Qt has finished moving it.
        QPointer<QWidget> back(old);
        // The guarded pointer covers a widget deleted before the timer fires.
        QTimer::singleShot(0, [back] { if (back) back->setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace

// May be called repeatedly. Before QApplication exists it returns without setting the flag, so a
// later call can still install the hooks; CreateHandle calls it again for that reason.
void EnsureQtHooks()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    ApplyLookAndFeel();
    qApp->installEventFilter(new KeyFilter(qApp));   // goes with the application
    QObject::connect(qApp, &QApplication::focusChanged, qApp, &onQtFocusChanged);
    releaseTimer = new QTimer(qApp);
    releaseTimer->setSingleShot(true);
    QObject::connect(releaseTimer.data(), &QTimer::timeout, qApp, &AwaitingUser);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, qApp, &releaseSoonWhenIdle);
}

// True only during the dispatch in onQtFocusChanged, and only if the widget receiving the focus is
// this one or lies inside it.
bool QtIsGivingFocusWithin(const QWidget* widget)
{
    return takingQtFocus && (takingQtFocus == widget || widget->isAncestorOf(takingQtFocus));
}

// Qt emits focusChanged from within setFocus, so the flag needs to stand only around that call.
void SetFocusFromProgram(QWidget* widget)
{
    focusFromProgram = true;
    widget->setFocus(Qt::OtherFocusReason);
    focusFromProgram = false;
}

// Looks at the focus proxy, if there is one, because that is the widget that gets the keys. An
// edit without an input mask keeps its selection.
void SelectMaskedTextForTyping(QWidget* widget)
{
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    if (auto* edit = qobject_cast<QLineEdit*>(target); edit && !edit->inputMask().isEmpty())
        edit->selectAll();
}

// ---- TApplication ---------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr)
{
    SetName(QStringLiteral("Application"));
    EnsureQtHooks();
}

// The owned components go first, while the members they may still use exist.
TApplication::~TApplication()
{
    MarkDestroying();
    DestroyComponents();
    delete mainWindow_;
}

// The guarded pointer turns null if Qt deletes the window, and the next call then makes a new one.
void TApplication::CreateHandle()
{
    EnsureQtHooks();
    if (!mainWindow_) {
        mainWindow_ = new QWidget;
        mainWindow_->setObjectName(QStringLiteral("ApplicationMainWindow"));
        mainWindow_->setWindowTitle(title_);
    }
}

QWidget* TApplication::MainWindow()
{
    CreateHandle();
    return mainWindow_;
}

// Rethrows the exception in flight to sort it by type; with none in flight, `throw;` would end the
// program. The EAbort clause has to stay ahead of the general one.
void TApplication::HandleException(TObject* Sender)
{
    try {
        throw;
    } catch (const core::EAbort&) {
        return;
    } catch (const std::exception& e) {
        if (OnException)
            OnException(Sender, e);
        else
            ShowException(e);
    } catch (...) {
        // OnException and ShowException take a std::exception, so anything else thrown is wrapped
        // in one.
        core::Exception unknown(QStringLiteral("Erro desconhecido"));
        if (OnException)
            OnException(Sender, unknown);
        else
            ShowException(unknown);
    }
}

// Takes the text of our own exceptions as it is and reads others as UTF-8. The period test
// compares character codes: a text ending in 'o' (111) lies above '.' (46) and gets one, a text
// ending in '!' (33) does not.
void TApplication::ShowException(const std::exception& E)
{
    auto* ours = dynamic_cast<const core::Exception*>(&E);
    QString msg = ours ? ours->message() : QString::fromUtf8(E.what());
    // The platform ends the text with a period unless it already ends in punctuation.
    if (!msg.isEmpty() && msg.back() > QLatin1Char('.'))
        msg += QLatin1Char('.');
    MessageBox(msg, title_, MB_OK | MB_ICONERROR);
}

void TApplication::ProcessMessages()
{
    if (qApp)
        QCoreApplication::processEvents(HandlingKey() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    std::vector<TForm*> doomed;
    // Emptied by the swap before anything is freed, so a form queued meanwhile goes to the member
    // list and waits for the next call instead of disturbing this loop.
    doomed.swap(pendingRelease_);
    for (TForm* f : doomed)
        f->Free();
}

// A form already queued is not added again, since it would be freed twice. Without a QApplication
// there is no timer, and the form waits for a ProcessMessages call.
void TApplication::QueueRelease(TForm* form)
{
    if (std::find(pendingRelease_.begin(), pendingRelease_.end(), form) != pendingRelease_.end())
        return;
    pendingRelease_.push_back(form);
    if (qApp)
        QTimer::singleShot(0, qApp, [] {
            // Inside a running handler this shot frees nothing; the form stays on the list for
            // ProcessMessages.
            if (DispatchDepth() == 0)
                Application->ProcessMessages();
        });
}

// A form destroyed in another way must leave the list, or ProcessMessages would free a dead
// pointer.
void TApplication::ForgetRelease(TForm* form)
{
    auto it = std::find(pendingRelease_.begin(), pendingRelease_.end(), form);
    if (it != pendingRelease_.end())
        pendingRelease_.erase(it);
}

void TApplication::BeginModal(TForm* form)
{
    modalForms_.push_back(form);
}

// Searches the list instead of dropping the last entry, so a form that is not innermost can end as
// well.
void TApplication::EndModal(TForm* form)
{
    auto it = std::find(modalForms_.begin(), modalForms_.end(), form);
    if (it != modalForms_.end())
        modalForms_.erase(it);
}

// Unpacks the flags by hexadecimal digit: the lowest picks the buttons, the second the icon, the
// third the default button. 0x100 in the third gives defaultButton 1, and no flag there gives 0.
// Button values not listed fall back to a lone OK.
int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    TInteraction request;
    request.text = text;
    request.caption = caption;
    switch (flags & 0xF) {
    case MB_OKCANCEL: request.buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: request.buttons = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: request.buttons = mbYesNoCancel; break;
    case MB_YESNO: request.buttons = mbYesNo; break;
    case MB_RETRYCANCEL: request.buttons = {mbRetry, mbCancel}; break;
    default: request.buttons = {mbOK}; break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR: request.type = mtError; break;
    case MB_ICONQUESTION: request.type = mtConfirmation; break;
    case MB_ICONWARNING: request.type = mtWarning; break;
    case MB_ICONINFORMATION: request.type = mtInformation; break;
    default: request.type = mtCustom; break;
    }
    request.defaultButton = int((flags & 0xF00) >> 8);
    return Interaction().Ask(request).result;
}

// An installed service wins. The Qt one is built at the first need and kept, so it is there again
// when the installed one is removed.
TUserInteraction& TApplication::Interaction()
{
    if (interaction_)
        return *interaction_;
    if (!qtInteraction_)
        qtInteraction_ = std::make_unique<QtUserInteraction>();
    return *qtInteraction_;
}

// Returns null if the Qt service was in use, so passing the result back restores the earlier state
// in either case.
TUserInteraction* TApplication::SetInteraction(TUserInteraction* service)
{
    TUserInteraction* previous = interaction_;
    interaction_ = service;
    return previous;
}

TApplication* ApplicationRef::operator->() const
{
    // The constructor must not use `Application->`, as entering a static's initialisation again is
    // undefined.
    static TApplication* instance = new TApplication;   // lives as long as the process
    return instance;
}

// ---- TScreen --------------------------------------------------------------------------------

TScreen* ScreenRef::operator->() const
{
    static TScreen* instance = new TScreen;
    return instance;
}

namespace {
Qt::CursorShape qtCursor(TCursor c)
{
    switch (c) {
    case crHourGlass: return Qt::WaitCursor;
    case crSQLWait: return Qt::BusyCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crNo: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}
} // namespace

// Keeps at most one cursor on Qt's override stack. Going crDefault, crHourGlass, crSQLWait,
// crDefault sets, changes and restores once each; a second set would need a second restore.
void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    const bool had = cursor_ != crDefault;
    cursor_ = cursor;
    if (!qApp)
        return;
    if (cursor == crDefault) {
        if (had)
            QApplication::restoreOverrideCursor();
    } else if (had) {
        QApplication::changeOverrideCursor(QCursor(qtCursor(cursor)));
    } else {
        QApplication::setOverrideCursor(QCursor(qtCursor(cursor)));
    }
}

TWinControl* TScreen::ActiveControl() const
{
    return activeForm_ ? activeForm_->ActiveControl() : nullptr;
}

// The new form is recorded before the old one is deactivated, so handlers of either already see it
// as active. Its earlier entry in the activation list is removed first, which keeps each form
// there once.
void TScreen::SetActiveForm(TForm* form)
{
    if (form == activeForm_)
        return;
    TForm* old = activeForm_;
    activeForm_ = form;
    if (old)
        old->DoDeactivate();
    if (form) {
        activation_.erase(std::remove(activation_.begin(), activation_.end(), form), activation_.end());
        activation_.push_back(form);
        form->DoActivate();
    }
}

// Searches from the most recent activation back. With A, B, C activated in that order and C
// hidden, B takes over, or A if B is not visible; with none left no form is active.
void TScreen::FormHidden(TForm* form)
{
    if (form != activeForm_)
        return;
    TForm* next = nullptr;
    for (auto it = activation_.rbegin(); it != activation_.rend(); ++it)
        if (*it != form && (*it)->Visible() && !(*it)->Destroying()) {
            next = *it;
            break;
        }
    SetActiveForm(next);
}

void TScreen::AddForm(TForm* form)
{
    forms_.push_back(form);
}

void TScreen::RemoveForm(TForm* form)
{
    if (activeForm_ == form) {
        FormHidden(form);
        // Handlers run by the change may have made this form active again; the pointer must not
        // outlive it.
        if (activeForm_ == form)
            activeForm_ = nullptr;
    }
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    activation_.erase(std::remove(activation_.begin(), activation_.end(), form), activation_.end());
}

// Guards nest: each gives back what it found, so they must end in reverse order.
TCursorGuard::TCursorGuard(TCursor cursor) : previous_(Screen->Cursor())
{
    Screen->SetCursor(cursor);
}

TCursorGuard::~TCursorGuard()
{
    Screen->SetCursor(previous_);
}

} // namespace ui
