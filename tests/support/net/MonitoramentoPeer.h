#pragma once
// A local https peer that plays the trip-monitoring services as the demo's resource rows name
// them: Trafegus under /trafegus/ (vehicles, drivers, assistants and carriers it knows by key and
// changes, trips inserted and their status changed), Ravex under /ravex/ (a token, every record
// accepted with a new id, a trip found by its load and its deliveries by their reference point
// once sent, reference points and vehicles changed) and Pathfind under /pathfind/ (a token, loading confirmed, release requested, done,
// reverted), the risk-management SMP port under /apisul/ (SmpPeer) and the SOAP trip port of
// layout R under /sivirafull/ (RavexPeer). A test scripts a failure with http().answer(path, ...).
#include "tests/support/net/HttpPeer.h"
#include "tests/support/net/RavexPeer.h"
#include "tests/support/net/SmpPeer.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <optional>

namespace support {

class MonitoramentoPeer {
public:
    MonitoramentoPeer();
    // https://127.0.0.1:<port>/
    QUrl url() const { return peer_.url(QStringLiteral("/")); }
    HttpPeer& http() { return peer_; }
    // A record Trafegus knows already: kind "veiculo", "motorista", "ajudante" or "transportador".
    void conhece(const QString& tipo, const QString& chave, const QString& codigo);

    // Ravex's route planner: a planned route with its plate, its distance as Ravex writes it and
    // its orders (number, loading order; a negative order goes as null). Every planned route is in
    // every import period until it is cancelled. States, cities and carriers are all known.
    struct RotaPlanejada {
        QString id, placa, metros;
        QList<QPair<qint64, int>> pedidos;
    };
    void planeja(const RotaPlanejada& rota);
    QStringList rotasCanceladas();
    // https://127.0.0.1:<port>/sivirafull/Service.asmx
    QUrl urlViagens() const { return peer_.url(QString::fromLatin1(RavexPeer::Caminho)); }
    RavexPeer& viagens() { return viagens_; }

private:
    std::optional<PeerAnswer> atendeRavex(const PeerRequest& r, const QStringList& partes);
    QList<RotaPlanejada> rotas_;
    QStringList canceladas_;
    QHash<QString, QString> viagensRavex_;                // a trip's identifier (the load) -> its id
    QHash<QString, QHash<QString, QString>> entregas_;   // trip -> reference point -> delivery id
    PeerAnswer atende(const PeerRequest& r);
    HttpPeer peer_;
    QMutex mutex_;
    QHash<QString, QString> conhecidos_;   // "tipo/chave" -> code
    int proximo_ = 100;
    SmpPeer smp_;
    RavexPeer viagens_;
};

} // namespace support
