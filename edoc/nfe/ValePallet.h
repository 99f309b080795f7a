#pragma once
// The pallet voucher of an invoice, previewed after its send: one copy for the customer and one
// for the carrier, each with the load, the shipping date, the invoice and the pallets that went.
#include "core/TComponent.h"

namespace rpt {
class TReport;
}
namespace db {
class TQuery;
}

namespace edoc {

class ValePallet {
public:
    explicit ValePallet(core::TComponent* owner);

    // Opens the voucher of the note; false when it took no pallets (nothing to show).
    bool abrir(double id_nota_fiscal);
    // The voucher on screen (the one preview window).
    void visualizar();

    db::TQuery* Q_ValePallet;
    rpt::TReport* Relatorio;

private:
    core::TComponent* dono_;
    bool logoCarregado_ = false;
};

} // namespace edoc
