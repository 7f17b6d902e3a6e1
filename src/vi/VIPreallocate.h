// Whether a VI's data are preallocated: the engine's two settings, then the
// answer of the VI's target; and the flag the VI loader keeps the answer in.
#pragma once

class VirtualInstrument;

// False when preallocation is switched off, true when the override is on,
// else the target's answer (false without a context or target).
bool VIPreallocateEnabled(VirtualInstrument const* vi);
// Bit 0x04000000 of the VI's flag word; false for a null VI.
bool VIPreallocateFlag(VirtualInstrument const* vi);
