#pragma once
// The routes Ravex planned (layout X): each route of the import period becomes a new load of the
// company with the route's vehicle and distance and its orders in their loading order; a planned
// route and its orders are cancelled at Ravex.
//
// Each route is one unit: its import row, its load and its orders' links are written together or
// not at all, so a failure midway leaves the routes before it whole and nothing of its own. A
// route already imported (its id on a load of the company) is not imported again.
#include <QString>

namespace freight {

class TMonitoramentoViagens;

struct RoteirizacaoRavex {
    QString vIdRota;       // the route imported last in this window
    QString fretePadrao;   // the freight mode of the loads made; empty: "0"
    double vSequencialRomaneio = 0;   // the load being made
};

// The import of the period that starts at the "obterRotas" resource's pointer (from midnight of
// today when it has none). A complete import moves the pointer to now; a failure ends silently
// after its red line, its failure record filled for the button's log row.
bool obterRotas(TMonitoramentoViagens& m, RoteirizacaoRavex& r, double AIdAPI, const QString& ARecurso);
// The Ravex id of the route the window's load was made from; empty, its refusal shown, for a load
// that no import made.
QString RotaDoRomaneio(TMonitoramentoViagens& m);
// The cancellation of the route of the window's load (its Ravex id); a load without one is refused
// and nothing is sent. Nothing in the database changes.
bool cancelarRota(TMonitoramentoViagens& m, RoteirizacaoRavex& r, double AIdAPI, const QString& ARecurso);
bool cancelarPedido(TMonitoramentoViagens& m, RoteirizacaoRavex& r, double AIdAPI, const QString& ARecurso,
                    const QString& idRota);

// The company's default freight mode of planned loads.
QString FretePadraoEmpresa(TMonitoramentoViagens& m);

} // namespace freight
