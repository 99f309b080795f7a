#include "edoc/cte/CartaFrete.h"

#include "globals/U_NORIX.h"
#include "platform/report/Report.h"

namespace edoc {

CartaFrete::CartaFrete(core::TComponent* owner)
{
    ppCartaFrete = new rpt::TReport(owner);
    ppCartaFrete->SetName(QStringLiteral("ppCartaFrete"));
    ppCartaFrete->Title = QStringLiteral("Carta Frete");
    ppCartaFrete->PrintIfEmpty = false;
    ppDetailBand7 = new rpt::TBand(ppCartaFrete, rpt::rbDetail);
    ppDetailBand7->SetName(QStringLiteral("ppDetailBand7"));
    ppDetailBand7->Height = 360;
    // Three copies of the letter across the page, each with its issuer block.
    rpt::TImage** logos[] = {&ppLogoEmpresa, &ppLogoEmpresa1, &ppLogoEmpresa2};
    for (int via = 0; via < 3; ++via) {
        auto* logo = new rpt::TImage(ppCartaFrete);
        logo->SetName(via == 0 ? QStringLiteral("ppLogoEmpresa") : QStringLiteral("ppLogoEmpresa%1").arg(via));
        logo->SetParent(ppDetailBand7);
        logo->Left = via * 250;
        logo->Width = 80;
        logo->Height = 40;
        *logos[via] = logo;
    }
    ppDetailBand7->BeforePrint = [this](rpt::TBand&, bool&) { ppDetailBand7BeforePrint(); };
}

void CartaFrete::ppDetailBand7BeforePrint()
{
    if (!ppLogoEmpresa->Enabled || ppLogoEmpresa->Tag() != 0)
        return;
    for (rpt::TImage* logo : {ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2})
        logo->SetTag(1);
    if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa()) {
        for (rpt::TImage* logo : {ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2})
            logo->Picture = imagem->copy();
    }
}

} // namespace edoc
