// The counterpart of the engine's array growth: a C entry point in a
// translation unit of its own, never inlined, that grows a realloc'ed block.
#pragma once

#include <cstdint>

extern "C" {

// A block of a capacity word and a count word; the elements follow.
struct GrowthPeerBlock {
    int32_t capacity;
    int32_t count;
};

// Sets the block's count to *newCount (read from memory), growing the block
// by half again when the elements no longer fit; 0, or 2 when memory is
// short (the block then unchanged).
int GrowthPeerResize(GrowthPeerBlock** block, int32_t eltSize, int32_t const* newCount);

}
