// The component library's and RxLib's data-aware editors, and the component library's grid.
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

#include "core/FormatFloat.h"
#include "platform/ui/db/RxDBCtrls.h"
#include "platform/ui/db/cxDBEdits.h"
#include "platform/ui/db/cxGrid.h"
#include "tests/ui/db_fixture.h"

using namespace ui;

namespace {

// Drives data-aware editors and a grid through simulated keys, clicks and focus changes, then
// checks the controls, the dataset and the stored rows. A test inserts its rows first, opens the
// query over them with openItems(), binds controls to the shared `source`, and calls show() before
// any input. Typed text reaches the record when focus leaves the editor, so tests move the focus
// to a plain edit before they post. Post then writes through the query's update object, and rows()
// reads the table back independently of the controls.
class CxDBTest : public dbtest::DBTest {
protected:
    // For editors that bind through DataBinding(); the Rx ones take the source and field directly
    // and are set up in their own tests. Left is fixed at 8, so callers must pass different tops
    // to keep editors apart.
    template <class T> T* bound(const QString& field, int top)
    {
        auto* e = control<T>("", 8, top);
        e->DataBinding()->SetDataSource(source);
        e->DataBinding()->SetDataField(field);
        return e;
    }
};

} // namespace

TEST_F(CxDBTest, EditorsShowTheirFieldsAndWriteWhatIsTyped)
{
    // 45000 counts days from 30/12/1899, which makes it 15/03/2023, so the date typed later is a
    // real change.
    addRow(1, "parafuso", 10.5, 45000);
    db::TQuery* q = openItems();
    auto* nome = bound<TcxDBTextEdit>("NOME", 8);
    auto* valor = bound<TcxDBCalcEdit>("VALOR", 40);
    auto* data = bound<TcxDBDateEdit>("DATA", 72);
    // Bound to nothing: it only gives the focus somewhere to go, so that a bound editor is left.
    auto* other = control<TEdit>("Edit1", 8, 120);
    show();

    EXPECT_EQ(nome->Text(), "parafuso");
    EXPECT_EQ(valor->Value(), 10.5);
    EXPECT_EQ(data->Date().value, 45000);

    // Entering and leaving reformats the number but changes nothing.
    gui::focus(*valor);
    gui::focus(*other);
    EXPECT_EQ(q->State(), db::dsBrowse);

    gui::type(*nome, "porca");
    // The comma is the decimal sign on input; the column comes back as the number 12.25.
    gui::type(*valor, "12,25");
    // Day and month are both below 13, so swapping them would still give a valid date, 01/02/2023,
    // and the comparison below would catch it.
    gui::type(*data, "02/01/2023");
    // The date is the last editor typed into, so it has to be left before Post for its text to be
    // in the record.
    gui::focus(*other);
    // No Edit() was called: the typing itself put the record into edit.
    EXPECT_EQ(q->State(), db::dsEdit);
    q->Post();
    const QList<QVariantList> row = rows("SELECT NOME, VALOR, TO_CHAR(DATA, 'DD/MM/YYYY') FROM NORIX.TESTE_DB");
    EXPECT_EQ(row, (QList<QVariantList>{{"porca", 12.25, "02/01/2023"}}));
}

TEST_F(CxDBTest, ReadOnlyPropertiesAndReadOnlyFieldsKeepTheValue)
{
    addRow(1, "parafuso", 10.5);
    db::TQuery* q = openItems();
    auto* nome = bound<TcxDBTextEdit>("NOME", 8);
    auto* valor = bound<TcxDBCalcEdit>("VALOR", 40);
    auto* other = control<TEdit>("Edit1", 8, 120);
    // Two separate locks are tested: this one belongs to the editor, the next to the dataset's
    // field, whose editor is left writable.
    nome->Properties()->SetReadOnly(true);
    q->FieldByName("VALOR")->ReadOnly = true;
    show();

    gui::type(*nome, "x");
    gui::type(*valor, "99");
    gui::focus(*other);
    // Still browsing means that neither attempt even opened an edit, so there is nothing to post
    // or cancel.
    EXPECT_EQ(q->State(), db::dsBrowse);
    EXPECT_EQ(nome->Text(), "parafuso");
    EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 10.5);
}

TEST_F(CxDBTest, CheckBoxAndLookupWriteTheirValues)
{
    exec("CREATE TABLE NORIX.TESTE_EMPRESA (CODIGO_EMPRESA NUMBER, RAZAO_SOCIAL VARCHAR2(40))");
    exec("INSERT INTO NORIX.TESTE_EMPRESA VALUES (1, 'Matriz Ltda')");
    exec("INSERT INTO NORIX.TESTE_EMPRESA VALUES (2, 'Filial Sul')");
    // Company 2 is the second entry of the list, so the combo must really look up the key to show
    // "Filial Sul".
    addRow(1, "a", 1, 45000, "S", 1, "P", 2);
    db::TQuery* q = openItems();
    auto* empresas = new db::TQuery(form.get());
    empresas->SetDatabaseName("Data_Base");
    empresas->SQL.SetText("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORIX.TESTE_EMPRESA ORDER BY 1");
    empresas->Open();
    auto* listSource = new db::TDataSource(form.get());
    listSource->SetDataSet(empresas);

    auto* ativo = bound<TcxDBCheckBox>("ATIVO", 8);
    ativo->ValueChecked = "S";
    ativo->ValueUnchecked = "N";
    // The box was bound before it was told which values mean checked and unchecked, so the link
    // reads the field again with them in place.
    ativo->DataLink()->Refresh();
    // Two sources meet here: listSource supplies the entries, while `source` holds the record that
    // receives the chosen key. The name is only shown; the code is what gets stored.
    auto* empresa = control<TcxDBLookupComboBox>("cxEmpresa", 8, 40);
    empresa->SetListSource(listSource);
    empresa->SetKeyFieldNames("CODIGO_EMPRESA");
    empresa->SetListFieldNames("RAZAO_SOCIAL");
    empresa->DataBinding()->SetDataSource(source);
    empresa->DataBinding()->SetDataField("CODIGO_EMPRESA");
    show();

    EXPECT_TRUE(ativo->Checked());
    EXPECT_EQ(empresa->ItemCount(), 2);
    EXPECT_EQ(empresa->Text(), "Filial Sul");

    gui::focus(*ativo);
    ativo->SetChecked(false);   // as a click: the record goes into edit
    gui::focus(*empresa);
    // Entry 0 is "Matriz Ltda", as the list is ordered by code, so the post stores 1.
    empresa->Pick(0);
    q->Post();
    EXPECT_EQ(rows("SELECT ATIVO, CODIGO_EMPRESA FROM NORIX.TESTE_DB"), (QList<QVariantList>{{"N", 1.0}}));
    EXPECT_EQ(empresas->FieldByName("CODIGO_EMPRESA")->AsInteger(), 1);
}

TEST_F(CxDBTest, RxEditsWriteDatesAndNumbersAndRefuseImpossibleDates)
{
    addRow(1, "a", 1234.5, 45000);
    db::TQuery* q = openItems();
    auto* data = control<TDBDateEdit>("DBDateEdit1", 8, 8);
    auto* valor = control<TRxDBCalcEdit>("RxDBCalcEdit1", 8, 40);
    auto* other = control<TEdit>("Edit1", 8, 120);
    data->SetDataSource(source);
    data->SetDataField("DATA");
    // The leading comma asks for thousands groups and 0.00 for two decimals; with Portuguese
    // separators 1234.5 shows as "1.234,50".
    valor->SetDisplayFormat(",0.00");
    valor->SetDataSource(source);
    valor->SetDataField("VALOR");
    show();

    EXPECT_EQ(data->Text(), core::DateToStr(core::TDateTime(45000)));
    EXPECT_EQ(valor->Text(), "1.234,50");

    // The expected message is registered before the focus change that raises it; verify() then
    // checks that it came.
    user.expectMessageContaining("31/02/2023");
    // Only digits are typed; the editor supplies the slashes, which is why the message can quote
    // 31/02/2023.
    gui::type(*data, "31022023");
    // A refused date keeps the focus, so the attempt to leave reports false and the date editor
    // stays active.
    EXPECT_FALSE(gui::focus(*other));
    EXPECT_EQ(form->ActiveControl(), data);
    user.verify();

    gui::type(*data, "01032023");
    gui::type(*valor, "99,9");
    gui::focus(*other);
    q->Post();
    EXPECT_EQ(rows("SELECT TO_CHAR(DATA, 'DD/MM/YYYY'), VALOR FROM NORIX.TESTE_DB"),
              (QList<QVariantList>{{"01/03/2023", 99.9}}));
}

TEST_F(CxDBTest, AnEmptyDateEnteredFromTheProgramTakesWhatIsTypedFromItsStart)
{
    // As after "Informe a data de vencimento!" sends the user back to the date: the keys typed fill it.
    exec("INSERT INTO NORIX.TESTE_DB (ID, NOME, VALOR) VALUES (1, 'a', 1)");
    db::TQuery* q = openItems();
    auto* antes = control<TEdit>("Edit1", 8, 120);
    auto* data = control<TDBDateEdit>("DBDateEdit1", 8, 8);
    data->SetDataSource(source);
    data->SetDataField("DATA");
    show();
    // Focus starts elsewhere so that the next call is a real entry into the date, made by the
    // program and not by key or mouse.
    antes->SetFocus();
    data->SetFocus();
    // Single key presses land wherever entry left the caret; from the start, 30012027 fills in as
    // 30/01/2027.
    for (char c : std::string("30012027"))
        gui::pressKey(*data, c);
    gui::focus(*antes);
    q->Post();
    EXPECT_EQ(rows("SELECT TO_CHAR(DATA, 'DD/MM/YYYY') FROM NORIX.TESTE_DB"), (QList<QVariantList>{{"30/01/2027"}}));
}

// A click anywhere into an empty date puts the caret at its start, so the digits typed fill it from
// the day on; an impossible date is refused in the workstation's language.
TEST_F(CxDBTest, AClickIntoAnEmptyDateTypesFromItsStartAndABadDateIsRefusedInPortuguese)
{
    exec("INSERT INTO NORIX.TESTE_DB (ID, NOME, VALOR) VALUES (1, 'a', 1)");
    db::TQuery* q = openItems();
    auto* antes = control<TEdit>("Edit1", 8, 120);
    auto* data = control<TDBDateEdit>("DBDateEdit1", 8, 8);
    data->SetDataSource(source);
    data->SetDataField("DATA");
    show();
    // The focus as the click gives it (a synthetic click moves no focus), then the click itself.
    gui::focus(*data);
    QWidget& linha = *data->Widget();
    // Near the right edge, far from the first digit, so a caret left where the click fell would
    // misplace the digits.
    const QPoint fim(linha.width() - 30, linha.height() / 2);
    // A drag that ends where it began is a press and release in place, which is a click.
    gui::drag(linha, fim, fim);
    for (char c : std::string("30012027"))
        gui::pressKey(*data, c);
    EXPECT_EQ(data->Text(), "30/01/2027");

    user.expectMessageContaining("'31/02/2027' não é uma data válida");
    gui::type(*data, "31022027");
    EXPECT_FALSE(gui::focus(*antes));
    user.verify();
    gui::type(*data, "30012027");
    gui::focus(*antes);
    q->Post();
    EXPECT_EQ(rows("SELECT TO_CHAR(DATA, 'DD/MM/YYYY') FROM NORIX.TESTE_DB"), (QList<QVariantList>{{"30/01/2027"}}));
}

TEST_F(CxDBTest, GridViewShowsColumnsAndFooterSummaries)
{
    // 1200 rows push both summaries past a thousand, so the group separator shows: the count is
    // 1.200 and the sum 1200 × 1.5 = 1.800,00. They are also far more than a grid 300 pixels high
    // can display, so the footer must cover rows out of view.
    for (int i = 1; i <= 1200; ++i)
        addRow(i, QString("item %1").arg(i), 1.5);
    openItems();
    auto* grid = control<TcxGrid>("cxGrid1", 0, 0);
    grid->SetBounds(0, 0, 500, 300);
    auto* view = new TcxGridDBTableView(form.get());
    view->SetName("cxGrid1DBTableView1");
    grid->AddLevel()->SetGridView(view);
    view->DataController()->SetDataSource(source);
    TcxGridDBColumn* id = view->CreateColumn();
    id->DataBinding()->SetFieldName("ID");
    id->SetCaption("Empresa");
    id->SetHeaderAlignmentHorz(taCenter);
    TcxGridDBColumn* valor = view->CreateColumn();
    valor->DataBinding()->SetFieldName("VALOR");
    // Text before the number format is kept as it stands, giving "Total:1.200".
    view->DataController()->AddFooterSummaryItem(skCount, id, "Total:,0");
    view->DataController()->AddFooterSummaryItem(skSum, valor, ",0.00");
    view->SetFooterVisible(true);
    QString clicked;
    view->OnColumnHeaderClick = [&](TcxGridTableView*, TcxGridColumn* c) { clicked = c->DataBinding()->FieldName(); };
    show();

    QAbstractItemModel* model = view->View()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Empresa");
    // The role may carry vertical flags too, so only the horizontal centre bit is compared.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "1,5");
    EXPECT_EQ(view->DataController()->FooterText(id), "Total:1.200");
    EXPECT_EQ(view->DataController()->FooterText(valor), "1.800,00");
    EXPECT_EQ(grid->ClassName(), "TcxGrid");
    EXPECT_EQ(id->Owner(), form.get());   // columns are the form's components, as designed

    QHeaderView* titles = view->View()->horizontalHeader();
    // Five pixels past the left edge of section 1 falls inside the VALOR title.
    clickAt(titles->viewport(), QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    EXPECT_EQ(clicked, "VALOR");
}

TEST_F(CxDBTest, CustomDrawCellColoursRowsByTheirValuesOrPaintsTheCellItself)
{
    addRow(1, "parafuso", 1.5);
    addRow(2, "porca", 7.5);
    addRow(3, "arruela", 0.5);
    openItems();
    auto* grid = control<TcxGrid>("cxGrid1", 0, 0);
    grid->SetBounds(0, 0, 400, 200);
    auto* view = new TcxGridDBTableView(form.get());
    grid->AddLevel()->SetGridView(view);
    view->DataController()->SetDataSource(source);
    view->SetEditing(false);
    TcxGridDBColumn* nome = view->CreateColumn();
    nome->DataBinding()->SetFieldName("NOME");
    TcxGridDBColumn* valor = view->CreateColumn();
    valor->DataBinding()->SetFieldName("VALOR");
    view->OnCustomDrawCell = [&](TcxGridTableView*, TCanvas* canvas, TcxGridTableDataCellViewInfo* info, bool& done) {
        if (info->Selected())
            return;
        // Runs for each cell drawn but tests the whole record, so the NOME cell of a row with
        // VALOR 7.5 turns yellow as well.
        if (info->GridRecord().Values(1).toDouble() > 5)   // VALOR, by column index
            canvas->Brush()->SetColor(clYellow);
        // Narrows to one cell: the VALOR column of the "porca" row. Its brush was just set to
        // yellow, as 7.5 is over 5, and lime replaces that.
        if (info->Item == valor && info->Value(nome).toString() == "porca") {
            canvas->Brush()->SetColor(clLime);
            canvas->FillRect(info->Bounds);
            done = true;   // no text over it
        }
    };
    show();

    QTableView* table = view->View();
    // One picture serves all the checks; visualRect() gives viewport coordinates, so cell
    // positions can be used on it directly.
    const QImage image = table->viewport()->grab().toImage();
    auto pixel = [&](int row, int column) {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    // Counts dark pixels as text, leaving out a one-pixel border. Yellow and lime both have a
    // lightness of 127, above the limit of 100, so a coloured background alone counts as 0.
    auto inked = [&](int row, int column) {
        const QRect cell = table->visualRect(table->model()->index(row, column)).adjusted(1, 1, -1, -1);
        int n = 0;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                n += image.pixelColor(x, y).lightness() < 100;
        return n;
    };
    EXPECT_EQ(pixel(1, 0), QColor(Qt::yellow)) << "the second row's VALOR is over 5";
    EXPECT_GT(inked(1, 0), 0) << "its text is still drawn";
    // VALOR is 0.5 here, so this also shows that the yellow brush does not carry over from the row
    // above.
    EXPECT_NE(pixel(2, 0), QColor(Qt::yellow));
    EXPECT_GT(inked(2, 1), 0);
    EXPECT_EQ(pixel(1, 1), QColor(Qt::green)) << "painted by the handler";
    EXPECT_EQ(inked(1, 1), 0) << "ADone keeps the default text away";
}
