/*
 * Answers two questions about a VI-to-VI reference: whether the same caller has another non-static
 * reference to the callee, and whether the callee lists the caller. The first walks the references
 * held by the refee, the second the callee VI's caller list; neither changes them.
 */
#include "linker/refs/CalleeListChecks.h"

#include <vector>

#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {
constexpr uint32_t kVIToVIBase = FourCharCode("BSVB");
constexpr uint32_t kStaticVIRef = FourCharCode("BSVR");

bool IsDynamicVIRef(LinkRef const* ref) {
    // The second test is needed because a reference can answer to both codes, and a static one
    // must not count.
    return ref && ref->InheritsFrom(kVIToVIBase) && !ref->InheritsFrom(kStaticVIRef);
}
}  // namespace

bool AreOtherLinksThatUseCalleesList(LinkRef* ref) {
    if (!IsDynamicVIRef(ref)) {
        DebugStream("linker/linker", __LINE__, _rcsid_, kDWarn)
            << "AreOtherLinksThatUseCalleesList must be called on child of VIToVIBaseLinkRef or HeapToVILinkRef or "
               "HeapToVINamedLinkRef.";
        return false;
    }
    LinkObj* const refee = ref->GetRefee();
    if (!refee)
        return false;
    VirtualInstrument* const caller = LinkObjGetVI(ref->GetRefer());
    LinkRefList const& refdBy = refee->GetRefdBy();
    // The loop walks a copy of the pointers, so a change to the refee's list would not upset it.
    // The copy does not keep the references alive.
    std::vector<LinkRef*> const copy(refdBy.begin(), refdBy.begin() + refdBy.Size());
    for (LinkRef* other : copy)
        if (other != ref && IsDynamicVIRef(other) && LinkObjGetVI(other->GetRefer()) == caller)
            return true;
    return false;
}

// A null reference, or a missing VI at either end, quietly gives false, unlike the reported case
// above.
bool IsCallerOnCalleesCallerList(LinkRef* ref) {
    if (!ref)
        return false;
    VirtualInstrument* const caller = LinkObjGetVI(ref->GetRefer());
    VirtualInstrument* const callee = ref->GetRefee() ? LinkObjGetVI(ref->GetRefee()) : nullptr;
    if (!caller || !callee)
        return false;
    VIList& callers = callee->Callers();
    for (int32_t i = 0; i < callers.Size(); ++i)
        if (callers[i] == caller)
            return true;
    return false;
}
