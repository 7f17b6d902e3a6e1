#include "server/tcp/server/TSRunAtOnce.h"

#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjLookups.h"
#include "server/base/ZBObjRecords.h"
#include "server/vis/dispatch/VIServerDispatch.h"

bool TSOpenRunsAtOnce(bool atRoot, bool byPath, TDR const& type) {
    if (atRoot)
        return true;
    return !byPath && !type.IsFunction() && !type.IsZBObjStrictVIRef();
}

bool TSPropertiesRunAtOnce(bool atRoot, int32_t classId, ZBObjParamRec const* records, int32_t n) {
    if (atRoot)
        return true;
    for (int32_t i = 0; i < n; ++i) {
        ZBObjParamRec const& rec = records[i];
        // A record's extra word is the peer's: only the descriptor counts.
        if (!(rec.flags & ZBObjParamRec::kGet) && (ParamDescriptorFlags(classId, rec) & kZBDescRootLoop))
            return false;
    }
    return true;
}

bool TSMethodRunsAtOnce(bool atRoot, uint64_t flags) {
    if (flags & kZBDescAlwaysPost)
        return false;
    return atRoot || !(flags & kZBDescRootLoop);
}

uint64_t TSMethodFlags(int32_t classId, int32_t selector) {
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, selector);
    if (!info)
        return ~uint64_t{0};
    return (static_cast<uint64_t>(info->flagsHi) << 32) | info->flagsLo;
}
