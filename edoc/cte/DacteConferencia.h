#pragma once
// The conference copies of CT-e the authority has not authorised: the DACTE conference report
// (`DacteConferencia`, the CT-e of key list 5) and the one of manual CT-e (`ppRCT`, key list 25),
// one CT-e a page: issuer, route, parties, price components with the rate per ton, ICMS, the
// transported documents and the vehicles. Owned by the manager window, so that each report's
// logo is read once for the window's life.
#include "core/TComponent.h"

#include <QVariant>

namespace db {
class TQuery;
class TDataSet;
}
namespace rpt {
class TReport;
class TImage;
class TLabel;
class TBand;
}

namespace edoc {

class TDacteConferencia : public core::TComponent {
    NORIX_CLASS(TDacteConferencia, core::TComponent)
public:
    explicit TDacteConferencia(core::TComponent* owner);

    db::TQuery* Q_DacteConferencia;
    db::TQuery* Q_DocDacte;
    db::TQuery* Q_ServicoDacte;
    db::TQuery* Q_DacteTransportador;
    rpt::TReport* DacteConferencia;
    rpt::TReport* ppRCT;

    // Opens the CT-e of key list 25 (`manual`) or 5 and shows its report in the preview window;
    // nothing when the list is empty.
    void Visualizar(bool manual);
    // The running count of page headers printed ("1/" + count), reset before each preview.
    int vContadorPaginas = 0;

private:
    rpt::TReport* criaRelatorio(const QString& nome, const QString& titulo, bool manual);
    void Q_DacteConferenciaAfterOpen(db::TDataSet& DataSet);
    void ppHeaderBand1BeforePrint(rpt::TImage* logo, rpt::TLabel* pagina);
    void ppDetailBand4BeforePrint();
    static void reabre(db::TQuery* q, const QVariant& id_cte);
};

} // namespace edoc
