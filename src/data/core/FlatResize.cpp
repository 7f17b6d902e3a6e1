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

// True for a handle of the zone; otherwise false, the memory manager having
// reported it: nothing is to be read or written through it, its counts
// included.
bool ZoneHandle(DSHandle h) {
    if (DSCheckHandle(h) == mgNoErr) [[likely]]
        return true;
    DSGetHandleSize(h);  // the report of an invalid handle
    return false;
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
        if (!ZoneHandle(*h))
            return mZoneErr;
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
        if (!ZoneHandle(*h))
            return mZoneErr;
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

// An append that passes into the next granule of a block whose room holds
// it already: the block takes the size there (as DSSetHandleSize would), the
// bytes from the old elements to the block's end are cleared and the count
// stored; else the general resize.
[[gnu::noinline]] MgErr AppendWithinRoom(int32_t eltSize, int32_t header, DSHandle* h, int32_t n, int32_t old,
                                         uint32_t blockSize) {
    if (!DSGrowLinkedHandleInRoom(*h, blockSize))
        return FlatVectorResizeGeneral(eltSize, header, h, n);
    ClearArrayTail(*h, eltSize, header, old, n, static_cast<int32_t>(blockSize));
    zb::StoreNative(**h, n);
    return mgNoErr;
}

// An append of a few bytes to a handle the zone's cached check knows takes no
// call while the block has their room, and one call to grow the block within
// the room its data block has; everything else the general resize. The append
// is taken when
// - old < n in unsigned terms, which also says 0 <= old for an n below 2^31;
// - (n + 1) * eltSize is at most kMaxArrayDataBytes, as the general resize
//   asks, so n is below 2^30 and rounds up to its granule without wrapping;
// - the new elements are at most kFewBytes bytes;
// - the header holds the length word at least;
// and it is made in place when the block has the size the general resize
// gives n elements already, or grown to that size when it is larger.
// The path in place saves no register: it uses only those a call may change,
// the arguments of the general resize staying where that call wants them.
[[gnu::always_inline]] inline MgErr FlatVectorResizeTo(int32_t eltSize, int32_t header, DSHandle* h, int32_t n) {
    uint32_t size = 0;
    // The handle is checked before its count is read.
    UPtr const data = h && eltSize > 0 ? DSLinkedHandleData(*h, &size) : nullptr;
    if (data) [[likely]] {
        auto const un = static_cast<uint32_t>(n);
        auto const uo = zb::LoadNative<uint32_t>(data);
        auto const ue = static_cast<uint64_t>(static_cast<uint32_t>(eltSize));
        uint64_t const uh = static_cast<uint64_t>(static_cast<int64_t>(header));
        uint32_t const mask = ArrayGranuleMask(eltSize);
        uint32_t const added = un - uo;
        uint64_t const bytes = uint64_t{added} * ue;
        if (uo < un && (uint64_t{un} + 1) * ue <= uint64_t{kMaxArrayDataBytes} && bytes <= kFewBytes &&
            header >= kDimWordSize) [[likely]] {
            // Not wrapped, n being below 2^30.
            uint64_t const blockSize = uint64_t{(un + mask) & ~mask} * ue + uh;
            if (blockSize != size) [[unlikely]] {
                if (blockSize > size)
                    return AppendWithinRoom(eltSize, header, h, n, static_cast<int32_t>(uo),
                                            static_cast<uint32_t>(blockSize));
                return FlatVectorResizeGeneral(eltSize, header, h, n);
            }
            UPtr const first = data + uh + uint64_t{uo} * ue;
            // One element, the commonest append: one store for a known size.
            if (added == 1) [[likely]]
                ClearBytes(first, ue);
            else
                ClearBytes(first, bytes);
            zb::StoreNative(data, n);
            return mgNoErr;
        }
    }
    return FlatVectorResizeGeneral(eltSize, header, h, n);
}

// FlatVectorResize of the shapes other than 4-byte elements after the length
// word, kept apart so that the commonest shape's path stays a straight line.
[[gnu::noinline]] MgErr FlatVectorResizeOther(int32_t eltSize, int32_t header, DSHandle* h, int32_t n) {
    if (header == kDimWordSize) {
        if (eltSize == 8)
            return FlatVectorResizeTo(8, kDimWordSize, h, n);
        if (eltSize == 1)
            return FlatVectorResizeTo(1, kDimWordSize, h, n);
        if (eltSize == 2)
            return FlatVectorResizeTo(2, kDimWordSize, h, n);
    } else if (header == 2 * kDimWordSize && eltSize == 8) {
        return FlatVectorResizeTo(8, 2 * kDimWordSize, h, n);
    }
    return FlatVectorResizeTo(eltSize, header, h, n);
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

// The appends' entry starts a cache line wherever the linker puts it.
[[gnu::aligned(64)]] MgErr FlatVectorResize(int32_t eltSize, int32_t header, DSHandle* h, DSHandle src) {
    // The commonest shapes, numbers of 1 to 8 bytes after the length word (8
    // bytes also after a padded header), with their sizes known to the append;
    // the others with theirs read from the arguments.
    if (eltSize == 4 && header == kDimWordSize)
        return FlatVectorResizeTo(4, kDimWordSize, h, ArrayLengthWord(src));
    return FlatVectorResizeOther(eltSize, header, h, ArrayLengthWord(src));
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
    if (header != 0) {
        if (!ZoneHandle(*h))
            return mZoneErr;
        return ResizeAndClear(*h, eltSize, header, ArrayLengthWord(*h), n, blockSize);
    }
    if (DSGetHandleSize(*h) == blockSize)
        return mgNoErr;
    return DSSetHSzClr(*h, static_cast<uint32_t>(blockSize));
}
