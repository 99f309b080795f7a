#pragma once
// The demo's meat traceability: the stand-in of the outside traceability library (built with the
// host) as the installation's library, with its SHA-256, answering from a folder beside the demo
// database; the service's password made up for the run; and the database of the plant of origin
// (beside the demo's, reached through the link ORIGEM) that holds the slaughter of the received
// quarter. What the installation configures itself stays as it is.
#include <QByteArrayList>
#include <QString>

namespace server { class Session; }

namespace host {

class DemoRastreabilidade {
public:
    DemoRastreabilidade(server::Session& session, const QString& database);
    ~DemoRastreabilidade();
    // The folder whose files record what the library received.
    QString pastaBiblioteca() const { return pasta_; }
private:
    QByteArrayList definidas_;   // the settings this run set, unset again at the end
    QString pasta_;
};

} // namespace host
