#pragma once
// The trip-monitoring service of layout R as a local peer plays its SOAP port (under /sivirafull/
// of the monitoring peer): ImportarViagem gives each trip a new id (positive) and keeps it with
// the load it carries; CancelarViagem cancels a trip it knows for that load and refuses (negative
// id) any other, as it refuses every call whose login or password is not the one it was given. A
// test scripts other answers with the helpers below and http().answer(RavexPeer::Caminho, ...).
#include "tests/support/net/HttpPeer.h"

#include <QHash>

namespace support {

class RavexPeer {
public:
    static constexpr const char* Caminho = "/sivirafull/Service.asmx";
    static constexpr int PrimeiraViagem = 5001;

    PeerAnswer atende(const PeerRequest& r);
    // Only this login and password are accepted (any, until given).
    void credenciais(const QString& login, const QString& senha);

    // The service's answer to an operation: a Retorno with that id and message.
    static PeerAnswer resposta(const QByteArray& operacao, int id, const QString& mensagem,
                               const QString& identificador = {});
    // A SOAP fault with that text, with HTTP status 500 as the service sends it.
    static PeerAnswer falha(const QString& texto);

private:
    int proxima_ = PrimeiraViagem;
    QHash<int, QString> viagens_;   // trip id -> the load it carries
    QString login_, senha_;
    bool exigeCredenciais_ = false;
};

} // namespace support
