#include "host/FretesCTRC.h"

#include "freight/U_Fretes_CTRC.h"
#include "host/LibraryWindow.h"
#include "platform/ui/Application.h"

namespace host {

int runFreightBills(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                    QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        core::Owned<TF_Fretes_CTRC> lista(core::Create<TF_Fretes_CTRC>(nullptr));
        lista->ShowModal();
    });
}

} // namespace host
