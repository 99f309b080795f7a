// The demo's traced load from the host (norix-host --loads 9870): its typed NF-e sent from the
// manager and authorised at the demo's manager, then the load's traceability gathered, stored and
// handed to the stand-in of the outside library; rows, what the library received and the log read
// back after the window closed.
#include "edoc/U_eDoc.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/PluginHost.h"
#include "host/Rastreabilidade.h"
#include "platform/data/Connection.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SafeTraceHost : public gui::GuiTest {};

TEST_F(SafeTraceHost, GerenciadorEnviaANFeEARastreabilidadeDaCarga)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    // As the host lends it: the second connection logs in with the run's role password.
    const auto papel = host::lendDemoRolePassword(*session);
    auto manager = host::startDemoManager(*session);
    host::DemoRastreabilidade rastreio(*session, opcoes.database);
    QString log;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath("safetrace_host_envio.png"));
        return ui::mrCancel;
    });
    user.onModal("TF_Preview", [&](ui::TForm&) { return ui::mrCancel; });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runLoadManager(db::embeddedConnection(*session), opcoes, {9870}, out, err), 0) << erros.toStdString();
    EXPECT_EQ(support::rowsOf(*session, "SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9870"),
              (QList<QVariantList>{{"A"}}))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Iniciando o envio do XML da Safe Trace... Romaneio: 9870\nEnvio do XML Concluído!"))
        << log.toStdString();
    EXPECT_EQ(support::rowsOf(*session, "SELECT SEQUENCIAL_ROMANEIO, SITUACAO, NVL2(DATA_ENVIO, 1, 0) FROM NORIX_VEN.SAFETRACE"),
              (QList<QVariantList>{{9870, "E", 1}}));
    EXPECT_EQ(support::rowsOf(*session, "SELECT SEQUENCIAL_PEDIDO, SITUACAO FROM NORIX_VEN.SAFETRACE_PEDIDO"),
              (QList<QVariantList>{{"4870", "E"}}));
    QFile xml(QDir(rastreio.pastaBiblioteca()).filePath("chamada-1-xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray enviado = xml.readAll();
    // Three boxes, and the carcasses of the three branches: boned here (98781), boned again from
    // a batch of 98781 (so named by it), and received from the plant of origin through its link.
    EXPECT_EQ(enviado.count("<caixa>"), 3);
    EXPECT_EQ(enviado.count("<entrada>"), 3);
    EXPECT_EQ(enviado.count("<numeroPedido>98781</numeroPedido>"), 2);
    EXPECT_TRUE(enviado.contains("<numeroPedido>98783</numeroPedido>"));
    EXPECT_TRUE(enviado.contains("<razaosocialFrigorifico>Frigor\xed" "fico Vale do Iva\xed" " S.A.</razaosocialFrigorifico>"));
    EXPECT_EQ(support::rowsOf(*session, "SELECT COUNT(*) FROM NORIX.NOTIFICACAO WHERE TABELA = 'NORIX_VEN.SAFETRACE'"),
              (QList<QVariantList>{{0}}));
}

} // namespace
