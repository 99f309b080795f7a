// The integration log writer's resource row: after each logged call it shows that call's second
// and, when asked, its last message, whatever the row held before and whoever wrote it.
#include "edoc/api/IntegracaoLog.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

TEST(IntegracaoLog, TheResourceRowShowsTheLastCallWhateverItHeldBefore)
{
    auto session = support::freshDatabase();
    auto database = support::attachDataBase(*session);
    session->execute("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'Api', 'https://x/')");
    session->execute("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) "
                     "VALUES (7, 1, 'enviar')");
    session->commit();
    core::setClockForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 0, 0, 400)));
    const auto relogio = qScopeGuard([] { core::setClockForTesting(QDateTime()); });
    const QString agora = QStringLiteral("09/03/2026 10:00:00");
    const QString ok = QStringLiteral("Integração OK"), pendente = QStringLiteral("Integração com pendências");

    struct Caso {
        const char* nome;
        QVariant ponteiroAntes, mensagemAntes;
        bool move, ultima;
        int status;
        QString ponteiro, mensagem;
    };
    const QString outro = QStringLiteral("09/03/2026 09:59:59");
    const Caso casos[] = {
        {"empty row", QVariant(), QVariant(), true, true, 200, agora, ok},
        // The same second already shown; only the message is new.
        {"message only", agora, pendente, true, true, 200, agora, ok},
        // Another session wrote its own time within this writer's second.
        {"pointer of another session", outro, ok, true, true, 200, agora, ok},
        {"neither changes", agora, ok, true, true, 200, agora, ok},
        {"pointer kept", outro, ok, false, true, 500, outro, pendente},
        {"message kept", outro, pendente, true, false, 200, agora, pendente},
    };
    // One writer for every case: it keeps the second it last wrote between rows.
    integracao::GravadorLog gravador(*database);
    int linhas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        session->execute("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :1, ULTIMA_MENSAGEM = :2 "
                         "WHERE ID_INTEGRACAO_RECURSO = 7",
                         {c.ponteiroAntes, c.mensagemAntes});
        session->commit();
        integracao::LinhaLog linha;
        linha.idRecurso = 7;
        linha.identificador = QStringLiteral("Envio");
        linha.situacao = integracao::situacaoPorStatus(c.status);
        linha.quando = core::Now();
        linha.movePonteiro = c.move;
        linha.gravaUltimaMensagem = c.ultima;
        gravador.Grava(linha);
        const auto recurso = support::rowsOf(*session, "SELECT PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM FROM NORIX_MAT.INTEGRACAO_RECURSO "
                                                       "WHERE ID_INTEGRACAO_RECURSO = 7");
        ASSERT_EQ(recurso.size(), 1);
        EXPECT_EQ(recurso[0][0].toString(), c.ponteiro);
        EXPECT_EQ(recurso[0][1].toString(), c.mensagem);
        EXPECT_EQ(support::rowsOf(*session, "SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG")[0][0].toInt(), ++linhas);
    }
}

} // namespace
