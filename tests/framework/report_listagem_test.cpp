// Listings built from a grid: columns, alignment, landscape widening, dropped columns, PDF output.
#include <QDir>
#include <QFile>
#include <QFontMetricsF>

#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxGrid.h"
#include "tests/report/report_fixture.h"

namespace {

// Checks how TF_Listagem and TF_Listagem5 turn a grid into a printed listing. The fixture fills a
// table with five rows and keeps a form that owns the data source and the grids. A test describes
// its columns, hands the grid to CriaRelatorio, and reads the result back from the header and
// detail bands, from prepared pages or from a PDF. CriaRelatorio has to run before Prepare or
// PrintToPdf, as it is what puts the columns into the bands.
class ListagemTest : public reporttest::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // One whole number, one text, one decimal and one date, so that alignment by field type
        // can be told apart.
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_LISTA (ID NUMBER(10), NOME VARCHAR2(40), "
                            "VALOR NUMBER(15,2), DATA DATE)"));
        // Row i holds i * 1000.5 and the date 10/02/2026 plus i days, so row 5 prints as 5002,5
        // and 15/02/2026. The :1 is used twice but bound once.
        for (int i = 1; i <= 5; ++i)
            session().execute(QStringLiteral("INSERT INTO NORIX.TESTE_LISTA VALUES "
                                             "(:1, :2, :3, TO_DATE('10/02/2026', 'DD/MM/YYYY') + :1)"),
                              {i, QStringLiteral("Parafuso sextavado %1").arg(i), i * 1000.5});
        session().commit();
        form.reset(core::Create<ui::TForm>(nullptr));
        fonte = new db::TDataSource(form.get());
        fonte->SetDataSet(query(form.get(), QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM NORIX.TESTE_LISTA ORDER BY ID")));
    }
    void TearDown() override
    {
        // The form and the data objects it owns go before the base class takes down its own
        // set-up.
        form.reset();
        ReportTest::TearDown();
    }
    // Each tuple is field, title and width, and the columns keep the order of the list. The form
    // owns the grid, so the returned pointer is good until TearDown.
    ui::TDBGrid* grade(std::initializer_list<std::tuple<const char*, const char*, int>> colunas)
    {
        auto* g = new ui::TDBGrid(form.get());
        g->SetParent(form.get());
        g->SetDataSource(fonte);
        for (auto [campo, titulo, largura] : colunas) {
            ui::TColumn* c = g->Columns()->Add();
            c->SetFieldName(QLatin1String(campo));
            c->Title()->SetCaption(QString::fromUtf8(titulo));
            c->SetWidth(largura);
        }
        return g;
    }
    // The header labels as (caption, left) and the detail fields as (field, left).
    static std::vector<std::pair<QString, double>> cabecalho(TF_Relatorio_Default& r, rpt::TBand* band)
    {
        std::vector<std::pair<QString, double>> out;
        // The cast is unchecked: it relies on the header band holding nothing but TLabel items.
        for (rpt::TPrintable* p : band->Printables())
            out.emplace_back(static_cast<rpt::TLabel*>(p)->Caption, p->Left);
        return out;
    }
    static std::vector<std::pair<QString, double>> detalhe(rpt::TBand* band)
    {
        std::vector<std::pair<QString, double>> out;
        // Likewise unchecked: the items of the detail band must all be TDBText.
        for (rpt::TPrintable* p : band->Printables())
            out.emplace_back(static_cast<rpt::TDBText*>(p)->DataField, p->Left);
        return out;
    }
    using Colunas = std::vector<std::pair<QString, double>>;

    core::Owned<ui::TForm> form;
    db::TDataSource* fonte = nullptr;
};

TEST_F(ListagemTest, AGridBecomesAPortraitListingWithItsVisibleColumns)
{
    ui::TDBGrid* g = grade({{"ID", "Código", 60}, {"NOME", "Descrição", 220}, {"VALOR", "Valor", 90}, {"DATA", "Data", 80}});
    // Hides DATA, which must then be missing from both bands and from the PDF text.
    g->Columns()->Items(3)->SetVisible(false);
    // Only the title is centred; the ID values below it must still go to the right, which shows
    // that the two alignments are read separately.
    g->Columns()->Items(0)->Title()->SetAlignment(ui::taCenter);
    core::Owned<TF_Listagem> r(core::Create<TF_Listagem>(nullptr));
    r->CriaRelatorio(g);
    r->QRLabel1->SetCaption(QStringLiteral("Listagem Itens"));

    EXPECT_EQ(r->Orientation(), rpt::poPortrait);
    // Each column starts 10 units after the end of the one before: 1 + 60 + 10 = 71, then 71 + 220
    // + 10 = 301.
    EXPECT_EQ(cabecalho(*r, r->ColumnHeaderBand1), (Colunas{{"Código", 1}, {"Descrição", 71}, {"Valor", 301}}));
    EXPECT_EQ(detalhe(r->DetailBand1), (Colunas{{"ID", 1}, {"NOME", 71}, {"VALOR", 301}}));
    // The title's alignment for the label, the column's (numbers to the right) for the text.
    EXPECT_EQ(r->ColumnHeaderBand1->Printables()[0]->Alignment, rpt::taCenter);
    EXPECT_EQ(r->DetailBand1->Printables()[0]->Alignment, rpt::taRightJustify);
    EXPECT_EQ(r->DetailBand1->Printables()[1]->Alignment, rpt::taLeftJustify);
    EXPECT_TRUE(r->ColumnHeaderBand1->Printables()[1]->Font.bold());

    const QString pdf = path(QStringLiteral("listagem.pdf"));
    r->PrintToPdf(pdf);
    reporttest::pdfPicture(pdf, QStringLiteral("report_listagem"));
    const QString texto = reporttest::pdfText(pdf);
    for (const char* t : {"Listagem Itens", "Código", "Descrição", "Valor", "Parafuso sextavado 1",
                          "Parafuso sextavado 5", "NORIX - Sistemas Corporativos", "Emissão:", "Página:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    // Looks for the hidden column's title anywhere in the PDF text, with case taken into account.
    EXPECT_FALSE(texto.contains(QStringLiteral("Data")));
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);
}

// A text wider than its place on the page is cut short there.
QStringList cortados(const rpt::TPreparedPage& page)
{
    QStringList out;
    // Compares the width of the text in its own font with the width of its rectangle. Word-wrapped
    // items are passed over, since they may go on to another line.
    for (const rpt::TPageItem& i : page.items)
        if (i.kind == rpt::TPageItem::Text && !(i.flags & Qt::TextWordWrap)
            && QFontMetricsF(i.font).horizontalAdvance(i.text) > i.rect.width())
            out << i.text;
    return out;
}

TEST_F(ListagemTest, AWideColumnTurnsThePageAndTheColumnsNarrowToWhatTheyPrint)
{
    // At these widths the columns would start at 1, 71, 781 and 1191, so VALOR alone would reach
    // 1181.
    ui::TDBGrid* g = grade({{"ID", "Código", 60}, {"NOME", "Descrição", 700}, {"VALOR", "Valor", 400},
                            {"DATA", "Data", 80}});
    core::Owned<TF_Listagem> r(core::Create<TF_Listagem>(nullptr));
    // Read before CriaRelatorio, because turning the page moves these four items.
    const double emissao = r->QRLabel5->Left, data = r->QRSysData1->Left, pagina = r->QRLabel6->Left,
                 numero = r->QRSysData2->Left;
    r->CriaRelatorio(g);

    EXPECT_EQ(r->Orientation(), rpt::poLandscape);
    // All four must move by the same distance. The cast in the first pair sets TPrintable* as the
    // type for the pairs that follow.
    for (auto [p, antes] : {std::pair{(rpt::TPrintable*)r->QRLabel5, emissao}, {r->QRSysData1, data},
                            {r->QRLabel6, pagina}, {r->QRSysData2, numero}})
        EXPECT_EQ(p->Left, antes + 328) << p->Name().toStdString();
    // VALOR passes even the landscape page at its grid width: the columns close up to what they
    // print, and VALOR and DATA follow.
    const Colunas campos = detalhe(r->DetailBand1);
    // Stops the test if a column was dropped, since campos[3] is read next.
    ASSERT_EQ(campos.size(), 4u);
    EXPECT_EQ(campos[3].first, QStringLiteral("DATA"));
    // NOME asked for 700 in the grid, so anything under 300 shows that it was narrowed to its
    // contents.
    EXPECT_LT(r->DetailBand1->Printables()[1]->Width, 300);
    EXPECT_LE(r->DetailBand1->RightmostEdge(), r->DetailBand1->Width());
    const rpt::TPreparedPage& page = r->Prepare().at(0);
    EXPECT_GT(page.size.width(), page.size.height());
    // The page number has to follow the right-hand side of the wider page, not stay where the
    // portrait layout had it.
    EXPECT_GT(page.Find(QStringLiteral("QRSysData2"))->rect.right(), 1000);
    const QStringList textos = page.Texts();
    for (const char* t : {"Código", "Descrição", "Valor", "Data", "Parafuso sextavado 5", "5002,5", "15/02/2026"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    // Narrowing must not go too far: no text may be wider than the place left for it.
    EXPECT_EQ(cortados(page), QStringList());
}

TEST_F(ListagemTest, AColumnThatFitsNoPageEvenNarrowedIsLeftOut)
{
    ui::TDBGrid* g = grade({{"ID", "Código", 60}});
    // Twelve columns on the same field, 200 wide each. At grid widths the last would end at 71 +
    // 12 * 210 - 10 = 2581.
    for (int i = 1; i <= 12; ++i) {
        ui::TColumn* c = g->Columns()->Add();
        c->SetFieldName(QStringLiteral("NOME"));
        c->Title()->SetCaption(QStringLiteral("Descrição %1").arg(i));
        c->SetWidth(200);
    }
    core::Owned<TF_Listagem> r(core::Create<TF_Listagem>(nullptr));
    r->CriaRelatorio(g);

    EXPECT_EQ(r->Orientation(), rpt::poLandscape);
    // There are 13 columns with ID; more than 4 and fewer than 13 must remain, so some are dropped
    // but the listing is still of use.
    const std::size_t colunas = r->DetailBand1->Printables().size();
    EXPECT_GT(colunas, 4u);
    EXPECT_LT(colunas, 13u);
    // A dropped column must leave both bands, or the titles would no longer stand over their
    // values.
    EXPECT_EQ(r->ColumnHeaderBand1->Printables().size(), colunas);
    // ID takes the first place, so with 8 columns the last title is "Descrição 7". This shows that
    // the columns kept are the first ones, with the rest dropped from the end.
    EXPECT_EQ(static_cast<rpt::TLabel*>(r->ColumnHeaderBand1->Printables().back())->Caption,
              QStringLiteral("Descrição %1").arg(colunas - 1));
    EXPECT_LE(r->DetailBand1->RightmostEdge(), r->DetailBand1->Width());
    EXPECT_EQ(cortados(r->Prepare().at(0)), QStringList());
}

TEST_F(ListagemTest, AGridWithoutDataPrintsNothing)
{
    ui::TDBGrid* g = grade({{"ID", "Código", 60}});
    // Takes away the source that grade() has just set; the column itself is still defined.
    g->SetDataSource(nullptr);
    core::Owned<TF_Listagem> r(core::Create<TF_Listagem>(nullptr));
    r->CriaRelatorio(g);
    EXPECT_EQ(r->DataSet(), nullptr);
    EXPECT_TRUE(r->ColumnHeaderBand1->Printables().empty());
    // No page at all comes out, not a blank one with headings.
    EXPECT_TRUE(r->Prepare().empty());
}

TEST_F(ListagemTest, TheNewerListingAlignsByFieldTypeAndTakesColumnsAsEachGridKind)
{
    ui::TDBGrid* g = grade({{"ID", "Código", 60}, {"NOME", "Descrição", 200}, {"DATA", "Data", 80}});
    // The same hiding that removes a column from TF_Listagem has no effect here on a data grid.
    g->Columns()->Items(2)->SetVisible(false);
    core::Owned<TF_Listagem5> daGrade(core::Create<TF_Listagem5>(nullptr));
    daGrade->CriaRelatorio(g);
    // Every column of a data grid, hidden ones too; only numbers to the right.
    EXPECT_EQ(detalhe(daGrade->DetailBand1), (Colunas{{"ID", 1}, {"NOME", 71}, {"DATA", 281}}));
    std::vector<rpt::TAlignment> alinhamentos;
    for (rpt::TPrintable* p : daGrade->DetailBand1->Printables())
        alinhamentos.push_back(p->Alignment);
    EXPECT_EQ(alinhamentos, (std::vector{rpt::taRightJustify, rpt::taLeftJustify, rpt::taLeftJustify}));
    EXPECT_EQ(daGrade->QRLabel4->Caption, QStringLiteral(" NORIX - Sistemas Corporativos"));
    EXPECT_EQ(daGrade->ShapeRodape->Name(), QStringLiteral("ShapeRodape"));

    auto* tabela = new ui::TcxGridDBTableView(form.get());
    auto* bandas = new ui::TcxGridDBBandedTableView(form.get());
    // Both view kinds are filled through their common base with the same three columns, the last
    // one hidden, so any difference in the listings comes from the kind of view.
    for (ui::TcxGridTableView* v : {(ui::TcxGridTableView*)tabela, (ui::TcxGridTableView*)bandas}) {
        v->DataController()->SetDataSource(fonte);
        for (const char* campo : {"ID", "NOME", "DATA"}) {
            ui::TcxGridColumn* c = v->CreateColumn();
            c->DataBinding()->SetFieldName(QLatin1String(campo));
            c->SetWidth(100);
        }
        v->Columns(2)->SetVisible(false);
    }
    core::Owned<TF_Listagem5> daTabela(core::Create<TF_Listagem5>(nullptr));
    daTabela->CriaRelatorio(tabela);
    // The spacing is the same as before: 1 + 100 + 10 = 111, then 221. The hidden DATA is still
    // listed for a plain table view.
    EXPECT_EQ(detalhe(daTabela->DetailBand1), (Colunas{{"ID", 1}, {"NOME", 111}, {"DATA", 221}}));
    // Grid views count texts as numbers too.
    EXPECT_EQ(daTabela->DetailBand1->Printables()[1]->Alignment, rpt::taRightJustify);
    core::Owned<TF_Listagem5> dasBandas(core::Create<TF_Listagem5>(nullptr));
    dasBandas->CriaRelatorio(bandas);
    // For a banded view the hidden DATA is left out, unlike the other two kinds.
    EXPECT_EQ(detalhe(dasBandas->DetailBand1), (Colunas{{"ID", 1}, {"NOME", 111}}));
    EXPECT_TRUE(dasBandas->Prepare().at(0).Texts().contains(QStringLiteral("Parafuso sextavado 3")));
}

} // namespace
