// What the code procedures read of a VI besides ExecVIServices: its
// connector pane, its parameter source, its main data space, whether it
// wants after-probes (bit 0x01 of flag word 10) and whether its panel is a
// remote-panel client. The VI layer installs them
// at start-up; until then each gives the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DataSpace;
class VirtualInstrument;

struct VICodeVIHooks {
    // The connector-pane function type. Without it: none.
    HookSlot<TDR (*)(VirtualInstrument const* vi)> conPane{"VICodeVIServices.conPane"};
    // The parameter source is set. Without it: no.
    HookSlot<bool (*)(VirtualInstrument const* vi)> hasParamSource{"VICodeVIServices.hasParamSource"};
    // The head of the chain of its data spaces. Without it: none.
    HookSlot<DataSpace* (*)(VirtualInstrument const* vi)> mainDataSpace{"VICodeVIServices.mainDataSpace"};
    // After-probes wanted, and the wish dropped. Without them: no, nothing.
    HookSlot<bool (*)(VirtualInstrument const* vi)> afterProbesWanted{"VICodeVIServices.afterProbesWanted"};
    HookSlot<void (*)(VirtualInstrument* vi)> dropAfterProbes{"VICodeVIServices.dropAfterProbes"};
    // Its panel is shown as a remote-panel client. Without it: no.
    HookSlot<bool (*)(VirtualInstrument const* vi)> remotePanelClient{"VICodeVIServices.remotePanelClient"};
};

extern VICodeVIHooks gVICodeVIHooks;

// Each with its answer without a service and for a null VI.
TDR VICodeConPane(VirtualInstrument const* vi);
bool VICodeHasParamSource(VirtualInstrument const* vi);
DataSpace* VICodeMainDataSpace(VirtualInstrument const* vi);
bool VICodeAfterProbesWanted(VirtualInstrument const* vi);
void VICodeDropAfterProbes(VirtualInstrument* vi);
bool VICodeRemotePanelClient(VirtualInstrument const* vi);
