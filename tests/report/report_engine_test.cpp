// The band-report engine: page layout over a real query, growing memos, PDF output and printing
// through the user's printer choice.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QTimer>

#include "core/Exceptions.h"
#include "platform/data/TField.h"
#include "platform/report/ReportBuilder.h"
#include "tests/report/report_fixture.h"

namespace {

using reporttest::ReportTest;

// Used both to build the bands and to work out the expected positions, so changing one here moves
// both sides together; the literal counts of rows per page then need recalculating.
constexpr double headerHeight = 40, columnHeaderHeight = 20, detailHeight = 17, footerHeight = 30;

// The fixture builds a report with page header, column titles, one detail line and page footer
// over an empty table. A test adds rows with items(), attaches them with open() and then lays out
// or prints.
class EngineTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_REL (ID NUMBER, NOME VARCHAR2(30), OBS VARCHAR2(2000))"));
        report.reset(new rpt::TReport(nullptr));
        report->Title = QStringLiteral("Teste");
        auto* header = band(rpt::rbPageHeader, headerHeight);
        label(header, "Titulo", "Relação de Itens", 0);
        auto* columns = band(rpt::rbColumnHeader, columnHeaderHeight);
        label(columns, "ColNome", "Nome", 0);
        label(columns, "ColObs", "Observação", 200);
        // The detail is the third band created; the sub-report test fetches it as Bands()[2], so a
        // band inserted before it here would break that test.
        auto* detail = band(rpt::rbDetail, detailHeight);
        auto* nome = new rpt::TDBText(report.get());
        nome->SetName(QStringLiteral("Nome"));
        nome->SetParent(detail);
        nome->DataField = QStringLiteral("NOME");
        nome->Width = 180;
        obs = new rpt::TDBMemo(report.get());
        obs->SetName(QStringLiteral("Obs"));
        obs->SetParent(detail);
        obs->DataField = QStringLiteral("OBS");
        obs->Left = 200;
        // The fixed width of 300 makes long notes wrap and grow downwards. The memo starts at 200,
        // clear of the name, which ends at 180.
        obs->Width = 300;
        auto* footer = band(rpt::rbPageFooter, footerHeight);
        auto* page = new rpt::TSysData(report.get());
        page->SetName(QStringLiteral("Pagina"));
        page->SetParent(footer);
        page->Data = rpt::sdPageNumber;
        // The page number is appended to this text, so the first page reads "Página 1".
        page->Text = QStringLiteral("Página ");
    }
    void TearDown() override
    {
        // The report goes first, together with the components it owns, while what the base class
        // set up still exists.
        report.reset();
        ReportTest::TearDown();
    }
    // The report given to the constructor owns the band, so the raw pointer must not be deleted by
    // the caller.
    rpt::TBand* band(rpt::TBandType type, double height)
    {
        auto* b = new rpt::TBand(report.get(), type);
        b->Height = height;
        return b;
    }
    void label(rpt::TBand* b, const char* name, const char* caption, double left)
    {
        auto* l = new rpt::TLabel(report.get());
        l->SetName(QLatin1String(name));
        l->SetParent(b);
        l->Left = left;
        l->SetCaption(QString::fromUtf8(caption));
    }
    // Rows are numbered from 1 with three digits, so row 7 is "item 007". The default note fits on
    // one line and keeps the detail band at its normal height. The parameter obs hides the memo
    // member of the same name.
    void items(int count, const QString& obs = QStringLiteral("curta"))
    {
        for (int i = 1; i <= count; ++i)
            session().execute(QStringLiteral("INSERT INTO NORIX.TESTE_REL VALUES (:1, :2, :3)"),
                              {i, QStringLiteral("item %1").arg(i, 3, 10, QLatin1Char('0')), obs});
        session().commit();
    }
    // Ordering by ID makes the rows on each page predictable. The query is returned so that a test
    // can move its current row or read its fields.
    db::TQuery* open()
    {
        db::TQuery* q = query(report.get(), QStringLiteral("SELECT * FROM NORIX.TESTE_REL ORDER BY ID"));
        report->SetDataSet(q);
        return q;
    }
    // Gives the texts of the name column for one page, one entry per printed record, in the order
    // FindAll() finds them.
    static QStringList names(const rpt::TPreparedPage& page)
    {
        QStringList out;
        for (const rpt::TPageItem* i : page.FindAll(QStringLiteral("Nome")))
            out << i->text;
        return out;
    }

    core::Owned<rpt::TReport> report;
    rpt::TDBMemo* obs = nullptr;
};

TEST_F(EngineTest, ALongDataSetFillsPagesWithHeadersAndFootersOnEach)
{
    items(100);
    db::TQuery* q = open();
    // Moves away from the first row, so that the check at the end can tell a restored position
    // from a mere rewind.
    q->SetRecNo(7);
    const rpt::TPreparedReport& pages = report->Prepare();

    const double firstDetail = report->TopMargin + headerHeight + columnHeaderHeight;
    const double footerTop = report->PageHeight() - report->BottomMargin - footerHeight;
    // Rounding down, because a row that does not fit completely goes to the next page: 56 rows
    // take 56 * 17 = 952 units and a 57th would cross into the footer. The other 44 rows follow on
    // page two.
    const int perPage = int((footerTop - firstDetail) / detailHeight);
    ASSERT_EQ(perPage, 56);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(names(pages[0]).size(), perPage);
    EXPECT_EQ(names(pages[1]).size(), 100 - perPage);
    EXPECT_EQ(names(pages[1]).first(), QStringLiteral("item 057"));
    EXPECT_EQ(names(pages[1]).last(), QStringLiteral("item 100"));
    for (int p = 0; p < 2; ++p) {
        const rpt::TPreparedPage& page = pages[std::size_t(p)];
        EXPECT_EQ(page.size, QSizeF(report->PageWidth(), report->PageHeight()));
        EXPECT_EQ(page.Texts().first(), QStringLiteral("Relação de Itens"));
        EXPECT_EQ(page.Find(QStringLiteral("Pagina"))->text, QStringLiteral("Página %1").arg(p + 1));
        // The footer stays at the bottom margin on the second page as well, although its 44 rows
        // leave space above it.
        EXPECT_DOUBLE_EQ(page.Find(QStringLiteral("Pagina"))->rect.top(), footerTop);
        const std::vector<const rpt::TPageItem*> rows = page.FindAll(QStringLiteral("Nome"));
        // Rows follow one another without gaps: row i starts i times 17 units below the column
        // titles, on both pages.
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_DOUBLE_EQ(rows[i]->rect.top(), firstDetail + double(i) * detailHeight);
    }
    // Laying out walks the data set but leaves the user's row where it was.
    EXPECT_EQ(q->RecNo(), 7);
}

// "Page of pages" and the count are written once every page is laid out.
TEST_F(EngineTest, PageCountsAreTheReportsWholeCount)
{
    items(100);
    open();
    rpt::TBand* footer = report->Band(rpt::rbPageFooter);
    // The kind of value decides the form: page-of-pages gives "1/2" with no text of its own, while
    // the count is appended to its text and gives "de 2".
    for (const auto& [nome, tipo, texto] : {std::tuple{"Folha", rpt::sdPageNofM, ""}, std::tuple{"Total", rpt::sdPageCount, "de "}}) {
        auto* s = new rpt::TSysData(report.get());
        s->SetName(QLatin1String(nome));
        s->SetParent(footer);
        s->Left = 300;
        s->Data = tipo;
        s->Text = QLatin1String(texto);
    }
    const rpt::TPreparedReport& pages = report->Prepare();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Find(QStringLiteral("Folha"))->text, "1/2");
    EXPECT_EQ(pages[1].Find(QStringLiteral("Folha"))->text, "2/2");
    EXPECT_EQ(pages[1].Find(QStringLiteral("Total"))->text, "de 2");
}

// Receipts of 3 and of 10 lines, a page each: a spacer below the lines, set to 13 rows before
// the lines and made a row shorter after each, keeps what follows at one height on both pages
// (measuring the lines first changes nothing of it).
TEST_F(EngineTest, ASpacerShrinkingWithEveryRowKeepsThePagesOneHeight)
{
    items(10);
    // A separate report is built here; from the fixture only the table filled by items() is used.
    rpt::TReport r(nullptr);
    // The two master records carry the number of lines that each receipt is to show, 3 and 10.
    db::TQuery* recibos = query(&r, QStringLiteral("SELECT 3 N FROM DUAL UNION ALL SELECT 10 N FROM DUAL"));
    r.SetDataSet(recibos);
    auto* folha = new rpt::TBand(&r, rpt::rbDetail);
    folha->Height = 10;
    folha->NewPageEachRecord = true;
    auto* linhas = new rpt::TSubReport(&r);
    linhas->SetParent(folha);
    linhas->Width = 300;
    linhas->Height = 10;
    auto* itens = new db::TQuery(&r);
    itens->SetDatabaseName(QStringLiteral("Data_Base"));
    // Because IDs start at 1 and have no gaps, ID <= :N returns exactly N lines.
    itens->SQL.SetText(QStringLiteral("SELECT * FROM NORIX.TESTE_REL WHERE ID <= :N ORDER BY ID"));
    linhas->ChildReport()->SetDataSet(itens);
    auto* linha = new rpt::TBand(linhas->ChildReport(), rpt::rbDetail);
    linha->Height = 10;
    // The outer report owns this text, but its parent is a band of the child report, and the
    // parent decides where it prints.
    auto* nome = new rpt::TDBText(&r);
    nome->SetName(QStringLiteral("Nome"));
    nome->SetParent(linha);
    nome->DataField = QStringLiteral("NOME");
    nome->Height = 10;
    // As the child report's summary band, the spacer is printed after the last line; its height is
    // therefore read once all lines have shortened it.
    auto* espaco = new rpt::TBand(linhas->ChildReport(), rpt::rbSummary);
    // Runs for each receipt before its sub-report is laid out. The query is closed, given the new
    // N and reopened, and the spacer is reset to its full height; without the reset the second
    // receipt would start from what the first one left.
    folha->BeforePrint = [&](rpt::TBand&, bool&) {
        itens->Close();
        itens->ParamByName(QStringLiteral("N"))->SetValue(recibos->FieldByName(QStringLiteral("N"))->AsInteger());
        itens->Open();
        espaco->Height = 13 * 10;
    };
    // Ten units off for each printed line: 3 lines leave 130 - 30 = 100 and 10 lines leave 30.
    // Lines plus spacer come to 130 both times.
    linha->AfterPrint = [&](rpt::TBand&) { espaco->Height -= 10; };
    // A second detail band of the same record, printed below the one holding the sub-report, so
    // its position shows how far that one grew.
    auto* totais = new rpt::TBand(&r, rpt::rbDetail);
    totais->Height = 10;
    auto* total = new rpt::TLabel(&r);
    total->SetName(QStringLiteral("Totais"));
    total->SetParent(totais);
    total->SetCaption(QStringLiteral("Itens"));

    const rpt::TPreparedReport& pages = r.Prepare();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].FindAll(QStringLiteral("Nome")).size(), 3u);
    EXPECT_EQ(pages[1].FindAll(QStringLiteral("Nome")).size(), 10u);
    // Checked with ASSERT because the next two lines dereference what Find() returns.
    ASSERT_TRUE(pages[0].Find(QStringLiteral("Totais")) && pages[1].Find(QStringLiteral("Totais")));
    EXPECT_DOUBLE_EQ(pages[0].Find(QStringLiteral("Totais"))->rect.top(), r.TopMargin + 13 * 10);
    EXPECT_DOUBLE_EQ(pages[1].Find(QStringLiteral("Totais"))->rect.top(), r.TopMargin + 13 * 10);
}

TEST_F(EngineTest, AMemoGrowsItsBandAndPushesTheNextRecordDown)
{
    // Sixty words, 479 characters after trimming: far too long for one line of the memo, but well
    // inside the column's 2000.
    session().execute(QStringLiteral("INSERT INTO NORIX.TESTE_REL VALUES (1, 'longo', :1)"),
                      {QStringLiteral("palavra ").repeated(60).trimmed()});
    session().execute(QStringLiteral("INSERT INTO NORIX.TESTE_REL VALUES (2, 'curto', 'ok')"));
    session().commit();
    open();
    // The page is copied, and the item pointers collected below point into this copy, which must
    // outlive them.
    const rpt::TPreparedPage page = report->Prepare().front();
    const std::vector<const rpt::TPageItem*> memos = page.FindAll(QStringLiteral("Obs"));
    const std::vector<const rpt::TPageItem*> rows = page.FindAll(QStringLiteral("Nome"));
    ASSERT_EQ(rows.size(), 2u);
    // How many lines the text needs depends on the font, so the check sets a lower limit and the
    // next one uses the height actually measured.
    EXPECT_GT(memos[0]->rect.height(), 3 * detailHeight);
    // The band becomes as high as its memo, so the second record starts where the first record's
    // memo ends.
    EXPECT_DOUBLE_EQ(rows[1]->rect.top(), rows[0]->rect.top() + memos[0]->rect.height());
    EXPECT_DOUBLE_EQ(memos[1]->rect.height(), detailHeight);
    // The item carries the wrap flag so that drawing breaks the text over lines, in keeping with
    // the height reserved for it.
    EXPECT_TRUE(memos[0]->flags & Qt::TextWordWrap);
}

// A sub-report lays out the rows of another data set inside its band (titles once, a line per
// row, a printable hidden per row by its band's BeforePrint) and pushes what follows down; a band
// that starts a page for each record puts every record on its own page.
TEST_F(EngineTest, ASubReportGrowsItsBandAndEachRecordCanStartAPage)
{
    items(2);
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_SUB (ID_PAI NUMBER, LINHA VARCHAR2(30), OCULTA NUMBER)"));
    // Record 1 gets three lines, the middle one with its second column hidden; record 2 gets a
    // single line.
    for (const auto& [pai, linha, oculta] : {std::tuple{1, "a1", 0}, std::tuple{1, "a2", 1}, std::tuple{1, "a3", 0},
                                             std::tuple{2, "b1", 0}})
        session().execute(QStringLiteral("INSERT INTO NORIX.TESTE_SUB VALUES (:1, :2, :3)"),
                          {pai, QString::fromLatin1(linha), oculta});
    session().commit();
    db::TQuery* pai = open();
    auto* filhas = new db::TQuery(report.get());
    filhas->SetDatabaseName(QStringLiteral("Data_Base"));
    filhas->SQL.SetText(QStringLiteral("SELECT * FROM NORIX.TESTE_SUB WHERE ID_PAI = :ID ORDER BY LINHA"));

    rpt::TBand* detail = report->Bands()[2];
    detail->NewPageEachRecord = true;
    rpt::TBandBuilder b(report.get(), detail);
    // The table starts one line height down, under the record's own name. Each column gives title,
    // field and width, and its printables are found later by the table's name plus the field name,
    // as in "SubLINHA".
    rpt::TSubReport* sub = b.Table(QStringLiteral("Sub"), filhas, 0, detailHeight,
                                   {{QStringLiteral("Linha"), QStringLiteral("LINHA"), 100},
                                    {QStringLiteral("Oculta"), QStringLiteral("OCULTA"), 40}});
    // Loads the lines that belong to the current master record before the sub-report inside this
    // band is laid out. Otherwise both pages would print the same set.
    detail->BeforePrint = [&](rpt::TBand&, bool&) {
        filhas->Close();
        filhas->ParamByName(QStringLiteral("ID"))->SetValue(pai->FieldByName(QStringLiteral("ID"))->Value());
        filhas->Open();
    };
    rpt::TBand* linhas = sub->ChildReport()->Band(rpt::rbDetail);
    // The last printable of the line band is the OCULTA column, because it is the last one in the
    // table definition; a column added after it would be picked up here instead.
    rpt::TPrintable* oculta = linhas->Printables().back();
    linhas->BeforePrint = [&](rpt::TBand&, bool&) {
        // Assigned for every row, not just switched off when needed: the same printable serves all
        // rows, and a3 would stay hidden after a2.
        oculta->Enabled = filhas->FieldByName(QStringLiteral("OCULTA"))->AsInteger() == 0;
    };
    auto* depois = band(rpt::rbDetail, detailHeight);
    label(depois, "Depois", "fim do registro", 0);

    const rpt::TPreparedReport& pages = report->Prepare();
    ASSERT_EQ(pages.size(), 2u);
    const auto textos = [&](std::size_t p, const QString& nome) {
        QStringList out;
        for (const rpt::TPageItem* i : pages[p].FindAll(nome))
            out << i->text;
        return out;
    };
    EXPECT_EQ(textos(0, QStringLiteral("Nome")), QStringList{QStringLiteral("item 001")});
    EXPECT_EQ(textos(0, QStringLiteral("SubLINHA")), QStringList({"a1", "a2", "a3"}));
    EXPECT_EQ(textos(0, QStringLiteral("SubOCULTA")), QStringList({"0", "0"}));   // a2's is hidden
    EXPECT_EQ(textos(1, QStringLiteral("Nome")), QStringList{QStringLiteral("item 002")});
    EXPECT_EQ(textos(1, QStringLiteral("SubLINHA")), QStringList{QStringLiteral("b1")});
    // Titles and three rows of 12 below the record's line; the next band starts under them.
    const double topo = pages[0].Find(QStringLiteral("Nome"))->rect.top();
    // With a line height of 17 and rows of 12, the third line starts 17 + 12 + 24 = 53 below the
    // record's name and the following band 17 + 12 + 36 = 65 below it.
    EXPECT_DOUBLE_EQ(pages[0].FindAll(QStringLiteral("SubLINHA")).back()->rect.top(), topo + detailHeight + 12 + 2 * 12);
    EXPECT_DOUBLE_EQ(pages[0].Find(QStringLiteral("Depois"))->rect.top(), topo + detailHeight + 12 + 3 * 12);
}

TEST_F(EngineTest, AnEmptyDataSetPrintsTheFrameOnlyWhenAsked)
{
    open();
    // By default an empty data set still gives one page with header, column titles and footer, but
    // no detail line.
    EXPECT_EQ(report->Prepare().size(), 1u);
    EXPECT_TRUE(report->Pages()[0].FindAll(QStringLiteral("Nome")).empty());
    EXPECT_EQ(report->Pages()[0].Texts(),
              (QStringList{"Relação de Itens", "Nome", "Observação", "Página 1"}));
    report->PrintIfEmpty = false;
    // Switched off, the same empty data set gives no page at all rather than a blank one.
    EXPECT_TRUE(report->Prepare().empty());
}

TEST_F(EngineTest, APdfHoldsThePagesAndTheirText)
{
    items(80);
    open();
    report->SetOrientation(rpt::poLandscape);
    const QString pdf = path(QStringLiteral("itens.pdf"));
    // No Prepare() comes before this; PrintToPdf() lays the pages out itself, and Pages() can be
    // read afterwards.
    report->PrintToPdf(pdf);
    // Landscape pages hold 36 rows: 80 rows need three of them.
    EXPECT_EQ(reporttest::pdfPages(pdf), int(report->Pages().size()));
    EXPECT_EQ(report->Pages().size(), 3u);
    const QString text = reporttest::pdfText(pdf);
    // Texts from the first and the last row and the last page's number show that the PDF runs
    // through to its end.
    for (const char* expected : {"Relação de Itens", "Observação", "item 001", "item 080", "Página 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// Bars stretched over the printable's width, drawn as black rectangles: read back from a bitmap
// of the page and from the PDF, which carries them without any image.
TEST_F(EngineTest, ABarCodeIsDrawnAsBarsStretchedOverItsWidth)
{
    // Though added last, the title band is laid out first, directly at the top margin; the
    // expected position y0 depends on that.
    auto* b = band(rpt::rbTitle, 60);
    auto* codigo = new rpt::TBarCode(report.get());
    codigo->SetName(QStringLiteral("Barras"));
    codigo->SetParent(b);
    codigo->Left = 20;
    codigo->Top = 10;
    codigo->Width = 100;
    codigo->Height = 30;
    codigo->Modules = 10;   // 10 units a module
    // Each pair is the first module and the width in modules: {2, 3} blackens modules 2, 3 and 4,
    // which is 30 units starting 20 from the left.
    codigo->Bars = {{0, 1}, {2, 3}, {9, 1}};
    const rpt::TPreparedPage page = report->Prepare().front();
    const rpt::TPageItem* item = page.Find(QStringLiteral("Barras"));
    ASSERT_NE(item, nullptr);
    const double x0 = report->LeftMargin + 20, y0 = report->TopMargin + 10;
    // The item keeps its bars in page coordinates, with margins and the printable's own offset
    // already added.
    EXPECT_EQ(item->bars, (std::vector<QRectF>{{x0, y0, 10, 30}, {x0 + 20, y0, 30, 30}, {x0 + 90, y0, 10, 30}}));

    QImage picture(page.size.toSize(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is painted white before the gaps between the bars
    // can be checked.
    picture.fill(Qt::white);
    {
        // The painter lives in its own block so that drawing has ended before pixels are read from
        // the picture.
        QPainter p(&picture);
        rpt::DrawPage(p, page, 1.0);
    }
    const int y = int(y0) + 15;
    QString seen;
    // Samples the middle of each module, 5 units in, halfway down the bars. The result has one
    // character per module: black at 0, 2 to 4 and 9.
    for (int module = 0; module < 10; ++module)
        seen += picture.pixelColor(int(x0) + module * 10 + 5, y) == Qt::black ? QLatin1Char('#') : QLatin1Char('.');
    EXPECT_EQ(seen, QStringLiteral("#.###....#"));
    EXPECT_EQ(picture.pixelColor(int(x0) + 105, y), Qt::white);   // nothing past its width

    const QString pdf = path(QStringLiteral("barras.pdf"));
    report->PrintToPdf(pdf);
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    images.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 2);   // no image: the list's two heading lines only
    // If the page cannot be rendered the path is empty and the image null, which the ASSERT
    // reports before any pixel is read.
    QImage rendered(reporttest::pdfPicture(pdf, path(QStringLiteral("barras"))) ? path(QStringLiteral("barras.png")) : QString());
    ASSERT_FALSE(rendered.isNull());
    // The rendered picture has its own resolution, so page units are scaled by the ratio of the
    // widths.
    const double toPixels = rendered.width() / page.size.width();
    seen.clear();
    // Compares lightness with a threshold instead of exact black, since rendering the PDF may
    // blend colours slightly.
    for (int module = 0; module < 10; ++module)
        seen += rendered.pixelColor(int((x0 + module * 10 + 5) * toPixels), int(y * toPixels)).lightness() < 128 ? QLatin1Char('#')
                                                                                                                 : QLatin1Char('.');
    EXPECT_EQ(seen, QStringLiteral("#.###....#"));
}

// A PDF written page by page appears whole at Close(); given up before, the old file stays.
TEST_F(EngineTest, APdfFileWrittenPageByPageReplacesTheOldOneOnlyWhenClosed)
{
    items(80);
    open();
    const rpt::TPreparedReport pages = report->Prepare();
    ASSERT_EQ(pages.size(), 2u);
    const QString pdf = path(QStringLiteral("paginas.pdf"));
    {
        // Each writer lives in its own block, so its destructor has run before the file on disk is
        // examined.
        rpt::TPdfFile file(pdf, QStringLiteral("Itens"));
        file.Add(pages);
        // Pages can be added as a whole report or singly; 2 + 1 gives the three pages expected.
        file.Add(pages.front());
        file.Close();
    }
    EXPECT_EQ(reporttest::pdfPages(pdf), 3);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(QStringLiteral("item 080")));
    {
        // Destroyed without Close(), this writer must leave the earlier file of three pages in
        // place.
        rpt::TPdfFile file(pdf, QStringLiteral("Itens"));
        file.Add(pages.front());
        // A failure here: the file is never closed.
    }
    EXPECT_EQ(reporttest::pdfPages(pdf), 3);
    {
        // Closing with nothing added still replaces the file, with a PDF of one page.
        rpt::TPdfFile empty(pdf, QStringLiteral("Nada"));
        empty.Close();
    }
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);
    // The folder "sem" does not exist. Constructor and Close() are both inside the check, so the
    // error may come from either.
    EXPECT_THROW(rpt::TPdfFile(path(QStringLiteral("sem/pasta.pdf")), QString()).Close(), core::Exception);
}

TEST_F(EngineTest, PrintingGoesToThePrinterTheUserChose)
{
    items(3);
    open();
    // Cancelling makes Print() return false, and nothing reaches the spooler.
    user.expectPrinter().cancel();
    EXPECT_FALSE(report->Print());
    EXPECT_TRUE(spooler.jobs.empty());

    // The job must carry the printer chosen in the dialog, the report's title and pages with the
    // three rows.
    user.expectPrinter().answer(QStringLiteral("Impressora do Almoxarifado"));
    EXPECT_TRUE(report->Print());
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(spooler.jobs[0].target.printerName, QStringLiteral("Impressora do Almoxarifado"));
    EXPECT_EQ(spooler.jobs[0].title, QStringLiteral("Teste"));
    ASSERT_EQ(spooler.jobs[0].pages.size(), 1u);
    EXPECT_EQ(names(spooler.jobs[0].pages[0]), (QStringList{"item 001", "item 002", "item 003"}));
}

// The print dialog as the program shows it, through the event loop: on a machine with no printer
// the user prints to a PDF file and is told where it went.
TEST_F(EngineTest, PrintingToAFileWritesThePdfAndSaysWhere)
{
    items(3);
    open();
    const QString pdf = path(QStringLiteral("impresso.pdf"));
    // Real Qt dialogs take the place of the scripted answers for this test. The call that installs
    // them returns the previous object, which is kept so it can be put back.
    ui::QtUserInteraction live(true);
    ui::TUserInteraction* scripted = ui::Application->SetInteraction(&live);
    // The recording spooler is taken out so that printing follows its normal route; the check on
    // spooler.jobs at the end confirms that nothing was recorded.
    rpt::TPrintSpooler* recording = rpt::SetSpooler(nullptr);
    QString told;
    // Print() blocks in the dialog's own event loop, so the dialog has to be operated by a timer
    // that fires inside that loop. An ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no print dialog";
        // The widgets are looked up by the object names that Qt's own print dialog gives them, so
        // this depends on Qt's dialog being shown and not a native one.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(printers && file && buttons);
        printers->setCurrentIndex(printers->count() - 1);   // the file entry ends the list
        file->setText(pdf);
        // Armed before the accept button is clicked, because the message box then opens in another
        // modal loop while Print() is still running.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "nothing said where the file went";
            told = box->text();
            box->accept();
        });
        // The button is chosen by its role, so its caption and language do not matter.
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                b->click();
    });
    const bool printed = report->Print();
    // Both objects are put back before the checks; live is a local variable and must not stay
    // installed once the test ends.
    rpt::SetSpooler(recording);
    ui::Application->SetInteraction(scripted);
    EXPECT_TRUE(printed);
    EXPECT_EQ(told, QStringLiteral("Arquivo PDF gerado em: ") + pdf);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(QStringLiteral("item 003")));
    EXPECT_TRUE(spooler.jobs.empty());
}

} // namespace
