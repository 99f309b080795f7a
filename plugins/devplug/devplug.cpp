// devplug: the purchase-returns module.
#include "frame/HostHandle.h"
#include "frame/U_Biblioteca.h"
#include "platform/ui/Application.h"
#include "returns/U_Devolucao_Nota_Entrada.h"

#include <type_traits>

// Keeps a function in the library's dynamic symbol table even when the build hides symbols by
// default.
#define NORIX_EXPORT __attribute__((visibility("default")))

void ExibirFormularioDevolucao(TF_Devolucao_Nota_Entrada*& form, bool modal)
{
    U_Biblioteca::ExibirFormularioModulo(form, modal);
}

extern "C" {

NORIX_EXPORT int DBSync(void*, NorixHostHandle* handle, void*)
{
    return U_Biblioteca::DBSyncExportado(handle);
}

// The form is created before it is shown, as both steps use the same pointer; any nonzero modal
// counts as true.
NORIX_EXPORT int ex_devolucao_nota_entrada(void*, int modal)
{
    return U_Biblioteca::ExibirModuloExportado([modal] {
        ui::Application->CreateForm(F_Devolucao_Nota_Entrada);
        ExibirFormularioDevolucao(F_Devolucao_Nota_Entrada, modal != 0);
    });
}

NORIX_EXPORT void LibExit(void)
{
    U_Biblioteca::LibExitExportado();
}

} // extern "C"

// C linkage leaves parameter types out of the symbol name, so a changed signature would still
// link; these stop the build instead.
static_assert(std::is_same_v<decltype(&DBSync), NorixDBSync>);
static_assert(std::is_same_v<decltype(&ex_devolucao_nota_entrada), NorixModuleExport>);
static_assert(std::is_same_v<decltype(&LibExit), NorixLibExit>);
