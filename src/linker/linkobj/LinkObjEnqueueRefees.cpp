// Queueing for deletion the refees that the group marking found removable.

#include "linker/linkobj/CloseOperation.h"
#include "linker/linkobj/LinkObjQueue.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/CloseOperation";

}  // namespace

// Walks the references depth first; a refee not marked for removal, or already on the close list,
// ends its branch. Exceptions become the return value 2 instead of leaving the method.
MgErr LinkObj::EnqueueRefees(LinkObjQueue* queue) const {
    try {
        for (LinkRef* ref : GetRefs()) {
            LinkObj* const refee = ref->GetRefee();
            if (!refee)
                continue;
            LinkObj* const real = refee->GetRealLinkObj();
            if (!real->HasDynFlags(kLinkObjNeedsRemove) || real->HasDynFlags(kLinkObjOnCloseList))
                continue;
            // Cleared before the recursion, so a cycle of references that leads back here finds
            // the mark gone and stops.
            real->ClearDynFlags(kLinkObjNeedsRemove);
            // An object that dodges removal is not queued, yet its refees are still visited below.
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
