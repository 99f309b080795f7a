#pragma once
// The drawing surface of the report designer: the report's bands one under the other, in the order
// they print, each with its printables where they print. With the mouse a printable is picked,
// moved (onto another band too) and resized by its corner, a band made taller or shorter by its
// lower edge, and a new printable placed where the chosen tool clicks; Delete removes the picked
// one. Positions go to a half-millimetre grid, so the stored layout reads back the same. What the
// surface changes is the report itself: its template, saved, prints what the surface shows.
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"

class QScrollArea;

namespace rpt {

enum TDesignTool { dtSelect, dtLabel, dtDBText, dtShape, dtImage, dtBarCode };

class TReportDesigner : public ui::TWinControl {
    NORIX_CLASS(TReportDesigner, ui::TWinControl)
public:
    explicit TReportDesigner(core::TComponent* owner);

    TReport* Report() const { return report_; }
    void SetReport(TReport* report);

    // The kind of printable the next click on a band places (back to dtSelect once placed).
    TDesignTool Tool = dtSelect;
    TPrintable* Selected() const { return selected_; }
    void Select(TPrintable* printable);
    TBand* SelectedBand() const { return band_; }
    void DeleteSelected();
    // Redraws after the printables were changed from outside (the property fields).
    void Changed();
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // The bands in the order the surface shows them (the order they print).
    std::vector<TBand*> BandsInOrder() const;
    // Surface pixels: a band's area (below its caption strip) and a printable's rectangle.
    QRect BandArea(const TBand* band) const;
    QRect ItemRect(const TPrintable* printable) const;
    QWidget* Surface() const { return surface_; }

    ui::TNotifyEvent OnSelectionChange;
    ui::TNotifyEvent OnChange;

    // The grid positions snap to: half a millimetre.
    static double Snap(double units);

private:
    friend class DesignSurface;
    enum Drag { dgNone, dgMove, dgResize, dgBandHeight };
    void paint(class QPainter& painter);
    void press(QPoint at);
    void move(QPoint at);
    void release(QPoint at);
    void relayout();
    TBand* bandAt(QPoint at) const;
    TPrintable* itemAt(QPoint at) const;
    TPrintable* place(TBand& band, QPointF inBand);
    QString newName(const QString& base) const;
    void changed();

    TReport* report_ = nullptr;
    TPrintable* selected_ = nullptr;
    TBand* band_ = nullptr;
    QWidget* surface_ = nullptr;
    bool modified_ = false;
    Drag drag_ = dgNone;
    QPoint dragStart_;
    QRectF startRect_;        // report units: the printable's (or the band's height) when the drag began
    bool dragMoved_ = false;
};

} // namespace rpt
