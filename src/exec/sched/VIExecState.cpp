#include "exec/sched/VIExecState.h"

#include <string>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

void SetStateBits(VirtualInstrument* vi, uint32_t bits, bool on) {
    uint32_t const word = ExecVIExecState(vi);
    ExecSetVIExecState(vi, on ? word | bits : word & ~bits);
}

}  // namespace

uint32_t VIExecStateOf(VirtualInstrument const* vi) {
    return ExecVIExecState(vi) & kExecStateMask;
}

std::atomic<int32_t> gAnyVIRunning{0};

void SetVINeedsState(VirtualInstrument* vi, uint32_t state) {
    if ((ExecVIInstrState(vi) & kInstrStateReservedForRun) && (state & 0xE)) {
        ConstPStr const name = ExecVIName(vi);
        DebugStream("exec/sched/VIExecState", __LINE__, _rcsid_, kDWarn)
            << "Need TP/Comp when reserved: "
            << std::string(name ? reinterpret_cast<char const*>(name + 1) : "", name ? name[0] : 0).c_str() << " ("
            << static_cast<void const*>(ExecVIContext(vi)) << ")";
    }
    ExecSetVIExecState(vi, (ExecVIExecState(vi) & ~kExecStateMask) | (state & kExecStateMask));
    if (state & 0x2)
        gAnyVIRunning.store(1);
}

void ClearVIStateBit2(VirtualInstrument* vi) {
    ExecSetVIInstrState(vi, ExecVIInstrState(vi) & ~kInstrGoMark);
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
