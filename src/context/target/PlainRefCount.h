// The reference counts of targets, execution behaviours and the context
// hierarchy: plain integers, changed on the user-interface thread only.
#pragma once

#include <cstdint>

// Takes one reference off a count that does not go below 0: true when the
// count is then 0 and the object is to go.
inline bool ReleasePlainRef(int32_t& count) {
    if (count != 0)
        --count;
    return count == 0;
}
