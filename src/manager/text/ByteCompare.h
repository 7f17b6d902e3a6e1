// Finding the first differing byte of two ranges, the core of every string
// comparison: the result is exact, not only its sign.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zb {

// Index of the first byte in [i, end) in which a and b differ, or none when
// they agree there; read a word at a time.
inline std::size_t ScanDiff(unsigned char const* a, unsigned char const* b, std::size_t i, std::size_t end,
                            std::size_t none) {
    for (; end - i >= sizeof(uint64_t); i += sizeof(uint64_t)) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) {
            uint64_t const d = x ^ y;
            int const bit = std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d);
            return i + static_cast<std::size_t>(bit / 8);
        }
    }
    for (; i < end; ++i)
        if (a[i] != b[i])
            return i;
    return none;
}

// The first bytes are scanned directly; the rest of a longer range is
// checked and narrowed with memcmp.
inline constexpr std::size_t kShortCompare = 64;

std::size_t FirstDiffLong(unsigned char const* a, unsigned char const* b, std::size_t n);

// Index of the first byte in which a and b differ, or n when they agree.
inline std::size_t FirstDiff(unsigned char const* a, unsigned char const* b, std::size_t n) {
    if (n <= kShortCompare)
        return ScanDiff(a, b, 0, n, n);
    std::size_t const i = ScanDiff(a, b, 0, kShortCompare, kShortCompare);
    return i < kShortCompare ? i : FirstDiffLong(a, b, n);
}

// The difference of the first differing bytes taken as unsigned, or 0.
inline int32_t DiffBytes(unsigned char const* a, unsigned char const* b, std::size_t n) {
    std::size_t const i = FirstDiff(a, b, n);
    return i == n ? 0 : int32_t{a[i]} - int32_t{b[i]};
}

// The same where bytes with equal lower-case forms count as equal; the
// difference is that of the lower-cased bytes.
template <typename Lower>
inline int32_t DiffBytesNoCase(unsigned char const* a, unsigned char const* b, std::size_t n, Lower lower) {
    for (std::size_t i = 0;; ++i) {
        i += FirstDiff(a + i, b + i, n - i);
        if (i == n)
            return 0;
        int32_t const la = lower(a[i]);
        int32_t const lb = lower(b[i]);
        if (la != lb)
            return la - lb;
    }
}

// The two comparison rules as function objects, for the string templates.
struct DiffExact {
    int32_t operator()(unsigned char const* a, unsigned char const* b, std::size_t n) const {
        return DiffBytes(a, b, n);
    }
};

template <int32_t (*Lower)(int32_t)>
struct DiffFolded {
    int32_t operator()(unsigned char const* a, unsigned char const* b, std::size_t n) const {
        return DiffBytesNoCase(a, b, n, Lower);
    }
};

}  // namespace zb
