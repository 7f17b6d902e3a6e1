/*
 * Passes a VI's busy or idle state on to the VIs that wait for it, by changing the blocked flag on
 * each and having its state evaluated again. Blocking and unblocking share one walk over callers
 * and static referrers, so both reach the same VIs while the links stay unchanged. Blocking takes
 * effect at once; unblocking first checks that the waiting VI has no other busy callee or marked
 * static refee.
 */
#include "editor/vistate/VICallerBlocking.h"

#include "editor/vistate/VIExecStates.h"
#include "editor/vistate/VIStateNotices.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/VIToVILinkRef.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

using namespace vistate;

namespace {

constexpr char kModule[] = "editor/VICallerBlocking";
// Bit 28 of a static VI reference's own flags (a typed reference): its
// referrer waits while the refee runs.
constexpr uint32_t kStaticRefBlocks = kStaticVIRefTyped;
// The value of kVIBlockedByCallee (0x10) as the notices carry it; the two must change together.
constexpr intptr_t kBlockedMask = 16;

// Calls fn with the VI at the other end of each marked static reference.
template <class Fn>
void ForStaticRefs(LinkRefList const& refs, bool referrers, Fn fn) {
    for (int32_t i = 0; i < refs.Size(); ++i) {
        auto* const ref = dynamic_cast<VIToStaticVILinkRef*>(refs[i]);
        if (!ref || ref->GetType() != kLinkRefStaticVI || !(ref->StaticFlags() & kStaticRefBlocks))
            continue;
        if (VirtualInstrument* const other = VIOfLinkObj(referrers ? ref->GetRefer() : ref->GetRefee()))
            fn(other);
    }
}

// A reentrant callee is idle when each of its clones serving this caller is.
bool CalleeIdle(VirtualInstrument* caller, VirtualInstrument* callee) {
    if (!callee->IsReentrant() || callee->IsClone())
        return callee->IsVIIdleForCall() != 0;
    VIList const* const clones = callee->Clones();
    if (!clones) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "why no clones??";
        return true;
    }
    for (int32_t i = clones->Size() - 1; i >= 0; --i) {
        VirtualInstrument* const clone = (*clones)[i];
        // Clones that serve other callers are skipped, since their runs must not keep this caller
        // blocked.
        if (clone && clone->GetCallerVI() == caller && !clone->IsVIIdleForCall())
            return false;
    }
    return true;
}

template <class Fn>
void ForEachCallerToBlock(VirtualInstrument* vi, int32_t mode, Fn fn) {
    if (vi->IsClone()) {
        if (VirtualInstrument* const owner = vi->GetCallerVI())
            fn(owner);
        else
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "no myCaller, is this correct??";
        return;
    }
    // A reentrant VI that is not a clone blocks nobody: each of its clones reaches its own caller
    // through the branch above.
    if (vi->IsReentrant())
        return;
    for (int32_t i = 0; i < vi->Callers().Size(); ++i)
        if (VirtualInstrument* const caller = vi->Callers()[i])
            fn(caller);
    VIForStaticReferrers(vi, mode);
}

}  // namespace

namespace vistate {

void VIBlockCallers(VirtualInstrument* vi) {
    ForEachCallerToBlock(vi, 0, VIBlockForBusyCallee);
}

void VIUnblockCallers(VirtualInstrument* vi) {
    ForEachCallerToBlock(vi, 1, VIUnblockIfCalleesIdle);
}

void VIBlockForBusyCallee(VirtualInstrument* vi) {
    // The flag is a single bit and not a count: a second busy callee adds nothing, which is why
    // unblocking has to look at all callees again.
    if (vi->GetVIFlags() & kVIBlockedByCallee)
        return;
    vi->SetVIFlags(vi->GetVIFlags() | kVIBlockedByCallee);
    SendVINotice(VINotice::kRTSendSetOrClearVIFlags, vi, 1, kBlockedMask);
    vistate::ChgVIState(vi, 1);
}

void VIUnblockIfCalleesIdle(VirtualInstrument* vi) {
    VirtualInstrument* const self = vi->SourceOrSelf();
    // The callees are listed on the source, but CalleeIdle gets vi itself, so that callee clones
    // are matched against this clone and not against its source.
    for (int32_t i = 0; i < self->Callees().Size(); ++i) {
        VirtualInstrument* const callee = self->Callees()[i];
        if (callee && !CalleeIdle(vi, callee))
            return;
    }
    // With callees A and B both busy, the end of A returns early and the flag stays until the end
    // of B.
    if (!VIStaticRefeesIdle(vi))
        return;
    vi->SetVIFlags(vi->GetVIFlags() & ~kVIBlockedByCallee);
    SendVINotice(VINotice::kRTSendSetOrClearVIFlags, vi, 0, kBlockedMask);
    vistate::ChgVIState(vi, 0);
}

void VIForStaticReferrers(VirtualInstrument* vi, int32_t mode) {
    VILinkObj* const link = vi->GetLinkObj();
    if (!link)
        return;
    ForStaticRefs(link->GetRefdBy(), true, mode == 0 ? VIBlockForBusyCallee : VIUnblockIfCalleesIdle);
}

bool VIStaticRefeesIdle(VirtualInstrument* vi) {
    VILinkObj* const link = vi->GetLinkObj();
    if (!link)
        return true;
    bool idle = true;
    // After the first busy refee the remaining ones are visited but no longer asked.
    ForStaticRefs(link->GetRefs(), false, [&](VirtualInstrument* refee) { idle = idle && refee->IsVIIdleForCall(); });
    return idle;
}

}  // namespace vistate
