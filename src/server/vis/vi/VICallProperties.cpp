/*
 * Answers questions about a VI's direct callers and callees, and adds up the memory of its whole
 * callee tree. The name and path getters share one filtered list and hand borrowed pointers to the
 * array stores, which make the copies. The memory sum walks the tree recursively and gives up at
 * the first callee that is not idle.
 */
#include "server/vis/vi/VICallProperties.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "server/vis/values/PropertyValues.h"
#include "vi/VirtualInstrument.h"

namespace {

std::vector<VirtualInstrument*> Listed(VirtualInstrument const* vi, bool callers) {
    VIList const& list = callers ? vi->Callers() : vi->Callees();
    std::vector<VirtualInstrument*> out;
    for (int32_t i = 0; i < list.Size(); ++i)
        if (list[i] && list[i]->GetVIType() != VirtualInstrument::kPxCallerVI)
            out.push_back(list[i]);
    return out;
}

// walk holds the path from the root to the current VI, not every VI seen. If A calls B (10 bytes)
// and C (20), and both call D (100), D counts twice and the sum is 230. The root's own size is not
// added.
MgErr AddCallees(VirtualInstrument const* vi, std::vector<VirtualInstrument const*>& walk, uint64_t* sum) {
    walk.push_back(vi);
    VIList const& callees = vi->Callees();
    for (int32_t i = 0; i < callees.Size(); ++i) {
        VirtualInstrument const* const callee = callees[i];
        if (!callee || std::find(walk.begin(), walk.end(), callee) != walk.end())
            continue;
        if (!callee->IsVIIdleForCall())
            return kVIPropCalleeBusyErr;
        DataSpace const* const ds = callee->GetDataBlock();
        *sum += ds ? static_cast<uint64_t>(ds->Size()) : 0;
        if (MgErr err = AddCallees(callee, walk, sum))
            return err;
    }
    // Taken off again so that the same VI can still be counted when reached through another
    // branch.
    walk.pop_back();
    return mgNoErr;
}

}  // namespace

MgErr GetCallerCalleeNames(VirtualInstrument const* vi, bool callers, void* data) {
    std::vector<unsigned char const*> names;
    for (VirtualInstrument* v : Listed(vi, callers))
        names.push_back(v->Identity().GetQualifiedPName());
    return StorePStrArrayValue(data, names.data(), static_cast<int32_t>(names.size()));
}

MgErr GetCallerCalleePaths(VirtualInstrument const* vi, bool callers, void* data) {
    std::vector<Path_t**> paths;
    for (VirtualInstrument* v : Listed(vi, callers))
        paths.push_back(v->GetVIPath());
    return StorePathArrayValue(data, paths.data(), static_cast<int32_t>(paths.size()));
}

MgErr GetCalleesMemory(VirtualInstrument const* vi, uint32_t* total) {
    std::vector<VirtualInstrument const*> walk;
    uint64_t sum = 0;
    // *total is written only on success. The sum is kept in 64 bits so that it can be clamped
    // afterwards instead of wrapping.
    if (MgErr err = AddCallees(vi, walk, &sum))
        return err;
    *total = static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
    return mgNoErr;
}
