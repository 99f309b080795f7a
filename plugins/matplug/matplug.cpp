// matplug: the materials-parameters module.
#include "frame/HostHandle.h"
#include "frame/U_Biblioteca.h"
#include "platform/ui/Application.h"
#include "materials/U_Parametros_Materiais.h"

#include <type_traits>

#define NORIX_EXPORT __attribute__((visibility("default")))

void ExibirFormularioParametrosMateriais(TF_Parametros_Materiais*& form, bool modal)
{
    U_Biblioteca::ExibirFormularioModulo(form, modal);
}

extern "C" {

// Exported under its plain C name; only the handle is passed on, and the two void pointers are
// ignored.
NORIX_EXPORT int DBSync(void*, NorixHostHandle* handle, void*)
{
    return U_Biblioteca::DBSyncExportado(handle);
}

NORIX_EXPORT int ex_F_Parametros_Materiais(void*, int modal)
{
    // The lambda copies modal and hands creation and display to ExibirModuloExportado as one step.
    return U_Biblioteca::ExibirModuloExportado([modal] {
        ui::Application->CreateForm(F_Parametros_Materiais);
        ExibirFormularioParametrosMateriais(F_Parametros_Materiais, modal != 0);
    });
}

NORIX_EXPORT void LibExit(void)
{
    U_Biblioteca::LibExitExportado();
}

} // extern "C"

// Compares the exports with the expected function types while compiling: declaring modal as bool,
// for one, would fail here.
static_assert(std::is_same_v<decltype(&DBSync), NorixDBSync>);
static_assert(std::is_same_v<decltype(&ex_F_Parametros_Materiais), NorixModuleExport>);
static_assert(std::is_same_v<decltype(&LibExit), NorixLibExit>);
