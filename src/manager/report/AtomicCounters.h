// Atomic 32-bit counters and flags.
#pragma once

#include <cstdint>

extern "C" {

// Change the counter by one atomically and return the new value.
int32_t AtomicIncrement(int32_t* p);
int32_t AtomicDecrement(int32_t* p);

// 1 when the word is nonzero, else 0.
int32_t AtomicIsSet(uint32_t const* p);

}  // extern "C"

inline int32_t AtomicIsSet(int32_t const* p) {
    return AtomicIsSet(reinterpret_cast<uint32_t const*>(p));
}
