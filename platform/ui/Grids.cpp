/*
 * Puts a string grid on top of a QTableWidget. Texts, counts, column widths and the current cell
 * are read back from the table, while the fixed counts, options and default row height live in
 * fields. Changes to the cell counts, the fixed area or the options end in restyle(), which
 * derives the look and flags of each cell from those fields.
 */
#include "platform/ui/Grids.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ui {

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner)
{
    auto* t = new QTableWidget(5, 5);
    t->setFocusPolicy(Qt::StrongFocus);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Has to precede the setters below, since they reach the table through Widget().
    InitWidget(t);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    SetDefaultRowHeight(18);
    // The four row and column arguments are ignored; a handler reads Row() and Col() from the grid
    // instead.
    QObject::connect(t, &QTableWidget::currentCellChanged, [this](int, int, int, int) {
        Fire([this] { if (OnSelectCell) OnSelectCell(this); });
    });
    restyle();
}

QTableWidget* TStringGrid::table() const
{
    // The cast is unchecked and relies on the constructor having installed a QTableWidget.
    return static_cast<QTableWidget*>(Widget());
}

QString TStringGrid::Cells(int col, int row) const
{
    // Qt takes the row first, the reverse of this method's parameters.
    QTableWidgetItem* item = table()->item(row, col);
    return item ? item->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    QTableWidgetItem* item = table()->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        table()->setItem(row, col, item);
        // Gives the new item, now owned by the table, its background and flags before the text
        // goes in.
        restyle();
    }
    item->setText(text);
}

int TStringGrid::ColCount() const { return table()->columnCount(); }
void TStringGrid::SetColCount(int count) { table()->setColumnCount(count); restyle(); }
int TStringGrid::RowCount() const { return table()->rowCount(); }

void TStringGrid::SetRowCount(int count)
{
    table()->setRowCount(count);
    // Covers old rows as well as new ones, so a height set on a single row is lost when the count
    // is set.
    for (int r = 0; r < count; ++r)
        table()->setRowHeight(r, defaultRowHeight_);
    restyle();
}

void TStringGrid::SetFixedRows(int rows) { fixedRows_ = rows; restyle(); }
void TStringGrid::SetFixedCols(int cols) { fixedCols_ = cols; restyle(); }
int TStringGrid::ColWidths(int col) const { return table()->columnWidth(col); }
void TStringGrid::SetColWidths(int col, int width) { table()->setColumnWidth(col, width); }

void TStringGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = height;
    // The header default serves rows added later; the loop sets those already present.
    table()->verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < RowCount(); ++r)
        table()->setRowHeight(r, height);
}

void TStringGrid::SetOptions(TGridOptions options)
{
    options_ = options;
    // AllEditTriggers opens a cell as soon as it becomes current, but the flags from restyle()
    // still keep fixed cells closed.
    table()->setEditTriggers(options & goEditing ? QAbstractItemView::AllEditTriggers
                                                 : QAbstractItemView::NoEditTriggers);
    table()->setSelectionBehavior(options & goRowSelect ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
    restyle();
}

int TStringGrid::Row() const { return table()->currentRow(); }
// Without a current cell Col() is -1, so the maximum picks the first column past the fixed ones:
// with one fixed column, SetRow(3) goes to column 1.
void TStringGrid::SetRow(int row) { table()->setCurrentCell(row, std::max(Col(), fixedCols_)); }
int TStringGrid::Col() const { return table()->currentColumn(); }
void TStringGrid::SetCol(int col) { table()->setCurrentCell(std::max(Row(), fixedRows_), col); }

void TStringGrid::restyle()
{
    // Fixed rows and columns look like titles and cannot be edited or selected.
    QTableWidget* t = table();
    const QColor face = ColorToQColor(clBtnFace);
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c) {
            QTableWidgetItem* item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            // With one fixed row and two fixed columns, row 0 column 5 and row 4 column 1 are
            // fixed, while row 1 column 2 is not.
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            // The empty brush restores the table's normal background on a cell that has stopped
            // being fixed.
            item->setBackground(fixed ? QBrush(face) : QBrush());
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (!fixed) {
                flags |= Qt::ItemIsSelectable;
                if (options_ & goEditing)
                    flags |= Qt::ItemIsEditable;
            }
            item->setFlags(flags);
        }
}

} // namespace ui
