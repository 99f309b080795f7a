#pragma once
// What the coupon operations of the manager window share: the manager's paths by kind, the log's
// dividing line, the colour of the caller's box and one statement on the point-of-sale connection.
#include "edoc/pos/TiposNFCe.h"
#include "platform/ui/ComCtrls.h"

#include <QString>
#include <QVariantMap>
#include <exception>

namespace db {
class TDatabase;
}

namespace edoc::nfce {

inline const QString kApi = QStringLiteral("/ManagerAPIWeb/");
inline const QString kTracos = QString(40, u'-');
inline const QString kCamposConsulta = QStringLiteral(
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
    "xmldestinatario");

inline QString msg(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The manager's "nfce" paths for a coupon sent as NFC-e, its "nfe" paths for the other kinds.
inline QString caminhoTipo(TTipoEnvioNFCe tipo)
{
    return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("nfce") : QStringLiteral("nfe");
}

// The kind as the log texts name it.
inline QString palavraTipo(TTipoEnvioNFCe tipo)
{
    return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

inline void corNormal(ui::TRichEdit* mmFita)
{
    if (mmFita) {
        mmFita->SelAttributes()->Color = ui::clBlack;
        mmFita->SelAttributes()->Style = 0;
    }
}

// One statement on `conexao` with its values bound; a failure is raised with `prefixo` before
// the database's text. `confirma`: committed, unless a transaction of the caller is open.
void executaPDV(db::TDatabase* conexao, const QString& sql, const QVariantMap& valores, const QString& prefixo,
                bool confirma = false);

} // namespace edoc::nfce
