// The data grid: columns, the current row kept with the dataset's, the hooks windows use (title
// click, row colours, multi-select), Enter moving across columns, rows read on demand.
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QEventLoop>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>

#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "server/Session.h"
#include "tests/ui/db_fixture.h"

using namespace ui;

namespace {

class DBGridTest : public dbtest::DBTest {
protected:
    TDBGrid* grid(int rows = 3)
    {
        for (int i = 1; i <= rows; ++i)
            addRow(i, QString("item %1").arg(i), i * 10.5, 45000 + i, "S", 1, i == 2 ? "C" : "P");
        q = openItems("SELECT ID, NOME, VALOR, DATA, TIPO FROM NORIX.TESTE_DB ORDER BY ID");
        auto* g = control<TDBGrid>("DBGrid1", 0, 0);
        g->SetBounds(0, 0, 600, 300);
        g->SetDataSource(source);
        return g;
    }
    static QTableView* view(TDBGrid* g) { return static_cast<QTableView*>(g->Widget()); }

    db::TQuery* q = nullptr;
};

} // namespace

TEST_F(DBGridTest, ColumnsComeFromTheVisibleFieldsUnlessDeclared)
{
    addRow(1, "a", 1);
    db::TQuery* items = openItems("SELECT ID, NOME, VALOR, DATA FROM NORIX.TESTE_DB");
    items->FieldByName("ID")->Visible = false;
    auto* g = control<TDBGrid>("DBGrid1", 0, 0);
    g->SetDataSource(source);
    show();

    ASSERT_EQ(g->Columns()->Count(), 3);
    EXPECT_EQ(g->Columns()->Items(0)->FieldName(), "NOME");
    EXPECT_EQ(g->Columns()->Items(0)->Title()->Caption(), "NOME");
    EXPECT_EQ(g->Columns()->Items(0)->Alignment(), taLeftJustify);
    EXPECT_EQ(g->Columns()->Items(1)->Alignment(), taRightJustify);   // numbers
    EXPECT_EQ(g->Columns()->Items(2)->Alignment(), taRightJustify);   // dates

    TColumn* c = g->Columns()->Add();
    c->SetFieldName("VALOR");
    c->Title()->SetCaption("Valor Total");
    c->SetWidth(72);
    ASSERT_EQ(g->Columns()->Count(), 1);
    EXPECT_EQ(g->Columns()->State(), csCustomized);
    EXPECT_EQ(view(g)->model()->headerData(0, Qt::Horizontal).toString(), "Valor Total");
    EXPECT_EQ(view(g)->columnWidth(0), 72);
    items->Close();
    items->Open();
    EXPECT_EQ(g->Columns()->Count(), 1);   // declared columns stay across openings
    EXPECT_EQ(view(g)->model()->data(view(g)->model()->index(0, 0)).toString(), "1");

    // A title wider than the declared width widens its column, the new title measured again.
    const QString longo = QStringLiteral("Valor Total Atualizado do Título em Reais");
    c->Title()->SetCaption(longo);
    items->Close();
    items->Open();
    EXPECT_EQ(view(g)->columnWidth(0), QFontMetrics(view(g)->horizontalHeader()->font()).horizontalAdvance(longo) + 8);
    EXPECT_GT(view(g)->columnWidth(0), 72);
}

TEST_F(DBGridTest, CurrentRowFollowsTheDataSetAndTheDataSetFollowsTheGrid)
{
    TDBGrid* g = grid();
    show();
    EXPECT_EQ(view(g)->currentIndex().row(), 0);

    q->Last();
    EXPECT_EQ(view(g)->currentIndex().row(), 2);

    ASSERT_TRUE(gui::focus(*g));
    clickCell(view(g), 0, 1);
    EXPECT_EQ(q->RecNo(), 1);
    gui::pressKey(*g, VK_DOWN);
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "item 2");
}

// A search that reads its list again while the controls wait shows the new rows and columns once
// they follow again.
TEST_F(DBGridTest, ControlsThatWaitedShowTheListReadMeanwhile)
{
    TDBGrid* g = grid();
    show();
    q->DisableControls();
    q->Close();
    q->SQL.SetText("SELECT NOME, VALOR FROM NORIX.TESTE_DB WHERE ID > 1 ORDER BY ID");
    q->Open();
    q->Next();
    q->EnableControls();
    ASSERT_EQ(g->Columns()->Count(), 2);
    EXPECT_EQ(g->Columns()->Items(0)->FieldName(), "NOME");
    EXPECT_EQ(view(g)->model()->rowCount(), 2);
    EXPECT_EQ(view(g)->model()->index(0, 0).data().toString(), "item 2");
    EXPECT_EQ(view(g)->model()->index(1, 0).data().toString(), "item 3");
    EXPECT_EQ(view(g)->currentIndex().row(), 1);

    q->DisableControls();
    q->First();
    q->EnableControls();
    EXPECT_EQ(view(g)->currentIndex().row(), 0);
}

TEST_F(DBGridTest, TitleClickAndDoubleClickReachTheWindow)
{
    TDBGrid* g = grid();
    QString clicked;
    int doubleClicks = 0;
    g->OnTitleClick = [&](TColumn* column) { clicked = column->FieldName(); };
    g->OnDblClick = [&](TObject*) { ++doubleClicks; };
    show();

    QHeaderView* titles = view(g)->horizontalHeader();
    clickAt(titles->viewport(), QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
    EXPECT_EQ(clicked, "VALOR");
    EXPECT_EQ(g->SelectedIndex(), 0);   // a title click does not move the current column

    // A double click is a click followed by the second press.
    clickCell(view(g), 1, 0);
    const QRect cell = view(g)->visualRect(view(g)->model()->index(1, 0));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell.center()),
                    QPointF(view(g)->viewport()->mapToGlobal(cell.center())), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view(g)->viewport(), &dbl);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(DBGridTest, DrawColumnCellColoursRowsByTheirOwnValues)
{
    TDBGrid* g = grid();
    g->SetOptions(g->Options() | dgRowSelect);
    QStringList drawnTipos;
    // As the returns list does: the text colour follows a column of the row being drawn.
    g->OnDrawColumnCell = [&](TObject*, const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
        drawnTipos << q->FieldByName("TIPO")->AsString();
        if (!(State & gdSelected) && q->FieldByName("TIPO")->AsString() == "C")
            g->Canvas()->Brush()->SetColor(clRed);
        g->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    };
    show();

    const QImage image = view(g)->viewport()->grab().toImage();
    auto pixel = [&](int row) {
        const QRect r = view(g)->visualRect(view(g)->model()->index(row, 1));
        return image.pixelColor(r.right() - 3, r.top() + 3);
    };
    EXPECT_EQ(pixel(1), QColor(Qt::red));
    EXPECT_NE(pixel(2), QColor(Qt::red));
    EXPECT_EQ(q->RecNo(), 1);              // drawing moved no record
    EXPECT_TRUE(drawnTipos.contains("C"));
    EXPECT_TRUE(drawnTipos.contains("P"));
}

TEST_F(DBGridTest, MultiSelectMarksRowsAsADesktopGridDoes)
{
    struct Click { int row; Qt::KeyboardModifiers modifiers; };
    struct Case { const char* what; std::vector<Click> clicks; QList<int> marked; };
    const std::vector<Case> cases = {
        {"a plain click marks the clicked row", {{1, Qt::NoModifier}}, {2}},
        {"another plain click marks that row alone", {{0, Qt::NoModifier}, {2, Qt::NoModifier}}, {3}},
        {"Ctrl adds rows", {{0, Qt::NoModifier}, {2, Qt::ControlModifier}, {3, Qt::ControlModifier}}, {1, 3, 4}},
        {"Ctrl on a marked row unmarks it", {{0, Qt::NoModifier}, {2, Qt::ControlModifier}, {0, Qt::ControlModifier}}, {3}},
        {"Shift marks the rows from the last click", {{1, Qt::NoModifier}, {3, Qt::ShiftModifier}}, {2, 3, 4}},
        {"a plain click after Ctrl starts again", {{0, Qt::ControlModifier}, {2, Qt::ControlModifier}, {1, Qt::NoModifier}}, {2}},
    };
    TDBGrid* g = grid(4);
    g->SetOptions(g->Options() | dgMultiSelect | dgRowSelect);
    show();
    ASSERT_TRUE(gui::focus(*g));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickCell(view(g), 0, 0);
        clickCell(view(g), 0, 0, Qt::ControlModifier);   // nothing marked
        ASSERT_EQ(g->SelectedRows().Count(), 0);
        for (const Click& click : c.clicks)
            clickCell(view(g), click.row, 0, click.modifiers);
        QList<int> ids;
        for (int i = 0; i < g->SelectedRows().Count(); ++i) {
            q->GotoBookmark(g->SelectedRows().Items(i));
            ids << q->FieldByName("ID")->AsInteger();
            EXPECT_TRUE(g->SelectedRows().CurrentRowSelected());
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.marked);
    }
}

TEST_F(DBGridTest, EnterMovesToTheNextColumnAndWrapsWhileTheGridGetsTheKey)
{
    TDBGrid* g = grid();
    form->SetKeyPreview(true);
    form->OnKeyPress = [this](TObject*, QChar& key) { form->EnterAsTab(key, false); };
    auto* after = control<TEdit>("Edit1", 0, 320);
    int enters = 0;
    g->OnKeyPress = [&](TObject*, QChar& key) { enters += key == QChar(13); };
    show();
    ASSERT_TRUE(gui::focus(*g));

    QList<int> columns;
    for (int i = 0; i < 5; ++i) {
        gui::pressKey(*g, VK_RETURN);
        columns << g->SelectedIndex();
    }
    EXPECT_EQ(columns, (QList<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(enters, 5);
    EXPECT_EQ(form->ActiveControl(), g);
    EXPECT_EQ(view(g)->currentIndex().column(), 0);
    (void)after;
}

TEST_F(DBGridTest, ReadsRowsOnlyAsFarAsTheyAreShown)
{
    for (int i = 1; i <= 1000; ++i)
        exec("INSERT INTO NORIX.TESTE_DB (ID, NOME) VALUES (:1, :2)", {i, QString("item %1").arg(i)});
    q = openItems();
    auto* g = control<TDBGrid>("DBGrid1", 0, 0);
    show();
    // A grid twenty rows high, then the list in it.
    QTableView* v = view(g);
    g->SetBounds(0, 0, 600, 20 * v->verticalHeader()->defaultSectionSize() + (v->height() - v->viewport()->height()));
    QCoreApplication::processEvents();
    ASSERT_EQ(v->viewport()->height() / v->verticalHeader()->defaultSectionSize(), 20);
    g->SetDataSource(source);
    QCoreApplication::processEvents();

    // Before a scroll: the rows shown and a screenful more.
    EXPECT_GE(q->LoadedRowCount(), 20);
    EXPECT_LE(q->LoadedRowCount(), 40);
    EXPECT_EQ(v->model()->rowCount(), q->LoadedRowCount());

    // Paging down reads on as the rows come into view, never far ahead of them.
    ASSERT_TRUE(gui::focus(*g));
    for (int page = 0; page < 5; ++page)
        gui::pressKey(*g, VK_NEXT);
    const int shown = v->rowAt(v->viewport()->height() - 1) + 1;
    EXPECT_GT(shown, 60);   // well past the rows read before
    EXPECT_GE(q->LoadedRowCount(), shown);
    EXPECT_LE(q->LoadedRowCount(), shown + 40);
    EXPECT_EQ(v->model()->data(v->model()->index(q->RecNo() - 1, 1)).toString(), QString("item %1").arg(q->RecNo()));

    gui::pressKey(*g, VK_END, ssCtrl);
    EXPECT_EQ(q->RecNo(), 1000);
    EXPECT_EQ(v->currentIndex().row(), 999);
    EXPECT_EQ(v->model()->rowCount(), 1000);
}

// The rows a grid reads as the user scrolls are read outside any handler: once the program waits
// for the user, the grid's result lets go of the file (in a rollback journal, where an open read
// holds off every writer), so another session's write goes through, and scrolling on shows every
// row once, the other's new one included.
TEST_F(DBGridTest, AnIdleGridLetsAnotherSessionWriteAndReadsOnAfterIt)
{
    qputenv("NORIX_BUSY_TIMEOUT_MS", "20");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("banco.db"));
    server::Session::openFile(file)->commit();
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto station = server::Session::openFile(file);
    station->execute(QStringLiteral("CREATE TABLE NORIX.TESTE_ITEM (ID NUMBER NOT NULL PRIMARY KEY)"));
    for (int id = 1; id <= 5000; ++id)
        station->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (:1)"), {id});
    station->commit();
    core::Owned<db::TDatabase> onFile(new db::TDatabase());
    onFile->SetHandle(station.get());
    q = new db::TQuery(form.get());
    q->SetDatabase(onFile.get());
    q->SQL.SetText(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->Open();
    source->SetDataSet(q);
    auto* g = control<TDBGrid>("DBGrid1", 0, 0);
    g->SetBounds(0, 0, 600, 300);
    g->SetDataSource(source);
    show();
    const int shown = q->LoadedRowCount();
    view(g)->scrollToBottom();   // as the scroll bar dragged down: the grid reads the next rows
    QCoreApplication::processEvents();
    ASSERT_GT(q->LoadedRowCount(), shown);
    ASSERT_LT(q->LoadedRowCount(), 5000);

    auto other = server::Session::openFile(file);
    bool written = false;
    for (int round = 0; round < 50 && !written; ++round) {
        QEventLoop idle;
        QTimer::singleShot(100, &idle, &QEventLoop::quit);
        idle.exec();
        try {
            other->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (5001)"));
            other->execute(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM WHERE ID = 1"));
            other->commit();
            written = true;
        } catch (const server::OracleError&) {
            other->rollback();
        }
    }
    qunsetenv("NORIX_BUSY_TIMEOUT_MS");
    ASSERT_TRUE(written);

    ASSERT_TRUE(gui::focus(*g));
    gui::pressKey(*g, VK_END, ssCtrl);
    EXPECT_EQ(view(g)->model()->rowCount(), 5001);
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName("ID")->AsInteger();
    QList<int> expected;
    for (int i = 1; i <= 5001; ++i)
        expected << i;
    EXPECT_EQ(ids, expected);   // the first row was read before the other deleted it
    source->SetDataSet(nullptr);
    form.reset();
}

TEST_F(DBGridTest, APickListColumnEditsThroughItsDropDownAndAColumnMoveTellsTheWindow)
{
    TDBGrid* g = grid();
    g->Columns()->Add()->SetFieldName("NOME");
    TColumn* tipo = g->Columns()->Add();
    tipo->SetFieldName("TIPO");
    tipo->PickList()->Add("S");
    tipo->PickList()->Add("P");
    int entradas = 0;
    g->OnColEnter = [&](TObject*) { ++entradas; };
    show();
    ASSERT_TRUE(gui::focus(*g));
    gui::pressKey(*g, VK_TAB);   // the user moves to "TIPO"
    EXPECT_EQ(g->SelectedIndex(), 1);
    EXPECT_EQ(entradas, 1);

    QTableView* v = view(g);
    v->edit(v->currentIndex());
    auto* combo = v->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QString("P"));
    combo->setCurrentIndex(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &enter);
    EXPECT_EQ(q->FieldByName("TIPO")->AsString(), QString("P"));
}

// A window that puts the record back in edit after each post (applying, reopening and locating
// the posted row first, as entry windows keep the user typing): moving to another row in the grid
// leaves that edit behind, and each row is stored with what was typed in it.
TEST_F(DBGridTest, AnEditReenteredAfterThePostStaysOnItsRowWhenTheGridMoves)
{
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "by mouse" : "by keyboard");
        if (mouse) {
            TearDown();
            SetUp();
        }
        addRow(1, "item 1", 10.5);
        addRow(2, "item 2", 21);
        q = openItems();
        auto* g = control<TDBGrid>("DBGrid1", 0, 0);
        g->SetBounds(0, 0, 600, 300);
        g->SetDataSource(source);
        g->Columns()->Add()->SetFieldName("NOME");
        g->Columns()->Add()->SetFieldName("VALOR");
        q->AfterPost = [this](db::TDataSet& d) {
            const QVariant id = d.FieldByName("ID")->Value();
            d.Close();
            d.Open();
            d.Locate("ID", id);
            d.Edit();
        };
        show();
        ASSERT_TRUE(gui::focus(*g));
        QTableView* v = view(g);
        v->setCurrentIndex(v->model()->index(0, 1));
        gui::typeInGrid(*g, "7,5");
        if (mouse)
            clickCell(v, 1, 1);
        else
            gui::pressKeyInGrid(*g, VK_DOWN);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
        EXPECT_EQ(q->State(), db::dsBrowse);
        EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 21);   // its own value, not the row above's
        EXPECT_EQ(v->model()->data(v->model()->index(1, 1)).toString(), "21");
        gui::typeInGrid(*g, "3");
        if (mouse)
            clickCell(v, 0, 1);
        else
            gui::pressKeyInGrid(*g, VK_UP);
        QStringList guardadas;
        for (const QVariantList& r : rows("SELECT ID, NOME, VALOR FROM NORIX.TESTE_DB ORDER BY ID"))
            guardadas << QString("%1 %2 %3").arg(r[0].toInt()).arg(r[1].toString()).arg(r[2].toDouble());
        EXPECT_EQ(guardadas, (QStringList{"1 item 1 7.5", "2 item 2 3"}));
    }
}

// Enter in an open cell editor stores the typed text and moves one column, as without an editor.
TEST_F(DBGridTest, EnterInAnOpenCellEditorMovesOneColumn)
{
    addRow(1, "item 1", 10.5);
    q = openItems();
    auto* g = control<TDBGrid>("DBGrid1", 0, 0);
    g->SetBounds(0, 0, 600, 300);
    g->SetDataSource(source);
    for (const char* campo : {"NOME", "VALOR", "TIPO"})
        g->Columns()->Add()->SetFieldName(campo);
    form->SetKeyPreview(true);
    form->OnKeyPress = [this](TObject*, QChar& key) { form->EnterAsTab(key, false); };
    show();
    ASSERT_TRUE(gui::focus(*g));
    g->SetSelectedIndex(1);
    gui::typeInGrid(*g, "12");
    gui::pressKeyInGrid(*g, VK_RETURN);
    EXPECT_EQ(g->SelectedIndex(), 2);
    EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 12);
}
