#include "exec/sched/VICodeVIServices.h"

VICodeVIHooks gVICodeVIHooks;

namespace {

template <class Fn, class R>
R Ask(HookSlot<Fn> const& slot, VirtualInstrument const* vi, R without) {
    Fn const fn = slot.load();
    return fn && vi ? fn(vi) : without;
}

}  // namespace

TDR VICodeConPane(VirtualInstrument const* vi) {
    return Ask(gVICodeVIHooks.conPane, vi, TDR());
}

bool VICodeHasParamSource(VirtualInstrument const* vi) {
    return Ask(gVICodeVIHooks.hasParamSource, vi, false);
}

DataSpace* VICodeMainDataSpace(VirtualInstrument const* vi) {
    return Ask(gVICodeVIHooks.mainDataSpace, vi, static_cast<DataSpace*>(nullptr));
}

bool VICodeAfterProbesWanted(VirtualInstrument const* vi) {
    return Ask(gVICodeVIHooks.afterProbesWanted, vi, false);
}

void VICodeDropAfterProbes(VirtualInstrument* vi) {
    if (auto const drop = gVICodeVIHooks.dropAfterProbes.load(); drop && vi)
        drop(vi);
}

bool VICodeRemotePanelClient(VirtualInstrument const* vi) {
    return Ask(gVICodeVIHooks.remotePanelClient, vi, false);
}
