/*
 * Looks up an entry of a type map and descends through two clusters to an array's element type.
 * The map and index come from the caller or, when a data-space block is given, from the block and
 * an installed hook. A failed step yields the empty descriptor.
 */
#include "data/core/NestedArrayElt.h"

#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"
#include "manager/report/NativeBytes.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kIndexOffset = 56;
constexpr TDTypeCode kClusterCode = 0x50;
constexpr int32_t kArrayElt = 3;

HookSlot<DataSpaceTypeMapFn> g_typeMap{"data.SetDataSpaceTypeMap"};

// The int32 at offset + 56 of the block; false when it lies outside.
bool ReadMapIndex(UHandle block, int32_t offset, int32_t* index) {
    if (!block || !*block || offset < 0)
        return false;
    // Computed in 64 bits so that a large offset cannot overflow. Offset 8 reads bytes 64 to 67
    // and needs a block of at least 68.
    int64_t const at = static_cast<int64_t>(offset) + kIndexOffset;
    if (at + static_cast<int64_t>(sizeof(int32_t)) > DSGetHandleSize(block))
        return false;
    *index = zb::LoadNative<int32_t>(*block + at);
    return true;
}

TDR NestedElt(DSTM const* map, int32_t index) {
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return gNullTD;
    TDR const outer = map->GetEntry(static_cast<uint32_t>(index)).GetTD();
    if (outer.GetTypeCode() != kClusterCode)
        return gNullTD;
    TDR const inner = EltAt(outer, 0);
    if (inner.GetTypeCode() != kClusterCode)
        return gNullTD;
    TDR const array = EltAt(inner, kArrayElt);
    return array.IsArrayBase() ? EltOf(array) : gNullTD;
}

}  // namespace

void NestedArrayEltTD(UHandle dsBlock, int32_t offset, int32_t* tmIndex, DSTM const* map, int32_t index,
                      TDR* elt) {
    if (dsBlock) {
        DataSpaceTypeMapFn const fn = g_typeMap.load(std::memory_order_acquire);
        // The block takes precedence: the caller's map is replaced even when no hook is installed.
        map = fn ? fn(dsBlock) : nullptr;
        // Dropping the map makes NestedElt return the empty descriptor instead of using a stale
        // index.
        if (!ReadMapIndex(dsBlock, offset, &index))
            map = nullptr;
    }
    if (!tmIndex) {
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "Missing tm index.";
        return;
    }
    *tmIndex = -1;
    if (elt)
        *elt = NestedElt(map, index);
}

void SetDataSpaceTypeMap(DataSpaceTypeMapFn fn) {
    g_typeMap.store(fn, std::memory_order_release);
}
