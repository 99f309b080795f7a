#include "framework/U_Relatorio_Default.h"

#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Application.h"

namespace {

// How far the footer's date and page number move when the page turns landscape.
constexpr double deslocamentoPaisagem = 328;

template <class T> T* printable(rpt::TReport* report, rpt::TBand* band, const QString& name, double left,
                                double top, double width, double height)
{
    auto* p = new T(report);
    p->SetName(name);
    p->SetParent(band);
    p->Left = left;
    p->Top = top;
    p->Width = width;
    p->Height = height;
    return p;
}

rpt::TLabel* label(rpt::TReport* report, rpt::TBand* band, const QString& name, const QString& caption,
                   double left, double top)
{
    auto* l = printable<rpt::TLabel>(report, band, name, left, top, 0, 17);
    l->SetCaption(caption);
    return l;
}

} // namespace

rpt::TAlignment AlinhamentoRelatorio(ui::TAlignment alignment)
{
    switch (alignment) {
    case ui::taRightJustify: return rpt::taRightJustify;
    case ui::taCenter: return rpt::taCenter;
    case ui::taLeftJustify: break;
    }
    return rpt::taLeftJustify;
}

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
    QRImage1 = printable<rpt::TImage>(this, QRBand2, QStringLiteral("QRImage1"), 0, 2, 146, 47);
    QRLabel1 = printable<rpt::TLabel>(this, QRBand2, QStringLiteral("QRLabel1"), 0, 20, 0, 24);
    QRLabel1->AutoSize = false;
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = rpt::taRightJustify;
    QRLabel1->Font.setPointSizeF(14);
    QRLabel1->Font.setBold(true);
    QRLabel1->SetCaption(QStringLiteral("Título do Relatório"));
    QRShape1 = printable<rpt::TShape>(this, QRBand2, QStringLiteral("QRShape1"), 0, 50, 0, 4);
    QRShape1->AlignToBand = true;

    QRBand4 = new rpt::TBand(this, rpt::rbPageFooter);
    QRBand4->SetName(QStringLiteral("QRBand4"));
    QRBand4->Height = 34;
    QRShape2 = printable<rpt::TShape>(this, QRBand4, footerLineName, 0, 0, 0, 4);
    QRShape2->AlignToBand = true;
    QRLabel4 = label(this, QRBand4, QStringLiteral("QRLabel4"), systemName, 0, 8);
    QRLabel5 = label(this, QRBand4, QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 430, 8);
    QRSysData1 = printable<rpt::TSysData>(this, QRBand4, QStringLiteral("QRSysData1"), 486, 8, 125, 17);
    QRSysData1->Data = rpt::sdDateTime;
    QRLabel6 = label(this, QRBand4, QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 625, 8);
    QRSysData2 = printable<rpt::TSysData>(this, QRBand4, QStringLiteral("QRSysData2"), 668, 8, 48, 17);
    QRSysData2->Data = rpt::sdPageNumber;
    QRSysData2->Alignment = rpt::taRightJustify;
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint(rpt::TReport& Sender) { CarregaLogotipo(); }

void TF_Relatorio_Default::CarregaLogotipo()
{
    if (!QRImage1->Enabled || QRImage1->Tag() != 0)
        return;
    QRImage1->SetTag(1);
    // Without a readable logo the listing still prints, with an empty corner.
    if (const std::optional<QImage> logo = U_NORIX::LogotipoEmpresa())
        QRImage1->Picture = *logo;
}

void TF_Relatorio_Default::Preview()
{
    core::Owned<TF_Preview> preview(core::Create<TF_Preview>(ui::Application.operator->()));
    preview->Execute(this);
}

bool TF_Relatorio_Default::AdicionaColuna(rpt::TBand* cabecalho, rpt::TBand* detalhe, const QString& titulo,
                                          int largura, const QString& campo, rpt::TAlignment alinhamentoTitulo,
                                          rpt::TAlignment alinhamentoTexto)
{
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

    if (texto->Right() > detalhe->Width() && Orientation() == rpt::poPortrait) {
        SetOrientation(rpt::poLandscape);
        for (rpt::TPrintable* p : std::initializer_list<rpt::TPrintable*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            p->Left += deslocamentoPaisagem;
    }
    if (texto->Right() > detalhe->Width()) {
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
    ShapeRodape = QRShape2;
    BeforePrint = [this](rpt::TReport& r) { QuickRepBeforePrint(r); };
    QRBand2->BeforePrint = [this](rpt::TBand& b, bool& print) { QRBand2BeforePrint(b, print); };
}

void TF_Relatorio_Default5::QuickRepBeforePrint(rpt::TReport& Sender) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(rpt::TBand& Sender, bool& PrintBand) { CarregaLogotipo(); }
