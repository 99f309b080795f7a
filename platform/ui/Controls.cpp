/*
 * Ties control objects to Qt widgets and gives them parents, alignment, anchors, focus and text
 * properties. InitWidget enters a widget in a shared map and installs an event filter, which looks
 * the control up again and turns resizes, mouse releases, double clicks and context menus into
 * calls on it. SetParent puts a control in its parent's lists and moves its widget along; those
 * lists then drive Realign, the tab order and destruction. Changes to bounds, alignment or
 * visibility lead back to the parent's Realign. Teardown runs from the inside out: watched
 * pointers and the form's focus are cleared first, then children are freed, then the widget goes.
 */
#include "platform/ui/Controls.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Private.h"
#include "platform/ui/TForm.h"

namespace ui {

namespace {

// Maps a widget to its control. InitWidget adds the entry and ~TControl takes it out before the
// widget is deleted, so a lookup during that deletion finds nothing.
QHash<const QWidget*, TControl*>& registry()
{
    static QHash<const QWidget*, TControl*> map;
    return map;
}

} // namespace

// Mouse clicks and double clicks of controls that have no Qt signal for them, and the realignment
// of containers when they change size.
class ControlEvents : public QObject {
public:
    static ControlEvents* instance()
    {
        static ControlEvents* events = new ControlEvents;
        return events;
    }
    // Widgets without a control pass straight through. Returning false lets Qt go on with its own
    // handling, so a click still reaches the widget; a context menu that was shown here is the one
    // event swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        TControl* control = registry().value(widget);
        if (!control)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            if (auto* container = dynamic_cast<TWinControl*>(control))
                container->Realign();
            break;
        case QEvent::MouseButtonDblClick:
            if (control->OnDblClick)
                control->Fire([control] { control->OnDblClick(control); });
            break;
        // Like a native button, a press that is dragged off the widget before release does not
        // count as a click, hence the test of the position against the rectangle.
        case QEvent::MouseButtonRelease:
            if (control->ClicksOnMouseRelease()
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                && widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                control->Click();
            break;
        case QEvent::ContextMenu:
            if (control->PopupMenu()) {
                control->PopupMenu()->Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

// A widget whose control is gone while Qt still holds it (a focus move into it whose OnExit freed
// it): until Qt deletes it, nothing reaches it and nothing of it reaches the code behind the
// control: no event but its deletion, no signal, no painting.
class InertWidget : public QObject {
public:
    // Covers the widget and all its descendants, since a child could still emit signals or receive
    // input. Qt runs the filter installed last first, so this one gets events ahead of
    // ControlEvents.
    static void Make(QWidget* widget)
    {
        static InertWidget* inert = new InertWidget;
        widget->setUpdatesEnabled(false);
        QList<QObject*> all = widget->findChildren<QObject*>();
        all.prepend(widget);
        for (QObject* o : all) {
            o->blockSignals(true);
            o->installEventFilter(inert);
        }
        widget->deleteLater();
    }
    // Returning true swallows an event. DeferredDelete must get through, because it is what
    // deleteLater posts; without it the widget would never be freed.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() != QEvent::DeferredDelete; }
};

// ---- TControl -------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner)
{
    EnsureQtHooks();
    // A change made directly on the font object reaches the widget through this callback.
    font_.OnChange = [this] { ApplyFont(); };
}

// Marking comes first so that EventsBlocked already answers true while the parent lets go of the
// control. By now the object is a plain TControl, so the cast to TWinControl in RemoveControl
// yields null and its focus step is skipped; ~TWinControl has dealt with the focus before.
TControl::~TControl()
{
    MarkDestroying();
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = nullptr;
    if (widget_) {
        registry().remove(widget_);
        // A control freed by the OnExit that Qt's move of the focus into it ran: Qt still holds
        // the widget until that move and the click behind it are done.
        if (QtIsGivingFocusWithin(widget_))
            InertWidget::Make(widget_);
        else
            delete widget_.data();
    }
}

// Until this has run the control has no widget: its size and position read as 0 and SetBounds does
// nothing.
void TControl::InitWidget(QWidget* widget)
{
    widget_ = widget;
    registry().insert(widget, this);
    widget->setObjectName(Name());
    widget->installEventFilter(ControlEvents::instance());
    anchorBase_ = widget->geometry();
}

// Climbs from the given widget to the nearest ancestor that has a control, so an inner Qt part of
// a composite widget resolves to the control around it. Gives null for a null widget or when no
// ancestor is registered.
TControl* TControl::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (TControl* c = registry().value(w))
            return c;
    return nullptr;
}

void TControl::SetName(const QString& name)
{
    TComponent::SetName(name);
    if (widget_)
        widget_->setObjectName(name);
}

// Without a widget only the parent pointer is stored, and the control does not enter the parent's
// lists.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    if (!widget_)
        return;
    if (parent) {
        parent->InsertControl(this);
        // QWidget::setParent moves the widget to the origin and hides it, so the geometry is saved
        // before and put back after, and visibility is applied again from visible_.
        const QRect g = widget_->geometry();
        widget_->setParent(parent->ClientWidget());
        widget_->setGeometry(g);
        widget_->setVisible(visible_);
        anchorParent_ = QSize(parent->ClientWidth(), parent->ClientHeight());
        ApplyFont();
        parent->Realign();
    } else {
        widget_->hide();
        widget_->setParent(nullptr);
    }
}

TForm* TControl::Form() const
{
    for (TWinControl* p = parent_; p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p))
            return f;
    return nullptr;
}

// Without a parent only the flag changes, because showing a parentless widget would open it as a
// window of its own; SetParent applies the flag later. Realign leaves out hidden controls, so
// siblings close the gap or make room again.
void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (widget_ && parent_)
        widget_->setVisible(visible);
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

// True only if this control and its ancestors are visible and the chain ends in a form.
bool TControl::Showing() const
{
    if (!visible_)
        return false;
    if (parent_)
        return parent_->Showing();
    return dynamic_cast<const TForm*>(this) != nullptr;
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (widget_)
        widget_->setEnabled(enabled);
}

void TControl::SetHint(const QString& hint)
{
    hint_ = hint;
    // Only the part before the first bar becomes the tool tip: "Save|Writes the file" shows
    // "Save", while hint_ keeps the whole text.
    if (widget_)
        widget_->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    parentColor_ = false;
    ApplyColor();
}

void TControl::SetParentColor(bool parentColor)
{
    parentColor_ = parentColor;
    ApplyColor();
}

// Changes just the one palette role the control names. With parentColor_ set, the parent's present
// colour is copied, so this has to run again to pick up a later change there.
void TControl::ApplyColor()
{
    if (!widget_)
        return;
    QPalette p = widget_->palette();
    const QPalette::ColorRole role = ColorRole();
    if (parentColor_) {
        const QPalette inherited = widget_->parentWidget() ? widget_->parentWidget()->palette()
                                                           : QPalette();
        p.setColor(role, inherited.color(role));
    } else {
        p.setColor(role, ColorToQColor(color_));
    }
    widget_->setPalette(p);
    // Qt does not paint a child's Window colour unless auto fill is on, so an own colour needs it,
    // and an inherited one lets the parent show through.
    if (role == QPalette::Window)
        widget_->setAutoFillBackground(!parentColor_);
}

// A font nobody has changed is left alone, so the widget keeps inheriting from its Qt parent. The
// colour is set for the active and inactive groups but not the disabled one, which keeps disabled
// text in its greyed colour.
void TControl::ApplyFont()
{
    if (!widget_ || !font_.HasChanges())
        return;
    const QFont base = widget_->parentWidget() ? widget_->parentWidget()->font() : QFont();
    widget_->setFont(font_.toQFont(base));
    QPalette p = widget_->palette();
    const QColor c = ColorToQColor(font_.Color());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Active, role, c), p.setColor(QPalette::Inactive, role, c);
    widget_->setPalette(p);
}

int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }
int TControl::ClientWidth() const { return Width(); }
int TControl::ClientHeight() const { return Height(); }

// Negative sizes become 0. The new geometry and the parent's present size become the base from
// which Realign works out anchors. For an aligned control the parent's Realign then has the last
// word on the place.
void TControl::SetBounds(int left, int top, int width, int height)
{
    if (!widget_)
        return;
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
    anchorBase_ = widget_->geometry();
    if (parent_) {
        anchorParent_ = QSize(parent_->ClientWidth(), parent_->ClientHeight());
        if (align_ != alNone)
            parent_->Realign();
    }
    if (auto* self = dynamic_cast<TWinControl*>(this))
        self->Realign();
}

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    if (parent_)
        parent_->Realign();
}

// Takes the present geometry and parent size as the new base, so changing anchors does not itself
// move the control; they take effect from the next change of the parent's size.
void TControl::SetAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    if (widget_)
        anchorBase_ = widget_->geometry();
    if (parent_)
        anchorParent_ = QSize(parent_->ClientWidth(), parent_->ClientHeight());
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    popupMenu_ = menu;
}

void TControl::Click()
{
    Fire([this] { if (OnClick) OnClick(this); });
}

QString TControl::GetText() const
{
    return widget_ ? widget_->windowTitle() : QString();
}

void TControl::SetText(const QString& text)
{
    if (widget_)
        widget_->setWindowTitle(text);
}

// "Caption" and "Text" are two names for the same value, in either letter case. False tells the
// caller that the name is not handled here.
bool TControl::SetStringProperty(const QString& property, const QString& value)
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0
        || property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        SetText(value);
        return true;
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        SetHint(value);
        return true;
    }
    return false;
}

// Leaves value untouched when it returns false.
bool TControl::GetStringProperty(const QString& property, QString& value) const
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0
        || property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        value = GetText();
        return true;
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        value = hint_;
        return true;
    }
    return false;
}

// Looks at the control itself and its form, so handlers stay quiet while a whole form is being
// torn down, even for children not yet marked.
bool TControl::EventsBlocked() const
{
    if (Destroying())
        return true;
    TForm* f = Form();
    return f && f->Destroying();
}

// ---- TWinControl ----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

namespace {
// Holds the addresses of watched pointers, not of controls, so that Freed can write null into
// them.
std::vector<TWinControl**>& controlWatches()
{
    static std::vector<TWinControl**> watches;
    return watches;
}
} // namespace

ControlWatch::ControlWatch(TWinControl*& watched) : watched_(watched)
{
    controlWatches().push_back(&watched_);
}

ControlWatch::~ControlWatch()
{
    auto& watches = controlWatches();
    watches.erase(std::find(watches.begin(), watches.end(), &watched_));
}

// Nulls the watched pointers to the control or to something inside it: with an edit on a panel
// being watched, freeing the panel clears it too. The entry itself stays in the list, since
// ~ControlWatch expects to find it.
void ControlWatch::Freed(const TWinControl* control)
{
    for (TWinControl** watched : controlWatches())
        if (*watched && (*watched == control || control->ContainsControl(*watched)))
            *watched = nullptr;
}

// The watches and the form's focus are handled first because both checks walk the parent chain,
// which is still whole at this point. Children must be gone before ~TControl deletes the widget,
// as Qt would delete their widgets with it.
TWinControl::~TWinControl()
{
    ControlWatch::Freed(this);
    // A form must not keep focusing a control that is gone, or one inside it.
    if (TForm* f = Form())
        for (TWinControl* c = f->activeControl_; c && c != f; c = c->Parent())
            if (c == this) {
                f->activeControl_ = nullptr;
                break;
            }
    MarkDestroying();
    // What this owns goes first, newest first; then child controls owned elsewhere, since a
    // parent takes its children with it.
    DestroyComponents();
    while (ControlCount() > 0) {
        TControl* child = Controls(ControlCount() - 1);
        RemoveControl(child);
        // With the parent cleared, the child's destructor does not call RemoveControl a second
        // time.
        child->parent_ = nullptr;
        child->Free();
    }
}

// Graphic controls come before windowed ones whatever the order of insertion: with two graphic and
// three windowed controls, index 3 is the second windowed one. An index out of range throws
// std::out_of_range.
TControl* TWinControl::Controls(int index) const
{
    const int graphic = int(graphic_.size());
    if (index < graphic)
        return graphic_.at(std::size_t(index));
    return windowed_.at(std::size_t(index - graphic));
}

std::vector<TControl*> TWinControl::ControlList() const
{
    std::vector<TControl*> list(graphic_.begin(), graphic_.end());
    list.insert(list.end(), windowed_.begin(), windowed_.end());
    return list;
}

// A control does not contain itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
        if (p == this)
            return true;
    return false;
}

// Only records the parent and the list entries. Unlike SetParent it leaves the inner widget's Qt
// parent, geometry and visibility as they are and does not realign.
void TWinControl::AdoptInnerControl(TControl* inner)
{
    inner->parent_ = this;
    InsertControl(inner);
}

// inserted_ keeps the order of arrival that Realign depends on, while tabList_ is separate so that
// SetTabOrder can reorder it without disturbing layout or Controls.
void TWinControl::InsertControl(TControl* control)
{
    inserted_.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        windowed_.push_back(win);
        tabList_.push_back(win);
    } else {
        graphic_.push_back(control);
    }
}

void TWinControl::RemoveControl(TControl* control)
{
    graphic_.erase(std::remove(graphic_.begin(), graphic_.end(), control), graphic_.end());
    inserted_.erase(std::remove(inserted_.begin(), inserted_.end(), control), inserted_.end());
    windowed_.erase(std::remove(windowed_.begin(), windowed_.end(), control), windowed_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    // Form() starts at the parent, so it gives null for a form itself; the cast covers controls
    // lying directly on one. Focus is dropped if it was on the removed control or inside it.
    if (TForm* f = Form() ? Form() : dynamic_cast<TForm*>(this))
        if (auto* win = dynamic_cast<TWinControl*>(control);
            win && (f->ActiveControl() == win || win->ContainsControl(f->ActiveControl())))
            f->SetFocusedControl(nullptr);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->tabList_;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

// The control is taken out before clamping, so order counts places among the others: moving A to 2
// in A, B, C gives B, C, A, and 9 would be clamped to the same place.
void TWinControl::SetTabOrder(int order)
{
    if (!Parent())
        return;
    auto& list = Parent()->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    order = std::clamp(order, 0, int(list.size()));
    list.insert(list.begin() + order, this);
}

// Requires the control and its ancestors to be visible and enabled. The loop leaves c at the
// topmost one, which must be a form.
bool TWinControl::CanFocus() const
{
    const TControl* c = this;
    for (; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled())
            return false;
        if (!c->Parent())
            break;
    }
    return dynamic_cast<const TForm*>(c) != nullptr;
}

void TWinControl::SetFocus()
{
    TForm* form = Form();
    if (!form || !CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    form->SetFocusedControl(this);
}

bool TWinControl::Focused() const
{
    TForm* form = Form();
    return form && form->ActiveControl() == this;
}

void TWinControl::DoEnter()
{
    if (OnEnter && !EventsBlocked())
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit && !EventsBlocked())
        OnExit(this);
}

// Lays out in the order top, bottom, left, right, client, each taking its strip from what remains.
// In a 200 by 100 area, a top of 20, a bottom of 10 and a left of 50 leave the client control 150
// by 70 at (50, 20). Several alClient controls get the same rectangle. Setting geometry can lead
// back here through SetBounds or resize events, and aligning_ stops that.
void TWinControl::Realign()
{
    QWidget* client = ClientWidget();
    if (aligning_ || !client)
        return;
    aligning_ = true;
    QRect r = client->contentsRect();
    // Sets the widget's geometry directly instead of through SetBounds, so anchorBase_ stays as it
    // was and repeated resizing does not drift.
    auto place = [](TControl* c, const QRect& g) {
        if (c->Widget() && c->Widget()->geometry() != g)
            c->Widget()->setGeometry(g);
    };
    // A copy, so the loops stay valid if handlers set off by a resize change the list.
    const auto children = inserted_;
    auto aligned = [&](TAlign a) {
        std::vector<TControl*> list;
        for (TControl* c : children)
            if (c->Align() == a && c->Visible())
                list.push_back(c);
        return list;
    };
    // Earlier controls take the outer places: the first alTop is topmost, the first alBottom
    // bottommost, and so on.
    for (TControl* c : aligned(alTop)) {
        const int h = c->Height();
        place(c, QRect(r.left(), r.top(), r.width(), h));
        r.setTop(r.top() + h);
    }
    for (TControl* c : aligned(alBottom)) {
        const int h = c->Height();
        // QRect::bottom() is top + height - 1, hence the + 1 here and for right() below.
        place(c, QRect(r.left(), r.bottom() + 1 - h, r.width(), h));
        r.setBottom(r.bottom() - h);
    }
    for (TControl* c : aligned(alLeft)) {
        const int w = c->Width();
        place(c, QRect(r.left(), r.top(), w, std::max(0, r.height())));
        r.setLeft(r.left() + w);
    }
    for (TControl* c : aligned(alRight)) {
        const int w = c->Width();
        place(c, QRect(r.right() + 1 - w, r.top(), w, std::max(0, r.height())));
        r.setRight(r.right() - w);
    }
    for (TControl* c : aligned(alClient))
        place(c, QRect(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height())));

    const QSize now(ClientWidth(), ClientHeight());
    for (TControl* c : children) {
        // Controls anchored left and top never move with the parent, and without a recorded parent
        // size there is nothing to measure from.
        if (c->Align() != alNone || c->Anchors() == (akLeft | akTop) || !c->anchorParent_.isValid())
            continue;
        QRect g = c->anchorBase_;
        const int dx = now.width() - c->anchorParent_.width();
        const int dy = now.height() - c->anchorParent_.height();
        // Anchored on both sides the control stretches; on the right alone it shifts. If the
        // parent grew from 300 to 340, a control at 10 with width 100 becomes 140 wide in the
        // first case and moves to 50 in the second.
        if (c->Anchors() & akRight) {
            if (c->Anchors() & akLeft) g.setWidth(g.width() + dx);
            else g.moveLeft(g.left() + dx);
        }
        if (c->Anchors() & akBottom) {
            if (c->Anchors() & akTop) g.setHeight(g.height() + dy);
            else g.moveTop(g.top() + dy);
        }
        place(c, g);
    }
    aligning_ = false;
    // Aligned containers are laid out again explicitly, since Qt sends no resize event when the
    // size is unchanged and holds it back while a widget is hidden.
    for (TControl* c : children)
        if (c->Align() != alNone)
            if (auto* win = dynamic_cast<TWinControl*>(c))
                win->Realign();
}

// The handler keeps the bare pointer, so the button must outlive it. Key is left unchanged, and
// with onlyWhenEnabled false a disabled button is clicked too.
TKeyEvent ClickOnF3(TControl* searchButton, bool onlyWhenEnabled)
{
    return [searchButton, onlyWhenEnabled](TObject*, int& Key, TShiftState) {
        if (Key == VK_F3 && (!onlyWhenEnabled || searchButton->Enabled()))
            searchButton->Click();
    };
}

} // namespace ui
