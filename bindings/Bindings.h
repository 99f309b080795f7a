#pragma once
// The system's SOAP bindings.

namespace bindings {

// Registers every binding with the SOAP runtime, once per load of the library, in the order cargo,
// NF-e, CT-e, MDF-e, NF-e listing, the insurer's endorsement, postal codes, NF-e addressed to a
// company. Called by each plug-in's start before anything else runs.
void RegisterAll();

} // namespace bindings
