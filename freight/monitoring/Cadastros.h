#pragma once
// What the Ravex order and route operations read of the system's own registers: a vehicle by its
// plate (an unknown plate recorded as an inconsistency that stays, whatever becomes of the
// caller's transaction) and the boxes and weight of an order per product.
#include <QList>
#include <QString>

namespace freight {

class TMonitoramentoViagens;

// The equipment code of the active vehicle with that plate (dashes and blanks ignored). None: the
// inconsistency "Veículo não cadastrado." is written for the load, a red line shown, and the
// operation ends silently.
int LocalizaVeiculoPlaca(TMonitoramentoViagens& m, const QString& placa, double empresa, double romaneio);
// Writes the inconsistencies found inside a transaction, once it has ended (the window does so
// after every operation).
void GravaInconsistencias(TMonitoramentoViagens& m);

// The order's boxes and weight per product (Q_Peso), in product-code order, as the service reads
// them: texts with two decimals and a point. An item whose boxes come from its weight refuses the
// order when its unit weight is none: no box count can be made of it.
struct PesoProduto {
    QString codigoProduto, quantidadeCaixa, pesoBruto, volume;
};
QList<PesoProduto> PesoPedido(TMonitoramentoViagens& m, double empresa, double pedido);

} // namespace freight
