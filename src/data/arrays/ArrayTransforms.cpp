/*
 * Elements are rearranged as raw bytes, so inner handles travel with their elements and are
 * neither copied nor freed. Both rotations first let Reduce pick the shorter direction, then save
 * the smaller part in a stack buffer if it fits. Larger rotations work by swaps alone: RotateArray
 * exchanges overlapping blocks and calls itself on the remainder, while RotateSubArray uses three
 * reversals that respect the stride. TransposeArray is the one operation that allocates, building
 * the result in a work block before copying it back.
 */
#include "data/arrays/ArrayTransforms.h"

#include <cstring>

#include "data/core/DataSources.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kRotateBuffer = 4096;
constexpr int32_t kSubRotateBuffer = 1024;

bool BadEltSize(char const* what, int32_t esz) {
    if (esz > 0)
        return false;
    DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal) << what << esz << "?";
    return true;
}

// The rotation by k of n reduced to m places in one direction: towards the
// end when up is set. False when nothing moves.
bool Reduce(int32_t k, int32_t n, int32_t& m, bool& up) {
    // The remainder keeps the sign of k, and n must not be 0. For k = 7 and n = 10, 7 places up
    // exceed half the length and become 3 places down; k = -3 gives the same. The result m lies
    // between 1 and n / 2.
    int32_t const r = k % n;
    if (r == 0)
        return false;
    up = r > 0;
    m = up ? r : -r;
    if (m > n / 2) {
        m = n - m;
        up = !up;
    }
    return true;
}

// Exchanges n bytes at a and b, highest addresses first.
void SwapBackward(uint8_t* a, uint8_t* b, size_t n) {
    // The blocks may overlap, so the order of the swaps is part of the result. Two aligned
    // addresses lie a multiple of 4 apart, which lets whole words give the same outcome as single
    // bytes.
    auto const aligned = [](void const* x) { return reinterpret_cast<uintptr_t>(x) % 4 == 0; };
    if (aligned(a) && aligned(b) && n % 4 == 0) {
        for (size_t i = n; i > 0; i -= 4) {
            uint32_t wa, wb;
            std::memcpy(&wa, a + i - 4, 4);
            std::memcpy(&wb, b + i - 4, 4);
            std::memcpy(a + i - 4, &wb, 4);
            std::memcpy(b + i - 4, &wa, 4);
        }
        return;
    }
    for (size_t i = n; i > 0; --i) {
        uint8_t const t = a[i - 1];
        a[i - 1] = b[i - 1];
        b[i - 1] = t;
    }
}

// Calls f(offset, unit) over one element of esz bytes, in the widest unit
// (4, 2 or 1 bytes) its size is a multiple of.
template <class F>
void ForEachUnit(int32_t esz, F f) {
    // The unit argument carries only a type, whose size sets the step: 12 bytes go as three 4-byte
    // units, 6 as three 2-byte units and 7 as single bytes.
    auto const run = [esz, &f](auto unit) {
        for (int32_t i = 0; i < esz; i += static_cast<int32_t>(sizeof unit))
            f(i, unit);
    };
    if (esz % 4 == 0)
        run(uint32_t{});
    else if (esz % 2 == 0)
        run(uint16_t{});
    else
        run(uint8_t{});
}

void SwapElt(uint8_t* a, uint8_t* b, int32_t esz) {
    ForEachUnit(esz, [a, b](int32_t i, auto unit) {
        decltype(unit) x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        std::memcpy(a + i, &y, sizeof y);
        std::memcpy(b + i, &x, sizeof x);
    });
}

void MoveElt(uint8_t const* src, uint8_t* dst, int32_t esz) {
    ForEachUnit(esz, [src, dst](int32_t i, auto unit) {
        decltype(unit) x;
        std::memcpy(&x, src + i, sizeof x);
        std::memcpy(dst + i, &x, sizeof x);
    });
}

// Reverses n elements that are each one unit of T.
template <class T>
void ReverseUnits(uint8_t* p, int32_t n) {
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        T a, b;
        std::memcpy(&a, p + static_cast<size_t>(i) * sizeof(T), sizeof a);
        std::memcpy(&b, p + static_cast<size_t>(j) * sizeof(T), sizeof b);
        std::memcpy(p + static_cast<size_t>(i) * sizeof(T), &b, sizeof b);
        std::memcpy(p + static_cast<size_t>(j) * sizeof(T), &a, sizeof a);
    }
}

// Rotation of the n elements stride bytes apart towards the end by m, in
// place by element swaps: reverse all, then the first m and the rest.
void RotateStridedUp(uint8_t* p, int32_t n, int32_t stride, int32_t esz, int32_t m) {
    auto const reverse = [p, stride, esz](int32_t from, int32_t to) {
        for (; from < to - 1; ++from, --to)
            SwapElt(p + static_cast<intptr_t>(from) * stride, p + static_cast<intptr_t>(to - 1) * stride, esz);
    };
    // The range is half open. For n = 5 and m = 2, 0 1 2 3 4 becomes 4 3 2 1 0, then 3 4 2 1 0,
    // then 3 4 0 1 2. Bytes between the strided elements are not touched.
    reverse(0, n);
    reverse(0, m);
    reverse(m, n);
}

}  // namespace

extern "C" {

void RotateArray(int32_t k, int32_t n, void* p, int32_t esz) {
    if (n <= 1 || k % n == 0)
        return;
    if (BadEltSize("RotateArray: esz=", esz))
        return;
    int32_t m = 0;
    bool up = false;
    Reduce(k, n, m, up);
    auto* const base = static_cast<uint8_t*>(p);
    size_t const wrap = static_cast<size_t>(m) * static_cast<size_t>(esz);
    size_t const rest = static_cast<size_t>(n - m) * static_cast<size_t>(esz);
    if (wrap <= static_cast<size_t>(kRotateBuffer)) {
        uint8_t buffer[kRotateBuffer];
        // The smaller part is saved first because the move overwrites it. The larger part overlaps
        // its own target, hence memmove.
        if (up) {
            std::memcpy(buffer, base + rest, wrap);
            std::memmove(base + wrap, base, rest);
            std::memcpy(base, buffer, wrap);
        } else {
            std::memcpy(buffer, base, wrap);
            std::memmove(base, base + wrap, rest);
            std::memcpy(base + rest, buffer, wrap);
        }
        return;
    }
    // Here m is at most n / 2, so rest is at least wrap and the swapped blocks can overlap. After
    // the swaps, m elements are still out of order among themselves by r places, and each nested
    // call handles at most half as many elements.
    int32_t const r = (n - m) % m;
    if (!up) {
        // The last m elements come to the front; what is left of the tail
        // then lies r places off.
        SwapBlock(base, base + wrap, static_cast<uint32_t>(rest));
        if (r != 0)
            RotateArray(r, m, base + rest, esz);
    } else {
        // Going up with n = 5 and m = 2, swapping from the top turns 0 1 2 3 4 into 4 3 0 1 2.
        // Here r is 1, so the first two elements are rotated by m - r = 1, giving 3 4 0 1 2.
        SwapBackward(base, base + wrap, rest);
        if (r != 0)
            RotateArray(m - r, m, base, esz);
    }
}

void RotateSubArray(int32_t k, SubArrayRec1D const* sub, int32_t esz) {
    if (!sub)
        return;
    int32_t const n = sub->size;
    if (n < 2 || k % n == 0)
        return;
    // Without gaps between the elements, the faster block moves of RotateArray apply.
    if (sub->stride == esz) {
        RotateArray(k % n, n, sub->data, esz);
        return;
    }
    if (BadEltSize("RotateSubArray: esz=", esz))
        return;
    int32_t m = 0;
    bool up = false;
    Reduce(k, n, m, up);
    uint8_t* const p = sub->data;
    intptr_t const stride = sub->stride;
    auto const at = [p, stride](int32_t i) { return p + i * stride; };
    if (static_cast<int64_t>(m) * esz < kSubRotateBuffer) {
        uint8_t buffer[kSubRotateBuffer];
        if (up) {
            for (int32_t i = 0; i < m; ++i)
                MoveElt(at(n - m + i), buffer + i * esz, esz);
            // Runs downwards so that each slot written has already been moved or saved; the
            // opposite rotation below runs upwards for the same reason.
            for (int32_t i = n - m - 1; i >= 0; --i)
                MoveElt(at(i), at(i + m), esz);
            for (int32_t i = 0; i < m; ++i)
                MoveElt(buffer + i * esz, at(i), esz);
        } else {
            for (int32_t i = 0; i < m; ++i)
                MoveElt(at(i), buffer + i * esz, esz);
            for (int32_t i = m; i < n; ++i)
                MoveElt(at(i), at(i - m), esz);
            for (int32_t i = 0; i < m; ++i)
                MoveElt(buffer + i * esz, at(n - m + i), esz);
        }
        return;
    }
    // RotateStridedUp knows one direction only, and m places down equal n - m places up: 3 down
    // among 10 is 7 up.
    RotateStridedUp(p, n, sub->stride, esz, up ? m : n - m);
}

void ReverseArray(int32_t n, void* p, int32_t esz) {
    if (n <= 1)
        return;
    if (BadEltSize("ReverseArray: esz=", esz))
        return;
    auto* const base = static_cast<uint8_t*>(p);
    // These sizes fit a single integer, so each swap is one load and store per side; other sizes
    // go unit by unit. With an odd count the middle element stays put.
    switch (esz) {
    case 1: return ReverseUnits<uint8_t>(base, n);
    case 2: return ReverseUnits<uint16_t>(base, n);
    case 4: return ReverseUnits<uint32_t>(base, n);
    case 8: return ReverseUnits<uint64_t>(base, n);
    default: break;
    }
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j)
        SwapElt(base + static_cast<intptr_t>(i) * esz, base + static_cast<intptr_t>(j) * esz, esz);
}

MgErr TransposeArray(DSHandle h, int32_t esz) {
    if (!h || !*h)
        return mgNoErr;
    int32_t dims[2];
    std::memcpy(dims, *h, sizeof dims);
    int32_t const r = dims[0], c = dims[1];
    // With at most one row or column the element order is the same either way, so exchanging the
    // sizes is enough. This also covers empty arrays.
    if (r <= 1 || c <= 1) {
        int32_t const swapped[2] = {c, r};
        std::memcpy(*h, swapped, sizeof swapped);
        return mgNoErr;
    }
    constexpr size_t kHeader = sizeof dims;
    size_t const bytes = static_cast<size_t>(r) * static_cast<size_t>(c) * static_cast<size_t>(esz);
    if (bytes + kHeader > UINT32_MAX)
        return mFullErr;
    // The work block is obtained before the array is touched, so a failure leaves it unchanged.
    UPtr tmp = DSNewPtr(static_cast<uint32_t>(bytes + kHeader));
    if (!tmp)
        return mFullErr;
    int32_t const swapped[2] = {c, r};
    std::memcpy(tmp, swapped, sizeof swapped);
    uint8_t const* src = *h + kHeader;
    uint8_t* dst = tmp + kHeader;
    // Element (i, j) moves from index i * c + j to j * r + i. In a 2 by 3 array, element (1, 0)
    // goes from index 3 to 1, and a b c d e f becomes a d b e c f.
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j)
            MoveElt(src + (static_cast<size_t>(i) * c + j) * esz, dst + (static_cast<size_t>(j) * r + i) * esz, esz);
    std::memcpy(*h, tmp, bytes + kHeader);
    DSDisposePtr(tmp);
    return mgNoErr;
}

}  // extern "C"
