#include "data/core/FlatResize.h"

#include <algorithm>
#include <cstring>

#include "data/core/ArraySizing.h"
#include "manager/memory/HandleSizeInline.h"
#include "manager/report/NativeBytes.h"

namespace {

constexpr int32_t kDimWordSize = static_cast<int32_t>(sizeof(int32_t));

// The block size for n elements with spare capacity; 0 when n cannot be
// represented.
[[gnu::always_inline]] inline int32_t RoundedBlockSize(int32_t eltSize, int32_t header, int32_t n) {
    if (!ArrayCountRepresentable(n, eltSize))
        return 0;
    return RoundUpArrayEltNum(n, eltSize) * eltSize + header;
}

// The bytes of new elements that an append clears without a call.
constexpr size_t kFewBytes = 16;

// Clears n bytes at p, inline for the few bytes of an append (one store for
// one element of 4 bytes, the commonest).
[[gnu::always_inline]] inline void ClearBytes(uint8_t* p, size_t n) {
    if (n == 4) {
        zb::StoreNative<uint32_t>(p, 0);
    } else if (n > kFewBytes) {
        std::memset(p, 0, n);
    } else if (n >= 8) {
        zb::StoreNative<uint64_t>(p, 0);
        zb::StoreNative<uint64_t>(p + n - 8, 0);
    } else if (n >= 4) {
        zb::StoreNative<uint32_t>(p, 0);
        zb::StoreNative<uint32_t>(p + n - 4, 0);
    } else if (n > 0) {
        // 1 to 3 bytes: the first, the middle and the last.
        p[0] = 0;
        p[n / 2] = 0;
        p[n - 1] = 0;
    }
}

// The bytes of elements old to n (old below n).
[[gnu::always_inline]] inline size_t NewEltBytes(int32_t eltSize, int32_t old, int32_t n) {
    return static_cast<size_t>(n - old) * static_cast<size_t>(eltSize);
}

// Clears elements old to n (old below n) of a block that has their room:
// what lies past them was cleared when the block took its size.
[[gnu::always_inline]] inline void ClearNewElts(DSHandle h, int32_t eltSize, int32_t header, int32_t old, int32_t n) {
    ClearBytes(*h + header + static_cast<int64_t>(old) * eltSize, NewEltBytes(eltSize, old, n));
}

// Resizes when the size differs, then clears what lies past the elements
// kept; growing within the same block clears the new elements alone.
MgErr ResizeAndClear(DSHandle h, int32_t eltSize, int32_t header, int32_t old, int32_t n, int32_t blockSize) {
    if (DSHandleSizeQuick(h) != blockSize) {
        if (MgErr err = DSSetHandleSize(h, static_cast<uint32_t>(blockSize)))
            return err;
    } else if (old >= 0 && n > old) {
        ClearNewElts(h, eltSize, header, old, n);
        return mgNoErr;
    }
    ClearArrayTail(h, eltSize, header, old, n, blockSize);
    return mgNoErr;
}

MgErr FlatArrayResizeTo(int32_t eltSize, int32_t header, int32_t dims, DSHandle* h, int32_t const* shape) {
    if (!h)
        return mgArgErr;
    int32_t const n = shape ? NArrayElts(dims, shape) : 0;
    int32_t const blockSize = RoundedBlockSize(eltSize, header, n);
    if (n < 0 || (blockSize == 0 && n != 0))
        return mFullErr;
    bool const zeroKeep = dims > 1 && shape && std::any_of(shape, shape + dims, [](int32_t d) { return d != 0; });
    if (*h) {
        int32_t const old = NArrayElts(dims, reinterpret_cast<int32_t const*>(**h));
        if (n != old) {
            if (n == 0 && !zeroKeep) {
                MgErr const err = DSDisposeHandle(*h);
                *h = nullptr;
                return err;
            }
            if (MgErr err = ResizeAndClear(*h, eltSize, header, old, n, blockSize))
                return err;
        }
    } else {
        if (n == 0 && !zeroKeep)
            return mgNoErr;
        *h = DSNewHClr(static_cast<uint32_t>(blockSize));
        if (!*h)
            return mFullErr;
    }
    auto const bytes = static_cast<uint32_t>(kDimWordSize * std::max(dims, 0));
    if (shape)
        MoveBlock(shape, **h, bytes);
    else
        ClearMem(**h, bytes);
    return mgNoErr;
}

// The resize of a vector *h to n elements.
[[gnu::noinline]] MgErr FlatVectorResizeGeneral(int32_t eltSize, int32_t header, DSHandle* h, int32_t n) {
    if (!h)
        return mgArgErr;
    int32_t const blockSize = RoundedBlockSize(eltSize, header, n);
    if (n < 0 || (blockSize == 0 && n != 0))
        return mFullErr;
    if (*h) {
        int32_t const old = ArrayLengthWord(*h);
        if (n != old) {
            if (n == 0) {
                MgErr const err = DSDisposeHandle(*h);
                *h = nullptr;
                return err;
            }
            if (MgErr err = ResizeAndClear(*h, eltSize, header, old, n, blockSize))
                return err;
        }
    } else {
        if (n == 0)
            return mgNoErr;
        *h = DSNewHClr(static_cast<uint32_t>(blockSize));
        if (!*h)
            return mFullErr;
    }
    zb::StoreNative(**h, n);
    return mgNoErr;
}

// An append of a few bytes within the spare elements of a block that has
// their room already takes no call; everything else the general resize.
// In unsigned terms old < n also says 0 <= old, and for elements of a positive
// size the count check also says 0 <= n and leaves a count too small for its
// rounding to wrap.
[[gnu::always_inline]] inline MgErr FlatVectorResizeTo(int32_t eltSize, int32_t header, DSHandle* h, int32_t n) {
    uint32_t size = 0;
    // The handle is checked before its count is read.
    UPtr const data = h && eltSize > 0 ? DSLinkedHandleData(*h, &size) : nullptr;
    if (data) {
        int32_t const old = zb::LoadNative<int32_t>(data);
        auto const un = static_cast<uint32_t>(n), uo = static_cast<uint32_t>(old);
        auto const ue = static_cast<uint32_t>(eltSize);
        uint64_t const bytes = uint64_t{un - uo} * ue;
        uint32_t const mask = ArrayGranuleMask(eltSize);
        if (uo < un && bytes <= kFewBytes && (uint64_t{un} + 1) * ue <= uint64_t{kMaxArrayDataBytes} &&
            size == int64_t{(un + mask) & ~mask} * eltSize + header) {
            ClearBytes(data + header + static_cast<int64_t>(old) * eltSize, bytes);
            zb::StoreNative(data, n);
            return mgNoErr;
        }
    }
    return FlatVectorResizeGeneral(eltSize, header, h, n);
}

int32_t const* ShapeWords(DSHandle shape) {
    return shape && *shape ? reinterpret_cast<int32_t const*>(*shape) : nullptr;
}

}  // namespace

void ClearArrayTail(DSHandle h, int32_t eltSize, int32_t header, int32_t old, int32_t n, int32_t blockSize) {
    if (!h || !*h)
        return;
    int64_t const from = header + static_cast<int64_t>(std::max(std::min(old, n), 0)) * eltSize;
    if (from < blockSize)
        ClearMem(*h + from, static_cast<uint32_t>(blockSize - from));
}

MgErr ByteVectorResize(DSHandle* h, int32_t n) {
    return FlatVectorResizeTo(1, kDimWordSize, h, n);
}

MgErr FlatArrayResize(int32_t eltSize, int32_t header, int32_t dims, DSHandle* h, DSHandle shape) {
    return FlatArrayResizeTo(eltSize, header, dims, h, ShapeWords(shape));
}

MgErr FlatArrayResize2(int32_t eltSize, int32_t header, int32_t dims, DSHandle* h, DSHandle a, DSHandle b) {
    int32_t const* const wa = ShapeWords(a);
    int32_t const* const wb = ShapeWords(b);
    if (!wa || !wb)
        return FlatArrayResizeTo(eltSize, header, dims, h, wa ? wa : wb);
    auto* const shape = reinterpret_cast<int32_t*>(DSNewPtr(static_cast<uint32_t>(kDimWordSize * std::max(dims, 1))));
    if (!shape)
        return mFullErr;
    for (int32_t i = 0; i < dims; ++i)
        shape[i] = std::min(wa[i], wb[i]);
    MgErr const err = FlatArrayResizeTo(eltSize, header, dims, h, shape);
    DSDisposePtr(reinterpret_cast<UPtr>(shape));
    return err;
}

MgErr FlatVectorResize(int32_t eltSize, int32_t header, DSHandle* h, DSHandle src) {
    return FlatVectorResizeTo(eltSize, header, h, ArrayLengthWord(src));
}

MgErr FlatVectorResize2(int32_t eltSize, int32_t header, DSHandle* h, DSHandle a, DSHandle b) {
    return FlatVectorResize(eltSize, header, h, ArrayLengthWord(a) < ArrayLengthWord(b) ? a : b);
}

MgErr FlatHandleResize(int32_t eltSize, int32_t header, DSHandle* h, int32_t n) {
    if (!h)
        return mgArgErr;
    bool const keep = n == -1;
    if (keep)
        n = 0;
    int32_t const blockSize = header != 0                             ? RoundedBlockSize(eltSize, header, n)
                              : ArrayCountRepresentable(n, eltSize) ? n * eltSize
                                                                    : -1;
    if (n < 0 || blockSize < 0 || (header != 0 && blockSize == 0 && n != 0))
        return mFullErr;
    if (!*h) {
        if (n == 0 && !keep)
            return mgNoErr;
        *h = DSNewHClr(static_cast<uint32_t>(blockSize));
        return *h ? mgNoErr : mFullErr;
    }
    if (n == 0 && !keep) {
        MgErr const err = DSDisposeHandle(*h);
        *h = nullptr;
        return err;
    }
    if (header != 0)
        return ResizeAndClear(*h, eltSize, header, ArrayLengthWord(*h), n, blockSize);
    if (DSGetHandleSize(*h) == blockSize)
        return mgNoErr;
    return DSSetHSzClr(*h, static_cast<uint32_t>(blockSize));
}
