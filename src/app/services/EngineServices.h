// The wiring of the running engine: every hook that a lower layer reaches a
// higher one through, installed from the layer that owns it, and the census
// of those that no layer fills yet.
#pragma once

#include "manager/report/HookCensus.h"

// Installs every service whose provider is built; before the start-up.
void InstallEngineServices();

// The hooks still empty, slots first, then each table's entries in order.
HookNames UnwiredHooks();
