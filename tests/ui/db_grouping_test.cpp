// The grid view grouping its rows, walking them in display order, summing in footers and group
// rows, filtering through its filter row, marking rows in an in-memory check column, holding
// buttons in cells, and exporting what it shows to .xlsx and .xls.
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "platform/ui/db/GridExport.h"
#include "platform/ui/db/cxGrid.h"
#include "tests/support/Spreadsheet.h"
#include "tests/ui/db_fixture.h"

using namespace ui;

namespace {

// Each test starts with five rows in the table, an open query over them, and a grid whose view has
// five bound columns and a footer sum on VALOR. The tests shape the view first, call show(), then
// act through clicks, keys or the view's own methods. They compare displayed(), the footer text or
// the exported cells with expected text. Display rows and records are numbered separately, since
// group rows take display positions too.
class GridGrouping : public dbtest::DBTest {
protected:
    void SetUp() override
    {
        DBTest::SetUp();
        // id, nome, valor, data, ativo, flag, tipo
        addRow(1, "parafuso", 1.5, 45000, "S", 1, "P");
        // The sums expected below come from these values: type M gives 1000.25 + 2 = 1002.25, type
        // P gives 1.5 + 0.5 + 3 = 5.00, and the footer 1007.25. A changed or added row changes
        // them in several tests.
        addRow(2, "porca", 1000.25, 45001, "S", 0, "M");
        addRow(3, "arruela", 0.5, 45002, "N", 1, "P");
        addRow(4, "prego", 2, 45003, "S", 1, "M");
        addRow(5, "rebite", 3, 45004, "N", 0, "P");
        query = openItems();
        // The export test expects this mask back as the cell format #,##0.00.
        query->FieldByName("VALOR")->DisplayFormat = ",0.00";
        grid = control<TcxGrid>("cxGrid1", 0, 0);
        grid->SetBounds(0, 0, 600, 360);
        view = new TcxGridDBTableView(form.get());
        view->SetName("cxGrid1DBTableView1");
        grid->AddLevel()->SetGridView(view);
        view->DataController()->SetDataSource(source);
        // The creation order fixes the column numbers the tests use: TIPO is 0 and NOME is 1,
        // which displayed() reads by number.
        for (const char* campo : {"TIPO", "NOME", "VALOR", "DATA", "ATIVO"}) {
            TcxGridDBColumn* c = view->CreateColumn();
            // The filter test finds its edit box by this name, as FilterRow_colNOME.
            c->SetName(QStringLiteral("col") + campo);
            c->DataBinding()->SetFieldName(campo);
        }
        valor = view->GetColumnByFieldName("VALOR");
        view->DataController()->AddFooterSummaryItem(skSum, valor, ",0.00");
        view->SetFooterVisible(true);
    }
    // The rows as displayed: group rows as "[texto]", data rows by NOME.
    QStringList displayed()
    {
        QStringList out;
        TcxGridViewData* data = view->ViewData();
        for (int i = 0; i < data->RowCount(); ++i) {
            const TGridDisplayRow row = data->Rows(i);
            // RecordIndex leads from the display position to the record; using i itself would go
            // wrong as soon as a group row stands above.
            out << (row.IsData ? view->DataController()->Values(row.RecordIndex, 1).toString()
                               : QStringLiteral("[") + row.Text + QStringLiteral("]"));
        }
        return out;
    }
    db::TQuery* query = nullptr;
    TcxGrid* grid = nullptr;
    TcxGridDBTableView* view = nullptr;
    TcxGridColumn* valor = nullptr;
};

} // namespace

// The steps build on one another: each expected list depends on the groups the steps before left
// open, so they can't be reordered.
TEST_F(GridGrouping, GroupsOpenAndCloseAndTheWalkFollowsTheDisplay)
{
    view->DataController()->AddGroupSummaryItem(skSum, valor, ",0.00");
    view->GetColumnByFieldName("TIPO")->SetGroupIndex(0);
    show();

    // Groups start closed, in value order, each with its sum.
    EXPECT_EQ(displayed(), (QStringList{"[TIPO : M  (VALOR: 1.002,25)]", "[TIPO : P  (VALOR: 5,00)]"}));
    EXPECT_TRUE(view->View()->isColumnHidden(0)) << "the grouping column leaves the visible columns";

    // A click on the second group's row opens it; the rows keep the dataset's order inside it.
    clickCell(view->View(), 1, 1);
    // Display row 1 was the closed P group. The click lands in column 1 because column 0, the
    // grouping column, is hidden.
    EXPECT_EQ(displayed(), (QStringList{"[TIPO : M  (VALOR: 1.002,25)]", "[TIPO : P  (VALOR: 5,00)]",
                                        "parafuso", "arruela", "rebite"}));
    // A click on a data row makes its record current.
    clickCell(view->View(), 3, 1);
    // Counting group rows, row 3 is arruela: 0 is M, 1 is P, 2 is parafuso.
    EXPECT_EQ(query->FieldByName("NOME")->AsString(), "arruela");

    view->ViewData()->Expand(true);
    EXPECT_EQ(displayed(), (QStringList{"[TIPO : M  (VALOR: 1.002,25)]", "porca", "prego",
                                        "[TIPO : P  (VALOR: 5,00)]", "parafuso", "arruela", "rebite"}));
    // The footer counts each record once, whatever the grouping: 1002.25 + 5.00.
    EXPECT_EQ(view->DataController()->FooterText(valor), "1.007,25");

    // Two levels: type, then active flag.
    view->GetColumnByFieldName("ATIVO")->SetGroupIndex(1);
    view->ViewData()->Expand(true);
    // Each inner group sums its own rows: inside P, N has 0.5 + 3 = 3.50 and S has 1.50. M holds
    // only S rows, so its single inner group repeats its sum.
    EXPECT_EQ(displayed(), (QStringList{"[TIPO : M  (VALOR: 1.002,25)]", "[ATIVO : S  (VALOR: 1.002,25)]", "porca",
                                        "prego", "[TIPO : P  (VALOR: 5,00)]", "[ATIVO : N  (VALOR: 3,50)]", "arruela",
                                        "rebite", "[ATIVO : S  (VALOR: 1,50)]", "parafuso"}));
    view->ViewData()->Collapse(true);
    EXPECT_EQ(view->ViewData()->RowCount(), 2);

    // An index of -1 takes the column out of the grouping, leaving TIPO alone for the picture.
    view->GetColumnByFieldName("ATIVO")->SetGroupIndex(-1);
    view->ViewData()->Expand(true);
    const QString pasta = QDir::tempPath() + "/";
    // Nothing checks the picture; it is there to be looked at.
    gui::savePicture(*form, pasta + "grid_agrupado.png");
}

// A second level with many groups: each group row keeps its place and its path while the level
// below adds its own.
TEST_F(GridGrouping, ASecondLevelOfManyGroups)
{
    view->GetColumnByFieldName("TIPO")->SetGroupIndex(0);
    view->GetColumnByFieldName("NOME")->SetGroupIndex(1);
    show();
    view->ViewData()->Expand(true);
    // Every name is a group of its own, so 2 type rows, 5 name rows and 5 data rows make 12.
    // Without a group summary item the group texts carry no sum.
    EXPECT_EQ(displayed(), (QStringList{"[TIPO : M]", "[NOME : porca]", "porca", "[NOME : prego]", "prego", "[TIPO : P]",
                                        "[NOME : arruela]", "arruela", "[NOME : parafuso]", "parafuso", "[NOME : rebite]",
                                        "rebite"}));
}

TEST_F(GridGrouping, FilterRowKeepsMatchingRowsAndTheFooterSumsThem)
{
    view->SetFilterRowVisible(true);
    show();
    auto* box = view->Widget()->findChild<QLineEdit*>("FilterRow_colNOME");
    ASSERT_NE(box, nullptr);
    for (QChar c : QString("RE")) {
        // The text is typed key by key, as a user would, so the box's own key handling is
        // exercised. Qt's codes for letter keys equal the capital letters' character codes, so
        // c.unicode() serves as the key.
        QKeyEvent key(QEvent::KeyPress, c.unicode(), Qt::ShiftModifier, QString(c));
        QCoreApplication::sendEvent(box, &key);
    }
    EXPECT_EQ(box->text(), "RE");
    // The match ignores case and may fall anywhere in the name: prego holds it in the middle,
    // rebite at the start.
    EXPECT_EQ(displayed(), (QStringList{"prego", "rebite"}));
    // Only the rows kept are summed: 2 + 3.
    EXPECT_EQ(view->DataController()->FooterText(valor), "5,00");
    // An empty text lifts the column's filter, and all five rows return.
    view->SetFilterText(view->GetColumnByFieldName("NOME"), {});
    EXPECT_EQ(displayed().size(), 5);
    EXPECT_EQ(view->DataController()->FooterText(valor), "1.007,25");
}

TEST_F(GridGrouping, CheckColumnsMarkInMemoryOrPostTheirField)
{
    TcxGridDBColumn* marca = view->CreateColumn();
    marca->SetName("colMarca");
    // With no field behind it, the column keeps its marks in memory, as "1" for ticked and "0" for
    // unticked.
    marca->SetUnbound(true);
    marca->SetCheckBoxProperties();
    TcxGridDBColumn* flag = view->CreateColumn();
    flag->DataBinding()->SetFieldName("FLAG");
    flag->SetCheckBoxProperties();
    show();
    const int m = marca->Index(), f = flag->Index();

    // Nothing is grouped here, so display rows and records have the same numbers. Row 3 is clicked
    // twice and ends unticked, leaving rows 1 and 4.
    clickCell(view->View(), 1, m);
    clickCell(view->View(), 3, m);
    clickCell(view->View(), 3, m);
    clickCell(view->View(), 4, m);
    QStringList marcados;
    for (int r = 0; r < view->DataController()->RecordCount(); ++r)
        if (view->DataController()->Values(r, m).toString() == "1")
            marcados << view->DataController()->Values(r, 1).toString();
    EXPECT_EQ(marcados, (QStringList{"porca", "rebite"}));
    // Space on the current cell ticks too.
    view->View()->SetCurrentColumn(m);
    // The last click left row 4 current and ticked, so Space turns its mark from "1" to "0".
    gui::pressKey(*grid, VK_SPACE);
    EXPECT_EQ(view->DataController()->Values(4, m).toString(), "0");
    // The in-memory marks never reach the table; the bound box posts its field at once.
    clickCell(view->View(), 0, f);
    // Read from the table by SQL. Row 1's FLAG went from 1 to 0 by the click; row 2 is ticked in
    // memory, yet its FLAG is still the 0 it was added with.
    EXPECT_EQ(rows("SELECT ID, FLAG FROM NORIX.TESTE_DB WHERE ID IN (1, 2) ORDER BY ID"),
              (QList<QVariantList>{{1, 0}, {2, 0}}));
    // Reopening the data forgets the marks of the rows that were open.
    query->Close();
    query->Open();
    // Record 1 was still ticked before the close, so the "0" can only come from the reopening.
    EXPECT_EQ(view->DataController()->Values(1, m).toString(), "0");
}

TEST_F(GridGrouping, ButtonsInCellsActOnTheirRow)
{
    TcxGridColumn* nome = view->GetColumnByFieldName("NOME");
    TcxButtonEditProperties* props = nome->SetButtonEditProperties();
    props->Buttons = {TcxEditButton{bkEllipsis}, TcxEditButton{bkGlyph, "Pesquisar"}, TcxEditButton{bkText, "Abrir"}};
    QStringList pressed;
    props->OnButtonClick = [&](TcxGridColumn*, int button) {
        // Noting the query's current NOME shows that the clicked row is already current when the
        // handler runs.
        pressed << QStringLiteral("%1:%2").arg(button).arg(query->FieldByName("NOME")->AsString());
    };
    show();
    QAbstractItemView* table = view->View();
    auto pressButton = [&](int row, int button) {
        const QRect cell = table->visualRect(table->model()->index(row, nome->Index()));
        // The buttons' rectangles are worked out from the cell's, in viewport coordinates, so the
        // click must go to the viewport.
        const QRect b = props->ButtonRects(cell).at(std::size_t(button));
        clickAt(table->viewport(), b.center());
    };
    pressButton(2, 0);
    pressButton(4, 1);
    pressButton(0, 2);
    clickCell(table, 1, nome->Index());   // the text part of the cell presses nothing
    view->View()->SetCurrentColumn(nome->Index());
    // Ctrl+Enter presses the first button of the current cell; the click just before made row 1
    // current, hence "0:porca".
    gui::pressKey(*grid, VK_RETURN, ssCtrl);
    EXPECT_EQ(pressed, (QStringList{"0:arruela", "1:rebite", "2:parafuso", "0:porca"}));
}

TEST_F(GridGrouping, ExportWritesTheRowsAsShownWithTheirFormats)
{
    view->GetColumnByFieldName("TIPO")->SetGroupIndex(0);
    // With TIPO grouped and ATIVO hidden, NOME, VALOR and DATA fill sheet columns A to C, and D
    // must stay empty.
    view->GetColumnByFieldName("ATIVO")->SetVisible(false);
    show();
    QTemporaryDir pasta;
    struct Case { const char* cell; const char* value; const char* format; const char* type; };
    // Sheet row 1 holds the titles, 2 and 5 the groups, 3 to 4 and 6 to 8 their records, and 9 the
    // footer. Records are expected although no group was opened. Numbers and dates are compared as
    // raw values with a format, while the footer is finished text.
    const std::vector<Case> cases = {
        {"A1", "NOME", "General", "text"}, {"B1", "VALOR", "General", "text"}, {"C1", "DATA", "General", "text"},
        {"A2", "TIPO : M", "General", "text"},
        {"A3", "porca", "General", "text"}, {"B3", "1000.25", "#,##0.00", "number"}, {"C3", "45001", "dd/mm/yyyy", "date"},
        {"A4", "prego", "General", "text"},
        {"A5", "TIPO : P", "General", "text"},
        {"A6", "parafuso", "General", "text"}, {"B6", "1.5", "#,##0.00", "number"},
        {"A8", "rebite", "General", "text"},
        {"B9", "1.007,25", "General", "text"},
    };
    const QString xlsx = pasta.filePath("grade.xlsx");
    ExportGridToSpreadsheet(*view->View(), xlsx);
    const auto cells = support::readXlsx(xlsx);
    ASSERT_FALSE(cells.isEmpty()) << "no spreadsheet written";
    for (const Case& c : cases) {
        ASSERT_TRUE(cells.contains(c.cell)) << c.cell;
        EXPECT_EQ(cells[c.cell].value, QString::fromUtf8(c.value)) << c.cell;
        EXPECT_EQ(cells[c.cell].numberFormat, QString::fromUtf8(c.format)) << c.cell;
    }
    EXPECT_FALSE(cells.contains("D1")) << "a hidden column was exported";

    // The binary format by its extension, in any case: the same cells, typed as a reader sees them,
    // titles, group rows and footers in bold.
    const QString xls = pasta.filePath("grade.XLS");
    ExportGridToSpreadsheet(*view->View(), xls);
    const auto binary = support::readXls(xls);
    ASSERT_FALSE(binary.isEmpty()) << "no .xls written";
    for (const Case& c : cases) {
        ASSERT_TRUE(binary.contains(c.cell)) << c.cell;
        EXPECT_EQ(binary[c.cell].value, QString::fromUtf8(c.value)) << c.cell;
        EXPECT_EQ(binary[c.cell].numberFormat, QString::fromUtf8(c.format)) << c.cell;
        EXPECT_EQ(binary[c.cell].type, QString::fromUtf8(c.type)) << c.cell;
    }
    // The cases name only some cells; equal counts catch a cell that one format writes and the
    // other does not.
    EXPECT_EQ(binary.size(), cells.size());
    for (const char* negrito : {"A1", "A2", "B9"})
        EXPECT_TRUE(binary[negrito].bold) << negrito;
    EXPECT_FALSE(binary["A3"].bold);
}

TEST(SpreadsheetFormats, DisplayMasksBecomeNumberFormats)
{
    // A comma asks for thousands grouping however the mask spells it, the decimals are kept,
    // literal text such as "Total:" is dropped, and an empty mask stays empty.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {",0.00", "#,##0.00"}, {"###,###,##0.000", "#,##0.000"}, {"0", "0"}, {"Total:,0", "#,##0"}, {"", ""},
    };
    for (auto [mask, expected] : cases)
        EXPECT_EQ(SpreadsheetNumberFormat(mask), QString(expected)) << mask;
}
