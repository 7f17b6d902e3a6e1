#include "exec/dataspace/CleanupVIRefs.h"

#include <cstring>

#include "exec/dataspace/CleanupTable.h"
#include "exec/sched/GenCallbacks.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

constexpr TDTypeCode kArrayCode = 0x40;
constexpr TDTypeCode kClusterCode = 0x50;
constexpr TDTypeCode kRefnumCode = 0x70;
constexpr size_t kVIRefReleaseSlot = 650;
constexpr size_t kProjRefReleaseSlot = 816;

// The release procedure of the reference kinds that are cleaned up; null
// for the others.
RTCleanupProc ReleaseProcOf(TDImp const& td) {
    size_t slot = 0;
    if (td.IsZBObjVIRef())
        slot = kVIRefReleaseSlot;
    else if (td.IsZBObjProjectRef() || td.IsZBObjSceneRef())
        slot = kProjRefReleaseSlot;
    return slot ? reinterpret_cast<RTCleanupProc>(gGenCallbacks[slot]) : nullptr;
}

MgErr Walk(TDImp const* td, uint8_t* datum) {
    if (!td || !datum)
        return mgNoErr;
    switch (td->GetTypeCode()) {
    case kClusterCode: {
        auto const* const cluster = dynamic_cast<TDClusterImp const*>(td);
        if (!cluster)
            return mgNoErr;
        for (int32_t i = 0, n = cluster->GetNumElts(); i < n; ++i) {
            int32_t const offset = cluster->GetEltOffset(static_cast<uint32_t>(i), 0);
            if (offset < 0)
                return mgNoErr;
            if (MgErr err = Walk(cluster->GetEltTDImpAt(static_cast<uint32_t>(i)), datum + offset))
                return err;
        }
        return mgNoErr;
    }
    case kArrayCode: {
        auto const* const array = dynamic_cast<TDArrayBaseImp const*>(td);
        DSHandle block = nullptr;
        std::memcpy(&block, datum, sizeof block);
        if (!array || !block || !*block)
            return mgNoErr;
        TDArrayLayout const layout(*array);
        uint32_t const bytes = HandleBytes(block);
        if (layout.e <= 0 || static_cast<uint32_t>(4 * layout.n) > bytes)
            return mgNoErr;
        // Only the elements that the block really holds.
        int64_t count = 1;
        for (int32_t d = 0; d < layout.n && count > 0; ++d) {
            count *= BlockSize(block, d) > 0 ? BlockSize(block, d) : 0;
            if (count > int64_t{bytes})
                return mgNoErr;
        }
        if (count <= 0 || layout.h + count * layout.e > int64_t{bytes})
            return mgNoErr;
        for (int64_t i = 0; i < count; ++i)
            if (MgErr err = Walk(layout.elt, layout.Elt(block, i)))
                return err;
        return mgNoErr;
    }
    case kRefnumCode: {
        uint32_t cookie = 0;
        std::memcpy(&cookie, datum, sizeof cookie);
        RTCleanupProc const release = ReleaseProcOf(*td);
        if (!cookie || !release)
            return mgNoErr;
        MgErr const err = RTSetCleanupProc(release, cookie, kCleanupOutermostDS);
        // 1 there means a new entry; only 2 is a failure.
        return err == mFullErr ? err : MgErr{mgNoErr};
    }
    default:
        return mgNoErr;
    }
}

}  // namespace

MgErr RTSetCleanupProcForVIRefs(DSTM const* map, int32_t index, void* datum) {
    if (!map || !datum || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return mgArgErr;
    return Walk(map->GetEntry(static_cast<uint32_t>(index)).GetTD().GetTDImpPtr().get(), static_cast<uint8_t*>(datum));
}
