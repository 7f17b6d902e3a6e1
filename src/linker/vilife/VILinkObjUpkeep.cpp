/*
 * Finds the VI behind a link object and keeps a VI's two link objects, its own and that of its
 * data space, in step with the VI. A reentrancy switch makes the referrers of the data-space
 * object let go, changes the flag and then has the object resolve. A rename compares each object's
 * identity with the VI's and updates just those that differ. Both changes belong on the link graph
 * thread.
 */
#include "linker/vilife/VILinkObjUpkeep.h"

#include "exec/dataspace/DataSpace.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "linker/linker";
// Execution state: active, running or reserved.
constexpr uint32_t kVIActiveRunningReserved = 0x2 | 0x4 | 0x8;

// The data-space object of the bucket of id that holds ds, whatever its
// identity; null when none.
DSLinkObj* DSLinkObjInBucket(LinkIdentity const& id, DataSpace* ds) {
    LinkObjBucket* const bucket = LinkBucket(id.GetHash());
    if (!bucket)
        return nullptr;
    for (LinkObj* obj : bucket->objects)
        if (obj->InheritsFrom(kLinkObjDataSpace) && static_cast<DSLinkObj*>(obj)->GetDataSpace() == ds)
            return static_cast<DSLinkObj*>(obj);
    return nullptr;
}

}  // namespace

VirtualInstrument* LinkObjGetVI(LinkObj* obj) {
    if (!obj)
        return nullptr;
    // The type code decides which cast is valid, so a further kind that has a VI needs its own
    // case here.
    switch (obj->GetType()) {
    case kVIFileKind:
    case kControlFileKind:
        return static_cast<VILinkObj*>(obj)->GetVI();
    case kLinkObjDataSpace: {
        DataSpace* const ds = static_cast<DSLinkObj*>(obj)->GetDataSpace();
        return ds && ds->Header() ? static_cast<VirtualInstrument*>(ds->Header()->vi) : nullptr;
    }
    case kPanelHeapKind:
        return static_cast<HeapLinkObj*>(obj)->GetVI();
    default:
        return nullptr;
    }
}

void ChangeVIReentrancy(VirtualInstrument* vi, int32_t reentrant) {
    AssertLinkGraphThread();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    if (!ds)
        return;
    DSLinkObj* const dsObj = FindDSLinkObj(ds);
    if (!dsObj) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "no DS known to linker";
        return;
    }
    if (reentrant && ds->Header()->nextDataSpace)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "Dataspace already cloned for " << DbgFmtPStr(vi->Identity().GetQualifiedPName());
    // The bit spans unpatching, flag change and resolving, so code called on the way can tell that
    // a switch is under way.
    vi->SetVIFlags3(vi->GetVIFlags3() | kVIReentrancyChanging);
    LinkRefList const& refdBy = dsObj->GetRefdBy();
    // The list is live: a reference that lets go leaves it, so index 0 is the next one to unpatch.
    // Three references give sizes 3, 2, 1, 0; if a Patch leaves the size at 2, the loop ends with
    // those two still listed.
    while (refdBy.Size() > 0) {
        int32_t const before = refdBy.Size();
        refdBy[0]->Patch(nullptr);
        // A reference that will not let go must not hold the loop.
        if (refdBy.Size() >= before)
            break;
    }
    // Read only now, so that a flag changed during the unpatching is not overwritten. The
    // reentrant bit must be final before Resolve, which works under the new setting.
    uint32_t const flags = vi->GetVIFlags();
    vi->SetVIFlags(reentrant ? flags | VirtualInstrument::kReentrant : flags & ~VirtualInstrument::kReentrant);
    dsObj->Resolve(nullptr);
    vi->SetVIFlags3(vi->GetVIFlags3() & ~kVIReentrancyChanging);
}

MgErr RenameVILinkObjs(VirtualInstrument* vi) {
    AssertLinkGraphThread();
    if (!vi)
        return mgNoErr;
    LinkIdentity const& id = vi->Identity();
    DataSpace* const ds = vi->GetDataBlock();
    VILinkObj* const viObj = vi->GetLinkObj();
    // A data-space object that has not followed the VI still sits with the
    // VI link object's identity.
    DSLinkObj* dsObj = nullptr;
    // This search has to come before the link object's rename below: afterwards viObj no longer
    // has the old identity, and the bucket of the old name could not be found through it.
    if (ds) {
        dsObj = FindDSLinkObj(ds);
        if (!dsObj && viObj)
            dsObj = DSLinkObjInBucket(viObj->Identity(), ds);
        if (!dsObj)
            dsObj = DSLinkObjInBucket(id, ds);
    }
    if (viObj) {
        if (viObj->Identity().CompareWithPath(id) != 0) {
            // A VI in one of these states is only reported; the rename still goes ahead.
            if (vi->GetExecState() & kVIActiveRunningReserved)
                DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Doing RENAME while viActiveRunningReserved is BAD";
            viObj->UpdateName(id, LinkObj::kFollowRefers);
        }
        // Referrers are told even when the identity already matched and no rename was needed.
        viObj->TellRefersIChanged();
    }
    if (dsObj && dsObj->Identity().CompareWithPath(id) != 0)
        return dsObj->UpdateName(id, LinkObj::kFollowRefers);
    return mgNoErr;
}
