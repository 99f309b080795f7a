#include "host/Bancos.h"

#include "host/LibraryWindow.h"
#include "payables/banks/U_Banco.h"
#include "platform/ui/Application.h"

namespace host {

int runBanks(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
             QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        // As the modality window does: the unit's global instance F_Banco, shown modally, then released.
        core::Owned<TF_Banco> lista(core::Create<TF_Banco>(ui::Application.operator->()));
        lista->ShowModal();
    });
}

} // namespace host
