#pragma once
// The on-screen viewer of a prepared report: one page at a time on a grey desk, zoomed to the page
// width, the whole page or a percentage, with page navigation and the scroll bars the preview
// window pages through.
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"

class QScrollArea;
class QScrollBar;

namespace rpt {

enum TZoomSetting { zsPageWidth, zsWholePage, zsPercentage };

class TReportViewer : public ui::TWinControl {
    NORIX_CLASS(TReportViewer, ui::TWinControl)
public:
    explicit TReportViewer(core::TComponent* owner);

    TReport* Report() const { return report_; }
    // Lays the report out again and shows its first page.
    void SetReport(TReport* report);
    // Pages laid out elsewhere (a matrix document's), not owned; shown from the first.
    void SetPages(const TPreparedReport* pages);
    // The pages for navigation, laid out now unless they already are.
    void GenerateAllPages();

    int DeadSpace = 30;       // units of desk around the page
    int PageCount() const;
    int AbsolutePageNo() const { return page_; }
    void GotoPage(int page);  // clamped to the report's pages
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(page_ - 1); }
    void NextPage() { GotoPage(page_ + 1); }
    void LastPage() { GotoPage(PageCount()); }

    TZoomSetting ZoomSetting() const { return zoomSetting_; }
    void SetZoomSetting(TZoomSetting setting);
    int ZoomPercentage() const { return zoomPercentage_; }
    void SetZoomPercentage(int percentage);   // also makes the setting zsPercentage
    double Scale() const;                     // screen pixels per report unit, as shown now

    QString Status() const { return status_; }
    // Prints the report on a printer the user picks.
    void Print();

    QScrollBar* VertScrollBar() const;
    QScrollBar* HorzScrollBar() const;

    ui::TNotifyEvent OnPageChange;
    ui::TNotifyEvent OnStatusChange;

private:
    void paintDesk(QPainter& painter);
    void relayout();
    void setStatus(const QString& status);
    QScrollArea* area() const;

    const TPreparedReport& pages() const;
    TReport* report_ = nullptr;
    const TPreparedReport* pages_ = nullptr;
    int page_ = 0;
    TZoomSetting zoomSetting_ = zsPageWidth;
    int zoomPercentage_ = 100;
    QString status_;
    QWidget* desk_ = nullptr;
};

} // namespace rpt
