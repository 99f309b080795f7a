#include "host/Monitoramento.h"

#include "host/DemoManager.h"
#include "host/LibraryWindow.h"
#include "host/PluginHost.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "server/Session.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QFile>
#include <QRandomGenerator>

namespace host {

int runMonitoringWindow(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, double romaneio,
                        QTextStream& out, QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        auto* janela = new TF_IntegracaoMonitoramentoViagens(nullptr);
        F_IntegracaoMonitoramentoViagens = janela;
        struct Libera {
            TF_IntegracaoMonitoramentoViagens* j;
            ~Libera() { j->Free(); }
        } libera{janela};
        janela->vCodigoEmpresa = options.company;
        janela->vSequencialRomaneio = romaneio;
        janela->ShowModal();
    });
}

DemoMonitoramento::DemoMonitoramento(server::Session& session) : peer_(std::make_unique<support::MonitoramentoPeer>())
{
    const QString senha = senhaDaExecucao();
    // The address keeps its path; host and port become the peer's.
    session.execute(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET URL = :BASE || SUBSTR(URL, INSTR(URL, '/', 9) + 1), "
                                   "SENHA = :SENHA, TOKEN = NULL "
                                   "WHERE NOME IN ('Trafegus', 'Ravex', 'Pathfind', 'ApisulLog') AND URL LIKE 'https://127.0.0.1%'"),
                    {peer_->url().toString(), senha});
    // The risk-management service's access token is a number of the run, as the password.
    session.execute(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET TOKEN = :TOKEN WHERE NOME = 'ApisulLog' "
                                   "AND URL LIKE 'https://127.0.0.1%'"),
                    {QString::number(QRandomGenerator::global()->bounded(100000, 999999999))});
    // The SOAP trip service of layout R: its address on the peer, its password the run's.
    session.execute(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET WEB_SERVICE_URL = :URL, WEB_SERVICE_SENHA = :SENHA "
                                   "WHERE WEB_SERVICE_URL LIKE 'https://127.0.0.1%'"),
                    {peer_->urlViagens().toString(), senha});
    peer_->viagens().credenciais(QStringLiteral("norix.demo"), senha);
    session.commit();
    // Ravex's route planner has planned two routes over the demo orders of company 62.
    peer_->planeja({QStringLiteral("R-6201"), QStringLiteral("MON1A23"), QStringLiteral("12500"), {{4871, 1}, {4872, 2}}});
    peer_->planeja({QStringLiteral("R-6202"), QStringLiteral("RVX2B34"), QStringLiteral("8300"), {{4873, -1}}});
    if (qEnvironmentVariableIsEmpty("NORIX_INTEGRACAO_CA")) {
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        confiaNoPeer_ = true;
    }
}

DemoMonitoramento::~DemoMonitoramento()
{
    if (confiaNoPeer_)
        qunsetenv("NORIX_INTEGRACAO_CA");
}

} // namespace host
