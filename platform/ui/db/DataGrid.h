#pragma once
// The engine behind every data grid (TDBGrid and the cx grid views): a table view over a dataset
// whose model reads rows on demand (never a widget per row), keeps the grid's current row and the
// dataset's current record together, paints cells through its host so windows can colour rows,
// and keeps the multi-selection as bookmarks. Hosts describe their columns through DataGridHost.
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTableView>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/Graphics.h"

class QPainter;

namespace ui {

// The state of a cell being drawn: `State & gdSelected`, as handlers test `gdSelected in State`.
enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
private:
    TColor color_ = clWindow;
};

// What a drawing handler paints with: the brush fills, the font writes. Valid while a cell is
// being drawn.
class TCanvas {
public:
    TBrush* Brush() { return &brush_; }
    TFont* Font() { return &font_; }
    void FillRect(const QRect& rect);
    // Writes `text` at (x, y), the top left of the text, clipped to `rect`, over a filled rect.
    void TextRect(const QRect& rect, int x, int y, const QString& text);
    QPainter* Painter() const { return painter_; }
    void Begin(QPainter* painter, const QFont& baseFont);
    void End() { painter_ = nullptr; }
private:
    TBrush brush_;
    TFont font_;
    QFont base_;
    QPainter* painter_ = nullptr;
};

class DataGridView;

// The rows the user marked in a multi-select grid, as bookmarks.
class TBookmarkList {
public:
    explicit TBookmarkList(DataGridView* view) : view_(view) {}
    int Count() const { return int(items_.size()); }
    db::TBookmark Items(int index) const { return items_.at(std::size_t(index)); }
    db::TBookmark operator[](int index) const { return Items(index); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    bool Find(db::TBookmark bookmark) const { return ids_.contains(bookmark.id); }
    void Clear();
    // Forgets bookmarks of rows that are gone; true when any was.
    bool Refresh();

    void Toggle(db::TBookmark bookmark, bool selected);
private:
    DataGridView* view_;
    std::vector<db::TBookmark> items_;
    QSet<quint64> ids_;
};

// What the engine asks of the grid it serves. Column indexes are the host's own, invisible
// columns included.
class DataGridHost {
public:
    virtual ~DataGridHost() = default;
    virtual int GridColumnCount() const = 0;
    virtual db::TField* GridField(int column) const = 0;
    virtual bool GridColumnVisible(int column) const = 0;
    virtual QString GridTitle(int column) const = 0;
    virtual Qt::Alignment GridTitleAlignment(int column) const = 0;
    virtual int GridColumnWidth(int column) const = 0;
    virtual bool GridColumnEditable(int column) const = 0;
    // The values the cell editor offers in a drop-down; none: a plain text editor.
    virtual QStringList GridPickList(int column) const { return {}; }
    virtual bool GridRowSelect() const = 0;
    virtual bool GridMultiSelect() const = 0;
    virtual bool GridAlwaysShowSelection() const = 0;
    virtual bool GridFocused() const = 0;
    // Paints one cell of a data row (the host runs its drawing events here).
    virtual void GridPaintCell(QPainter& painter, const QRect& rect, int row, int column,
                               TGridDrawState state) = 0;
    // The dataset opened or its fields changed: a host with default columns builds them again.
    virtual void GridFieldsChanged() {}
    virtual void GridTitleClick(int column) {}
    virtual void GridDblClick() {}
    virtual void GridColumnMoved() {}
    // The user moved the current cell to another column.
    virtual void GridColumnEntered() {}
    // The value of a cell (a column without a field keeps its values in the host).
    virtual QVariant GridCellValue(int row, int column) const;
    // A mouse press inside a cell at `point` (relative to `cell`), or a key on the current cell:
    // true when the host used it (a check box ticked, a button in the cell pressed).
    virtual bool GridCellPressed(int row, int column, const QRect& cell, const QPoint& point) { return false; }
    virtual bool GridCellKey(int row, int column, int qtKey, Qt::KeyboardModifiers modifiers) { return false; }
    // The host's columns the rows are grouped by, outermost first.
    virtual std::vector<int> GridGroupColumns() const { return {}; }
    // What a group row says after its caption and value (its summaries).
    virtual QString GridGroupSummary(const std::vector<int>& rows) const { return {}; }
    // The footer's text under a column (its summaries over the rows shown).
    virtual QString GridFooterText(int column) const { return {}; }
};

// One row as the grid shows it: a record's row or a group's heading.
struct TGridDisplayRow {
    bool IsData = true;
    int RecordIndex = -1;     // the dataset's row (0-based) of a data row; -1 for a group row
    int Level = 0;            // the group nesting
    bool Expanded = false;    // of a group row
    QString Text;             // a group row's caption, value and summaries
    std::vector<int> Records; // a group row's records (every level below)
};

// Right for numbers and dates, as a desktop grid shows them; else the field's own alignment.
Qt::Alignment DefaultFieldAlignment(const db::TField* field);
// A width in pixels for a field's column: its display width, its size or its kind, and its title
// (`titleWidth`, the title's width in the header's font).
int DefaultColumnWidth(const db::TField* field, int titleWidth, const QFontMetrics& metrics);

// A column title's width in a font. Each title is measured once for its font: a grid asks for every
// column's width each time its dataset opens or closes, and a grid without columns of its own makes
// them afresh at each open.
int TitleWidth(const QString& title, const QFont& font);

class DataGridView : public QTableView {
public:
    explicit DataGridView(DataGridHost* host);
    ~DataGridView() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    db::TDataSet* DataSet() const;      // nullptr unless open

    // The host's columns changed (added, titles, widths, visibility): lay them out again.
    void ColumnsChanged();
    int CurrentColumn() const { return currentColumn_; }
    void SetCurrentColumn(int column);
    TBookmarkList& SelectedRows() { return selected_; }
    void SetEditable(bool editable);
    void SetShowTitles(bool show);
    void SetShowIndicator(bool show);
    // Paints the cells of the rows that show (after a colour or a mark changed).
    void Repaint();
    // The row of the dataset's current record (0-based), -1 when none.
    int CurrentRow() const;

    // Moves the dataset to a row of the grid as a click or a key would; false when it refused.
    bool MoveToRow(int row);

    DataGridHost* Host() const { return host_; }

    // Rows as shown, in display order: with grouping, group rows and the rows of expanded groups;
    // with a filter, the rows that pass it. Without either, every row (all read first).
    int DisplayRowCount();
    TGridDisplayRow DisplayRow(int index);
    void ExpandAll();
    void CollapseAll();
    void SetExpanded(int displayRow, bool expanded);
    // The grouping or the columns changed: the rows are laid out again.
    void GroupingChanged() { reload(); }
    // The filter row: a record shows when each column's display text contains its filter text
    // (case-insensitive); an empty text does not filter.
    void SetColumnFilter(int column, const QString& text);
    QString ColumnFilter(int column) const;
    // The records that pass the filter, in dataset order.
    std::vector<int> FilteredRecords();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Model;
    class Link;
    class Delegate;
    class Indicator;
    friend class Model;
    friend class Link;
    friend class Delegate;
    friend class TBookmarkList;

    struct Group;
    bool mapped() const;                // grouped or filtered: display rows are not records
    void buildMap();
    void appendGroup(int index);
    int recordAt(int displayRow) const; // -1 for a group row
    int displayOf(int record) const;    // -1 when not shown
    bool passesFilter(int record) const;
    void paintGroupRow(QPainter& painter, const QRect& rect, const TGridDisplayRow& row) const;
    void followDataSet();               // the grid's current row takes the dataset's
    void rowsLoaded();                  // the dataset read more rows
    void reload();                      // the rows as a whole changed
    int fetchBatch() const;             // rows read at a time from the dataset
    TGridDrawState cellState(int row, int column) const;

    DataGridHost* host_;
    Model* model_;
    std::unique_ptr<Link> link_;
    Delegate* delegate_;
    Indicator* indicator_;
    TBookmarkList selected_;
    int currentColumn_ = 0;
    int anchorRow_ = -1;                // where a Shift selection starts
    bool following_ = false;            // the grid is moving to the dataset's row
    // Grouped or filtered layout: the display rows, the groups, and where each record shows.
    std::vector<TGridDisplayRow> display_;
    std::vector<Group> groups_;
    std::vector<int> recordDisplay_;
    QSet<QString> expanded_;            // paths of expanded groups (values joined)
    std::vector<QString> filters_;      // per host column
};

} // namespace ui
