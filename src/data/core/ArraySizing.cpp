#include "data/core/ArraySizing.h"

#include "data/core/DataSize.h"
#include "data/core/DataSources.h"
#include "data/core/FlatTDForms.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kKeepCount = -1;
constexpr int32_t kDimWordSize = static_cast<int32_t>(sizeof(int32_t));

uint8_t* EltAt(DSHandle h, int32_t header, int32_t eltSize, int32_t i) {
    return *h + header + static_cast<intptr_t>(i) * eltSize;
}

// Frees the inner handles of elements [from, to), as one run.
void DeflateElts(TDR const& elt, DSHandle h, int32_t header, int32_t eltSize, int32_t from, int32_t to) {
    if (to > from && elt.GetTDImpPtr())
        elt.GetTDImpPtr()->ReleaseDataRun(EltAt(h, header, eltSize, from), to - from);
}

// The numeric descriptor of a type code, as the built-in table holds it.
TDR NumericTD(int32_t code) {
    uint8_t const flat[] = {0x00, 0x04, 0x00, static_cast<uint8_t>(code)};
    return TDRFromFlatTD(flat, sizeof flat, 0, kFlatTDCurrentVersion);
}

}  // namespace

int32_t ReportUnroundedArrayEltNum(int32_t count, int32_t rounded) {
    DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal)
        << "Algorithm Error in RoundUpArrayEltNum, rounded=" << rounded;
    return count;
}

int32_t ArrayHeaderSize(TDR const& elt, int32_t dims) {
    return elt.AlignDatumCore(kDimWordSize * dims, 0);
}

int32_t ArrayHandleEltCount(DSHandle h, int32_t dims) {
    if (!h || !*h)
        return 0;
    if (dims == 1)
        return ArrayLengthWord(h);
    return NArrayElts(dims, reinterpret_cast<int32_t const*>(*h));
}

MgErr SetArraySizeFromTDR(TDR const& elt, int32_t dims, DSHandle* h, int32_t n) {
    if (elt.IsArray()) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn)
            << "SetArraySizeFromTDR: array element cannot be an array";
        return mgArgErr;
    }
    if (!h)
        return mgArgErr;
    int32_t const old = ArrayHandleEltCount(*h, dims);
    if (old < 0) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn)
            << "SetArraySizeFromTDR: array too large? nstrt=" << old;
        return mgArgErr;
    }
    int32_t const eltSize = elt.DataSizeCore(0);
    bool const keep = n == kKeepCount;
    if (keep)
        n = 0;
    if (!ArrayCountRepresentable(n, eltSize))
        return mFullErr;
    int32_t const header = ArrayHeaderSize(elt, dims);
    auto const size = static_cast<uint32_t>(n * eltSize + header);
    if (*h && old >= n) {
        if (old == n)
            return mgNoErr;
        if (elt.DataShape1())
            DeflateElts(elt, *h, header, eltSize, n, old);
        if (n == 0 && !keep)
            ClearMem(**h, static_cast<uint32_t>(header));
        return DSSetHandleSize(*h, size);
    }
    if (*h) {
        if (MgErr err = DSSetHandleSize(*h, size))
            return err;
        ClearMem(EltAt(*h, header, eltSize, old), static_cast<uint32_t>((n - old) * eltSize));
    } else {
        if (n == 0 && !keep)
            return mgNoErr;
        *h = DSNewHClr(size);
        if (!*h)
            return mFullErr;
    }
    if (old < n && elt.ContainsBoundedOrFixed())
        for (int32_t i = old; i < n; ++i)
            elt.InflateDefData(EltAt(*h, header, eltSize, i), 0);
    return mgNoErr;
}

MgErr SetArraySizeAndDim(TDR const& elt, DSHandle* h, int32_t n) {
    MgErr const err = SetArraySizeFromTDR(elt, 1, h, n);
    if (err == mgNoErr && *h)
        zb::StoreNative(**h, n);
    return err;
}

MgErr SetArraySizeDSTM(DSTM const* map, int32_t entry, int32_t dims, DSHandle* h, int32_t n) {
    return SetArraySizeFromTDR(DSTMEntryTD(map, entry), dims, h, n);
}

MgErr SetArraySzAndInflateNewEltTDR(TDR const& elt, int32_t eltSize, int32_t dims, DSHandle* h, int32_t n) {
    if (!h)
        return mgArgErr;
    int32_t const oldBytes = *h ? DSGetHandleSize(*h) : 0;
    int32_t const old = ArrayHandleEltCount(*h, dims);
    if (MgErr err = SetArraySizeFromTDR(elt, dims, h, n))
        return err;
    if (old >= n || !*h || elt.ContainsBoundedOrFixed())
        return mgNoErr;
    int32_t const header = ArrayHeaderSize(elt, dims);
    for (int32_t i = old; i < n; ++i) {
        MgErr const err = elt.InflateDefData(EltAt(*h, header, eltSize, i), 0);
        if (err == mgNoErr)
            continue;
        DeflateElts(elt, *h, header, eltSize, old, i + 1);
        if (oldBytes) {
            // Shrinking gives the block back its former size whatever the memory left.
            DSSetHandleSize(*h, static_cast<uint32_t>(oldBytes));
        } else {
            DSDisposeHandle(*h);
            *h = nullptr;
        }
        return err;
    }
    return mgNoErr;
}

MgErr SetArraySzAndInflateNewEltDSTM(DSTM const* map, int32_t entry, int32_t dims, DSHandle* h, int32_t n) {
    TDR const elt = DSTMEntryTD(map, entry);
    return SetArraySzAndInflateNewEltTDR(elt, elt.DataSizeCore(0), dims, h, n);
}

MgErr ArrayResizeTDR(TDR const& elt, int32_t dims, DSHandle* h, DSHandle shape) {
    if (!h)
        return mgArgErr;
    int32_t n = ArrayHandleEltCount(shape, dims > 1 ? dims : 1);
    if (n < 0)
        return mFullErr;
    if (dims > 1 && n == 0 && shape) {
        auto const* words = reinterpret_cast<int32_t const*>(*shape);
        for (int32_t i = 0; i < dims; ++i)
            if (words[i] != 0)
                n = kKeepCount;
    }
    if (MgErr err = SetArraySizeFromTDR(elt, dims, h, n))
        return err;
    if (*h) {
        auto const bytes = static_cast<uint32_t>(kDimWordSize * dims);
        if (shape)
            MoveBlock(*shape, **h, bytes);
        else
            ClearMem(**h, bytes);
    }
    return mgNoErr;
}

MgErr ArrayResizeDSTM(DSTM const* map, int32_t entry, int32_t dims, DSHandle* h, DSHandle shape) {
    return ArrayResizeTDR(DSTMEntryTD(map, entry), dims, h, shape);
}

MgErr VectorResizeTDR(TDR const& elt, DSHandle* h, DSHandle src) {
    return SetArraySizeAndDim(elt, h, ArrayLengthWord(src));
}

MgErr VectorResizeRT(DSTM const* map, int32_t entry, DSHandle* h, DSHandle src) {
    return VectorResizeTDR(DSTMEntryTD(map, entry), h, src);
}

bool ContainsBoundedOrFixedTDR(TDR const& td) {
    return td.ContainsBoundedOrFixed();
}

MgErr SetArraySize(DSHandle flat, int32_t off, int32_t dims, DSHandle* h, int32_t n) {
    TDR const elt = TDRFromFlatHandle(flat, off);
    if (elt.IsEmpty())
        return bogusError;
    return SetArraySizeFromTDR(elt, dims, h, n);
}

MgErr SetArraySzAndInflateNewElt(DSHandle flat, int32_t off, int32_t dims, DSHandle* h, int32_t n) {
    TDR const elt = TDRFromFlatHandle(flat, off);
    if (elt.IsEmpty())
        return bogusError;
    return SetArraySzAndInflateNewEltTDR(elt, elt.DataSizeCore(0), dims, h, n);
}

MgErr VectorResize(DSHandle flat, DSHandle* h, DSHandle src) {
    TDR const elt = TDRFromFlatHandle(flat, 0);
    if (elt.IsEmpty())
        return bogusError;
    return VectorResizeTDR(elt, h, src);
}

MgErr NumericArrayResize(int32_t code, int32_t dims, DSHandle* h, int32_t n) {
    int32_t const low = code & 0xFF;
    if (low == 0 || low > 0x1E || dims <= 0 || !h)
        return mgArgErr;
    TDR const elt = NumericTD(low);
    if (elt.IsEmpty())
        return bogusError;
    if (n == 0 && !*h) {
        *h = DSNewHClr(static_cast<uint32_t>(ArrayHeaderSize(elt, dims)));
        return *h ? mgNoErr : mFullErr;
    }
    return SetArraySizeFromTDR(elt, dims, h, n);
}

MgErr CINSetArraySize(DSHandle h, uint8_t const* flatCluster, int32_t k, int32_t n) {
    TDRCluster const cluster(TDRFromOwnFlatTD(flatCluster).GetTDImpPtr(), 1);
    int32_t const count = cluster.GetNumElts();
    if (k < 0 || k >= count) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal)
            << "CINSetArraySize: elmtNum " << k << " out of range 0 <= elmtNum < " << count;
        return mgArgErr;
    }
    if (!h)
        return mgArgErr;
    TDR const elt = cluster.GetEltTD(static_cast<uint32_t>(k));
    if (elt.IsArrayBase()) {
        TDRArrayBase const array(elt.GetTDImpPtr(), 1);
        return SetArraySizeFromTDR(array.GetEltTD(), array.GetNumDims(), &h, n);
    }
    if (elt.IsStringBase())
        return n >= 0 && n <= INT32_MAX - 4 ? DSSetHandleSize(h, static_cast<uint32_t>(n) + 4) : mFullErr;
    DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal)
        << "CINSetArraySize: non-array detected, type=0x" << DbgFmtNum(static_cast<long>(elt.GetTypeCode()), "%lx");
    return mgArgErr;
}
