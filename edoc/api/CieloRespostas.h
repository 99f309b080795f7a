#pragma once
// The card operator's answers as the card-payment link client reads them: a payment link, the
// payments made through a link, an order number's payment, the status of a capture or a void, and
// a new token. An answer the reader cannot take
// (not JSON, a field missing, a value that is no whole number or no date) raises core::Exception
// with what was wrong; nothing is recorded from it.
#include "core/TDateTime.h"

#include <QByteArray>
#include <QString>

namespace edoc::cartao {

struct PagamentoPedido {
    double valor = 0;                 // the cart's first item's unit price, in currency units
    core::TDateTime evento, vigencia; // created; finished plus 360 hours
    int status = 0;
    QString bandeira, autorizacao;
};
PagamentoPedido LePagamentoPedido(const QByteArray& resposta);
// A link created, updated or queried: its id, short address, price (currency units) and
// validity (the answer's "expirationDate", else `agora` plus 360 hours).
struct Link {
    QString id, url;
    double valor = 0;
    core::TDateTime vigencia;
};
Link LeLink(const QByteArray& resposta, core::TDateTime agora);

// The first of a link's payments ("orders"); `existe` false when the link has none.
struct PagamentoLink {
    bool existe = false;
    QString orderNumber;
    core::TDateTime evento;   // the payment's "createdDate"
    int status = 0;
    double valor = 0;         // currency units
};
PagamentoLink LePagamentosLink(const QByteArray& resposta);

// The text of the first pair named `nome` (trimmed, in any case) in document order, nested
// objects and each array's first element searched too: a string's text, a number or true/false as
// written, empty for an object, an array or null. Characters beyond ASCII are read as "?"; text
// that is not JSON, or no such pair, gives an empty text.
QString CampoJson(const QString& json, const QString& nome);

// The "status" of a capture or a void.
int LeStatusOperacao(const QByteArray& resposta);

struct Token {
    QString acesso;
    qint64 segundos = 0;
};
Token LeToken(const QByteArray& resposta);

// The acquirer's status word as its number (1 pending ... 8 chargeback; 0 unknown); only a to z
// are put in upper case.
int StatusPagamento(const QString& palavra);

} // namespace edoc::cartao
