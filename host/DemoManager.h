#pragma once
// The demo's document manager: a local peer on 127.0.0.1 that plays the outside document-
// management service, so that the manager window opened from the demo's windows gets answers.
#include <QString>
#include <memory>

namespace server { class Session; }
namespace support { class ManagerPeer; class SeguradoraPeer; class HttpPeer; class CartaoPeer; }

namespace host {

// A password made up for one run of a demo peer, so that none lives in the demo rows.
QString senhaDaExecucao();

// Starts the peer and points the demo companies' manager settings at it (the port, and a password
// made up for this run, so no password lives in the demo rows), and the points of sale's SAT at its
// instance for the tills. Companies whose manager host is not 127.0.0.1 are left alone.
std::unique_ptr<support::ManagerPeer> startDemoManager(server::Session& session);

// The document manager's own NFS-e table for the demo ("TspdNFSe", behind the ODBC data source
// "EdocNFSe"): an SQLite file beside the demo database, reached through the SQLite ODBC driver.
// Each demo service invoice still in typing has its RPS there as the city hall leaves one that
// came back without its key ("REJEITADA"), so the key the user types after a send is written
// there. While it lives the host reads its ODBC data sources from a file of its own beside the
// demo database; left alone when the installation names the data source (NORIX_EDOC_NFSE_DSN)
// or an ODBC file of its own (ODBCINI).
class DemoEdocNFSe {
public:
    DemoEdocNFSe(server::Session& session, const QString& databasePath);
    ~DemoEdocNFSe();
    QString arquivo() const { return arquivo_; }   // the table's SQLite file
private:
    QString arquivo_;
};
std::unique_ptr<DemoEdocNFSe> startDemoEdocNFSe(server::Session& session, const QString& databasePath);

// The demo's insurer for the CT-e endorsement, unless the installation names its own
// (NORIX_AVERBACAO_URL): a local https peer, the settings pointed at it while it lives.
class DemoInsurer {
public:
    DemoInsurer();
    ~DemoInsurer();
private:
    std::unique_ptr<support::SeguradoraPeer> peer_;
};
std::unique_ptr<DemoInsurer> startDemoInsurer();

// The demo's integration webhooks: a local https peer that accepts every document, the demo's
// webhook API pointed at it (and its authority trusted) while it lives. Left alone when the
// installation names its own authority (NORIX_INTEGRACAO_CA).
class DemoWebhooks {
public:
    explicit DemoWebhooks(server::Session& session);
    ~DemoWebhooks();
    const support::HttpPeer& peer() const { return *peer_; }
private:
    std::unique_ptr<support::HttpPeer> peer_;
};
std::unique_ptr<DemoWebhooks> startDemoWebhooks(server::Session& session);

// The demo's card operator: a local https peer that knows the card-paid demo order's payment
// (1.300,00 pre-authorised yesterday), the demo's "Checkout" API (those on 127.0.0.1) pointed at it
// with a user password made up for this run. Its authority is trusted while it lives unless
// NORIX_INTEGRACAO_CA already names one.
class DemoCartao {
public:
    explicit DemoCartao(server::Session& session);
    ~DemoCartao();
    support::CartaoPeer& peer() { return *peer_; }
private:
    std::unique_ptr<support::CartaoPeer> peer_;
    bool confiaNoPeer_ = false;
};

} // namespace host
