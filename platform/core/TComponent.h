#pragma once
// The foundation moved to core/; this name stays for the branches still in flight that include it.
#include "core/TComponent.h"
