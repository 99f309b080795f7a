#include "platform/ui/db/cxGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/core/FormatFloat.h"
#include "platform/ui/Dispatch.h"

namespace ui {

namespace {

Qt::Alignment toQt(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// ---- columns ----------------------------------------------------------------------------------

TcxGridColumn::TcxGridColumn(TComponent* owner, TcxGridTableView* view) : TComponent(owner), view_(view) {}

TcxGridColumn::~TcxGridColumn()
{
    if (view_ && !view_->Destroying()) {
        auto& list = view_->columns_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        view_->LayoutChanged();
    }
}

int TcxGridColumn::Index() const
{
    const auto& list = view_->columns_;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TcxGridColumn::Binding::SetFieldName(const QString& name)
{
    fieldName_ = name;
    column_->changed();
}

db::TField* TcxGridColumn::Binding::Field() const
{
    const db::TDataSet* ds = column_->view_->DataController()->DataSet();
    return ds && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

QString TcxGridColumn::Caption() const
{
    if (captionSet_)
        return caption_;
    const db::TField* f = binding_.Field();
    return f ? f->DisplayName() : binding_.FieldName();
}

void TcxGridColumn::SetCaption(const QString& caption)
{
    caption_ = caption;
    captionSet_ = true;
    changed();
}

int TcxGridColumn::Width() const
{
    if (width_ >= 0)
        return width_;
    return DefaultColumnWidth(binding_.Field(), Caption(), QFontMetrics(view_->View()->font()));
}

void TcxGridColumn::SetWidth(int width)
{
    width_ = width;
    changed();
}

void TcxGridColumn::SetVisible(bool visible)
{
    visible_ = visible;
    changed();
}

void TcxGridColumn::SetHeaderAlignmentHorz(TAlignment alignment)
{
    headerAlignment_ = alignment;
    changed();
}

void TcxGridColumn::changed()
{
    view_->LayoutChanged();
}

// ---- the data controller ----------------------------------------------------------------------

db::TDataSource* TcxGridDataController::DataSource() const
{
    return view_->view_->DataSource();
}

void TcxGridDataController::SetDataSource(db::TDataSource* source)
{
    view_->view_->SetDataSource(source);
}

db::TDataSet* TcxGridDataController::DataSet() const
{
    return view_->view_->DataSet();
}

TcxGridDBTableSummaryItem* TcxGridDataController::AddFooterSummaryItem(TcxSummaryKind kind,
                                                                       TcxGridColumn* column,
                                                                       const QString& format)
{
    auto item = std::make_unique<TcxGridDBTableSummaryItem>();
    item->Kind = kind;
    item->Column = column;
    item->Format = format;
    footer_.push_back(std::move(item));
    view_->LayoutChanged();
    return footer_.back().get();
}

QVariant TcxGridDataController::FooterSummaryValue(int index) const
{
    const TcxGridDBTableSummaryItem* item = footer_.at(std::size_t(index)).get();
    db::TDataSet* ds = DataSet();
    if (!ds)
        return {};
    if (item->Kind == skCount)
        return ds->RecordCount();
    const QString name = !item->FieldName.isEmpty() ? item->FieldName
                         : item->Column ? item->Column->DataBinding()->FieldName() : QString();
    const db::TField* f = ds->FindField(name);
    if (!f)
        return {};
    ds->FetchAll();
    double sum = 0, min = 0, max = 0;
    int n = 0;
    for (int row = 0; row < ds->LoadedRowCount(); ++row) {
        const QVariant v = ds->RowValue(row, f);
        if (!v.isValid() || v.isNull())
            continue;
        const double d = v.toDouble();
        sum += d;
        min = n == 0 ? d : std::min(min, d);
        max = n == 0 ? d : std::max(max, d);
        ++n;
    }
    if (n == 0)
        return {};
    switch (item->Kind) {
    case skSum: return sum;
    case skMin: return min;
    case skMax: return max;
    case skAverage: return sum / n;
    default: return {};
    }
}

QString TcxGridDataController::FooterText(const TcxGridColumn* column) const
{
    QStringList parts;
    for (int i = 0; i < FooterSummaryCount(); ++i) {
        if (footer_[std::size_t(i)]->Column != column)
            continue;
        const QVariant v = FooterSummaryValue(i);
        if (!v.isValid())
            continue;
        const QString& format = footer_[std::size_t(i)]->Format;
        parts << (format.isEmpty() ? core::FloatToStr(v.toDouble()) : core::FormatFloat(format, v.toDouble()));
    }
    return parts.join(QLatin1Char(' '));
}

int TcxGridDataController::GetSelectedCount() const
{
    return view_->SelectedRows().Count();
}

db::TBookmark TcxGridDataController::GetSelectedBookmark(int index) const
{
    return view_->SelectedRows().Items(index);
}

// ---- the view ---------------------------------------------------------------------------------

// The footer row under the table: each column's summaries under it, in a grey band.
class TcxGridTableView::Footer : public QWidget {
public:
    explicit Footer(TcxGridTableView* view) : view_(view) { setFixedHeight(20); }
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(rect().topLeft(), rect().topRight());
        DataGridView* grid = view_->View();
        const int offset = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
        for (int c = 0; c < view_->ColumnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QString text = view_->DataController()->FooterText(view_->Columns(c));
            if (text.isEmpty())
                continue;
            const QRect cell(grid->frameWidth() + offset + grid->columnViewportPosition(c), 2,
                             grid->columnWidth(c), height() - 4);
            p.setPen(palette().mid().color());
            p.drawRect(cell.adjusted(1, 0, -2, -1));
            p.setPen(palette().windowText().color());
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
private:
    TcxGridTableView* view_;
};

TcxGridTableView::TcxGridTableView(TComponent* owner) : TComponent(owner)
{
    frame_ = new QWidget;
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new DataGridView(this);
    view_->SetEditable(OptionsData.Editing);
    footerWidget_ = new Footer(this);
    footerWidget_->hide();
    layout->addWidget(view_);
    layout->addWidget(footerWidget_);
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footerWidget_,
                     [this] { footerWidget_->update(); });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footerWidget_,
                     [this] { footerWidget_->update(); });
}

TcxGridTableView::~TcxGridTableView()
{
    if (view_)
        view_->SetDataSource(nullptr);
    for (TcxGridColumn* c : columns_)
        c->view_ = nullptr;
    delete frame_.data();
}

TcxGridColumn* TcxGridTableView::NewColumn(TComponent* owner)
{
    return new TcxGridColumn(owner, this);
}

TcxGridColumn* TcxGridTableView::CreateColumn()
{
    TcxGridColumn* c = NewColumn(Owner() ? Owner() : this);
    columns_.push_back(c);
    LayoutChanged();
    return c;
}

TcxGridColumn* TcxGridTableView::GetColumnByFieldName(const QString& name) const
{
    for (TcxGridColumn* c : columns_)
        if (c->DataBinding()->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TcxGridTableView::SetFooterVisible(bool visible)
{
    footer_ = visible;
    footerWidget_->setVisible(visible);
}

void TcxGridTableView::SetEditing(bool editing)
{
    OptionsData.Editing = editing;
    view_->SetEditable(editing);
    view_->Repaint();
}

int TcxGridTableView::FocusedColumn() const
{
    return view_->CurrentColumn();
}

TBookmarkList& TcxGridTableView::SelectedRows()
{
    return view_->SelectedRows();
}

void TcxGridTableView::LayoutChanged()
{
    if (Destroying())
        return;
    view_->ColumnsChanged();
    footerWidget_->update();
}

db::TField* TcxGridTableView::GridField(int column) const
{
    return columns_.at(std::size_t(column))->DataBinding()->Field();
}

bool TcxGridTableView::GridColumnVisible(int column) const
{
    return columns_.at(std::size_t(column))->Visible();
}

QString TcxGridTableView::GridTitle(int column) const
{
    return columns_.at(std::size_t(column))->Caption();
}

Qt::Alignment TcxGridTableView::GridTitleAlignment(int column) const
{
    return toQt(columns_.at(std::size_t(column))->HeaderAlignmentHorz());
}

int TcxGridTableView::GridColumnWidth(int column) const
{
    return columns_.at(std::size_t(column))->Width();
}

bool TcxGridTableView::GridColumnEditable(int column) const
{
    const TcxGridColumn* c = columns_.at(std::size_t(column));
    const db::TField* f = c->DataBinding()->Field();
    return OptionsData.Editing && c->Editing && f && !f->ReadOnly && f->FieldKind() == db::fkData;
}

bool TcxGridTableView::GridFocused() const
{
    return view_->hasFocus();
}

void TcxGridTableView::GridPaintCell(QPainter& painter, const QRect& rect, int row, int column,
                                     TGridDrawState state)
{
    db::TDataSet* ds = DataController()->DataSet();
    const db::TField* f = GridField(column);
    if (!ds)
        return;
    const bool selected = state & gdSelected;
    painter.fillRect(rect, selected ? ColorToQColor(clHighlight) : view_->palette().base().color());
    painter.setPen(ColorToQColor(selected ? clHighlightText : clWindowText));
    const QString text = f ? ds->RowDisplayText(row, f) : QString();
    painter.drawText(rect.adjusted(3, 0, -3, 0), int(DefaultFieldAlignment(f)) | Qt::TextSingleLine, text);
}

void TcxGridTableView::GridFieldsChanged()
{
    footerWidget_->update();
}

void TcxGridTableView::GridTitleClick(int column)
{
    if (!OnColumnHeaderClick || column >= ColumnCount())
        return;
    TcxGridColumn* c = Columns(column);
    Dispatch([this, c] { OnColumnHeaderClick(this, c); });
}

void TcxGridTableView::GridDblClick()
{
    if (!OnCellDblClick)
        return;
    Dispatch([this] {
        bool handled = false;
        OnCellDblClick(this, handled);
    });
}

TcxGridColumn* TcxGridDBTableView::NewColumn(TComponent* owner)
{
    return new TcxGridDBColumn(owner, this);
}

TcxGridBand* TcxGridBandedTableView::AddBand(const QString& caption)
{
    bands_.push_back(std::make_unique<TcxGridBand>());
    bands_.back()->Caption = caption;
    return bands_.back().get();
}

TcxGridColumn* TcxGridDBBandedTableView::NewColumn(TComponent* owner)
{
    return new TcxGridDBBandedColumn(owner, this);
}

// ---- levels and the grid control --------------------------------------------------------------

TcxGridLevel::TcxGridLevel(TComponent* owner, TcxGrid* grid) : TComponent(owner), grid_(grid) {}

TcxGridLevel::~TcxGridLevel()
{
    if (grid_) {
        auto& list = grid_->levels_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TcxGridLevel::SetGridView(TcxGridTableView* view)
{
    view_ = view;
    if (view && grid_) {
        view->grid_ = grid_;
        if (grid_->levels_.front() == this)
            grid_->showView(view);
    }
}

TcxGrid::TcxGrid(TComponent* owner) : TcxControl(owner)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    InitWidget(box);
    SetTabStop(true);
    SetBounds(0, 0, 250, 200);
}

TcxGrid::~TcxGrid()
{
    // The views' widgets are the views'; they leave with them, not with the grid.
    for (TcxGridLevel* level : levels_) {
        level->grid_ = nullptr;
        if (TcxGridTableView* v = level->GridView()) {
            v->grid_ = nullptr;
            if (QWidget* w = v->Widget(); w && Widget() && w->parentWidget() == Widget())
                w->setParent(nullptr);
        }
    }
}

TcxGridLevel* TcxGrid::AddLevel()
{
    auto* level = new TcxGridLevel(Owner() ? Owner() : this, this);
    levels_.push_back(level);
    return level;
}

TcxGridTableView* TcxGrid::ActiveView() const
{
    return levels_.empty() ? nullptr : levels_.front()->GridView();
}

QWidget* TcxGrid::FocusWidget() const
{
    TcxGridTableView* v = ActiveView();
    return v ? static_cast<QWidget*>(v->View()) : Widget();
}

void TcxGrid::SetEnabled(bool enabled)
{
    TcxControl::SetEnabled(enabled);
}

void TcxGrid::showView(TcxGridTableView* view)
{
    Widget()->layout()->addWidget(view->Widget());
    view->Widget()->show();
}

} // namespace ui
