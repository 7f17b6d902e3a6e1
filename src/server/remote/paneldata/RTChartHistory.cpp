/*
 * Sends the latest points of a strip chart's ring as a flattened array. GetStripChartHistory is
 * called in pairs: the sizeOnly call acquires the record's mutex and returns the bytes needed, and
 * the writing call fills dest and releases the mutex. In both, RingBuffer describes the memory,
 * PointsToSend decides how many points go out and Select finds them as at most two runs. The
 * second call must follow the first even when nothing can be written, or the mutex stays held.
 */
#include "server/remote/paneldata/RTChartHistory.h"

#include <algorithm>

#include "data/flatten/FlattenEntryPoints.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/report/ThMutex.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/dstm/DSTM.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtchart";

// The ring a host is sent: the history the panel update keeps filled from
// the pending ring compiled code writes to.
ZBChartRing& SelectedView(ProtectedStripChartRec* rec) {
    return rec->history;
}

// The buffer of a view: capacity and (rows) columns, and the points.
struct RingBuffer {
    int32_t capacity = 0;
    int32_t columns = 1;
    uint8_t const* data = nullptr;
    int64_t bytes = 0;

    RingBuffer(ProtectedStripChartRec const* rec, ZBChartRing const& view) {
        auto const h = static_cast<DSHandle>(view.buffer);
        int32_t const size = h && *h ? DSGetHandleSize(h) : 0;
        // Room for two dimension words is required for every chart kind. A missing or short buffer
        // keeps capacity 0 and data null, so that Holds refuses everything.
        if (size < 8 || rec->dataOffset > size)
            return;
        capacity = std::max(zb::LoadNative<int32_t>(*h), 0);
        if (rec->chartKind == 2)
            columns = std::max(zb::LoadNative<int32_t>(*h + 4), 0);
        data = *h + rec->dataOffset;
        bytes = size - rec->dataOffset;
    }
    int64_t PointBytes(int32_t eltSize) const { return int64_t{columns} * eltSize; }
    // The points [first, first + n) lie in the buffer.
    bool Holds(int32_t first, int32_t n, int32_t eltSize) const {
        // The sums are made in 64 bits, so a large first, n or column count does not overflow
        // before the comparison.
        return data && first >= 0 && n >= 0 && int64_t{first} + n <= capacity &&
               (int64_t{first} + n) * PointBytes(eltSize) <= bytes;
    }
    uint8_t const* Point(int32_t p, int32_t eltSize) const { return data + p * PointBytes(eltSize); }
};

// The last p points before the write position, older part first.
struct Selection {
    FlattenGatherChunk chunks[2] = {};
    int32_t count = 0;
};

// With capacity 10, write position 3 and p 5, the runs are points 8 to 9 and then 0 to 2. With p 3
// there is one run, 0 to 2. Chunk counts are in elements, so points are multiplied by the columns.
Selection Select(RingBuffer const& buf, ZBChartRing const& view, int32_t p, int32_t eltSize) {
    Selection s;
    int32_t const pos = std::clamp(view.next, 0, buf.capacity);
    int32_t const cols = buf.columns;
    if (p > pos) {
        int32_t const older = p - pos;
        // Both parts are checked before either is added: the selection is whole or empty.
        if (buf.Holds(buf.capacity - older, older, eltSize) && buf.Holds(0, pos, eltSize)) {
            s.chunks[s.count++] = {older * cols, buf.Point(buf.capacity - older, eltSize)};
            if (pos > 0)
                s.chunks[s.count++] = {pos * cols, buf.Point(0, eltSize)};
        }
    } else if (buf.Holds(pos - p, p, eltSize)) {
        s.chunks[s.count++] = {p * cols, buf.Point(pos - p, eltSize)};
    }
    return s;
}

int32_t PointsToSend(ChartHistoryRequest const& req, ZBChartRing const& view, int32_t capacity, bool* ok) {
    *ok = true;
    // Without prevX the whole filled part is sent.
    if (!req.prevX)
        return std::clamp(view.filled, 0, capacity);
    if (!req.historyType.IsClust()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "GetStripChartHistory: history tdr is not a cluster.";
        *ok = false;
        return 0;
    }
    // A call without prevX resets total to 0, which can leave another caller's value above it;
    // counting then restarts from 0.
    if (*req.prevX > view.total || *req.prevX < 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "GetStripChartHistory: *prevXValue is not correct, setting it to zero.";
        *req.prevX = 0;
    }
    // With total 120 and *prevX 100, 20 points are new. From 0 it would be 120, cut to 50 when
    // capacity and filled are 50.
    return std::clamp(view.total - *req.prevX, 0, std::min(capacity, view.filled));
}

int32_t ElementsSize(TDR const& elt, Selection const& s, int32_t eltSize) {
    int64_t sum = 0;
    bool const perElement = elt.IsArrayBase();
    for (int32_t c = 0; c < s.count; ++c) {
        auto const* p = static_cast<uint8_t const*>(s.chunks[c].first);
        // Here the first element of a run is measured for the whole run; array elements are
        // measured one by one, as their flat sizes can differ.
        if (!perElement) {
            if (s.chunks[c].count > 0)
                sum += int64_t{FlatSizeTDR(elt, p, 0)} * s.chunks[c].count;
            continue;
        }
        for (int32_t i = 0; i < s.chunks[c].count; ++i, p += eltSize)
            sum += FlatSizeTDR(elt, p, 0);
    }
    // The cap leaves room for the caller to add the dimension and total words without overflow.
    return sum > INT32_MAX / 2 ? INT32_MAX / 2 : static_cast<int32_t>(sum);
}

}  // namespace

int32_t GetStripChartHistory(ChartHistoryRequest const& req, uint8_t* dest, int32_t room, int32_t* points,
                             int32_t* columns, bool sizeOnly) {
    ProtectedStripChartRec* const rec = req.record;
    if (!rec)
        return 0;
    ZBChartRing& view = SelectedView(rec);
    // A writing call without dest only releases the mutex, which lets a caller end the pair
    // without taking the history.
    if (!sizeOnly && !dest) {
        if (rec->mutex)
            ThMutexRelease(rec->mutex);
        return 0;
    }
    if (sizeOnly && rec->mutex)
        ThMutexAcquire(rec->mutex);
    RingBuffer const buf(rec, view);
    int32_t const eltSize = req.eltType.DataSizeCore(0);
    int32_t const dims = rec->chartKind == 2 ? 2 : 1;
    bool ok = true;
    int32_t const p = PointsToSend(req, view, buf.capacity, &ok);
    Selection const sel = ok ? Select(buf, view, p, eltSize) : Selection{};
    // Falls to 0 when the buffer does not hold the selected points, so the dimension written
    // matches the data.
    int32_t const sent = sel.count ? p : 0;
    int32_t written = 0;
    if (ok && sizeOnly) {
        // Elements, one word per dimension and one for the total: 5 points of 8 flat bytes in one
        // dimension need 40 + 4 + 4 = 48.
        written = (sent > 0 && buf.columns > 0 ? ElementsSize(req.eltType, sel, eltSize) : 0) + 4 * dims + 4;
    } else if (ok) {
        int32_t const dimSizes[2] = {sent, buf.columns};
        MgErr err = room >= 4 ? mgNoErr : mgArgErr;
        uint8_t* out = dest;
        if (!err) {
            SetALong(out, view.total);
            out = FlattenArrayGather(out + 4, dest + room, req.eltType, dims, dimSizes, sel.count, sel.chunks, &err);
        }
        written = err ? 0 : static_cast<int32_t>(out - dest);
        if (points)
            *points = req.prevX ? sent : view.total;
        if (columns)
            *columns = buf.columns;
        // With prevX the caller's mark moves up to total and the ring is kept; without it the ring
        // is emptied. This comes after total has been written and reported, and the sizeOnly call
        // leaves these counters alone.
        if (req.prevX)
            *req.prevX = view.total;
        else
            view.total = view.filled = view.next = 0;
    }
    if (!sizeOnly && rec->mutex)
        ThMutexRelease(rec->mutex);
    return written;
}

// Follows a fixed path: the entry's cluster, the cluster that is its element 0, then that one's
// element 3, which must be an array. An index out of range or another type on the way gives an
// empty TDR.
TDR ArrayTDRFromHistoryTMI(DSTM const* map, uint32_t typeIndex) {
    if (!map || typeIndex >= map->GetNumEntries())
        return TDR();
    TDR const entry = map->GetEntry(typeIndex).GetTD();
    if (!entry.IsClust())
        return TDR();
    TDR const inner = TDRCluster(entry.GetTDImpPtr()).GetEltTD(0);
    if (!inner.IsClust())
        return TDR();
    TDR const history = TDRCluster(inner.GetTDImpPtr()).GetEltTD(3);
    return history.IsArrayBase() ? history : TDR();
}
