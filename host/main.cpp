// norix-host: loads devplug or matplug as the ERP host does and opens its module window.
#include "host/AssistenteDevolucao.h"
#include "host/Bancos.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/ModelosDocumento.h"
#include "host/Monitoramento.h"
#include "host/NotasAvulsas.h"
#include "host/FretesCTRC.h"
#include "host/NotasFaturadas.h"
#include "host/PontoDeVenda.h"
#include "host/Rastreabilidade.h"
#include "host/TitulosPagar.h"
#include "host/TitulosReceber.h"
#include "host/Boletos.h"
#include "tests/support/net/ManagerPeer.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "server/Session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <exception>
#include <vector>

// Parses the command line, opens the database and runs one mode: the first option found set in the
// chain of tests below, or the plug-in when none is. The mode's return value becomes the exit
// code. The order of the tests decides when two modes are given: --payables with --pos opens the
// payables, which are tested earlier.
int main(int argc, char** argv)
{
    // Without a display the window is drawn offscreen and saved as a picture instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes "-plugin" for itself: it must not see ours.
    const QStringList arguments = [&] {
        // Taken from argv itself, so the parser still receives the plug-in option that the
        // filtered copy for Qt leaves out.
        QStringList all;
        for (int i = 0; i < argc; ++i)
            all << QString::fromLocal8Bit(argv[i]);
        return all;
    }();
    // Holds pointers into argv, not copies of the strings; argv lasts as long as the process, so
    // they stay valid.
    std::vector<char*> qtArguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // A separate value is skipped along with its option: "norix-host --plugin matplug --db
        // x.db" leaves "norix-host --db x.db" for Qt. When the option is the last argument, the
        // extra step just ends the loop.
        if (a == "--plugin" || a == "-plugin")
            ++i;
        else if (!a.startsWith("--plugin=") && !a.startsWith("-plugin="))
            qtArguments.push_back(argv[i]);
    }
    // Counted before the closing null pointer is added, since argc does not include it.
    int qtArgc = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    // QApplication keeps using qtArgc and the array and may take out options it recognises, so
    // both have to outlive it; being declared earlier, they are destroyed later. It must exist
    // before the platform name is asked for and before any window is made.
    QApplication app(qtArgc, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("norix-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads a plug-in and opens its module window."));
    parser.addHelpOption();
    const QCommandLineOption plugin(QStringLiteral("plugin"), QStringLiteral("devplug or matplug."),
                                    QStringLiteral("name"), QStringLiteral("devplug"));
    const QCommandLineOption database(QStringLiteral("db"),
                                      QStringLiteral("Database file; created with the demo rows when missing."),
                                      QStringLiteral("file"), host::defaultDemoDatabase());
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("The session's company."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption modal(QStringLiteral("modal"), QStringLiteral("Open the module window modally (default)."));
    const QCommandLineOption noModal(QStringLiteral("no-modal"), QStringLiteral("Open the module window without waiting."));
    // Empty unless given; on the offscreen platform a default path is then filled in further down.
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a PNG of the module window as it first shows."),
                                        QStringLiteral("path"));
    const QCommandLineOption assistant(QStringLiteral("goods-return"),
                                       QStringLiteral("Run the customer goods-return assistant on a sold order instead of a plug-in."),
                                       QStringLiteral("order"));
    // Read only together with --goods-return; the other modes ignore it.
    const QCommandLineOption returnKind(QStringLiteral("return-kind"),
                                        QStringLiteral("Kind of the goods return, 0 to 8 (default 0, a return)."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption mdfe(QStringLiteral("mdfe"),
                                  QStringLiteral("Open the document manager on these cargo manifests (MDF-e ids, comma-separated; "
                                                 "the demo's are 801,802,803) instead of a plug-in."),
                                  QStringLiteral("ids"));
    const QCommandLineOption loads(QStringLiteral("loads"),
                                   QStringLiteral("Open the document manager on these loads (romaneio numbers, "
                                                  "comma-separated; the demo's are 9601, 9602, 9603, 9604 of a card-paid order, and "
                                                  "9871 of --company 68 whose trip \"Monitoramento\" sends) "
                                                  "instead of a plug-in."),
                                   QStringLiteral("ids"));
    const QCommandLineOption nfse(QStringLiteral("nfse"),
                                  QStringLiteral("Open the document manager on these service invoices (NFS-e note ids, "
                                                 "comma-separated; the demo's are 9801,9802, and 9803 of --company 5) "
                                                 "instead of a plug-in."),
                                  QStringLiteral("ids"));
    const QCommandLineOption layouts(QStringLiteral("invoice-layouts"),
                                     QStringLiteral("Open the invoice layout list (pre-printed forms of companies without "
                                                    "NF-e) with its designer instead of a plug-in."));
    const QCommandLineOption modelos(QStringLiteral("document-models"),
                                     QStringLiteral("Open the printing by document model (the demo's models are 2 and 3) "
                                                    "instead of a plug-in."));
    const QCommandLineOption payables(QStringLiteral("payables"),
                                      QStringLiteral("Open the payable titles list instead of a plug-in."));
    const QCommandLineOption receivables(QStringLiteral("receivables"),
                                         QStringLiteral("Open the receivable titles list instead of a plug-in."));
    const QCommandLineOption instrucoes(QStringLiteral("collection-instructions"),
                                        QStringLiteral("Open the collection instruction window (one instruction to many open "
                                                       "receivable titles) instead of a plug-in."));
    const QCommandLineOption settlement(QStringLiteral("settlement"),
                                        QStringLiteral("Open the settlement of receivable titles instead of a plug-in."));
    const QCommandLineOption banks(QStringLiteral("banks"),
                                   QStringLiteral("Open the bank list (banks, cheque positions, barcode types) instead of a plug-in."));
    const QCommandLineOption notasAvulsas(QStringLiteral("invoices"),
                                          QStringLiteral("Open the stand-alone outgoing invoice list instead of a plug-in."));
    const QCommandLineOption boletos(QStringLiteral("boletos"),
                                     QStringLiteral("Run the boletos of these receivable titles (comma-separated; the demo's are "
                                                    "8601,8602,8603) as the receivables screens do, instead of a plug-in."),
                                     QStringLiteral("titles"));
    const QCommandLineOption duplicatas(QStringLiteral("duplicatas"),
                                        QStringLiteral("Preview the duplicatas of these outgoing invoices (comma-separated; the "
                                                       "demo's is 7101) as the document manager prints them, instead of a plug-in."),
                                        QStringLiteral("invoices"));
    const QCommandLineOption pos(QStringLiteral("pos"),
                                 QStringLiteral("Open the coupon screen of this point of sale of --company (the demo's is 1), "
                                                "which sends its coupons as NFC-e, NF-e or CF-e SAT through the document manager, "
                                                "instead of a plug-in."),
                                 QStringLiteral("pdv"));
    // Takes a single load, unlike --loads, which takes a list.
    const QCommandLineOption notasFaturadas(QStringLiteral("load-invoices"),
                                            QStringLiteral("Open the invoices of this load (romaneio number; the demo's are 9701 of "
                                                           "a meat packer, 9702 of an agricultural store and 9703 of another "
                                                           "company) as the load invoicing window would, instead of a plug-in."),
                                            QStringLiteral("load"));
    const QCommandLineOption monitoramento(QStringLiteral("monitoring"),
                                           QStringLiteral("Open the trip-monitoring window on this load of --company "
                                                          "(the demo's are 9861 of company 61 at Trafegus, 9862 of 62 at "
                                                          "Ravex and 9863 of 63 at Pathfind), the services played by a "
                                                          "local peer, instead of a plug-in."),
                                           QStringLiteral("load"));
    const QCommandLineOption bloqueiaAdicao(QStringLiteral("block-add"),
                                            QStringLiteral("With --load-invoices: meat packers may not add invoices."));
    const QCommandLineOption fretes(QStringLiteral("freight-bills"),
                                    QStringLiteral("Open the road freight bills (CTRC) of --company for today, as the load "
                                                   "invoice list would, instead of a plug-in."));
    const QCommandLineOption manifestos(QStringLiteral("cargo-manifests"),
                                        QStringLiteral("Open the cargo manifests of --company, instead of a plug-in."));
    // Options have to be registered before process runs, because it ends the program on one it
    // does not know. A new option must be added to one of these two lists.
    parser.addOptions({fretes, manifestos});
    parser.addOptions({plugin, database, language, company, modal, noModal, screenshot, assistant, returnKind, mdfe,
                       loads, nfse, layouts, payables, receivables, instrucoes, settlement, banks, notasAvulsas, boletos,
                       duplicatas, pos, notasFaturadas, bloqueiaAdicao, monitoramento, modelos});
    // On --help or a command line it cannot parse, this prints its text and exits the process, so
    // in those cases no database is opened or created.
    parser.process(arguments);

    // Both streams are declared outside the try block so that the handler can still write to them;
    // they are flushed when destroyed on the way out of main.
    QTextStream out(stdout);
    QTextStream err(stderr);
    host::HostOptions options;
    options.plugin = parser.value(plugin);
    // Made absolute because default pictures and the demo's companion files are placed in this
    // file's directory. A relative name is resolved against the current directory.
    options.database = QFileInfo(parser.value(database)).absoluteFilePath();
    // toInt yields 0 for text that is not a number, so "--language abc" reaches the modes as 0;
    // the company below behaves the same.
    options.language = parser.value(language).toInt();
    options.company = parser.value(company).toInt();
    // Only --no-modal is consulted, so it wins when both options are given.
    options.modal = !parser.isSet(noModal);
    options.screenshot = parser.value(screenshot);
    // The offscreen platform gets a picture even when none was asked for: database /tmp/demo.db
    // with devplug gives /tmp/devplug.png. The modes below recognise this default by building the
    // same expression again, so a change here has to be made in their tests too.
    if (options.screenshot.isEmpty() && QGuiApplication::platformName() == QLatin1String("offscreen"))
        options.screenshot = QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png"));

    try {
        // The embedded engine's demo database, or the company's server with its own rows.
        std::unique_ptr<server::Session> session;
        // In demo mode it works on the session by reference, so it is declared after the session
        // and released before it.
        std::shared_ptr<db::Connection> connection;
        std::unique_ptr<host::DemoRolePassword> papel;   // after the session: it goes first
        if (host::serverChosen()) {
            connection = host::openCompanyServer(options);
        } else {
            session = host::openDemoDatabase(options.database);
            papel = host::lendDemoRolePassword(*session);
            connection = db::embeddedConnection(*session);
        }
        if (parser.isSet(assistant)) {
            // Only the default picture name is replaced: with /tmp/demo.db, /tmp/devplug.png
            // becomes /tmp/goods-return.png, while a path such as /tmp/x.png given by the user
            // differs and is kept. An empty path, as on a display, differs too and stays empty.
            // Apart from --boletos, the modes below repeat this test with a name of their own.
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("goods-return.png"));
            // The order number and the kind travel together as one argument; without --return-kind
            // the parser's default makes the kind 0.
            return host::runGoodsReturnAssistant(connection, options,
                                                 {parser.value(assistant).toDouble(), parser.value(returnKind).toInt()},
                                                 out, err);
        }
        // runPayables, like the three receivables modes that follow, passes the options on to
        // runLibraryWindow, so the picture path has to be settled before the call.
        if (parser.isSet(payables)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("payables.png"));
            return host::runPayables(connection, options, out, err);
        }
        if (parser.isSet(receivables)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("receivables.png"));
            return host::runReceivables(connection, options, out, err);
        }
        // The picture is named instructions.png, shorter than the option itself.
        if (parser.isSet(instrucoes)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("instructions.png"));
            return host::runCollectionInstructions(connection, options, out, err);
        }
        if (parser.isSet(settlement)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("settlement.png"));
            return host::runSettlement(connection, options, out, err);
        }
        if (parser.isSet(banks)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("banks.png"));
            return host::runBanks(connection, options, out, err);
        }
        if (parser.isSet(duplicatas)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("duplicatas.png"));
            QList<double> notas;
            // "7101, 7102" gives 7101 and 7102: trimmed removes the blank, and SkipEmptyParts
            // drops the empty piece left by a trailing comma. A piece that is not a number becomes
            // 0.
            for (const QString& n : parser.value(duplicatas).split(u',', Qt::SkipEmptyParts))
                notas << n.trimmed().toDouble();
            return host::runDuplicatas(connection, options, notas, out, err);
        }
        if (parser.isSet(boletos)) {
            // A run shows no window of its own: a picture only when one is asked for.
            options.screenshot = parser.value(screenshot);
            // Titles are kept as doubles, like the invoices above, while the manifests, loads and
            // service invoices further down are lists of int.
            QList<double> titulos;
            for (const QString& t : parser.value(boletos).split(u',', Qt::SkipEmptyParts))
                titulos << t.trimmed().toDouble();
            return host::runBoletos(connection, options, titulos, out, err);
        }
        // The demo's local stand-in for the document manager; the company's server names its own. A
        // write-protected demo database is shown as it is: the stand-in's settings cannot be written.
        const bool readOnly = session && session->readOnly();
        // Null on the company's server, which has no session, and on a write-protected demo. None
        // of the objects from here to rastreio is used again by name: they only have to be alive
        // while the mode runs. They are destroyed in reverse order after it returns, before the
        // connection and the session.
        const auto manager = session && !readOnly ? host::startDemoManager(*session) : nullptr;
        // Takes no session, yet follows the same condition, so it runs only beside a demo database
        // that can be written.
        const auto seguradora = session && !readOnly ? host::startDemoInsurer() : nullptr;
        const auto webhooks = session && !readOnly ? host::startDemoWebhooks(*session) : nullptr;
        const auto tabelaNFSe = session && !readOnly ? host::startDemoEdocNFSe(*session, options.database) : nullptr;
        const auto cartao = session && !readOnly ? std::make_unique<host::DemoCartao>(*session) : nullptr;
        // The traceability settings are environment variables of the whole process, set by this
        // constructor and unset by the destructor, so the object must outlast the mode. The
        // constructor also updates and commits a row, which a read-only database would not take.
        const auto rastreio = session && !readOnly ? std::make_unique<host::DemoRastreabilidade>(*session, options.database)
                                                   : nullptr;
        // readOnly is false without a session, so the company's server never gets this message.
        // The run goes on and the chosen window still opens.
        if (readOnly)
            out << "read-only database: nothing can be saved, and the document manager does not answer\n";
        if (parser.isSet(monitoramento)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("monitoring.png"));
            const auto servicos = session && !readOnly ? std::make_unique<host::DemoMonitoramento>(*session) : nullptr;
            return host::runMonitoringWindow(connection, options, parser.value(monitoramento).toDouble(), out, err);
        }
        if (parser.isSet(mdfe)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("mdfe.png"));
            QList<int> ids;
            // toInt takes whole numbers only: "801, 802" gives two ids, and a piece such as "80a"
            // arrives as 0.
            for (const QString& id : parser.value(mdfe).split(u',', Qt::SkipEmptyParts))
                ids << id.trimmed().toInt();
            return host::runMDFeManager(connection, options, ids, out, err);
        }
        if (parser.isSet(loads)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("loads.png"));
            QList<int> ids;
            // The typed order is kept, and a load given twice stays in the list twice.
            for (const QString& id : parser.value(loads).split(u',', Qt::SkipEmptyParts))
                ids << id.trimmed().toInt();
            // The manager hands its loads to the trip-monitoring services after a send.
            const auto servicos = session && !readOnly ? std::make_unique<host::DemoMonitoramento>(*session) : nullptr;
            return host::runLoadManager(connection, options, ids, out, err);
        }
        if (parser.isSet(nfse)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("nfse.png"));
            // A value made only of commas gives an empty list, which is still passed on.
            QList<int> ids;
            for (const QString& id : parser.value(nfse).split(u',', Qt::SkipEmptyParts))
                ids << id.trimmed().toInt();
            return host::runNFSeManager(connection, options, ids, out, err);
        }
        if (parser.isSet(pos)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("pos.png"));
            // The point of sale is parsed as a double, the type the coupon screen takes for it;
            // the company travels in the options.
            return host::runPontoDeVenda(connection, options, parser.value(pos).toDouble(), out, err);
        }
        // Takes no value: being set is enough, and the run gets nothing but the connection, the
        // options and the streams.
        if (parser.isSet(layouts)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("invoice-layouts.png"));
            return host::runInvoiceLayouts(connection, options, out, err);
        }
        if (parser.isSet(modelos)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("document-models.png"));
            return host::runDocumentModels(connection, options, out, err);
        }
        if (parser.isSet(notasFaturadas)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("load-invoices.png"));
            // --block-add is read only here, so without --load-invoices it has no effect. The load
            // number is a double in this call but an int in the list for --loads.
            return host::runLoadInvoiceList(connection, options, parser.value(notasFaturadas).toDouble(),
                                            parser.isSet(bloqueiaAdicao), out, err);
        }
        // Tested before --freight-bills, so the manifests open when both are given.
        if (parser.isSet(manifestos)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("cargo-manifests.png"));
            return host::runCargoManifests(connection, options, out, err);
        }
        if (parser.isSet(fretes)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("freight-bills.png"));
            // Has no value of its own on the command line; the company arrives through
            // options.company.
            return host::runFreightBills(connection, options, out, err);
        }
        if (parser.isSet(notasAvulsas)) {
            if (options.screenshot == QFileInfo(options.database).absoluteDir().filePath(options.plugin + QStringLiteral(".png")))
                options.screenshot = QFileInfo(options.database).absoluteDir().filePath(QStringLiteral("invoices.png"));
            return host::runInvoiceList(connection, options, out, err);
        }
        // Reached when no mode option is set. The plug-in gets the connection by reference instead
        // of a shared pointer, so main's own pointer keeps it alive through the call. Offscreen,
        // the picture keeps its default name, devplug.png or matplug.png.
        return host::runPlugin(*connection, options, out, err);
    } catch (const std::exception& e) {
        err << "norix-host: " << QString::fromUtf8(e.what()) << "\n";
        // A database that fails to open and a window that throws end with the same code; the text
        // on err tells them apart.
        return 1;
    }
}
