/*
 * Computes string hashes and aligned offsets from the arguments alone, with no shared state and no
 * allocation.
 */
#include "typedesc/TDUtility.h"

namespace {

uint32_t HashBytes(unsigned char const* s, uint32_t n) {
    uint32_t h = 0;
    for (uint32_t i = 0; i < n && s[i]; ++i)
        h = TDUtilityRotateLeft(h + s[i], i + 1);
    return h;
}

}  // namespace

uint32_t HashCString(char const* s) {
    return s ? HashBytes(reinterpret_cast<unsigned char const*>(s), UINT32_MAX) : 0;
}

uint32_t HashPString(unsigned char const* p) {
    return p ? HashBytes(p + 1, p[0]) : 0;
}

int32_t AlignOffset(int32_t a, int32_t offset, int32_t max) {
    if (a > max)
        a = max;
    else if (a <= 0)
        a = 1;
    // The sum is 64-bit so it cannot overflow; a 4 and offset 5 give 8 / 4 * 4 = 8.
    return static_cast<int32_t>((static_cast<int64_t>(offset) + a - 1) / a * a);
}
