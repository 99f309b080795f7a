/*
 * Shows a report's bands on a scrollable widget and lets the mouse edit them. DesignSurface
 * forwards paint, mouse and key events to TReportDesigner, which holds the state. Pixel positions
 * are not cached: BandArea and ItemRect work them out from the order BandsInOrder gives, and
 * painting and hit tests both rely on them. A drag starts in press, which records its kind and
 * starting geometry, goes on in move, which writes straight into the report, and ends in release.
 * Finished edits go through changed(), which marks the report modified, lays the surface out again
 * and fires OnChange.
 */
#include "platform/report/ReportDesigner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

constexpr int kCaption = 18;    // the strip naming a band, above its area
constexpr int kRuler = 24;      // left of the bands
constexpr int kHandle = 7;      // the resize square at a picked printable's lower right corner
constexpr int kEdge = 4;        // how near a band's lower edge a press takes that edge

QString bandCaption(const TBand& b)
{
    switch (b.BandType()) {
    case rbTitle: return QStringLiteral("Título");
    case rbPageHeader: return QStringLiteral("Cabeçalho da página");
    case rbColumnHeader: return QStringLiteral("Cabeçalho das colunas");
    case rbDetail: return QStringLiteral("Detalhe");
    case rbSummary: return QStringLiteral("Resumo");
    case rbPageFooter: return QStringLiteral("Rodapé da página");
    // A group band that has no group still gets its caption, with the names left blank.
    case rbGroupHeader: return QStringLiteral("Cabeçalho do grupo %1 (%2)").arg(b.Group() ? b.Group()->Name() : QString(),
                                                                             b.Group() ? b.Group()->BreakField : QString());
    case rbGroupFooter: return QStringLiteral("Rodapé do grupo %1").arg(b.Group() ? b.Group()->Name() : QString());
    }
    return {};
}

// Points become pixels at 96 to the inch, the scale of the report units, so text stays in
// proportion to the rectangles around it: 9 points give 12 pixels. A font without a point size,
// such as one set in pixels, counts as 8 points.
QFont screenFont(const QFont& designed)
{
    QFont f = designed;
    const double points = designed.pointSizeF() > 0 ? designed.pointSizeF() : 8.0;
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    return f;
}

} // namespace

// A thin widget with no state of its own. It reaches the designer's private handlers as a friend,
// and passes on only left-button events, so other buttons neither start nor end a drag.
class DesignSurface : public QWidget {
public:
    explicit DesignSurface(TReportDesigner* d) : d_(d)
    {
        // Without tracking, Qt sends move events only while a button is held, which is all a drag
        // needs.
        setMouseTracking(false);
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xc8, 0xc8, 0xc8));
        setPalette(p);
    }
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        d_->paint(p);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            d_->press(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            d_->move(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            d_->release(e->position().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Keys not used here go to the base class, so that the widgets above still get their
        // chance at them.
        if (e->key() == Qt::Key_Delete && d_->Selected())
            d_->DeleteSelected();
        else
            QWidget::keyPressEvent(e);
    }
private:
    TReportDesigner* d_;
};

TReportDesigner::TReportDesigner(core::TComponent* owner) : ui::TWinControl(owner)
{
    auto* area = new QScrollArea;
    // The surface must keep the size relayout() gives it; a resizable area would stretch it to the
    // viewport instead of scrolling.
    area->setWidgetResizable(false);
    area->setBackgroundRole(QPalette::Dark);
    surface_ = new DesignSurface(this);
    area->setWidget(surface_);
    InitWidget(area);
    SetBounds(0, 0, 400, 300);
    relayout();
}

// Rounds to the nearest grid step, about 1.89 units: 10 units are 5.29 steps, become 5 steps and
// come back as 9.45 units, or 2.5 mm.
double TReportDesigner::Snap(double units)
{
    const double grade = mm(0.5);
    return std::round(units / grade) * grade;
}

// Selection and band are dropped because they point into the previous report. Neither
// OnSelectionChange nor OnChange fires here, so a caller that shows the selection has to refresh
// it.
void TReportDesigner::SetReport(TReport* report)
{
    report_ = report;
    selected_ = nullptr;
    band_ = nullptr;
    modified_ = false;
    relayout();
}

// Groups nest: with groups A and B the headers come as A, B before the detail and the footers as
// B, A after it. Several bands of one type keep the order the report lists them in. Without a
// report the list is empty.
std::vector<TBand*> TReportDesigner::BandsInOrder() const
{
    std::vector<TBand*> out;
    if (!report_)
        return out;
    auto all = [&](TBandType type) {
        for (TBand* b : report_->Bands())
            if (b->BandType() == type)
                out.push_back(b);
    };
    all(rbTitle);
    all(rbPageHeader);
    all(rbColumnHeader);
    for (TGroup* g : report_->Groups())
        if (g->Header())
            out.push_back(g->Header());
    all(rbDetail);
    for (auto it = report_->Groups().rbegin(); it != report_->Groups().rend(); ++it)
        if ((*it)->Footer())
            out.push_back((*it)->Footer());
    all(rbSummary);
    all(rbPageFooter);
    return out;
}

// Adds up the bands above. With heights 50 and 30 the first area starts at y 18, below its caption
// strip, and the second at 86 (18 + 50 + 18). A band not in the report gives a null rectangle,
// which ItemRect tests for.
QRect TReportDesigner::BandArea(const TBand* band) const
{
    int y = 0;
    const int largura = report_ ? int(std::ceil(report_->PrintableWidth())) : 0;
    for (const TBand* b : BandsInOrder()) {
        // A band of height 0 still takes 2 pixels, so that its lower edge can be seen and grabbed.
        // relayout() uses the same formula; if the two differed, the surface would not fit its
        // bands.
        const int altura = std::max(2, int(std::lround(b->Height)));
        if (b == band)
            return QRect(kRuler, y + kCaption, largura, altura);
        y += kCaption + altura;
    }
    return {};
}

// One report unit is one pixel. Sizes below 1 count as 1, so an empty printable can still be
// picked, and fractions widen to whole pixels: from 34.3 to 54.7 becomes 34 to 55. A printable
// without a parent gives a null rectangle.
QRect TReportDesigner::ItemRect(const TPrintable* p) const
{
    if (!p || !p->Parent())
        return {};
    const QRect area = BandArea(p->Parent());
    if (area.isNull())
        return {};
    return QRectF(area.left() + p->Left, area.top() + p->Top, std::max(1.0, p->Width), std::max(1.0, p->Height))
        .toAlignedRect();
}

// Must follow any change to the bands or their heights, since the scroll range comes from the
// surface's size. An extra ruler's width on the right and 40 pixels below leave some room around
// the bands.
void TReportDesigner::relayout()
{
    int altura = 0;
    for (const TBand* b : BandsInOrder())
        altura += kCaption + std::max(2, int(std::lround(b->Height)));
    const int largura = report_ ? int(std::ceil(report_->PrintableWidth())) : 200;
    surface_->resize(kRuler + largura + kRuler, altura + 40);
    surface_->update();
}

// Only the height counts, so a point beside a band still finds it. The caption strip belongs to
// its band, except that its first rows go to the band above, whose lower edge reaches kEdge pixels
// further and which is met first.
TBand* TReportDesigner::bandAt(QPoint at) const
{
    for (TBand* b : BandsInOrder()) {
        const QRect a = BandArea(b);
        if (at.y() >= a.top() - kCaption && at.y() <= a.bottom() + kEdge)
            return b;
    }
    return nullptr;
}

// Searches in the reverse of painting order, so that the printable drawn on top wins where several
// overlap. The extra pixel on each side makes thin lines easier to hit.
TPrintable* TReportDesigner::itemAt(QPoint at) const
{
    const std::vector<TBand*> bandas = BandsInOrder();
    for (auto b = bandas.rbegin(); b != bandas.rend(); ++b) {
        const auto& itens = (*b)->Printables();
        for (auto it = itens.rbegin(); it != itens.rend(); ++it)
            if (ItemRect(*it).adjusted(-1, -1, 1, 1).contains(at))
                return *it;
    }
    return nullptr;
}

// Picking the same printable again does nothing, unless its band is no longer the current one.
// Selecting null keeps band_, so a band can be current with no printable picked.
void TReportDesigner::Select(TPrintable* printable)
{
    if (printable == selected_ && (!printable || printable->Parent() == band_))
        return;
    selected_ = printable;
    if (printable)
        band_ = printable->Parent();
    surface_->update();
    if (OnSelectionChange)
        Fire([this] { OnSelectionChange(this); });
}

void TReportDesigner::changed()
{
    modified_ = true;
    relayout();
    if (OnChange)
        Fire([this] { OnChange(this); });
}

void TReportDesigner::Changed() { changed(); }

// The pointer is cleared before the delete, so that no repaint or handler meets a freed printable
// through it. The event is fired directly because Select(nullptr) would now see no difference and
// return early.
void TReportDesigner::DeleteSelected()
{
    if (!selected_)
        return;
    TPrintable* p = selected_;
    selected_ = nullptr;
    delete p;
    changed();
    if (OnSelectionChange)
        Fire([this] { OnSelectionChange(this); });
}

// Takes the lowest free number, so with Texto1 and Texto3 present the next is Texto2. It needs a
// report, which press() checks before placing anything.
QString TReportDesigner::newName(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString nome = base + QString::number(n);
        if (!report_->FindComponent(nome))
            return nome;
    }
}

// Makes the printable of the chosen tool, owned by the report, and hangs it on the band at the
// snapped point, never left of or above the band's corner. The select tool gives null.
TPrintable* TReportDesigner::place(TBand& band, QPointF inBand)
{
    TPrintable* p = nullptr;
    switch (Tool) {
    case dtLabel: {
        auto* l = new TLabel(report_);
        l->SetName(newName(QStringLiteral("Texto")));
        l->Caption = QStringLiteral("Texto");
        l->AutoSize = false;
        p = l;
        break;
    }
    case dtDBText: {
        auto* d = new TDBText(report_);
        d->SetName(newName(QStringLiteral("Campo")));
        p = d;
        break;
    }
    case dtShape: {
        auto* s = new TShape(report_);
        s->SetName(newName(QStringLiteral("Linha")));
        p = s;
        p->Height = mm(2);
        break;
    }
    case dtImage: {
        auto* i = new TImage(report_);
        i->SetName(newName(QStringLiteral("Imagem")));
        p = i;
        p->Width = mm(20);
        p->Height = mm(10);
        break;
    }
    case dtBarCode: {
        auto* c = new TDBBarCode(report_);
        c->SetName(newName(QStringLiteral("Barras")));
        p = c;
        p->Width = mm(103);
        p->Height = mm(13);
        break;
    }
    case dtSelect:
        return nullptr;
    }
    // Exactly 17 high or 65 wide means no case above chose that size; such sizes are replaced by
    // whole millimetres. The sizes set above are different numbers and stay.
    if (p->Height == 17)
        p->Height = mm(5);
    if (p->Width == 65)
        p->Width = mm(30);
    p->Font = QFont(QStringLiteral("Courier New"), 10);
    p->Left = Snap(std::max(0.0, inBand.x()));
    p->Top = Snap(std::max(0.0, inBand.y()));
    p->SetParent(&band);
    return p;
}

// Decides what a press means, in a fixed order: place with the active tool, resize the picked
// printable, pick and move another, or take a band and perhaps its edge. Only the last three can
// start a drag.
void TReportDesigner::press(QPoint at)
{
    drag_ = dgNone;
    dragMoved_ = false;
    dragStart_ = at;
    surface_->setFocus();
    if (!report_)
        return;
    TBand* banda = bandAt(at);
    if (Tool != dtSelect) {
        if (!banda)
            return;
        const QRect area = BandArea(banda);
        TPrintable* novo = place(*banda, QPointF(at - area.topLeft()));
        // The tool goes back to selecting before any event fires, so handlers already see it
        // reset.
        Tool = dtSelect;
        band_ = banda;
        Select(novo);
        changed();
        return;
    }
    // The picked printable's corner first: it may overlap another printable.
    if (selected_) {
        const QRect r = ItemRect(selected_);
        // The sensitive square is 14 pixels wide around the corner, twice the handle drawn: for a
        // corner at (100, 50) it covers x 93 to 106 and y 43 to 56.
        if (QRect(r.bottomRight() - QPoint(kHandle, kHandle), QSize(kHandle * 2, kHandle * 2)).contains(at)) {
            drag_ = dgResize;
            startRect_ = QRectF(selected_->Left, selected_->Top, selected_->Width, selected_->Height);
            return;
        }
    }
    if (TPrintable* p = itemAt(at)) {
        Select(p);
        drag_ = dgMove;
        startRect_ = QRectF(p->Left, p->Top, p->Width, p->Height);
        return;
    }
    band_ = banda;
    Select(nullptr);
    if (banda && std::abs(at.y() - BandArea(banda).bottom()) <= kEdge) {
        drag_ = dgBandHeight;
        startRect_ = QRectF(0, 0, 0, banda->Height);
    }
    // Needed when nothing was picked before: Select(nullptr) then returns without repainting, and
    // the newly current band would not be highlighted.
    surface_->update();
}

// Works from the geometry at the start of the drag plus the whole distance moved, not from step to
// step; otherwise snapping would swallow slow movements.
void TReportDesigner::move(QPoint at)
{
    const QPointF delta = at - dragStart_;
    // Movements under 2 pixels in all are ignored, so a slightly shaky click moves nothing. Once
    // past that, the drag stays live even if the mouse returns to its start.
    if (drag_ == dgNone || (!dragMoved_ && std::abs(delta.x()) + std::abs(delta.y()) < 2))
        return;
    dragMoved_ = true;
    switch (drag_) {
    case dgMove:
        selected_->Left = Snap(std::max(0.0, startRect_.left() + delta.x()));
        selected_->Top = Snap(std::max(0.0, startRect_.top() + delta.y()));
        break;
    case dgResize:
        // One grid step is the least size, so a printable cannot be shrunk away or turned inside
        // out.
        selected_->Width = std::max(mm(0.5), Snap(startRect_.width() + delta.x()));
        selected_->Height = std::max(mm(0.5), Snap(startRect_.height() + delta.y()));
        break;
    case dgBandHeight:
        if (band_)
            band_->Height = std::max(0.0, Snap(startRect_.height() + delta.y()));
        // Changing a band's height shifts the bands below it and the surface's size, so a repaint
        // alone is not enough here.
        relayout();
        return;
    case dgNone:
        break;
    }
    surface_->update();
}

// A press and release without a drag leaves the report unmodified. A real drag is announced once,
// here, however many moves it had.
void TReportDesigner::release(QPoint at)
{
    const Drag era = drag_;
    drag_ = dgNone;
    if (!dragMoved_)
        return;
    move(at);
    dragMoved_ = false;
    // Dropped on another band, the printable goes to it, where it was let go.
    if (era == dgMove && selected_) {
        TBand* destino = bandAt(at);
        if (destino && destino != selected_->Parent()) {
            // Taken before the change of parent, since ItemRect measures from the parent's area.
            // Top is then recounted from the new band, while Left stays because the bands share
            // one left edge.
            const QRect antes = ItemRect(selected_);
            const QRect area = BandArea(destino);
            selected_->SetParent(destino);
            selected_->Top = Snap(std::max(0.0, double(antes.top() - area.top())));
            band_ = destino;
        }
    }
    changed();
}

// Draws each band as caption strip, white area, dots and printables, in list order, so later
// printables cover earlier ones. Data fields show their field name in brackets, as no data is read
// here.
void TReportDesigner::paint(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!report_)
        return;
    for (TBand* b : BandsInOrder()) {
        const QRect area = BandArea(b);
        const QRect faixa(area.left(), area.top() - kCaption, area.width(), kCaption);
        p.fillRect(faixa, b == band_ ? QColor(0xa8, 0xc4, 0xe8) : QColor(0xe4, 0xe4, 0xe4));
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(faixa.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1 — %2 mm").arg(bandCaption(*b)).arg(b->Height * 25.4 / 96.0, 0, 'f', 1));
        p.fillRect(area, Qt::white);
        // A dot every 5 mm for the eye; the grid itself is half a millimetre.
        p.setPen(QColor(0xb0, 0xb0, 0xb0));
        for (double x = 0; x < area.width(); x += mm(5))
            for (double y = 0; y < area.height(); y += mm(5))
                p.drawPoint(QPointF(area.left() + x, area.top() + y));
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());
        for (TPrintable* item : b->Printables()) {
            const QRect r = ItemRect(item);
            p.save();
            // Text longer than its printable is cut at the edge. The save and restore around it
            // keep clip, font and pen from leaking into the next printable.
            p.setClipRect(r.adjusted(0, 0, 1, 1));
            // The first matching class wins, so a class derived from another one tested here has
            // to come before it.
            if (auto* l = dynamic_cast<TLabel*>(item)) {
                p.setFont(screenFont(l->Font));
                p.setPen(Qt::black);
                p.drawText(r, int(Qt::AlignVCenter) | (l->Alignment == taRightJustify ? Qt::AlignRight
                                                       : l->Alignment == taCenter     ? Qt::AlignHCenter
                                                                                      : Qt::AlignLeft),
                           l->Caption);
            } else if (auto* c = dynamic_cast<TDBBarCode*>(item)) {
                p.fillRect(r, QColor(0xf4, 0xf4, 0xf4));
                // The bars are only a sketch: their widths come from the x position on the
                // surface, not from any data.
                for (int x = r.left() + 2; x < r.right() - 2; x += 5)
                    p.fillRect(QRect(x, r.top() + 2, (x / 5) % 3 == 0 ? 3 : 1, r.height() - 4), Qt::black);
                p.fillRect(QRect(r.left() + 4, r.center().y() - 7, std::min(r.width() - 8, 160), 14), Qt::white);
                p.drawText(r, Qt::AlignCenter, QStringLiteral("||| %1").arg(c->DataField));
            } else if (auto* d = dynamic_cast<TDBText*>(item)) {
                p.fillRect(r, QColor(0xff, 0xf6, 0xd8));
                p.setFont(screenFont(d->Font));
                p.setPen(QColor(0x60, 0x40, 0x00));
                p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("[%1]").arg(d->DataField));
            } else if (auto* s = dynamic_cast<TShape*>(item)) {
                p.setPen(QPen(Qt::black, std::max(1.0, s->PenWidth)));
                if (s->Shape == stHorLine)
                    p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
                else if (s->Shape == stVertLine)
                    p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
                else
                    p.drawRect(r.adjusted(0, 0, -1, -1));
            } else if (auto* i = dynamic_cast<TImage*>(item)) {
                if (i->Picture.isNull()) {
                    p.fillRect(r, QColor(0xe8, 0xe8, 0xf8));
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("Imagem"));
                } else {
                    p.drawImage(r, i->Picture);
                }
            } else if (auto* sub = dynamic_cast<TSubReport*>(item)) {
                p.fillRect(r, QColor(0xe0, 0xf0, 0xe0));
                p.setPen(Qt::darkGreen);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           QStringLiteral("Sub-relatório %1").arg(sub->Name()));
            } else {
                p.setPen(Qt::darkGray);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.drawText(r, Qt::AlignCenter, item->Name());
            }
            p.restore();
            // Drawn after the restore, because the frame and the handle reach outside the
            // printable's clip.
            if (item == selected_) {
                p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(-1, -1, 0, 0));
                p.fillRect(QRect(r.bottomRight() - QPoint(kHandle / 2, kHandle / 2), QSize(kHandle, kHandle)),
                           QColor(0x20, 0x60, 0xd0));
            }
        }
    }
}

} // namespace rpt
