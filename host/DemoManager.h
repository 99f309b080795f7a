#pragma once
// The demo's document manager: a local peer on 127.0.0.1 that plays the outside document-
// management service, so that the manager window opened from the demo's windows gets answers.
#include <memory>

namespace server { class Session; }
namespace support { class ManagerPeer; class SeguradoraPeer; class HttpPeer; }

namespace host {

// Starts the peer and points the demo companies' manager settings at it (the port, and a password
// made up for this run, so no password lives in the demo rows), and the points of sale's SAT at its
// instance for the tills. Companies whose manager host is not 127.0.0.1 are left alone.
std::unique_ptr<support::ManagerPeer> startDemoManager(server::Session& session);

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

} // namespace host
