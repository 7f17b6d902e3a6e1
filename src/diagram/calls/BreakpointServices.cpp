/*
 * Ties the kernel's debugging hooks to the notices that reach the user interface. The kernel side
 * gets small adapters that only post a message, while the main event procedure gets the handlers
 * that later act on a stop. Panel refresh after a reset and the search for an active VI are
 * answered here directly, from the VI's data space and the context's VI list. The two sides share
 * no state except the hook tables filled at start-up.
 */
#include "diagram/calls/BreakpointServices.h"

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "diagram/calls/CallerQueries.h"
#include "diagram/calls/DebugNotices.h"
#include "diagram/calls/ProbeServices.h"
#include "editor/vistate/ContextVIReset.h"
#include "editor/base/MainEventServices.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "manager/app/GenCallbackSlots.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kNodeFlagByte = 0xFF;

// Without a nextVI service the walk ends after the context's first VI; a null context counts as
// having no active VI.
bool AnyVIActive(ZBContext* context) {
    auto const next = GetContextServices().nextVI;
    for (VirtualInstrument* vi = context ? context->FirstVI() : nullptr; vi; vi = next ? next(vi) : nullptr)
        if (VIIsActive(vi))
            return true;
    return false;
}

// A reset must refresh the panel of a VI that is probed or has a node flag set.
bool PanelNeedsUpdateAfterReset(VirtualInstrument* vi) {
    // Both links may be null: a VI without a data block or header can still be asked, and then the
    // answer is false.
    DataSpace* const block = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = block ? block->Header() : nullptr;
    return (h && ProbeHookedOn(h)) || VIHasNodeDebugFlags(vi);
}

}  // namespace

void PrimeDiagNodes() {}

bool VIHasNodeDebugFlags(VirtualInstrument* vi) {
    DataSpace* const block = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const h = block ? block->Header() : nullptr;
    if (!h || !h->tableA)
        return false;
    // Starts at 1, so entry 0 is not looked at. Only the low byte of an entry counts: 0x0108 gives
    // true through its 0x08, 0x0100 gives false.
    for (int64_t i = 1; i < h->tableACount; ++i)
        if (uint32_t const* const entry = TableAEntry(h, i); entry && (*entry & kNodeFlagByte))
            return true;
    return false;
}

MgErr InstallBreakpointServices() {
    gExecDebugHooks.breakpointAt.store([](VirtualInstrument* vi, int32_t mask, uint32_t nodeWord, int32_t fromEntry) {
        PostEnQRunQorPause(vi, mask, static_cast<int32_t>(nodeWord), fromEntry);
    });
    gExecDebugHooks.viPaused.store([](VirtualInstrument* vi) { PostVIStateInfo(vi); });
    gExecCommandHooks.panelNeedsUpdateAfterReset.store(PanelNeedsUpdateAfterReset);
    GetContextServices().anyVIActive = AnyVIActive;
    MainEventServices& me = GetMainEventServices();
    me.debugNodeStopNotify = EnQRunQorPauseMsgProc;
    me.debugVIStopNotify = ShowBreakObjMsgProc;
    me.rtSendVIStepNotice = [](DataSpace* ds) {
        if (DSHeader* const h = ds ? ds->Header() : nullptr)
            AddHiliteVINotice(static_cast<VirtualInstrument*>(h->vi));
    };
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(455, PrimeDiagNodes),
    };
    // The slots go in last, so the hooks above are already set even when this returns an error.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
