#pragma once
// A local https peer that plays the insurer's endorsement service (averbaCTe20 at /index.soap,
// messages in ISO-8859-1): it checks each request against the binding (action, content type,
// operation, namespace and parameters), records the parameters and answers endorsed, test or error
// in the insurer's XML, as scripted.
#include "tests/support/net/HttpPeer.h"

#include <QMutex>
#include <QQueue>

namespace support {

class SeguradoraPeer {
public:
    enum class Resposta { Averbado, Teste, Erro, JaAverbado /* error 001 with its protocol */, Falha /* SOAP fault */ };
    struct Chamada {
        QString usuario, senha, codatm, xml;
        QString problema;   // what the request did wrong against the binding; empty when nothing
    };

    SeguradoraPeer();
    // The service's base address (https://127.0.0.1:<port>), what NORIX_AVERBACAO_URL holds.
    QUrl url() const { return peer_.url(QStringLiteral("/")); }
    // The next answers, in order; once they are used up every call is endorsed. `protocolo` empty:
    // "AVB" and a running number.
    void responder(Resposta resposta, const QString& protocolo = {});
    QList<Chamada> chamadas() const;
    HttpPeer& http() { return peer_; }
    // The PEM file of the authority that signed the peer's certificate (NORIX_AVERBACAO_CA).
    static QString arquivoCA();

private:
    PeerAnswer atende(const PeerRequest& request);
    HttpPeer peer_;
    mutable QMutex mutex_;
    QQueue<QPair<Resposta, QString>> roteiro_;
    QList<Chamada> chamadas_;
    int numero_ = 0;
};

} // namespace support
