#pragma once
// A local peer that plays the boleto-registration service over https (the test identity): it
// registers boletos ("/api/v1/boletos/lote"), tells their situation ("/api/v1/boletos"), takes
// print requests ("/api/v1/boletos/impressao/lote") and serves each print's PDF under its
// protocol once it is "rendered" (the first download of a protocol is answered 404). Every
// request must carry the configured token and CNPJ; tests script refusals and failures.
#include "tests/support/net/HttpPeer.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <memory>

namespace support {

class RegistroBoletoPeer {
public:
    RegistroBoletoPeer(const QString& token, const QString& cnpj);
    HttpPeer& http() { return http_; }
    // The service's address, as NORIX_BOLETO_REGISTRO_URL gives it.
    QString url() const;

    // The n-th registration (from 1) is answered with this HTTP status (400, 403 ...).
    void recusaRegistro(int n, int status);
    // The n-th registration is answered 200 with an empty "_sucesso" and these errors.
    void falhaRegistro(int n, const QByteArray& errosJson);
    // The n-th registration is kept but answered only after `ms` (past the client's time-out).
    void atrasaRespostaRegistro(int n, int ms);
    // Print requests of this boleto id answer "FALHA", and its situation carries `motivo`.
    void falhaImpressao(const QString& idIntegracao, const QString& motivo);

    // The registered boletos' JSON objects, in order; their ids are "PB" + the order. The
    // situation query finds them by id ("IdIntegracao") or by nosso número ("TituloNossoNumero").
    QList<QByteArray> registrados() const;
    QStringList idsRegistrados() const;

private:
    PeerAnswer responde(const PeerRequest& r);
    HttpPeer http_;
    QString token_, cnpj_;
    mutable QMutex mutex_;
    int registros_ = 0;
    QHash<int, int> recusas_;
    QHash<int, QByteArray> falhas_;
    QHash<int, int> atrasos_;
    QHash<QString, QString> falhaImpressao_;
    QList<QByteArray> registrados_;
    QStringList ids_;
    QHash<QString, QStringList> protocolos_;
    QSet<QString> baixados_;
};

} // namespace support
