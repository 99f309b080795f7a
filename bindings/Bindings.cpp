#include "bindings/Bindings.h"

#include "bindings/freight/Ports.h"

namespace bindings {

void RegisterAll()
{
    freight::RegisterServices();
}

} // namespace bindings
