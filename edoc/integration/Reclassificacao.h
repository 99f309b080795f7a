#pragma once
// The reclassification document of a load's invoicing ("FAT"): the orders' header and the
// products that moved from a batch's product to the product of their entry stock account, posted
// to the webhooks API through TConexao.
#include "core/TComponent.h"

#include <QString>

namespace db { class TQuery; }

class TReclassificacao : public core::TComponent {
    NORIX_CLASS(TReclassificacao, core::TComponent)
public:
    explicit TReclassificacao(core::TComponent* owner = nullptr);

    db::TQuery* QReclassificacao;       // codigo_empresa, data, documento
    db::TQuery* TItemReclassificacao;   // the moves, by origin and destination product

    // "OK" (sent and accepted, or nothing to send) or the text of what failed; never raises.
    QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao, const QString& AJsonRetorno);
    // The document's text for the id and kind as the queries read it now (empty without a header).
    QString Documento(const QString& AId_Reclassificacao, const QString& AOperacao, const QString& ATipoReclassificacao);

private:
    bool abrir(const QString& id, const QString& tipo);
};
