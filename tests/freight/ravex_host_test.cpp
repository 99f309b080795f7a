// The Ravex registers and routes of the demo from the host (norix-host --monitoring 9862
// --company 62): the demo's three orders and two vehicles sent through the window and its picker,
// the two routes the demo's peer planned imported as loads, the first route cancelled from its
// load's window; orders, ids, loads and log rows read back after the windows closed.
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "freight/monitoring/U_SelecaoRoteirizacao.h"
#include "host/DemoDatabase.h"
#include "host/Monitoramento.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

#include <QTemporaryDir>

namespace {

// Runs the whole Ravex path on the demo database through the host's own entry point, so the demo's
// data, its peer and the window are tested together. One test sends orders and vehicles, imports
// the routes, tries a cancellation that must be refused and then makes one that succeeds. Each
// step needs the rows left by the one before. Results are read from the same session after the
// windows have closed.
class RavexHost : public gui::GuiTest {};

TEST_F(RavexHost, PedidosVeiculosERotasDoDemo)
{
    // Declared first and so destroyed last: the session and the services using the database file
    // are gone before the directory is removed.
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    opcoes.company = 62;
    auto session = host::openDemoDatabase(opcoes.database);
    host::DemoMonitoramento servicos(*session);
    QString log;
    // The picker answered: every order ticked, the vehicle chosen by its plate.
    const auto escolhe = [&](const QString& placa) {
        // The plate is copied into the handler, which runs after escolhe has returned and its
        // reference parameter has ended.
        user.onModal("TF_SelecaoRoteirizacao", [placa](ui::TForm& f) {
            auto& s = static_cast<TF_SelecaoRoteirizacao&>(f);
            for (int i = 0; i < s.clbPedidos->Count(); ++i)
                s.clbPedidos->SetChecked(i, true);
            for (int i = 0; i < s.cbVeiculo->Items()->Count(); ++i)
                if (s.cbVeiculo->Items()->Strings(i).startsWith(placa))
                    s.cbVeiculo->PickFromList(i);
            gui::click(*s.btnConfirma);
            return ui::mrNone;
        });
    };
    // Opens the window for one load and runs the steps inside it. The handler is queued first,
    // because runMonitoringWindow does not return until the window closes. Its references stay
    // valid for that reason, and the memo is copied before the window goes away.
    const auto abre = [&](double romaneio, const std::function<void(TF_IntegracaoMonitoramentoViagens&)>& passos) {
        user.onModal("TF_IntegracaoMonitoramentoViagens", [&](ui::TForm& f) {
            auto& j = static_cast<TF_IntegracaoMonitoramentoViagens&>(f);
            passos(j);
            log += j.memoRetorno->PlainText();
            return ui::mrCancel;
        });
        QString saida, erros;
        QTextStream out(&saida), err(&erros);
        // Zero is the successful result; on any other the text written to the error stream is
        // shown.
        EXPECT_EQ(host::runMonitoringWindow(db::embeddedConnection(*session), opcoes, romaneio, out, err), 0)
            << erros.toStdString();
    };
    // One picker answer is queued before each of the four clicks. Orders and vehicles go first, so
    // they hold their Ravex ids when the routes arrive.
    abre(9862, [&](TF_IntegracaoMonitoramentoViagens& j) {
        escolhe("MON1A23");
        gui::click(*j.btnEnviaPedidos);
        escolhe("MON1A23");
        gui::click(*j.btnEnviaCarga);
        escolhe("RVX2B34");
        gui::click(*j.btnEnviaCarga);
        escolhe("RVX2B34");
        gui::click(*j.btnProcessaRetorno);
    });
    const auto linhas = [&](const char* sql) { return support::rowsOf(*session, sql); };
    // The demo's own load was made by no import: its "Cancelar Rotas" refuses, sends nothing (the
    // login included) and logs nothing; both imported routes stay planned.
    const int pedidosAntes = servicos.peer().http().requestCount();
    const QVariant logsAntes = linhas("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG").value(0).value(0);
    QString recusa;
    abre(9862, [&](TF_IntegracaoMonitoramentoViagens& j) {
        gui::click(*j.btnCancelaRota);
        recusa = j.memoRetorno->PlainText();
    });
    EXPECT_EQ(servicos.peer().http().requestCount(), pedidosAntes);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG").value(0).value(0), logsAntes);
    EXPECT_TRUE(recusa.contains("Atenção! O romaneio não veio de uma rota da Ravex: não há rota a cancelar")) << recusa.toStdString();
    EXPECT_TRUE(servicos.peer().rotasCanceladas().isEmpty());
    // The first route cancelled from its own load's window.
    const double primeira =
        linhas("SELECT SEQUENCIAL_ROMANEIO FROM NORIX_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = 'R-6201'").value(0).value(0).toDouble();
    abre(primeira, [&](TF_IntegracaoMonitoramentoViagens& j) { gui::click(*j.btnCancelaRota); });
    user.verify();
    EXPECT_EQ(servicos.peer().rotasCanceladas(), QStringList{"R-6201"});

    // NVL2 reduces each id to 1 or 0, which keeps the test independent of the peer's numbering.
    // The query runs after the cancellation and still finds orders 4871 and 4872 on the load of
    // R-6201.
    EXPECT_EQ(linhas("SELECT PE.SEQUENCIAL_PEDIDO, NVL2(PE.ID_INTEGRACAO_RAVEX, 1, 0), R.ID_INTEGRACAO_RAVEX, PE.ORDEM_CARREGAMENTO "
                     "FROM NORIX_VEN.PEDIDO PE LEFT JOIN NORIX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = PE.SEQUENCIAL_ROMANEIO "
                     "WHERE PE.SEQUENCIAL_PEDIDO BETWEEN 4871 AND 4873 ORDER BY 1"),
              (QList<QVariantList>{{4871, 1, "R-6201", 1}, {4872, 1, "R-6201", 2}, {4873, 1, "R-6202", 1}}))
        << log.toStdString();
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO BETWEEN 4871 AND 4873 "
                     "AND ID_INTEGRACAO_RAVEX IS NOT NULL").value(0).value(0), 6);
    EXPECT_EQ(linhas("SELECT CODIGO_CLIENTE, NVL2(ID_INTEGRACAO_RAVEX, 1, 0), NVL2(ID_CIDADE_RAVEX, 1, 0) FROM NORIX_FIN.CLIENTE "
                     "WHERE CODIGO_CLIENTE IN (9931, 9932) ORDER BY 1"),
              (QList<QVariantList>{{9931, 1, 1}, {9932, 1, 1}}));
    EXPECT_EQ(linhas("SELECT CODIGO_EQUIPAMENTO, NVL2(ID_INTEGRACAO_RAVEX, 1, 0) FROM NORIX_FRO.EQUIPAMENTO "
                     "WHERE CODIGO_EQUIPAMENTO IN (991, 992) ORDER BY 1"),
              (QList<QVariantList>{{991, 1}, {992, 1}}));
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX, CODIGO_VEICULO, KM_FINAL, CODIGO_EMPRESA, NVL2(ID_RETORNO_ROTEIRIZADOR, 1, 0) "
                     "FROM NORIX_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL ORDER BY SEQUENCIAL_ROMANEIO"),
              (QList<QVariantList>{{"R-6201", 991, 12.5, 62, 1}, {"R-6202", 992, 8.3, 62, 1}}));
    // The counts show what is sent once: three orders of two customers make two groups, states,
    // cities and points, and two vehicles share one type but look up the carrier twice. The three
    // obterItensRota rows match the three orders, not the two routes.
    EXPECT_EQ(linhas("SELECT R.NOME_RECURSO, COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG L JOIN NORIX_MAT.INTEGRACAO_RECURSO R "
                     "ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO WHERE R.ID_INTEGRACAO_API = 62 "
                     "AND L.SITUACAO = 'Integração Concluida' AND R.NOME_RECURSO <> 'Authenticate' GROUP BY R.NOME_RECURSO ORDER BY 1"),
              (QList<QVariantList>{{"cancelarPedido", 1}, {"cancelarRota", 1}, {"enviarGrupoReferencia", 2},
                                   {"enviarItensPedido", 6}, {"enviarPedido", 3}, {"enviarPontoReferencia", 2},
                                   {"enviarProdutos", 2}, {"enviarTipoVeiculo", 1}, {"enviarVeiculo", 2},
                                   {"localizarTransportadora", 2}, {"obterCidade", 2}, {"obterEstado", 2},
                                   {"obterItensRota", 3}, {"obterRotas", 1}}))
        << log.toStdString();
    // Covers all resources, the login included: no step of the run left a pending or failed row.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE SITUACAO <> 'Integração Concluida'").value(0).value(0), 0)
        << log.toStdString();
}

} // namespace
