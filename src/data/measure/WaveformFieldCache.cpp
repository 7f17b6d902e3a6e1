/*
 * Works out a cluster descriptor's element types and offsets once and serves them from a fixed
 * table shared between threads. CachedElt gets its entry from CachedClusterFields, which probes
 * from the hashed address, builds a missing entry under the lock and publishes it for later
 * readers.
 */
#include "data/measure/WaveformFieldCache.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "manager/numeric/NumTypes.h"

namespace {

constexpr size_t kSlots = 512;

// Open addressing on the descriptor's address; a slot, once filled, is
// never changed, so readers need no lock.
std::array<std::atomic<ClusterFields const*>, kSlots> s_slots{};
std::mutex s_fill;

size_t SlotOf(void const* imp) {
    return std::hash<void const*>{}(imp) % kSlots;
}

WaveOffsets WaveOffsetsOf(ClusterFields const& fields) {
    WaveOffsets w;
    // Without four reachable elements timing and samples stay false, which tells users of the
    // direct offsets not to rely on them.
    if (fields.offsets.size() < 4 || fields.offsets[3] < 0)
        return w;
    TDR const& y = fields.types[2];
    TDR const& error = fields.types[3];
    w.t0 = fields.offsets[0];
    w.dt = fields.offsets[1];
    w.y = fields.offsets[2];
    // Offsets inside the error cluster count from its start, so they are added to the cluster's
    // own: 32 and 4 give 36. Rely on status and code only when timing is true, as that test proves
    // the error cluster's shape.
    w.status = fields.offsets[3] + EltOffsetAt(error, 0);
    w.code = fields.offsets[3] + EltOffsetAt(error, 1);
    w.timing = fields.types[0].IsTimestamp() && fields.types[1].GetTypeCode() == kNumDouble && error.IsClust() &&
               NumElts(error) > 1 && EltAt(error, 1).GetTypeCode() == kNumInt32 && EltOffsetAt(error, 1) >= 0;
    w.samples = y.IsArray() && NumDims(y) == 1;
    w.yHeader = w.samples ? ZBDataPtr(y, nullptr).ArrayEltOffset() : 0;
    return w;
}

ClusterFields const* Build(TDR const& td) {
    TDR const layout = td.IsMDT() ? LayoutOf(td) : td;
    if (!layout.IsClust())
        return nullptr;
    auto* const fields = new ClusterFields{td, {}, {}, {}};
    int32_t const n = NumElts(layout);
    for (int32_t i = 0; i < n; ++i) {
        int32_t const offset = EltOffsetAt(layout, i);
        // An element past the end still gets an empty type, so both vectors keep the same length
        // and share one index.
        fields->types.push_back(offset >= 0 ? EltAt(layout, i) : TDR());
        fields->offsets.push_back(offset);
    }
    fields->wave = WaveOffsetsOf(*fields);
    return fields;
}

}  // namespace

ClusterFields const* CachedClusterFields(TDR const& td) {
    void const* const imp = td.GetTDImpPtr().get();
    if (!imp)
        return nullptr;
    size_t const start = SlotOf(imp);
    for (size_t k = 0; k < kSlots; ++k) {
        // Probing wraps around: slot 511 is followed by slot 0.
        size_t const slot = (start + k) % kSlots;
        ClusterFields const* fields = s_slots[slot].load(std::memory_order_acquire);
        if (!fields) {
            std::lock_guard<std::mutex> const lock(s_fill);
            // Another thread may have filled the slot while this one waited for the lock. Its
            // entry can belong to a different descriptor, so the key is still compared below.
            fields = s_slots[slot].load(std::memory_order_acquire);
            if (!fields) {
                fields = Build(td);
                // A descriptor without a cluster layout takes no slot and is examined again on
                // each call.
                if (!fields)
                    return nullptr;
                // Stored only once the entry is complete; the release pairs with the acquire load
                // above, so readers see all its fields.
                s_slots[slot].store(fields, std::memory_order_release);
                return fields;
            }
        }
        if (fields->key.GetTDImpPtr().get() == imp)
            return fields;
    }
    return nullptr;
}

ZBDataPtr CachedElt(ZBDataPtr const& p, int32_t i) {
    ClusterFields const* const fields = CachedClusterFields(p.Type());
    // Covers a full table too: the element is then found the uncached way.
    if (!fields)
        return p.Elt(i);
    if (i < 0 || static_cast<size_t>(i) >= fields->offsets.size() || fields->offsets[i] < 0)
        return ZBDataPtr();
    unsigned char* const data = p.Data();
    // A null datum still gives the element's type, with a null address.
    return ZBDataPtr(fields->types[i], data ? data + fields->offsets[i] : nullptr);
}
