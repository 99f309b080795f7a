#include "host/GerenciadorMDFe.h"

#include "edoc/U_eDoc.h"
#include "globals/U_NORIX.h"
#include "host/BibliotecaNoProcesso.h"
#include "platform/ui/Application.h"

namespace host {

int runMDFeManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& manifestos, QTextStream& out, QTextStream& err)
{
    if (manifestos.isEmpty()) {
        err << "no cargo manifest to manage: name their ids (--mdfe 801,802)\n";
        return 2;
    }
    return runLibraryWindow(connection, options, out, err, [&] {
        U_NORIX::LimpaClausulaIn(16);
        for (int id : manifestos)
            U_NORIX::InsereClausulaIn(16, id);
        ui::Application->CreateForm(F_eDoc);
        struct Libera {
            ~Libera() { core::FreeAndNil(F_eDoc); }
        } libera;
        F_eDoc->gerenciarMDFe();
    });
}

} // namespace host
