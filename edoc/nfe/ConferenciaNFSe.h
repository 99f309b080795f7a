#pragma once
// The conference copy of service notes (NFS-e) not yet authorised, previewed from the manager
// window: `RelatorioNFSe` over `Q_DanfeConferenciaNFSe` (the notes of key list 5), one note a
// page with the provider, the taker, the instalments and the services. One object per preview,
// so the logo is read once per run.
#include "core/TComponent.h"

namespace db {
class TQuery;
}
namespace rpt {
class TReport;
class TImage;
}

namespace edoc {

class TConferenciaNFSe : public core::TComponent {
    NORIX_CLASS(TConferenciaNFSe, core::TComponent)
public:
    explicit TConferenciaNFSe(core::TComponent* owner);

    db::TQuery* Q_DanfeConferenciaNFSe;
    db::TQuery* Q_DanfeConferenciaItem;
    db::TQuery* Q_DanfeConferenciaFatura;
    rpt::TReport* RelatorioNFSe;
    rpt::TImage* ppImage5;

    // Opens the notes of key list 5; false when there are none.
    bool Abre();
    // Shows the report in the preview window (owned by `janela`).
    void Visualizar(core::TComponent* janela);

private:
    void RelatorioNFSeBeforePrint();
    void ppGroupHeaderBand9BeforePrint();
    void ppDetailBand19BeforePrint();
};

} // namespace edoc
