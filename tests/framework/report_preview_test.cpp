// The preview window: pages of a long listing, navigation by buttons, page box and keys, zoom,
// and printing through the user's printer choice.
#include <QScrollBar>

#include "framework/U_Listagem.h"
#include "framework/U_Preview.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBGrids.h"
#include "tests/report/report_fixture.h"

namespace {

// Each test drives a report preview over the same data: SetUp fills a 150-row table, shows it
// through a grid and lets the report build itself from that grid. A test first registers what the
// user does in the modal window, then calls Preview(), which runs that script while the window is
// open. Values gathered inside the script live in locals of the test, so they can be checked after
// Preview() returns.
class PreviewTest : public reporttest::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_PREVIA (ID NUMBER(10), NOME VARCHAR2(40))"));
        // The number goes into both columns, so the last row in ID order is "Material 150", which
        // a test looks for on the last page.
        for (int i = 1; i <= 150; ++i)
            session().execute(QStringLiteral("INSERT INTO NORIX.TESTE_PREVIA VALUES (:1, :2)"),
                              {i, QStringLiteral("Material %1").arg(i)});
        session().commit();
        // The form comes first because the data source, the query and the grid are all created on
        // it; nothing here deletes them one by one.
        form.reset(core::Create<ui::TForm>(nullptr));
        auto* fonte = new db::TDataSource(form.get());
        fonte->SetDataSet(query(form.get(), QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_PREVIA ORDER BY ID")));
        auto* grade = new ui::TDBGrid(form.get());
        grade->SetDataSource(fonte);
        for (const char* campo : {"ID", "NOME"})
            grade->Columns()->Add()->SetFieldName(QLatin1String(campo));
        relatorio.reset(core::Create<TF_Listagem>(nullptr));
        relatorio->CriaRelatorio(grade);
        relatorio->QRLabel1->SetCaption(QStringLiteral("Listagem Materiais"));
    }
    void TearDown() override
    {
        // The report was built from a grid on the form, so it is released before the form, and
        // both go before the base fixture is torn down.
        relatorio.reset();
        form.reset();
        ReportTest::TearDown();
    }
    core::Owned<ui::TForm> form;
    core::Owned<TF_Listagem> relatorio;
};

TEST_F(PreviewTest, PagesThroughALongListingAndPrintsIt)
{
    int paginas = 0;
    std::vector<int> visitadas;
    QString status;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        auto& p = static_cast<TF_Preview&>(f);
        EXPECT_EQ(f.Caption(), QStringLiteral("Visualização"));
        EXPECT_EQ(p.AdrockComboBox1->Text(), QStringLiteral("Largura da Página"));
        paginas = p.ppViewer1->PageCount();
        status = p.L_Status->Caption();
        // Notes the page box after each button: starting on page 1, the four clicks give 2, 3, 2,
        // 1.
        const auto aqui = [&] { visitadas.push_back(int(p.NumEdit1->Value())); };
        gui::click(*p.SpeedButton5); aqui();
        gui::click(*p.SpeedButton6); aqui();
        gui::click(*p.SpeedButton4); aqui();
        gui::click(*p.SpeedButton3); aqui();
        gui::type(*p.NumEdit1, QStringLiteral("3"));
        gui::pressKey(*p.NumEdit1, ui::VK_RETURN);
        // Read from the viewer, not from the box: the box holds 3 merely from the typing, while
        // the viewer shows whether Enter turned the page.
        visitadas.push_back(p.ppViewer1->AbsolutePageNo());
        gui::savePicture(f, QStringLiteral("report_preview.png"));
        // The answer to the printer choice must be waiting before the click that asks for it.
        user.expectPrinter().answer(QStringLiteral("Impressora Expedição"));
        gui::click(*p.B_Imprime);
        gui::click(*p.B_Sair);
        return ui::mrNone;
    });
    relatorio->Preview();

    // 150 rows of 17 units: three A4 portrait pages.
    EXPECT_EQ(paginas, 3);
    EXPECT_EQ(status, QStringLiteral("Página 1 de 3"));
    // Four button steps, then the jump to page 3 typed in the box.
    EXPECT_EQ(visitadas, (std::vector{2, 3, 2, 1, 3}));
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(spooler.jobs[0].target.printerName, QStringLiteral("Impressora Expedição"));
    // ASSERT stops the test here, since the next lines index the third page.
    ASSERT_EQ(spooler.jobs[0].pages.size(), 3u);
    EXPECT_TRUE(spooler.jobs[0].pages[2].Texts().contains(QStringLiteral("Material 150")));
    EXPECT_EQ(spooler.jobs[0].pages[2].Find(QStringLiteral("QRSysData2"))->text, QStringLiteral("3"));
}

TEST_F(PreviewTest, ZoomChoicesAndKeyboardPaging)
{
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        auto& p = static_cast<TF_Preview&>(f);
        // A fixed, unmaximized size keeps the scales comparable and leaves a page at 100 % taller
        // than the window, which the scrolling checks need.
        f.SetWindowState(ui::wsNormal);
        f.SetBounds(0, 0, 800, 600);
        rpt::TReportViewer& v = *p.ppViewer1;
        // The window opens fitted to the page width, so the whole-page scale must come out smaller
        // than this one.
        const double largura = v.Scale();
        // "Página Inteira", then down the list to "Tamanho Normal" and "10%".
        gui::pressKey(*p.AdrockComboBox1, ui::VK_DOWN);
        EXPECT_EQ(v.ZoomSetting(), rpt::zsWholePage);
        EXPECT_LT(v.Scale(), largura);
        // A zoom choice hands the focus to the page box, where the paging keys are typed later.
        EXPECT_EQ(p.NumEdit1->Focused(), true);
        gui::pressKey(*p.AdrockComboBox1, ui::VK_DOWN);
        EXPECT_DOUBLE_EQ(v.Scale(), 1.0);
        gui::pressKey(*p.AdrockComboBox1, ui::VK_DOWN);
        EXPECT_DOUBLE_EQ(v.Scale(), 0.1);
        // From index 2, up and down again ends on index 2, so the scale must be back at 1.0 and
        // not at a neighbour's.
        p.AdrockComboBox1->SetItemIndex(2);
        gui::pressKey(*p.AdrockComboBox1, ui::VK_UP);
        gui::pressKey(*p.AdrockComboBox1, ui::VK_DOWN);
        EXPECT_DOUBLE_EQ(v.Scale(), 1.0);

        // At 100 % a page is taller than the window: Page Down scrolls, then turns the page.
        QScrollBar* vertical = v.VertScrollBar();
        EXPECT_GT(vertical->maximum(), 0);
        gui::pressKey(*p.NumEdit1, ui::VK_NEXT);
        // One Page Down scrolls ten single steps and stays on page 1 while there is still page
        // below.
        EXPECT_EQ(vertical->value(), 10 * vertical->singleStep());
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // With the bar already at its end, the next Page Down has nothing to scroll and goes to
        // the top of page 2.
        vertical->setValue(vertical->maximum());
        gui::pressKey(*p.NumEdit1, ui::VK_NEXT);
        EXPECT_EQ(v.AbsolutePageNo(), 2);
        EXPECT_EQ(vertical->value(), 0);
        gui::pressKey(*p.NumEdit1, ui::VK_PRIOR);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // Going back from the top of a page lands at the bottom of the one before, so reading
        // upwards is continuous.
        EXPECT_EQ(vertical->value(), vertical->maximum());
        gui::pressKey(*p.NumEdit1, ui::VK_END, ui::ssCtrl);
        EXPECT_EQ(v.AbsolutePageNo(), 3);
        gui::pressKey(*p.NumEdit1, ui::VK_HOME, ui::ssCtrl);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // Without Ctrl, End moves within the page: the page number stays 1 and the bar goes to its
        // maximum.
        gui::pressKey(*p.NumEdit1, ui::VK_END);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        EXPECT_EQ(vertical->value(), vertical->maximum());
        p.Sair1->Click();
        return ui::mrNone;
    });
    relatorio->Preview();
    // Zooming and paging work on pages already prepared; the report ran once.
    EXPECT_EQ(relatorio->PrepareCount(), 1);
}

} // namespace
