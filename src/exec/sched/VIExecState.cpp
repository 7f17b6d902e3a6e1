#include "exec/sched/VIExecState.h"

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/sched/ExecVIServices.h"

namespace {

void SetStateBits(VirtualInstrument* vi, uint32_t bits, bool on) {
    uint32_t const word = ExecVIExecState(vi);
    ExecSetVIExecState(vi, on ? word | bits : word & ~bits);
}

}  // namespace

uint32_t VIExecStateOf(VirtualInstrument const* vi) {
    return ExecVIExecState(vi) & kExecStateMask;
}

void SetVINeedsState(VirtualInstrument* vi, uint32_t state) {
    ExecSetVIExecState(vi, (ExecVIExecState(vi) & ~kExecStateMask) | (state & kExecStateMask));
}

void ClearVIStateBit2(VirtualInstrument* vi) {
    if (!IsRunningState(VIExecStateOf(vi)))
        SetStateBits(vi, 0x2, false);
}

void ClearVIStateBit2InContext(ZBContext* context) {
    if (!context)
        return;
    auto const next = GetContextServices().nextVI;
    for (VirtualInstrument* vi = context->FirstVI(); vi; vi = next ? next(vi) : nullptr)
        ClearVIStateBit2(vi);
}

void PrepareVIForRun(VirtualInstrument* vi) {
    SetVINeedsState(vi, RunningState(VIExecStateOf(vi)));
}

void PrepareVIForRetry(VirtualInstrument* vi) {
    SetVINeedsState(vi, kExecStateRetry);
}

void PrepareVIForResume(VirtualInstrument* vi) {
    SetVINeedsState(vi, kExecStateResume);
}

bool VIRunsContinuously(VirtualInstrument const* vi) {
    return (ExecVIExecState(vi) & kExecStateFreeRunBit) != 0;
}

void VISetFreeRun(VirtualInstrument* vi) {
    SetStateBits(vi, kExecStateFreeRunBit, true);
}

void VIClearFreeRun(VirtualInstrument* vi) {
    SetStateBits(vi, kExecStateFreeRunBit, false);
}
