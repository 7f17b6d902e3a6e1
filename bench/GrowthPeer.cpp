#include "GrowthPeer.h"

#include <cstdlib>

extern "C" {

// On a line of its own, so that where the linker puts it does not slow it.
__attribute__((noinline, aligned(64))) int GrowthPeerResize(GrowthPeerBlock** block, int32_t eltSize, int32_t const* newCount) {
    int32_t const n = *newCount;
    int32_t const capacity = *block ? (*block)->capacity : 0;
    if (n > capacity) {
        int64_t grown = capacity + capacity / 2;
        if (grown < n)
            grown = n;
        auto* const moved = static_cast<GrowthPeerBlock*>(
            std::realloc(*block, sizeof(GrowthPeerBlock) + static_cast<size_t>(grown) * static_cast<size_t>(eltSize)));
        if (!moved)
            return 2;
        moved->capacity = static_cast<int32_t>(grown);
        *block = moved;
    }
    (*block)->count = n;
    return 0;
}

}
