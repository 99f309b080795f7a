/*
 * Draws and drives panels, bevels, radio groups, images and splitters, and runs a timer. Painted
 * controls install a callback in their widget; their setters store a value and request an update,
 * and the drawing happens when Qt calls back. A radio group builds its buttons from items_ and
 * rebuilds them on any change there, with updating_ keeping its own checks from counting as
 * clicks. Timer ticks and splitter moves reach their handlers through the dispatch guard.
 */
#include "platform/ui/ExtCtrls.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "core/Exceptions.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Private.h"

namespace ui {


void DrawEdge(QPainter& p, QRect r, bool raised)
{
    const QColor light = Qt::white;
    const QColor dark = ColorToQColor(clBtnShadow);
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// ---- TCustomPanel ---------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    auto* w = new PaintedWidget;
    w->paint = [this](QPainter& p) { Paint(p); };
    InitWidget(w);
    SetBounds(0, 0, 185, 41);
    updateMargins();
}

void TCustomPanel::Paint(QPainter& p)
{
    QRect r = Widget()->rect().adjusted(0, 0, -1, -1);
    // Each pass draws a ring one pixel thick and moves inwards. bvSpace draws nothing but takes
    // its pixels; bvNone takes none. With bevelWidth_ 1, borderWidth_ 2 and both bevels on, the
    // inner ring starts 1 + 2 = 3 pixels from the left and the caption area 4, the margin that
    // updateMargins sets.
    for (int i = 0; i < bevelWidth_ && bevelOuter_ != bvNone; ++i) {
        if (bevelOuter_ != bvSpace)
            DrawEdge(p, r, bevelOuter_ == bvRaised);
        r.adjust(1, 1, -1, -1);
    }
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    for (int i = 0; i < bevelWidth_ && bevelInner_ != bvNone; ++i) {
        if (bevelInner_ != bvSpace)
            DrawEdge(p, r, bevelInner_ == bvRaised);
        r.adjust(1, 1, -1, -1);
    }
    if (!caption_.isEmpty()) {
        p.setPen(Widget()->palette().color(QPalette::WindowText));
        p.setFont(Widget()->font());
        const Qt::Alignment a = alignment_ == taLeftJustify ? Qt::AlignLeft
                                : alignment_ == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignHCenter;
        QString shown = caption_;
        // drawText gets no mnemonic flag here and would paint the & itself, so "&Salvar" is shown
        // as "Salvar".
        shown.remove(QLatin1Char('&'));
        p.drawText(r, int(a | Qt::AlignVCenter), shown);
    }
}

// Must add up the same parts as Paint, or the margins would no longer match the bevels drawn. They
// are set before Realign, so the children are laid out after the change.
void TCustomPanel::updateMargins()
{
    const int m = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + borderWidth_
                  + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    Widget()->setContentsMargins(m, m, m, m);
    Widget()->update();
    Realign();
}

void TCustomPanel::SetText(const QString& text) { caption_ = text; Widget()->update(); }
void TCustomPanel::SetBevelOuter(TBevelCut cut) { bevelOuter_ = cut; updateMargins(); }
void TCustomPanel::SetBevelInner(TBevelCut cut) { bevelInner_ = cut; updateMargins(); }
void TCustomPanel::SetBevelWidth(int width) { bevelWidth_ = width; updateMargins(); }
void TCustomPanel::SetBorderWidth(int width) { borderWidth_ = width; updateMargins(); }
void TCustomPanel::SetAlignment(TAlignment alignment) { alignment_ = alignment; Widget()->update(); }

// ---- TBevel ---------------------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    auto* w = new PaintedWidget;
    // Mouse events go to whatever lies beneath, so a bevel around other controls does not take
    // their clicks.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->paint = [this](QPainter& p) { Paint(p); };
    InitWidget(w);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) { shape_ = shape; Widget()->update(); }
void TBevel::SetStyle(TBevelStyle style) { style_ = style; Widget()->update(); }

void TBevel::Paint(QPainter& p)
{
    const QColor first = style_ == bsLowered ? ColorToQColor(clBtnShadow) : QColor(Qt::white);
    const QColor second = style_ == bsLowered ? QColor(Qt::white) : ColorToQColor(clBtnShadow);
    const QRect r = Widget()->rect();
    // Two parallel lines read as a groove or a ridge. QRect's bottom is its last row, so at height
    // 50 bsBottomLine draws on rows 48 and 49; without the shift the second line would fall
    // outside.
    auto line = [&](QPoint a, QPoint b, QPoint offset) {
        p.setPen(first);
        p.drawLine(a, b);
        p.setPen(second);
        p.drawLine(a + offset, b + offset);
    };
    switch (shape_) {
    case bsBox:
        DrawEdge(p, r.adjusted(0, 0, -1, -1), style_ == bsRaised);
        break;
    case bsFrame:
        p.setPen(first);
        // drawRect covers one pixel more than the rectangle's width: in a 50 pixel widget this
        // frame spans 0 to 48 and the next 1 to 49, which fills it exactly.
        p.drawRect(r.adjusted(0, 0, -2, -2));
        p.setPen(second);
        p.drawRect(r.adjusted(1, 1, -1, -1));
        break;
    case bsTopLine: line(r.topLeft(), r.topRight(), QPoint(0, 1)); break;
    case bsBottomLine: line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), QPoint(0, 1)); break;
    case bsLeftLine: line(r.topLeft(), r.bottomLeft(), QPoint(1, 0)); break;
    case bsRightLine: line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), QPoint(1, 0)); break;
    case bsSpacer: break;
    }
}

// ---- radio groups ---------------------------------------------------------------------------

TGroupButton::TGroupButton(TCustomRadioGroup* group, int index) : TRadioButton(group), index_(index)
{
    // The group takes the tab stop itself, so Tab does not halt at every button.
    SetTabStop(false);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner)
{
    SetTabStop(true);
    items_.OnChange = [this](core::TStringList&) { rebuild(); };
}

// Recreates every button, so no pointer to one may be kept across a change of items. The choice is
// kept by index, not by caption: with index 2 chosen, cutting the list to two items resets it to
// -1, while inserting an item before it leaves 2 on another caption. Neither runs the group's
// Click.
void TCustomRadioGroup::rebuild()
{
    updating_ = true;
    for (TGroupButton* b : buttons_)
        b->Free();
    buttons_.clear();
    for (int i = 0; i < items_.Count(); ++i) {
        auto* b = new TGroupButton(this, i);
        b->SetCaption(items_[i]);
        b->SetParent(this);
        b->SetEnabled(Enabled());
        b->OnClick = [this, i](TObject*) { buttonChecked(i); };
        buttons_.push_back(b);
    }
    if (itemIndex_ >= items_.Count())
        itemIndex_ = -1;
    if (itemIndex_ >= 0)
        buttons_[std::size_t(itemIndex_)]->SetChecked(true);
    updating_ = false;
    arrange();
}

void TCustomRadioGroup::arrange()
{
    const int n = int(buttons_.size());
    if (n == 0)
        return;
    const QRect area = Widget()->contentsRect();
    const int cols = std::max(1, columns_);
    // Rounds up: 5 buttons in 2 columns need (5 + 1) / 2 = 3 rows. Buttons fill downwards first,
    // so index 3 lands in column 1, row 0.
    const int rows = (n + cols - 1) / cols;
    // The desktop's arithmetic: columns share the group's width less 10 pixels, the first
    // starting 8 pixels in, with no gap between them, so the captions laid out for it fit.
    const int colWidth = std::max(0, Widget()->width() - 10) / cols;
    // Rows keep at least 17 pixels, so in a low group the last ones run past the area.
    const int rowHeight = std::max(17, area.height() / std::max(1, rows));
    for (int i = 0; i < n; ++i) {
        const int col = i / rows;
        const int row = i % rows;
        buttons_[std::size_t(i)]->Widget()->setGeometry(8 + col * colWidth, area.top() + row * rowHeight,
                                                        colWidth, std::min(rowHeight, 20));
    }
}

void TCustomRadioGroup::SetColumns(int columns)
{
    columns_ = std::max(1, columns);
    arrange();
}

// An index out of range clears the choice. Choosing an item leaves itemIndex_ to buttonChecked and
// so runs Click, as a user's choice does; clearing sets it here and runs no event.
void TCustomRadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= items_.Count())
        index = -1;
    if (index == itemIndex_)
        return;
    if (index >= 0) {
        buttons_[std::size_t(index)]->SetChecked(true);   // runs buttonChecked
    } else {
        updating_ = true;
        for (TGroupButton* b : buttons_) {
            // Qt does not let the checked button of an exclusive set be unchecked, so exclusivity
            // is lifted for the change and then put back.
            b->Widget()->setProperty("autoExclusive", false);
            b->SetChecked(false);
            b->Widget()->setProperty("autoExclusive", true);
        }
        updating_ = false;
        itemIndex_ = -1;
    }
}

void TCustomRadioGroup::buttonChecked(int index)
{
    if (updating_ || index == itemIndex_)
        return;
    // Stored before Click, so that a handler reading the index sees the new choice.
    itemIndex_ = index;
    Click();   // virtual: a data-aware group puts its record into edit first
}

void TCustomRadioGroup::SetEnabled(bool enabled)
{
    TCustomGroupBox::SetEnabled(enabled);
}

void TCustomRadioGroup::Realign()
{
    TCustomGroupBox::Realign();
    arrange();
}

// ---- TTimer ---------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(new QTimer)
{
    QObject::connect(timer_, &QTimer::timeout, [this] { Timer(); });
    restart();
}

TTimer::~TTimer()
{
    delete timer_;
}

void TTimer::SetInterval(int ms) { interval_ = ms; restart(); }
void TTimer::SetEnabled(bool enabled) { enabled_ = enabled; restart(); }

// Each call starts the wait from zero: an interval set 900 ms into a 1000 ms wait is waited for in
// full. The timer stays stopped when disabled, when the interval is not positive or when no
// handler is set at that moment.
void TTimer::restart()
{
    timer_->stop();
    if (enabled_ && interval_ > 0 && OnTimer)
        timer_->start(interval_);
}

void TTimer::Timer()
{
    if (Destroying() || !OnTimer)
        return;
    Dispatch([this] { OnTimer(this); });
}

// ---- TImage ---------------------------------------------------------------------------------

void TPicture::LoadFromFile(const QString& fileName)
{
    // Loaded into a local first, so a failed load throws with the current picture untouched.
    QPixmap p;
    if (!p.load(fileName))
        throw core::Exception(QStringLiteral("Não foi possível carregar a imagem %1").arg(fileName));
    SetPixmap(p);
}

void TPicture::LoadFromBytes(const QByteArray& bytes)
{
    QPixmap p;
    if (!p.loadFromData(bytes))
        throw core::Exception(QStringLiteral("Formato de imagem desconhecido"));
    SetPixmap(p);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    auto* w = new PaintedWidget;
    w->paint = [this](QPainter& p) { Paint(p); };
    InitWidget(w);
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = [this] { Widget()->update(); };
}

void TImage::SetStretch(bool stretch) { stretch_ = stretch; Widget()->update(); }
void TImage::SetCenter(bool center) { center_ = center; Widget()->update(); }
void TImage::SetProportional(bool proportional) { proportional_ = proportional; Widget()->update(); }

// Without stretch_ the picture keeps its own size. proportional_ counts only together with
// stretch_: a 200 x 100 picture in a 105 x 105 control is drawn 105 x 52, at the top unless
// center_ is set.
void TImage::Paint(QPainter& p)
{
    const QPixmap& pix = picture_.Pixmap();
    if (pix.isNull())
        return;
    const QRect area = Widget()->rect();
    QRect target(QPoint(0, 0), pix.size());
    if (stretch_) {
        target = area;
        if (proportional_) {
            const QSize s = pix.size().scaled(area.size(), Qt::KeepAspectRatio);
            target = QRect(QPoint(0, 0), s);
        }
    }
    if (center_)
        target.moveCenter(area.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, pix);
}

// ---- TSplitter ------------------------------------------------------------------------------

namespace {
class SplitterWidget : public QWidget {
public:
    std::function<void(int)> dragged;
    bool vertical = true;
protected:
    void mousePressEvent(QMouseEvent* e) override { last_ = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Screen coordinates, because the splitter can move while it is dragged and positions
        // relative to it would shift too. Each report is the step since the last event, not the
        // whole drag.
        const QPoint now = e->globalPosition().toPoint();
        const int delta = vertical ? now.x() - last_.x() : now.y() - last_.y();
        last_ = now;
        if (delta && dragged)
            dragged(delta);
    }
private:
    QPoint last_;
};
} // namespace

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner)
{
    auto* w = new SplitterWidget;
    w->setCursor(Qt::SplitHCursor);
    w->dragged = [this](int delta) { DragBy(delta); };
    InitWidget(w);
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

// Keeps the last match before the splitter: with A and B aligned the same way ahead of it, B is
// resized, or A if B is hidden. Null, without a parent or a match, makes DragBy do nothing.
TControl* TSplitter::resizedControl() const
{
    if (!Parent())
        return nullptr;
    // The control aligned the same way just before the splitter.
    TControl* found = nullptr;
    for (TControl* c : Parent()->InsertionOrder()) {
        if (c == this)
            break;
        if (c->Align() == Align() && c->Visible())
            found = c;
    }
    return found;
}

// delta is positive to the right or downwards. A left or top control grows with it and a right or
// bottom one shrinks: width 200 and delta 15 give 215 for alLeft and 185 for alRight, as long as
// MinSize is not larger.
void TSplitter::DragBy(int delta)
{
    TControl* c = resizedControl();
    if (!c)
        return;
    switch (Align()) {
    case alLeft: c->SetWidth(std::max(MinSize, c->Width() + delta)); break;
    case alRight: c->SetWidth(std::max(MinSize, c->Width() - delta)); break;
    case alTop: c->SetHeight(std::max(MinSize, c->Height() + delta)); break;
    case alBottom: c->SetHeight(std::max(MinSize, c->Height() - delta)); break;
    default: return;
    }
    // Runs after the new size is set, and also when MinSize held the size where it was.
    if (OnMoved)
        Fire([this] { OnMoved(this); });
}

} // namespace ui
