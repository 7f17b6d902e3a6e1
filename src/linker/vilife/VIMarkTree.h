// Marking the link tree of a VI: a link object and, recursively, the
// objects its references lead to get dynamic flag bits. The host-target
// protocol uses it to collect what a VI needs.
#pragma once

#include <cstdint>

class LinkObj;
class VirtualInstrument;

struct MarkTreeOptions {
    // Positive: link objects of VIs of type 11 are left out.
    int32_t skipType11 = 0;
    // Bit 0x20: only refees of the context of the object that holds the
    // reference.
    uint32_t bits = 0;
};

inline constexpr uint32_t kMarkTreeSameContext = 0x20;

// Sets the mark bits in the object and each object below it not yet
// marked, ORs the set bits into their dynamic flags (not into an instance
// VI that has a caller or a clone) and counts those. A null object is
// reported and counts 0.
int32_t MarkTreeMembers(LinkObj* obj, uint64_t setBits, MarkTreeOptions const& options, uint64_t markBits);
// MarkTreeMembers from the VI's link object with a mark bit reserved for the
// walk.
int32_t MarkVITree(VirtualInstrument* vi, uint64_t setBits, MarkTreeOptions const& options);
