// The hooks through which lower services of the base layer reach higher ones:
// the allocation tracker's report formatter and leak reports, the memory
// manager's trace events and the configuration keys the occurrence manager
// reads. The manager initialisation installs them first; a program that uses
// the services without it (a test binary) installs them itself.
#pragma once

#include <atomic>

void InstallBaseLayerHooks();

// Reads a Boolean configuration key (a Pascal string) into the flag, which
// keeps its value when the key is not set.
void ReadCfgFlag(unsigned char const* key, std::atomic<bool>* flag);
