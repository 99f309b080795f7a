/*
 * Prints bank slips or trade bills for records named by the caller, running the printing window
 * inside runLibraryWindow. Both functions hand their ids over through the CLAUSULA_IN helpers,
 * titles under key 10 and invoices under key 8, and must fill the list before the window works on
 * it. Slips may also need a registration service, which is started in this process and announced
 * through environment variables for the length of the run. The exit code joins the frame's result
 * with the printing's own.
 */
#include "host/Boletos.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "host/LibraryWindow.h"
#include "host/PluginHost.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/ui/Application.h"
#include "tests/support/net/RegistroBoletoPeer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace host {

int runBoletos(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, const QList<double>& titulos,
               QTextStream& out, QTextStream& err)
{
    int resultado = 0;
    // The demo's registration service, unless the installation names its own.
    std::unique_ptr<support::RegistroBoletoPeer> servico;
    // Declared out here, like the service, because the certificate file must last until the run is
    // over; the directory is deleted with this object.
    QTemporaryDir autoridade;
    if (options.dataSource.isEmpty() && core::InstallationSetting(QStringLiteral("NORIX_BOLETO_REGISTRO_URL")).isEmpty()) {
        // Each 64-bit half is padded to 16 hex digits, so the token has 32 characters even when a
        // number is small: 31 gives "000000000000001f".
        const QString token = QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0')
                              + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
        const QString cnpj = QStringLiteral("12345678000195");
        servico = std::make_unique<support::RegistroBoletoPeer>(token, cnpj);
        QFile ca(autoridade.filePath(QStringLiteral("ca.pem")));
        if (ca.open(QIODevice::WriteOnly))
            for (const QSslCertificate& c : support::testCaCertificates())
                ca.write(c.toPem());
        ca.close();
        qputenv("NORIX_BOLETO_REGISTRO_URL", servico->url().toUtf8());
        qputenv("NORIX_BOLETO_REGISTRO_TOKEN", token.toUtf8());
        qputenv("NORIX_BOLETO_REGISTRO_CNPJ", cnpj.toUtf8());
        qputenv("NORIX_BOLETO_REGISTRO_CA", QFile::encodeName(ca.fileName()));
    }
    const int frame = runLibraryWindow(connection, options, out, err, [&] {
        // Cleared first, so that titles left under key 10 are not printed along with these.
        U_NORIX::LimpaClausulaIn(10);
        for (double t : titulos)
            U_NORIX::InsereClausulaIn(10, t);
        core::Owned<TF_eDocImpressaoBoleto> janela(core::Create<TF_eDocImpressaoBoleto>(ui::Application.operator->()));
        janela->Imprimir = 0;
        // An abort is caught inside the callback so that the listing below still runs and shows
        // what was stored before it.
        try {
            if (!janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("V"), 0, core::Date(), QString(), true, false, false))
                resultado = 1;
        } catch (const core::EAbort&) {
            out << "boletos: the run ended\n";
            resultado = 1;
        }
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Boletos"), QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO_BANCO, T.LINHA_DIGITAVEL_BOLETO, "
            "(SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO B WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) N "
            "FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10) "
            "ORDER BY 1")));
        q->Open();
        for (; !q->Eof(); q->Next())
            out << "title " << q->Fields(0)->AsString() << ": nosso número " << q->Fields(1)->AsString() << ", "
                << q->Fields(3)->AsString() << " stored, typed line " << q->Fields(2)->AsString() << "\n";
        if (!janela->ArquivoUnido().isEmpty())
            out << "merged: " << janela->ArquivoUnido() << "\n";
    });
    // Done just when this run set them: an installation's own settings stay, and a later call does
    // not take the stopped service's address for a configured one.
    if (servico)
        for (const char* s : {"NORIX_BOLETO_REGISTRO_URL", "NORIX_BOLETO_REGISTRO_TOKEN", "NORIX_BOLETO_REGISTRO_CNPJ",
                              "NORIX_BOLETO_REGISTRO_CA"})
            qunsetenv(s);
    return frame != 0 ? frame : resultado;
}

int runDuplicatas(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, const QList<double>& notas,
                  QTextStream& out, QTextStream& err)
{
    // Starts as false, so a run that ends before printing is not reported as a success.
    bool mostrou = false;
    const int frame = runLibraryWindow(connection, options, out, err, [&] {
        U_NORIX::LimpaClausulaIn(8);
        for (double n : notas)
            U_NORIX::InsereClausulaIn(8, n);
        core::Owned<TF_eDocImpressaoBoleto> janela(core::Create<TF_eDocImpressaoBoleto>(ui::Application.operator->()));
        mostrou = janela->ImprimeDuplicatas();
        if (!mostrou)
            out << "duplicatas: the invoices have no receivable titles\n";
    });
    // A frame failure wins: 2 stays 2. With frame 0, the result is 0 if bills were shown and 1 if
    // there were none.
    return frame != 0 ? frame : mostrou ? 0 : 1;
}

} // namespace host
