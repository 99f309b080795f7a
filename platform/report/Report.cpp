/*
 * Lays a report out as pages of positioned items and draws those pages on a printer or into a PDF.
 * TReport::Prepare walks the dataset and passes bands to Layout, which breaks pages and has the
 * printables append their items; DrawPage later paints the items without going back to the data.
 * Positions stay in 1/96 inch until DrawPage scales them to the device. Bands, printables and
 * groups are linked by plain pointers, which their destructors unhook. The spooler and the printer
 * settings are shared by the whole process.
 */
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"
#include "platform/ui/Dialogs.h"

namespace rpt {

namespace {

// The unit of the whole layout, whatever the device: mm(210) is about 793.7 units, and a 300 dpi
// PDF draws them at 300 / 96 = 3.125 dots each.
constexpr double unitsPerInch = 96.0;
constexpr double a4Width = 210.0, a4Height = 297.0;   // mm
constexpr double largeHeight = 1e6;
// Stands for the number of pages in a text laid out before the pages are counted.
const QChar kPageCountMark(0xE000);

// The design font in report units: points become pixels of 1/96 inch.
QFont unitsFont(const QFont& designed)
{
    QFont f = designed;
    // pointSizeF() is -1 for a font whose size was set in pixels; such a font is taken as 8
    // points.
    const double points = designed.pointSizeF() > 0 ? designed.pointSizeF() : 8.0;
    // A size in pixels follows the painter's scale alone, while one in points would also be
    // resolved against the device's resolution. 8 points become 8 * 96 / 72 = 10.67, rounded to
    // 11.
    f.setPixelSize(std::max(1, int(std::lround(points * unitsPerInch / 72.0))));
    return f;
}

int qtAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    case taLeftJustify: break;
    }
    return Qt::AlignLeft;
}

QPageLayout a4Layout(TOrientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// A page of a paper of its own (a pre-printed form) keeps its size; the others are A4.
QPageLayout pageLayout(const TPreparedPage& page)
{
    // Back to millimetres, compared with half a millimetre to spare because the size went through
    // units and floating point. A4 is recognised upright or lying, and `orientation` then decides
    // how it is turned.
    const double w = page.size.width() * 25.4 / unitsPerInch, h = page.size.height() * 25.4 / unitsPerInch;
    const bool a4 = (std::abs(w - a4Width) < 0.5 && std::abs(h - a4Height) < 0.5)
                    || (std::abs(w - a4Height) < 0.5 && std::abs(h - a4Width) < 0.5);
    if (a4 || page.size.isEmpty())
        return a4Layout(page.orientation);
    // The width and height are already those of the page as laid out, so the layout is Portrait
    // even for a wide form: Landscape would swap them.
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, QStringLiteral("Custom")), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

class PrinterSpooler : public TPrintSpooler {
public:
    // An output file name takes precedence over the printer. An empty report does nothing, neither
    // a file nor a print job.
    void PrintPages(const TPreparedReport& pages, const TPrintTarget& target, const QString& title) override
    {
        if (pages.empty())
            return;
        if (!target.outputFile.isEmpty()) {
            WritePdf(pages, target.outputFile, title);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        if (!target.printerName.isEmpty())
            printer.setPrinterName(target.printerName);
        printer.setDocName(title);
        // Puts the origin at the corner of the paper, not of the printable area, since the layout
        // has already counted the margins from there.
        printer.setFullPage(true);
        printer.setPageLayout(pageLayout(pages.front()));
        QPainter painter;
        if (!painter.begin(&printer)) {
            const QString nome = target.printerName.isEmpty() ? printer.printerName() : target.printerName;
            throw core::Exception(nome.isEmpty() ? QStringLiteral("Não foi possível imprimir: nenhuma impressora instalada.")
                                                 : QStringLiteral("Não foi possível imprimir em ") + nome);
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The new layout must be set before newPage(), as it applies to the page that call
                // starts.
                printer.setPageLayout(pageLayout(pages[i]));
                printer.newPage();
            }
            DrawPage(painter, pages[i], printer.resolution() / unitsPerInch);
        }
    }
};

PrinterSpooler printerSpooler;
// Not owned; while it is null, Spooler() gives the built-in printerSpooler.
TPrintSpooler* currentSpooler = nullptr;

} // namespace

double mm(double millimetres) { return millimetres * unitsPerInch / 25.4; }

// ---- prepared pages -------------------------------------------------------------------------

QStringList TPreparedPage::Texts() const
{
    std::vector<const TPageItem*> texts;
    for (const TPageItem& i : items)
        if (i.kind == TPageItem::Text && !i.text.isEmpty())
            texts.push_back(&i);
    std::stable_sort(texts.begin(), texts.end(), [](const TPageItem* a, const TPageItem* b) {
        if (a->rect.top() != b->rect.top())
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const TPageItem* i : texts)
        out << i->text;
    return out;
}

// Gives the first item of that name, in any letter case, or nullptr. The name is the printable's,
// so a detail band repeats it for each record: FindAll gets them all. The pointers lead into
// `items` and last only as long as it is unchanged.
const TPageItem* TPreparedPage::Find(const QString& name) const
{
    for (const TPageItem& i : items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

std::vector<const TPageItem*> TPreparedPage::FindAll(const QString& name) const
{
    std::vector<const TPageItem*> out;
    for (const TPageItem& i : items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            out.push_back(&i);
    return out;
}

// Paints one prepared page on a painter that has already begun; `scale` is device dots per report
// unit. The painter's state is saved and restored, so the scale and hints set here do not pile up
// from page to page.
void DrawPage(QPainter& painter, const TPreparedPage& page, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Setting a font costs a paint engine a lookup: only when it changes.
    const QFont* font = nullptr;
    for (const TPageItem& i : page.items) {
        switch (i.kind) {
        case TPageItem::Text:
            if (i.text.isEmpty())
                break;
            painter.setPen(Qt::black);
            if (!font || !(*font == i.font)) {
                painter.setFont(i.font);
                font = &i.font;
            }
            painter.drawText(i.rect, i.flags, i.text);
            break;
        case TPageItem::Line: {
            painter.setPen(QPen(Qt::black, i.penWidth));
            painter.setBrush(Qt::NoBrush);
            if (i.shape == stRectangle) {
                painter.drawRect(i.rect);
            } else if (i.shape == stVertLine) {
                // A line runs through the middle of its rectangle, not along an edge: a vertical
                // one in a rectangle from 100 to 110 is drawn at x = 105.
                const double x = i.rect.center().x();
                painter.drawLine(QPointF(x, i.rect.top()), QPointF(x, i.rect.bottom()));
            } else {
                const double y = i.rect.center().y();
                painter.drawLine(QPointF(i.rect.left(), y), QPointF(i.rect.right(), y));
            }
            break;
        }
        case TPageItem::Image:
            // The picture's own choice holds for it alone; the hint goes back on for the items
            // after it.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, i.smooth);
            painter.drawImage(i.rect, i.image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            break;
        case TPageItem::Bars:
            // Unsmoothed, so that on a screen or a bitmap every bar keeps a sharp edge.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.drawRects(i.bars.data(), int(i.bars.size()));
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    painter.restore();
}

void WritePdf(const TPreparedReport& pages, const QString& fileName, const QString& title)
{
    TPdfFile pdf(fileName, title);
    pdf.Add(pages);
    pdf.Close();
}

TPdfFile::TPdfFile(const QString& fileName, const QString& title) : fileName_(fileName), title_(title) {}

// Without Close() the painter ends into the saved file, which then drops what it got: the old
// file stays.
TPdfFile::~TPdfFile() = default;

// Opens the chain that a page goes through: painter_ draws on writer_, which writes to file_. They
// are made in this order and must be ended in the reverse one, as Close() does.
void TPdfFile::begin(TOrientation orientation)
{
#ifdef __GLIBC__
    // Qt's PDF engine takes and frees some tens of megabytes of buffers for every page it writes.
    // glibc gives such a heap top back to the system at each free, and takes it again for the next
    // page, page faults and all, until a block near its 32 MB limit has been freed: then it keeps
    // up to twice that. One freed here spares every page of the file.
    void* volatile bloco = std::malloc(32 * 1024 * 1024 - 64 * 1024);   // volatile: not optimised away
    std::free(bloco);
#endif
    file_ = std::make_unique<QSaveFile>(fileName_);
    // QSaveFile then writes straight into the file, without the temporary one that commit()
    // otherwise renames over it.
    file_->setDirectWriteFallback(true);   // a writable file in a folder that is not
    if (!file_->open(QIODevice::WriteOnly))
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + fileName_);
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setResolution(300);
    writer_->setTitle(title_);
    writer_->setCreator(QStringLiteral("Norix"));
    writer_->setPageLayout(a4Layout(orientation));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get()))
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + fileName_);
}

void TPdfFile::Add(const TPreparedPage& page)
{
    // painter_ also tells whether the file has been begun. The writer starts with its first page
    // open, so only later pages call newPage().
    if (!painter_)
        begin(page.orientation);
    else {
        writer_->setPageLayout(pageLayout(page));
        writer_->newPage();
    }
    DrawPage(*painter_, page, writer_->resolution() / unitsPerInch);
}

void TPdfFile::Add(const TPreparedReport& pages)
{
    for (const TPreparedPage& page : pages)
        Add(page);
}

// Call it once, after the last Add(): with no painter_ open it begins a file, which is how a
// report without pages becomes a PDF of one blank page.
void TPdfFile::Close()
{
    if (!painter_)
        begin(poPortrait);
    // Ending the painter makes the writer finish the PDF, so it must come before commit(). The
    // writer is dropped first too, as it holds a pointer to file_.
    painter_->end();
    painter_.reset();
    writer_.reset();
    if (!file_->commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + fileName_);
}

// ---- printables -----------------------------------------------------------------------------

TPrintable::TPrintable(core::TComponent* owner) : core::TComponent(owner)
{
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSizeF(8);
}

TPrintable::~TPrintable() { SetParent(nullptr); }

// Moves the printable between the bands' lists, which do not own it. Printables generate in list
// order, so setting the same band again moves this one to the end, drawn over the others.
void TPrintable::SetParent(TBand* band)
{
    if (parent_) {
        auto& list = parent_->printables_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = band;
    if (band)
        band->printables_.push_back(this);
}

// The printable's rectangle on the page, in units. With AlignToBand it spans the band's whole
// width and ignores Left and Width, so that Alignment works against the band.
QRectF TPrintable::Area(double bandTop, double bandLeft) const
{
    if (AlignToBand && parent_)
        return QRectF(bandLeft, bandTop + Top, parent_->Width(), Height);
    return QRectF(bandLeft + Left, bandTop + Top, Width, Height);
}

TReport* TPrintable::Report() const { return parent_ ? parent_->Report() : nullptr; }

// Font can be assigned directly, with no setter to notice it, so the cached font is kept with the
// Font it was made from and made again when the two differ.
const QFont& TPrintable::UnitsFont() const
{
    if (!unitsFontMade_ || !(unitsFontOf_ == Font)) {
        unitsFontOf_ = Font;
        unitsFont_ = unitsFont(Font);
        unitsFontMade_ = true;
    }
    return unitsFont_;
}

double TPrintable::TextWidth(const QString& text) const
{
    return QFontMetricsF(UnitsFont()).horizontalAdvance(text);
}

// Wrapped text starts at the top of its rectangle; a single line is centred in its height.
TPageItem TPrintable::TextItem(double bandTop, double bandLeft, const QString& text, bool wrap) const
{
    TPageItem item;
    item.name = Name();
    item.text = text;
    item.font = UnitsFont();
    item.rect = Area(bandTop, bandLeft);
    item.flags = qtAlignment(Alignment) | (wrap ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter);
    return item;
}

void TPrintable::Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out)
{
    out.push_back(TextItem(bandTop, bandLeft, PrintText(pageNumber), false));
}

void TLabel::SetCaption(const QString& caption)
{
    Caption = caption;
    if (!AutoSize)
        return;
    // The right edge must be read before Width changes. A right-justified label from 100 to 150
    // whose new text is 30 wide gets Width 31 and moves to Left 119, still ending at 150.
    const double right = Right();
    Width = TextWidth(caption) + 1;
    if (Alignment == taRightJustify)
        Left = right - Width;
}

// The printable's own DataSet comes before the report's. The field is looked up at each call, so
// no pointer is kept across a closing of the dataset; without an open dataset the result is
// nullptr and PrintText gives an empty text.
db::TField* TDBText::Field() const
{
    db::TDataSet* ds = DataSet ? DataSet : (Report() ? Report()->DataSet() : nullptr);
    return ds && ds->Active() ? ds->FindField(DataField) : nullptr;
}

QString TDBText::PrintText(int) const
{
    const db::TField* f = Field();
    return f ? f->DisplayText() : QString();
}

// Measures the text of the current record, so it must be called while that record is current. The
// result is never below the designed Height: with Height 13, a text of 38.4 units gives 39 and an
// empty one 13.
double TDBMemo::NeededHeight() const
{
    if (!Stretch)
        return Height;
    const QRectF needed = QFontMetricsF(UnitsFont()).boundingRect(
        QRectF(0, 0, Width, largeHeight), Qt::TextWordWrap, PrintText(0));
    return std::max(Height, std::ceil(needed.height()));
}

void TDBMemo::Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out)
{
    TPageItem item = TextItem(bandTop, bandLeft, PrintText(pageNumber), true);
    // The same measure that TBand::NeededHeight uses, so the text fills the room the band was
    // given.
    item.rect.setHeight(NeededHeight());
    out.push_back(item);
}

// The clock is read at each call, so items laid out at different moments may show different times.
// In the format texts nn is the minutes, as mm is the month.
QString TSysData::PrintText(int pageNumber) const
{
    const core::TDateTime now = core::Now();
    switch (Data) {
    case sdDate: return Text + core::DateToStr(now);
    case sdTime: return Text + core::FormatDateTime(QStringLiteral("hh:nn:ss"), now);
    case sdDateTime: return Text + core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), now);
    case sdPageNumber: return Text + QString::number(pageNumber);
    // The count is known once every page is laid out: Prepare writes it over the mark.
    case sdPageCount: return Text + kPageCountMark;
    case sdPageNofM: return Text + QString::number(pageNumber) + u'/' + kPageCountMark;
    }
    return Text;
}

void TShape::Generate(double bandTop, double bandLeft, int, std::vector<TPageItem>& out)
{
    TPageItem item;
    item.kind = TPageItem::Line;
    item.name = Name();
    item.rect = Area(bandTop, bandLeft);
    item.shape = Shape;
    item.penWidth = PenWidth;
    out.push_back(item);
}

// The rectangle keeps the designed height: unlike TDBMemo, it does not grow with the text.
void TMemo::Generate(double bandTop, double bandLeft, int, std::vector<TPageItem>& out)
{
    out.push_back(TextItem(bandTop, bandLeft, Lines.join(QLatin1Char('\n')), true));
}

void TImage::Generate(double bandTop, double bandLeft, int, std::vector<TPageItem>& out)
{
    if (Picture.isNull())
        return;
    TPageItem item;
    item.kind = TPageItem::Image;
    item.name = Name();
    // Built from Left and Width directly, not through Area(), so AlignToBand does not move or
    // stretch a picture.
    item.rect = QRectF(bandLeft + Left, bandTop + Top, Width, Height);
    item.image = Picture;
    item.smooth = Smooth;
    out.push_back(item);
}

namespace {

// Spreads the modules over the full width of `rect`, so the rectangle sets the size of the bars.
// `modules` must be above 0, which both callers check. With 27 modules in 270 units, a bar (4, 3)
// starts 40 units from the left and is 30 wide.
TPageItem barsItem(const QString& name, const QRectF& rect, const std::vector<std::pair<int, int>>& bars, int modules)
{
    TPageItem item;
    item.kind = TPageItem::Bars;
    item.name = name;
    item.rect = rect;
    const double module = rect.width() / modules;
    item.bars.reserve(bars.size());
    for (const auto& [start, width] : bars)
        item.bars.emplace_back(rect.left() + start * module, rect.top(), width * module, rect.height());
    return item;
}

} // namespace

void TBarCode::Generate(double bandTop, double bandLeft, int, std::vector<TPageItem>& out)
{
    if (Bars.empty() || Modules <= 0)
        return;
    std::vector<std::pair<int, int>> bars;
    bars.reserve(Bars.size());
    for (const TBar& b : Bars)
        bars.emplace_back(b.start, b.width);
    out.push_back(barsItem(Name(), Area(bandTop, bandLeft), bars, Modules));
}

void TBarCode::SetBars(const std::vector<std::pair<int, int>>& bars, int modules)
{
    Bars.clear();
    Bars.reserve(bars.size());
    for (const auto& [start, width] : bars)
        Bars.push_back({start, width});
    Modules = modules;
}

void TDBBarCode::Generate(double bandTop, double bandLeft, int, std::vector<TPageItem>& out)
{
    const db::TField* f = Field();
    int modules = 0;
    // Spaces around the value, as a padded column gives, would make interleaved 2 of 5 refuse it
    // and Code 128 print them as symbols.
    const QString valor = f && !f->IsNull() ? f->AsString().trimmed() : QString();
    // An empty value stops here, since Interleaved2of5Bars would still give the start and stop
    // bars for it. A null field, a blank one or a value that cannot be encoded prints nothing.
    const auto bars = valor.isEmpty()                ? std::vector<std::pair<int, int>>()
                      : BarCodeType == bcCode128 ? Code128Bars(valor, modules)
                                                     : Interleaved2of5Bars(valor, modules);
    if (!bars.empty() && modules > 0)
        out.push_back(barsItem(Name(), Area(bandTop, bandLeft), bars, modules));
}

// ---- sub-reports ----------------------------------------------------------------------------

TSubReport::TSubReport(core::TComponent* owner) : TPrintable(owner), child_(new TReport(this))
{
    child_->SetName(QStringLiteral("ppChildReport"));
    // The sub-report's own area already says where the child starts, so margins of its own would
    // only narrow it.
    child_->LeftMargin = child_->RightMargin = 0;
}

// The one walk behind both measuring and printing, so that the two agree: column headers, the
// bands of the records, then summaries, with `band` told how far down each starts. The child's
// title, page header and page footer bands take no part. The result is the total height.
double TSubReport::layOut(const std::function<void(TBand&, double)>& band) const
{
    double y = 0;
    auto one = [&](TBand& b) {
        bool print = true;
        if (b.BeforePrint)
            b.BeforePrint(b, print);
        if (!print)
            return;
        band(b, y);
        // Taken before AfterPrint, whose changes to the heights then count only for later bands.
        y += b.NeededHeight();
        if (b.AfterPrint)
            b.AfterPrint(b);
    };
    auto run = [&](TBandType type) {
        for (TBand* b : child_->Bands())
            if (b->Enabled && b->BandType() == type)
                one(*b);
    };
    run(rbColumnHeader);
    child_->ForEachRecordBand(one);
    run(rbSummary);
    return y;
}

double TSubReport::NeededHeight() const
{
    // Measuring runs the bands' handlers as printing will: what their AfterPrint changes in the
    // heights is put back, so that the print starts where the measure did.
    std::vector<std::pair<TBand*, double>> alturas;
    for (TBand* b : child_->Bands())
        alturas.emplace_back(b, b->Height);
    // Only the heights are put back. BeforePrint and AfterPrint run here and again in Generate, so
    // a handler that adds up a total must allow for more than one run over the same records.
    const double altura = layOut([](TBand&, double) {});
    for (const auto& [b, h] : alturas)
        b->Height = h;
    return altura;
}

// The child's items go straight onto the parent's current page, with the parent's page number. The
// sub-report is never divided between pages: its whole height counts in the band that holds it.
void TSubReport::Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out)
{
    const QRectF area = Area(bandTop, bandLeft);
    layOut([&](TBand& b, double y) {
        for (TPrintable* p : b.Printables())
            if (p->Enabled)
                p->Generate(area.top() + y, area.left(), pageNumber, out);
    });
}

// ---- bands ----------------------------------------------------------------------------------

TBand::TBand(TReport* report, TBandType type) : core::TComponent(report), report_(report), type_(type)
{
    // The order of creation is the order of printing among bands of the same type.
    report->bands_.push_back(this);
}

TBand::~TBand()
{
    // The printables are not destroyed with the band; they only lose their parent, so that their
    // own destructors do not reach into a list that is gone.
    for (TPrintable* p : printables_)
        p->parent_ = nullptr;
    if (group_)
        (group_->header_ == this ? group_->header_ : group_->footer_) = nullptr;
    auto& list = report_->bands_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

double TBand::Width() const { return report_->PrintableWidth(); }

double TBand::RightmostEdge() const
{
    double right = 0;
    for (const TPrintable* p : printables_)
        right = std::max(right, p->Right());
    return right;
}

double TBand::NeededHeight() const
{
    double needed = Height;
    for (const TPrintable* p : printables_) {
        if (!p->Enabled)
            continue;
        // Keeps the designed space below a printable that grows: in a band of 40, a memo at Top 5
        // with Height 20 has 15 below it, so a text of 50 makes the band 5 + 50 + 15 = 70. For a
        // printable that overhangs the band the gap is 0, not negative.
        const double gapBelow = std::max(0.0, Height - p->Top - p->Height);
        needed = std::max(needed, p->Top + p->NeededHeight() + gapBelow);
    }
    return needed;
}

// ---- groups ----------------------------------------------------------------------------------

TGroup::TGroup(TReport* report)
    : core::TComponent(report), report_(report), header_(new TBand(report, rbGroupHeader)),
      footer_(new TBand(report, rbGroupFooter))
{
    header_->group_ = footer_->group_ = this;
    // Both bands always exist but start with no height, so an unused header or footer takes no
    // room on the page.
    header_->Height = footer_->Height = 0;
    // Groups nest in the order of creation, the first being the outermost; ForEachRecordBand
    // relies on it.
    report->groups_.push_back(this);
}

TGroup::~TGroup()
{
    // Its bands belong to the report and go with it (or with the template they came from).
    for (TBand* b : {header_, footer_})
        if (b)
            b->group_ = nullptr;
    auto& list = report_->groups_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- the report -----------------------------------------------------------------------------

TReport::TReport(core::TComponent* owner) : core::TComponent(owner) {}

TReport::~TReport()
{
    // Bands and printables unhook themselves from the lists held here, so they go first.
    DestroyComponents();
}

double TReport::PageWidth() const
{
    // A valid PaperSize wins over the orientation. A default QSizeF is not valid, which is how
    // PrepareForPrinter takes a borrowed form away again.
    return PaperSize.isValid() ? PaperSize.width() : mm(orientation_ == poPortrait ? a4Width : a4Height);
}
double TReport::PageHeight() const
{
    return PaperSize.isValid() ? PaperSize.height() : mm(orientation_ == poPortrait ? a4Height : a4Width);
}

TBand* TReport::Band(TBandType type) const
{
    for (TBand* b : bands_)
        if (b->BandType() == type)
            return b;
    return nullptr;
}

namespace {

// Lays bands out page by page.
class Layout {
public:
    explicit Layout(TReport& r) : report_(r)
    {
        for (TBand* b : r.Bands())
            if (b->Enabled && b->BandType() == rbPageFooter)
                footerHeight_ += b->Height;
    }

    void startPage()
    {
        TPreparedPage page;
        page.orientation = report_.Orientation();
        page.size = QSizeF(report_.PageWidth(), report_.PageHeight());
        pages.push_back(std::move(page));
        y_ = report_.TopMargin;
        detailsOnPage_ = 0;
        // The title prints on the first page only, above the page header.
        if (pages.size() == 1)
            printAll(rbTitle);
        printAll(rbPageHeader);
        printAll(rbColumnHeader);
    }

    void finishPage()
    {
        // The footer goes to its reserved place at the bottom, however little the page holds. This
        // is the same position as limit(), and the two must stay equal or records would run into
        // the footer.
        y_ = report_.PageHeight() - report_.BottomMargin - footerHeight_;
        printAll(rbPageFooter);
    }

    // A band that does not fit below what is on the page starts a new one, unless the page holds
    // no record yet (an oversized band prints where it is rather than on endless pages).
    void printFitting(TBand& band, bool isDetail)
    {
        // BeforePrint runs once, before the height is measured and before any page break: it may
        // change what the band prints, and so how much room it needs.
        bool print = true;
        if (band.BeforePrint)
            band.BeforePrint(band, print);
        if (!print)
            return;
        if (isDetail && band.NewPageEachRecord && detailsOnPage_ > 0) {
            finishPage();
            startPage();
        }
        const double height = band.NeededHeight();
        // Group bands and summaries move on even from a page without records. The test is not
        // repeated on the new page, so one band opens one page at most: a detail that has just
        // changed page finds detailsOnPage_ at 0.
        if (y_ + height > limit() && (detailsOnPage_ > 0 || !isDetail)) {
            finishPage();
            startPage();
        }
        place(band, height);
        if (isDetail)
            ++detailsOnPage_;
    }

    // Prints the bands of one type where the page stands, with no test for room and no count as
    // records, so it cannot cause a page break from within startPage or finishPage.
    void printAll(TBandType type)
    {
        for (TBand* b : report_.Bands()) {
            if (!b->Enabled || b->BandType() != type)
                continue;
            bool print = true;
            if (b->BeforePrint)
                b->BeforePrint(*b, print);
            if (print)
                place(*b, b->NeededHeight());
        }
    }

    TPreparedReport pages;

private:
    double limit() const { return report_.PageHeight() - report_.BottomMargin - footerHeight_; }

    void place(TBand& band, double height)
    {
        for (TPrintable* p : band.Printables())
            if (p->Enabled)
                p->Generate(y_, report_.LeftMargin, int(pages.size()), pages.back().items);
        y_ += height;
        // Runs once y_ has moved by the height already measured, so a change of height here
        // affects only later bands.
        if (band.AfterPrint)
            band.AfterPrint(band);
    }

    TReport& report_;
    double footerHeight_ = 0;
    double y_ = 0;
    int detailsOnPage_ = 0;
};

} // namespace

const TPreparedReport& TReport::Prepare()
{
    ++prepareCount_;
    if (BeforePrint)
        BeforePrint(*this);
    // Looked at after BeforePrint, which may open the dataset or change its rows.
    db::TDataSet* ds = dataSet_ && dataSet_->Active() ? dataSet_ : nullptr;
    const bool hasRows = ds && !ds->IsEmpty();
    pages_.clear();
    prepared_ = true;
    // No pages at all, not a blank one. With PrintIfEmpty, a report without rows still gets its
    // title, headers, summary and footer.
    if (!PrintIfEmpty && !hasRows)
        return pages_;

    Layout layout(*this);
    layout.startPage();
    // Group headers and footers pass as non-details, so they do not count as records on the page.
    ForEachRecordBand([&](TBand& b) { layout.printFitting(b, b.BandType() == rbDetail); });
    for (TBand* b : bands_)
        if (b->Enabled && b->BandType() == rbSummary)
            layout.printFitting(*b, false);
    layout.finishPage();
    pages_ = std::move(layout.pages);
    // Only now is the count known, so the mark left by TSysData is replaced in the finished items.
    // Their rectangles stay as they were laid out.
    const QString total = QString::number(pages_.size());
    for (TPreparedPage& page : pages_)
        for (TPageItem& item : page.items)
            if (item.kind == TPageItem::Text && item.text.contains(kPageCountMark))
                item.text.replace(kPageCountMark, total);
    return pages_;
}

// Gives `band` the group headers, details and group footers in printing order, for both the main
// report and sub-reports. With groups city and client and records (A, 1), (A, 2), (B, 2), the
// second record changes client only; the third changes city and so closes and opens client as
// well, though its value is the same.
void TReport::ForEachRecordBand(const std::function<void(TBand&)>& band)
{
    db::TDataSet* ds = dataSet_ && dataSet_->Active() ? dataSet_ : nullptr;
    if (!ds)
        return;
    // Each record's group values, read in a pass of their own: a footer must know, while its
    // group's last record is current, that the next record starts another group.
    std::vector<db::TField*> campos;
    for (const TGroup* g : groups_) {
        db::TField* f = ds->FindField(g->BreakField);
        if (!f)
            throw core::Exception(QStringLiteral("O grupo %1 quebra por um campo que os dados não têm: %2")
                                      .arg(g->Name(), g->BreakField));
        campos.push_back(f);
    }
    std::vector<QStringList> chaves;
    if (!campos.empty())
        ForEachRecord([&] {
            QStringList chave;
            // A null compares equal to an empty text, so the two do not break a group between
            // them.
            for (db::TField* f : campos)
                chave << (f->IsNull() ? QString() : f->AsString());
            chaves.push_back(std::move(chave));
        });
    // The outermost group whose value differs between records a and b (groups_.size() when none).
    auto primeiraQuebra = [&](size_t a, size_t b) {
        size_t nivel = 0;
        while (nivel < campos.size() && chaves[a][qsizetype(nivel)] == chaves[b][qsizetype(nivel)])
            ++nivel;
        return nivel;
    };
    auto grupo = [&](size_t nivel, bool cabeca) {
        TBand* b = cabeca ? groups_[nivel]->Header() : groups_[nivel]->Footer();
        if (b && b->Enabled)
            band(*b);
    };
    size_t i = 0;
    ForEachRecord([&] {
        // (A record the first pass did not see, one a band's handler added, opens no group.)
        const bool conhecido = i < chaves.size();
        // The first record opens all groups, outermost first; a later one opens those from the
        // first level that differs inwards.
        if (conhecido)
            for (size_t nivel = i == 0 ? 0 : primeiraQuebra(i - 1, i); nivel < campos.size(); ++nivel)
                grupo(nivel, true);
        for (TBand* b : bands_)
            if (b->Enabled && b->BandType() == rbDetail)
                band(*b);
        if (conhecido) {
            // The last record closes all groups, as if level 0 changed after it. Footers go from
            // the innermost out to `ate`; when nothing changes, `ate` equals the number of groups
            // and the loop does not run.
            const size_t ate = i + 1 == chaves.size() ? 0 : primeiraQuebra(i, i + 1);
            for (size_t nivel = campos.size(); nivel-- > ate;)
                grupo(nivel, false);
        }
        ++i;
    });
}

// Runs `each` with the dataset on every record in turn, then returns to the record it was on. A
// callback that moves this dataset must come back, as Next() goes on from wherever it stands.
void TReport::ForEachRecord(const std::function<void()>& each)
{
    db::TDataSet* ds = dataSet_ && dataSet_->Active() ? dataSet_ : nullptr;
    if (!ds)
        return;
    const db::TBookmark where = ds->GetBookmark();
    ds->DisableControls();
    // As a destructor, this also runs when a band's handler throws. The bookmark is checked
    // because a handler may have removed its record, and the controls come back on last, so they
    // do not follow the way back.
    struct Restore {
        db::TDataSet* ds;
        db::TBookmark where;
        ~Restore()
        {
            if (where.isValid() && ds->BookmarkValid(where))
                ds->GotoBookmark(where);
            ds->EnableControls();
        }
    } restore{ds, where};
    for (ds->First(); !ds->Eof(); ds->Next())
        each();
}

// False means only that the dialog was cancelled; a failure to print raises an exception, and
// AfterPrint does not run then.
bool TReport::Print()
{
    ui::TPrintDialog dialog(nullptr);
    if (!dialog.Execute())
        return false;
    Prepare();
    Spooler().PrintPages(pages_, {dialog.PrinterName, dialog.OutputFile}, Title);
    if (AfterPrint)
        AfterPrint(*this);
    if (!dialog.OutputFile.isEmpty())
        ui::ShowMessage(QStringLiteral("Arquivo PDF gerado em: ") + dialog.OutputFile);
    return true;
}

const TPreparedReport& TReport::PrepareForPrinter()
{
    const TPrinterSettings& settings = PrinterSettings();
    // The form chosen in the printer settings serves only a report with no paper of its own.
    const bool form = !PaperSize.isValid() && !settings.paper.name.isEmpty();
    if (form)
        PaperSize = QSizeF(mm(settings.paper.sizeMm.width()), mm(settings.paper.sizeMm.height()));
    // Takes the form away even when Prepare throws, so that a later Prepare() lays out on A4
    // again. The prepared pages keep the form's size in themselves.
    struct Restore {
        TReport& r;
        bool form;
        ~Restore()
        {
            if (form)
                r.PaperSize = QSizeF();
        }
    } restore{*this, form};
    return Prepare();
}

void TReport::PrintTo(const QString& printerName)
{
    const TPrinterSettings& settings = PrinterSettings();
    // The same test as in PrepareForPrinter, and it must stay so: the form's name goes to the
    // spooler only when the pages were laid out on that form.
    const bool form = !PaperSize.isValid() && !settings.paper.name.isEmpty();
    PrepareForPrinter();
    Spooler().PrintPages(pages_, {printerName.isEmpty() ? settings.printerName : printerName, {},
                                  form ? settings.paper.name : QString()},
                         Title);
    if (AfterPrint)
        AfterPrint(*this);
}

// Lays out on the report's own paper or A4, without the printer settings' form. It goes past the
// spooler and does not run AfterPrint.
void TReport::PrintToPdf(const QString& fileName)
{
    Prepare();
    WritePdf(pages_, fileName, Title);
}

QStringList TPrintSpooler::PrinterNames() const { return QPrinterInfo::availablePrinterNames(); }

// A form with the same name on that printer is replaced, and the new one goes to the end of the
// list. The forms live in this spooler object only.
void TPrintSpooler::AddForm(const QString& printer, const TPaperForm& form)
{
    QList<TPaperForm>& lista = forms_[printer];
    lista.removeIf([&](const TPaperForm& f) { return f.name == form.name; });
    lista << form;
}

QList<TPaperForm> TPrintSpooler::Forms(const QString& printer) const { return forms_.value(printer); }

// One object for the whole process, made at the first call; a change through the reference is seen
// by every later print.
TPrinterSettings& PrinterSettings()
{
    static TPrinterSettings settings;
    return settings;
}

TPrintSpooler& Spooler() { return currentSpooler ? *currentSpooler : printerSpooler; }

// Returns the spooler set before, so that a caller can put it back; nullptr returns to the
// built-in one. The caller keeps ownership and must keep the object alive while it is set.
TPrintSpooler* SetSpooler(TPrintSpooler* spooler)
{
    TPrintSpooler* previous = currentSpooler;
    currentSpooler = spooler;
    return previous;
}

} // namespace rpt
