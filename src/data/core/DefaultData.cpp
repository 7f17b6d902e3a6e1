/*
 * Fills data with the default value of its type and frees or empties the handles it holds. The
 * inflate and deflate entry points differ in how they name the type (a descriptor handle, a map
 * entry or flat bytes), get a descriptor from it and go on to Inflate or DeflateRange. Array
 * elements take a path of their own through DeflateElts, which works out the element slots from
 * the block and deflates them one by one. A fresh inflate does not free what was there, so data
 * that already holds handles has to be deflated first.
 */
#include "data/core/DefaultData.h"

#include <algorithm>

#include "data/core/DataSize.h"
#include "data/core/DataSources.h"
#include "data/core/FlatTDForms.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayCounts.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kDimWordSize = static_cast<int32_t>(sizeof(int32_t));

void* EndOf(TDR const& td, void* data) {
    return static_cast<uint8_t*>(data) + td.DataSizeCore(0);
}

// Mode 0 starts from zero bytes, which hold no handle.
MgErr Inflate(TDR const& td, void* data, int32_t mode) {
    if (td.IsEmpty())
        return mgArgErr;
    if (!data)
        return mgArgErr;
    // Clearing forgets old handles without freeing them. In the other mode the bytes must stay,
    // because handles already present are to be kept.
    if (mode == kInflateFresh)
        ClearMem(data, static_cast<uint32_t>(td.DataSizeCore(0)));
    return td.InflateDefData(data, mode);
}

int32_t DeflateRange(TDR const& td, void* start, void* end, int32_t mode) {
    return td.IsEmpty() ? 0 : td.DeflateData(start, end, mode);
}

int32_t DeflateElts(TDR const& elt, int32_t dims, DSHandle h, int32_t bound) {
    if (!h || !*h || dims < 0)
        return 0;
    int32_t const blockSize = DSGetHandleSize(h);
    // The dimension words are read next, so the block must be long enough to hold them.
    if (blockSize < dims * kDimWordSize)
        return 0;
    int32_t count = NArrayElts(dims, reinterpret_cast<int32_t const*>(*h));
    if (count < 0) {
        DebugStream(kDataSource, __LINE__, _rcsid_, kDWarn) << "allocated array too large, ne=" << count;
        return 0;
    }
    // A bound replaces the count and does not just cap it: a bound of 10 with a dimension word of
    // 3 visits 10 slots, if the block holds them.
    if (bound >= 0)
        count = bound;
    // Elements start after the dimension words, rounded up for the element. With one dimension and
    // 8-byte elements aligned to 8 the header is 8, so a 40-byte block holds (40 - 8) / 8 = 4
    // slots.
    int32_t const header = elt.AlignDatumCore(dims * kDimWordSize, 0);
    int32_t const size = elt.DataSizeCore(0);
    // Elements of no bytes hold no handle, however many the bound names.
    if (size <= 0)
        return 0;
    // A block shorter than its bound (from a reader or a resizer) holds
    // fewer slots: those are all there is to visit.
    count = std::min(count, blockSize > header ? (blockSize - header) / size : 0);
    int32_t released = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* const at = *h + header + static_cast<intptr_t>(i) * size;
        released += elt.DeflateData(at, at + size, kDeflateDispose);
    }
    return released;
}

}  // namespace

MgErr InflateDefDataTDR(TDR const& td, void* data) {
    return Inflate(td, data, kInflateFresh);
}

MgErr InflateMissingDataTDR(TDR const& td, void* data) {
    return Inflate(td, data, kInflateMissing);
}

MgErr InflateDefData_Old(DSTM const* map, int32_t index, void* data) {
    TDR const td = DSTMEntryTD(map, index);
    // Must run before Inflate, which clears the old handles out of the datum.
    if (td.DataShape1() && data)
        td.DeflateData(data, kDeflateDispose);
    return Inflate(td, data, kInflateFresh);
}

MgErr InflateDefDataForCINDSTM(DSTM const* map, int32_t index, void* data) {
    return Inflate(DSTMEntryTD(map, index), data, kInflateMissing);
}

MgErr InflateDefDataForCIN(DSHandle flat, int32_t off, void* data) {
    TDR td;
    ZBContext* context = nullptr;
    if (MgErr err = TDRFromOwnedFlatHandle(flat, off, &td, &context))
        return err;
    return Inflate(td, data, kInflateMissing);
}

int32_t DeflateDataTDR(TDR const& td, void* start, void* end) {
    return DeflateRange(td, start, end, kDeflateDispose);
}

int32_t DeflateDataTDR(TDR const& td, void* data) {
    // A null datum is caught before EndOf does arithmetic on it.
    return data ? DeflateRange(td, data, EndOf(td, data), kDeflateDispose) : 0;
}

int32_t DeflateSubDataTDR(TDR const& td, void* start, void* end) {
    return DeflateRange(td, start, end, kDeflateEmpty);
}

int32_t DeflateData_Old(DSTM const* map, int32_t index, void* start, void* end) {
    return DeflateRange(DSTMEntryTD(map, index), start, end, kDeflateDispose);
}

int32_t DeflateSubData_OldDSTM(DSTM const* map, int32_t index, void* start, void* end) {
    return DeflateRange(DSTMEntryTD(map, index), start, end, kDeflateEmpty);
}

int32_t DeflateDataWithStandardTop(DSTM const* map, int32_t index, void* data) {
    return DeflateDataTDR(DSTMEntryTD(map, index), data);
}

extern "C" int32_t DeflateData(uint8_t const* flat, void* start, void* end) {
    return DeflateRange(TDRFromOwnFlatTD(flat), start, end, kDeflateDispose);
}

extern "C" int32_t DeflateSubData(uint8_t const* flat, void* start, void* end) {
    return DeflateRange(TDRFromOwnFlatTD(flat), start, end, kDeflateEmpty);
}

extern "C" int32_t DeflateSubData_Old(DSHandle flat, int32_t off, void* start, void* end) {
    return DeflateRange(TDRFromFlatHandle(flat, off), start, end, kDeflateEmpty);
}

int32_t DeflateArrayElts(TDR const& elt, int32_t dims, DSHandle h, TDRArrayBase const& array) {
    // A bound is zero or more. A variable dimension (-1) and a fixed length (negative through bit
    // 31) both pass -1, and the dimension words in the block then give the count.
    int32_t const first = array.GetNumDims() > 0 ? array.GetDimSize(0) : -1;
    return DeflateElts(elt, dims, h, first >= 0 ? first : -1);
}

int32_t DeflateArrayEltsByDims(TDR const& elt, int32_t dims, DSHandle h) {
    return DeflateElts(elt, dims, h, -1);
}

int32_t ShrinkDSTMEntryData(DSTMEntry const& entry, void* start, void* end, int32_t mode) {
    uint32_t const flags = entry.GetFlags();
    // Compared as integers, since < on pointers into different objects has no specified result in
    // C++.
    if ((flags & 0x3) || reinterpret_cast<uintptr_t>(start) >= reinterpret_cast<uintptr_t>(end))
        return 0;
    return entry.GetTD().ShrinkData(flags, start, end, mode);
}

uint32_t MinU32(uint32_t a, uint32_t b) {
    return std::min(a, b);
}
