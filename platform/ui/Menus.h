#pragma once
// Menus: items with captions and shortcuts ("Ins", "Ctrl+S", "Alt+Enter" ...). A pop-up menu's
// shortcuts work while the focus is on its control (or any control inside it; a form's own
// PopupMenu covers the whole form), as the platform's do; hidden items keep their shortcuts.
#include <QPointer>
#include <vector>

#include "platform/ui/Types.h"

class QAction;
class QMenu;
class QWidget;
class QPoint;

namespace ui {

class TMenuItem : public TComponent {
    NORIX_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);   // "-" makes a separator
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    void SetShortCut(const QString& text) { SetShortCut(TextToShortCut(text)); }
    // An item that stands for a control (a toolbar button) is enabled only while that control is:
    // the menu entry, its shortcut and the button are one action.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetLinkedControl(class TControl* control);
    class TControl* LinkedControl() const;
    // Takes the linked controls' states again (before the menu shows).
    void Refresh();
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint) { hint_ = hint; }
    bool IsLine() const { return caption_ == QLatin1String("-"); }

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(std::size_t(index)); }
    TMenuItem* Parent() const { return parent_; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // The item (this one or below) with the shortcut; nullptr when none.
    TMenuItem* FindShortCut(TShortCut shortCut);

    // Runs OnClick through the dispatch guard.
    void Click();
    TNotifyEvent OnClick;

    QAction* Action() const { return action_; }
    QMenu* SubMenu();

    bool SetStringProperty(const QString& property, const QString& value) override;
    bool GetStringProperty(const QString& property, QString& value) const override;

private:
    void updateAction();
    QString caption_;
    QString hint_;
    TShortCut shortCut_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    QPointer<QAction> action_;
    QPointer<QMenu> subMenu_;
    QPointer<QWidget> linkedWidget_;   // the linked control's widget: null once it is gone
};

class TMenu : public TComponent {
    NORIX_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item; its children are the menu's items.
    TMenuItem* Items() const { return items_; }
    // Clicks the enabled item with this shortcut; true when there was one.
    bool DispatchShortCut(TShortCut shortCut);
private:
    TMenuItem* items_;
};

class TPopupMenu : public TMenu {
    NORIX_CLASS(TPopupMenu, TMenu)
public:
    using TMenu::TMenu;
    void Popup(const QPoint& globalPos);
    TNotifyEvent OnPopup;
};

class TMainMenu : public TMenu {
    NORIX_CLASS(TMainMenu, TMenu)
public:
    using TMenu::TMenu;
};

} // namespace ui
