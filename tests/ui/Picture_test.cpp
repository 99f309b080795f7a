// A sample window built as the base windows build theirs, painted offscreen to a PNG in the build
// folder (sample_window.png), so its look can be checked by eye.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {

// Builds a complete window in its constructor, with toolbar, status bar, header fields and a page
// control holding sample rows, then saves one picture of each of its first two pages. The test
// shows the form, lets pending events run, saves, switches page, saves again, and checks a third
// picture kept in memory along with a few control properties. Every control comes from one
// creation helper that makes the form its owner, so the pointers kept in the form are for access
// and are not deleted here. All texts and dates are literals, so no database is needed.
class TF_Amostra : public TForm {
    NORIX_CLASS(TF_Amostra, TForm)
public:
    explicit TF_Amostra(TComponent* owner) : TForm(owner)
    {
        SetCaption("Devoluções Notas Entrada");
        SetBounds(0, 0, 640, 420);
        SetPosition(poScreenCenter);

        Panel_ToolBar = make<TPanel>("Panel_ToolBar", this);
        // The 41 pixels are the 3 of the top spacer, the 35 of the toolbar and the 3 of the bevel;
        // change one of these heights and this one has to follow.
        Panel_ToolBar->SetHeight(41);
        Panel_ToolBar->SetAlign(alTop);
        Panel_ToolBar->SetColor(clWhite);
        Panel_ToolBar->SetBevelOuter(bvNone);
        auto* bevel = make<TBevel>("Bevel_Panel", Panel_ToolBar);
        bevel->SetShape(bsBottomLine);
        bevel->SetHeight(3);
        bevel->SetAlign(alBottom);
        auto* spacer = make<TPanel>("Panel_TopToolBar", Panel_ToolBar);
        spacer->SetBevelOuter(bvNone);
        spacer->SetHeight(3);
        spacer->SetAlign(alTop);
        ToolBar1 = make<TToolBar>("ToolBar1", Panel_ToolBar);
        ToolBar1->SetButtonWidth(67);
        ToolBar1->SetButtonHeight(34);
        ToolBar1->SetHeight(35);
        ToolBar1->SetShowCaptions(true);
        // Each entry becomes a button, the two "-" included, which gives the 8 the test expects:
        // six captions and two separators.
        for (const char* caption : {"&Novo", "&Altera", "&Exclui", "-", "&Filtro", "&Imprime", "-", "&Sair"}) {
            auto* b = make<TToolButton>(QString(), ToolBar1);
            // QLatin1String compares the characters; == between two char pointers would compare
            // addresses.
            if (QLatin1String(caption) == QLatin1String("-"))
                b->SetStyle(tbsSeparator);
            else
                b->SetCaption(QString::fromUtf8(caption));
        }

        StatusBar1 = make<TStatusBar>("StatusBar1", this);
        StatusBar1->AddPanel("Empresa: 1", 120);
        StatusBar1->AddPanel("Registros: 3", 120);
        StatusBar1->AddPanel("Pronto");

        auto* header = make<TPanel>("Panel_Cabecalho", this);
        header->SetAlign(alTop);
        header->SetHeight(62);
        header->SetBevelOuter(bvNone);
        // The header is placed by hand: labels at 8, fields from 24 to 45, within the height of
        // 62.
        label("Empresa", header, 8, 8);
        auto* empresa = make<TEdit>("E_Empresa", header);
        empresa->SetBounds(8, 24, 60, 21);
        empresa->SetText("1");
        auto* search = make<TSpeedButton>("B_Empresa", header);
        // The first edit ends at 8 + 60 = 68, the button takes 69 to 91 and the name starts at 93.
        // The last control of the row ends at 504 + 120 = 624, inside the window's 640.
        search->SetBounds(69, 24, 22, 21);
        search->SetGlyph(QIcon());
        search->SetCaption("...");
        auto* nome = make<TEdit>("E_NomeEmpresa", header);
        nome->SetBounds(93, 24, 190, 21);
        nome->SetText("NORIX ALIMENTOS LTDA");
        nome->SetReadOnly(true);
        nome->SetColor(clMenu);
        label("Período", header, 292, 8);
        auto* inicio = make<TcxDateEdit>("D_Inicio", header);
        inicio->SetBounds(292, 24, 100, 21);
        // Fixed dates, unlike today's, keep the picture the same from one run to the next; the
        // emission dates in the grid fall between these two.
        inicio->SetDate(core::TDateTime::fromDate(2026, 12, 1));
        auto* fim = make<TcxDateEdit>("D_Fim", header);
        fim->SetBounds(396, 24, 100, 21);
        fim->SetDate(core::TDateTime::fromDate(2026, 12, 17));
        label("Situação", header, 504, 8);
        auto* situacao = make<TComboBox>("CB_Situacao", header);
        situacao->SetStyle(csDropDownList);
        situacao->Items()->SetText("Todas\nPendentes\nEmitidas\nCanceladas");
        // Index 0 is "Todas", so the list is filled before it is chosen.
        situacao->SetItemIndex(0);
        situacao->SetBounds(504, 24, 120, 21);

        PageControl1 = make<TPageControl>("PageControl1", this);
        PageControl1->SetAlign(alClient);
        // The helper gets no parent for a page: SetPageControl attaches it. The order of these
        // calls sets the page order, and the test relies on TS_Observacao being the second page,
        // index 1.
        auto* geral = make<TTabSheet>("TS_Geral", nullptr);
        geral->SetCaption("Devoluções");
        geral->SetPageControl(PageControl1);
        auto* obs = make<TTabSheet>("TS_Observacao", nullptr);
        obs->SetCaption("Observações");
        obs->SetPageControl(PageControl1);
        auto* oculta = make<TTabSheet>("TS_Oculta", nullptr);
        oculta->SetCaption("Oculta");
        oculta->SetPageControl(PageControl1);
        // The hidden page is added last, so the indexes of the two visible ones do not depend on
        // it.
        oculta->SetTabVisible(false);

        // The list grid goes here; a string grid keeps its place in the picture.
        auto* grid = make<TStringGrid>("Grid_Slot", geral);
        grid->SetAlign(alClient);
        grid->SetColCount(5);
        // One row of titles and three of data.
        grid->SetRowCount(4);
        grid->SetFixedCols(0);
        const char* titles[] = {"Número", "Fornecedor", "Emissão", "Valor", "Situação"};
        // The widths add up to 560, so the five columns fit across the 640 pixel window.
        const int widths[] = {70, 220, 80, 90, 100};
        for (int c = 0; c < 5; ++c) {
            grid->SetCells(c, 0, QString::fromUtf8(titles[c]));
            grid->SetColWidths(c, widths[c]);
        }
        const char* rows[3][5] = {{"1021", "DISTRIBUIDORA SUL LTDA", "02/12/2026", "1.250,00", "Emitida"},
                                  {"1022", "AGRO CAMPOS S.A.", "09/12/2026", "18.430,75", "Pendente"},
                                  {"1023", "TRANSPORTES ALFA", "15/12/2026", "320,10", "Cancelada"}};
        // Grid row 0 holds the titles, so data row r goes to r + 1: "1021" lands in row 1.
        // SetCells takes the column first, while the array is indexed by row first.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                grid->SetCells(c, r + 1, QString::fromUtf8(rows[r][c]));

        auto* group = make<TRadioGroup>("RG_Tipo", obs);
        group->SetBounds(8, 8, 260, 70);
        group->SetCaption("Tipo");
        group->SetColumns(2);
        group->Items()->SetText("Devolução\nRemessa\nRetorno\nOutros");
        group->SetItemIndex(0);
        auto* memo = make<TMemo>("M_Observacao", obs);
        // The group above ends at 8 + 70 = 78, so the memo starts 8 pixels below it.
        memo->SetBounds(8, 86, 400, 80);
        memo->Lines()->Add("Mercadoria devolvida por avaria no transporte.");
        auto* valor = make<TCurrencyEdit>("CE_Valor", obs);
        valor->SetBounds(280, 24, 100, 21);
        valor->SetValue(18430.75);
        auto* marcar = make<TCheckBox>("CB_Imprimir", obs);
        marcar->SetBounds(280, 52, 160, 17);
        marcar->SetCaption("Imprimir ao gravar");
        marcar->SetChecked(true);
    }
    TPanel* Panel_ToolBar;
    TToolBar* ToolBar1;
    TStatusBar* StatusBar1;
    TPageControl* PageControl1;

private:
    // Whatever the parent, the form owns the new control. An empty name leaves it unnamed, as for
    // the tool buttons and labels, and a null parent leaves the attaching to the caller, as for
    // the pages.
    template <class T> T* make(const QString& name, TWinControl* parent)
    {
        auto* c = new T(this);
        if (!name.isEmpty())
            c->SetName(name);
        if (parent)
            c->SetParent(parent);
        return c;
    }
    void label(const QString& caption, TWinControl* parent, int left, int top)
    {
        auto* l = make<TLabel>(QString(), parent);
        l->SetCaption(caption);
        l->SetLeft(left);
        l->SetTop(top);
    }
};

} // namespace

TEST(Picture, SampleWindowIsPaintedAsADesktopWindow)
{
    core::Owned<TF_Amostra> form(core::Create<TF_Amostra>(nullptr));
    form->Show();
    // Runs the events queued by Show before the first picture is taken.
    Application->ProcessMessages();
    // The executable's folder, not the working directory, so the pictures land in the same place
    // wherever the test is started from.
    const QString dir = QCoreApplication::applicationDirPath();
    gui::savePicture(*form, QDir(dir).filePath("sample_window.png"));
    // The second page stays in front from here on, so the checks below look at parts that both
    // pages share.
    form->PageControl1->SetActivePageIndex(1);
    gui::savePicture(*form, QDir(dir).filePath("sample_window_page2.png"));

    const QImage image = gui::picture(*form);
    // An assertion rather than an expectation, because the pixel read below needs an image at
    // least this large.
    ASSERT_EQ(image.size(), QSize(640, 420));
    // The toolbar strip is white and the page area the button face, as the base windows look.
    EXPECT_EQ(image.pixelColor(600, 10), QColor(Qt::white));
    EXPECT_EQ(form->ToolBar1->ButtonCount(), 8);
    // The sample sets no alignment or position for the status bar, yet it must end at the window's
    // height of 420.
    EXPECT_EQ(form->StatusBar1->Top() + form->StatusBar1->Height(), 420);
}
