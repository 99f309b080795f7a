#pragma once
// The global unit Rotinas: every routine of the unit, for callers that want all of it.
#include "globals/RotinasDigitos.h"
#include "globals/RotinasTexto.h"
