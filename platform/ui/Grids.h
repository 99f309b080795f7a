/*
 * Offers a table of strings whose contents live in a QTableWidget, with a fixed area and option
 * bits added on top. The two classes between TCustomControl and TStringGrid only name levels of
 * the hierarchy and pass on the constructor. Cell calls take the column before the row, and the
 * table itself is reachable only from derived classes.
 */
#pragma once
// The string grid: a table of texts with fixed (title) rows and columns.
#include "platform/ui/ExtCtrls.h"

class QTableWidget;

namespace ui {

// Each value is a separate bit, so options combine with |: goEditing | goRowSelect is 3.
enum TGridOption { goEditing = 1, goRowSelect = 2, goColSizing = 4, goTabs = 8, goAlwaysShowEditor = 16 };
using TGridOptions = int;

class TCustomGrid : public TCustomControl {
    NORIX_CLASS(TCustomGrid, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};

class TDrawGrid : public TCustomGrid {
    NORIX_CLASS(TDrawGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
};

class TStringGrid : public TDrawGrid {
    NORIX_CLASS(TStringGrid, TDrawGrid)
public:
    explicit TStringGrid(TComponent* owner);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int cols);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);
    TNotifyEvent OnSelectCell;
protected:
    QTableWidget* table() const;
    // Base is Qt's palette role for the background of text entry and item views, as opposed to
    // that of a window.
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
private:
    void restyle();
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int defaultRowHeight_ = 18;
    TGridOptions options_ = 0;
};

} // namespace ui
