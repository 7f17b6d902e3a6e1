// Small routines shared by the descriptor classes: the string hash of
// attributes and identities, and the rounding behind datum alignment.
#pragma once

#include <cstdint>

// x rotated left by n mod 32.
inline uint32_t TDUtilityRotateLeft(uint32_t x, uint32_t n) {
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

// h = rotl(h + c_i, i) over the bytes c_1, c_2, ... (unsigned, i from 1).
// The C-string form stops at the terminating zero; the Pascal form after its
// length or at the first zero byte. Null and empty strings hash to 0.
uint32_t HashCString(char const* s);
uint32_t HashPString(unsigned char const* p);

// The offset rounded up to a multiple of the alignment a, a capped at max and
// 0 taken as 1.
int32_t AlignOffset(int32_t a, int32_t offset, int32_t max);
