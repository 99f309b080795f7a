// The demo's monitoring window from the host (norix-host --monitoring): each demo company's load
// sent to the demo's local services through the window's Envia, the Trafegus trip then cancelled;
// states and ids read back after the window closed.
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "host/DemoDatabase.h"
#include "host/Monitoramento.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

#include <QTemporaryDir>

namespace {

class MonitoramentoHost : public gui::GuiTest {};

TEST_F(MonitoramentoHost, CadaEmpresaDoDemoEnviaSeuRomaneio)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    host::DemoMonitoramento servicos(*session);
    QString log;
    const auto abre = [&](int empresa, double romaneio, bool cancela) {
        user.onModal("TF_IntegracaoMonitoramentoViagens", [&](ui::TForm& f) {
            auto& j = static_cast<TF_IntegracaoMonitoramentoViagens&>(f);
            gui::click(*j.btn_Envia);
            if (cancela) {
                user.expectMessage("Atenção! Confirma o cancelamento?!").answer(ui::mrYes);
                gui::click(*j.btnCancela);
            }
            log += j.memoRetorno->PlainText();
            return ui::mrCancel;
        });
        opcoes.company = empresa;
        QString saida, erros;
        QTextStream out(&saida), err(&erros);
        EXPECT_EQ(host::runMonitoringWindow(db::embeddedConnection(*session), opcoes, romaneio, out, err), 0)
            << erros.toStdString();
    };
    abre(61, 9861, true);
    abre(62, 9862, false);
    abre(63, 9863, false);
    user.verify();
    EXPECT_EQ(support::rowsOf(*session, "SELECT SEQUENCIAL_ROMANEIO, NVL(STATUS_MONITORAMENTO, '-'), "
                                        "NVL2(ID_VIAGEM_TRAFEGUS, 1, 0), NVL2(ID_VIAGEM_MONITORAMENTO, 1, 0) "
                                        "FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO IN (9861, 9862, 9863) "
                                        "ORDER BY 1"),
              (QList<QVariantList>{{9861, "3", 1, 0}, {9862, "-", 0, 1}, {9863, "2", 0, 0}}))
        << log.toStdString();
    // Ravex: each delivery looked up at its customer's point before it went, then sent; both
    // deliveries and the three NF-e carry their ids.
    for (const char* linha : {"Localizando Entrega: 4822\nEntrega não encontrada\nEnviando Entrega\nEntrega do pedido: 4822\n",
                              "Localizando Entrega: 4821\nEntrega não encontrada\nEnviando Entrega\nEntrega do pedido: 4821\n"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << log.toStdString();
    EXPECT_EQ(support::rowsOf(*session, "SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 62 "
                                        "AND ID_INTEGRACAO_MONITORAMENTO IS NOT NULL")
                  .value(0)
                  .value(0),
              3);
    EXPECT_EQ(support::rowsOf(*session, "SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE SITUACAO <> 'Integração Concluida'")
                  .value(0)
                  .value(0),
              0);
}

} // namespace
