#pragma once
// The registers Ravex must hold before it can monitor deliveries (layout X): per order the
// customer's type, state and city, the customer, the products, the order and its items; per
// vehicle its type, its carrier and the vehicle itself. Each record is sent only while it has no
// Ravex id and keeps the id the service returns, so that it goes once.
#include "freight/monitoring/MonitoramentoViagens.h"

#include <QHash>
#include <QList>
#include <QString>

namespace freight {

// The rows one order send reads (Q_Pedido, Q_ValidaClienteRavex, Q_ItemPedido) and the keys the
// dispatcher sets before each member.
struct CadastroRavex {
    double vSequencialPedido = 0, vCodigoCliente = 0, vSequencialTipoCliente = 0;
    double vSequencialProduto = 0, vSequencialItemPedido = 0;
    Linha pedido, cliente, item;
    // The vehicle send: the equipment's rows (Q_TipoVeiculo and Q_Veiculo read it alike).
    double vCodigoEquipamento = 0;
    Linha veiculo;
    bool vExisteTransportadora = false;
};

// Q_Pedido and Q_ValidaClienteRavex for the order; false when the order, its customer or the
// customer's type is missing.
bool AbrePedidoRavex(TMonitoramentoViagens& m, CadastroRavex& c);
// Q_ItemPedido: the order's items with their products' and the order's Ravex ids.
QList<Linha> ItensPedidoRavex(TMonitoramentoViagens& m, double pedido);
// Q_TipoVeiculo / Q_Veiculo for the equipment; false when it has no owner or fleet type.
bool AbreVeiculoRavex(TMonitoramentoViagens& m, CadastroRavex& c);

bool enviarGrupoReferencia(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool ObterEstado(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool ObterCidade(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool enviarPontoReferencia(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool enviarProdutos(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool enviarPedido(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool enviarItensPedido(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool enviarTipoVeiculo(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool localizarTransportadora(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool enviarVeiculoRavex(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
// A customer or a vehicle Ravex holds already, changed at its id (no sequence calls them); one
// that Ravex does not hold is refused without a request.
bool alterarPontoReferencia(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);
bool alterarVeiculoRavex(TMonitoramentoViagens& m, CadastroRavex& c, double AIdAPI, const QString& ARecurso);

// The order send over the orders of key list 1, each with every register it needs; an order whose
// items all reached Ravex is marked integrated ("E"). Stops at the first failed step.
void OperacaoEnviaPedido(TMonitoramentoViagens& m, double AIdAPI);
// The vehicle send of one equipment: its type, its carrier looked up, the vehicle.
void OperacaoEnviaCarga(TMonitoramentoViagens& m, double AIdAPI, double codigoEquipamento);

} // namespace freight
