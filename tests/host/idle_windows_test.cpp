// The host's windows left open on the demo database, the user doing nothing: they hold no
// transaction and no read of the file, so another program (norix-sql beside the host, a second
// workstation) commits its write within its wait.
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/FretesCTRC.h"
#include "host/GerenciadorMDFe.h"
#include "host/NotasAvulsas.h"
#include "host/NotasFaturadas.h"
#include "host/PluginHost.h"
#include "host/TitulosPagar.h"
#include "host/TitulosReceber.h"
#include "platform/data/Connection.h"
#include "server/Session.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Opens seven host windows in turn over one shared connection and, while each is modal, writes to
// the same database file through a second session. The check runs inside the handler given to
// user.onModal, because the host's call returns only after the window has closed. The handler then
// cancels the window, and the next case starts on the same session, so a lock left behind by one
// window would also show up in the cases after it.
class IdleWindows : public gui::GuiTest {
protected:
    void TearDown() override
    {
        // The variable belongs to the whole process, so without this the short wait would carry
        // over to tests run afterwards.
        qunsetenv("NORIX_BUSY_TIMEOUT_MS");
        gui::GuiTest::TearDown();
    }
};

TEST_F(IdleWindows, AnOpenWindowLetsAnotherProgramCommitAWrite)
{
    // Set before either session is opened, so that a blocked commit gives up after two seconds
    // instead of holding up the run.
    qputenv("NORIX_BUSY_TIMEOUT_MS", "2000");
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath(QStringLiteral("demo.db"));
    auto session = host::openDemoDatabase(opcoes.database);   // joined to its master: a rollback journal
    const auto manager = host::startDemoManager(*session);   // the document manager the load's window asks
    const std::shared_ptr<db::Connection> connection = db::embeddedConnection(*session);
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    // The window field is the class name the modal handler waits for. The options come in as an
    // argument, not a capture, so the company set in the loop for the case reaches its window; the
    // freight bills need company 2.
    const struct {
        const char* what;
        const char* window;
        int company;
        std::function<int(const host::HostOptions&)> open;
    } cases[] = {
        {"the load manager (--loads 9601)", "TF_eDoc", 1,
         [&](const host::HostOptions& o) { return host::runLoadManager(connection, o, {9601}, out, err); }},
        {"payables", "TF_Titulo_Pagar", 1, [&](const host::HostOptions& o) { return host::runPayables(connection, o, out, err); }},
        {"receivables", "TF_Titulo_Receber_Novo", 1,
         [&](const host::HostOptions& o) { return host::runReceivables(connection, o, out, err); }},
        {"settlement", "TF_Recebimento_Titulo", 1,
         [&](const host::HostOptions& o) { return host::runSettlement(connection, o, out, err); }},
        {"freight bills", "TF_Fretes_CTRC", 2,
         [&](const host::HostOptions& o) { return host::runFreightBills(connection, o, out, err); }},
        {"stand-alone invoices", "TF_Nota_Avulsa", 1,
         [&](const host::HostOptions& o) { return host::runInvoiceList(connection, o, out, err); }},
        {"the invoices of a load", "TF_Nota_Faturada", 1,
         [&](const host::HostOptions& o) { return host::runLoadInvoiceList(connection, o, 9701, false, out, err); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opcoes.company = c.company;
        bool idle = false;
        user.onModal(QString::fromLatin1(c.window), [&](ui::TForm&) {
            idle = true;
            EXPECT_FALSE(session->inTransaction());
            auto other = server::Session::openFile(opcoes.database);
            // Setting the column to its own value still needs the write lock but leaves the demo
            // data as it was for the next case. With a rollback journal an unfinished read in the
            // window is enough to block this commit.
            EXPECT_NO_THROW({
                other->execute(QStringLiteral("UPDATE NORIX.CONFIG_NORIX SET ATIVA_LOG_AUDITORIA = ATIVA_LOG_AUDITORIA"));
                other->commit();
            });
            return ui::mrCancel;
        });
        EXPECT_EQ(c.open(opcoes), 0) << erros.toStdString();
        // Proves that the handler ran: a host call that returned 0 without showing its window
        // would otherwise pass with nothing checked.
        EXPECT_TRUE(idle);
        user.verify();
    }
}

} // namespace
