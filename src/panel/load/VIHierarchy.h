// The VI hierarchy marks: every VI reachable from a VI without callers
// carries bit 0x8 of viFlags2. VIs with bit 0x4 (of their clone source for
// a clone) are left out: never marked, and the marking does not pass them.
#pragma once

#include <cstdint>

class VirtualInstrument;

inline constexpr uint32_t kVIHierarchyMark = 0x8;

// Clears every mark, then marks from each VI of each context's test set
// that has no callers.
void BuildVIHierarchy();
// Sets or clears the mask's bits in viFlags2 of every VI of every context.
void SetVIFlags2InAllContexts(bool set, uint32_t mask);
// Marks the VI and, depth first, the callees not yet marked.
void MarkVIHierarchy(VirtualInstrument* vi);
// A marked VI none of whose callers is marked.
bool IsVIHierarchyRoot(VirtualInstrument const* vi);
