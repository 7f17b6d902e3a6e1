#include "exec/core/VIStateAnnouncement.h"

#include "exec/core/ExecAtomics.h"

void AnnounceVIState(DSHeader* ds, int32_t state) {
    if (!ds || (state != kVIStateRunning && state != kVIStateIdle))
        return;
    RelaxedStore(ds->runningMark, state == kVIStateRunning ? 1 : 0);
}
