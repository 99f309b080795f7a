/*
 * Opens the document manager on ids given by the caller, or the list of invoice layouts, inside
 * runLibraryWindow. The three manager entries refuse an empty list with exit code 2 before any
 * window starts, then share runManagerOn, each with its own key list number and opening method.
 * The ids travel through that global key list, so the number filled must be the one the opening
 * method reads.
 */
#include "host/GerenciadorMDFe.h"

#include "edoc/U_eDoc.h"
#include "edoc/layouts/U_LayoutNotaFiscal.h"
#include "globals/U_NORIX.h"
#include "host/LibraryWindow.h"
#include "platform/ui/Application.h"

#include <functional>

namespace host {

namespace {

// The documents go into key list `chave`, as their caller leaves them, and `entrada` opens the
// manager on them.
int runManagerOn(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, int chave,
                 const QList<int>& documentos, QTextStream& out, QTextStream& err,
                 const std::function<void(TF_eDoc&)>& entrada)
{
    return runLibraryWindow(connection, options, out, err, [&] {
        // Cleared first, or ids left by an earlier use would be managed along with these.
        U_NORIX::LimpaClausulaIn(chave);
        for (int id : documentos)
            U_NORIX::InsereClausulaIn(chave, id);
        ui::Application->CreateForm(F_eDoc);
        // F_eDoc is a global, so this guard frees and clears it when the callback ends, also when
        // `entrada` throws.
        struct Libera {
            ~Libera() { core::FreeAndNil(F_eDoc); }
        } libera;
        entrada(*F_eDoc);
    });
}

} // namespace

int runMDFeManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& manifestos, QTextStream& out, QTextStream& err)
{
    if (manifestos.isEmpty()) {
        err << "no cargo manifest to manage: name their ids (--mdfe 801,802)\n";
        return 2;
    }
    return runManagerOn(connection, options, 16, manifestos, out, err, [](TF_eDoc& e) { e.gerenciarMDFe(); });
}

int runLoadManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& romaneios, QTextStream& out, QTextStream& err)
{
    if (romaneios.isEmpty()) {
        err << "no load to manage: name their numbers (--loads 9601)\n";
        return 2;
    }
    // The load list hands its loads over in key list 14.
    return runManagerOn(connection, options, 14, romaneios, out, err, [](TF_eDoc& e) { e.gerenciarRomaneio(); });
}

// The 10 appears twice, as the list to fill and as the argument of gerenciarNFSe; change both
// together.
int runNFSeManager(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                   const QList<int>& notas, QTextStream& out, QTextStream& err)
{
    if (notas.isEmpty()) {
        err << "no service invoice to manage: name their ids (--nfse 9801,9802)\n";
        return 2;
    }
    // The invoice list hands its notes over in key list 10.
    return runManagerOn(connection, options, 10, notas, out, err, [](TF_eDoc& e) { e.gerenciarNFSe(10); });
}

int runInvoiceLayouts(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                      QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        // operator->() is called by hand to get the plain pointer that the form takes as its
        // owner.
        core::Owned<TF_LayoutNotaFiscal> lista(core::Create<TF_LayoutNotaFiscal>(ui::Application.operator->()));
        lista->ShowModal();
    });
}

} // namespace host
