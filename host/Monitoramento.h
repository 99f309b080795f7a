#pragma once
// The trip-monitoring window of one load, opened as the load's list would open it, and the demo's
// local peer playing the monitoring services.
#include <QTextStream>
#include <memory>

namespace db { class Connection; }
namespace server { class Session; }
namespace support { class MonitoramentoPeer; }

namespace host {

struct HostOptions;

// Shows the window modally on the load `romaneio` of options.company.
int runMonitoringWindow(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, double romaneio,
                        QTextStream& out, QTextStream& err);

// Starts the peer and points the demo's monitoring APIs and SOAP trip services (those on
// 127.0.0.1) at it, with a password made up for this run; the services' certificate authority is
// trusted while the peer lives.
class DemoMonitoramento {
public:
    explicit DemoMonitoramento(server::Session& session);
    ~DemoMonitoramento();
    support::MonitoramentoPeer& peer() { return *peer_; }
private:
    std::unique_ptr<support::MonitoramentoPeer> peer_;
    bool confiaNoPeer_ = false;
};

} // namespace host
