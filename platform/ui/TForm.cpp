#include "platform/ui/TForm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Private.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/cxControls.h"

namespace ui {

namespace {
bool replayingKey = false;

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}
} // namespace

bool ReplayingKey()
{
    return replayingKey;
}

// The form's top-level window: passes the window system's close, resize and activation on.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();   // the form decides, and hides its window itself
        if (!form_->Destroying())
            Dispatch([this] { form_->Close(); });
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (form_->OnResize && !form_->Destroying() && form_->Visible())
            Dispatch([this] { form_->OnResize(form_); });
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // Offscreen nobody clicks between windows: activation follows Show and ShowModal only,
        // so tests see the same order every time.
        if (event->type() == QEvent::ActivationChange && !offscreen() && isActiveWindow()
            && form_->Visible() && !form_->Destroying())
            Screen->SetActiveForm(form_);
    }

private:
    TForm* form_;
};

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    auto* window = new FormWindow(this);
    window->resize(400, 300);
    InitWidget(window);
    TControl::SetVisible(false);
    Screen->AddForm(this);
}

TForm::~TForm()
{
    if (!destroyRan_)
        qWarning("%s deleted without Free: its OnDestroy did not run", qPrintable(ClassName()));
    MarkDestroying();
    Application->ForgetRelease(this);
    Application->EndModal(this);
    Screen->RemoveForm(this);
    activeControl_ = nullptr;
}

void TForm::AfterConstruction()
{
    for (TComponent* c : ComponentList())
        c->Loaded();
    formState_ &= ~fsCreating;
    created_ = true;
    if (OnCreate) {
        // An error in OnCreate is reported and the form still exists, as the platform does it.
        try {
            OnCreate(this);
        } catch (...) {
            Application->HandleException(this);
        }
    }
}

void TForm::BeforeDestruction()
{
    if (!destroyRan_) {
        destroyRan_ = true;
        Screen->RemoveForm(this);
        if (OnDestroy) {
            try {
                OnDestroy(this);
            } catch (...) {
                Application->HandleException(this);
            }
        }
    }
    TWinControl::BeforeDestruction();
}

QString TForm::GetText() const
{
    return Widget()->windowTitle();
}

void TForm::SetText(const QString& text)
{
    Widget()->setWindowTitle(text);
}

void TForm::SetClientWidth(int width)
{
    Resize(width, Height());
}

void TForm::SetClientHeight(int height)
{
    Resize(Width(), height);
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    QWidget* w = Widget();
    if (borderStyle_ != bsSizeable && borderStyle_ != bsSizeToolWin && placed_)
        w->setFixedSize(width, height);
    w->setGeometry(left, top, width, height);
    Realign();
}

// A new size leaves the window where it is. Left and Top read the corner of a shown window's
// frame, which setGeometry would take for the client area's: the window would creep up and left
// by its frame at every change of size.
void TForm::Resize(int width, int height)
{
    QWidget* w = Widget();
    if (borderStyle_ != bsSizeable && borderStyle_ != bsSizeToolWin && placed_)
        w->setFixedSize(width, height);
    w->resize(width, height);
    Realign();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    if (placed_)
        ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    if (placed_)
        ApplyWindowFlags();
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    if (!Visible())
        return;
    switch (state) {
    case wsMinimized: Widget()->showMinimized(); break;
    case wsMaximized: Widget()->showMaximized(); break;
    case wsNormal: Widget()->showNormal(); break;
    }
}

void TForm::SetMenu(TMainMenu* menu)
{
    menu_ = menu;
}

void TForm::ApplyWindowFlags()
{
    QWidget* w = Widget();
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    switch (borderStyle_) {
    case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: flags |= Qt::Dialog; break;
    case bsToolWindow: case bsSizeToolWin: flags |= Qt::Tool; break;
    default: break;
    }
    if (borderStyle_ != bsNone) {
        if (borderIcons_ & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((borderIcons_ & biMinimize) && borderStyle_ != bsDialog) flags |= Qt::WindowMinimizeButtonHint;
        if ((borderIcons_ & biMaximize) && borderStyle_ == bsSizeable) flags |= Qt::WindowMaximizeButtonHint;
    }
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(flags);
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        w->setFixedSize(w->size());
    }
    if (wasVisible)
        w->show();
}

void TForm::PlaceOnScreen()
{
    QWidget* w = Widget();
    QRect area;
    if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
        if (auto* ownerForm = dynamic_cast<TForm*>(Owner()); ownerForm && ownerForm->Visible())
            area = ownerForm->Widget()->geometry();
    }
    if (area.isNull() && position_ != poDesigned && position_ != poDefault
        && position_ != poDefaultPosOnly)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    if (!area.isNull()) {
        QRect g = w->geometry();
        g.moveCenter(area.center());
        w->move(std::max(area.left(), g.left()), std::max(area.top(), g.top()));
    }
}

bool TForm::Active() const
{
    return Screen->ActiveForm() == this;
}

void TForm::SetActiveControl(TWinControl* control)
{
    if (control == activeControl_)
        return;
    if (formState_ & fsCreating) {
        // Set while the form is being built: it takes the focus when the form is activated.
        activeControl_ = control;
        return;
    }
    if (control && (control->Form() != this || !control->CanFocus()))
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    SetFocusedControl(control);
}

bool TForm::SetFocusedControl(TWinControl* control)
{
    if (control == activeControl_) {
        focusLeftWithWindow_ = false;
        if (control && control->FocusWidget() && !Destroying())
            SetFocusFromProgram(control->FocusWidget());
        return true;
    }
    TWinControl* old = activeControl_;
    const bool leftWithWindow = focusLeftWithWindow_;
    focusLeftWithWindow_ = false;
    // OnExit and OnEnter may free controls (an exit that rebuilds the window's fields): the
    // watches tell which of the two survived.
    ControlWatch oldAlive(old);
    ControlWatch targetAlive(control);
    const bool toControl = control != nullptr;
    // OnExit may refuse (raise): the focus then stays where it was. It may also send the focus
    // elsewhere: that move is made without leaving the control again, and it wins over this one.
    if (old && !leftWithWindow && old != exiting_ && !old->Destroying() && !Destroying()) {
        exiting_ = old;
        try {
            old->DoExit();
        } catch (...) {
            exiting_ = nullptr;
            throw;
        }
        exiting_ = nullptr;
        if (old && activeControl_ != old)
            return true;
        if (toControl && !control) {
            // The control the focus was going to is gone: the move ends on a living control.
            if (!old && !Destroying())
                if (TWinControl* first = FindNextControl(nullptr, true, true))
                    SetFocusedControl(first);
            return false;
        }
        // The exit disabled or hid the control the focus was going to (a field the value just
        // typed makes unneeded): the move goes on to the next one that takes the focus.
        if (control && !control->CanFocus()) {
            TWinControl* next = FindNextControl(control, true, true);
            if (!next || next == old)
                return false;
            control = next;
        }
    }
    activeControl_ = control;
    if (control && !Destroying()) {
        if (control->FocusWidget())
            SetFocusFromProgram(control->FocusWidget());
        control->DoEnter();
        if (control && control->FocusWidget() && activeControl_ == control)
            SelectMaskedTextForTyping(control->FocusWidget());
    }
    return true;
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if ((formState_ & fsModal) && DispatchDepth() == 0)
        CheckModalClose();
}

void TForm::SetVisible(bool visible)
{
    if (visible == Visible()) {
        if (visible)
            BringToFront();
        return;
    }
    if (visible) {
        TControl::SetVisible(true);
        formState_ |= fsShowing;
        try {
            DoShow();
        } catch (...) {
            formState_ &= ~fsShowing;
            TControl::SetVisible(false);
            throw;
        }
        formState_ &= ~fsShowing;
        if (!placed_) {
            ApplyWindowFlags();
            PlaceOnScreen();
            placed_ = true;
        }
        switch (windowState_) {
        case wsMaximized: Widget()->showMaximized(); break;
        case wsMinimized: Widget()->showMinimized(); break;
        case wsNormal: Widget()->show(); break;
        }
        Realign();
        if (!offscreen())
            Widget()->activateWindow();
        Screen->SetActiveForm(this);
    } else {
        TControl::SetVisible(false);
        focusLeftWithWindow_ = activeControl_ != nullptr;
        DoHide();
        Widget()->hide();
        Screen->FormHidden(this);
    }
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::DoHide()
{
    if (OnHide && !Destroying())
        Fire([this] { OnHide(this); });
}

void TForm::BringToFront()
{
    Widget()->raise();
    Screen->SetActiveForm(this);
}

void TForm::DoActivate()
{
    if (Destroying())
        return;
    if (OnActivate)
        Fire([this] { OnActivate(this); });
    if (!Visible() || Destroying())
        return;
    if (activeControl_ && activeControl_->CanFocus()) {
        // Back in the control the window was left in: leaving it now is leaving it again.
        focusLeftWithWindow_ = false;
        if (activeControl_->FocusWidget())
            SetFocusFromProgram(activeControl_->FocusWidget());
    } else if (TWinControl* first = FindNextControl(nullptr, true, true)) {
        Dispatch([this, first] { SetFocusedControl(first); });
    }
}

void TForm::DoDeactivate()
{
    if (OnDeactivate && !Destroying())
        Fire([this] { OnDeactivate(this); });
}

TModalResult TForm::ShowModal()
{
    if (Visible() || !Enabled() || (formState_ & fsModal))
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    formState_ |= fsModal;
    modalResult_ = mrNone;
    modalEnded_ = false;
    Application->BeginModal(this);
    Widget()->setWindowModality(Qt::ApplicationModal);
    struct EndSession {
        TForm* form;
        ~EndSession()
        {
            Application->EndModal(form);
            form->formState_ &= ~fsModal;
            form->modalLoop_ = nullptr;
            if (!form->Destroying()) {
                if (form->Visible())
                    form->Hide();
                form->Widget()->setWindowModality(Qt::NonModal);
            }
        }
    } endSession{this};
    ModalLoopScope loop;
    Show();
    CheckModalClose();
    AwaitingUser();
    if (!modalEnded_)
        Application->Interaction().RunModal(*this);
    return modalResult_;
}

void TForm::CheckModalClose()
{
    static bool checking = false;
    if (checking || !(formState_ & fsModal) || modalEnded_ || modalResult_ == mrNone)
        return;
    checking = true;
    Dispatch([this] { CloseModal(); });
    checking = false;
    if (modalResult_ != mrNone) {
        modalEnded_ = true;
        if (modalLoop_)
            modalLoop_->quit();
    }
}

void TForm::CloseModal()
{
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action == caNone)
            modalResult_ = mrNone;
        else if (action == caFree)
            Release();
    } catch (...) {
        modalResult_ = mrNone;
        throw;
    }
}

void TForm::AbandonModal(TModalResult result)
{
    modalResult_ = result;
    modalEnded_ = true;
    if (modalLoop_)
        modalLoop_->quit();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

void TForm::Close()
{
    if (formState_ & fsModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    switch (action) {
    case caNone: break;
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    }
}

void TForm::Release()
{
    Application->QueueRelease(this);
}

namespace {
void collectTabOrder(const TWinControl* container, std::vector<TWinControl*>& list)
{
    for (TWinControl* c : container->TabList()) {
        list.push_back(c);
        collectTabOrder(c, list);
    }
}
} // namespace

TWinControl* TForm::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const
{
    std::vector<TWinControl*> list;
    collectTabOrder(this, list);
    const int n = int(list.size());
    if (n == 0)
        return nullptr;
    int start = int(std::find(list.begin(), list.end(), current) - list.begin());
    if (start == n)
        start = forward ? n - 1 : 0;
    int i = start;
    do {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* candidate = list[std::size_t(i)];
        if (candidate != current && (!checkTabStop || candidate->TabStop()) && candidate->CanFocus())
            return candidate;
    } while (i != start);
    return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop)
{
    if (TWinControl* next = FindNextControl(current, forward, checkTabStop))
        next->SetFocus();
}

void TForm::EnterAsTab(QChar& key, bool memoKeepsEnter)
{
    if (key != QChar(13))
        return;
    if (TWinControl* c = activeControl_) {
        const TEnterKeyUse use = c->EnterKeyUse();
        if (use == TEnterKeyUse::Handled) {
            enterUsedByControl_ = true;
            return;
        }
        if (use == TEnterKeyUse::NewLine && memoKeepsEnter)
            return;
    }
    key = QChar(0);
    SelectNext(activeControl_, true, true);
}

namespace {
bool offerDialogKey(TWinControl* container, int vk)
{
    for (TControl* c : container->ControlList())
        if (auto* win = dynamic_cast<TWinControl*>(c)) {
            if (win->DialogKey(vk) || offerDialogKey(win, vk))
                return true;
        }
    return false;
}
} // namespace

bool TForm::PressDialogKey(int vk, TWinControl* target)
{
    return offerDialogKey(this, vk);
}

namespace {

// The key a caption marks with '&' ("&Concluir": C), or none ("&&" is a plain ampersand).
QChar acceleratorOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toUpper();
        ++i;
    }
    return {};
}

TControl* firstWithAccelerator(const TWinControl* container, QChar key, const QWidget* form)
{
    for (TControl* c : container->ControlList()) {
        if (!c->Enabled() || !c->Widget() || !c->Widget()->isVisibleTo(form))
            continue;
        // A page control's tabs come before what its page holds.
        if (const auto* pages = dynamic_cast<TPageControl*>(c); pages && pages->CanFocus())
            for (int i = 0; i < pages->PageCount(); ++i)
                if (pages->Pages(i)->TabVisible() && acceleratorOf(pages->Pages(i)->Caption()) == key)
                    return pages->Pages(i);
        const auto* label = dynamic_cast<TCustomLabel*>(c);
        const bool takesKey = dynamic_cast<TSpeedButton*>(c) || dynamic_cast<TButton*>(c)
                              || dynamic_cast<TCustomCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)
                              || dynamic_cast<TCustomGroupBox*>(c) || dynamic_cast<TcxCustomRadioGroup*>(c)
                              || (label && label->FocusControl && label->FocusControl->CanFocus());
        if (takesKey && acceleratorOf(c->Caption()) == key)
            return c;
        if (auto* win = dynamic_cast<TWinControl*>(c))
            if (TControl* inner = firstWithAccelerator(win, key, form))
                return inner;
    }
    return nullptr;
}

} // namespace

// Several buttons of a window may mark one key (a page's "&Concluir" and "&Cancelar"): the first
// in the window's order takes it, where Qt's own mnemonics would only move the focus.
bool TForm::ClickAccelerator(int vk)
{
    if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) || !Widget())
        return false;
    TControl* c = firstWithAccelerator(this, QChar(vk), Widget());
    if (!c)
        return false;
    // As the desktop answers a marked key: a check box takes the focus and toggles, a radio
    // button takes it and is chosen, a label sends the focus to its control, a group to its first
    // control in tab order (a radio group's chosen button), a tab shows its page.
    if (auto* label = dynamic_cast<TCustomLabel*>(c)) {
        label->FocusControl->SetFocus();
    } else if (auto* page = dynamic_cast<TTabSheet*>(c)) {
        // As a click on the tab: the field is left first (its OnExit may refuse), OnChanging may refuse.
        TPageControl* pages = page->PageControl();
        if (activeControl_ != pages)
            SetFocusedControl(pages);
        if (activeControl_ == pages)
            pages->ClickTab(page);
    } else if (auto* radios = dynamic_cast<TCustomRadioGroup*>(c); radios && radios->ItemIndex() >= 0) {
        if (radios->Buttons(radios->ItemIndex())->CanFocus())
            radios->Buttons(radios->ItemIndex())->SetFocus();
    } else if (auto* group = dynamic_cast<TCustomGroupBox*>(c)) {
        std::vector<TWinControl*> list;
        collectTabOrder(group, list);
        for (TWinControl* w : list)
            if (w->TabStop() && w->CanFocus()) {
                w->SetFocus();
                break;
            }
    } else if (auto* box = dynamic_cast<TCustomCheckBox*>(c)) {
        if (box->CanFocus())
            box->SetFocus();
        box->SetChecked(!box->Checked());
    } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
        if (radio->CanFocus())
            radio->SetFocus();
        radio->SetChecked(true);
    } else if (auto* cxGroup = dynamic_cast<TcxCustomRadioGroup*>(c)) {
        if (cxGroup->CanFocus())
            cxGroup->SetFocus();
    } else {
        c->Click();
    }
    return true;
}

bool TForm::TurnPage(TWinControl* target, bool forward)
{
    TPageControl* pages = nullptr;
    for (TControl* c = target; c && !pages; c = c->Parent())
        pages = dynamic_cast<TPageControl*>(c);
    if (!pages || pages->PageCount() < 2)
        return false;
    // The field is left first, as a click on a tab leaves it: its OnExit may refuse.
    if (target != pages && pages->CanFocus()) {
        SetFocusedControl(pages);
        if (activeControl_ != pages)
            return true;
    }
    pages->SelectNextPage(forward);
    if (target == pages || !pages->ActivePage())
        return true;
    std::vector<TWinControl*> list;
    collectTabOrder(pages->ActivePage(), list);
    for (TWinControl* c : list)
        if (c->TabStop() && c->CanFocus()) {
            c->SetFocus();
            break;
        }
    return true;
}

bool TForm::HandleKey(TWinControl* target, QWidget* receiver, QKeyEvent* event)
{
    const int vk = VirtualKeyFromQt(event->key());
    const TShiftState shift = ShiftFromQt(event->modifiers());
    const QString text = event->text();
    bool used = false;
    bool tabGoesNowhere = false;
    enterUsedByControl_ = false;
    const bool ok = Dispatch([&] {
        if (vk) {
            const TShortCut sc = ShortCut(vk, shift);
            for (TControl* c = target; c; c = c->Parent())
                if (c->PopupMenu() && c->PopupMenu()->DispatchShortCut(sc)) {
                    used = true;
                    return;
                }
            if (menu_ && menu_->DispatchShortCut(sc)) {
                used = true;
                return;
            }
            if (shift == ssAlt && ClickAccelerator(vk)) {
                used = true;
                return;
            }
            if (vk == VK_TAB && (shift & ssCtrl) && !(shift & ssAlt) && TurnPage(target, !(shift & ssShift))) {
                used = true;
                return;
            }
            if (vk == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !target->WantsTabs()) {
                if (TWinControl* next = FindNextControl(activeControl_, !(shift & ssShift), true)) {
                    next->SetFocus();
                    used = true;
                    return;
                }
                // A field alone on its window keeps the focus: its key handlers see the Tab (a
                // number field that loads its record on Tab or Enter).
                tabGoesNowhere = true;
            }
            if ((vk == VK_RETURN || vk == VK_ESCAPE) && shift == 0 && !target->WantsReturns()
                && PressDialogKey(vk, target)) {
                used = true;
                return;
            }
            int key = vk;
            if (keyPreview_ && OnKeyDown)
                OnKeyDown(this, key, shift);
            if (key == 0) {
                used = true;
                return;
            }
            if (target != this && target->OnKeyDown && !target->Destroying())
                target->OnKeyDown(target, key, shift);
            if (key == 0 || tabGoesNowhere) {
                used = true;
                return;
            }
        }
        if (text.isEmpty() || Destroying())
            return;
        // Alt with a key is a menu or button key on the desktop, never a character typed into the
        // field (Ctrl+Alt is AltGr there, which types).
        if ((shift & ssAlt) && !(shift & ssCtrl)) {
            used = true;
            return;
        }
        QChar ch = text.at(0);
        const QChar typed = ch;
        if (keyPreview_ && OnKeyPress)
            OnKeyPress(this, ch);
        if (ch.isNull()) {
            used = true;
            return;
        }
        if (target != this && target->OnKeyPress && !target->Destroying())
            target->OnKeyPress(target, ch);
        // A control that moved on Enter itself (a grid to its next column, closing the cell
        // editor) has used the key: the editor or the widgets under it must not take it again.
        if (ch.isNull() || enterUsedByControl_) {
            used = true;
            return;
        }
        if (ch != typed && receiver) {
            // A handler changed the character (upper case, say): the widget gets the new one.
            QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(ch));
            replayingKey = true;
            QCoreApplication::sendEvent(receiver, &changed);
            replayingKey = false;
            used = true;
        }
    });
    return used || !ok;
}

} // namespace ui
