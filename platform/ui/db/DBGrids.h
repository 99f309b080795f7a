#pragma once
// The data grid of the window library. Its columns are declared (Columns()->Add()) or, when none
// are, built from the dataset's visible fields each time it opens. Windows colour rows through
// OnDrawColumnCell, sort through OnTitleClick, and read the marked rows of a multi-select grid as
// bookmarks (SelectedRows).
#include <functional>
#include <memory>
#include <vector>

#include "core/TStringList.h"
#include "platform/ui/Grids.h"
#include "platform/ui/db/DataGrid.h"

namespace ui {

class TDBGrid;
class TColumn;

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column) : column_(column) {}
    QString Caption() const;            // the field's display name unless set
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TFont* Font() { return &font_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
private:
    TColumn* column_;
    QString caption_;
    bool captionSet_ = false;
    TAlignment alignment_ = taLeftJustify;
    TFont font_;
    TColor color_ = clBtnFace;
};

class TColumn {
public:
    explicit TColumn(TDBGrid* grid);
    TDBGrid* Grid() const { return grid_; }
    int Index() const;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    db::TField* Field() const;          // nullptr while the dataset is closed
    TColumnTitle* Title() { return &title_; }
    const TColumnTitle* Title() const { return &title_; }
    // Unless set: the field's alignment, numbers and dates to the right.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    int Width() const;                  // unless set: from the field's size and the title; never narrower
                                        // than the title
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFont* Font() { return &font_; }
    // Values offered by the cell editor's drop-down; an empty list edits as plain text.
    core::TStringList* PickList() { return &pickList_; }
    const core::TStringList* PickList() const { return &pickList_; }

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    void changed();
    TDBGrid* grid_;
    QString fieldName_;
    TColumnTitle title_;
    int alignment_ = -1;                // -1: from the field
    int width_ = -1;                    // -1: from the field
    bool visible_ = true;
    bool readOnly_ = false;
    TColor color_ = clWindow;
    TFont font_;
    core::TStringList pickList_;
};

enum TDBGridColumnsState { csDefault, csCustomized };

class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    TColumn* Items(int index) const { return items_.at(std::size_t(index)).get(); }
    TColumn* operator[](int index) const { return Items(index); }
    // A declared column: from now on the grid shows only declared columns.
    TColumn* Add();
    void Clear();
    TDBGridColumnsState State() const { return state_; }
    void SetState(TDBGridColumnsState state);
    int IndexOf(const TColumn* column) const;
private:
    friend class TDBGrid;
    void rebuildDefault();
    TDBGrid* grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
    TDBGridColumnsState state_ = csDefault;
};

enum TDBGridOption {
    dgEditing = 1 << 0, dgAlwaysShowEditor = 1 << 1, dgTitles = 1 << 2, dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4, dgColLines = 1 << 5, dgRowLines = 1 << 6, dgTabs = 1 << 7,
    dgRowSelect = 1 << 8, dgAlwaysShowSelection = 1 << 9, dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11, dgMultiSelect = 1 << 12
};
using TDBGridOptions = int;

using TDrawColumnCellEvent = std::function<void(TObject* Sender, const QRect& Rect, int DataCol,
                                                TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TCustomGrid, private DataGridHost {
    NORIX_CLASS(TDBGrid, TCustomGrid)
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    db::TDataSet* DataSet() const;

    TDBGridColumns* Columns() { return &columns_; }
    int FieldCount() const;             // visible columns
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool DefaultDrawing = true;
    TFont* TitleFont() { return &titleFont_; }

    // The current column, as an index into Columns.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TColumn* SelectedField() const;
    TBookmarkList& SelectedRows();

    // Drawing a cell: valid inside OnDrawColumnCell.
    TCanvas* Canvas() { return &canvas_; }
    void DefaultDrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnTitleClick;
    TDBGridClickEvent OnCellClick;
    TNotifyEvent OnColEnter;

    // Enter moves to the next column, from the last back to the first, and the grid keeps the key.
    TEnterKeyUse EnterKeyUse() override;
    bool WantsTabs() const override { return (options_ & dgTabs) != 0; }
    QWidget* FocusWidget() const override;

    // Columns, options or colours changed from code.
    void LayoutChanged();

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void ApplyColor() override;

private:
    friend class TColumn;
    friend class TDBGridColumns;
    DataGridView* view() const { return view_; }

    // DataGridHost
    int GridColumnCount() const override { return columns_.Count(); }
    db::TField* GridField(int column) const override;
    bool GridColumnVisible(int column) const override;
    QString GridTitle(int column) const override;
    Qt::Alignment GridTitleAlignment(int column) const override;
    int GridColumnWidth(int column) const override;
    bool GridColumnEditable(int column) const override;
    QStringList GridPickList(int column) const override;
    bool GridRowSelect() const override { return (options_ & dgRowSelect) != 0; }
    bool GridMultiSelect() const override { return (options_ & dgMultiSelect) != 0; }
    bool GridAlwaysShowSelection() const override { return (options_ & dgAlwaysShowSelection) != 0; }
    bool GridFocused() const override;
    void GridPaintCell(QPainter& painter, const QRect& rect, int row, int column,
                       TGridDrawState state) override;
    void GridFieldsChanged() override;
    void GridTitleClick(int column) override;
    void GridDblClick() override;
    void GridColumnEntered() override;

    DataGridView* view_ = nullptr;
    TDBGridColumns columns_;
    TDBGridOptions options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines
                              | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;
    bool readOnly_ = false;
    TCanvas canvas_;
    TFont titleFont_;
    int paintingRow_ = -1;
};

} // namespace ui
