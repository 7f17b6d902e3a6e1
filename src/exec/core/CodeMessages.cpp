/*
 * Calls the error-stop procedure only when CodeProcReady returns 0; otherwise that code is
 * returned and nothing is called.
 */
#include "exec/core/CodeMessages.h"

#include "exec/core/CodeProcMessages.h"
#include "exec/core/VICodePtrs.h"

MgErr CodeErrorStopMsg(DataSpace* ds, int32_t node, MgErr err, VirtualInstrument* vi) {
    if (MgErr const guard = CodeProcReady(ds, &VICodePtrs::errorStop))
        return guard;
    CallCodeProc(ds, &VICodePtrs::errorStop, node, err, vi);
    return mgNoErr;
}
