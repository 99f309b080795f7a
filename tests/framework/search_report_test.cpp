// TF_PesquisaGlobal5Report: report filters pick one or several keys, optionally only active or
// inactive records.
#include <QPixmap>

#include "tests/framework/search_fixture.h"

using namespace searchtest;

namespace {

// The report's filter dialog takes its settings from parametrosPesquisa and returns a list of
// keys, or no value when cancelled. Tests fill the parameters before every Open(), because Open()
// puts them back to their defaults. Colours and tick boxes are checked by counting pixels in a
// picture of the grid.
class PesquisaRelatorio : public SearchTest {
protected:
    TF_PesquisaGlobal5Report& dialogo()
    {
        ui::Application->CreateForm(F_PesquisaGlobal5Report);
        return *F_PesquisaGlobal5Report;
    }
    static QTableView* grade(TF_PesquisaGlobal5Report& f) { return f.cxGrid1DBTableView1->View(); }
    static void multipla(TF_PesquisaGlobal5Report& f)
    {
        // SEL is the tick, 0 or 1, that the dialog changes row by row. It is not counted in the
        // column numbers: with the default result column 1, the returned keys come from CODIGO.
        f.parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM NORIX.TESTE_MATERIAL";
        f.parametrosPesquisa.utilizaMultiplasSelecao = true;
    }
    // The pixels of a grid cell (row and column from 0, as the view draws them) that pass `teste`.
    template <class Teste>
    static int pixels(QTableView* view, int row, int column, Teste teste)
    {
        const QImage imagem = view->viewport()->grab().toImage();
        // The cell is cut by one pixel on all sides, so grid lines and neighbouring cells do not
        // enter the count.
        const QRect celula = view->visualRect(view->model()->index(row, column)).adjusted(1, 1, -1, -1);
        int n = 0;
        // QRect's right() and bottom() are the last pixels inside, hence <=.
        for (int x = celula.left(); x <= celula.right(); ++x)
            for (int y = celula.top(); y <= celula.bottom(); ++y)
                n += teste(imagem.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    // Limits instead of an exact colour, because smoothed text edges mix with the background.
    static bool vermelho(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
    static bool escuro(const QColor& c) { return c.lightness() < 100; }
    static int larguraDasColunas(QTableView* view)
    {
        int total = 0;
        // Hidden columns count as zero, so the sum is the width actually drawn.
        for (int c = 0; c < view->model()->columnCount(); ++c)
            total += view->isColumnHidden(c) ? 0 : view->columnWidth(c);
        return total;
    }
    static QStringList marcados(db::TDataSet& q)
    {
        QStringList out;
        for (int row = 0; row < q.RecordCount(); ++row)
            out << q.RowValue(row, q.FieldByName("SEL")).toString();
        return out;
    }
};

TEST_F(PesquisaRelatorio, SeveralRowsAreTickedAndReturnedInListOrder)
{
    auto& f = dialogo();
    multipla(f);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm& janela) {
        EXPECT_TRUE(f.pnlAtivo->Visible()) << "an ATIVO column brings the situation filter";
        EXPECT_TRUE(f.pnlMultiplasSelecao->Visible());
        EXPECT_EQ(f.ComboBox1->Items()->Text(), "CODIGO\nNOME\n");
        EXPECT_EQ(f.ComboBox1->Text(), "NOME");
        EXPECT_EQ(f.ComboBox2->Text(), "Contendo");
        // Four rows, not five: at first the list shows active records, which leaves out ARRUELA
        // LISA.
        EXPECT_EQ(marcados(*f.Query), (QStringList{"0", "0", "0", "0"})) << "active rows only, none ticked";
        // Moves to the second row first, so the check below can tell that ticking all rows does
        // not move the current one.
        gui::pressKey(*f.cxGrid1, ui::VK_DOWN);
        gui::click(*f.b_SelecionarTodos);
        EXPECT_EQ(marcados(*f.Query), (QStringList{"1", "1", "1", "1"}));
        EXPECT_EQ(f.Query->RecNo(), 2) << "the current row stays";
        gui::click(*f.b_InverterSelecao);
        EXPECT_EQ(marcados(*f.Query), (QStringList{"0", "0", "0", "0"}));
        // The rows are codes 1, 2, 4, 5, so index 3 is code 5. The double click ticks it and
        // closes the dialog, and that key alone is returned.
        clicaDuasVezes(grade(f), 3);
        EXPECT_EQ(marcados(*f.Query), (QStringList{"0", "0", "0", "1"}));
        return ui::mrNone;   // the double click confirmed
    });
    EXPECT_EQ(f.Open(), QStringList{"5"});

    // The first Open() reset the parameters, so they are set again.
    multipla(f);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm& janela) {
        // The active names with an M are codes 1, 2 and 4; all are ticked and come back in list
        // order.
        gui::type(*f.Word_Search, "m");
        gui::click(*f.B_Localiza);
        gui::click(*f.b_SelecionarTodos);
        retrata(janela, "F_PesquisaGlobal5Report");
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), (QStringList{"1", "2", "4"}));
}

TEST_F(PesquisaRelatorio, TheSituationBoxesFilterAndOneRowIsTakenEvenUnticked)
{
    auto& f = dialogo();
    multipla(f);
    user.expectMessage(QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"))
        .withType(ui::mtInformation);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        // Neither situation is now chosen, so the search is refused with the message above and the
        // four rows stay.
        f.chkAtivos->SetChecked(false);
        EXPECT_EQ(f.Query->RecordCount(), 4) << "the refused search left the list alone";
        f.chkInativos->SetChecked(true);      // only ARRUELA LISA is inactive: picked at once
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), QStringList{"3"});
}

TEST_F(PesquisaRelatorio, InactiveRowsAreRedTheCurrentRowWhiteOnBlueAndTicksAreCheckBoxes)
{
    auto& f = dialogo();
    multipla(f);
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm& janela) {
        f.chkInativos->SetChecked(true);   // both situations: all five rows
        // listados reads the first field, here SEL; the five zeros show five rows, none of them
        // ticked.
        EXPECT_EQ(listados(*f.Query), (QStringList{"0", "0", "0", "0", "0"}));
        QTableView* g = grade(f);
        const int nome = 2;   // the check column, CODIGO, NOME
        EXPECT_GT(pixels(g, 2, nome, vermelho), 0) << "ARRUELA LISA is inactive";
        // Row 1 is active and is not the current row, so it serves as the plain case in these
        // colour checks.
        EXPECT_EQ(pixels(g, 1, nome, vermelho), 0);
        EXPECT_GT(pixels(g, 1, nome, escuro), 0) << "an active row is black";
        // 6956042 is 0x6A240A; read as blue, green, red it gives blue 6A, green 24, red 0A, which
        // QColor takes in the opposite order.
        const QColor azul(0x0A, 0x24, 0x6A);   // 6956042, a BGR number
        const auto fundoAzul = [&](const QColor& c) { return c == azul; };
        const auto branco = [](const QColor& c) { return c.lightness() > 200; };
        EXPECT_GT(pixels(g, 0, nome, fundoAzul), 0) << "the current row";
        EXPECT_GT(pixels(g, 0, nome, branco), 0);
        EXPECT_EQ(pixels(g, 2, 0, fundoAzul), 0);

        // Counted in row 1 because the current row's blue has a lightness of 58, (10 + 106) / 2,
        // and its whole background would pass as dark.
        const int caixa = pixels(g, 1, 0, escuro);
        EXPECT_GT(caixa, 0) << "an unticked box is drawn";
        gui::click(*f.b_SelecionarTodos);
        const int marcada = pixels(g, 1, 0, escuro);
        EXPECT_GT(marcada, caixa) << "a tick is drawn in the box";
        gui::click(*f.b_InverterSelecao);
        // Inverting unticks the box, and the count must return exactly to its first value.
        EXPECT_EQ(pixels(g, 1, 0, escuro), caixa);
        retrata(janela, "F_PesquisaGlobal5Report_cores");
        return ui::mrCancel;
    });
    EXPECT_FALSE(f.Open().has_value());
}

TEST_F(PesquisaRelatorio, MoreThanThreeSearchableColumnsKeepTheirContentsWidth)
{
    auto& f = dialogo();
    int larguraGrade = 0, larguraColunas = 0;
    f.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, CIDADE FROM NORIX.TESTE_MATERIAL";
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        larguraGrade = grade(f)->viewport()->width();
        larguraColunas = larguraDasColunas(grade(f));
        return ui::mrCancel;
    });
    f.Open();
    // Both widths start at 0, so this also shows that the script ran and the equality below is not
    // 0 against 0.
    EXPECT_GT(larguraGrade, 300);
    EXPECT_EQ(larguraColunas, larguraGrade) << "three columns fill the grid";

    // The computed DEZ makes a fourth searchable column; ATIVO brings the situation filter and is
    // not offered in the search list.
    f.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, CIDADE, CODIGO * 10 DEZ, ATIVO FROM NORIX.TESTE_MATERIAL";
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        f.chkInativos->SetChecked(true);
        QTableView* g = grade(f);
        EXPECT_EQ(f.ComboBox1->Items()->Count(), 4);
        const QFontMetrics medida(g->font());
        // View column 2 is NOME and column 1 is CODIGO, as column 0 comes before the statement's
        // own columns.
        EXPECT_GE(g->columnWidth(2), medida.horizontalAdvance("PARAFUSO SEXTAVADO M8")) << "NOME fits its longest";
        // The upper limit leaves 40 pixels for margins, so a column merely stretched wide would
        // not pass.
        EXPECT_LT(g->columnWidth(2), medida.horizontalAdvance("PARAFUSO SEXTAVADO M8") + 40);
        EXPECT_LT(g->columnWidth(1), g->columnWidth(2));
        EXPECT_NE(larguraDasColunas(g), g->viewport()->width()) << "not stretched to the grid";
        return ui::mrCancel;
    });
    f.Open();
}

TEST_F(PesquisaRelatorio, WithoutActiveColumnOrTicksItIsAPlainSearch)
{
    auto& f = dialogo();
    f.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, CIDADE FROM NORIX.TESTE_MATERIAL";
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        EXPECT_FALSE(f.pnlAtivo->Visible());
        EXPECT_FALSE(f.pnlMultiplasSelecao->Visible());
        // Without an ATIVO column nothing is filtered, and the inactive record is listed too.
        EXPECT_EQ(f.Query->RecordCount(), 5);
        gui::type(*f.Word_Search, "parafuso");
        // Two rows match, so the dialog stays open; moving down then makes code 4 the one B_OK
        // returns.
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);
        EXPECT_EQ(listados(*f.Query), (QStringList{"1", "4"}));
        gui::pressKey(*f.cxGrid1, ui::VK_DOWN);
        EXPECT_EQ(f.Query->RecNo(), 2);
        gui::click(*f.B_OK);
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), QStringList{"4"});

    f.parametrosPesquisa.Sql = "SELECT CODIGO, NOME, CIDADE FROM NORIX.TESTE_MATERIAL";
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) {
        gui::type(*f.Word_Search, "d'água");    // the quote is searched for literally
        gui::pressKey(*f.Word_Search, ui::VK_RETURN);
        // One row matches, so the dialog takes it and closes by itself.
        return ui::mrNone;
    });
    EXPECT_EQ(f.Open(), QStringList{"5"});
}

TEST_F(PesquisaRelatorio, CancelOrAFailingStatementGiveNoneAndResetTheParameters)
{
    auto& f = dialogo();
    multipla(f);
    // These differ from the defaults checked at the end, so the reset cannot pass unnoticed.
    f.parametrosPesquisa.ResultField = 2;
    f.parametrosPesquisa.DefaultOperator = 1;
    user.onModal("TF_PesquisaGlobal5Report", [&](ui::TForm&) { return ui::mrCancel; });
    EXPECT_FALSE(f.Open().has_value());

    f.parametrosPesquisa.Sql = "SELECT CODIGO FROM NORIX.NAO_EXISTE";
    // No user script is registered for this call: the statement fails and Open() comes back with
    // no value.
    EXPECT_FALSE(f.Open().has_value());
    EXPECT_EQ(erros.size(), 1) << "the failure reaches the error window";

    // A reference to the dialog's own parameters, so the checks see what Open() left in them after
    // both a cancel and a failure.
    const TParametrosPesquisa& p = f.parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    // Columns and operators are numbered from 1. In the first test these defaults chose NOME, the
    // second listed column, and "Contendo".
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

} // namespace
