/*
 * New chart data is appended to a ring buffer whose oldest slots are overwritten once it is full.
 * Each accumulate function wraps the ring in a Slots view, checks that the buffer really holds the
 * slots, resets the history if the running total would overflow, and then writes and advances. A
 * slot is one point, one waveform or, in SpectroAccum, a whole column of elements. Waveforms must
 * also follow in time: one that starts before the end of its predecessor resets the history. Plain
 * data is moved in blocks, while typed data is copied element by element.
 */
#include "data/arrays/ChartHistory.h"

#include <algorithm>
#include <cstring>

#include "data/arrays/ChartHistoryServices.h"
#include "data/core/ArraySizing.h"
#include "data/core/DataSources.h"
#include "data/core/FixedPoint128.h"
#include "data/core/VIDataContext.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

// Index of the 32-bit word in the buffer's header that holds the elements per column; word 0 holds
// the capacity.
constexpr int32_t kColumnLengthWord = 1;

int32_t BufferWord(ChartHistoryRing const* ring, int32_t i) {
    // A missing buffer reads as 0, which as a capacity makes the callers stop before they touch
    // any slot.
    return ring->buffer && *ring->buffer ? zb::LoadNative<int32_t>(*ring->buffer + 4 * i) : 0;
}

// The ring's slots of slot bytes each: false when the buffer does not hold
// them all.
struct Slots {
    ChartHistoryRing* ring;
    int32_t header;
    int64_t bytes;
    int32_t capacity;

    bool Fit() const {
        // Must hold before At or a write, since neither checks its range. The byte count is 64
        // bits wide, so capacity times slot size does not wrap.
        return ring && ring->buffer && capacity > 0 && bytes > 0 && header >= 0 &&
               DSGetHandleSize(ring->buffer) >= header + capacity * bytes && ring->next >= 0 &&
               ring->next < capacity;
    }
    uint8_t* At(int32_t i) const { return *ring->buffer + header + i * bytes; }
    bool WouldOverflow(int32_t c) const { return static_cast<int64_t>(ring->total) + c > INT32_MAX; }

    // Next, filled and total over c slots written or passed over.
    void Advance(int32_t c) const {
        // With capacity 8, next 6 and filled 5, adding 4 slots gives next 2 and filled 8. The
        // total keeps growing past the capacity, so callers test WouldOverflow first.
        ring->next = static_cast<int32_t>((static_cast<int64_t>(ring->next) + c) % capacity);
        ring->filled = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(ring->filled) + c, capacity));
        ring->total += c;
    }
    // Of more than the capacity only the last capacity slots are written.
    void PassOverSurplus(uint8_t const*& src, int32_t& c) const {
        if (c <= capacity)
            return;
        // Next moves on as if the skipped slots had been written. With capacity 4, next 1 and 10
        // slots, 6 are skipped and next becomes 3; writing the last 4 brings it back to 3, just as
        // writing all 10 would. Filled is left to the Advance that follows.
        int32_t const skipped = c - capacity;
        ring->next = static_cast<int32_t>((static_cast<int64_t>(ring->next) + skipped) % capacity);
        ring->total += skipped;
        src += skipped * bytes;
        c = capacity;
    }
    // c slots from src, from next on and on from slot 0.
    void WrapCopy(uint8_t const* src, int32_t c) const {
        // Needs c to be no more than the capacity, or the second move would run past the buffer.
        // With capacity 8, next 6 and c 4, two slots go to 6 and 7 and two to 0 and 1.
        int32_t const first = std::min(capacity - ring->next, c);
        MoveBlock(src, At(ring->next), static_cast<uint32_t>(first * bytes));
        MoveBlock(src + first * bytes, At(0), static_cast<uint32_t>((c - first) * bytes));
        Advance(c);
    }
};

// Where a waveform keeps its start time, interval and samples, found
// through the cluster that lays it out.
struct WaveformFields {
    TDRCluster cluster;
    int32_t t0 = -1, dt = -1, y = -1;

    bool Of(TDR const& elt) {
        // An MDT type reaches its cluster through its measure data; another type is taken as the
        // cluster itself. The first three elements must be start time, interval and samples, in
        // that order.
        cluster = elt.IsMDT() ? TDRCluster(TDRMeasureData(elt.GetTDImpPtr(), 1).GetClusterTD())
                              : TDRCluster(elt.GetTDImpPtr(), 1);
        if (cluster.IsEmpty() || cluster.GetNumElts() < 3)
            return false;
        t0 = cluster.GetEltOffset(0, 0);
        dt = cluster.GetEltOffset(1, 0);
        y = cluster.GetEltOffset(2, 0);
        return true;
    }
    int32_t Samples(uint8_t const* w) const {
        DSHandle const h = zb::LoadNative<DSHandle>(w + y);
        return h && *h ? zb::LoadNative<int32_t>(*h) : 0;
    }
    FixedPoint128 Start(uint8_t const* w) const {
        return FixedPoint128(zb::LoadNative<tFixedPoint128Types::i128DataUnion>(w + t0));
    }
    // The time of the last sample: t0 + dt x (samples - 1), in fixed point.
    FixedPoint128 End(uint8_t const* w) const {
        FixedPoint128 const step(zb::LoadNative<double>(w + dt));
        // Requires at least one sample, since 0 would wrap to a huge factor; StartsEarly tests for
        // that first.
        auto const m = static_cast<uint32_t>(Samples(w) - 1);
        uint32_t words[4];
        uint64_t carry = 0;
        // Word 3 is the least significant, so the multiplication runs from it upwards. A 32-bit
        // product plus a 32-bit carry fits in 64 bits.
        for (int32_t i = 3; i >= 0; --i) {
            uint64_t const p = static_cast<uint64_t>(step.Word(i)) * m + carry;
            words[i] = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
        return Start(w) + FixedPoint128::FromWords(words[0], words[1], words[2], words[3]);
    }
    // A deep copy of the waveform, field by field.
    MgErr Copy(uint8_t const* w, uint8_t* to, ZBContext* context) const { return cluster.CopyData(w, to, context, 0); }
    // w starts before the last sample of the waveform before it.
    bool StartsEarly(uint8_t const* w, uint8_t const* before) const {
        // With start 10, interval 0.5 and 5 samples, the waveform before ends at 12: a start of
        // 11.5 is early, a start of 12 is not.
        return Samples(before) > 0 && Start(w) < End(before);
    }
};

}  // namespace

void ResetChartHistory(void*, void*, VirtualInstrument* panel, ChartHistoryRing* ring, int32_t object,
                       int32_t chart) {
    if (!ring)
        return;
    // Only the counters are cleared. The slots keep their contents until they are overwritten, and
    // the callbacks below already see an empty ring.
    ring->total = ring->filled = ring->next = 0;
    ChartHistoryServices const& s = GetChartHistoryServices();
    if (s.fppChartHistoryCleared)
        s.fppChartHistoryCleared(panel, object, chart);
    if (s.remotePanelChartHistoryCleared)
        s.remotePanelChartHistoryCleared(panel && s.panelRemotePanel ? s.panelRemotePanel(panel) : nullptr, object,
                                         chart);
}

MgErr AccumChartPoints(int32_t esz, int32_t hdr, void const* points, int32_t count, ChartHistoryRing* ring, void* a,
                       void* b, VirtualInstrument* panel, int32_t object, int32_t chart) {
    if (!ring)
        return mgNoErr;
    Slots const slots{ring, hdr, esz, BufferWord(ring, 0)};
    if (count <= 0 || !points || !slots.Fit())
        return mgNoErr;
    // The reset brings the total to 0, so any count then fits.
    if (slots.WouldOverflow(count))
        ResetChartHistory(a, b, panel, ring, object, chart);
    auto const* src = static_cast<uint8_t const*>(points);
    if (count == 1) {
        uint8_t* const to = slots.At(ring->next);
        if (esz <= 8)
            for (int32_t i = 0; i < esz; ++i)
                to[i] = src[i];
        else
            MoveBlock(src, to, static_cast<uint32_t>(esz));
        slots.Advance(1);
        return mgNoErr;
    }
    // The surplus must be dropped first, because WrapCopy goes round the ring at most once.
    slots.PassOverSurplus(src, count);
    slots.WrapCopy(src, count);
    return mgNoErr;
}

MgErr AccumChartWaveforms(int32_t esz, int32_t hdr, void* a, void* b, void const* waveforms, int32_t count,
                          ChartHistoryRing* ring, TDR const& elt, VirtualInstrument* panel, int32_t object,
                          int32_t chart) {
    if (!ring)
        return mgNoErr;
    Slots const slots{ring, hdr, esz, BufferWord(ring, 0)};
    WaveformFields fields;
    if (count <= 0 || !waveforms || !slots.Fit() || !fields.Of(elt))
        return mgNoErr;
    ZBContext* const context = VIDataContext(panel);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t const* const w = static_cast<uint8_t const*>(waveforms) + static_cast<intptr_t>(i) * esz;
        if (fields.Samples(w) == 0)
            continue;
        // The last slot written lies just before next, and adding the capacity keeps the index
        // from going negative: with capacity 8 and next 0 it is slot 7. A total of 0 means there
        // is no predecessor to compare with. A reset here also drops waveforms added earlier in
        // the same call.
        if (slots.WouldOverflow(1) ||
            (ring->total != 0 && fields.StartsEarly(w, slots.At((ring->next + slots.capacity - 1) % slots.capacity))))
            ResetChartHistory(a, b, panel, ring, object, chart);
        // Next moves on only after a complete copy; otherwise the following waveform takes the
        // same slot.
        if (fields.Copy(w, slots.At(ring->next), context) == mgNoErr)
            slots.Advance(1);
    }
    return mgNoErr;
}

MgErr SpectroAccum(int32_t esz, int32_t hdr, void* a, void* b, DSHandle const* data, ChartHistoryRing* ring, void*,
                   TDR const& elt, int32_t waveforms, VirtualInstrument* panel, int32_t object, int32_t chart) {
    if (!ring)
        return mgArgErr;
    DSHandle const d = data ? *data : nullptr;
    WaveformFields fields;
    int32_t c = 0, m = 0, dataHeader = hdr;
    if (waveforms) {
        if (elt.IsEmpty() || !fields.Of(elt)) {
            DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarn) << "SpectroAccum: need tdr";
            return mgArgErr;
        }
        // A one-dimensional array of waveforms forms a single column with one waveform per row.
        // Plain data is two-dimensional instead, with the column count in its first size and the
        // column length in its second.
        c = 1;
        m = d && *d ? zb::LoadNative<int32_t>(*d) : 0;
        dataHeader = ArrayHeaderSize(elt, 1);
        bool any = false;
        for (int32_t j = 0; j < m && !any; ++j)
            any = fields.Samples(*d + dataHeader + static_cast<intptr_t>(j) * esz) > 0;
        if (!any)
            return mgNoErr;
    } else if (d && *d) {
        c = zb::LoadNative<int32_t>(*d);
        m = zb::LoadNative<int32_t>(*d + 4);
        dataHeader = elt.IsEmpty() ? hdr : ArrayHeaderSize(elt, 2);
    }
    int32_t const capacity = BufferWord(ring, 0);
    if (c <= 0 || m < 1 || capacity <= 0 || esz <= 0)
        return mgNoErr;
    // Another column length changes the slot size, so existing columns no longer line up and the
    // history starts again. With capacity 100 and 128 elements per column, the buffer is sized for
    // 12800 elements.
    if (m != BufferWord(ring, kColumnLengthWord)) {
        int64_t const elts = static_cast<int64_t>(capacity) * m;
        if (elts >= 0x40000000 || !ArrayCountRepresentable(static_cast<int32_t>(elts), esz))
            return mFullErr;
        MgErr const err = elt.IsEmpty()
                              ? DSSetHSzClr(ring->buffer, static_cast<uint32_t>(hdr + elts * esz))
                              : SetArraySizeFromTDR(elt, 2, &ring->buffer, static_cast<int32_t>(elts));
        if (err)
            return mFullErr;
        zb::StoreNative(*ring->buffer + 4 * kColumnLengthWord, m);
        ring->total = ring->filled = ring->next = 0;
    }
    Slots const slots{ring, hdr, static_cast<int64_t>(m) * esz, capacity};
    // The source must hold all c columns behind its own header, which can differ in size from the
    // ring's.
    if (!slots.Fit() || DSGetHandleSize(d) < dataHeader + c * slots.bytes)
        return mgNoErr;
    // Tested before PassOverSurplus, which already adds the skipped columns to the total.
    if (slots.WouldOverflow(c))
        ResetChartHistory(a, b, panel, ring, object, chart);
    auto const* src = *d + dataHeader;
    if (elt.IsEmpty()) {
        slots.PassOverSurplus(src, c);
        slots.WrapCopy(src, c);
        return mgNoErr;
    }
    slots.PassOverSurplus(src, c);
    ZBContext* const context = VIDataContext(panel);
    for (int32_t col = 0; col < c; ++col) {
        uint8_t const* const column = src + col * slots.bytes;
        // Each waveform is compared with the one in the same row of the previous column. A single
        // early one resets the whole ring, so this column then goes to slot 0.
        if (waveforms && ring->total != 0) {
            uint8_t const* const before = slots.At((ring->next + capacity - 1) % capacity);
            for (int32_t j = 0; j < m; ++j) {
                if (fields.StartsEarly(column + j * esz, before + j * esz)) {
                    ResetChartHistory(a, b, panel, ring, object, chart);
                    break;
                }
            }
        }
        for (int32_t j = 0; j < m; ++j) {
            uint8_t* const to = slots.At(ring->next) + j * esz;
            // On failure the column is not counted, as Advance runs only after all its rows;
            // columns finished earlier stay.
            if (waveforms ? fields.Copy(column + j * esz, to, context) : elt.CopyData(column + j * esz, to, context, 0))
                return mFullErr;
        }
        slots.Advance(1);
    }
    return mgNoErr;
}
