/*
 * Each function loads its slot once, calls the installed probe procedure with the arguments as
 * they came, and otherwise gives its own neutral answer.
 */
#include "exec/sched/ExecProbeSupport.h"

ExecProbeHooks gExecProbeHooks;

MgErr EnableAfterProbes(VirtualInstrument* vi) {
    auto const fn = gExecProbeHooks.enableAfterProbes.load();
    return fn ? fn(vi) : mgNotSupported;
}

void DisposeAfterProbeFields(DataSpace* ds) {
    if (auto const fn = gExecProbeHooks.disposeAfterProbeFields.load())
        fn(ds);
}

int32_t ProbeCallReturnCheck(int32_t first, int32_t count, DataSpace* ds, QElement* element, int32_t tableAByte) {
    auto const fn = gExecProbeHooks.probeCallReturnCheck.load();
    return fn ? fn(first, count, ds, element, tableAByte) : 0;
}

int32_t ProbeRebindTerminals(DSHeader* ds, int32_t mode) {
    auto const fn = gExecProbeHooks.probeRebindTerminals.load();
    // Not 0 as in the other int32 answers, because 0 is a possible DCO index.
    return fn ? fn(ds, mode) : -1;
}

int32_t ResumeProbeWaiter(QElement* element) {
    auto const fn = gExecProbeHooks.resumeProbeWaiter.load();
    return fn ? fn(element) : 0;
}
