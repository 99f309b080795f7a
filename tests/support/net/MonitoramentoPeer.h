#pragma once
// A local https peer that plays the trip-monitoring services as the demo's resource rows name
// them: Trafegus under /trafegus/ (vehicles, drivers, assistants and carriers it knows by key, trips
// inserted and their status changed), Ravex under /ravex/ (a token, every record accepted with a
// new id) and Pathfind under /pathfind/ (a token, loading confirmed, release requested, done,
// reverted), and the risk-management SMP port under /apisul/ (SmpPeer). A test scripts a failure
// with http().answer(path, ...).
#include "tests/support/net/HttpPeer.h"
#include "tests/support/net/SmpPeer.h"

#include <QHash>
#include <QMutex>

namespace support {

class MonitoramentoPeer {
public:
    MonitoramentoPeer();
    // https://127.0.0.1:<port>/
    QUrl url() const { return peer_.url(QStringLiteral("/")); }
    HttpPeer& http() { return peer_; }
    // A record Trafegus knows already: kind "veiculo", "motorista", "ajudante" or "transportador".
    void conhece(const QString& tipo, const QString& chave, const QString& codigo);

private:
    PeerAnswer atende(const PeerRequest& r);
    HttpPeer peer_;
    QMutex mutex_;
    QHash<QString, QString> conhecidos_;   // "tipo/chave" -> code
    int proximo_ = 100;
    SmpPeer smp_;
};

} // namespace support
