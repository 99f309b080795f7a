#pragma once
// A small band-report engine: a report owns bands (title, page header, column header, detail,
// summary, page footer, and the header and footer of each group of records) and printables (labels, data fields, growing memos, system data, lines,
// images) placed on them. Prepare() lays the pages out once into plain page items, positioned in
// report units (1/96 inch, the screen pixels reports are designed in); the same pages are then
// drawn on screen, on a printer or into a PDF file, so what a test reads is what gets printed.
//
//     rpt::TReport r(nullptr);
//     auto* detail = new rpt::TBand(&r, rpt::rbDetail);
//     auto* nome = new rpt::TDBText(&r);
//     nome->SetParent(detail);
//     nome->DataField = "NOME";
//     r.SetDataSet(query);
//     r.Prepare();                       // r.Pages().Count(), r.Pages()[0].Texts() ...
//     r.PrintToPdf("/tmp/x.pdf");
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/TComponent.h"
#include "platform/report/Barcodes.h"

class QPainter;
class QPdfWriter;
class QSaveFile;

namespace db { class TDataSet; class TField; }

namespace rpt {

enum TOrientation { poPortrait, poLandscape };
enum TBandType { rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbSummary, rbPageFooter, rbGroupHeader, rbGroupFooter };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// sdPageCount: the report's number of pages; sdPageNofM: "page/pages" ("1/3").
enum TSysDataKind { sdDate, sdTime, sdDateTime, sdPageNumber, sdPageCount, sdPageNofM };
enum TShapeType { stHorLine, stVertLine, stRectangle };

// Millimetres in report units.
double mm(double millimetres);

// One thing drawn on a prepared page.
struct TPageItem {
    enum Kind { Text, Line, Image, Bars };
    Kind kind = Text;
    QString name;             // the printable that made it
    QRectF rect;              // report units, from the page's top left corner
    QString text;
    int flags = 0;            // Qt alignment and word-wrap flags
    QFont font;               // pixel-sized in report units
    QImage image;
    TShapeType shape = stHorLine;   // of a line
    double penWidth = 1.0;          // of a line, report units
    bool smooth = true;             // an image scaled smoothly; off keeps bars crisp
    std::vector<QRectF> bars;       // of bars: black rectangles, report units from the page's corner
};

struct TPreparedPage {
    QSizeF size;              // report units
    TOrientation orientation = poPortrait;
    std::vector<TPageItem> items;

    QStringList Texts() const;                       // every text, top to bottom, left to right
    const TPageItem* Find(const QString& name) const;   // the first item of that printable
    std::vector<const TPageItem*> FindAll(const QString& name) const;
};

using TPreparedReport = std::vector<TPreparedPage>;

// Draws a page scaled by `scale` device pixels per report unit, from the painter's origin.
void DrawPage(QPainter& painter, const TPreparedPage& page, double scale);
// Writes pages into a PDF file, A4 in each page's orientation.
void WritePdf(const TPreparedReport& pages, const QString& fileName, const QString& title);

// A PDF file written page by page, so that a long run of reports never holds all its pages at
// once. The file appears, whole, at Close(); until then a file of that name is left as it was.
class TPdfFile {
public:
    TPdfFile(const QString& fileName, const QString& title);
    ~TPdfFile();
    TPdfFile(const TPdfFile&) = delete;
    TPdfFile& operator=(const TPdfFile&) = delete;
    void Add(const TPreparedPage& page);
    void Add(const TPreparedReport& pages);
    // Finishes the file (one blank page when nothing was added) and puts it in place.
    void Close();
private:
    void begin(TOrientation orientation);
    QString fileName_, title_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;   // last, so that it ends first
};

class TReport;
class TBand;
class TGroup;

// Something placed on a band. Left/Top/Width/Height are report units relative to the band.
class TPrintable : public core::TComponent {
    NORIX_CLASS(TPrintable, core::TComponent)
public:
    explicit TPrintable(core::TComponent* owner);
    ~TPrintable() override;
    TBand* Parent() const { return parent_; }
    void SetParent(TBand* band);

    double Left = 0, Top = 0, Width = 65, Height = 17;
    TAlignment Alignment = taLeftJustify;
    bool Enabled = true;
    bool Transparent = true;
    // Spans the band's whole width, whatever the page's orientation (a title aligned to the band).
    bool AlignToBand = false;
    QFont Font;               // point size as designed; Bold, family

    double Right() const { return Left + Width; }
    // What `text` takes across in this printable's font, in report units.
    double TextWidth(const QString& text) const;
    // The height it takes in the band for the current record (a memo that grows takes more).
    virtual double NeededHeight() const { return Height; }
    virtual void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out);

protected:
    virtual QString PrintText(int pageNumber) const { return {}; }
    TPageItem TextItem(double bandTop, double bandLeft, const QString& text, bool wrap) const;
    QRectF Area(double bandTop, double bandLeft) const;   // where it prints on the page
    TReport* Report() const;
    // Font in report units, made once for as long as Font stays the same.
    const QFont& UnitsFont() const;

private:
    friend class TBand;
    TBand* parent_ = nullptr;
    mutable QFont unitsFontOf_, unitsFont_;
    mutable bool unitsFontMade_ = false;
};

class TLabel : public TPrintable {
    NORIX_CLASS(TLabel, TPrintable)
public:
    using TPrintable::TPrintable;
    QString Caption;
    bool AutoSize = true;     // the width follows the caption
    void SetCaption(const QString& caption);
protected:
    QString PrintText(int) const override { return Caption; }
};

// A field of the report's data set (or its own DataSet), as the field displays it.
class TDBText : public TPrintable {
    NORIX_CLASS(TDBText, TPrintable)
public:
    using TPrintable::TPrintable;
    db::TDataSet* DataSet = nullptr;      // the report's when not set
    QString DataField;
    db::TField* Field() const;
protected:
    QString PrintText(int) const override;
};

// A field whose text wraps inside Width; with Stretch the band grows to show all of it.
class TDBMemo : public TDBText {
    NORIX_CLASS(TDBMemo, TDBText)
public:
    using TDBText::TDBText;
    bool Stretch = true;
    double NeededHeight() const override;
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;
};

// Date, time or page number at printing time.
class TSysData : public TPrintable {
    NORIX_CLASS(TSysData, TPrintable)
public:
    using TPrintable::TPrintable;
    TSysDataKind Data = sdDate;
    QString Text;             // printed before the value
protected:
    QString PrintText(int pageNumber) const override;
};

// A horizontal line across its width in the middle of its height, a vertical line down its
// height in the middle of its width, or the outline of its area.
class TShape : public TPrintable {
    NORIX_CLASS(TShape, TPrintable)
public:
    using TPrintable::TPrintable;
    TShapeType Shape = stHorLine;
    double PenWidth = 1.0;
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;
};

// Lines of text of its own, wrapped inside Width (a memo not bound to a field).
class TMemo : public TPrintable {
    NORIX_CLASS(TMemo, TPrintable)
public:
    using TPrintable::TPrintable;
    QStringList Lines;
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;
};

class TImage : public TPrintable {
    NORIX_CLASS(TImage, TPrintable)
public:
    using TPrintable::TPrintable;
    QImage Picture;
    // Off: scaled pixel by pixel (a barcode stays sharp at any size).
    bool Smooth = true;
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;
};

// Black bars across its height, drawn as vectors: a barcode stays exact at any resolution and
// costs a PDF a few rectangles instead of an image. Bars and Modules are in modules (the width
// of the narrowest element); the whole is stretched to Width.
class TBarCode : public TPrintable {
    NORIX_CLASS(TBarCode, TPrintable)
public:
    using TPrintable::TPrintable;
    struct TBar { int start, width; };
    std::vector<TBar> Bars;
    int Modules = 0;
    // Bars as the encoders of Barcodes.h give them.
    void SetBars(const std::vector<std::pair<int, int>>& bars, int modules);
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;
};

enum TBarCodeType { bcInt2of5, bcCode128 };

// The bars of a field's value: interleaved 2 of 5 of its digits (a boleto's barcode on an invoice
// form) or Code 128 of its text (a document's access key); a value the code cannot hold prints no
// bars.
class TDBBarCode : public TDBText {
    NORIX_CLASS(TDBBarCode, TDBText)
public:
    using TDBText::TDBText;
    TBarCodeType BarCodeType = bcInt2of5;
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;
};

// The rows of another data set inside a band, laid out by a child report of its own (a
// sub-report): the child's column-header bands once, its detail bands for every row, its summary
// bands last. The band it sits on grows with the rows. The child's bands may hide printables per
// row in their BeforePrint, which runs when the sub-report is measured and again when it prints.
class TSubReport : public TPrintable {
    NORIX_CLASS(TSubReport, TPrintable)
public:
    explicit TSubReport(core::TComponent* owner);
    TReport* ChildReport() const { return child_; }   // its DataSet gives the rows
    double NeededHeight() const override;
    void Generate(double bandTop, double bandLeft, int pageNumber, std::vector<TPageItem>& out) override;

private:
    // Runs `band` over the layout in order; returns the height taken.
    double layOut(const std::function<void(TBand&, double y)>& band) const;
    TReport* child_;
};

class TBand : public core::TComponent {
    NORIX_CLASS(TBand, core::TComponent)
public:
    // The band belongs to the report and is printed in the order of its type.
    TBand(TReport* report, TBandType type);
    ~TBand() override;
    TBandType BandType() const { return type_; }
    TReport* Report() const { return report_; }

    double Height = 40;
    bool Enabled = true;
    // A detail band that starts a new page for every record after the first (a document a page).
    bool NewPageEachRecord = false;
    double Width() const;     // the report's printable width

    const std::vector<TPrintable*>& Printables() const { return printables_; }
    // The right edge of the rightmost printable on the band (0 when none).
    double RightmostEdge() const;
    // The height the band takes for the current record.
    double NeededHeight() const;

    // Runs before the band prints; setting PrintBand to false leaves it out this time.
    std::function<void(TBand& Sender, bool& PrintBand)> BeforePrint;
    // Runs after the band was placed on the page (a handler may change the bands still to come:
    // a spacer below a list made shorter by every row printed keeps the pages one height).
    std::function<void(TBand& Sender)> AfterPrint;

    // The group whose header or footer this band is (nullptr for the other bands).
    TGroup* Group() const { return group_; }

private:
    friend class TPrintable;
    friend class TGroup;
    TReport* report_;
    TBandType type_;
    TGroup* group_ = nullptr;
    std::vector<TPrintable*> printables_;
};

// The records of the report's data set that follow one another with the same value of BreakField:
// the header band prints before the first of them, the footer band after the last (the data set
// then still on it, so a footer shows the group's last record). Groups nest in the order they were
// made, the first outermost; a change of an outer group's value closes and opens the inner ones.
class TGroup : public core::TComponent {
    NORIX_CLASS(TGroup, core::TComponent)
public:
    explicit TGroup(TReport* report);
    ~TGroup() override;
    TReport* Report() const { return report_; }
    QString BreakField;
    TBand* Header() const { return header_; }
    TBand* Footer() const { return footer_; }

private:
    friend class TBand;
    TReport* report_;
    TBand* header_;
    TBand* footer_;
};

class TReport : public core::TComponent {
    NORIX_CLASS(TReport, core::TComponent)
public:
    explicit TReport(core::TComponent* owner);
    ~TReport() override;

    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation orientation) { orientation_ = orientation; }
    // A4, in report units for the orientation.
    double PageWidth() const;
    double PageHeight() const;
    // A paper of its own (a pre-printed form), report units; empty: A4 in the orientation.
    QSizeF PaperSize;
    double LeftMargin = mm(10), TopMargin = mm(10), RightMargin = mm(10), BottomMargin = mm(10);
    double PrintableWidth() const { return PageWidth() - LeftMargin - RightMargin; }

    db::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(db::TDataSet* dataSet) { dataSet_ = dataSet; }
    // Runs `each` on every record of the open data set from the first; the data set is left where it was.
    void ForEachRecord(const std::function<void()>& each);
    // Without it, a report whose data set has no rows makes no pages.
    bool PrintIfEmpty = true;
    QString Title;            // the print job's name

    const std::vector<TBand*>& Bands() const { return bands_; }
    TBand* Band(TBandType type) const;   // the first of that type; nullptr when none
    const std::vector<TGroup*>& Groups() const { return groups_; }   // outermost first
    // Runs `band` on the bands of every record of the open data set from the first, in print
    // order: the headers of the groups that start at the record, its detail bands, the footers
    // of the groups that end with it (innermost first). The data set is left where it was.
    void ForEachRecordBand(const std::function<void(TBand&)>& band);

    // Runs before the pages are laid out (a report's BeforePrint).
    std::function<void(TReport& Sender)> BeforePrint;
    // Runs once the pages went to a printer (Print, PrintTo), not for a preview or a PDF.
    std::function<void(TReport& Sender)> AfterPrint;

    // Lays the pages out from the data set's first record; the data set is left where it was.
    const TPreparedReport& Prepare();
    const TPreparedReport& Pages() const { return pages_; }
    bool Prepared() const { return prepared_; }
    int PrepareCount() const { return prepareCount_; }

    // Prints on a printer the user chooses (through the application's interaction service and the
    // print spooler), laid out afresh; false when the user cancelled the choice.
    bool Print();
    // Prints on the printer named (the settings' printer, else the default one, when empty) with
    // no question, on the paper form of the printer settings when one is set and the report has
    // no paper of its own.
    void PrintTo(const QString& printerName);
    // The pages as PrintTo lays them out, for a job that joins several reports.
    const TPreparedReport& PrepareForPrinter();
    void PrintToPdf(const QString& fileName);

private:
    friend class TBand;
    friend class TGroup;
    TOrientation orientation_ = poPortrait;
    db::TDataSet* dataSet_ = nullptr;
    std::vector<TBand*> bands_;
    std::vector<TGroup*> groups_;
    TPreparedReport pages_;
    bool prepared_ = false;
    int prepareCount_ = 0;
};

// Where a print job goes: the printer named (the default one when empty), or a PDF file when the
// user chose to print to one.
struct TPrintTarget {
    TPrintTarget(const QString& printer = {}, const QString& file = {}, const QString& paper = {})
        : printerName(printer), outputFile(file), paperName(paper) {}
    QString printerName;
    QString outputFile;
    QString paperName;        // the paper form of the job; empty: the pages' own size
};

// A paper form a printer knows by name (a pre-printed invoice form), its size in millimetres.
struct TPaperForm {
    QString name;
    QSizeF sizeMm;
};

// The application's printer settings: the printer and paper form the next job without a printer
// of its own goes to.
struct TPrinterSettings {
    QString printerName;      // empty: the system's default printer
    TPaperForm paper;         // no name: the report's own paper
};
TPrinterSettings& PrinterSettings();

// Where printed pages go. The program sends them to the chosen Qt printer or file; tests install
// one that keeps them.
class TPrintSpooler {
public:
    virtual ~TPrintSpooler() = default;
    virtual void PrintPages(const TPreparedReport& pages, const TPrintTarget& target, const QString& title) = 0;
    // The printers of the system, in the order it lists them.
    virtual QStringList PrinterNames() const;
    // Registers a paper form with a printer, replacing one of the same name; raises when the
    // printer refuses it.
    virtual void AddForm(const QString& printer, const TPaperForm& form);
    virtual QList<TPaperForm> Forms(const QString& printer) const;
private:
    QHash<QString, QList<TPaperForm>> forms_;
};
TPrintSpooler& Spooler();
// Installs `spooler` (not owned) and returns the one it replaces; nullptr restores the printer one.
TPrintSpooler* SetSpooler(TPrintSpooler* spooler);

} // namespace rpt
