#include "exec/core/VIStateAnnouncement.h"

#include "exec/core/DataSpace.h"
#include "exec/core/ExecAtomics.h"
#include "exec/core/ExecContexts.h"
#include "exec/core/ExecMessages.h"
#include "exec/core/ExecCommandServices.h"
#include "exec/core/ExecSystemNumbers.h"

namespace {

void Announce(ExecContext const* context, VirtualInstrument* vi, int32_t state, DSHeader* h, DataSpace* ds) {
    if (state != kVIStateRunning && state != kVIStateIdle)
        return;
    if (h)
        RelaxedStore(h->runningMark, state == kVIStateRunning ? uint8_t{1} : uint8_t{0});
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
