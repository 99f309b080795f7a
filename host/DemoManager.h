#pragma once
// The demo's document manager: a local peer on 127.0.0.1 that plays the outside document-
// management service, so that the manager window opened from the demo's windows gets answers.
#include <memory>

namespace server { class Session; }
namespace support { class ManagerPeer; class SeguradoraPeer; }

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

} // namespace host
