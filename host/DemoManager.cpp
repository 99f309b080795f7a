#include "host/DemoManager.h"

#include "server/Session.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDate>
#include <QRandomGenerator>

namespace host {

std::unique_ptr<support::ManagerPeer> startDemoManager(server::Session& session)
{
    auto peer = std::make_unique<support::ManagerPeer>();
    QString senha;
    for (int i = 0; i < 24; ++i)
        senha += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    peer->setValidadeCertificado(QDate::currentDate().addYears(1).toString(QStringLiteral("dd/MM/yyyy 23:59:59")));
    session.execute(QStringLiteral("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = :PORTA, EDOC_SENHA = :SENHA "
                                   "WHERE EDOC_HOST = '127.0.0.1'"),
                    {QString::number(peer->port()), senha});
    session.commit();
    return peer;
}

} // namespace host
