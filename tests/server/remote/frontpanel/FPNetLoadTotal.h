// Reading the net-load report: the sum of the buckets of a sent or received
// cluster of an entry.
#pragma once

#include <cstdint>

#include "data/dataptr/ZBDataPtr.h"

inline uint32_t FPNetLoadTotal(ZBDataPtr const& load) {
    auto const h = reinterpret_cast<int32_t**>(load.Elt(2).GetHandle());
    if (!h)
        return 0;
    int32_t const n = (*h)[0];
    uint32_t sum = 0;
    for (int32_t i = 1; i <= n; ++i)
        sum += static_cast<uint32_t>((*h)[i]);
    return sum;
}
