// Runs the start procedure as the plug-in is loaded. This unit is linked last into each plug-in:
// the loader initialises a library's units in link order, so every other unit is ready first.
#include "bindings/Bindings.h"
#include "frame/U_Biblioteca.h"

namespace {

__attribute__((constructor)) void AoCarregar()
{
    // The SOAP bindings register first: nothing of the library may reach a port before them.
    bindings::RegisterAll();
    U_Biblioteca::IniciarBibliotecaAoCarregar();
}

} // namespace
