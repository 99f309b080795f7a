// Align and anchors: forms lay themselves out as their descriptions place the controls.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/ui/Ui.h"
#include "platform/ui/db/cxGrid.h"
#include "tests/support/CaptionFit.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {
// Gathers position and size relative to the parent into one value, so a single comparison covers
// all four numbers.
QRect bounds(const TControl* c)
{
    return QRect(c->Left(), c->Top(), c->Width(), c->Height());
}
} // namespace

TEST(Layout, AlignedControlsShareTheClientAreaInOrder)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    // The size is set before the alignment, which then overrides just part of it: a top panel
    // keeps its height and gets the full width, so 10 x 37 becomes 400 x 37. The alignment of a
    // client panel replaces both.
    auto make = [&](TAlign align, int w, int h) {
        auto* p = new TPanel(form.get());
        p->SetBevelOuter(bvNone);
        p->SetBounds(0, 0, w, h);
        p->SetParent(form.get());
        p->SetAlign(align);
        return p;
    };
    TPanel* top1 = make(alTop, 10, 37);
    TPanel* top2 = make(alTop, 10, 5);
    TPanel* bottom = make(alBottom, 10, 20);
    TPanel* left = make(alLeft, 50, 10);
    TPanel* right = make(alRight, 60, 10);
    TPanel* client = make(alClient, 1, 1);

    // Top and bottom panels are placed first, then left and right, then the client. The tops use
    // 37 + 5 = 42, the bottom 20, which leaves 300 - 42 - 20 = 238 for the sides. The client gets
    // the width between them, 400 - 50 - 60 = 290.
    const std::vector<std::pair<TPanel*, QRect>> expected = {
        {top1, QRect(0, 0, 400, 37)},   {top2, QRect(0, 37, 400, 5)},
        {bottom, QRect(0, 280, 400, 20)}, {left, QRect(0, 42, 50, 238)},
        {right, QRect(340, 42, 60, 238)}, {client, QRect(50, 42, 290, 238)},
    };
    for (const auto& [panel, rect] : expected)
        EXPECT_EQ(bounds(panel), rect);

    // Resizing the form lays it out again; hiding a control gives its place away.
    form->SetClientWidth(500);
    form->SetClientHeight(400);
    // With the second top panel hidden, the client starts at 37 and is 400 - 37 - 20 = 343 high.
    // Its width is 500 - 50 - 60 = 390.
    top2->SetVisible(false);
    EXPECT_EQ(bounds(bottom), QRect(0, 380, 500, 20));
    EXPECT_EQ(bounds(client), QRect(50, 37, 390, 343));
}

TEST(Layout, AlignInsideABeveledPanelKeepsOffTheBevel)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 100);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    auto* bevel = new TBevel(form.get());
    bevel->SetParent(panel);
    bevel->SetShape(bsBottomLine);
    bevel->SetHeight(3);
    bevel->SetAlign(alBottom);
    // Outer and inner bevel take one pixel each, so the usable area starts 2 pixels in on each
    // side: the width is 200 - 4 = 196 and the top is 100 - 2 - 3 = 95.
    EXPECT_EQ(bounds(bevel), QRect(2, 95, 196, 3));
}

TEST(Layout, AnchorsKeepTheirDistanceToTheEdges)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(310, 260, 80, 25);
    // Without akLeft and akTop the button keeps its size and moves with the far edges. The memo
    // below is anchored to opposite edges, so it stays in place and stretches.
    button->SetAnchors(akRight | akBottom);
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(10, 10, 380, 240);
    memo->SetAnchors(akLeft | akTop | akRight | akBottom);

    // Width and height change in two separate steps, and the distances must survive both. The form
    // grows by 100 and 50, so the button moves from 310, 260 to 410, 310 and the memo grows from
    // 380 x 240 to 480 x 290.
    form->SetClientWidth(500);
    form->SetClientHeight(350);

    EXPECT_EQ(bounds(button), QRect(410, 310, 80, 25));
    EXPECT_EQ(bounds(memo), QRect(10, 10, 480, 290));
}

TEST(Layout, ToolBarPlacesButtonsLeftToRight)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 300);
    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(26);
    bar->SetShowCaptions(true);
    auto* novo = new TToolButton(form.get());
    novo->SetCaption("&Novo");
    novo->SetParent(bar);
    auto* sep = new TToolButton(form.get());
    sep->SetStyle(tbsSeparator);
    sep->SetParent(bar);
    auto* sair = new TSpeedButton(form.get());
    sair->SetBounds(0, 0, 80, 26);
    sair->SetCaption("&Sair");
    sair->SetParent(bar);

    // The alignment was not set by the test: a tool bar docks at the top by default and so takes
    // the form's width of 400.
    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_EQ(bar->Width(), 400);
    EXPECT_EQ(novo->Left(), 0);
    EXPECT_EQ(novo->Width(), 70);
    EXPECT_EQ(sep->Left(), 70);
    // The separator starts at 70 and is 8 wide by default, which puts the next control at 78. The
    // speed button keeps its own width of 80 instead of the bar's 70.
    EXPECT_EQ(sair->Left(), 78);
    EXPECT_EQ(sair->Width(), 80);
    // Counts the two TToolButton objects, separator included. The speed button is placed in the
    // row but is not one of the bar's buttons.
    EXPECT_EQ(bar->ButtonCount(), 2);
}

TEST(Layout, CaptionsFitTheirControlsAndTheWalkNamesThoseThatDoNot)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetName("F_Legendas");
    form->SetBounds(0, 0, 500, 400);
    const auto label = [&](const char* nome, const char* legenda, int left, int top, int width = 0) {
        auto* l = new TLabel(form.get());
        l->SetName(nome);
        l->SetParent(form.get());
        l->SetCaption(QString::fromUtf8(legenda));
        l->SetBounds(left, top, width, 13);
        return l;
    };
    // An auto-size label is as wide as its text, whatever width it is given.
    TLabel* corrente = label("L_Corrente", "Conta Corrente", 8, 8, 20);
    EXPECT_EQ(corrente->Width(), QFontMetrics(corrente->Widget()->font()).horizontalAdvance("Conta Corrente"));
    TLabel* direita = label("L_Direita", "Valor", 300, 8);
    direita->SetAlignment(taRightJustify);
    // The bounds run from 300 to 400. Auto-size then shrinks the label to its text, and right
    // alignment makes it move its left edge so that the right one stays at 400.
    direita->SetBounds(300, 8, 100, 13);
    EXPECT_EQ(direita->Left() + direita->Width(), 400) << "a right-justified one keeps its right edge";

    label("L_Original", "Vencimento Original", 8, 40);
    label("L_Vencimento", "Vencimento", 60, 40);            // runs into the one before
    TLabel* fixo = label("L_Fixo", "Adiantamento", 8, 70);
    // Auto-size has to go off before the bounds are set, or the label would grow back to its text
    // and nothing would be cut.
    fixo->SetAutoSize(false);
    fixo->SetBounds(8, 70, 30, 13);                           // cut
    const auto control = [&](TControl* c, const char* nome, const char* legenda, int left, int top, int width) {
        c->SetName(nome);
        c->SetParent(form.get());
        c->SetCaption(legenda);
        c->SetBounds(left, top, width, 22);
    };
    control(new TCheckBox(form.get()), "CB_Fundos", "Fundos De Investimento", 8, 100, 60);
    control(new TButton(form.get()), "B_Pagamento", "&Pagamento Fornecedor", 8, 130, 60);
    // A caption that fits, so the walk must leave this button out of its list.
    control(new TButton(form.get()), "B_Grava", "&Grava", 100, 130, 75);
    // Tabs never cut their captions: too many scroll.
    auto* paginas = new TPageControl(form.get());
    paginas->SetName("PageControl1");
    paginas->SetParent(form.get());
    paginas->SetBounds(8, 170, 160, 120);
    for (const char* legenda : {"Dados Gerais", "Hist. Cancelamento", "Observações"}) {
        auto* pagina = new TTabSheet(form.get());
        pagina->SetPageControl(paginas);
        pagina->SetCaption(QString::fromUtf8(legenda));
        auto* dentro = new TLabel(form.get());
        dentro->SetParent(pagina);
        dentro->SetCaption("Emissão");
        // These labels share one position but sit on different pages, so the walk must not report
        // them as overlapping. The width of 10 does not cut them either, as they size themselves.
        dentro->SetBounds(4, 4, 10, 13);
    }
    form->Show();

    QStringList faltas;
    // The pixel counts depend on the font installed, so the first three words of each fault are
    // kept. Spaces within a caption count as well, which is why the check box entry ends in the
    // middle of its caption.
    for (const QString& f : support::CaptionFaults(*form))
        if (!f.endsWith(QLatin1String("labels nothing")))   // these labels label nothing: the next test's
            faltas << f.section(QLatin1Char(' '), 0, 2);
    EXPECT_EQ(faltas, (QStringList{"F_Legendas.L_Fixo \"Adiantamento\" needs", "F_Legendas.CB_Fundos \"Fundos De",
                                   "F_Legendas.B_Pagamento \"Pagamento Fornecedor\"",
                                   "F_Legendas.L_Original overlaps L_Vencimento"}))
        << support::CaptionFaults(*form).join(QLatin1Char('\n')).toStdString();
}

TEST(Layout, TheWalkNamesACaptionOfNothingACoveredFieldAndAGridTitleCutOrSpacedOut)
{
    core::Owned<TForm> form(core::Create<TForm>(nullptr));
    form->SetName("F_Rotulos");
    form->SetBounds(0, 0, 700, 400);
    // Takes the height the control already has, so callers give just position and width. The
    // result is a plain TControl, hence the casts where the caller needs the real class.
    const auto place = [&](TControl* c, const char* nome, TWinControl* parent, int left, int top, int width,
                           const char* legenda = nullptr) {
        c->SetName(nome);
        c->SetParent(parent);
        if (legenda)
            c->SetCaption(QString::fromUtf8(legenda));
        c->SetBounds(left, top, width, c->Height());
        return c;
    };
    const auto label = [&](const char* nome, const char* legenda, int left, int top, TWinControl* parent = nullptr) {
        return place(new TLabel(form.get()), nome, parent ? parent : form.get(), left, top, 0, legenda);
    };
    label("L_Codigo", "Código", 8, 8);                           // over its field
    place(new TEdit(form.get()), "E_Codigo", form.get(), 8, 24, 60);
    label("L_Razao", "Razão Social", 8, 60);                     // far left of its field, on its row
    place(new TEdit(form.get()), "E_Razao", form.get(), 200, 56, 200);
    // The edit before it spans 200 to 400 and this box starts at 380, so they share 20 pixels. The
    // walk names the edit as the one covering the box.
    place(new TGroupBox(form.get()), "G_Tipo", form.get(), 380, 40, 100, "Tipo");   // over the field's end
    label("L_Opcao", "Opção", 8, 96);                            // beside the buttons it names
    place(new TRadioButton(form.get()), "R_Sim", form.get(), 56, 94, 60, "Sim");
    label("L_Valor", "0,00", 300, 96);                           // a value, no caption
    label("L_Emissao", "Emissão", 8, 136);                       // alone
    label("L_Origem", "Origem", 8, 190);                         // a far box names itself
    place(new TCheckBox(form.get()), "CB_Nota", form.get(), 400, 188, 100, "Nota");
    auto* paginas = static_cast<TPageControl*>(place(new TPageControl(form.get()), "Paginas", form.get(), 8, 230, 300));
    paginas->SetHeight(80);
    TTabSheet* pagina[2] = {new TTabSheet(form.get()), new TTabSheet(form.get())};
    for (TTabSheet* p : pagina)
        p->SetPageControl(paginas);
    label("L_Data", "Data", 8, 8, pagina[0]);                    // its field is on the other page
    place(new TEdit(form.get()), "E_Data", pagina[1], 8, 24, 80);

    // The grid the platform widens to its titles (TDBGrid) cannot cut one; this one keeps its widths.
    auto* grade = static_cast<TcxGrid*>(place(new TcxGrid(form.get()), "cxGrid1", form.get(), 320, 230, 360));
    grade->SetHeight(100);
    auto* tabela = new TcxGridDBTableView(form.get());
    grade->AddLevel()->SetGridView(tabela);
    // The first column has room for its title, the second is far too narrow for its own, and the
    // third has its letters set apart by spaces. The first pair is spelled out so the compiler can
    // deduce the type of the list.
    for (const auto& [titulo, largura] : {std::pair{"Chave", 60}, {"Vencimento Original", 40}, {"T I T", 60}}) {
        TcxGridDBColumn* c = tabela->CreateColumn();
        c->SetCaption(titulo);
        c->SetWidth(largura);
    }
    form->Show();

    QStringList faltas;
    // Faults that quote a caption are cut to the control's name and the words after the closing
    // quote, with whole numbers turned into "n", because widths vary with the font. Faults without
    // quotes are compared as they are.
    for (const QString& f : support::CaptionFaults(*form))
        faltas << (f.contains(QLatin1Char('"'))
                       ? QString(f.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + f.section(QLatin1Char('"'), 2).trimmed())
                             .replace(QRegularExpression(QStringLiteral("\\b\\d+\\b")), QStringLiteral("n"))
                       : f);
    // The order is part of the check: title faults, then the covered field, then the labels that
    // name nothing. L_Codigo, L_Razao, L_Opcao and L_Valor must be absent, while L_Data is listed
    // because a field on another page does not count.
    EXPECT_EQ(faltas, (QStringList{"F_Rotulos.cxGrid1 needs n px, has n", "F_Rotulos.cxGrid1 is spaced out",
                                   "F_Rotulos.E_Razao covers G_Tipo",
                                   "F_Rotulos.L_Emissao labels nothing", "F_Rotulos.L_Origem labels nothing",
                                   "F_Rotulos.L_Data labels nothing"}))
        << support::CaptionFaults(*form).join(QLatin1Char('\n')).toStdString();
}
