/*
 * Shows a dataset as rows in which one live panel stands on the current record and the other rows
 * are painted to look like it. Dataset notifications arrive through Link and end in Sync, which
 * settles the first visible record, places the panel and asks for a repaint; Paint then fills in
 * the rows around it. Clicks and the wheel change the dataset's position and leave the panel to
 * follow through Link. RecNo counts from 1, while top_ and the record numbers used here count from
 * 0.
 */
#include "platform/ui/db/DBCtrlGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Private.h"
#include "platform/ui/db/DBCtrls.h"

namespace ui {

namespace {

// The grid's surface: paints the rows that are not current and passes clicks, the wheel and size
// changes to the grid.
class CtrlGridWidget : public QWidget {
public:
    std::function<void(QPainter&)> paint;
    std::function<void(int y)> pressed;
    std::function<void(int steps)> wheeled;
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (paint)
            paint(p);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && pressed)
            pressed(int(event->position().y()));
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // A wheel notch is 120 units, positive when rolled away from the user; the minus turns
        // that into a step to an earlier record, so +120 gives -1.
        const int steps = -event->angleDelta().y() / 120;
        if (steps && wheeled)
            wheeled(steps);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (resized)
            resized();
    }
};

// The field a repeated control shows, or null for a control that shows no field.
db::TField* FieldOf(TControl* control)
{
    if (auto* e = dynamic_cast<TDBEdit*>(control))
        return e->Field();
    if (auto* c = dynamic_cast<TDBComboBox*>(control))
        return c->Field();
    return nullptr;
}

} // namespace

// Each notification leads to the same full recalculation in Sync, so the distance scrolled is not
// needed.
class TDBCtrlGrid::Link : public db::TDataLink {
public:
    explicit Link(TDBCtrlGrid& grid) : grid_(grid) {}
    void ActiveChanged() override { grid_.Sync(); }
    void DataSetChanged() override { grid_.Sync(); }
    void RowsLoaded() override { grid_.Sync(); }
    void DataSetScrolled(int) override { grid_.Sync(); }
    void StateChanged() override { grid_.Sync(); }

private:
    TDBCtrlGrid& grid_;
};

TDBCtrlGrid::TDBCtrlGrid(TComponent* owner) : TCustomControl(owner), link_(std::make_unique<Link>(*this))
{
    auto* w = new CtrlGridWidget;
    w->setAutoFillBackground(true);
    w->paint = [this](QPainter& p) { Paint(p); };
    w->pressed = [this](int y) { Dispatch([&] { ClickRow(y / panelHeight_); }); };
    w->wheeled = [this](int steps) { Dispatch([&] { Scroll(steps); }); };
    w->resized = [this] { Sync(); };
    InitWidget(w);
    SetBounds(0, 0, 200, rowCount_ * panelHeight_);
    panel_ = new TPanel(this);
    panel_->SetParent(this);
    panel_->SetCaption(QString());
    panel_->SetBevelOuter(bvNone);
    panel_->SetVisible(false);
}

// Defined here, where Link is complete: the unique_ptr could not delete a class that is only
// declared in the header.
TDBCtrlGrid::~TDBCtrlGrid() = default;

db::TDataSource* TDBCtrlGrid::DataSource() const { return link_->DataSource(); }

void TDBCtrlGrid::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
    Sync();
}

void TDBCtrlGrid::SetRowCount(int rows)
{
    rowCount_ = std::max(1, rows);
    Sync();
}

void TDBCtrlGrid::SetPanelHeight(int height)
{
    // Kept at 1 or more because the pressed handler divides by the height to find the row clicked.
    panelHeight_ = std::max(1, height);
    Sync();
}

void TDBCtrlGrid::Sync()
{
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    // -1 stands for no current record: either no active dataset or a RecNo of 0.
    const int current = ds ? ds->RecNo() - 1 : -1;
    if (current < 0) {
        top_ = 0;
        panel_->SetVisible(false);
    } else {
        // The current record stays in sight, the rows scrolling as little as they must.
        if (current < top_)
            top_ = current;
        else if (current >= top_ + rowCount_)
            top_ = current - rowCount_ + 1;
        // With 8 rows of 29 pixels, top_ at 0 and current at 9, top_ becomes 9 - 8 + 1 = 2 and the
        // panel goes to y = 7 * 29 = 203.
        panel_->SetBounds(0, (current - top_) * panelHeight_, Width(), panelHeight_);
        panel_->SetVisible(true);
    }
    // Repainted even when the panel has not moved, as the values in the other rows may have
    // changed.
    if (Widget())
        Widget()->update();
}

void TDBCtrlGrid::Paint(QPainter& p)
{
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    if (!ds)
        return;
    const int current = ds->RecNo() - 1;
    const int count = ds->RecordCount();
    const QColor line = ColorToQColor(clBtnShadow);
    for (int row = 0; row < rowCount_ && top_ + row < count; ++row) {
        const int record = top_ + row;
        const int y = row * panelHeight_;
        p.setPen(line);
        p.drawLine(0, y + panelHeight_ - 1, Widget()->width(), y + panelHeight_ - 1);
        if (record == current)
            continue;   // the panel's live controls stand there
        // The panel's controls serve as the template: their positions are relative to the panel,
        // so adding y carries them into this row.
        for (TControl* c : panel_->ControlList()) {
            if (!c->Visible())
                continue;
            const QRect box(c->Left(), y + c->Top(), c->Width(), c->Height());
            db::TField* field = FieldOf(c);
            // Without a field only a label is drawn, with its caption; other controls leave their
            // place empty.
            if (!field && !dynamic_cast<TCustomLabel*>(c))
                continue;
            if (field) {
                p.setPen(line);
                p.setBrush(Widget()->palette().color(QPalette::Base));
                // One pixel less each way, since drawRect's outline reaches one pixel past the
                // rectangle's width and height.
                p.drawRect(box.adjusted(0, 0, -1, -1));
            }
            p.setPen(Widget()->palette().color(QPalette::Text));
            const QString text = field ? ds->RowDisplayText(record, field) : c->Caption();
            p.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        }
    }
}

void TDBCtrlGrid::ClickRow(int row)
{
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    if (!ds || row < 0 || row >= rowCount_)
        return;
    // Rows below the last record are ignored, and so is the current one, which needs no move.
    const int record = top_ + row;
    if (record < ds->RecordCount() && record != ds->RecNo() - 1)
        ds->SetRecNo(record + 1);
}

void TDBCtrlGrid::Scroll(int records)
{
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    if (ds && !ds->IsEmpty())
        ds->MoveBy(records);
}

} // namespace ui
