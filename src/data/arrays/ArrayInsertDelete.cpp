/*
 * Inserts, deletes and swaps elements of arrays kept in handles, where a header starting with one
 * 32-bit size per dimension is followed by the elements in row order. Insertion and deletion both
 * split the array into outer rows of head, affected run and tail, and shift these within the
 * block. Insertion works from the last row back because the data grows; deletion works from the
 * first row on because it shrinks. Elements that hold handles are moved as bytes within one array
 * and copied through their descriptor between two.
 */
#include "data/arrays/ArrayInsertDelete.h"

#include <algorithm>

#include "data/core/ArraySizing.h"
#include "data/core/DataSize.h"
#include "data/core/DataSources.h"
#include "data/core/FlatTDForms.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kDimWord = static_cast<int32_t>(sizeof(int32_t));

int32_t* Words(DSHandle h) {
    return reinterpret_cast<int32_t*>(*h);
}

// The elements before dimension k (outer), along it and after it (inner)
// of the n sizes; false when a product passes 30 bits.
struct Rows {
    int32_t outer = 0;
    int32_t along = 0;
    int32_t inner = 0;

    // For sizes 2, 3, 4 and k = 1 this gives outer 2, along 3 and inner 4. NArrayElts signals an
    // overflowing product with a negative result, which is what the return value tests.
    bool Of(int32_t const* sizes, int32_t n, int32_t k) {
        outer = NArrayElts(k, sizes);
        along = sizes[k];
        inner = NArrayElts(n - k - 1, sizes + k + 1);
        return outer >= 0 && inner >= 0;
    }
};

// Moves, copies or frees runs of elements: in place the bytes move within
// one array; between two arrays elements that hold handles are copied by
// the element's descriptor.
struct EltMover {
    TDR elt;
    int32_t esz;
    bool copies;

    // Without an element descriptor, or with one whose elements hold no handles, the elements are
    // treated as plain bytes.
    bool Holds() const { return !elt.IsEmpty() && elt.DataShape1() != 0; }

    MgErr Transfer(uint8_t const* from, uint8_t* to, int64_t bytes) const {
        if (!copies || !Holds()) {
            MoveBlock(from, to, static_cast<uint32_t>(bytes));
            return mgNoErr;
        }
        // The loop goes on after an error, so the remaining elements are still copied, and the
        // first error is the one reported.
        MgErr first = mgNoErr;
        for (int64_t off = 0; off < bytes; off += esz) {
            MgErr const err = elt.CopyData(from + off, to + off, nullptr, 0);
            first = first ? first : err;
        }
        return first;
    }

    // Releases what the elements own but not the array block. The bytes stay as they are, so
    // callers overwrite or clear them afterwards.
    void Free(uint8_t* at, int64_t bytes) const {
        if (!Holds())
            return;
        for (int64_t off = 0; off < bytes; off += esz)
            elt.DeflateData(at + off, 1);
    }
};

}  // namespace

extern "C" {

MgErr InsertIntoArray(DSHandle* h, int32_t n, int32_t esz, int32_t hdr, int32_t k, int32_t index, int32_t c) {
    if (c < 1 || !h || n < 1 || k < 0 || k >= n || esz < 0 || hdr < kDimWord * n)
        return mgArgErr;
    // A null handle is an array whose sizes are all 0, so 0 is the only index it accepts.
    if (!*h && index != 0)
        return mgArgErr;
    int32_t const* old = *h ? Words(*h) : nullptr;
    int32_t const along = old ? old[k] : 0;
    // An index equal to the current length appends. The sum is formed in 64 bits so that it cannot
    // overflow before the comparison.
    if (index < 0 || index > along || static_cast<int64_t>(along) + c > INT32_MAX)
        return mgArgErr;
    // The new element count, checked before anything changes.
    int64_t newCount = 1;
    for (int32_t i = 0; i < n && newCount > 0; ++i) {
        // The count stays below 2^30 between steps and a size fits 31 bits, so the 64-bit product
        // cannot overflow before it is checked.
        newCount *= std::max<int64_t>((old ? old[i] : 0) + (i == k ? c : 0), 0);
        if (newCount >= 0x40000000)
            return mFullErr;
    }
    if (!ArrayCountRepresentable(static_cast<int32_t>(newCount), esz))
        return mFullErr;
    Rows rows;
    if (old && !rows.Of(old, n, k))
        return mFullErr;
    // Counts and row sizes are taken before the resize below, which may move the block and leave
    // old pointing at freed memory.
    int32_t const oldCount = old ? NArrayElts(n, old) : 0;
    int64_t const newBytes = newCount * esz;
    if (!*h) {
        uint32_t const bytes = static_cast<uint32_t>(hdr + static_cast<int64_t>(c) * esz);
        DSHandle fresh = DSNewHClr(bytes);
        if (!fresh)
            return mFullErr;
        // The other sizes stay 0 from the clearing allocation, so a new array of more than one
        // dimension still counts no elements.
        Words(fresh)[k] = c;
        *h = fresh;
        return mgNoErr;
    }
    // The size word is changed only after the resize has succeeded, so a failure leaves the array
    // as it was.
    if (MgErr err = DSSetHSzClr(*h, static_cast<uint32_t>(hdr + newBytes)))
        return err;
    uint8_t* const area = **h + hdr;
    Words(*h)[k] = along + c;
    // The new array can have elements although the old one had none: sizes 2, 0 with three
    // inserted along k = 1 become 2, 3, which is six cleared elements.
    if (oldCount == 0) {
        ClearMem(area, static_cast<uint32_t>(newBytes));
        return mgNoErr;
    }
    // Each outer row becomes head, gap, tail; from the last row back, so
    // nothing is overwritten before it has moved.
    int64_t const row = static_cast<int64_t>(rows.inner) * esz;
    // Sizes 2, 3 with 4-byte elements, k = 1, index 1 and c = 2 give head 4, gap 8 and tail 8
    // bytes. Starting from byte 40, the last row goes to bytes 20 to 39 and the first to 0 to 19,
    // which brings p back to area.
    int64_t const head = index * row, gap = c * row, tail = (along - index) * row;
    uint8_t* p = area + newBytes;
    for (int32_t o = rows.outer - 1; o >= 0; --o) {
        uint8_t const* from = area + o * (head + tail);
        p -= tail;
        MoveBlock(from + head, p, static_cast<uint32_t>(tail));
        p -= gap;
        ClearMem(p, static_cast<uint32_t>(gap));
        p -= head;
        MoveBlock(from, p, static_cast<uint32_t>(head));
    }
    if (p != area)
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDAbort)
            << "InsertIntoArray: wild pointer! a=" << static_cast<void const*>(area)
            << ", p=" << static_cast<void const*>(p);
    return mgNoErr;
}

MgErr DeleteFromArray(DSHandle* a, int32_t arrayEntry, DSHandle* r, int32_t dimCounts, int32_t esz, int32_t hdr,
                      int32_t k, int32_t index, int32_t len, int32_t portionHdr, void* portion, DSTM const* map,
                      int32_t resultEntry) {
    if (!map || resultEntry < 0)
        return mgArgErr;
    TDR const resultType = DSTMEntryTD(map, resultEntry);
    // A bounded result keeps its block: it is neither resized nor disposed of below, and vacated
    // space is cleared instead. The same flag governs how the portion's block is handled.
    bool const bounded = ArrayMaxEltCount(resultType) != -1;
    TDR const elt =
        arrayEntry >= 0 ? TDRArrayBase(DSTMEntryTD(map, arrayEntry).GetTDImpPtr(), 1).GetEltTD() : TDR();
    DSHandle const array = a ? *a : nullptr;
    // The high half of dimCounts is the array's dimension count and the low half the portion's:
    // 0x00020001 means a 2-dimensional array and a 1-dimensional portion.
    auto const n = static_cast<int32_t>(static_cast<uint32_t>(dimCounts) >> 16);
    int32_t pn = dimCounts & 0xFFFF;
    if (!array || n < 1 || Words(array)[0] == 0)
        return mgArgErr;
    if (!r || k < 0 || k >= n || esz < 0 || hdr < kDimWord * n)
        return mgArgErr;
    if (!portion)
        pn = n;
    // The portion has as many dimensions as the array, or one less when dimension k is dropped. A
    // nonzero portionHdr means portion points at an array handle; zero means it points at a single
    // element.
    if ((pn != n && pn != n - 1 && pn != 0) || (portionHdr != 0 && (!portion || pn == 0 || portionHdr < kDimWord * pn)))
        return mgArgErr;
    Rows rows;
    if (!rows.Of(Words(array), n, k))
        return mFullErr;
    // The range along k.
    if (index < 0) {
        // The part of the range before the array is cut off: index -2 with len 5 becomes index 0
        // with len 3.
        len += index;
        index = 0;
    }
    if (len <= 0 || index >= rows.along)
        len = index = 0;
    // Both values are non-negative here, so their unsigned sum cannot wrap even where a signed one
    // would overflow.
    if (static_cast<uint32_t>(index) + static_cast<uint32_t>(len) > static_cast<uint32_t>(rows.along))
        len = rows.along - index;
    int64_t const row = static_cast<int64_t>(rows.inner) * esz;
    int64_t const portionBytes = static_cast<int64_t>(rows.outer) * len * row;
    DSHandle const result = *r;
    // In place, moved elements take their handles with them. With a separate result the source
    // array stays intact, so its elements are copied and not freed.
    bool const inPlace = result == array;
    EltMover const mover{elt, esz, !inPlace};
    int64_t const keptBytes = static_cast<int64_t>(rows.outer) * (rows.along - len) * row;
    // A separate result is not grown here, so it must already have room for everything that is
    // kept.
    if (result && !inPlace && DSGetHandleSize(result) < hdr + keptBytes)
        return mgArgErr;

    // Where the deleted elements go.
    uint8_t* portionAt = nullptr;
    uint8_t* scalar = nullptr;
    if (portionHdr != 0) {
        auto* const pv = static_cast<DSHandle*>(portion);
        if (*pv && mover.Holds()) {
            int32_t const held = ArrayHandleEltCount(*pv, pn);
            // The count from the portion's size words is capped by what its block can hold, and a
            // zero element size does not divide by zero.
            int64_t const room = (DSGetHandleSize(*pv) - portionHdr) / std::max(esz, 1);
            int64_t const heldBytes = std::min<int64_t>(std::max(held, 0), room) * esz;
            mover.Free(**pv + portionHdr, heldBytes);
            ClearMem(**pv + portionHdr, static_cast<uint32_t>(heldBytes));
        }
        if (portionBytes == 0 && !bounded) {
            DSDisposeHandleAndNull(pv);
        } else {
            uint32_t const bytes = static_cast<uint32_t>(portionHdr + portionBytes);
            if (!*pv) {
                if (!(*pv = DSNewHClr(bytes)))
                    return mFullErr;
            } else if (!bounded) {
                if (MgErr err = DSSetHSzClr(*pv, bytes))
                    return err;
            } else if (DSGetHandleSize(*pv) < static_cast<int32_t>(bytes)) {
                return mFullErr;
            }
            int32_t* const words = Words(*pv);
            // For sizes 2, 3, 4 with k = 1 and len 1, a portion of three dimensions gets 2, 1, 4
            // and one of two dimensions gets 2, 4.
            for (int32_t i = 0, j = 0; i < n; ++i)
                if (pn == n || i != k)
                    words[j++] = i == k ? len : Words(array)[i];
            portionAt = **pv + portionHdr;
        }
    } else if (portion && len > 0) {
        scalar = static_cast<uint8_t*>(portion);
        // What the element held is released before the deleted one replaces it.
        mover.Free(scalar, esz);
        ClearMem(scalar, static_cast<uint32_t>(esz));
    }

    // Every outer row as head, deleted run, tail.
    uint8_t* const from = *array + hdr;
    uint8_t* const start = result ? *result + hdr : nullptr;
    uint8_t* p = start;
    MgErr first = mgNoErr;
    // Appends a kept run to the result, or does nothing when there is no result. In place, p does
    // not pass the run being read, so unread elements are not overwritten.
    auto const keep = [&](uint8_t const* at, int64_t bytes) {
        if (!p)
            return;
        MgErr const err = mover.Transfer(at, p, bytes);
        first = first ? first : err;
        p += bytes;
    };
    for (int32_t o = 0; o < rows.outer; ++o) {
        uint8_t* const base = from + o * rows.along * row;
        keep(base, index * row);
        uint8_t* const gone = base + index * row;
        int64_t bytes = len * row;
        if (portionAt) {
            MgErr const err = inPlace ? (MoveBlock(gone, portionAt, static_cast<uint32_t>(bytes)), mgNoErr)
                                      : mover.Transfer(gone, portionAt, bytes);
            first = first ? first : err;
            portionAt += bytes;
            // The run now belongs to the portion, or was copied from an array that keeps it, so
            // zero bytes remain to be freed below.
            bytes = 0;
        } else if (scalar && bytes > 0) {
            MgErr const err = inPlace ? (MoveBlock(gone, scalar, static_cast<uint32_t>(esz)), mgNoErr)
                                      : mover.Transfer(gone, scalar, esz);
            first = first ? first : err;
            // The single element is taken from the first row; in later rows the whole run is freed
            // when working in place.
            scalar = nullptr;
            if (inPlace)
                mover.Free(gone + esz, bytes - esz);
            bytes = 0;
        }
        // This must come before the tail is kept, because the tail is moved over the deleted run.
        if (inPlace)
            mover.Free(gone, bytes);
        keep(gone + len * row, (rows.along - index - len) * row);
    }

    // The result's sizes and block.
    int64_t remaining = 0;
    if (result && Words(result)[k] != 0) {
        TDRArrayBase const resultArray(resultType.GetTDImpPtr(), 1);
        // The length is reduced and not copied from the array, so a separate result must come in
        // with its sizes from before the deletion.
        if (resultArray.GetDimSize(static_cast<uint32_t>(k)) >= -1)
            Words(result)[k] -= len;
        int32_t const count = NArrayElts(n, Words(result));
        remaining = static_cast<int64_t>(std::max(count, 0)) * esz;
        uint8_t* const end = start + remaining;
        // A bounded result may still count more elements than were written; the rest is cleared so
        // that no stale handles remain there.
        if (p < end && bounded) {
            ClearMem(p, static_cast<uint32_t>(end - p));
            p = end;
        }
        if (p != end)
            DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn)
                << "ADelete: wild pointer: a=" << static_cast<void const*>(*array) << ", e="
                << static_cast<void const*>(end) << ", p=" << static_cast<void const*>(p) << "\n";
    }
    // A result without elements keeps its sizes unless all of them are 0.
    bool empty = true;
    for (int32_t i = 0; result && i < n; ++i)
        empty = empty && Words(result)[i] == 0;
    if (result && !bounded) {
        // Deleting everything from a vector leaves size 0 and disposes of the block, while sizes
        // 2, 3 emptied along k = 1 become 2, 0 and keep their header.
        if (empty) {
            DSDisposeHandle(result);
            *r = nullptr;
            // In place, a and r may be two slots holding the same handle, so both are cleared.
            if (*a == result)
                *a = nullptr;
        } else if (MgErr err = DSSetHandleSize(result, static_cast<uint32_t>(hdr + remaining))) {
            first = first ? first : err;
        }
    }
    // An empty range has no element to give a single-element portion, which is reported once the
    // result has been settled.
    if (len == 0 && portion && portionHdr == 0)
        return mgArgErr;
    return first;
}

void VectorSwapReplaceElt(void* p, int32_t stride, int32_t size, int32_t count, int32_t* index, void* value) {
    if (!index)
        return;
    // The index doubles as the status: -1 tells the caller that nothing was exchanged.
    if (!p || !value || size < 0 || *index < 0 || *index >= count) {
        *index = -1;
        return;
    }
    // Elements lie stride bytes apart but only size bytes are exchanged: index 2 with stride 16
    // starts at byte 32. The index is widened before the multiplication so that a large offset
    // does not overflow 32 bits.
    SwapBlock(static_cast<uint8_t*>(p) + static_cast<intptr_t>(*index) * stride, value, static_cast<uint32_t>(size));
}

}  // extern "C"
