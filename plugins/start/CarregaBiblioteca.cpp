// Runs the start procedure as the plug-in is loaded. This unit is linked last into each plug-in:
// the loader initialises a library's units in link order, so every other unit is ready first.
#include "frame/U_Biblioteca.h"

namespace {

__attribute__((constructor)) void AoCarregar()
{
    U_Biblioteca::IniciarBibliotecaAoCarregar();
}

} // namespace
