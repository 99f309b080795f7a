// The demo's service invoices from the host (norix-host --nfse): sent through the tab's button to
// the demo's manager, the company in Maringá with the standard layout and the one in Birigui with
// its own, the notes read back after the window closed.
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

class NFSeHost : public gui::GuiTest {};

TEST_F(NFSeHost, SendTheDemosServiceInvoices)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    auto manager = host::startDemoManager(*session);
    int dialogos = 0;
    user.onModal("TF_eDocSetaChaveNFSe", [&](ui::TForm&) {
        ++dialogos;
        return ui::mrCancel;
    });
    QString log;
    auto envia = [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_TRUE(e.btnEnvia->Enabled());
        gui::click(*e.btnEnvia);
        log += e.RichProgresso->Lines()->Text();
        gui::savePicture(e, QDir::temp().filePath(QStringLiteral("edoc_nfse_host_%1.png").arg(e.Q_NFSe->RecordCount())));
        return ui::mrCancel;
    };
    user.onModal("TF_eDoc", envia);
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runNFSeManager(db::embeddedConnection(*session), opcoes, {9801, 9802}, out, err), 0)
        << erros.toStdString();
    opcoes.company = 5;
    EXPECT_EQ(host::runNFSeManager(db::embeddedConnection(*session), opcoes, {9803}, out, err), 0)
        << erros.toStdString();
    user.verify();

    EXPECT_EQ(support::rowsOf(*session, "SELECT ID_NOTA_FISCAL, SITUACAO, NUMERO_PROTOCOLO, NVL2(ARQUIVO_TX2, 1, 0) "
                                        "FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9801, 9802, 9803) "
                                        "ORDER BY ID_NOTA_FISCAL"),
              (QList<QVariantList>{{9801, "A", "2026000000123", 1}, {9802, "A", "2026000000123", 1},
                                   {9803, "A", "2026000000123", 1}}))
        << log.toStdString();
    EXPECT_EQ(dialogos, 3);
    const QStringList arquivos = manager->arquivosRecebidos();
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_TRUE(arquivos[0].startsWith("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=MARINGÁ\r\n"));
    EXPECT_TRUE(arquivos[0].contains("ValorExtenso=três mil e duzentos reais e cinquenta centavos"));
    EXPECT_TRUE(arquivos[1].startsWith("formato=tx2\r\nnomecidade=BIRIGUI\r\n"));
    EXPECT_EQ(arquivos[1].count("INCLUIRFATURA"), 2);
}

} // namespace
