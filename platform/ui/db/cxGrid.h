#pragma once
// The component library's grid: a TcxGrid control shows the view of its level, a table view
// (TcxGridDBTableView, or the banded one) over DataController.DataSource with its columns and a
// footer of summaries ("Total:,0" counts and sums). The view draws through the same engine as
// TDBGrid (DataGrid.h).
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/cxControls.h"
#include "platform/ui/db/DataGrid.h"

namespace ui {

class TcxGrid;
class TcxGridTableView;

class TcxGridColumn;
// A check box column (PropertiesClass = TcxCheckBoxProperties): the cell draws a box, ticked when
// the value reads as ValueChecked.
struct TcxCheckBoxProperties {
    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");
    // Runs after the user ticked or cleared a box (the value is in the cell, a bound one posted).
    std::function<void(TcxGridColumn* Sender)> OnEditValueChanged;
};

// Buttons inside the cells of a column (PropertiesClass = TcxButtonEditProperties): an ellipsis
// that opens a search or editor, a search glyph, or an action with its own caption, drawn at the
// cell's right. OnButtonClick runs with the cell's row current.
enum TcxEditButtonKind { bkEllipsis, bkGlyph, bkText };
struct TcxEditButton {
    TcxEditButtonKind Kind = bkEllipsis;
    QString Caption;                  // a text button's caption; a glyph button's hint
    int Width = 18;
};
class TcxGridColumn;
struct TcxButtonEditProperties {
    std::vector<TcxEditButton> Buttons{TcxEditButton{}};
    std::function<void(TcxGridColumn* Sender, int AButtonIndex)> OnButtonClick;
    // The rows (record indexes) whose cells show the buttons; every row when unset.
    std::function<bool(int ARecordIndex)> ShownInRecord;
    bool ShownIn(int record) const { return !ShownInRecord || ShownInRecord(record); }
    // The buttons' places in a cell.
    std::vector<QRect> ButtonRects(const QRect& cell) const;
};

class TcxGridColumn : public TComponent {
    NORIX_CLASS(TcxGridColumn, TComponent)
public:
    TcxGridColumn(TComponent* owner, TcxGridTableView* view);
    ~TcxGridColumn() override;
    TcxGridTableView* GridView() const { return view_; }
    int Index() const;

    // DataBinding->FieldName, as the library spells it.
    class Binding {
    public:
        explicit Binding(TcxGridColumn* c) : column_(c) {}
        QString FieldName() const { return fieldName_; }
        void SetFieldName(const QString& name);
        db::TField* Field() const;
    private:
        friend class TcxGridColumn;
        TcxGridColumn* column_;
        QString fieldName_;
    };
    Binding* DataBinding() { return &binding_; }
    const Binding* DataBinding() const { return &binding_; }

    QString Caption() const;             // the field's display name unless set
    void SetCaption(const QString& caption);
    int Width() const;
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TAlignment HeaderAlignmentHorz() const { return headerAlignment_; }
    void SetHeaderAlignmentHorz(TAlignment alignment);
    // Properties as a check box; null while the column shows text.
    TcxCheckBoxProperties* CheckBoxProperties() const { return checkBox_.get(); }
    TcxCheckBoxProperties* SetCheckBoxProperties();
    TcxButtonEditProperties* ButtonProperties() const { return buttons_.get(); }
    TcxButtonEditProperties* SetButtonEditProperties();
    // A column without a field (DataBinding.ValueType set, no FieldName): its values live in the
    // view, by record, as long as the data stays open; a check box column so marks rows in memory.
    bool Unbound() const { return unbound_; }
    void SetUnbound(bool unbound);
    // GroupIndex: -1 when the rows are not grouped by this column, else its place among the
    // grouping columns (0 outermost). A grouping column leaves the visible columns.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    // Options.Editing of the column (the view's OptionsData.Editing comes first).
    bool Editing = true;
    // The band of a banded view.
    int BandIndex = 0;

private:
    friend class TcxGridTableView;
    void changed();
    TcxGridTableView* view_;
    Binding binding_{this};
    QString caption_;
    bool captionSet_ = false;
    int width_ = -1;
    bool visible_ = true;
    TAlignment headerAlignment_ = taLeftJustify;
    std::unique_ptr<TcxCheckBoxProperties> checkBox_;
    std::unique_ptr<TcxButtonEditProperties> buttons_;
    bool unbound_ = false;
    int groupIndex_ = -1;
};

class TcxGridDBColumn : public TcxGridColumn {
    NORIX_CLASS(TcxGridDBColumn, TcxGridColumn)
public:
    using TcxGridColumn::TcxGridColumn;
};

class TcxGridDBBandedColumn : public TcxGridDBColumn {
    NORIX_CLASS(TcxGridDBBandedColumn, TcxGridDBColumn)
public:
    using TcxGridDBColumn::TcxGridDBColumn;
};

enum TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };

class TcxGridDBTableSummaryItem {
public:
    TcxSummaryKind Kind = skCount;
    QString Format;                      // FormatFloat mask: "Total:,0"
    TcxGridColumn* Column = nullptr;     // where the footer shows it
    QString FieldName;                   // what is summed; the column's field when empty
};

class TcxGridDataController {
public:
    explicit TcxGridDataController(TcxGridTableView* view) : view_(view) {}
    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    db::TDataSet* DataSet() const;
    // DataController.Summary.FooterSummaryItems
    TcxGridDBTableSummaryItem* AddFooterSummaryItem(TcxSummaryKind kind, TcxGridColumn* column,
                                                    const QString& format = {});
    int FooterSummaryCount() const { return int(footer_.size()); }
    TcxGridDBTableSummaryItem* FooterSummaryItems(int index) { return footer_.at(std::size_t(index)).get(); }
    // The value of a summary over the rows the view shows (every row unless the filter row hides
    // some; NULL when it has none).
    QVariant FooterSummaryValue(int index) const;
    // DataController.Summary.DefaultGroupSummaryItems: shown in each group row over its rows.
    TcxGridDBTableSummaryItem* AddGroupSummaryItem(TcxSummaryKind kind, TcxGridColumn* column,
                                                   const QString& format = {});
    QString GroupSummaryText(const std::vector<int>& records) const;
    // DataController.Values[record, column] (the record is the dataset's 0-based row).
    QVariant Values(int record, int column) const;
    void SetValues(int record, int column, const QVariant& value);
    int RecordCount() const;
    // The text the footer shows under a column (its items' values, formatted).
    QString FooterText(const TcxGridColumn* column) const;
    // The rows marked in a multi-select view.
    int GetSelectedCount() const;
    db::TBookmark GetSelectedBookmark(int index) const;
private:
    QVariant summary(const TcxGridDBTableSummaryItem& item, const std::vector<int>& records) const;
    TcxGridTableView* view_;
    std::vector<std::unique_ptr<TcxGridDBTableSummaryItem>> footer_;
    std::vector<std::unique_ptr<TcxGridDBTableSummaryItem>> group_;
};

// ViewData: the rows as shown, in display order (group rows, and the rows of expanded groups).
class TcxGridViewData {
public:
    explicit TcxGridViewData(TcxGridTableView* view) : view_(view) {}
    int RowCount() const;
    TGridDisplayRow Rows(int index) const;
    void Expand(bool recursive = true);
    void Collapse(bool recursive = true);
private:
    TcxGridTableView* view_;
};

// What OnCustomDrawCell is told of the cell being drawn: its column, bounds, state and the values
// of its row (GridRecord.Values, by column index).
class TcxGridTableDataCellViewInfo {
public:
    TcxGridColumn* Item = nullptr;
    QRect Bounds;
    TGridDrawState State = 0;
    bool Selected() const { return (State & gdSelected) != 0; }
    QString Text() const;
    // The row's value under `column` (NULL when the column has no field).
    QVariant Value(const TcxGridColumn* column) const;
    struct Record {
        const TcxGridTableDataCellViewInfo* info;
        QVariant Values(int index) const;
        int RecordIndex() const { return info->row_; }
    };
    Record GridRecord() const { return Record{this}; }
private:
    friend class TcxGridTableView;
    const TcxGridTableView* view_ = nullptr;
    int row_ = -1;
};

// Handlers change ACanvas's brush and font colours for the default drawing, or paint the cell
// themselves and set ADone.
using TcxGridTableDataCellCustomDrawEvent =
    std::function<void(TcxGridTableView* Sender, TCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo,
                       bool& ADone)>;

class TcxGridTableView : public TComponent, private DataGridHost {
    NORIX_CLASS(TcxGridTableView, TComponent)
public:
    explicit TcxGridTableView(TComponent* owner);
    ~TcxGridTableView() override;

    TcxGridDataController* DataController() { return &dataController_; }
    // A column owned by the view's owner (the form), as the designer creates them.
    TcxGridColumn* CreateColumn();
    int ColumnCount() const { return int(columns_.size()); }
    TcxGridColumn* Columns(int index) const { return columns_.at(std::size_t(index)); }
    TcxGridColumn* GetColumnByFieldName(const QString& name) const;

    struct {
        bool Editing = true;
    } OptionsData;
    struct {
        bool MultiSelect = false;
    } OptionsSelection;
    // OptionsView.ColumnAutoWidth: the visible columns share the grid's width in proportion to
    // their own widths, so no horizontal scrolling.
    bool ColumnAutoWidth() const { return autoWidth_; }
    void SetColumnAutoWidth(bool on);
    // Every visible column takes the width of its widest text among the loaded rows and its title.
    void ApplyBestFit();
    bool FooterVisible() const { return footer_; }
    void SetFooterVisible(bool visible);   // OptionsView.Footer
    // OptionsView.FilterRow: a row of boxes over the titles; what is typed in a column's box keeps
    // the rows whose text there contains it.
    bool FilterRowVisible() const { return filterRow_; }
    void SetFilterRowVisible(bool visible);
    void SetFilterText(TcxGridColumn* column, const QString& text);
    QString FilterText(const TcxGridColumn* column) const;
    TcxGridViewData* ViewData() { return &viewData_; }
    // The grouping columns, outermost first.
    std::vector<TcxGridColumn*> GroupingColumns() const;
    void SetEditing(bool editing);         // OptionsData.Editing, applied to the grid at once

    // The focused row's column (index into Columns).
    int FocusedColumn() const;
    TBookmarkList& SelectedRows();

    std::function<void(TcxGridTableView* Sender, bool& AHandled)> OnCellDblClick;
    std::function<void(TcxGridTableView* Sender, TcxGridColumn* Column)> OnColumnHeaderClick;
    TcxGridTableDataCellCustomDrawEvent OnCustomDrawCell;

    // The widget the grid control shows for this view (the table and its footer).
    QWidget* Widget() const { return frame_.data(); }
    DataGridView* View() const { return view_; }
    TcxGrid* Grid() const { return grid_; }
    void LayoutChanged();

protected:
    virtual TcxGridColumn* NewColumn(TComponent* owner);

private:
    friend class TcxGridColumn;
    friend class TcxGridDataController;
    friend class TcxGridTableDataCellViewInfo;
    friend class TcxGridLevel;
    friend class TcxGrid;
    class Footer;
    class FilterBar;
    class Resizer;
    void fitToGrid();
    void drawCell(const TcxGridTableDataCellViewInfo& info);

    int GridColumnCount() const override { return ColumnCount(); }
    db::TField* GridField(int column) const override;
    bool GridColumnVisible(int column) const override;
    QString GridTitle(int column) const override;
    Qt::Alignment GridTitleAlignment(int column) const override;
    int GridColumnWidth(int column) const override;
    bool GridColumnEditable(int column) const override;
    bool GridRowSelect() const override { return !OptionsData.Editing; }
    bool GridMultiSelect() const override { return OptionsSelection.MultiSelect; }
    bool GridAlwaysShowSelection() const override { return true; }
    bool GridFocused() const override;
    void GridPaintCell(QPainter& painter, const QRect& rect, int row, int column,
                       TGridDrawState state) override;
    void GridFieldsChanged() override;
    void GridTitleClick(int column) override;
    void GridDblClick() override;
    QVariant GridCellValue(int row, int column) const override;
    bool GridCellPressed(int row, int column, const QRect& cell, const QPoint& point) override;
    bool GridCellKey(int row, int column, int qtKey, Qt::KeyboardModifiers modifiers) override;
    std::vector<int> GridGroupColumns() const override;
    QString GridGroupSummary(const std::vector<int>& rows) const override;
    QString GridFooterText(int column) const override;
    void toggleCheck(int row, TcxGridColumn* column);
    void pressButton(TcxGridColumn* column, int button);

    TcxGridDataController dataController_{this};
    TcxGridViewData viewData_{this};
    FilterBar* filterBar_ = nullptr;
    bool filterRow_ = false;
    // Values of unbound columns: by column, then by the record's bookmark.
    std::map<const TcxGridColumn*, std::map<quint64, QVariant>> unboundValues_;
    std::vector<TcxGridColumn*> columns_;
    // The grid control's widget may hold (and free) these before the view goes.
    QPointer<QWidget> frame_;
    QPointer<DataGridView> view_;
    Footer* footerWidget_;
    bool footer_ = false;
    bool autoWidth_ = false;
    TCanvas canvas_;
    TcxGrid* grid_ = nullptr;
};

class TcxGridDBTableView : public TcxGridTableView {
    NORIX_CLASS(TcxGridDBTableView, TcxGridTableView)
public:
    using TcxGridTableView::TcxGridTableView;
    TcxGridDBColumn* CreateColumn() { return static_cast<TcxGridDBColumn*>(TcxGridTableView::CreateColumn()); }
protected:
    TcxGridColumn* NewColumn(TComponent* owner) override;
};

struct TcxGridBand {
    QString Caption;
    int Width = 0;
    bool Visible = true;
};

class TcxGridBandedTableView : public TcxGridTableView {
    NORIX_CLASS(TcxGridBandedTableView, TcxGridTableView)
public:
    using TcxGridTableView::TcxGridTableView;
    TcxGridBand* AddBand(const QString& caption);
    int BandCount() const { return int(bands_.size()); }
    TcxGridBand* Bands(int index) { return bands_.at(std::size_t(index)).get(); }
private:
    std::vector<std::unique_ptr<TcxGridBand>> bands_;
};

class TcxGridDBBandedTableView : public TcxGridBandedTableView {
    NORIX_CLASS(TcxGridDBBandedTableView, TcxGridBandedTableView)
public:
    using TcxGridBandedTableView::TcxGridBandedTableView;
    TcxGridDBBandedColumn* CreateColumn()
    {
        return static_cast<TcxGridDBBandedColumn*>(TcxGridTableView::CreateColumn());
    }
protected:
    TcxGridColumn* NewColumn(TComponent* owner) override;
};

class TcxGridLevel : public TComponent {
    NORIX_CLASS(TcxGridLevel, TComponent)
public:
    TcxGridLevel(TComponent* owner, TcxGrid* grid);
    ~TcxGridLevel() override;
    TcxGridTableView* GridView() const { return view_; }
    void SetGridView(TcxGridTableView* view);
private:
    friend class TcxGrid;
    TcxGrid* grid_;
    TcxGridTableView* view_ = nullptr;
};

class TcxGrid : public TcxControl {
    NORIX_CLASS(TcxGrid, TcxControl)
public:
    explicit TcxGrid(TComponent* owner);
    ~TcxGrid() override;
    // Levels->Add(): a level owned by the grid's owner.
    TcxGridLevel* AddLevel();
    int LevelCount() const { return int(levels_.size()); }
    TcxGridLevel* Levels(int index) const { return levels_.at(std::size_t(index)); }
    TcxGridTableView* ActiveView() const;
    QWidget* FocusWidget() const override;
    void SetEnabled(bool enabled) override;
private:
    friend class TcxGridLevel;
    void showView(TcxGridTableView* view);
    std::vector<TcxGridLevel*> levels_;
};

} // namespace ui
