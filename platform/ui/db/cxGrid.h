#pragma once
// The component library's grid: a TcxGrid control shows the view of its level, a table view
// (TcxGridDBTableView, or the banded one) over DataController.DataSource with its columns and a
// footer of summaries ("Total:,0" counts and sums). The view draws through the same engine as
// TDBGrid (DataGrid.h).
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/cxControls.h"
#include "platform/ui/db/DataGrid.h"

namespace ui {

class TcxGrid;
class TcxGridTableView;

// A check box column (PropertiesClass = TcxCheckBoxProperties): the cell draws a box, ticked when
// the value reads as ValueChecked.
struct TcxCheckBoxProperties {
    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");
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
    // The value of a summary over every row of the dataset (NULL when it has none).
    QVariant FooterSummaryValue(int index) const;
    // The text the footer shows under a column (its items' values, formatted).
    QString FooterText(const TcxGridColumn* column) const;
    // The rows marked in a multi-select view.
    int GetSelectedCount() const;
    db::TBookmark GetSelectedBookmark(int index) const;
private:
    TcxGridTableView* view_;
    std::vector<std::unique_ptr<TcxGridDBTableSummaryItem>> footer_;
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
    friend class TcxGridLevel;
    friend class TcxGrid;
    class Footer;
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

    TcxGridDataController dataController_{this};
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
