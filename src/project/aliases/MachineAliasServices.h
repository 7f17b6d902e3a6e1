// What the machine aliases install at start-up.
#pragma once

// The alias lookup of the call-by-reference nodes and of external code.
void InstallMachineAliasServices();
