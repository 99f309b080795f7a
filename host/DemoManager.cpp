#include "host/DemoManager.h"

#include "server/Session.h"
#include "platform/core/Settings.h"
#include "tests/support/net/CartaoPeer.h"
#include "tests/support/net/ManagerPeer.h"
#include "tests/support/net/HttpPeer.h"
#include "tests/support/net/SeguradoraPeer.h"

#include <QFile>

#include <QDate>
#include <QRandomGenerator>

namespace host {

QString senhaDaExecucao()
{
    QString senha;
    for (int i = 0; i < 24; ++i)
        senha += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return senha;
}

std::unique_ptr<support::ManagerPeer> startDemoManager(server::Session& session)
{
    auto peer = std::make_unique<support::ManagerPeer>();
    const QString senha = senhaDaExecucao();
    peer->setValidadeCertificado(QDate::currentDate().addYears(1).toString(QStringLiteral("dd/MM/yyyy 23:59:59")));
    session.execute(QStringLiteral("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = :PORTA, EDOC_SENHA = :SENHA "
                                   "WHERE EDOC_HOST = '127.0.0.1'"),
                    {QString::number(peer->port()), senha});
    session.execute(QStringLiteral("UPDATE NORIX_PDV.PARAMETROS SET EDOC_PORTA = :PORTA, EDOC_SENHA = :SENHA "
                                   "WHERE EDOC_HOST = '127.0.0.1'"),
                    {QString::number(peer->port()), senha});
    // The tills' SAT instance, on a port of its own.
    session.execute(QStringLiteral("UPDATE NORIX_PDV.PDV SET SAT_PORTA = :PORTA WHERE SAT_IP = '127.0.0.1'"),
                    {QString::number(peer->instanciaPDV().port())});
    session.commit();
    // The manager knows the notes the demo rows say it authorised or cancelled, and has a DANFE
    // for them and for every note it authorises.
    auto notas = session.prepare(QStringLiteral(
        "SELECT N.CHAVE_ACESSO, N.NUMERO_PROTOCOLO, N.SITUACAO, TO_CHAR(N.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'), "
        "       TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS'), N.NUMERO_DOCUMENTO, N.SERIE, "
        "       N.NUMERO_PROTOCOLO_CANCELAMENTO "
        "  FROM NORIX_NFE.NOTA_FISCAL N JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        " WHERE P.EDOC_HOST = '127.0.0.1' AND N.SITUACAO IN ('A', 'C') AND LENGTH(N.CHAVE_ACESSO) = 44"));
    notas->execute();
    while (notas->next()) {
        const bool cancelada = notas->value(2).toString() == QLatin1String("C");
        peer->setDocumento(notas->value(0).toString(),
                           {notas->value(1).toString(), notas->value(0).toString(),
                            cancelada ? QStringLiteral("135") : QStringLiteral("100"),
                            cancelada ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                      : QStringLiteral("Autorizado o uso da NF-e"),
                            cancelada ? QStringLiteral("CANCELADA") : QStringLiteral("AUTORIZADA"), QStringLiteral("0"),
                            QString(), notas->value(4).toString(), notas->value(3).toString(), notas->value(5).toString(),
                            notas->value(6).toString(), notas->value(7).toString()});
    }
    peer->setDanfeDasAutorizadas(true);
    return peer;
}

DemoInsurer::DemoInsurer() : peer_(std::make_unique<support::SeguradoraPeer>())
{
    qputenv("NORIX_AVERBACAO_URL", peer_->url().toString().toUtf8());
    qputenv("NORIX_AVERBACAO_CA", QFile::encodeName(support::SeguradoraPeer::arquivoCA()));
}

DemoInsurer::~DemoInsurer()
{
    qunsetenv("NORIX_AVERBACAO_URL");
    qunsetenv("NORIX_AVERBACAO_CA");
}

std::unique_ptr<DemoInsurer> startDemoInsurer()
{
    if (!core::InstallationSetting(QStringLiteral("NORIX_AVERBACAO_URL")).trimmed().isEmpty())
        return nullptr;
    return std::make_unique<DemoInsurer>();
}

DemoWebhooks::DemoWebhooks(server::Session& session)
    : peer_(std::make_unique<support::HttpPeer>(support::testTlsIdentity()))
{
    peer_->setHandler([](const support::PeerRequest&) {
        return support::PeerAnswer::text(R"({"status":"OK","message":"Documento recebido"})", 200, "application/json");
    });
    qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
    session.execute(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET URL = :URL "
                                   "WHERE NOME = 'QuorvaneWebhooks' AND URL LIKE 'https://127.0.0.1:%'"),
                    {peer_->url(QStringLiteral("/webhooks")).toString()});
    session.commit();
}

DemoWebhooks::~DemoWebhooks()
{
    qunsetenv("NORIX_INTEGRACAO_CA");
}

std::unique_ptr<DemoWebhooks> startDemoWebhooks(server::Session& session)
{
    if (!core::InstallationSetting(QStringLiteral("NORIX_INTEGRACAO_CA")).trimmed().isEmpty())
        return nullptr;
    return std::make_unique<DemoWebhooks>(session);
}

DemoCartao::DemoCartao(server::Session& session)
{
    const QString senha = senhaDaExecucao();
    peer_ = std::make_unique<support::CartaoPeer>(QStringLiteral("norix.demo"), senha);
    // What the customer paid through the demo order's link: validity counts from when it finished.
    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
    peer_->pagamento(QStringLiteral("ORD-4660"), QStringLiteral("PAID"), 130000,
                     ontem.addSecs(-600).toString(Qt::ISODate), ontem.toString(Qt::ISODate));
    session.execute(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET URL = :URL, USUARIO = 'norix.demo', SENHA = :SENHA, "
                                   "TOKEN = NULL, VALIDADE_TOKEN = NULL "
                                   "WHERE NOME = 'Checkout' AND URL LIKE 'https://127.0.0.1:%'"),
                    {peer_->url(), senha});
    session.commit();
    if (qEnvironmentVariableIsEmpty("NORIX_INTEGRACAO_CA")) {
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        confiaNoPeer_ = true;
    }
}

DemoCartao::~DemoCartao()
{
    if (confiaNoPeer_)
        qunsetenv("NORIX_INTEGRACAO_CA");
}

} // namespace host
