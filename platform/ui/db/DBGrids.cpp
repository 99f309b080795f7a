/*
 * Keeps the grid's columns and options and leaves the showing to a DataGridView, which calls back
 * through the Grid... methods for titles, widths, alignments and cell painting. When the dataset
 * opens or closes, the view's link calls GridFieldsChanged, default columns are built anew from
 * the fields, and the view reloads. A changed field name, title, width or visibility goes through
 * LayoutChanged and reloads the view; a column's colour or font only repaints it. Painting a cell
 * primes the shared canvas_, which the default drawing and the OnDrawColumnCell handler both draw
 * with.
 */
#include "platform/ui/db/DBGrids.h"

#include <QHeaderView>
#include <QPainter>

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

TAlignment fromQt(Qt::Alignment a)
{
    // Qt alignments combine horizontal and vertical bits, so the bits are tested, not the whole
    // value: AlignRight | AlignVCenter gives taRightJustify.
    if (a & Qt::AlignRight)
        return taRightJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

} // namespace

// ---- TColumnTitle, TColumn --------------------------------------------------------------------

QString TColumnTitle::Caption() const
{
    // The flag, not the text, tells whether a caption was set, so a caption set to empty stays
    // empty.
    if (captionSet_)
        return caption_;
    const db::TField* f = column_->Field();
    return f ? f->DisplayName() : column_->FieldName();
}

void TColumnTitle::SetCaption(const QString& caption)
{
    caption_ = caption;
    captionSet_ = true;
    column_->changed();
}

void TColumnTitle::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    column_->changed();
}

TColumn::TColumn(TDBGrid* grid) : grid_(grid), title_(this)
{
    // No reload is needed here: widths are measured with the header's font, not with this one.
    font_.OnChange = [this] { grid_->view()->Repaint(); };
}

int TColumn::Index() const
{
    return grid_->Columns()->IndexOf(this);
}

void TColumn::SetFieldName(const QString& name)
{
    fieldName_ = name;
    changed();
}

db::TField* TColumn::Field() const
{
    const db::TDataSet* ds = grid_->DataSet();
    // Looked up by name at each call and not kept, so a column holds no field pointer across a
    // close and reopen.
    return ds && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

TAlignment TColumn::Alignment() const
{
    return alignment_ >= 0 ? TAlignment(alignment_) : fromQt(DefaultFieldAlignment(Field()));
}

void TColumn::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    changed();
}

int TColumn::Width() const
{
    // A width of 0 is kept as it is; only other widths are raised to fit the title.
    if (width_ == 0)
        return 0;
    const QFont font = grid_->view()->horizontalHeader()->font();
    const int title = TitleWidth(title_.Caption(), font);
    // Negative means unset. A set width gives way to the title: with a title of 60 pixels, 50
    // becomes 68, while 100 stays 100.
    if (width_ < 0)
        return DefaultColumnWidth(Field(), title, QFontMetrics(font));
    // Widths chosen for a narrower font than ours still show the whole title.
    return std::max(width_, title + 8);
}

void TColumn::SetWidth(int width)
{
    width_ = width;
    changed();
}

void TColumn::SetVisible(bool visible)
{
    visible_ = visible;
    changed();
}

void TColumn::SetColor(TColor color)
{
    color_ = color;
    grid_->view()->Repaint();
}

void TColumn::changed()
{
    grid_->LayoutChanged();
}

// ---- TDBGridColumns ---------------------------------------------------------------------------

TColumn* TDBGridColumns::Add()
{
    // The first declared column throws away the ones built from the fields, so TColumn pointers
    // taken from a default grid end here.
    if (state_ == csDefault) {
        items_.clear();
        state_ = csCustomized;
    }
    // Columns are held by pointer, so the one returned stays valid while the list grows.
    items_.push_back(std::make_unique<TColumn>(grid_));
    grid_->LayoutChanged();
    return items_.back().get();
}

void TDBGridColumns::Clear()
{
    // The state is kept: a customized grid stays without columns, while a default one is filled
    // again at the next GridFieldsChanged.
    items_.clear();
    grid_->LayoutChanged();
}

void TDBGridColumns::SetState(TDBGridColumnsState state)
{
    state_ = state;
    // Going to csCustomized keeps the present columns, and a later Add appends to them.
    if (state_ == csDefault)
        rebuildDefault();
    grid_->LayoutChanged();
}

int TDBGridColumns::IndexOf(const TColumn* column) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)].get() == column)
            return i;
    return -1;
}

void TDBGridColumns::rebuildDefault()
{
    // Cleared before the dataset is looked at, so a default grid has no columns while the dataset
    // is closed.
    items_.clear();
    const db::TDataSet* ds = grid_->DataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (const db::TField* f = ds->Fields(i); f->Visible) {
            auto column = std::make_unique<TColumn>(grid_);
            // Set directly, since SetFieldName would reload the view once per field; the callers
            // reload once when the list is complete.
            column->fieldName_ = f->FieldName();
            items_.push_back(std::move(column));
        }
}

// ---- TDBGrid ----------------------------------------------------------------------------------

TDBGrid::TDBGrid(TComponent* owner) : TCustomGrid(owner), columns_(this)
{
    view_ = new DataGridView(this);
    InitWidget(view_);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    QObject::connect(view_, &QAbstractItemView::clicked, view_, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() < columns_.Count())
            Fire([this, index] { if (OnCellClick) OnCellClick(columns_.Items(index.column())); });
    });
    // Pushes the default options into the view, which starts with settings of its own.
    SetOptions(options_);
}

TDBGrid::~TDBGrid()
{
    // The view goes with the control; it must stop calling back first.
    view_->SetDataSource(nullptr);
}

db::TDataSource* TDBGrid::DataSource() const
{
    return view_->DataSource();
}

void TDBGrid::SetDataSource(db::TDataSource* source)
{
    view_->SetDataSource(source);
}

db::TDataSet* TDBGrid::DataSet() const
{
    return view_->DataSet();
}

void TDBGrid::ApplyColor()
{
    TCustomGrid::ApplyColor();
    if (!view_)
        return;
    // Cells, titles and indicator each have a viewport with its own palette, so the colour is
    // given to all three.
    for (QWidget* w : {view_->viewport(), view_->horizontalHeader()->viewport(), view_->verticalHeader()->viewport()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, ColorToQColor(Color()));
        w->setPalette(p);
    }
}

QWidget* TDBGrid::FocusWidget() const
{
    return view_;
}

int TDBGrid::FieldCount() const
{
    int n = 0;
    for (int i = 0; i < columns_.Count(); ++i)
        n += columns_.Items(i)->Visible() ? 1 : 0;
    return n;
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    options_ = options;
    view_->SetShowTitles(options & dgTitles);
    view_->SetShowIndicator(options & dgIndicator);
    // Qt has one switch for both directions, so either line option turns on the whole grid.
    view_->setShowGrid(options & (dgColLines | dgRowLines));
    view_->horizontalHeader()->setSectionResizeMode((options & dgColumnResize) ? QHeaderView::Interactive
                                                                                : QHeaderView::Fixed);
    view_->SetEditable((options & dgEditing) && !readOnly_);
    if (!(options & dgMultiSelect))
        view_->SelectedRows().Clear();
    view_->Repaint();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // Whether the view is editable depends on the options and on readOnly_ together, so the
    // options are applied again.
    SetOptions(options_);
}

int TDBGrid::SelectedIndex() const
{
    return view_->CurrentColumn();
}

void TDBGrid::SetSelectedIndex(int index)
{
    if (index == SelectedIndex())
        return;
    // The view moves its cell with following_ set and so does not report the column through
    // GridColumnEntered; the event is fired from here.
    view_->SetCurrentColumn(index);
    Fire([this] { if (OnColEnter) OnColEnter(this); });
}

void TDBGrid::GridColumnEntered()
{
    if (OnColEnter)
        OnColEnter(this);
}

TColumn* TDBGrid::SelectedField() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < columns_.Count() ? columns_.Items(i) : nullptr;
}

TBookmarkList& TDBGrid::SelectedRows()
{
    return view_->SelectedRows();
}

void TDBGrid::LayoutChanged()
{
    view_->ColumnsChanged();
}

TEnterKeyUse TDBGrid::EnterKeyUse()
{
    const int count = columns_.Count();
    // Also keeps the modulo below from dividing by zero.
    if (count == 0)
        return TEnterKeyUse::Handled;
    int next = SelectedIndex();
    // Skips hidden columns and wraps: with columns 0 to 2 and 1 hidden, 0 goes to 2 and 2 to 0.
    // The bound ends the search when all are hidden.
    for (int step = 0; step < count; ++step) {
        next = (next + 1) % count;
        if (columns_.Items(next)->Visible())
            break;
    }
    SetSelectedIndex(next);
    return TEnterKeyUse::Handled;
}

db::TField* TDBGrid::GridField(int column) const
{
    return columns_.Items(column)->Field();
}

bool TDBGrid::GridColumnVisible(int column) const
{
    return columns_.Items(column)->Visible();
}

QString TDBGrid::GridTitle(int column) const
{
    return columns_.Items(column)->Title()->Caption();
}

Qt::Alignment TDBGrid::GridTitleAlignment(int column) const
{
    return toQt(columns_.Items(column)->Title()->Alignment());
}

int TDBGrid::GridColumnWidth(int column) const
{
    return columns_.Items(column)->Width();
}

bool TDBGrid::GridColumnEditable(int column) const
{
    const TColumn* c = columns_.Items(column);
    const db::TField* f = c->Field();
    // A browsing dataset counts as editable only with AutoEdit, since typing must then be able to
    // start the edit by itself.
    return !readOnly_ && (options_ & dgEditing) && !(options_ & dgRowSelect) && !c->ReadOnly() && f
           && !f->ReadOnly && f->FieldKind() == db::fkData && DataSource()
           && (DataSource()->AutoEdit || DataSource()->State() != db::dsBrowse);
}

QStringList TDBGrid::GridPickList(int column) const
{
    const core::TStringList* lista = columns_.Items(column)->PickList();
    QStringList valores;
    for (int i = 0; i < lista->Count(); ++i)
        valores << lista->Strings(i);
    return valores;
}

bool TDBGrid::GridFocused() const
{
    return Focused() || view_->hasFocus();
}

void TDBGrid::GridPaintCell(QPainter& painter, const QRect& rect, int row, int column, TGridDrawState state)
{
    db::TDataSet* ds = DataSet();
    TColumn* c = columns_.Items(column);
    if (!ds)
        return;
    canvas_.Begin(&painter, view_->font());
    const bool selected = state & gdSelected;
    // Brush and font are set before any drawing, so a handler finds the cell's colours on the
    // canvas. The selection colours win over the column's.
    canvas_.Brush()->SetColor(selected ? clHighlight : c->Color());
    canvas_.Font()->Assign(*c->Font());
    canvas_.Font()->SetColor(selected ? clHighlightText : c->Font()->Color());
    // While a row is drawn its values are what the fields read, so a handler can test the row.
    ds->ReadRow(row, [&] {
        // Drawn first, so that a handler paints over the default cell, or changes the canvas
        // colours and calls DefaultDrawColumnCell again.
        if (DefaultDrawing)
            DefaultDrawColumnCell(rect, column, c, state);
        if (OnDrawColumnCell && !EventsBlocked())
            Dispatch([&] { OnDrawColumnCell(this, rect, column, c, state); });
    });
    // Comes after the handler so that the focus frame stays on top. A one pixel pen draws one
    // pixel beyond the rectangle's size, hence the -1.
    if ((state & gdFocused) && !(options_ & dgRowSelect)) {
        QPen pen(ColorToQColor(clHighlightText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    canvas_.End();
}

void TDBGrid::DefaultDrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)
{
    QPainter* painter = canvas_.Painter();
    if (!painter || !Column)
        return;
    const db::TField* f = Column->Field();
    // Reads the field, so the text is that of the drawn row only while ReadRow is running. Without
    // a field only the background is filled.
    const QString text = f ? f->DisplayText() : QString();
    painter->save();
    painter->setClipRect(Rect);
    painter->fillRect(Rect, ColorToQColor(canvas_.Brush()->Color()));
    painter->setFont(canvas_.Font()->toQFont(view_->font()));
    painter->setPen(ColorToQColor(canvas_.Font()->Color()));
    painter->drawText(Rect.adjusted(2, 0, -2, 0), int(toQt(Column->Alignment())) | Qt::TextSingleLine, text);
    painter->restore();
}

void TDBGrid::GridFieldsChanged()
{
    // Declared columns outlive a close and reopen; only the built ones are replaced.
    if (columns_.State() == csDefault)
        columns_.rebuildDefault();
}

void TDBGrid::GridTitleClick(int column)
{
    if (column < columns_.Count())
        Fire([this, column] { if (OnTitleClick) OnTitleClick(columns_.Items(column)); });
}

void TDBGrid::GridDblClick()
{
    Fire([this] { if (OnDblClick) OnDblClick(this); });
}

} // namespace ui
