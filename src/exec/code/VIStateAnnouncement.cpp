/*
 * Both public forms end in one routine, which sets the running mark on the calling thread and then
 * either posts the state or applies it through a hook.
 */
#include "exec/code/VIStateAnnouncement.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecSystemNumbers.h"

namespace {

void Announce(ExecContext const* context, VirtualInstrument* vi, int32_t state, DSHeader* h, DataSpace* ds) {
    if (state != kVIStateRunning && state != kVIStateIdle)
        return;
    // Without a data space there is no mark to set, yet the state is still announced.
    if (h)
        RelaxedStore(h->runningMark, state == kVIStateRunning ? uint8_t{1} : uint8_t{0});
    // A thread with no context takes the direct path below, where nothing is applied if no hook is
    // installed.
    if (context && context->system != kUISystem) {
        PostExecMessage(kExecMsgVIState, reinterpret_cast<intptr_t>(vi), reinterpret_cast<intptr_t>(ds), state);
        return;
    }
    if (auto const apply = gExecCommandHooks.applyVIState.load())
        apply(vi, state, ds);
}

}  // namespace

void AnnounceVIState(ExecContext const* context, VirtualInstrument* vi, int32_t state, DataSpace* ds) {
    Announce(context, vi, state, ds ? ds->Header() : nullptr, ds);
}

void AnnounceVIState(DSHeader* ds, int32_t state) {
    if (ds)
        Announce(GetCurrentEC(), static_cast<VirtualInstrument*>(ds->vi), state, ds, DataSpaceOf(ds));
}
