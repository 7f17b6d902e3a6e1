/*
 * Translates parameter records into the request blocks that target references take, then sends the
 * block in one call. The class's descriptor tables supply the type of a value. For properties the
 * answer is turned back into an error code and a failing position, including a get that could not
 * be put into the request.
 */
#include "server/vis/dispatch/TargetParamRequests.h"

#include "context/app/TargetRefRequests.h"
#include "context/app/ZBTargetRef.h"
#include "server/base/ZBObjLookups.h"
#include "server/base/ZBObjRecords.h"

MgErr ZBTargetRefParamAttr(uint32_t ref, int32_t classId, ZBObjParamRec const* recs, int32_t n,
                           PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex) {
    VIRefAttrPB pb;
    pb.refnum = ref;
    pb.classID = classId;
    pb.errorCode = errCode;
    // Marks the first get that has no type to answer with. In the records set, unknown get, get,
    // only the first set is sent and undescribed is 1; if the set succeeds, the error position
    // becomes 2.
    int32_t undescribed = -1;
    for (int32_t i = 0; i < n; ++i) {
        bool const byPath = (recs[i].flags & ZBObjParamRec::kSelectorPath) != 0;
        int32_t const selector = byPath ? -1 : recs[i].sel.selector;
        ZBPropInfo const* const info = byPath ? nullptr : FindPropInfoByClassId(classId, selector, nullptr);
        if ((!info || info->typeIndex < 0) && (recs[i].flags & ZBObjParamRec::kGet)) {
            undescribed = i;
            break;
        }
        pb.attrs.push_back({static_cast<uint32_t>(selector),
                            {byPath ? nullptr : recs[i].data, info ? info->typeIndex : kBuiltinVoid,
                             (recs[i].flags & ZBObjParamRec::kGet) != 0}});
    }
    MgErr const err = ZBTargetRefAttrVector(&pb, options);
    *errIndex = static_cast<uint32_t>(pb.errorPosition);
    // The request may already have written the entry's code through pb.errorCode, and that one is
    // kept. This relies on the caller passing *errCode as 0.
    if (pb.errorPosition && !*errCode)
        *errCode = pb.error;
    // An error of an earlier entry takes precedence over the undescribed get.
    if (err == mgNoErr && !pb.errorPosition && undescribed >= 0) {
        *errIndex = static_cast<uint32_t>(undescribed) + 1;
        *errCode = mgNotSupported;
    }
    return err;
}

MgErr ZBTargetRefParamMethod(uint32_t ref, int32_t classId, int32_t selector, ZBObjParamRec const* recs, int32_t n,
                             PropMethOptions const& options) {
    VIRefMethPB pb;
    pb.refnum = ref;
    pb.classID = classId;
    pb.selector = static_cast<uint32_t>(selector);
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, selector);
    for (int32_t i = 0; i < n; ++i) {
        // i is never negative here, so the cast for the unsigned comparison is harmless.
        bool const typed = info && static_cast<uint32_t>(i) < info->paramCount;
        pb.params.push_back(
            {recs[i].data, typed ? info->params[i].typeIndex : kBuiltinVoid, (recs[i].flags & ZBObjParamRec::kGet) != 0});
    }
    return ZBTargetRefDoMethod(&pb, options);
}
