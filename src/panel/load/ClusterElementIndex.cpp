/*
 * Walks a cluster depth first, counting *index down by one per element passed until it is 0 at the
 * wanted one; offsets are summed as the recursion returns.
 */
#include "panel/load/ClusterElementIndex.h"

#include "typedesc/container/TDClusterHandles.h"

namespace {

// Nesting deeper than this is refused as if the element were not there.
constexpr int32_t kMaxDepth = 256;

int32_t Find(TDR const& cluster, int32_t* index, int32_t offset, TDR* elementType, int32_t alignMode,
             int32_t depth) {
    TDRCluster const c(cluster.GetTDImpPtr(), 1);
    int32_t const n = c.GetNumElts();
    int32_t i = 0;
    for (; i < n && *index > 0; ++i) {
        --*index;
        TDR const elt = c.GetEltTD(static_cast<uint32_t>(i));
        // A nested cluster has just used its own number, so its elements continue the same count.
        // In {A, {B, C}, D} index 2 falls to 0 at the inner cluster and finds B; index 4 comes
        // back from it as 0 and finds D.
        if (elt.IsClust() && depth < kMaxDepth) {
            int32_t const found = Find(elt, index, 0, elementType, alignMode, depth + 1);
            if (found >= 0)
                return offset + c.GetEltOffset(static_cast<uint32_t>(i), alignMode) + found;
        }
    }
    if (*index == 0 && i < n) {
        if (elementType)
            *elementType = c.GetEltTD(static_cast<uint32_t>(i));
        return offset + c.GetEltOffset(static_cast<uint32_t>(i), alignMode);
    }
    if (elementType)
        *elementType = TDR();
    return -1;
}

}  // namespace

int32_t TargetedNmxIndexToDSO(TDR const& cluster, int32_t* index, int32_t offset, TDR* elementType,
                              int32_t alignMode) {
    if (!index || *index < 0) {
        if (elementType)
            *elementType = TDR();
        return -1;
    }
    return Find(cluster, index, offset, elementType, alignMode, 0);
}
