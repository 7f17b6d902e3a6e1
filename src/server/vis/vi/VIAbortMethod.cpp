#include "server/vis/vi/VIAbortMethod.h"

#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/VIExecState.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kOwnInstance = 0x8;
constexpr MgErr kNothingRunsErr = 1000;

// The data space to reset: a reference's own instance while it runs at
// top level (its clone record's mark, or a run started through the
// reference), a shared VI while it runs, else a call attached to the
// reference.
DataSpace* RunningDS(VIRef const* ref) {
    if (ref->flags & kOwnInstance) {
        DataSpace* const instance = VIRefCallDS(ref);
        if (instance && ((ref->flags & kViroRunning) || CloneRunsTopLevel(CloneRecordOf(instance))))
            return instance;
    } else if (VIExecStateOf(ref->vi) & 0x2) {
        return ref->vi->GetDataBlock();
    }
    return ref->attachedDS;
}

}  // namespace

MgErr AbortVIMethod(VIRef* ref) {
    DataSpace* const ds = ref ? RunningDS(ref) : nullptr;
    return ds ? ExecResetVI(ds, 0) : kNothingRunsErr;
}
