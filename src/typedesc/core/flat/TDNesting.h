// The one nesting limit of descriptors and data read from outside (flat and
// saved descriptors, flattened data): hostile input cannot then exhaust the
// stacks of execution threads through the recursive readers, hashing and
// comparison.
#pragma once

#include <cstdint>

// The deepest nesting accepted: the number of descriptors that hold the
// deepest one, each container counting one level (a cluster of an Int32 is
// one level deep, a lone Int32 none).
inline constexpr uint32_t kMaxNestingDepth = 64;
