/*
 * Shows a dataset in a Qt table view. Link turns dataset notices into reloads, row additions or
 * repaints, while the model answers Qt by asking the host about columns and the dataset about
 * texts. Display rows and records are two numberings: they are the same until a group or filter is
 * set, and then display_ and recordDisplay_ translate between them, so row numbers must go through
 * recordAt or displayOf. The current record belongs to the dataset: a user's move travels from
 * currentChanged through MoveToRow to SetRecNo, and the dataset's position comes back through
 * followDataSet, with following_ keeping the two from calling each other in a circle.
 */
#include "platform/ui/db/DataGrid.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>

#include "platform/ui/Dispatch.h"

namespace ui {

namespace {
constexpr int kRowHeight = 18;
}

// ---- TCanvas --------------------------------------------------------------------------------

void TCanvas::Begin(QPainter* painter, const QFont& baseFont)
{
    painter_ = painter;
    // Kept as the base from which font_ makes the actual font when text is drawn.
    base_ = baseFont;
}

void TCanvas::FillRect(const QRect& rect)
{
    if (painter_)
        painter_->fillRect(rect, ColorToQColor(brush_.Color()));
}

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text)
{
    if (!painter_)
        return;
    painter_->save();
    painter_->setClipRect(rect);
    painter_->fillRect(rect, ColorToQColor(brush_.Color()));
    const QFont font = font_.toQFont(base_);
    painter_->setFont(font);
    painter_->setPen(ColorToQColor(font_.Color()));
    // y is the top of the text, but Qt draws a point's text from its baseline, so the ascent is
    // added: y 0 with an ascent of 11 draws at 11.
    painter_->drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
    painter_->restore();
}

// ---- TBookmarkList ----------------------------------------------------------------------------

bool TBookmarkList::CurrentRowSelected() const
{
    const db::TDataSet* ds = view_->DataSet();
    return ds && Find(ds->GetBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool selected)
{
    if (const db::TDataSet* ds = view_->DataSet())
        Toggle(ds->GetBookmark(), selected);
}

void TBookmarkList::Toggle(db::TBookmark bookmark, bool selected)
{
    // Leaving when the mark already stands as asked keeps duplicates out of items_ and saves a
    // repaint.
    if (!bookmark.isValid() || Find(bookmark) == selected)
        return;
    // items_ keeps the order of marking and ids_ mirrors it by id; a change to one must be made to
    // the other.
    if (selected) {
        items_.push_back(bookmark);
        ids_.insert(bookmark.id);
    } else {
        items_.erase(std::remove(items_.begin(), items_.end(), bookmark), items_.end());
        ids_.remove(bookmark.id);
    }
    view_->Repaint();
}

void TBookmarkList::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    ids_.clear();
    view_->Repaint();
}

bool TBookmarkList::Refresh()
{
    const db::TDataSet* ds = view_->DataSet();
    const auto before = items_.size();
    // Drops the marks whose rows are gone, and all of them when no dataset is active. ids_ is then
    // built anew from what is left, and the result tells whether any mark was dropped.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [ds](db::TBookmark b) { return !ds || !ds->BookmarkValid(b); }),
                 items_.end());
    ids_.clear();
    for (db::TBookmark b : items_)
        ids_.insert(b.id);
    return items_.size() != before;
}

// ---- defaults of columns ----------------------------------------------------------------------

Qt::Alignment DefaultFieldAlignment(const db::TField* field)
{
    if (!field)
        return Qt::AlignLeft | Qt::AlignVCenter;
    const db::TFieldType t = field->DataType();
    // Dates go to the right whatever the field's own Alignment says.
    if (t == db::ftDate || t == db::ftDateTime)
        return Qt::AlignRight | Qt::AlignVCenter;
    switch (field->Alignment) {
    case db::taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case db::taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

int TitleWidth(const QString& title, const QFont& font)
{
    // The windows' grids share one header font. Never destroyed: a font let go after the application
    // ended would reach for the font system gone with it.
    struct Measured {
        QFont font;
        QHash<QString, int> widths;
    };
    static Measured* const measured = new Measured;
    constexpr qsizetype kTitlesKept = 4096;
    // Widths are kept for one font at a time; asking by turns with two fonts would empty the table
    // at each call. The size limit keeps ever new titles from filling memory.
    if (font != measured->font || measured->widths.size() >= kTitlesKept) {
        measured->font = font;
        measured->widths.clear();
    }
    auto known = measured->widths.constFind(title);
    if (known == measured->widths.constEnd())
        known = measured->widths.insert(title, QFontMetrics(font).horizontalAdvance(title));
    return *known;
}

int DefaultColumnWidth(const db::TField* field, int titleWidth, const QFontMetrics& metrics)
{
    int chars = 10;
    if (field) {
        switch (field->DataType()) {
        case db::ftDate: chars = 10; break;
        case db::ftDateTime: chars = 18; break;
        case db::ftString: chars = field->Size > 0 ? field->Size : 20; break;
        case db::ftMemo: chars = 30; break;
        default: chars = 12; break;
        }
        // A DisplayWidth set on the field replaces the count chosen by type.
        if (field->DisplayWidth > 0)
            chars = field->DisplayWidth;
    }
    // With characters of 7 pixels and a title of 50, a string field of size 60 is cut to 40
    // characters and gets 280 + 8 = 288, while a DisplayWidth of 5 gives 35, so the title wins
    // with 58.
    const int text = std::min(chars, 40) * metrics.averageCharWidth();
    return std::max(text, titleWidth) + 8;
}

// ---- the model --------------------------------------------------------------------------------

class DataGridView::Model : public QAbstractTableModel {
public:
    // The view owns its model (a Qt child), so it goes with the view and nothing else frees it.
    explicit Model(DataGridView* view) : QAbstractTableModel(view), view_(view) {}

    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

    bool canFetchMore(const QModelIndex& parent) const override
    {
        const db::TDataSet* ds = view_->DataSet();
        // With groups or filters, buildMap has already asked for all rows, so there is nothing to
        // fetch in steps.
        return !parent.isValid() && ds && !ds->AllFetched() && !view_->mapped();
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (db::TDataSet* ds = view_->DataSet()) {
            ds->FetchMore(view_->fetchBatch());
            // Compares the dataset's count with rows_, so it adds nothing if a RowsLoaded notice
            // during the fetch has already added the rows.
            loaded();
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const db::TDataSet* ds = view_->DataSet();
        if (!ds || !index.isValid())
            return {};
        const int record = view_->recordAt(index.row());
        // A negative record is a group heading. Its text is given for column 0 alone, which reload
        // spans over the other columns.
        if (record < 0) {
            if (role == Qt::DisplayRole && index.column() == 0)
                return view_->display_[std::size_t(index.row())].Text;
            return {};
        }
        const db::TField* f = view_->host_->GridField(index.column());
        // A column without a field shows what the host computes for it.
        if (!f) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return view_->host_->GridCellValue(record, index.column());
            return {};
        }
        if (role == Qt::DisplayRole)
            return ds->RowDisplayText(record, f);
        // The field holds the values of the current record only, so its editing text serves that
        // row; other rows give their display text.
        if (role == Qt::EditRole)
            return record == view_->CurrentRow() ? f->Text() : ds->RowDisplayText(record, f);
        if (role == Qt::TextAlignmentRole)
            return int(DefaultFieldAlignment(f));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= columns_)
            return {};
        if (role == Qt::DisplayRole)
            return view_->host_->GridTitle(section);
        if (role == Qt::TextAlignmentRole)
            return int(view_->host_->GridTitleAlignment(section));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Headings are never editable; for data rows both the view's switch and the host's column
        // must agree.
        if (editable_ && index.isValid() && view_->recordAt(index.row()) >= 0
            && view_->host_->GridColumnEditable(index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void resetAll()
    {
        beginResetModel();
        const db::TDataSet* ds = view_->DataSet();
        // Must run before the rows are counted, because with groups or filters the count is the
        // size of display_. It stands inside the reset since it replaces the rows that Qt knows.
        view_->buildMap();
        rows_ = !ds ? 0 : view_->mapped() ? int(view_->display_.size()) : ds->LoadedRowCount();
        columns_ = view_->host_->GridColumnCount();
        endResetModel();
    }

    // The dataset holds more rows than the view knows of.
    void loaded()
    {
        const db::TDataSet* ds = view_->DataSet();
        if (view_->mapped()) {
            // recordDisplay_ has one entry for each record loaded when the map was built, so
            // another size means that the map is out of date. New records may belong anywhere in
            // it, hence the full reset.
            if (ds && ds->LoadedRowCount() != int(view_->recordDisplay_.size()))
                resetAll();
            return;
        }
        const int now = ds ? ds->LoadedRowCount() : 0;
        // Added rows are announced as an insertion, which keeps the current cell and the scroll
        // position: from 40 to 60 rows inserts 40 to 59. Fewer rows than before need a reset.
        if (now > rows_) {
            beginInsertRows({}, rows_, now - 1);
            rows_ = now;
            endInsertRows();
        } else if (now < rows_) {
            resetAll();
        }
    }

    bool editable_ = false;

private:
    DataGridView* view_;
    int rows_ = 0;
    int columns_ = 0;
};

// ---- the data link ----------------------------------------------------------------------------

class DataGridView::Link : public db::TDataLink {
public:
    explicit Link(DataGridView* view) : view_(view) {}
    void ActiveChanged() override
    {
        // The host renews its columns first, since reload reads their number, titles and widths.
        view_->host_->GridFieldsChanged();
        view_->reload();
    }
    void DataSetChanged() override { view_->reload(); }
    void RowsLoaded() override { view_->rowsLoaded(); }
    void DataSetScrolled(int) override
    {
        // The new current record may lie past the rows the model knows, and followDataSet would
        // then clear the current cell; so the rows are announced first.
        view_->rowsLoaded();
        view_->followDataSet();
        view_->Repaint();
    }
    void RecordChanged(db::TField*) override { view_->Repaint(); }
    void StateChanged() override { view_->Repaint(); }
    // A post while a cell is still being typed in (a button that takes no focus) keeps the typed
    // text, as leaving the cell would.
    void UpdateData() override
    {
        if (view_->state() != QAbstractItemView::EditingState)
            return;
        if (QWidget* editor = view_->indexWidget(view_->currentIndex()))
            view_->commitData(editor);
    }
private:
    DataGridView* view_;
};

bool DataGridView::Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return Dispatch([&] {
        db::TField* f = view_->host_->GridField(index.column());
        const int record = view_->recordAt(index.row());
        // The value goes into the current record, so the edited row must become the current one
        // first. If the dataset does not get there, the text is not written.
        if (!f || record < 0 || !view_->MoveToRow(record))
            return;
        // A dataset already editing is used as it is; otherwise Edit must succeed before the field
        // is touched.
        if (view_->link_->DataSource() && (view_->link_->Editing() || view_->link_->Edit()))
            f->SetText(value.toString());
    });
}

// ---- the cell painter and editor --------------------------------------------------------------

class DataGridView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DataGridView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const int record = view_->recordAt(index.row());
        // A heading has no record to hand to the host, so the view paints it itself.
        if (record < 0)
            view_->paintGroupRow(*painter, option.rect, view_->display_[std::size_t(index.row())]);
        else
            view_->host_->GridPaintCell(*painter, option.rect, record, index.column(),
                                        view_->cellState(record, index.column()));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QStringList escolhas = view_->host_->GridPickList(index.column());
        if (!escolhas.isEmpty()) {
            auto* combo = new QComboBox(parent);
            // Editable, so the list only offers values and another text can still be typed.
            combo->setEditable(true);
            combo->setFrame(false);
            combo->addItems(escolhas);
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(DefaultFieldAlignment(view_->host_->GridField(index.column())));
        return edit;
    }

private:
    DataGridView* view_;
};

// A header of fixed thickness: the view asks its size hint at every layout (a new result, a new
// current row), which Qt works out by measuring every section's text, only to clamp it to the
// fixed thickness.
class FixedHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override
    {
        // Equal limits are what setFixedHeight leaves behind. The other dimension is the sum of
        // the section sizes.
        if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
            return {length(), minimumHeight()};
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
            return {minimumWidth(), length()};
        return QHeaderView::sizeHint();
    }
};

// The indicator column: a triangle at the current record, as the platform's grids show it.
class DataGridView::Indicator : public FixedHeader {
public:
    explicit Indicator(DataGridView* view) : FixedHeader(Qt::Vertical, view), view_(view)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        // In a QTableView the vertical header's sections set the row heights, so this is also the
        // height of the grid's rows.
        setDefaultSectionSize(kRowHeight);
        setMinimumSectionSize(kRowHeight);
        setFixedWidth(12);
        setSectionsClickable(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The test for a negative record is needed by itself: a heading gives -1, and so does
        // CurrentRow when there is no record, and the two would match.
        if (view_->recordAt(logicalIndex) < 0 || view_->recordAt(logicalIndex) != view_->CurrentRow())
            return;
        const db::TDataSet* ds = view_->DataSet();
        painter->setPen(Qt::black);
        painter->setBrush(Qt::black);
        const QPoint c = rect.center();
        if (ds && ds->State() == db::dsInsert) {
            painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
        } else if (ds && ds->State() == db::dsEdit) {
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        } else {
            // Points to the right: around a centre of (6, 9) the corners are (4, 5), (8, 9) and
            // (4, 13).
            const QPoint tri[3] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
            painter->drawPolygon(tri, 3);
        }
    }

private:
    DataGridView* view_;
};

// ---- the view ---------------------------------------------------------------------------------

// Defined before the view's constructor, which (with clang) needs the vector's element whole.
struct DataGridView::Group {
    int level = 0;
    QString path;                        // the values of this group and its parents
    QString text;
    // Record numbers in ascending order; a parent group lists the records of all its subgroups
    // too.
    std::vector<int> records;
    // Indexes into groups_, empty at the deepest level.
    std::vector<int> children;           // subgroups, in order
};

DataGridView::DataGridView(DataGridHost* host)
    : host_(host), model_(new Model(this)), link_(std::make_unique<Link>(this)),
      delegate_(new Delegate(this)), indicator_(new Indicator(this)), selected_(this)
{
    setModel(model_);
    setItemDelegate(delegate_);
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
    setVerticalHeader(indicator_);
    // Qt's own selection is switched off; cellState decides which cells look selected, from the
    // current record and the marked rows.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAutoScroll(true);
    // Beyond the last column and below the last row the grid shows its own colour, headers too.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    indicator_->viewport()->setBackgroundRole(QPalette::Base);
    QHeaderView* titles = horizontalHeader();
    titles->viewport()->setBackgroundRole(QPalette::Base);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMinimumSectionSize(8);
    titles->setFixedHeight(kRowHeight + 2);
    // A title click is the window's (sorting); it does not move the current column.
    disconnect(titles, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(titles, &QHeaderView::sectionEntered, this, nullptr);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) { host_->GridTitleClick(section); });
    connect(titles, &QHeaderView::sectionMoved, this, [this] { host_->GridColumnMoved(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { host_->GridDblClick(); });
}

DataGridView::~DataGridView()
{
    // The link calls back into the view, so it is let go before the rest of the view is taken
    // down.
    link_.reset();
}

db::TDataSource* DataGridView::DataSource() const
{
    return link_->DataSource();
}

void DataGridView::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
}

db::TDataSet* DataGridView::DataSet() const
{
    // Gives null for a closed dataset too, so callers need a single test for "nothing to show".
    return link_->Active() ? link_->DataSet() : nullptr;
}

int DataGridView::CurrentRow() const
{
    const db::TDataSet* ds = DataSet();
    // RecNo counts from 1 and rows from 0, so RecNo 5 is row 4. Closed and empty datasets give -1.
    return ds && !ds->IsEmpty() ? ds->RecNo() - 1 : -1;
}

void DataGridView::ColumnsChanged()
{
    reload();
}

int DataGridView::fetchBatch() const
{
    // What the view shows and a quarter more, so that the arrow keys find their next rows read (and
    // the view, its last row shown whole, asks for no more at once); the rows nobody looks at, each
    // with the columns the server computes, are read as the user scrolls to them. A view not laid
    // out yet counts its default height.
    const int shown = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
    // A viewport of 360 pixels with rows of 18 shows 20 and fetches 25; one without height still
    // fetches 1 + 2 = 3.
    return shown + std::max(2, shown / 4);
}

void DataGridView::reload()
{
    // Tops the rows up to one batch before the model counts them: with 10 loaded and a batch of 25
    // it asks for 15 more.
    if (db::TDataSet* ds = DataSet(); ds && ds->LoadedRowCount() < fetchBatch())
        ds->FetchMore(fetchBatch() - ds->LoadedRowCount());
    model_->resetAll();
    // Spans belong to row numbers, and the headings may now stand elsewhere, so they are laid out
    // anew. Without groups or filters display_ is empty and no span is set.
    clearSpans();
    for (int r = 0; r < int(display_.size()); ++r)
        if (!display_[std::size_t(r)].IsData && host_->GridColumnCount() > 1)
            setSpan(r, 0, 1, host_->GridColumnCount());
    // Visibility and widths are taken from the host again at each reload, after the reset has
    // settled the number of columns.
    for (int c = 0; c < host_->GridColumnCount(); ++c) {
        setColumnHidden(c, !host_->GridColumnVisible(c));
        horizontalHeader()->resizeSection(c, host_->GridColumnWidth(c));
    }
    if (currentColumn_ >= host_->GridColumnCount())
        currentColumn_ = 0;
    selected_.Refresh();
    // The model reset has cleared Qt's current cell; this puts it back on the dataset's record.
    followDataSet();
}

void DataGridView::rowsLoaded()
{
    model_->loaded();
}

// ---- grouping and the filter row ----------------------------------------------------------------

QVariant DataGridHost::GridCellValue(int row, int column) const
{
    const db::TField* f = GridField(column);
    const db::TDataSet* ds = f ? f->DataSet() : nullptr;
    // Without a field or dataset the value is an invalid QVariant, which valueLess sorts as null.
    return ds ? ds->RowValue(row, f) : QVariant();
}

bool DataGridView::mapped() const
{
    if (!host_->GridGroupColumns().empty())
        return true;
    // An empty filter text counts as no filter, so clearing the last one returns the view to plain
    // rows.
    return std::any_of(filters_.begin(), filters_.end(), [](const QString& f) { return !f.isEmpty(); });
}

int DataGridView::recordAt(int displayRow) const
{
    // Plain rows are their own record numbers and are not checked against a range. With a map, -1
    // stands for a heading as well as for a row outside it.
    if (!mapped())
        return displayRow;
    if (displayRow < 0 || displayRow >= int(display_.size()))
        return -1;
    return display_[std::size_t(displayRow)].RecordIndex;
}

int DataGridView::displayOf(int record) const
{
    if (!mapped() || record < 0)
        return record;
    // Gives -1 for a record that is filtered out, lies in a closed group or was loaded after the
    // map was built.
    return record < int(recordDisplay_.size()) ? recordDisplay_[std::size_t(record)] : -1;
}

bool DataGridView::passesFilter(int record) const
{
    const db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    for (std::size_t c = 0; c < filters_.size(); ++c) {
        if (filters_[c].isEmpty())
            continue;
        const db::TField* f = host_->GridField(int(c));
        // Filters look at the text as displayed, not at the stored value. A record must contain
        // each column's filter text, in any case of letters.
        const QString text = f && ds ? ds->RowDisplayText(record, f) : host_->GridCellValue(record, int(c)).toString();
        if (!text.contains(filters_[c], Qt::CaseInsensitive))
            return false;
    }
    return true;
}

std::vector<int> DataGridView::FilteredRecords()
{
    std::vector<int> out;
    db::TDataSet* ds = DataSet();
    if (!ds)
        return out;
    // The test runs here and not in the dataset's query, so the whole result must be loaded first.
    ds->FetchAll();
    for (int r = 0; r < ds->LoadedRowCount(); ++r)
        if (passesFilter(r))
            out.push_back(r);
    return out;
}

namespace {
// Group values in order: nulls first, numbers and dates by value, texts as texts.
bool valueLess(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    // Two nulls are equal, as neither comes before the other, and so fall into one group.
    if (an || bn)
        return an && !bn;
    bool ok1 = false, ok2 = false;
    // Texts are not read as numbers, so the text "10" comes before "9". If either side is no
    // number, both are compared as text.
    const double x = a.typeId() == QMetaType::QString ? 0 : a.toDouble(&ok1);
    const double y = b.typeId() == QMetaType::QString ? 0 : b.toDouble(&ok2);
    if (ok1 && ok2)
        return x < y;
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}
} // namespace

void DataGridView::buildMap()
{
    display_.clear();
    groups_.clear();
    recordDisplay_.clear();
    db::TDataSet* ds = DataSet();
    if (!ds || !mapped())
        return;
    const std::vector<int> records = FilteredRecords();
    // Sized after FilteredRecords, which loads the remaining rows. Each record starts as not shown
    // and gets its row when it is placed in display_.
    recordDisplay_.assign(std::size_t(ds->LoadedRowCount()), -1);
    const std::vector<int> by = host_->GridGroupColumns();
    std::vector<int> top;
    // Groups level by level: each level splits its parent's records by the column's value, in
    // value order; the records keep the dataset's order inside a group.
    std::function<void(const std::vector<int>&, std::size_t, const QString&, std::vector<int>&)> split =
        [&](const std::vector<int>& rows, std::size_t level, const QString& path, std::vector<int>& out) {
            const int column = by[level];
            std::vector<int> sorted = rows;
            // Sorts record numbers by value, leaving equal values in the order they came: records
            // 0, 1, 2 with values 3, 1, 3 become 1, 0, 2.
            std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
                return valueLess(host_->GridCellValue(a, column), host_->GridCellValue(b, column));
            });
            const db::TField* f = host_->GridField(column);
            for (std::size_t i = 0; i < sorted.size();) {
                const QVariant v = host_->GridCellValue(sorted[i], column);
                std::size_t j = i;
                std::vector<int> members;
                // Collects the run of values of which neither is less than the other, the same
                // rule as the sort. In that example the groups are {1} and {0, 2}; texts differing
                // only in case share a group.
                while (j < sorted.size() && !valueLess(v, host_->GridCellValue(sorted[j], column))
                       && !valueLess(host_->GridCellValue(sorted[j], column), v))
                    members.push_back(sorted[j++]);
                std::sort(members.begin(), members.end());
                // The heading shows the value as its lowest record displays it.
                const QString shown = f ? ds->RowDisplayText(members.front(), f) : v.toString();
                Group g;
                g.level = int(level);
                // The path names a group across rebuilds, when its index may change, and expanded_
                // is kept by it. The parent's path in front keeps equal values under different
                // parents apart.
                g.path = path + QChar(0x1f) + shown;
                g.text = host_->GridTitle(column) + QStringLiteral(" : ") + shown;
                const QString summary = host_->GridGroupSummary(members);
                if (!summary.isEmpty())
                    g.text += QStringLiteral("  ") + summary;
                g.records = members;
                // Kept as an index because the recursion below adds to groups_, and a reference
                // could be left dangling.
                const int index = int(groups_.size());
                groups_.push_back(g);
                out.push_back(index);
                if (level + 1 < by.size()) {
                    std::vector<int> children;
                    // A copy: the groups the level below adds may move groups_ in memory.
                    const QString parent = groups_[std::size_t(index)].path;
                    split(members, level + 1, parent, children);
                    groups_[std::size_t(index)].children = children;
                }
                i = j;
            }
        };
    // Filters without groups: each passing record gets one row. If records 2 and 5 pass, they
    // become rows 0 and 1, and recordDisplay_ maps them back.
    if (by.empty()) {
        for (int r : records) {
            recordDisplay_[std::size_t(r)] = int(display_.size());
            TGridDisplayRow row;
            row.RecordIndex = r;
            display_.push_back(row);
        }
        return;
    }
    split(records, 0, QString(), top);
    for (int g : top)
        appendGroup(g);
}

void DataGridView::appendGroup(int index)
{
    const Group& g = groups_[std::size_t(index)];
    TGridDisplayRow heading;
    heading.IsData = false;
    heading.Level = g.level;
    heading.Expanded = expanded_.contains(g.path);
    heading.Text = g.text;
    heading.Records = g.records;
    display_.push_back(heading);
    // Records of a closed group get no row and keep -1 in recordDisplay_, so followDataSet finds
    // no cell for a current record among them.
    if (!heading.Expanded)
        return;
    // A group with subgroups leaves the records to them; listing its own as well would show each
    // record twice.
    if (!g.children.empty()) {
        for (int child : g.children)
            appendGroup(child);
        return;
    }
    for (int r : g.records) {
        // The row number is the size before the push, so it has to be taken first.
        recordDisplay_[std::size_t(r)] = int(display_.size());
        TGridDisplayRow row;
        row.RecordIndex = r;
        row.Level = g.level + 1;
        display_.push_back(row);
    }
}

int DataGridView::DisplayRowCount()
{
    if (!mapped()) {
        if (db::TDataSet* ds = DataSet()) {
            // Loads everything, so that the count is that of the whole result and not of the rows
            // scrolled to so far.
            ds->FetchAll();
            rowsLoaded();
            return ds->LoadedRowCount();
        }
        return 0;
    }
    return int(display_.size());
}

TGridDisplayRow DataGridView::DisplayRow(int index)
{
    if (!mapped()) {
        TGridDisplayRow row;
        row.RecordIndex = index;
        return row;
    }
    // Throws std::out_of_range for a bad index; plain rows above are returned without a check.
    return display_.at(std::size_t(index));
}

void DataGridView::ExpandAll()
{
    // groups_ holds the subgroups of closed groups as well, so one pass opens all levels.
    for (const Group& g : groups_)
        expanded_.insert(g.path);
    reload();
}

void DataGridView::CollapseAll()
{
    expanded_.clear();
    reload();
}

void DataGridView::SetExpanded(int displayRow, bool expanded)
{
    if (displayRow < 0 || displayRow >= int(display_.size()) || display_[std::size_t(displayRow)].IsData)
        return;
    // The group of that heading: the n-th heading in display order is found again by its path.
    int seen = 0;
    QString path;
    // Walks the groups in the order appendGroup lays them out, counting display rows, records
    // included. With the first group open on 3 records, its rows are 0 to 3, so seen is 4 when the
    // next heading is reached.
    std::function<bool(int)> find = [&](int g) {
        if (seen++ == displayRow) {
            path = groups_[std::size_t(g)].path;
            return true;
        }
        // A closed group takes up its heading row alone, so nothing below it is counted.
        if (!expanded_.contains(groups_[std::size_t(g)].path))
            return false;
        if (groups_[std::size_t(g)].children.empty()) {
            seen += int(groups_[std::size_t(g)].records.size());
            return false;
        }
        for (int c : groups_[std::size_t(g)].children)
            if (find(c))
                return true;
        return false;
    };
    // groups_ mixes the levels; subgroups are reached through their parents and would be counted
    // twice if started from here.
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].level == 0 && find(int(g)))
            break;
    if (path.isEmpty())
        return;
    if (expanded)
        expanded_.insert(path);
    else
        expanded_.remove(path);
    reload();
    // Only rows below the heading have changed, so its row number still holds. The reload moved
    // the current cell to the dataset's record; it goes back to the heading so that the keys go on
    // working there.
    const QModelIndex heading = model_->index(displayRow, 0);
    following_ = true;
    setCurrentIndex(heading);
    following_ = false;
}

void DataGridView::SetColumnFilter(int column, const QString& text)
{
    if (column < 0)
        return;
    // Grows on demand: a first filter on column 3 makes four entries, the other three empty and so
    // without effect.
    if (int(filters_.size()) <= column)
        filters_.resize(std::size_t(column) + 1);
    filters_[std::size_t(column)] = text;
    reload();
}

QString DataGridView::ColumnFilter(int column) const
{
    return column >= 0 && column < int(filters_.size()) ? filters_[std::size_t(column)] : QString();
}

void DataGridView::paintGroupRow(QPainter& painter, const QRect& rect, const TGridDisplayRow& row) const
{
    painter.fillRect(rect, QColor(0xe8, 0xe8, 0xe8));
    // Each level moves 16 pixels in: at level 1 the box starts at 20 and the text at 36.
    const int indent = 4 + row.Level * 16;
    const QRect box(rect.left() + indent, rect.center().y() - 4, 9, 9);
    painter.setPen(Qt::darkGray);
    painter.drawRect(box);
    painter.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    // The horizontal stroke is always drawn, so an open group shows a minus; this stroke makes it
    // a plus for a closed one.
    if (!row.Expanded)
        painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(rect.adjusted(indent + 16, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     row.Text);
}

void DataGridView::followDataSet()
{
    const int row = displayOf(CurrentRow());
    // Tells currentChanged that the dataset is leading, so that the new cell does not send a move
    // back to it.
    following_ = true;
    // The record may be hidden by a filter or closed group, or there may be none; then no cell is
    // current.
    if (row < 0 || row >= model_->rowCount()) {
        setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex index = model_->index(row, std::max(0, currentColumn_));
        setCurrentIndex(index);
        scrollTo(index);
    }
    following_ = false;
}

void DataGridView::SetCurrentColumn(int column)
{
    if (column < 0 || column >= host_->GridColumnCount())
        return;
    currentColumn_ = column;
    followDataSet();
    Repaint();
}

void DataGridView::SetEditable(bool editable)
{
    // Editing needs both parts: the model's flag makes cells editable, and the triggers let a key
    // open the editor.
    model_->editable_ = editable;
    setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void DataGridView::SetShowTitles(bool show)
{
    horizontalHeader()->setVisible(show);
}

void DataGridView::SetShowIndicator(bool show)
{
    indicator_->setVisible(show);
}

void DataGridView::Repaint()
{
    viewport()->update();
    indicator_->viewport()->update();
}

bool DataGridView::MoveToRow(int row)
{
    db::TDataSet* ds = DataSet();
    if (!ds || row < 0)
        return false;
    if (row == CurrentRow())
        return true;
    const bool ok = Dispatch([&] { ds->SetRecNo(row + 1); });
    // The move may be refused or end on another record. The view's cell has already moved by then,
    // so it is brought back to where the dataset really is.
    if (CurrentRow() != row) {
        followDataSet();
        return false;
    }
    return ok;
}

TGridDrawState DataGridView::cellState(int row, int column) const
{
    TGridDrawState state = 0;
    const bool focused = host_->GridFocused();
    if (row == CurrentRow()) {
        if (column == currentColumn_ && focused)
            state |= gdFocused;
        // With row select the whole current row is marked, else only the current cell. Without the
        // focus the mark shows only if the host asks for it.
        if ((host_->GridRowSelect() || column == currentColumn_)
            && (focused || host_->GridAlwaysShowSelection()))
            state |= gdSelected;
    }
    // Marked rows look selected with or without the focus. The count is tested first so that a
    // grid without marks looks up no bookmark for each cell.
    if (host_->GridMultiSelect() && selected_.Count() > 0)
        if (const db::TDataSet* ds = DataSet(); ds && selected_.Find(ds->RowBookmark(row)))
            state |= gdSelected;
    return state;
}

void DataGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid())
        return;
    const bool otherColumn = current.column() != currentColumn_;
    // Set before the row moves, because followDataSet, run during the move, places the cell in
    // currentColumn_.
    if (otherColumn)
        currentColumn_ = current.column();
    const int record = recordAt(current.row());
    if (record >= 0 && record != CurrentRow())
        MoveToRow(record);
    // Reaching the last known row fetches the next batch, so that there is a row to go on to.
    if (current.row() >= model_->rowCount() - 1 && model_->canFetchMore({}))
        model_->fetchMore({});
    // Reported after the row move, so that the host's handler already reads the new record.
    if (otherColumn)
        Dispatch([&] { host_->GridColumnEntered(); });
    Repaint();
}

void DataGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && recordAt(pressed.row()) < 0) {
        // A group row opens or closes where it is clicked.
        const TGridDisplayRow& g = display_[std::size_t(pressed.row())];
        // The new state is worked out from g before the call; the reload inside rebuilds display_
        // and ends the reference.
        SetExpanded(pressed.row(), !g.Expanded);
        return;
    }
    QTableView::mousePressEvent(event);
    // Looked up again because the press may have moved the record and reloaded the rows, which
    // makes the first index stale.
    const QModelIndex index = indexAt(event->position().toPoint());
    // The host hears of the press only if the clicked record really became the current one.
    if (index.isValid() && recordAt(index.row()) == CurrentRow() && CurrentRow() >= 0) {
        const QRect cell = visualRect(index);
        bool used = false;
        // The host gets the position relative to the cell's corner. If it uses the press, the
        // marks below are left alone.
        Dispatch([&] { used = host_->GridCellPressed(CurrentRow(), index.column(), cell,
                                                     event->position().toPoint() - cell.topLeft()); });
        if (used) {
            Repaint();
            return;
        }
    }
    if (!host_->GridMultiSelect() || !index.isValid() || CurrentRow() != recordAt(index.row()))
        return;
    const db::TDataSet* ds = DataSet();
    const int row = recordAt(index.row());
    // As on the desktop: a plain click marks the clicked row alone, Ctrl toggles it, Shift marks
    // the rows from the last clicked one.
    if (event->modifiers() & Qt::ControlModifier) {
        selected_.SetCurrentRowSelected(!selected_.CurrentRowSelected());
    } else if ((event->modifiers() & Qt::ShiftModifier) && anchorRow_ >= 0) {
        // Works in either direction and adds to the marks already there: from row 5, Shift on row
        // 2 marks 2 to 5. The early return keeps the anchor, so a following Shift on 8 marks 5 to
        // 8.
        for (int r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r)
            selected_.Toggle(ds->RowBookmark(r), true);
        return;
    } else {
        selected_.Clear();
        selected_.SetCurrentRowSelected(true);
    }
    anchorRow_ = row;
}

void DataGridView::keyPressEvent(QKeyEvent* event)
{
    KeyHandlingScope handling;   // a move posts, and post handlers may let the window catch up
    db::TDataSet* ds = DataSet();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QModelIndex here = currentIndex();
    if (here.isValid() && recordAt(here.row()) < 0) {
        const int key = event->key();
        // On a heading, Right and plus open the group, Left and minus close it; other keys go on
        // to the handling below.
        if (key == Qt::Key_Right || key == Qt::Key_Plus || key == Qt::Key_Left || key == Qt::Key_Minus) {
            SetExpanded(here.row(), key == Qt::Key_Right || key == Qt::Key_Plus);
            return;
        }
    } else if (ds && CurrentRow() >= 0) {
        bool used = false;
        Dispatch([&] { used = host_->GridCellKey(CurrentRow(), currentColumn_, event->key(), event->modifiers()); });
        if (used) {
            Repaint();
            return;
        }
    }
    if (ds && ctrl && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        // Asks the dataset and not the table, which may know only the rows loaded so far.
        Dispatch([&] { event->key() == Qt::Key_Home ? ds->First() : ds->Last(); });
        return;
    }
    const bool extend = ds && host_->GridMultiSelect() && (event->modifiers() & Qt::ShiftModifier)
                        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down);
    // The row being left is marked here and the one reached after the move, so Shift+Down from row
    // 4 marks rows 4 and 5.
    if (extend)
        selected_.SetCurrentRowSelected(true);
    // Fetched before Qt handles the key; otherwise Down on the last known row would find no row to
    // go to.
    if (ds && event->key() == Qt::Key_Down && !mapped() && CurrentRow() >= model_->rowCount() - 1
        && model_->canFetchMore({}))
        model_->fetchMore({});
    QTableView::keyPressEvent(event);
    if (extend)
        selected_.SetCurrentRowSelected(true);
}

void DataGridView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // cellState depends on the focus, so the selected cells look different now.
    Repaint();
}

void DataGridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    Repaint();
}

} // namespace ui
