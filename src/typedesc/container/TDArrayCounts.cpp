#include "typedesc/container/TDArrayCounts.h"

namespace {

constexpr int32_t kMaxCountBits = 30;

// The counting rule over n sizes, each stride words after the one before.
int32_t CountElts(int32_t n, int32_t const* sizes, int32_t stride) {
    int32_t product = 1;
    bool zero = false;
    bool overflow = false;
    for (int32_t i = 0; i < n; ++i) {
        int32_t const size = sizes[i * stride];
        if (size == 0) {
            zero = true;
        } else if (size < 0 || NumSignificantBits(product) + NumSignificantBits(size) > kMaxCountBits) {
            overflow = true;
        }
        if (!zero && !overflow)
            product *= size;
    }
    return zero ? 0 : overflow ? -1 : product;
}

}  // namespace

int32_t NumSignificantBits(int32_t v) {
    uint32_t magnitude = v < 0 ? static_cast<uint32_t>(-(static_cast<int64_t>(v))) : static_cast<uint32_t>(v);
    int32_t bits = 0;
    for (; magnitude; magnitude >>= 1)
        ++bits;
    return bits;
}

int32_t NArrayElts(int32_t n, int32_t const* sizes) {
    return CountElts(n, sizes, 1);
}

int32_t NSubArrayElts(int32_t n, int32_t const* pairs) {
    return CountElts(n, pairs, 2);
}

bool IsSubArrayContiguous(int32_t const* pairs, int32_t n, int32_t eltSize) {
    for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t const stride = pairs[2 * i + 1];
        if (stride < 1 || static_cast<int64_t>(stride) != static_cast<int64_t>(pairs[2 * i + 2]) * pairs[2 * i + 3])
            return false;
    }
    return n <= 0 || pairs[2 * n - 1] == eltSize;
}

int32_t NPackedBoolArrayWords(int32_t n, int32_t const* sizes) {
    if (n <= 0)
        return 1;
    int32_t const outer = NArrayElts(n - 1, sizes);
    int32_t const last = sizes[n - 1];
    if (outer == 0 || last == 0)
        return 0;
    int32_t const words = static_cast<int32_t>((static_cast<int64_t>(last) + 15) >> 4);
    if (outer < 0 || last < 0 || words < 0 || NumSignificantBits(outer) + NumSignificantBits(words) > kMaxCountBits)
        return -1;
    return outer * words;
}
