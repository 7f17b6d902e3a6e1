// The code check of a VI's tree before it gets the right to run.
#pragma once

#include <cstdint>

class VirtualInstrument;

namespace vistate {

// Bits of the instrument-state word of a VI whose code still needs
// compiling or type propagation.
inline constexpr uint32_t kInstrCodeNeedsWork = 0x13000;

// Walks the VI and the VIs it calls, each once: 1 when the code of a
// runnable one still needs work, else 0. The flag, set for the top-level
// types, does not change the walk.
int32_t CheckVITreeCode(VirtualInstrument* vi, int32_t flag);

}  // namespace vistate
