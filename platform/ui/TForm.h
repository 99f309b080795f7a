#pragma once
// Forms. A window class of the system is a C++ class derived from TForm (or from a base window),
// and form inheritance is C++ inheritance:
//
//     class TF_Single_Form : public TF_Global_Form {
//         NORIX_CLASS(TF_Single_Form, TF_Global_Form)
//     public:
//         explicit TF_Single_Form(TComponent* owner) : TF_Global_Form(owner)
//         {
//             B_Sair = new ui::TSpeedButton(this);          // components, in the order listed
//             B_Sair->SetName("B_Sair");
//             B_Sair->SetParent(ToolBar1);
//             B_Sair->OnClick = ui::Method(this, &TF_Single_Form::B_SairClick);
//             OnCreate = ui::Method(this, &TF_Single_Form::FormCreate);   // events bound in the base
//             OnShow = ui::Method(this, &TF_Single_Form::FormShow);
//         }
//         ui::TSpeedButton* B_Sair;
//     protected:
//         void FormShow(TObject* Sender) override { TF_Global_Form::FormShow(Sender); ... }
//         virtual void B_SairClick(TObject* Sender) { ... }
//     };
//
//     auto* f = core::Create<TF_Single_Form>(owner);   // or Application->CreateForm(F_Single_Form)
//     f->ShowModal();
//     f->Free();
//
// - Handlers are virtual members; a descendant overrides one and runs the base handler first by
//   calling Base::Handler(...), as "inherited" does. ui::Method binds with virtual dispatch, so the
//   binding made in a base constructor reaches the descendant's override.
// - The events themselves (OnCreate, OnShow, B_Sair->OnClick ...) are assignable std::functions:
//   code may test whether a form has an OnShow handler, take it away and put it back.
// - Two-phase construction: constructors only build components and bind events. OnCreate runs in
//   AfterConstruction, called by core::Create / CreateForm once the most derived constructor has
//   finished, so a descendant's FormCreate finds all its members. Likewise OnDestroy runs in Free
//   (BeforeDestruction), before any destructor. Never `delete` a form: Free or Release it.
#include <QPointer>
#include <vector>

#include "platform/ui/Controls.h"

class QEventLoop;
class QKeyEvent;

namespace ui {

class TMainMenu;
class TsiLang;

enum TFormStateFlag { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsActivated = 16 };

class TForm : public TWinControl {
    NORIX_CLASS(TForm, TWinControl)
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void AfterConstruction() override;   // Loaded for every component, then OnCreate
    void BeforeDestruction() override;   // OnDestroy, while the whole object still exists

    // Caption is the window title.
    QString GetText() const override;
    void SetText(const QString& text) override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetBounds(int left, int top, int width, int height) override;

    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview) { keyPreview_ = preview; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    int FormState() const { return formState_; }

    // The control that has (or gets, when the form is activated) the focus. Setting it moves the
    // focus as SetFocus does.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    bool Active() const;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);

    // Showing: Show (Visible := true) fires OnShow and activates the form; ShowModal returns the
    // modal result once the user closed it, through the application's interaction service.
    void SetVisible(bool visible) override;
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    TModalResult ShowModal();
    // Modal: ModalResult := mrCancel (the modal loop then asks OnCloseQuery/OnClose). Otherwise
    // OnCloseQuery, OnClose and the close action (caHide, caFree, caMinimize, caNone).
    void Close();
    bool CloseQuery();
    // Frees the form once pending events are handled (Application->ProcessMessages).
    void Release();
    void BringToFront();

    // Moves the focus to the next (or previous) control in tab order after `current`, skipping what
    // cannot take the focus and, with checkTabStop, controls with TabStop off.
    void SelectNext(TWinControl* current, bool forward = true, bool checkTabStop = true);
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;

    // Enter as Tab, the one implementation every window's FormKeyPress calls: Enter (13) is
    // swallowed and the focus moves on, unless the active control keeps it (TEnterKeyUse::Handled,
    // a data grid) or, with memoKeepsEnter, it is a multi-line memo.
    void EnterAsTab(QChar& key, bool memoKeepsEnter);

    // Events, bound by each class as its description says (see above).
    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnResize;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // The modal session, for the interaction service that runs it.
    bool ModalEnded() const { return modalEnded_; }
    void CheckModalClose();        // the modal loop's step: closes when ModalResult is set
    void AbandonModal(TModalResult result);   // ends the session without the close events
    void SetModalLoop(QEventLoop* loop) { modalLoop_ = loop; }

    // Called by the application's key filter for a key that `receiver` got while `target` (a
    // control of this form, or the form) has the focus: menu shortcuts, dialog keys (Tab, the
    // Default and Cancel buttons), then OnKeyDown and OnKeyPress of the form (with KeyPreview) and
    // of the control. True when the key was used up.
    bool HandleKey(TWinControl* target, QWidget* receiver, QKeyEvent* event);
    // The focus arrives at `control` (from Qt or from SetFocus): runs OnExit of the old control and
    // OnEnter of the new one. False when OnExit raised or freed `control`: the focus stays where it
    // was (on the first control that can take it, when OnExit freed the old control too).
    bool SetFocusedControl(TWinControl* control);

    // Activation, driven by the screen (Screen->SetActiveForm).
    void DoActivate();
    void DoDeactivate();

protected:
    // The handlers a form class binds to its events; empty here so every descendant can call
    // the base first.
    virtual void FormCreate(TObject* Sender) {}
    virtual void FormDestroy(TObject* Sender) {}
    virtual void FormShow(TObject* Sender) {}
    virtual void FormHide(TObject* Sender) {}
    virtual void FormActivate(TObject* Sender) {}
    virtual void FormDeactivate(TObject* Sender) {}
    virtual void FormResize(TObject* Sender) {}
    virtual void FormClose(TObject* Sender, TCloseAction& Action) {}
    virtual void FormCloseQuery(TObject* Sender, bool& CanClose) {}
    virtual void FormKeyPress(TObject* Sender, QChar& Key) {}
    virtual void FormKeyDown(TObject* Sender, int& Key, TShiftState Shift) {}

    void DoClose(TCloseAction& action);
    void DoShow();
    void DoHide();
    void ApplyWindowFlags();
    void PlaceOnScreen();
    friend class FormWindow;
    friend class TWinControl;
    friend class TScreen;

private:
    void CloseModal();
    bool PressDialogKey(int vk, TWinControl* target);
    // Alt with a key: the first shown, enabled button, check box, radio button, group, tab or label
    // (with its FocusControl) whose caption marks that key answers it.
    bool ClickAccelerator(int vk);
    // Ctrl+Tab: the next (or previous) page of the page control holding `target`, the focus on
    // its first field. False outside a page control.
    bool TurnPage(TWinControl* target, bool forward);
    void ClientResized();
    void Resize(int width, int height);   // the size alone, the window staying in place

    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    bool enterUsedByControl_ = false;   // EnterAsTab found the active control moving on Enter itself
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TWinControl* exiting_ = nullptr;   // the control whose OnExit runs
    // The focused control was left with the window itself, when it was hidden: the user never
    // comes back to it, so moving the focus on the next showing does not leave it again.
    bool focusLeftWithWindow_ = false;
    TModalResult modalResult_ = mrNone;
    int formState_ = fsCreating;
    bool created_ = false;
    bool destroyRan_ = false;
    bool modalEnded_ = false;
    bool placed_ = false;
    QEventLoop* modalLoop_ = nullptr;
};

} // namespace ui
