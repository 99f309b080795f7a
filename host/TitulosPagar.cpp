/*
 * Opens the payable titles list by giving runLibraryWindow a callback that creates the form, shows
 * it modally and holds it until it closes.
 */
#include "host/TitulosPagar.h"

#include "host/LibraryWindow.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/ui/Application.h"

namespace host {

int runPayables(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        core::Owned<TF_Titulo_Pagar> lista(core::Create<TF_Titulo_Pagar>(ui::Application.operator->()));
        lista->ShowModal();
    });
}

} // namespace host
