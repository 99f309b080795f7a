#pragma once
// The card-payment link client: a sales order's payment link created, updated, queried or
// deleted, its payments read, its payment queried, captured or voided at the card operator
// through the integration connector (one connector, and its own login, per operation),
// the outcome recorded on the order and in its card-transaction history. Each operation answers
// "OK" or a message and never raises. Money travels in cents.
#include "core/TComponent.h"
#include "core/TDateTime.h"

#include <QString>

class TQuorvaneCheckoutConn;
namespace db {
class TDatabase;
}

class TCieloCheckout : public core::TComponent {
    NORIX_CLASS(TCieloCheckout, core::TComponent)
public:
    explicit TCieloCheckout(core::TComponent* owner = nullptr);

    // The order's payment link made (its pre-authorisation share taken from its charging kind
    // first), changed, read again or deleted; the link's price is what the order pre-authorises.
    QString CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    // The first payment made through the order's link (an expired link reads as expired).
    QString ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno);
    // The payment of the order's acquirer order number: status, value, validity and card.
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno);
    // The pre-authorised amount captured (the invoices' total when it is less than was sent).
    QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno);
    // The pre-authorised amount voided; refused once the order's card situation is "C".
    QString CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno);

    // The text of the first pair named `value` in the JSON text (see edoc::cartao::CampoJson).
    static QString getCamposJsonString(const QString& json, const QString& value);

    // The acquirer's status word as its number (1 pending ... 8 chargeback; 0 unknown).
    static int StatusPagamento(const QString& palavra);

private:
    enum class Operacao {
        CriarLink, AtualizarLink, ConsultarLink, ExcluirLink, PagamentosLink, ConsultaOrderNumber, Captura, Cancelamento
    };
    QString executa(Operacao operacao, const QString& AIdPedido, QString& AJsonRetorno);
    // A link operation's answer recorded on order `pedido` (a deletion without reading it).
    QString registraLink(Operacao operacao, db::TDatabase& conexao, double pedido, core::TDateTime agora,
                         const QString& resposta);
    // A new bearer token when the stored one has expired; raises "Falha ao gerar novo token.".
    void renovaToken(TQuorvaneCheckoutConn& conector, const QString& idApi);
};
