#include "manager/text/ByteCompare.h"

namespace zb {

// The first kShortCompare bytes agree. One memcmp settles an equal rest;
// a differing rest is halved until it is short, then scanned.
std::size_t FirstDiffLong(unsigned char const* a, unsigned char const* b, std::size_t n) {
    std::size_t i = kShortCompare;
    std::size_t end = n;
    if (std::memcmp(a + i, b + i, end - i) == 0)
        return n;
    while (end - i > kShortCompare) {
        std::size_t const half = (end - i) / 2;
        if (std::memcmp(a + i, b + i, half) == 0)
            i += half;
        else
            end = i + half;
    }
    return ScanDiff(a, b, i, end, n);
}

}  // namespace zb
