/*
 * Finds the context of a VI, or of the VI behind a data space, and forwards the execution command
 * to it.
 */
#include "exec/kernel/ExecContextCommands.h"

#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/kernel/VIGoRights.h"

namespace {

constexpr MgErr kNoExecInterface = 1422;

ZBContext* ContextOf(VirtualInstrument const* vi) {
    return ExecVIContext(vi);
}

// A null data space is treated like a VI without a context, so the commands need no test of their
// own.
ZBContext* ContextOf(DataSpace const* ds) {
    return ds ? ExecVIContext(ds->VI()) : nullptr;
}

}  // namespace

MgErr ExecGo(DataSpace* ds) {
    ZBContext* const context = ContextOf(ds);
    return context ? context->Go(ds) : kNoExecInterface;
}

MgErr ExecDoRunCommand(VirtualInstrument* vi, int32_t a, int32_t ask, int32_t allowRetry) {
    if (ask && OnRunningVI(vi) == 0)
        return kVINotExecutable;
    ZBContext* const context = ContextOf(vi);
    return context ? context->DoRunCommand(vi, a, allowRetry) : kNoExecInterface;
}

MgErr ExecDoFreeRunCommand(VirtualInstrument* vi, int32_t ask) {
    // A refusal counts as success here, unlike in ExecDoRunCommand, and it comes before the
    // lookup, so a refused VI without a context gives 0 and not 1422.
    if (ask && OnRunningVI(vi) == 0)
        return mgNoErr;
    ZBContext* const context = ContextOf(vi);
    if (!context)
        return kNoExecInterface;
    context->DoFreeRunCommand(vi, 0);
    return mgNoErr;
}

MgErr ExecDoResetCommand(VirtualInstrument* vi) {
    ZBContext* const context = ContextOf(vi);
    return context ? context->DoResetCommand(vi, 0) : kNoExecInterface;
}

MgErr ExecResetVI(DataSpace* ds, int32_t wait) {
    ZBContext* const context = ContextOf(ds);
    return context ? context->ResetVI(ds, wait) : kNoExecInterface;
}

// With no result to return, a missing context is passed over silently.
void ExecReset(DataSpace* ds, int32_t wait) {
    if (ZBContext* const context = ContextOf(ds))
        context->Reset(ds, wait);
}
