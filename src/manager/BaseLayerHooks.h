// The hooks through which lower services of the base layer reach higher ones:
// the allocation tracker's report formatter and leak reports, and the memory
// manager's trace events. The manager initialisation installs them first; a
// program that uses the services without it (a test binary) installs them
// itself.
#pragma once

void InstallBaseLayerHooks();
