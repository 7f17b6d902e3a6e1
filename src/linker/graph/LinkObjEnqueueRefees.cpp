// Queueing for deletion the refees that the group marking found removable.

#include "linker/graph/CloseOperation.h"
#include "linker/graph/DSLinkObj.h"
#include "linker/graph/HeapLinkObj.h"
#include "linker/graph/LinkObjQueue.h"
#include "linker/graph/LinkRef.h"
#include "linker/graph/VILinkObj.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/CloseOperation";

}  // namespace

// Walks the references depth first. An object's kLinkObjNeedsRemove mark is cleared before the
// walk enters it, which ends cycles: if A and B refer to each other, the second arrival at A finds
// the mark gone and turns back.
MgErr LinkObj::EnqueueRefees(LinkObjQueue* queue) const {
    try {
        for (LinkRef* ref : GetRefs()) {
            LinkObj* const refee = ref->GetRefee();
            if (!refee)
                continue;
            // The marks are read and changed on the object GetRealLinkObj answers with, so
            // references that reach it through different refees share one state.
            LinkObj* const real = refee->GetRealLinkObj();
            if (!real->HasDynFlags(kLinkObjNeedsRemove) || real->HasDynFlags(kLinkObjOnCloseList))
                continue;
            real->ClearDynFlags(kLinkObjNeedsRemove);
            // An object that dodges removal loses its transient marks and is not queued, yet the
            // walk still goes on through its refees.
            if (real->ShouldDodgeRemoval())
                real->ClearDynFlags(kLinkObjTransientMarks);
            else
                CloseOperation::Queue(queue, real);
            real->EnqueueRefees(queue);
        }
        return mgNoErr;
    } catch (...) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Catch exception in LinkObj::EnqueueRefees";
        return 2;
    }
}

// Extends the walk to the references held by the VI's data-space and heap link objects, then
// queues the VI's clones. An error from the VI's own references returns at once; one from the data
// space skips the heap, but the clones are still queued before it is returned.
MgErr VILinkObj::EnqueueRefees(LinkObjQueue* queue) const {
    try {
        if (MgErr err = LinkObj::EnqueueRefees(queue))
            return err;
        MgErr result = mgNoErr;
        if (DSLinkObj* const ds = DataSpaceLinkObj())
            result = ds->EnqueueRefees(queue);
        if (result == mgNoErr)
            if (HeapLinkObj* const heap = HeapObj())
                result = heap->EnqueueRefees(queue);
        VirtualInstrument* const vi = GetVI();
        if (vi && vi->HasClones()) {
            VIList const& clones = *vi->Clones();
            for (int32_t i = 0; i < clones.Size(); ++i) {
                VILinkObj* const clone = clones[i] ? clones[i]->GetLinkObj() : nullptr;
                // Clones are queued without needing the kLinkObjNeedsRemove mark;
                // kLinkObjRemoving, set right after queueing, keeps a second visit from queueing
                // them again.
                if (!clone || clone->HasDynFlags(kLinkObjRemoving))
                    continue;
                CloseOperation::Queue(queue, clone);
                clone->SetDynFlags(kLinkObjRemoving);
            }
        }
        return result;
    } catch (...) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Catch exception in VILinkObj::EnqueueRefees";
        return 2;
    }
}
