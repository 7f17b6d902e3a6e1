/*
 * Gives a reference back through the release function for its kind. Project references go through
 * a hook that may be unset, and VI references have two ways: one for leftovers at close and one
 * for a client's own release, which may be posted for later.
 */
#include "server/tcp/server/ServerRefReleases.h"

#include "context/app/AppRefCookies.h"
#include "context/app/ZBTargetRef.h"
#include "manager/app/EventQueue.h"
#include "server/tcp/server/TSCallRequests.h"
#include "server/tcp/server/TSServerStart.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/VIRef.h"

namespace {

TSRefReleaseHooks gHooks;

MgErr ByHook(HookSlot<MgErr (*)(uint32_t)> const& slot, uint32_t ref) {
    auto const release = slot.load(std::memory_order_acquire);
    // The hook is loaded once, so the pointer tested is the one called.
    return release ? release(ref) : MgErr{mgNotSupported};
}

MgErr ReleaseLeftoverVIRef(uint32_t ref) {
    VIRef const* const record = ResolveVIRef(ref);
    // A marked record is refused like a reference that does not resolve.
    if (!record || (record->flags & kViroMarked))
        return kViroBadRefErr;
    return TSReleaseCalledVIRef(ref);
}

}  // namespace

TSRefReleaseHooks& GetTSRefReleaseHooks() {
    return gHooks;
}

MgErr TSReleaseServerRef(TSRefKind kind, uint32_t ref) {
    switch (kind) {
    case kTSVIRefs:
        return ReleaseLeftoverVIRef(ref);
    case kTSObjRefs:
        return ZBObjRefRelease(ref);
    case kTSProjRefs:
        return ByHook(gHooks.projRefRelease, ref);
    case kTSTargetRefs:
        return CloseZBTargetRef(ref);
    case kTSAppRefs:
        return ZBAppRefRelease(RefWord<ZBAppReference_t>(ref));
    // This is the number of kinds, not a kind.
    case kTSRefKinds:
        break;
    }
    return mgArgErr;
}

MgErr TSReleaseClientVIRef(uint32_t ref) {
    VIRef const* const record = ResolveVIRef(ref);
    if (!record)
        return kViroBadRefErr;
    // While the VI runs, the release is posted, and the result tells only whether posting worked.
    if (record->flags & kViroRunning)
        return WPostProc(TSHandlePostedEvent, 0, 0, kTSPostedVIRefRelease, static_cast<intptr_t>(ref), 0, 0,
                         nullptr);
    // A call started on the reference goes with it.
    return TSReleaseCalledVIRef(ref);
}
