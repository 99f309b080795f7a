/*
 * Shows the document printing window modally inside the library frame, so it is created only after
 * DBSync has received the connection; the global pointer is set before the window shows.
 */
#include "host/ModelosDocumento.h"

#include "edoc/models/U_ImprimeDocumento.h"
#include "host/LibraryWindow.h"
#include "platform/ui/Application.h"

namespace host {

int runDocumentModels(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                      QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        core::Owned<TF_ImprimeDocumento> janela(core::Create<TF_ImprimeDocumento>(ui::Application.operator->()));
        F_ImprimeDocumento = janela.get();
        janela->ShowModal();
    });
}

} // namespace host
