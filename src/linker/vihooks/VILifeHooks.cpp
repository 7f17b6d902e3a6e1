#include "linker/vihooks/VILifeHooks.h"

#include "vi/VirtualInstrument.h"

namespace {

// Calls the hook when installed, else answers the default.
template <class Slot, class R, class... Args>
R CallOr(Slot const& slot, R fallback, Args... args) {
    auto const fn = slot.load(std::memory_order_acquire);
    return fn ? fn(args...) : fallback;
}

template <class Slot, class... Args>
void CallIf(Slot const& slot, Args... args) {
    if (auto const fn = slot.load(std::memory_order_acquire))
        fn(args...);
}

}  // namespace

VILifeHooks& GetVILifeHooks() {
    static VILifeHooks hooks;
    return hooks;
}

void VIRefDestroy(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().viRefDestroy, vi);
}

void VIRefDestroyMessage(MagicCookie_t ref) {
    CallIf(GetVILifeHooks().viRefDestroyMessage, ref);
}

void VIServerRelease(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().viServerRelease, vi);
}

void VIReleaseReferences(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().viReleaseReferences, vi);
}

int32_t VIHasReferences(VirtualInstrument const* vi) {
    return CallOr(GetVILifeHooks().viHasReferences, int32_t{0}, vi);
}

void VIRefsRetarget(VirtualInstrument* vi, DataSpace* from, DataSpace* to) {
    CallIf(GetVILifeHooks().viRefsRetarget, vi, from, to);
}

MgErr ProxyCalleeSetUp(VirtualInstrument* vi) {
    return CallOr(GetVILifeHooks().proxyCalleeSetUp, MgErr{mgNoErr}, vi);
}

void PrepareContextCleanUp(ZBContext* context) {
    CallIf(GetVILifeHooks().prepareContextCleanUp, context);
}

int32_t FPPHasPanel(VirtualInstrument* vi) {
    return CallOr(GetVILifeHooks().fppHasPanel, int32_t{0}, vi);
}

void FPPCloseRemotePanels(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().fppCloseRemotePanels, vi);
}

void RemoveAllFPObserversOf(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().removeAllFPObservers, vi);
}

void CleanUPFPPConnections() {
    CallIf(GetVILifeHooks().cleanUpFPPConnections);
}

void RTVIGoingAway(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().rtVIGoingAway, vi);
}

void* NewHeapUpdateQueue(int32_t entries) {
    return CallOr(GetVILifeHooks().newHeapUpdateQueue, static_cast<void*>(nullptr), entries);
}

void DisposeHeapUpdateQueue(void* queue) {
    if (queue)
        CallIf(GetVILifeHooks().disposeHeapUpdateQueue, queue);
}

void ProcessUpdateQueue(DataSpace* ds, VirtualInstrument* vi, int32_t flag) {
    CallIf(GetVILifeHooks().processUpdateQueue, ds, vi, flag);
}

void UnhookProbe(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().unhookProbe, vi);
}

bool GiveDatalogRec(VirtualInstrument* vi) {
    auto const create = GetVILifeHooks().createDatalogRec.load();
    if (!create || !vi || !vi->IsStandardVI())
        return true;
    void* const rec = create();
    static_cast<StandardVI*>(vi)->SetDatalogRec(rec);
    return rec != nullptr;
}

void ReleaseDatalogRec(void* datalogRec) {
    if (datalogRec)
        CallIf(GetVILifeHooks().releaseDatalogRec, datalogRec);
}

void PurgeVIEvents(VirtualInstrument* vi) {
    CallIf(GetVILifeHooks().purgeVIEvents, vi);
}

void PurgeDSHeaderEvents(DataSpace* ds) {
    CallIf(GetVILifeHooks().purgeDSHeaderEvents, ds);
}

void UntitledBaseName(int32_t index, PStr out) {
    if (!out)
        return;
    out[0] = 0;
    CallIf(GetVILifeHooks().untitledBaseName, index, out);
}

bool AppIsExiting() {
    return CallOr(GetVILifeHooks().appIsExiting, false);
}

void ChgVIState(VirtualInstrument* vi, int32_t recheck) {
    CallIf(GetVILifeHooks().chgVIState, vi, recheck);
}

void RecomputeVIStateIfNeeded(VirtualInstrument* vi) {
    if (vi)
        CallIf(GetVILifeHooks().chgVIStateIfNeeded, vi);
}
