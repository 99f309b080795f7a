#pragma once
// Moved to core/extenso/; this name stays for the branches still in flight that include it.
#include "core/extenso/Extenso.h"
