#include "manager/support.h"

#include <atomic>
#include <cstdint>

namespace {

// A splitmix64 sequence over a draw counter; the engine's seeded generator
// takes its place. (32-bit atomics: the PowerPC build has no 64-bit ones inline.)
std::atomic<uint32_t> gDraws{0};

uint64_t NextRandom() {
    uint64_t z = 0x853C49E6748FEA9B + uint64_t(gDraws.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

}  // namespace

extern "C" void RandomGen(double* out) {
    // 53 random bits as a fraction.
    *out = double(NextRandom() >> 11) * 0x1.0p-53;
}
