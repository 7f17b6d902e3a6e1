// Searches of a VI's hierarchy by qualified name: the VI itself and, depth
// first in list order, its callers or its subVIs at any depth.
#pragma once

#include <cstdint>

class VirtualInstrument;

// 1 when the VI or one of its callers has the qualified name (segments
// joined by ':', compared ignoring case), else 0; 0 for a null VI or name.
int32_t HasCallerNamed(VirtualInstrument const* vi, unsigned char const* qualifiedName);
// The same over the subVIs.
int32_t HasCalleeNamed(VirtualInstrument const* vi, unsigned char const* qualifiedName);
