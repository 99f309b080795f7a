// The demo's load from the host (norix-host --loads 9601): its trip's CT-e in typing sent from the
// trip tab and authorised at the demo's manager, or their billing undone, read back after the
// window closed.
#include "edoc/U_eDoc.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class CTeHost : public gui::GuiTest {};

TEST_F(CTeHost, TheDemosTripSendsItsTypedCTe)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    QString log;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        e.PageControl1->ClickTab(e.TabSheetViagem);
        EXPECT_EQ(e.lblSefaz->Caption(), "107 Serviço em Operação");   // the trip's status, read on the switch
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath("edoc_cte_host_envio.png"));
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runLoadManager(db::embeddedConnection(*session), opcoes, {9601}, out, err), 0) << erros.toStdString();
    user.verify();
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_CTE, SITUACAO, NUMERO_PROTOCOLO, NVL2(ARQUIVO_CTE, 1, 0), "
                                        "NVL2(ARQUIVO_TX2, 1, 0) FROM NORIX_FIS.CTE ORDER BY ID_CTE"),
              (QList<QVariantList>{{961, "A", "351260000044444", 1, 1},
                                   {962, "A", "351260000044444", 1, 1},
                                   {963, "A", "351260000012031", 0, 0}}))
        << log.toStdString();
    const QStringList arquivos = manager->arquivosRecebidos();
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos[0].contains("id_3=CTe41261212345678000195570010000012011000012010"));
    EXPECT_TRUE(arquivos[0].contains("id_3=CTe41261212345678000195570010000012021000012026"));
    EXPECT_TRUE(arquivos[0].contains("emaildestinatario=fiscal@santarita.com.br"));
}

// From the host, on the demo's load: its trip's typed CT-e undone through the load, which frees
// the trip order they held.
TEST_F(CTeHost, TheDemosLoadUndoesItsTypedCTe)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    support::rowsOf(*session, "INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) "
                              "VALUES (99, 'NORIX_DEMO', 1)");
    // The authorised one billed on another order: only the typed two hold order 961.
    support::rowsOf(*session, "INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, "
                              "SEQUENCIAL_NOTA_SAIDA) VALUES (962, 96, 7002)");
    support::rowsOf(*session, "UPDATE NORIX_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 962 WHERE ID_CTE = 963");
    session->commit();
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        e.PageControl1->ClickTab(e.TabSheetViagem);
        user.expectMessage("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?").answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*e.btnDesfazerFaturamentoCTe);
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runLoadManager(db::embeddedConnection(*session), opcoes, {9601}, out, err), 0) << erros.toStdString();
    user.verify();
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_CTE, SITUACAO FROM NORIX_FIS.CTE ORDER BY ID_CTE"),
              (QList<QVariantList>{{963, "A"}}));
    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_CTE_VIAGEM_PEDIDO FROM NORIX_FIS.CTE_VIAGEM_PEDIDO ORDER BY 1"),
              (QList<QVariantList>{{962}}));
}

} // namespace
