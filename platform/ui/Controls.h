#pragma once
// Controls: the thin C++ objects over Qt widgets that windows are built from.
//
// A TControl owns its QWidget; its Parent (a TWinControl) decides where it is drawn and is not its
// owner. Visible and Enabled are the control's own flags, as the platform's are: a control inside a
// hidden panel is still Visible, it is just not showing. Caption and Text are one property.
// Every event that comes from Qt reaches its handler through ui::Dispatch (Application.h), so an
// exception that escapes a handler goes to Application->OnException and EAbort stays silent.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

namespace ui {

class TWinControl;
class TForm;
class TPopupMenu;

class TControl : public TComponent {
    NORIX_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    void SetName(const QString& name) override;
    QWidget* Widget() const { return widget_; }
    // The control behind a widget (or behind the nearest of its parents that has one).
    static TControl* FromWidget(const QWidget* widget);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TForm* Form() const;   // the form the control sits on (the platform's GetParentForm)

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const;   // visible here and in every parent up to a shown form
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    QString Caption() const { return GetText(); }
    void SetCaption(const QString& caption) { SetText(caption); }
    virtual QString Text() const { return GetText(); }
    virtual void SetTextValue(const QString& text) { SetText(text); }
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    // Runs the click as the platform's Click does: the handler, whatever the Enabled state.
    virtual void Click();
    // Whether a mouse click on the widget means Click (controls with a Qt click signal say no).
    virtual bool ClicksOnMouseRelease() const { return true; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // Text hooks behind Caption/Text; also what the translator reads and writes by property name.
    virtual QString GetText() const;
    virtual void SetText(const QString& text);
    bool SetStringProperty(const QString& property, const QString& value) override;
    bool GetStringProperty(const QString& property, QString& value) const override;

protected:
    // Gives the control its widget; called once from the concrete class's constructor.
    void InitWidget(QWidget* widget);
    // Sets the Visible flag alone, for controls whose widget a Qt container shows and hides
    // (the pages of a page control).
    void SetVisibleFlag(bool visible) { visible_ = visible; }
    // For the inner edit of a compound editor: the widget belongs to the editor, which takes its
    // focus and keys; the inner control is there so the editor holds one control, as such editors do.
    void InitInnerWidget(QWidget* widget) { widget_ = widget; }
    // Which palette role Color paints (Base for edits, Window for containers and labels).
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
    virtual void ApplyColor();
    virtual void ApplyFont();
    // Runs an event handler through the dispatch guard unless the window is going away.
    template <class Fn> void Fire(Fn&& call);
    bool EventsBlocked() const;
    friend class TWinControl;
    friend class ControlEvents;

    QString hint_;
private:
    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TFont font_;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    QRect anchorBase_;    // bounds and parent size when the anchors were last set
    QSize anchorParent_;
};

// A control with no window of its own in the platform (labels, bevels, speed buttons, images):
// it cannot take the focus and holds no controls.
class TGraphicControl : public TControl {
    NORIX_CLASS(TGraphicControl, TControl)
public:
    using TControl::TControl;
};

// The hook by which a control sees the Enter key before the form's Enter-as-Tab moves on.
enum class TEnterKeyUse {
    Navigate,       // Enter moves to the next control
    NewLine,        // a multi-line memo: Enter may stay in it (see TForm::EnterAsTab)
    Handled         // the control used Enter itself and keeps it (a data grid moving a column)
};

class TWinControl : public TControl {
    NORIX_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // Direct children in the platform's order: non-windowed controls first, then windowed ones,
    // each in the order they were put here.
    int ControlCount() const { return int(graphic_.size() + windowed_.size()); }
    TControl* Controls(int index) const;
    std::vector<TControl*> ControlList() const;
    bool ContainsControl(const TControl* control) const;   // anywhere below

    // The widget children are placed in (a page's content area, a group box's inside ...).
    virtual QWidget* ClientWidget() const { return Widget(); }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
    int TabOrder() const;
    void SetTabOrder(int order);
    const std::vector<TWinControl*>& TabList() const { return tabList_; }

    virtual bool CanFocus() const;
    // Raises EInvalidOperation, as the platform does, when the control cannot take the focus.
    void SetFocus();
    bool Focused() const;
    // The widget that takes the keyboard focus (an inner editor for compound controls).
    virtual QWidget* FocusWidget() const { return Widget(); }

    // How the control takes the Enter key (see TEnterKeyUse); a data grid overrides it to move to
    // its next column and return Handled.
    virtual TEnterKeyUse EnterKeyUse() { return TEnterKeyUse::Navigate; }
    // Whether the control keeps Enter, Esc or Tab for itself instead of the form's dialog keys.
    virtual bool WantsReturns() const { return false; }
    virtual bool WantsTabs() const { return false; }
    // Enter or Esc offered to every control of the form when the focused one does not want it
    // (the Default and Cancel buttons take it); true when taken.
    virtual bool DialogKey(int vk) { return false; }

    // Lays aligned children out again (alTop, alBottom, alLeft, alRight, then alClient) and keeps
    // anchored ones at their distance from the edges.
    virtual void Realign();
    // Child controls in the order they were put here (what alignment follows).
    const std::vector<TControl*>& InsertionOrder() const { return inserted_; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Called by the form when the focus arrives or leaves; runs OnEnter / OnExit.
    virtual void DoEnter();
    virtual void DoExit();

protected:
    // Makes `inner` (a control whose widget already sits inside this one) a child control.
    void AdoptInnerControl(TControl* inner);
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    friend class TControl;

private:
    std::vector<TControl*> graphic_;
    std::vector<TControl*> inserted_;
    std::vector<TWinControl*> windowed_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    bool aligning_ = false;
};

// A handler for an edit's OnKeyDown that clicks its search button on F3 (virtual key 114), as every
// code edit with a search button beside it does; with onlyWhenEnabled a disabled button is left alone.
TKeyEvent ClickOnF3(TControl* searchButton, bool onlyWhenEnabled = false);

} // namespace ui

#include "platform/ui/Dispatch.h"

template <class Fn> void ui::TControl::Fire(Fn&& call)
{
    if (!EventsBlocked())
        ui::Dispatch(std::forward<Fn>(call));
}
