/*
 * Opens the freight bills or the cargo manifests as a modal window inside runLibraryWindow, whose
 * result becomes the exit code.
 */
#include "host/FretesCTRC.h"

#include "freight/U_Fretes_CTRC.h"
#include "freight/U_ManifestoCarga.h"
#include "host/LibraryWindow.h"
#include "platform/ui/Application.h"

namespace host {

int runFreightBills(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                    QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        // Created without an owner, the form belongs to this local alone and is released when the
        // callback ends, after ShowModal has returned.
        core::Owned<TF_Fretes_CTRC> lista(core::Create<TF_Fretes_CTRC>(nullptr));
        lista->ShowModal();
    });
}

int runCargoManifests(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                      QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        core::Owned<TF_ManifestoCarga> lista(core::Create<TF_ManifestoCarga>(nullptr));
        lista->ShowModal();
    });
}

} // namespace host
