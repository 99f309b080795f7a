// The document manager's answers at the edges of the transport: one in Latin-1 read as written,
// one too long or still pouring in when the time is up ending in the manager's transport error.
#include "edoc/manager/ManagerAPI.h"
#include "tests/support/net/HttpPeer.h"

#include <gtest/gtest.h>

namespace {

TEST(ManagerLimites, LatinAnswersReadAndEndlessOnesEndInATransportError)
{
    support::HttpPeer peer;
    peer.answer("/ManagerAPIWeb/nfe/status",
                support::PeerAnswer::text("AMBIENTE=Homologa\xe7\xe3o|Autoriza\xe7\xe3o", 200, "text/plain; charset=ISO-8859-1"));
    peer.answer("/ManagerAPIWeb/nfe/consulta", support::PeerAnswer::stream(qint64(4) * 1024 * 1024 * 1024));
    edoc::TManagerAPI api;
    api.configura({"127.0.0.1", QString::number(peer.port()), "g", "u", "s", "|", "1"});
    EXPECT_EQ(api.get("/ManagerAPIWeb/nfe/status"), QStringLiteral("AMBIENTE=Homologação|Autorização"));

    const QString consulta = QStringLiteral("http://127.0.0.1:%1/ManagerAPIWeb/nfe/consulta").arg(peer.port());
    const auto erro = [&] {
        try {
            api.get("/ManagerAPIWeb/nfe/consulta", {{"limite", "1"}});
        } catch (const edoc::EManagerTransporte& e) {
            return e.message();
        }
        return QStringLiteral("<nenhum erro de transporte>");
    };
    api.http().setMaxAnswerBytes(64 * 1024);
    EXPECT_EQ(erro(), QStringLiteral("Resposta de %1 maior que o limite de 65536 bytes.").arg(consulta));
    api.http().setMaxAnswerBytes(qint64(16) * 1024 * 1024 * 1024);
    api.http().setTimeoutMs(250);
    EXPECT_EQ(erro(), QStringLiteral("Tempo esgotado (250 ms) aguardando resposta de %1.").arg(consulta));
}

} // namespace
