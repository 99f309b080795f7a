/*
 * Builds the common page frame of the listings and lets derived reports add their columns one at a
 * time. AdicionaColuna places each column to the right of the last one and, when room runs out,
 * first turns the page landscape and then narrows all columns. The logo is loaded when printing
 * begins, not when the report is built. Both report classes share one protected constructor and
 * differ in the handlers they attach afterwards.
 */
#include "framework/U_Relatorio_Default.h"

#include "framework/U_Preview.h"
#include "platform/report/ReportBuilder.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the footer's date and page number move when the page turns landscape.
constexpr double deslocamentoPaisagem = 328;

// Columns keep their grid widths while they fit; when one more does not, each column narrows to
// what it prints (its title and its widest text) and they close up, leaving room for it.
void EstreitaColunas(rpt::TReport& relatorio, rpt::TBand* cabecalho, rpt::TBand* detalhe)
{
    // The two bands are read as parallel lists: item i of the header is the title of item i of the
    // detail. The casts below also rely on the header holding only labels and the detail only data
    // texts.
    const std::vector<rpt::TPrintable*>& rotulos = cabecalho->Printables();
    const std::vector<rpt::TPrintable*>& textos = detalhe->Printables();
    if (rotulos.size() != textos.size())   // not a band pair made of columns alone
        return;
    // Starts from the titles, so a column whose texts are short, or whose field is not found,
    // still has room for its heading.
    std::vector<double> larguras;
    for (rpt::TPrintable* r : rotulos)
        larguras.push_back(r->TextWidth(static_cast<rpt::TLabel*>(r)->Caption));
    // Visits every record, since the widest text may be in any of them.
    relatorio.ForEachRecord([&] {
        for (std::size_t i = 0; i < textos.size(); ++i)
            if (const db::TField* f = static_cast<rpt::TDBText*>(textos[i])->Field())
                larguras[i] = std::max(larguras[i], textos[i]->TextWidth(f->DisplayText()));
    });
    double esquerda = 1;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        // The min means a column can shrink but never grow. With a width of 100 and a widest text
        // of 61.3, it becomes 62 + 2 = 64, and the next column starts at 1 + 64 + 10 = 75.
        const double largura = std::min(textos[i]->Width, std::ceil(larguras[i]) + 2);
        rotulos[i]->Left = textos[i]->Left = esquerda;
        rotulos[i]->Width = textos[i]->Width = largura;
        esquerda += largura + 10;
    }
}

} // namespace

// Maps the screen's alignment values to the report's own type. Left alignment shares the final
// return, which also catches a value outside the three cases.
rpt::TAlignment AlinhamentoRelatorio(ui::TAlignment alignment)
{
    switch (alignment) {
    case ui::taRightJustify: return rpt::taRightJustify;
    case ui::taCenter: return rpt::taCenter;
    case ui::taLeftJustify: break;
    }
    return rpt::taLeftJustify;
}

// Delegates the layout to the protected constructor and then attaches this class's handler.
// TF_Relatorio_Default5 calls the protected one directly, so this body does not run for it.
TF_Relatorio_Default::TF_Relatorio_Default(core::TComponent* owner)
    : TF_Relatorio_Default(owner, QStringLiteral("QRShape2"), QStringLiteral("NORIX - Sistemas Corporativos"))
{
    BeforePrint = [this](rpt::TReport& r) { F_Relatorio_DefaultBeforePrint(r); };
}

TF_Relatorio_Default::TF_Relatorio_Default(core::TComponent* owner, const QString& footerLineName,
                                           const QString& systemName)
    : rpt::TReport(owner)
{
    SetName(QStringLiteral("F_Relatorio_Default"));
    PrintIfEmpty = false;

    QRBand2 = new rpt::TBand(this, rpt::rbPageHeader);
    QRBand2->SetName(QStringLiteral("QRBand2"));
    QRBand2->Height = 56;
    rpt::TBandBuilder cabecalho(this, QRBand2);
    QRImage1 = cabecalho.Add<rpt::TImage>(QStringLiteral("QRImage1"), 0, 2, 146, 47);
    QRLabel1 = cabecalho.Add<rpt::TLabel>(QStringLiteral("QRLabel1"), 0, 20, 0, 24);
    QRLabel1->AutoSize = false;
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = rpt::taRightJustify;
    QRLabel1->Font.setPointSizeF(14);
    QRLabel1->Font.setBold(true);
    QRLabel1->SetCaption(QStringLiteral("Título do Relatório"));
    QRShape1 = cabecalho.BandLine(QStringLiteral("QRShape1"), 50, 4);

    QRBand4 = new rpt::TBand(this, rpt::rbPageFooter);
    QRBand4->SetName(QStringLiteral("QRBand4"));
    QRBand4->Height = 34;
    rpt::TBandBuilder rodape(this, QRBand4);
    QRShape2 = rodape.BandLine(footerLineName, 0, 4);
    QRLabel4 = rodape.Label(QStringLiteral("QRLabel4"), systemName, 0, 8);
    QRLabel5 = rodape.Label(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 430, 8);
    // This item, its label and the page number pair are the ones AdicionaColuna moves on a
    // landscape page; the page number then ends at 668 + 328 + 48 = 1044 instead of 716.
    QRSysData1 = rodape.Add<rpt::TSysData>(QStringLiteral("QRSysData1"), 486, 8, 125, 17);
    QRSysData1->Data = rpt::sdDateTime;
    QRLabel6 = rodape.Label(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 625, 8);
    QRSysData2 = rodape.Add<rpt::TSysData>(QStringLiteral("QRSysData2"), 668, 8, 48, 17);
    QRSysData2->Data = rpt::sdPageNumber;
    QRSysData2->Alignment = rpt::taRightJustify;
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint(rpt::TReport& Sender) { CarregaLogotipo(); }

void TF_Relatorio_Default::CarregaLogotipo()
{
    // The tag records that loading was tried. It is set before the attempt, so a missing logo is
    // not looked up again on later calls. A disabled image returns with the tag still 0 and can
    // load if it is enabled later.
    if (!QRImage1->Enabled || QRImage1->Tag() != 0)
        return;
    QRImage1->SetTag(1);
    // Without a readable logo the listing still prints, with an empty corner.
    if (const std::optional<QImage> logo = U_NORIX::LogotipoEmpresa())
        QRImage1->Picture = *logo;
}

void TF_Relatorio_Default::Preview()
{
    // Execute returns once the window closes, and Owned then frees the window. The report itself
    // is only lent to it.
    core::Owned<TF_Preview> preview(core::Create<TF_Preview>(ui::Application.operator->()));
    preview->Execute(this);
}

// Adds the label and the field first and tests the fit afterwards, because the narrowing works on
// columns already in the bands. When it returns false, the page turn and the narrowing of earlier
// columns stay in effect.
bool TF_Relatorio_Default::AdicionaColuna(rpt::TBand* cabecalho, rpt::TBand* detalhe, const QString& titulo,
                                          int largura, const QString& campo, rpt::TAlignment alinhamentoTitulo,
                                          rpt::TAlignment alinhamentoTexto)
{
    // The first column starts at 1. If it is 100 wide it ends at 101, and the next one starts at
    // 111.
    const double esquerda = cabecalho->Printables().empty() ? 1 : cabecalho->RightmostEdge() + 10;
    auto* rotulo = new rpt::TLabel(this);
    rotulo->SetParent(cabecalho);
    rotulo->AutoSize = false;
    rotulo->Left = esquerda;
    rotulo->Width = largura;
    rotulo->Font.setBold(true);
    rotulo->Transparent = true;
    rotulo->Alignment = alinhamentoTitulo;
    rotulo->SetCaption(titulo);

    auto* texto = new rpt::TDBText(this);
    texto->SetParent(detalhe);
    texto->DataField = campo;
    texto->Left = rotulo->Left;
    texto->Width = rotulo->Width;
    texto->Alignment = alinhamentoTexto;

    // The portrait test makes the turn, and with it the shift of the footer items, happen just
    // once per report.
    if (texto->Right() > detalhe->Width() && Orientation() == rpt::poPortrait) {
        SetOrientation(rpt::poLandscape);
        for (rpt::TPrintable* p : std::initializer_list<rpt::TPrintable*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            p->Left += deslocamentoPaisagem;
    }
    // The width is read again because the turn above has changed it.
    if (texto->Right() > detalhe->Width())
        EstreitaColunas(*this, cabecalho, detalhe);
    if (texto->Right() > detalhe->Width()) {
        // Both are removed together, so the bands keep equal counts, without which EstreitaColunas
        // would do nothing for later columns.
        rotulo->Free();
        texto->Free();
        return false;
    }
    return true;
}

TF_Relatorio_Default5::TF_Relatorio_Default5(core::TComponent* owner)
    : TF_Relatorio_Default(owner, QStringLiteral("ShapeRodape"), QStringLiteral(" NORIX - Sistemas Corporativos"))
{
    SetName(QStringLiteral("F_Relatorio_Default5"));
    // A second name for the same line object, not another line.
    ShapeRodape = QRShape2;
    BeforePrint = [this](rpt::TReport& r) { QuickRepBeforePrint(r); };
    // The header band also asks for the logo, so it is loaded even if the report's own BeforePrint
    // is replaced. The tag makes the repeated calls cheap.
    QRBand2->BeforePrint = [this](rpt::TBand& b, bool& print) { QRBand2BeforePrint(b, print); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint(rpt::TReport& Sender) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(rpt::TBand& Sender, bool& PrintBand) { CarregaLogotipo(); }
