// A picture of a small record window with data edits over a grid on a real query, saved beside the
// test program (db_window.png) to be looked at.
#include <QFileInfo>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/RxDBCtrls.h"
#include "tests/ui/db_fixture.h"

using namespace ui;

namespace {

// Adds nothing to the shared fixture; it gives the test a suite name of its own.
class DBPicture : public dbtest::DBTest {};

} // namespace

TEST_F(DBPicture, WindowWithDataEditsAndAGrid)
{
    const char* nomes[] = {"Parafuso sextavado 1/4", "Porca M8 zincada", "Arruela lisa 8mm", "Chapa aço 2mm",
                           "Rebite pop 4x10", "Broca HSS 6mm", "Disco de corte 7\"", "Luva de raspa"};
    // The values run from 12.5 * 1 * 3 = 37.50 to 12.5 * 8 * 10 = 1000.00, so the last one shows
    // the thousands separator. Every third row from the first is inactive, and IDs 3 and 6 have
    // type C, which the grid draws in red.
    for (int i = 0; i < 8; ++i)
        addRow(i + 1, nomes[i], 12.5 * (i + 1) * (i + 3), 45200 + i * 3, i % 3 ? "S" : "N", 1,
               i == 2 || i == 5 ? "C" : "P");
    db::TQuery* q = openItems("SELECT ID, NOME, VALOR, DATA, ATIVO, TIPO FROM NORIX.TESTE_DB ORDER BY ID");
    q->FieldByName("VALOR")->DisplayFormat = "#,##0.00";
    form->SetCaption("Materiais");

    auto* panel = control<TPanel>("Panel1", 0, 0);
    panel->SetHeight(96);
    // The panel takes the top strip, and the grid, aligned to the client area, fills what is left
    // below it.
    panel->SetAlign(alTop);
    panel->SetBevelOuter(bvNone);
    auto label = [&](const QString& text, int left, int top) {
        auto* l = new TLabel(form.get());
        l->SetParent(panel);
        l->SetCaption(text);
        l->SetLeft(left);
        l->SetTop(top);
    };
    // A generic lambda, because the edits, the date edit and the check box have different types
    // but share these calls.
    auto edit = [&](auto* e, const QString& field, int left, int top, int width) {
        e->SetParent(panel);
        e->SetBounds(left, top, width, 21);
        e->SetDataSource(source);
        e->SetDataField(field);
    };
    label("Código", 8, 8);
    edit(new TDBEdit(form.get()), "ID", 8, 24, 60);
    label("Nome", 76, 8);
    edit(new TDBEdit(form.get()), "NOME", 76, 24, 260);
    label("Valor", 344, 8);
    edit(new TDBEdit(form.get()), "VALOR", 344, 24, 100);
    label("Data", 452, 8);
    edit(new TDBDateEdit(form.get()), "DATA", 452, 24, 100);
    auto* ativo = new TDBCheckBox(form.get());
    ativo->SetCaption("Ativo");
    // ATIVO holds letters, so the box must be told which one means ticked and which unticked.
    ativo->SetValueChecked("S");
    ativo->SetValueUnchecked("N");
    edit(ativo, "ATIVO", 8, 60, 80);

    auto* grid = control<TDBGrid>("DBGrid1", 0, 0);
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    // Added to the options already set: the whole current row is highlighted, even while the grid
    // lacks the focus.
    grid->SetOptions(grid->Options() | dgRowSelect | dgAlwaysShowSelection);
    const struct { const char* field; const char* title; int width; } columns[] = {
        {"ID", "Código", 50}, {"NOME", "Nome", 230}, {"VALOR", "Valor", 90}, {"DATA", "Data", 80}, {"TIPO", "Tipo", 40}};
    for (const auto& c : columns) {
        TColumn* col = grid->Columns()->Add();
        col->SetFieldName(c.field);
        col->Title()->SetCaption(c.title);
        col->Title()->SetAlignment(taCenter);
        col->SetWidth(c.width);
    }
    grid->OnDrawColumnCell = [&](TObject*, const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
        // The type is read from the query, which relies on the grid having the painted row's
        // record current while it draws. The colour must be set before the default drawing uses
        // it; the selected row keeps its own colours.
        if (!(State & gdSelected) && q->FieldByName("TIPO")->AsString() == "C")
            grid->Canvas()->Font()->SetColor(clRed);
        grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    };
    show();
    // Moves from the first record to ID 4, so the edits and the highlighted row show a record from
    // the middle.
    q->MoveBy(3);

    const QString path = QCoreApplication::applicationDirPath() + "/db_window.png";
    gui::savePicture(*form, path);
    // A missing file also has size 0, so this covers both a failed save and an empty one; how the
    // window looks is left to the eye.
    EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
}
