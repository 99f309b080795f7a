/*
 * Calls RegisterServices of seven service namespaces in a fixed sequence and keeps no state of its
 * own; for RegisterAll to cover a further namespace, its call must be added here.
 */
#include "bindings/Bindings.h"

#include "bindings/cep/Ports.h"
#include "bindings/freight/Ports.h"
#include "bindings/mde/Ports.h"
#include "bindings/monitoramento/Ports.h"
#include "bindings/ravex/Ports.h"
#include "bindings/rastreabilidade/Ports.h"
#include "bindings/seguro/Ports.h"

namespace bindings {

void RegisterAll()
{
    freight::RegisterServices();
    seguro::RegisterServices();
    cep::RegisterServices();
    mde::RegisterServices();
    monitoramento::RegisterServices();
    ravex::RegisterServices();
    rastreabilidade::RegisterServices();
}

} // namespace bindings
