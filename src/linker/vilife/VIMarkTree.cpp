/*
 * Walks the link graph depth first from one object through its references, sets flags on what it
 * reaches and counts it. MarkVITree reserves a mark bit, starts at the VI's link object and frees
 * the bit afterwards; a direct caller of MarkTreeMembers brings its own.
 */
#include "linker/vilife/VIMarkTree.h"

#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";
constexpr int16_t kType11 = 11;

}  // namespace

int32_t MarkTreeMembers(LinkObj* obj, uint64_t setBits, MarkTreeOptions const& options, uint64_t markBits) {
    AssertLinkGraphThread();
    if (!obj) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "MarkTreeMembers: NULL";
        return 0;
    }
    if (obj->HasDynFlags(markBits))
        return 0;
    VirtualInstrument* const vi = VIOfLinkObj(obj);
    if (options.skipType11 > 0 && vi && vi->GetVIType() == kType11)
        return 0;
    // Marked before the recursion so that cycles end: with A referring to B and B to A, the second
    // visit to A returns 0 and the total is 2.
    obj->SetDynFlags(markBits);
    int32_t count = 0;
    // An instance VI left out here still has its references followed, whereas a skipped type 11 VI
    // ends the walk at that point.
    if (!(vi && vi->IsInstanceVI() && (vi->Callers().Size() > 0 || vi->HasClones()))) {
        obj->SetDynFlags(setBits);
        count = 1;
    }
    ZBContext* const context = obj->Identity().GetContext();
    for (LinkRef* ref : obj->GetRefs()) {
        LinkObj* const refee = ref->GetRefee();
        if (!refee)
            continue;
        if ((options.bits & kMarkTreeSameContext) && refee->Identity().GetContext() != context)
            continue;
        count += MarkTreeMembers(refee, setBits, options, markBits);
    }
    return count;
}

int32_t MarkVITree(VirtualInstrument* vi, uint64_t setBits, MarkTreeOptions const& options) {
    // Without a free flag bit nothing is walked, and the result is 0.
    uint64_t const mark = LinkObj::AllocDynFlag(2);
    if (!mark)
        return 0;
    int32_t const count = MarkTreeMembers(vi ? vi->GetLinkObj() : nullptr, setBits, options, mark);
    LinkObj::FreeDynFlag(mark);
    return count;
}
