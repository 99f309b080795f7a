/*
 * Shows one laid-out page at a time on a desk widget inside a scroll area. The pages come from a
 * report or from a list handed in by pointer, and setting one source drops the other. Page moves
 * end in GotoPage(), which clamps the number, sizes the desk and then reports status and page
 * change. The scale is not stored: relayout() and paintDesk() both ask Scale(), so the desk's size
 * and the drawing on it agree.
 */
#include "platform/report/ReportViewer.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/ui/Private.h"

namespace rpt {

namespace {

// A scroll area that tells its viewer when the visible part changes size (page-width zoom follows).
class ViewerArea : public QScrollArea {
public:
    std::function<void()> resized;
protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The base class lays out its viewport first, so the callback measures the new size.
        QScrollArea::resizeEvent(e);
        if (resized)
            resized();
    }
};

} // namespace

TReportViewer::TReportViewer(core::TComponent* owner) : ui::TWinControl(owner)
{
    auto* a = new ViewerArea;
    a->setWidgetResizable(false);
    a->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    a->setBackgroundRole(QPalette::Dark);
    auto* desk = new ui::PaintedWidget;
    desk->paint = [this](QPainter& p) { paintDesk(p); };
    // Set before the resize hook is installed, because relayout() resizes this widget.
    desk_ = desk;
    a->setWidget(desk);
    a->resized = [this] { relayout(); };
    a->verticalScrollBar()->setSingleStep(20);
    a->horizontalScrollBar()->setSingleStep(20);
    InitWidget(a);
    SetBounds(0, 0, 400, 300);
}

QScrollArea* TReportViewer::area() const { return static_cast<QScrollArea*>(Widget()); }
QScrollBar* TReportViewer::VertScrollBar() const { return area()->verticalScrollBar(); }
QScrollBar* TReportViewer::HorzScrollBar() const { return area()->horizontalScrollBar(); }

void TReportViewer::SetReport(TReport* report)
{
    report_ = report;
    pages_ = nullptr;
    // Page 0 makes the GotoPage(1) below count as a change, so OnPageChange fires for a new report
    // even if page 1 was already showing.
    page_ = 0;
    if (report_)
        report_->Prepare();
    GotoPage(1);
}

void TReportViewer::GenerateAllPages()
{
    if (report_ && !report_->Prepared())
        report_->Prepare();
}

int TReportViewer::PageCount() const { return report_ || pages_ ? int(pages().size()) : 0; }

// Needs a source: with neither report nor list it would dereference null, so callers test
// PageCount() first.
const TPreparedReport& TReportViewer::pages() const { return report_ ? report_->Pages() : *pages_; }

void TReportViewer::SetPages(const TPreparedReport* pages)
{
    report_ = nullptr;
    pages_ = pages;
    page_ = 0;
    GotoPage(1);
}

void TReportViewer::GotoPage(int page)
{
    // Page 0 stands for nothing to show. With 5 pages, NextPage() on the last asks for 6, gets 5
    // again and fires no page change.
    const int target = PageCount() == 0 ? 0 : std::clamp(page, 1, PageCount());
    const bool changed = target != page_;
    page_ = target;
    relayout();
    setStatus(PageCount() == 0 ? QStringLiteral("Nenhuma página")
                               : QStringLiteral("Página %1 de %2").arg(page_).arg(PageCount()));
    if (changed && OnPageChange)
        Fire([this] { OnPageChange(this); });
}

void TReportViewer::SetZoomSetting(TZoomSetting setting)
{
    zoomSetting_ = setting;
    relayout();
}

void TReportViewer::SetZoomPercentage(int percentage)
{
    zoomPercentage_ = std::max(1, percentage);
    zoomSetting_ = zsPercentage;
    relayout();
}

double TReportViewer::Scale() const
{
    if (zoomSetting_ == zsPercentage || PageCount() == 0)
        return zoomPercentage_ / 100.0;
    const QSizeF page = pages().at(std::size_t(page_ - 1)).size;
    const QSize room = area()->viewport()->size();
    // The vertical scroll bar takes width from the page when it shows.
    const double width = room.width() - area()->verticalScrollBar()->sizeHint().width() - 2.0 * DeadSpace;
    // With a viewport 875 wide, a bar of 15 and a DeadSpace of 30, 800 remain, so a page 1000 wide
    // gets 0.8. The floor keeps the scale positive when the window is narrower than its margins.
    const double byWidth = std::max(0.05, width / page.width());
    if (zoomSetting_ == zsPageWidth)
        return byWidth;
    const double byHeight = std::max(0.05, (room.height() - 2.0 * DeadSpace) / page.height());
    return std::min(byWidth, byHeight);
}

void TReportViewer::relayout()
{
    if (PageCount() == 0) {
        desk_->resize(0, 0);
        return;
    }
    const QSizeF page = pages().at(std::size_t(page_ - 1)).size;
    const double s = Scale();
    desk_->resize(int(std::ceil(page.width() * s)) + 2 * DeadSpace,
                  int(std::ceil(page.height() * s)) + 2 * DeadSpace);
    // Pages of equal size leave the desk's size as it was, so the repaint has to be asked for.
    desk_->update();
}

void TReportViewer::paintDesk(QPainter& painter)
{
    painter.fillRect(desk_->rect(), QColor(0x80, 0x80, 0x80));
    if (PageCount() == 0)
        return;
    const TPreparedPage& page = pages().at(std::size_t(page_ - 1));
    const double s = Scale();
    const QRectF paper(DeadSpace, DeadSpace, page.size.width() * s, page.size.height() * s);
    painter.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    painter.fillRect(paper, Qt::white);
    painter.save();
    // DrawPage() then works from the paper's own corner; the restore below undoes the shift.
    painter.translate(paper.topLeft());
    DrawPage(painter, page, s);
    painter.restore();
}

void TReportViewer::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    if (OnStatusChange)
        Fire([this] { OnStatusChange(this); });
}

void TReportViewer::Print()
{
    // Pages given through SetPages() have no report behind them, so nothing is printed from here.
    if (report_)
        report_->Print();
}

} // namespace rpt
