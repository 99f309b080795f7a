#pragma once
// The engine behind every data grid (TDBGrid and the cx grid views): a table view over a dataset
// whose model reads rows on demand (never a widget per row), keeps the grid's current row and the
// dataset's current record together, paints cells through its host so windows can colour rows,
// and keeps the multi-selection as bookmarks. Hosts describe their columns through DataGridHost.
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTableView>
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
};

// Right for numbers and dates, as a desktop grid shows them; else the field's own alignment.
Qt::Alignment DefaultFieldAlignment(const db::TField* field);
// A width in pixels for a field's column: its display width, its size or its kind, and its title.
int DefaultColumnWidth(const db::TField* field, const QString& title, const QFontMetrics& metrics);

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

    void followDataSet();               // the grid's current row takes the dataset's
    void rowsLoaded();                  // the dataset read more rows
    void reload();                      // the rows as a whole changed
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
};

} // namespace ui
