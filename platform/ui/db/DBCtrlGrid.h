#pragma once
// A control grid: one panel of data-aware controls repeated for every visible record. The panel's
// own controls stand on the current record; the other rows show what those controls would show for
// their records. A click on a row or the mouse wheel moves the current record.
#include <memory>

#include "platform/ui/ExtCtrls.h"

namespace db {
class TDataSource;
}

namespace ui {

class TDBCtrlGrid : public TCustomControl {
    NORIX_CLASS(TDBCtrlGrid, TCustomControl)
public:
    explicit TDBCtrlGrid(TComponent* owner);
    ~TDBCtrlGrid() override;

    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* source);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    int PanelHeight() const { return panelHeight_; }
    void SetPanelHeight(int height);
    // The parent of the controls every row repeats.
    TPanel* Panel() const { return panel_; }
    // The record (0-based) shown in the first row.
    int TopRecord() const { return top_; }

    void Paint(class QPainter& painter);
    void ClickRow(int row);            // a click on the row-th visible row
    void Scroll(int records);          // the wheel: the current record moves by that many

private:
    class Link;
    void Sync();
    std::unique_ptr<Link> link_;
    TPanel* panel_ = nullptr;
    int rowCount_ = 8;
    int panelHeight_ = 29;
    int top_ = 0;
};

} // namespace ui
