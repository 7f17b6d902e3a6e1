// Counting the automation refnums of a type that carry identity
// information (their GUID flag set).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDHandles.h"

int32_t CountAutoRefnumsWithInfo(TDR const& td);

// The same for the current-version flat descriptor at offset off of the
// handle's block; 0 when no descriptor lies there whole.
int32_t CountOfFlatTD(UHandle flat, int32_t off);
