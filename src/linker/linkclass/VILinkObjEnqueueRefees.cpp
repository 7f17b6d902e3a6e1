// Queueing for deletion the refees of a VI link object: those of its data
// space and panel heap, and its clones' objects.

#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/CloseOperation.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/CloseOperation";

}  // namespace

MgErr VILinkObj::EnqueueRefees(LinkObjQueue* queue) const {
    try {
        // An error from the base ends the call here, before the parts or the clones are looked at.
        if (MgErr err = LinkObj::EnqueueRefees(queue))
            return err;
        MgErr result = mgNoErr;
        if (DSLinkObj* const ds = DataSpaceLinkObj())
            result = ds->EnqueueRefees(queue);
        // The heap is skipped once the data space has failed, so the first error is the one
        // returned.
        if (result == mgNoErr)
            if (HeapLinkObj* const heap = HeapObj())
                result = heap->EnqueueRefees(queue);
        VirtualInstrument* const vi = GetVI();
        // The clones are queued even when a part above failed; the result still carries that
        // error.
        if (vi && vi->HasClones()) {
            VIList const& clones = *vi->Clones();
            for (int32_t i = 0; i < clones.Size(); ++i) {
                // Entries of the clone list may be null, and a clone may have no link object.
                VILinkObj* const clone = clones[i] ? clones[i]->GetLinkObj() : nullptr;
                if (!clone || clone->HasDynFlags(kLinkObjRemoving))
                    continue;
                CloseOperation::Queue(queue, clone);
                // Marking the clone after queueing it makes the test above skip it on a later
                // pass, so it is not queued twice.
                clone->SetDynFlags(kLinkObjRemoving);
            }
        }
        return result;
    } catch (...) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Catch exception in VILinkObj::EnqueueRefees";
        return 2;
    }
}
