/*
 * Keeps a tree of menu items, each mirrored by a QAction, with a QMenu made on demand for an
 * item's children. The setters store a state in the item and push it to the action, so the item's
 * own fields are what counts. A pick in the Qt menu and a shortcut found by DispatchShortCut both
 * end in Click, which runs OnClick.
 */
#include "platform/ui/Menus.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/Dispatch.h"

namespace ui {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner)
{
    action_ = new QAction;
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem()
{
    MarkDestroying();
    // The loop ends because a child's destructor takes the child out of its parent's items_.
    while (!items_.empty())
        items_.back()->Free();
    if (parent_)
        parent_->Remove(this);
    // QPointers turn null when Qt has deleted the object first, and deleting null does nothing.
    delete subMenu_.data();
    delete action_.data();
}

void TMenuItem::SetCaption(const QString& caption)
{
    caption_ = caption;
    updateAction();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    updateAction();
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Lists enable their items at every record they scroll to: the text and the rest stand.
    if (action_ && !IsLine())
        action_->setEnabled(Enabled());
}

void TMenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    updateAction();
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    updateAction();
}

bool TMenuItem::Enabled() const
{
    const TControl* linked = LinkedControl();
    // Once the linked control's widget is gone there is no linked control, and the item follows
    // its own flag alone.
    return enabled_ && (!linked || linked->Enabled());
}

void TMenuItem::SetLinkedControl(TControl* control)
{
    // The widget is kept rather than the control, because a QPointer can tell when a QObject goes;
    // LinkedControl looks the control up again each time.
    linkedWidget_ = control ? control->Widget() : nullptr;
    updateAction();
}

TControl* TMenuItem::LinkedControl() const
{
    return linkedWidget_ ? TControl::FromWidget(linkedWidget_) : nullptr;
}

void TMenuItem::Refresh()
{
    updateAction();
    for (TMenuItem* child : items_)
        child->Refresh();
}

void TMenuItem::updateAction()
{
    if (!action_)
        return;
    action_->setSeparator(IsLine());
    if (IsLine()) {
        // A separator is a line; its "-" caption must not show as a section title.
        action_->setText(QString());
        action_->setVisible(visible_);
        return;
    }
    // The shortcut is only shown: the form's key handling runs it, so it works exactly while the
    // menu's control has the focus.
    QString text = caption_;
    // Qt shows what follows a tab in the menu's shortcut column without registering a key for it.
    if (shortCut_)
        text += QLatin1Char('\t') + ShortCutToText(shortCut_);
    action_->setText(text);
    action_->setEnabled(Enabled());
    action_->setVisible(visible_);
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
}

QMenu* TMenuItem::SubMenu()
{
    if (!subMenu_) {
        subMenu_ = new QMenu;
        action_->setMenu(subMenu_);
    }
    return subMenu_;
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (item->parent_)
        item->parent_->Remove(item);
    // Clamped after the item has left its old parent, which may be this one: with three items,
    // moving the first to index 3 leaves two, and the index becomes 2.
    index = std::clamp(index, 0, Count());
    QMenu* menu = SubMenu();
    // The action that will follow the new one is looked up before items_ grows; with none,
    // insertAction appends.
    QAction* before = index < Count() ? items_[std::size_t(index)]->action_.data() : nullptr;
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    menu->insertAction(before, item->action_);
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    // The item is only unlinked, not freed; its action and its own children stay with it.
    item->parent_ = nullptr;
    if (subMenu_ && item->action_)
        subMenu_->removeAction(item->action_);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut)
{
    // The search goes depth first in menu order, so the earlier of two items with the same key is
    // found. A shortcut of 0 means none and never matches.
    if (shortCut_ == shortCut && shortCut != 0)
        return this;
    for (TMenuItem* child : items_)
        if (TMenuItem* found = child->FindShortCut(shortCut))
            return found;
    return nullptr;
}

void TMenuItem::Click()
{
    if (Destroying())
        return;
    Dispatch([this] { if (OnClick) OnClick(this); });
}

bool TMenuItem::SetStringProperty(const QString& property, const QString& value)
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        SetCaption(value);
        return true;
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        SetHint(value);
        return true;
    }
    return false;
}

bool TMenuItem::GetStringProperty(const QString& property, QString& value) const
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        value = caption_;
        return true;
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        value = hint_;
        return true;
    }
    return false;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}

TMenu::~TMenu()
{
    MarkDestroying();
    // The root was made without an owner, so the menu frees it, and the root's destructor frees
    // the items below it.
    items_->Free();
}

bool TMenu::DispatchShortCut(TShortCut shortCut)
{
    TMenuItem* item = items_->FindShortCut(shortCut);
    if (!item || !item->Enabled())
        return false;
    // A disabled submenu also blocks the keys of the items inside it. The root is left out of the
    // check, as it is no visible entry.
    for (TMenuItem* p = item->Parent(); p && p != items_; p = p->Parent())
        if (!p->Enabled())
            return false;
    item->Click();
    return true;
}

void TPopupMenu::Popup(const QPoint& globalPos)
{
    if (OnPopup)
        Dispatch([this] { OnPopup(this); });
    // Refreshed after OnPopup, so that control states changed by the handler show in the menu
    // about to open.
    Items()->Refresh();
    Items()->SubMenu()->popup(globalPos);
}

} // namespace ui

