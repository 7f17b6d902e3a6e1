#include "panel/fpdata/ChartRecords.h"

#include <algorithm>
#include <cstddef>

#include "data/arrays/ChartHistory.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPDataHooks.h"
#include "panel/fpdata/FPLock.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"

static const char _rcsid_[] = "";

// The ring of the code header is the data layer's ring.
static_assert(sizeof(ZBChartRing) == sizeof(ChartHistoryRing) && alignof(ZBChartRing) == alignof(ChartHistoryRing));
static_assert(offsetof(ZBChartRing, total) == offsetof(ChartHistoryRing, total) &&
              offsetof(ZBChartRing, filled) == offsetof(ChartHistoryRing, filled) &&
              offsetof(ZBChartRing, next) == offsetof(ChartHistoryRing, next) &&
              offsetof(ZBChartRing, buffer) == offsetof(ChartHistoryRing, buffer));

namespace zb::fpdata {

namespace {

constexpr char kModule[] = "panel/fpexec";
constexpr int16_t kVectorChart = 1;
constexpr int32_t kChartEntryHead = 4;
constexpr int32_t kChartItemSize = 12;

ChartHistoryRing* Ring(ZBChartRing* r) {
    return reinterpret_cast<ChartHistoryRing*>(r);
}

int32_t Capacity(ZBChartRing const& r) {
    auto const h = static_cast<DSHandle>(r.buffer);
    return h && *h && DSGetHandleSize(h) >= 4 ? zb::LoadNative<int32_t>(*h) : 0;
}

VirtualInstrument* PanelVI(DSHeader* ds) {
    return static_cast<VirtualInstrument*>(ds->vi);
}

void ClearPending(ProtectedStripChartRec* rec) {
    rec->pending.total = rec->pending.filled = rec->pending.next = 0;
}

// The pending slots in write order: from the write index on when the ring
// wrapped, then from its start.
template <class Append>
void AppendInWriteOrder(ProtectedStripChartRec* rec, int32_t capacity, int32_t count, Append append) {
    auto* const base = *static_cast<DSHandle>(rec->pending.buffer) + rec->dataOffset;
    if (count < capacity) {
        append(base, count);
        return;
    }
    int32_t const from = std::clamp(rec->pending.next, 0, capacity - 1);
    append(base + static_cast<ptrdiff_t>(from) * rec->sampleSize, capacity - from);
    if (from > 0)
        append(base, from);
}

bool PendingFits(ProtectedStripChartRec const* rec, int32_t capacity) {
    auto const h = static_cast<DSHandle>(rec->pending.buffer);
    return capacity > 0 && rec->sampleSize > 0 && h && *h &&
           DSGetHandleSize(h) >= int64_t{rec->dataOffset} + int64_t{capacity} * rec->sampleSize;
}

// Flat and strip samples: P samples pending, of which the ring keeps the
// newest C; the history counts the others as passed over.
int32_t FlushPoints(DSHeader* ds, ProtectedStripChartRec* rec, int32_t object, int32_t chart) {
    FPLock const lock(rec->mutex);
    int32_t const p = rec->pending.total;
    if (p == 0)
        return 0;
    int32_t const c = Capacity(rec->pending);
    if (PendingFits(rec, c)) {
        if (int64_t{rec->history.total} + p > INT32_MAX)
            ResetChartHistory(nullptr, nullptr, PanelVI(ds), Ring(&rec->history), object, chart);
        AppendInWriteOrder(rec, c, std::min(p, c), [&](uint8_t const* from, int32_t n) {
            AccumChartPoints(rec->sampleSize, rec->dataOffset, from, n, Ring(&rec->history), nullptr, nullptr,
                             PanelVI(ds), object, chart);
        });
        if (p > c)
            rec->history.total = static_cast<int32_t>(std::min<int64_t>(int64_t{rec->history.total} + (p - c),
                                                                         INT32_MAX));
    }
    ClearPending(rec);
    return 1;
}

int32_t FlushWaveforms(DSHeader* ds, ProtectedStripChartRec* rec, TDR const& elt, int32_t object, int32_t chart) {
    FPLock const lock(rec->mutex);
    int32_t const c = Capacity(rec->pending);
    int32_t const p = std::min(rec->pending.filled, c);
    if (rec->pending.total == 0)
        return 0;
    if (p > 0 && PendingFits(rec, c))
        AppendInWriteOrder(rec, c, p, [&](uint8_t const* from, int32_t n) {
            AccumChartWaveforms(rec->sampleSize, rec->dataOffset, nullptr, nullptr, from, n, Ring(&rec->history), elt,
                                PanelVI(ds), object, chart);
        });
    ClearPending(rec);
    return 1;
}

// The element type of the history of the item's type-map entry.
TDR SampleType(DSHeader* ds, int32_t typeIndex) {
    DSTM const* const map = DataSpaceOf(ds) ? DataSpaceOf(ds)->TypeMap() : nullptr;
    if (!map || typeIndex < 0 || static_cast<uint32_t>(typeIndex) >= map->GetNumEntries())
        return TDR();
    TDR const type = map->GetEntry(static_cast<uint32_t>(typeIndex)).GetTD();
    return type.IsArray() ? TDRArray(type.GetTDImpPtr(), 1).GetEltTD() : type;
}

// fn(record) under the record's mutex; nothing for no samples.
template <class Fn>
MgErr UnderRecord(DSHeader* ds, void const* samples, int32_t count, uint32_t offset, Fn fn) {
    if (count == 0)
        return mgNoErr;
    ProtectedStripChartRec* const rec = ChartRecordAt(ds, offset);
    if (!rec || count < 0 || !samples)
        return mgArgErr;
    FPLock const lock(rec->mutex);
    return fn(rec);
}

int32_t AsObject(void* c) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(c));
}

}  // namespace

ProtectedStripChartRec* ChartRecordAt(DSHeader* ds, uint32_t offset) {
    return static_cast<ProtectedStripChartRec*>(DSAddress(ds, offset, sizeof(ProtectedStripChartRec)));
}

MgErr InitDisposeProtectedStripChartRec(DSHeader* ds, uint32_t offset, int32_t create) {
    ProtectedStripChartRec* const rec = ChartRecordAt(ds, offset);
    if (!rec)
        return mgArgErr;
    MgErr err = mgNoErr;
    if (create) {
        err = ThMutexCreate(&rec->mutex, nullptr);
    } else {
        ThMutexDestroy(rec->mutex);
        rec->mutex = nullptr;
    }
    CallFPHook(gFPDataHooks.chartProtocolState, ds, offset, create);
    return err;
}

MgErr WriteVectChartHistoryData(DSHeader* ds, void* samples, int32_t count, uint32_t offset, int32_t passed, void* a,
                                void* b, void* c) {
    return UnderRecord(ds, samples, count, offset, [&](ProtectedStripChartRec* rec) {
        return AccumChartPoints(rec->sampleSize, rec->dataOffset, samples, count, Ring(&rec->pending), a, b,
                                PanelVI(ds), AsObject(c), passed);
    });
}

MgErr WriteVectStripChartHistoryDataUID(DSHeader* ds, void* samples, int32_t count, uint32_t offset, int32_t,
                                        void* a, void* b, void* c) {
    return WriteVectChartHistoryData(ds, samples, count, offset, 0, a, b, c);
}

MgErr WriteNonFlatVectChartHistoryData(DSHeader* ds, void* samples, int32_t count, uint32_t offset, DSTM* map,
                                       uint32_t typeIndex, void* a, void* b, void* c) {
    TDR const type = map && typeIndex < map->GetNumEntries() ? map->GetEntry(typeIndex).GetTD() : TDR();
    return UnderRecord(ds, samples, count, offset, [&](ProtectedStripChartRec* rec) {
        return AccumChartWaveforms(rec->sampleSize, rec->dataOffset, a, b, samples, count, Ring(&rec->pending), type,
                                   PanelVI(ds), AsObject(c), 0);
    });
}

MgErr Write2DStripChartHistoryData(DSHeader* ds, void* samples, int32_t count, uint32_t offset, DSTM* map,
                                   uint32_t typeIndex, void* a, void* b, void* c, void* d) {
    TDR const type = map && typeIndex < map->GetNumEntries() ? map->GetEntry(typeIndex).GetTD() : TDR();
    return UnderRecord(ds, samples, count, offset, [&](ProtectedStripChartRec* rec) {
        return SpectroAccum(rec->sampleSize, rec->dataOffset, a, b, static_cast<DSHandle const*>(samples),
                            Ring(&rec->pending), d, type, 0, PanelVI(ds), AsObject(c), 0);
    });
}

int32_t DCOContainsChart(DSHeader* ds, int32_t index) {
    if (!ds || ds->dcoTableOffset < static_cast<int32_t>(sizeof(DSHeader)))
        return 0;
    DCORecord const* const entry = DCOAt(ds, index);
    if (!entry || static_cast<int16_t>(entry->reserved0) != index) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "dcoIndex out of range in DCOContainsChart";
        return 0;
    }
    return (entry->copyFlags & kEntFlagChart) ? 1 : 0;
}

void UpdateChartHistoryRecord(DSHeader* ds, int32_t index) {
    if (!DCOContainsChart(ds, index))
        return;
    DSInfo const* const info = DSInfoPtr(DataSpaceOf(ds));
    int32_t const n = info ? info->reserved60 : 0;
    int64_t at = info ? info->tableEOffset : 0;
    for (int32_t e = 0; e < n; ++e) {
        auto const* const head = static_cast<int16_t const*>(DSAddress(ds, at, kChartEntryHead));
        if (!head)
            break;
        int32_t const items = head[1] > 0 ? head[1] : 0;
        if (head[0] != index) {
            at += kChartEntryHead + int64_t{kChartItemSize} * items;
            continue;
        }
        auto const* const item =
            static_cast<int32_t const*>(DSAddress(ds, at + kChartEntryHead, int64_t{kChartItemSize} * items));
        for (int32_t i = 0; item && i < items; ++i) {
            ProtectedStripChartRec* const rec = ChartRecordAt(ds, static_cast<uint32_t>(item[3 * i + 2]));
            if (!rec)
                continue;
            TDR const sample = SampleType(ds, item[3 * i + 1]);
            if (rec->chartKind == kVectorChart && sample.IsMDT())
                FlushWaveforms(ds, rec, sample, index, i);
            else
                FlushPoints(ds, rec, index, i);
        }
        return;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "dcoIndex out of range in UpdateChartHistoryRecord()";
}

}  // namespace zb::fpdata
