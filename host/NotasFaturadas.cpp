/*
 * Shows the invoices of one load modally inside the library frame, handing the form its load
 * through a context object.
 */
#include "host/NotasFaturadas.h"

#include "host/LibraryWindow.h"
#include "invoices/load/U_nota_faturada.h"
#include "platform/ui/Application.h"

namespace host {

int runLoadInvoiceList(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                       const QVariant& romaneio, bool bloqueiaAdicao, QTextStream& out, QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        // Declared before the guard, so it outlives the form, which is given its address and is
        // freed first.
        const TContextoRomaneioBanco contexto(romaneio, bloqueiaAdicao);
        ui::Application->CreateForm(F_Nota_Faturada);
        struct Libera {
            ~Libera() { core::FreeAndNil(F_Nota_Faturada); }
        } libera;
        F_Nota_Faturada->SetContexto(&contexto);
        F_Nota_Faturada->ShowModal();
    });
}

} // namespace host
