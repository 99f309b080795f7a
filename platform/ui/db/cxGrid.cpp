/*
 * Combines a DataGridView with a filter row above it and a footer row below it, and answers that
 * grid's questions about columns, widths, titles and cells through the Grid... methods. Column
 * setters store a value and call LayoutChanged, which tells the DataGridView and then realigns the
 * filter row and repaints the footer. The data controller reads and writes cells and computes
 * summaries, while painting goes from GridPaintCell through an optional handler to drawCell.
 * Columns, views, levels and the grid control may be destroyed in different orders, so the
 * destructors cut the links between columns and view and between levels and grid.
 */
#include "platform/ui/db/cxGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/FormatFloat.h"
#include "platform/ui/Dispatch.h"

namespace ui {

namespace {

// Values other than right and centre fall to the left-aligned default; the vertical part is
// centred in each case.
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
    // The view's destructor nulls view_, so a column that outlives its view has no list to leave.
    if (!view_)
        return;
    // A view being destroyed still reads its columns when it lets go of its data source.
    auto& list = view_->columns_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!view_->Destroying())
        view_->LayoutChanged();
}

// Position in the view's list, which the grid uses as its column number. It is searched for at
// each call, so it shifts when an earlier column goes. A column that is not in the list yields the
// list's size, which is past the last valid number.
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

// Looks the field up at each call instead of keeping a pointer, so the answer follows a change of
// data set. The result is null with no data set or no field name, and callers have to test for
// that.
db::TField* TcxGridColumn::Binding::Field() const
{
    const db::TDataSet* ds = column_->view_->DataController()->DataSet();
    return ds && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

QString TcxGridColumn::Caption() const
{
    // The flag, not the text, decides: after SetCaption with an empty string the title stays empty
    // and does not fall back to the field's display name.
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
    // A negative width_ means automatic, worked out again at each call from the field, the caption
    // and the grid's font. Zero and above is a fixed width.
    if (width_ >= 0)
        return width_;
    const QFont& font = view_->View()->font();
    return DefaultColumnWidth(binding_.Field(), TitleWidth(Caption(), font), QFontMetrics(font));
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

// Makes the properties at the first call and hands back the same object afterwards, so settings
// made earlier are kept. The column owns the object, and from here on its cells are drawn and
// clicked as check boxes.
TcxCheckBoxProperties* TcxGridColumn::SetCheckBoxProperties()
{
    if (!checkBox_)
        checkBox_ = std::make_unique<TcxCheckBoxProperties>();
    changed();
    return checkBox_.get();
}

// Works like SetCheckBoxProperties: one object per column, made on first use and owned by the
// column. If a column has both kinds, drawCell takes the check box.
TcxButtonEditProperties* TcxGridColumn::SetButtonEditProperties()
{
    if (!buttons_)
        buttons_ = std::make_unique<TcxButtonEditProperties>();
    changed();
    return buttons_.get();
}

// Lays the buttons out from the cell's right edge inwards, walking the list backwards so that the
// first button ends up leftmost. In a cell 100 wide and 20 high at 0,0 with two buttons 18 wide,
// the second gets x 82 and the first x 64, each 17 by 18. Painting and click handling both call
// this, so what is drawn and what reacts stay in the same place.
std::vector<QRect> TcxButtonEditProperties::ButtonRects(const QRect& cell) const
{
    std::vector<QRect> rects(Buttons.size());
    int right = cell.right();
    for (std::size_t i = Buttons.size(); i-- > 0;) {
        // A text button whose width is 18 is measured from its caption plus 10 pixels instead;
        // other widths and kinds are used as given.
        const int width = Buttons[i].Kind == bkText && Buttons[i].Width == 18
                              ? QFontMetrics(QFont()).horizontalAdvance(Buttons[i].Caption) + 10
                              : Buttons[i].Width;
        rects[i] = QRect(right - width + 1, cell.top() + 1, width - 1, cell.height() - 2);
        right -= width;
    }
    return rects;
}

void TcxGridColumn::SetUnbound(bool unbound)
{
    unbound_ = unbound;
    changed();
}

void TcxGridColumn::SetGroupIndex(int index)
{
    groupIndex_ = index;
    changed();
}

// Setters call this after storing their value, because LayoutChanged reads the columns again. It
// needs view_ to be set, so the setters may not be called on a column whose view has been
// destroyed.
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

// The controller keeps the item and the returned pointer stays good as more are added, since the
// list holds pointers to separately allocated items. FieldName is not set here; a caller that
// wants to sum a field other than the column's own sets it on the returned item.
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

// Computed afresh over the records that pass the filters, so a footer follows the filter without
// any stored total. With a data set present, an index outside the list throws from at().
QVariant TcxGridDataController::FooterSummaryValue(int index) const
{
    if (!DataSet())
        return {};
    return summary(*footer_.at(std::size_t(index)), view_->View()->FilteredRecords());
}

TcxGridDBTableSummaryItem* TcxGridDataController::AddGroupSummaryItem(TcxSummaryKind kind,
                                                                      TcxGridColumn* column,
                                                                      const QString& format)
{
    auto item = std::make_unique<TcxGridDBTableSummaryItem>();
    item->Kind = kind;
    item->Column = column;
    item->Format = format;
    group_.push_back(std::move(item));
    // Group summaries appear with the groups and not in the footer, so the grouping is refreshed
    // here where the footer variant refreshes the layout.
    view_->View()->GroupingChanged();
    return group_.back().get();
}

// Builds the text for one group from the records it is given. A sum of 12 on a column titled Qty,
// followed by a count of 3, gives "(Qty: 12; 3)": counts and items without a column carry no
// caption. Items with no value are left out, and if none is left the text is empty, without
// brackets.
QString TcxGridDataController::GroupSummaryText(const std::vector<int>& records) const
{
    QStringList parts;
    for (const auto& item : group_) {
        const QVariant v = summary(*item, records);
        if (!v.isValid())
            continue;
        const QString text = item->Format.isEmpty() ? core::FloatToStr(v.toDouble()) : core::FormatFloat(item->Format, v.toDouble());
        parts << (item->Column && item->Kind != skCount ? item->Column->Caption() + QStringLiteral(": ") + text : text);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("(") + parts.join(QStringLiteral("; ")) + QStringLiteral(")");
}

int TcxGridDataController::RecordCount() const
{
    db::TDataSet* ds = DataSet();
    if (!ds)
        return 0;
    // Rows may still be waiting to be fetched, so they are all brought in before counting; the
    // first call on a large set can therefore be slow.
    ds->FetchAll();
    return ds->LoadedRowCount();
}

QVariant TcxGridDataController::Values(int record, int column) const
{
    if (column < 0 || column >= view_->ColumnCount() || !DataSet())
        return {};
    // Goes through the view so that unbound columns give their stored values and bound ones the
    // data set's.
    return view_->GridCellValue(record, column);
}

// Writes one cell. An unbound value goes into the view's own map and leaves the data set alone; a
// bound value moves the grid to the record and changes the field there. Nothing is posted here, so
// a bound change stays pending until someone posts, as toggleCheck does.
void TcxGridDataController::SetValues(int record, int column, const QVariant& value)
{
    db::TDataSet* ds = DataSet();
    if (!ds || column < 0 || column >= view_->ColumnCount())
        return;
    TcxGridColumn* c = view_->Columns(column);
    if (c->Unbound()) {
        // Keyed by the record's bookmark and not by its row number, the same key GridCellValue
        // looks up.
        view_->unboundValues_[c][ds->RowBookmark(record).id] = value;
        view_->View()->Repaint();
        return;
    }
    db::TField* f = c->DataBinding()->Field();
    // The field writes to the current record, so the move has to succeed first; otherwise the
    // value would land in another record.
    if (!f || !view_->View()->MoveToRow(record))
        return;
    // A record already being edited or inserted is left in that state, so several cells can be set
    // before one post.
    if (ds->State() != db::dsEdit && ds->State() != db::dsInsert)
        ds->Edit();
    f->SetValue(value);
}

QVariant TcxGridDataController::summary(const TcxGridDBTableSummaryItem& item, const std::vector<int>& records) const
{
    const db::TDataSet* ds = DataSet();
    if (!ds)
        return {};
    // A count takes in every record given, empty values included, and needs no field, so it is
    // answered before the field lookup.
    if (item.Kind == skCount)
        return int(records.size());
    // The item's own field name wins over the column's, which lets a total under one column be
    // taken from another field.
    const QString name = !item.FieldName.isEmpty() ? item.FieldName
                         : item.Column ? item.Column->DataBinding()->FieldName() : QString();
    const db::TField* f = ds->FindField(name);
    if (!f)
        return {};
    double sum = 0, min = 0, max = 0;
    int n = 0;
    // Empty values are skipped and do not count as zero. For 4, null and 8 the sum is 12 and the
    // average 6, since n is 2, while a count over the same records gives 3.
    for (int row : records) {
        const QVariant v = ds->RowValue(row, f);
        if (!v.isValid() || v.isNull())
            continue;
        const double d = v.toDouble();
        sum += d;
        // The first value replaces the starting 0; otherwise the minimum of 5 and 7 would come out
        // as 0.
        min = n == 0 ? d : std::min(min, d);
        max = n == 0 ? d : std::max(max, d);
        ++n;
    }
    // With no usable value the result is invalid and not 0, which makes the text builders leave
    // the item out; it also keeps the average from dividing by zero.
    if (n == 0)
        return {};
    switch (item.Kind) {
    case skSum: return sum;
    case skMin: return min;
    case skMax: return max;
    case skAverage: return sum / n;
    default: return {};
    }
}

// Joins the values of the items attached to this column with spaces, in the order they were added.
// Each item runs over the filtered records again, and the footer calls this at each paint.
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

// ---- the cell being drawn ---------------------------------------------------------------------

QVariant TcxGridTableDataCellViewInfo::Value(const TcxGridColumn* column) const
{
    return column && view_->View()->DataSet() ? view_->GridCellValue(row_, column->Index()) : QVariant();
}

int TcxGridViewData::RowCount() const
{
    return view_->View()->DisplayRowCount();
}

TGridDisplayRow TcxGridViewData::Rows(int index) const
{
    return view_->View()->DisplayRow(index);
}

void TcxGridViewData::Expand(bool)
{
    view_->View()->ExpandAll();
}

void TcxGridViewData::Collapse(bool)
{
    view_->View()->CollapseAll();
}

QVariant TcxGridTableDataCellViewInfo::Record::Values(int index) const
{
    if (index < 0 || index >= info->view_->ColumnCount())
        return {};
    return info->Value(info->view_->Columns(index));
}

// The field's display text for the cell's row. It is empty for a cell without a field, so drawCell
// takes an unbound column's text from Value instead.
QString TcxGridTableDataCellViewInfo::Text() const
{
    const db::TDataSet* ds = view_->View()->DataSet();
    const db::TField* f = Item ? Item->DataBinding()->Field() : nullptr;
    return ds && f ? ds->RowDisplayText(row_, f) : QString();
}

// ---- the view ---------------------------------------------------------------------------------

// Keeps automatic column widths in step with the grid's width.
class TcxGridTableView::Resizer : public QObject {
public:
    // Parented to the viewport it watches, so it is deleted together with it.
    explicit Resizer(TcxGridTableView* view) : QObject(view->view_->viewport()), view_(view) {}
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            view_->fitToGrid();
        // Returning false lets the viewport handle the event as usual; true would swallow it.
        return false;
    }
private:
    TcxGridTableView* view_;
};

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
            // columnViewportPosition is relative to the viewport, so the grid's frame and row
            // header are added to reach footer coordinates. With a frame of 1, a header of 20 and
            // a column at 100, the cell starts at 121. The position moves with horizontal
            // scrolling, which is why the constructor repaints the footer when the scroll bar
            // moves.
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

// The filter row over the titles: one box per visible column, at the column's place.
class TcxGridTableView::FilterBar : public QWidget {
public:
    explicit FilterBar(TcxGridTableView* view) : view_(view) { setFixedHeight(22); }
    // Throws the boxes away and makes one for every column, hidden ones too, so that a box's place
    // in edits_ equals its column number. The text comes back from the grid's filters, but focus
    // and cursor are lost. The boxes are deleted at once, so this must not run from inside one of
    // their own signals.
    void Rebuild()
    {
        qDeleteAll(findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly));
        edits_.clear();
        for (int c = 0; c < view_->ColumnCount(); ++c) {
            auto* edit = new QLineEdit(this);
            TcxGridColumn* column = view_->Columns(c);
            edit->setObjectName(QStringLiteral("FilterRow_") + column->Name());
            edit->setPlaceholderText(QStringLiteral("..."));
            edit->setText(view_->View()->ColumnFilter(c));
            // textEdited fires for typing only, not for setText, so filling a box from the stored
            // filter does not set the filter again.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, column](const QString& text) {
                view_->SetFilterText(column, text);
            });
            edits_.push_back(edit);
        }
        Place();
    }
    // Moves the existing boxes over their columns and hides those of hidden columns, using the
    // same offsets as the footer. It makes no boxes, so it is cheap enough to run on each scroll
    // and column resize.
    void Place()
    {
        DataGridView* grid = view_->View();
        const int offset = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
        for (int c = 0; c < int(edits_.size()); ++c) {
            const bool shown = !grid->isColumnHidden(c);
            edits_[std::size_t(c)]->setVisible(shown);
            if (shown)
                edits_[std::size_t(c)]->setGeometry(grid->frameWidth() + offset + grid->columnViewportPosition(c), 1,
                                                    grid->columnWidth(c), height() - 2);
        }
    }
protected:
    void resizeEvent(QResizeEvent*) override { Place(); }
private:
    TcxGridTableView* view_;
    std::vector<QLineEdit*> edits_;
};

// Stacks filter row, grid and footer in one frame; the layout makes them the frame's children. The
// footer and filter row begin hidden, and both read the DataGridView, which is created before
// them.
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
    filterBar_ = new FilterBar(this);
    filterBar_->hide();
    layout->addWidget(filterBar_);
    layout->addWidget(view_);
    layout->addWidget(footerWidget_);
    view_->viewport()->installEventFilter(new Resizer(this));
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footerWidget_,
                     [this] { footerWidget_->update(); });
    // Dragging one column edge shifts all columns after it, so the footer and the filter boxes
    // both have to follow.
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footerWidget_,
                     [this] { footerWidget_->update(); filterBar_->Place(); });
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, filterBar_,
                     [this] { filterBar_->Place(); });
}

// The order matters. Columns lose their back pointer first, so their own destructors later leave
// this view alone. The list is emptied before the data source is let go, so anything called back
// meanwhile finds no columns. The frame goes last because the grid, footer and filter row are its
// children.
TcxGridTableView::~TcxGridTableView()
{
    for (TcxGridColumn* c : columns_)
        c->view_ = nullptr;
    columns_.clear();
    if (view_)
        view_->SetDataSource(nullptr);
    delete frame_.data();
}

TcxGridColumn* TcxGridTableView::NewColumn(TComponent* owner)
{
    return new TcxGridColumn(owner, this);
}

// The column belongs to the view's owner, or to the view itself if it has none. NewColumn picks
// the class, and it does not list the column; that happens here, before LayoutChanged, which would
// otherwise miss it.
TcxGridColumn* TcxGridTableView::CreateColumn()
{
    TcxGridColumn* c = NewColumn(Owner() ? Owner() : this);
    columns_.push_back(c);
    LayoutChanged();
    return c;
}

// Ignores case and returns the first match in column order, or null if there is none.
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

void TcxGridTableView::SetFilterRowVisible(bool visible)
{
    // The row's edits are made as it shows: a list that keeps it hidden makes none at each search.
    if (visible)
        filterBar_->Rebuild();
    filterRow_ = visible;
    filterBar_->setVisible(visible);
}

void TcxGridTableView::SetFilterText(TcxGridColumn* column, const QString& text)
{
    view_->SetColumnFilter(column->Index(), text);
    // Footer totals cover the filtered records only, so they change with the filter.
    footerWidget_->update();
}

QString TcxGridTableView::FilterText(const TcxGridColumn* column) const
{
    return view_->ColumnFilter(column->Index());
}

// Columns with a group index of 0 or more, lowest first; a negative index means not grouped. The
// sort is stable, so equal indexes keep column order: A at 1, B at -1, C at 0 and D at 1 give C,
// A, D.
std::vector<TcxGridColumn*> TcxGridTableView::GroupingColumns() const
{
    std::vector<TcxGridColumn*> out;
    for (TcxGridColumn* c : columns_)
        if (c->GroupIndex() >= 0)
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const TcxGridColumn* a, const TcxGridColumn* b) {
        return a->GroupIndex() < b->GroupIndex();
    });
    return out;
}

std::vector<int> TcxGridTableView::GridGroupColumns() const
{
    std::vector<int> out;
    for (const TcxGridColumn* c : GroupingColumns())
        out.push_back(c->Index());
    return out;
}

QString TcxGridTableView::GridGroupSummary(const std::vector<int>& rows) const
{
    return dataController_.GroupSummaryText(rows);
}

QString TcxGridTableView::GridFooterText(int column) const
{
    return footer_ ? dataController_.FooterText(columns_.at(std::size_t(column))) : QString();
}

// An unbound cell is looked up by column and then by the record's bookmark. If nothing was stored,
// a check box column gives its unchecked value and others an invalid one, so a check box that was
// never touched reads as unchecked. Bound columns take the base class's answer.
QVariant TcxGridTableView::GridCellValue(int row, int column) const
{
    const TcxGridColumn* c = columns_.at(std::size_t(column));
    if (c->Unbound()) {
        const db::TDataSet* ds = view_->DataSet();
        auto values = unboundValues_.find(c);
        if (!ds || values == unboundValues_.end())
            return c->CheckBoxProperties() ? QVariant(c->CheckBoxProperties()->ValueUnchecked) : QVariant();
        auto v = values->second.find(ds->RowBookmark(row).id);
        if (v == values->second.end())
            return c->CheckBoxProperties() ? QVariant(c->CheckBoxProperties()->ValueUnchecked) : QVariant();
        return v->second;
    }
    return DataGridHost::GridCellValue(row, column);
}

// Flips a check box cell. The column must have check box properties, and whether it may be edited
// is for the callers to decide.
void TcxGridTableView::toggleCheck(int row, TcxGridColumn* column)
{
    const TcxCheckBoxProperties* box = column->CheckBoxProperties();
    // Values are compared as text, and anything but the checked value counts as unchecked. With
    // "1" for checked and "0" for unchecked, an empty cell turns to "1" and the next toggle gives
    // "0".
    const bool checked = GridCellValue(row, column->Index()).toString() == box->ValueChecked;
    const QString next = checked ? box->ValueUnchecked : box->ValueChecked;
    dataController_.SetValues(row, column->Index(), next);
    // A check box bound to a field posts at once, as the grid's immediate post does.
    if (!column->Unbound()) {
        db::TDataSet* ds = view_->DataSet();
        if (ds && (ds->State() == db::dsEdit || ds->State() == db::dsInsert))
            ds->Post();
    }
    // Called after the value is stored and posted, so a handler that reads the cell or the data
    // set finds the new state.
    if (box->OnEditValueChanged)
        box->OnEditValueChanged(column);
}

void TcxGridTableView::pressButton(TcxGridColumn* column, int button)
{
    TcxButtonEditProperties* props = column->ButtonProperties();
    if (props && props->OnButtonClick)
        props->OnButtonClick(column, button);
}

// Returns true when the press was used up here. An editable check box comes first and toggles
// wherever in the cell it is pressed; a read-only one falls through to the buttons, which work
// even when editing is off.
bool TcxGridTableView::GridCellPressed(int row, int column, const QRect& cell, const QPoint& point)
{
    TcxGridColumn* c = columns_.at(std::size_t(column));
    const bool editable = OptionsData.Editing && c->Editing;
    if (c->CheckBoxProperties() && editable) {
        const db::TField* f = c->DataBinding()->Field();
        if (c->Unbound() || (f && !f->ReadOnly)) {
            toggleCheck(row, c);
            return true;
        }
    }
    if (TcxButtonEditProperties* props = c->ButtonProperties(); props && props->ShownIn(row)) {
        // The point is measured from the cell's corner, so the buttons are laid out in a cell
        // moved to 0,0.
        const std::vector<QRect> rects = props->ButtonRects(QRect(QPoint(0, 0), cell.size()));
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(point)) {
                pressButton(c, int(i));
                return true;
            }
    }
    return false;
}

bool TcxGridTableView::GridCellKey(int row, int column, int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (column < 0 || column >= ColumnCount())
        return false;
    TcxGridColumn* c = columns_.at(std::size_t(column));
    if (qtKey == Qt::Key_Space && modifiers == Qt::NoModifier && c->CheckBoxProperties()
        && OptionsData.Editing && c->Editing) {
        toggleCheck(row, c);
        return true;
    }
    // Ctrl+Enter presses a cell's first button, as the editor's shortcut does.
    if ((qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) && (modifiers & Qt::ControlModifier)
        && c->ButtonProperties() && c->ButtonProperties()->ShownIn(row)) {
        pressButton(c, 0);
        return true;
    }
    return false;
}

void TcxGridTableView::SetColumnAutoWidth(bool on)
{
    autoWidth_ = on;
    LayoutChanged();
}

// Sets fixed widths from the caption and the texts of the rows loaded so far; rows fetched later
// are not measured. Hidden, check box and fieldless columns keep their width. With a caption 40
// wide and a widest text of 88, the column gets 88 + 12 = 100.
void TcxGridTableView::ApplyBestFit()
{
    const db::TDataSet* ds = DataController()->DataSet();
    const QFontMetrics metrics(view_->font());
    const QFontMetrics titles(view_->horizontalHeader()->font());
    for (TcxGridColumn* c : columns_) {
        const db::TField* f = c->DataBinding()->Field();
        if (!c->Visible() || !f || c->CheckBoxProperties())
            continue;
        int width = titles.horizontalAdvance(c->Caption());
        for (int row = 0; ds && row < ds->LoadedRowCount(); ++row)
            width = std::max(width, metrics.horizontalAdvance(ds->RowDisplayText(row, f)));
        // Written directly and not through SetWidth, which would redo the whole layout once per
        // column; the single LayoutChanged below covers them all.
        c->width_ = width + 12;
    }
    LayoutChanged();
}

// Does nothing unless automatic width is on. Each resizeSection that changes a width also emits
// sectionResized, which brings the footer and filter boxes along.
void TcxGridTableView::fitToGrid()
{
    if (!autoWidth_ || Destroying())
        return;
    for (int c = 0; c < ColumnCount(); ++c)
        if (Columns(c)->Visible())
            view_->horizontalHeader()->resizeSection(c, GridColumnWidth(c));
}

// Editing is held twice, in OptionsData for clicks and keys and in the DataGridView itself. Change
// it through here so that the two agree.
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

// The one place to call after any change to columns. The grid is told first, because fitting the
// widths and placing the filter boxes both depend on its new columns.
void TcxGridTableView::LayoutChanged()
{
    if (Destroying())
        return;
    view_->ColumnsChanged();
    fitToGrid();
    footerWidget_->update();
    // Boxes are made anew only when their number no longer matches the columns. Otherwise they are
    // just moved, which keeps the focus and cursor of a box being typed in.
    if (filterRow_ && filterBar_->findChildren<QLineEdit*>().size() != qsizetype(ColumnCount()))
        filterBar_->Rebuild();
    else
        filterBar_->Place();
}

db::TField* TcxGridTableView::GridField(int column) const
{
    return columns_.at(std::size_t(column))->DataBinding()->Field();
}

// A column used for grouping is taken out of the table even though its own Visible stays true.
bool TcxGridTableView::GridColumnVisible(int column) const
{
    const TcxGridColumn* c = columns_.at(std::size_t(column));
    return c->Visible() && c->GroupIndex() < 0;
}

QString TcxGridTableView::GridTitle(int column) const
{
    return columns_.at(std::size_t(column))->Caption();
}

Qt::Alignment TcxGridTableView::GridTitleAlignment(int column) const
{
    return toQt(columns_.at(std::size_t(column))->HeaderAlignmentHorz());
}

// With automatic width each column gets a share of the viewport in proportion to its own width.
// Widths of 50, 70 and 80 in a room of 301 give 75 and 105, rounded down, and the last takes the
// remaining 121, so the sum is exactly 301.
int TcxGridTableView::GridColumnWidth(int column) const
{
    const int own = std::max(1, columns_.at(std::size_t(column))->Width());
    const int room = view_->viewport()->width();
    if (!autoWidth_ || room <= 0)
        return own;
    int total = 0, last = -1;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (!Columns(c)->Visible())
            continue;
        total += std::max(1, Columns(c)->Width());
        last = c;
    }
    if (column != last)
        return own * room / total;
    // The last visible column takes what rounding left, so the columns end at the grid's edge.
    int used = 0;
    // Has to repeat the share formula above exactly, rounding included; any difference would leave
    // a gap or an overlap at the right edge.
    for (int c = 0; c < last; ++c)
        if (Columns(c)->Visible())
            used += std::max(1, Columns(c)->Width()) * room / total;
    return std::max(1, room - used);
}

bool TcxGridTableView::GridColumnEditable(int column) const
{
    const TcxGridColumn* c = columns_.at(std::size_t(column));
    const db::TField* f = c->DataBinding()->Field();
    // Check boxes and cell buttons act on a click; they open no text editor.
    if (c->CheckBoxProperties() || c->Unbound())
        return false;
    // Besides both editing switches, the column needs a writable field of the data kind, so other
    // kinds of field get no text editor.
    return OptionsData.Editing && c->Editing && f && !f->ReadOnly && f->FieldKind() == db::fkData;
}

bool TcxGridTableView::GridFocused() const
{
    return view_->hasFocus();
}

void TcxGridTableView::GridPaintCell(QPainter& painter, const QRect& rect, int row, int column,
                                     TGridDrawState state)
{
    if (!DataController()->DataSet())
        return;
    // The default colours are set before the handler runs, so a handler may change only the brush
    // or font and leave done false; drawCell then paints the usual content in its colours. Begin
    // and End bracket the whole drawing.
    canvas_.Begin(&painter, view_->font());
    const bool selected = state & gdSelected;
    canvas_.Brush()->SetColor(selected ? clHighlight : clWindow);
    canvas_.Font()->Assign(TFont());
    canvas_.Font()->SetColor(selected ? clHighlightText : clWindowText);
    // Lives only for this call, so a handler must not keep the pointer it receives.
    TcxGridTableDataCellViewInfo info;
    info.view_ = this;
    info.row_ = row;
    info.Item = Columns(column);
    info.Bounds = rect;
    info.State = state;
    bool done = false;
    if (OnCustomDrawCell)
        Dispatch([&] { OnCustomDrawCell(this, &canvas_, &info, done); });
    if (!done)
        drawCell(info);
    canvas_.End();
}

// The default look of a cell in the canvas's colours: its text, or a check box.
void TcxGridTableView::drawCell(const TcxGridTableDataCellViewInfo& info)
{
    QPainter* painter = canvas_.Painter();
    const QRect& rect = info.Bounds;
    // Save and restore keep the clip, pen and font of this cell from reaching the next one
    // painted.
    painter->save();
    painter->setClipRect(rect);
    canvas_.FillRect(rect);
    const QColor ink = ColorToQColor(canvas_.Font()->Color());
    if (const TcxCheckBoxProperties* box = info.Item->CheckBoxProperties()) {
        const QVariant v = info.Value(info.Item);
        const bool checked = v.isValid() && !v.isNull() && v.toString() == box->ValueChecked;
        // A 13 pixel square with 6 pixels on each side of the centre. In a cell 40 by 20 at 0,0
        // the centre is 19,9 and the square starts at 13,3. The outline is drawn one pixel smaller
        // because drawRect's pen adds a pixel at the right and bottom.
        const QRect square(rect.center().x() - 6, rect.center().y() - 6, 13, 13);
        painter->setPen(ink);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        if (checked) {
            painter->setPen(QPen(ink, 2));
            const QPoint tick[3] = {{square.left() + 3, square.top() + 6}, {square.left() + 5, square.top() + 9},
                                    {square.left() + 9, square.top() + 3}};
            painter->drawPolyline(tick, 3);
        }
    } else {
        painter->setFont(canvas_.Font()->toQFont(view_->font()));
        painter->setPen(ink);
        const db::TField* f = info.Item->DataBinding()->Field();
        QRect textRect = rect.adjusted(3, 0, -3, 0);
        if (const TcxButtonEditProperties* props = info.Item->ButtonProperties(); props && props->ShownIn(info.row_)) {
            const std::vector<QRect> rects = props->ButtonRects(rect);
            // The first rectangle is the leftmost button, so the text ends 3 pixels before it and
            // never runs under a button.
            if (!rects.empty())
                textRect.setRight(rects.front().left() - 3);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const TcxEditButton& b = props->Buttons[i];
                painter->fillRect(rects[i], view_->palette().button());
                painter->setPen(view_->palette().mid().color());
                painter->drawRect(rects[i].adjusted(0, 0, -1, -1));
                painter->setPen(view_->palette().buttonText().color());
                if (b.Kind == bkGlyph) {
                    // A magnifying glass: the search button.
                    const QPoint c = rects[i].center();
                    painter->drawEllipse(QPoint(c.x() - 1, c.y() - 1), 3, 3);
                    painter->drawLine(c.x() + 1, c.y() + 1, c.x() + 4, c.y() + 4);
                } else {
                    painter->drawText(rects[i], Qt::AlignCenter,
                                      b.Kind == bkEllipsis ? QStringLiteral("...") : b.Caption);
                }
            }
            // The button drawing changed the pen; without this the cell's text would come out in
            // the button text colour.
            painter->setPen(ink);
        }
        const QString text = info.Item->Unbound() ? info.Value(info.Item).toString() : info.Text();
        painter->drawText(textRect, int(DefaultFieldAlignment(f)) | Qt::TextSingleLine, text);
    }
    painter->restore();
}

void TcxGridTableView::GridFieldsChanged()
{
    // Marks of unbound columns belong to the rows of the data that was open.
    unboundValues_.clear();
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

// The view owns the band, and the returned pointer stays valid when more bands are added, since
// the list holds pointers and not the bands themselves.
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

// The grid's destructor clears grid_, so a level that outlives its grid does not reach into a list
// that is gone.
TcxGridLevel::~TcxGridLevel()
{
    if (grid_) {
        auto& list = grid_->levels_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Links the view to the grid, but only the first level's view is put on screen. The level must
// already be in the grid's list, as AddLevel leaves it, because front() needs a list that is not
// empty.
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
    // The box needs its layout from the start: showView adds the view's widget to it.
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
        // Levels may outlive the grid, and with grid_ cleared their destructors skip its list.
        level->grid_ = nullptr;
        if (TcxGridTableView* v = level->GridView()) {
            v->grid_ = nullptr;
            // Taking the widget out of the grid's box matters because Qt deletes children with
            // their parent, and the view deletes its frame itself.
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

// The view of the first level, or null when there is no level or that level has no view yet.
TcxGridTableView* TcxGrid::ActiveView() const
{
    return levels_.empty() ? nullptr : levels_.front()->GridView();
}

// Focus belongs on the DataGridView inside the view's frame, not on the frame; without a view the
// grid's own box takes it.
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
    // A widget added to a parent that is already visible stays hidden until it is shown.
    view->Widget()->show();
}

} // namespace ui
