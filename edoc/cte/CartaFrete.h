#pragma once
// The freight-letter report of the manager window (`ppCartaFrete`): one detail band per letter,
// three copies side by side, each headed by the issuer's block with the company logo. The
// letter's data and texts grow here; the window binds the letters it prints.
#include "platform/core/TComponent.h"

namespace rpt {
class TReport;
class TImage;
class TBand;
} // namespace rpt
namespace db {
class TDataSet;
}

namespace edoc {

class CartaFrete {
public:
    explicit CartaFrete(core::TComponent* owner);

    rpt::TReport* ppCartaFrete;
    rpt::TBand* ppDetailBand7;
    rpt::TImage* ppLogoEmpresa;
    rpt::TImage* ppLogoEmpresa1;
    rpt::TImage* ppLogoEmpresa2;

    // The company logo into the three copies, once for the window's life: a logo that cannot be
    // read is not tried again.
    void ppDetailBand7BeforePrint();
};

} // namespace edoc
