#include "editor/appres/DSStats.h"

#include <algorithm>

#include "data/core/ArraySizing.h"
#include "data/core/TDParts.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/descriptor/TDHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/DSStats";

using Bytes = uint8_t const*;

// The handle (or object pointer) stored at the datum; null when the range
// cannot hold one.
void* PointerAt(Bytes p, Bytes end) {
    if (size_t(end - p) < sizeof(void*))
        return nullptr;
    return zb::LoadNative<void*>(p);
}

int32_t HandleSize(void* h) {
    return h ? DSGetHandleSize(static_cast<UHandle>(h)) : 0;
}

// The product of the dimension words at the start of the handle; -1 when
// it does not fit.
int64_t ElementCount(UHandle h, int32_t dims) {
    int32_t const size = DSGetHandleSize(h);
    if (dims < 0 || int64_t(dims) * 4 > size)
        return -1;
    int64_t n = 1;
    for (int32_t i = 0; i < dims; ++i) {
        n *= zb::LoadNative<int32_t>(*h + 4 * i);
        if (n < 0 || n > INT32_MAX)
            return -1;
    }
    return n;
}

int32_t WalkArray(WalkTypedDataProc proc, int32_t postOrder, void* context, TDR const& td, Bytes start,
                  Bytes end) {
    auto const h = static_cast<UHandle>(PointerAt(start, end));
    if (!h)
        return 0;
    if (!postOrder)
        proc(context, start, td);
    int32_t n = 1;
    TDR const elt = EltOf(td);
    if (elt.DataShape1()) {
        int32_t const dims = NumDims(td);
        int64_t const count = ElementCount(h, dims);
        if (count < 0) {
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "allocated array too large";
        } else {
            Bytes const data = *h;
            Bytes const dataEnd = data + DSGetHandleSize(h);
            int32_t const size = elt.DataSizeCore(0);
            Bytes p = data + ArrayHeaderSize(elt, dims);
            for (int64_t i = 0; i < count && size > 0 && p + size <= dataEnd; ++i, p += size)
                n += WalkTypedData(proc, postOrder, context, elt, p, p + size);
        }
    }
    if (postOrder)
        proc(context, start, td);
    return n;
}

int32_t WalkElements(WalkTypedDataProc proc, int32_t postOrder, void* context, TDR const& td, Bytes start,
                     Bytes end) {
    bool const repeated = td.GetTypeCode() == 0x64;
    int32_t const count = repeated ? RepeatCount(td) : NumElts(td);
    int32_t n = 0;
    int32_t off = 0;
    for (int32_t i = 0; i < count; ++i) {
        TDR const elt = repeated ? EltOf(td) : EltAt(td, i);
        off = elt.AlignDatumCore(off, 0);
        if (off >= end - start)
            break;
        Bytes const p = start + off;
        n += WalkTypedData(proc, postOrder, context, elt, p, std::min(p + elt.DataSizeCore(0), end));
        off += elt.DataSizeCore(0);
    }
    return n;
}

}  // namespace

void CalcDSStats(void* acc, void const* p, TDR const& td) {
    if (!p) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "CalcDSStats: p = NULL!";
        return;
    }
    auto* const stats = static_cast<DSStatsAcc*>(acc);
    TDTypeCode const code = td.GetTypeCode();
    int32_t handles = 0;
    int32_t bytes = 0;
    if (code == 0x53) {
        if (auto const* v = zb::LoadNative<ZbVariant const*>(p))
            v->CalcStats(&handles, &bytes);
    } else if (code == 0x32 || td.DataShape1()) {
        handles = 1;
        bytes = HandleSize(zb::LoadNative<void*>(p));
    } else {
        bytes = td.DataSizeCore(0);
    }
    if (handles >= 0)
        stats->handles += handles;
    if (bytes >= 0)
        stats->bytes += bytes;
    if ((handles < 0 || bytes < 0) && code != 0x53)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "CalcDSStats: Error from GetDataHandleSize(" << p << ")";
}

int32_t WalkTypedData(WalkTypedDataProc proc, int32_t postOrder, void* context, TDR const& td, void const* start,
                      void const* end) {
    auto const s = static_cast<Bytes>(start);
    auto const e = static_cast<Bytes>(end);
    if (!s || !(s < e))
        return 0;
    switch (td.GetTypeCode()) {
        case 0x54: {
            Bytes const limit = std::min(s + td.DataSizeCore(0), e);
            return WalkTypedData(proc, postOrder, context, CarriedCluster(td), s, limit);
        }
        case 0x50:
        case 0x64:
            return WalkElements(proc, postOrder, context, td, s, e);
        case 0x40:
            return WalkArray(proc, postOrder, context, td, s, e);
        case 0x3F:
            return 0;
        case 0x30:
        case 0x33:
        case 0x37:
            if (!PointerAt(s, e))
                return 0;
            proc(context, s, td);
            return 1;
        case 0xF0:
        case 0xF2:
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "what?";
            return 0;
        default: {
            int32_t n = 0;
            if (td.DataShape1()) {
                if (!PointerAt(s, e))
                    return 0;
                n = 1;
            }
            proc(context, s, td);
            return n;
        }
    }
}

void ShellComputeDSStats(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes) {
    if ((!handles && !bytes) || !data || size <= 0)
        return;
    DSStatsAcc acc;
    auto const start = static_cast<uint8_t const*>(data);
    WalkTypedData(CalcDSStats, 0, &acc, td, start, start + size);
    if (handles)
        *handles += acc.handles;
    if (bytes)
        *bytes += acc.bytes;
}
