/*
 * Shows the invoice list modally inside the library frame; the guard frees the global form on a
 * normal return and on an exception alike, before LibExit runs.
 */
#include "host/NotasAvulsas.h"

#include "host/LibraryWindow.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "platform/ui/Application.h"

namespace host {

int runInvoiceList(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                   QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        ui::Application->CreateForm(F_Nota_Avulsa);
        struct Libera {
            ~Libera() { core::FreeAndNil(F_Nota_Avulsa); }
        } libera;
        F_Nota_Avulsa->ShowModal();
    });
}

} // namespace host
