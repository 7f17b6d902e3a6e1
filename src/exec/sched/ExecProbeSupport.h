// What the code procedures need of the diagram layer's probe support: the
// after-probes of a data space, the probe check when a call returns and the
// release of an element that waited for a probe VI's run. That layer sits
// above this one and installs these at start-up; until then there are no
// probes: enabling after-probes is not supported (53), the check parks
// nothing (0), rebinding finds no terminal (-1) and the rest does nothing.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

struct ExecProbeHooks {
    HookSlot<MgErr (*)(VirtualInstrument* vi)> enableAfterProbes{"ExecProbeServices.enableAfterProbes"};
    HookSlot<void (*)(DataSpace* ds)> disposeAfterProbeFields{"ExecProbeServices.disposeAfterProbeFields"};
    // Nonzero when the element was parked to wait for a probe VI's run.
    HookSlot<int32_t (*)(int32_t first, int32_t count, DataSpace* ds, QElement* element, int32_t tableAByte)>
        probeCallReturnCheck{"ExecProbeServices.probeCallReturnCheck"};
    // A DCO index or -1.
    HookSlot<int32_t (*)(DSHeader* ds, int32_t mode)> probeRebindTerminals{"ExecProbeServices.probeRebindTerminals"};
    HookSlot<int32_t (*)(QElement* element)> resumeProbeWaiter{"ExecProbeServices.resumeProbeWaiter"};
};

extern ExecProbeHooks gExecProbeHooks;

MgErr EnableAfterProbes(VirtualInstrument* vi);
void DisposeAfterProbeFields(DataSpace* ds);
int32_t ProbeCallReturnCheck(int32_t first, int32_t count, DataSpace* ds, QElement* element, int32_t tableAByte);
int32_t ProbeRebindTerminals(DSHeader* ds, int32_t mode);
int32_t ResumeProbeWaiter(QElement* element);
