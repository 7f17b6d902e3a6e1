// What the life of a VI needs of the layers above the linker: the VI
// server, the front-panel and host-target protocols, the front-panel update
// queue, probes, data logging, the main event procedure and the application
// resources. Each is installed at start-up by the layer that owns it; until
// then the wrapper below gives the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "manager/threads/CookieJar.h"

class DataSpace;
class LinkIdentity;
class LoadState;
class VirtualInstrument;
class ZBContext;

struct VILifeHooks {
    // VI server.
    HookSlot<void (*)(VirtualInstrument* vi)> viRefDestroy{"VILifeHooks.viRefDestroy"};
    // Asks the owning application to destroy a VI reference.
    HookSlot<void (*)(MagicCookie_t ref)> viRefDestroyMessage{"VILifeHooks.viRefDestroyMessage"};
    HookSlot<void (*)(VirtualInstrument* vi)> viServerRelease{"VILifeHooks.viServerRelease"};
    HookSlot<void (*)(VirtualInstrument* vi)> viReleaseReferences{"VILifeHooks.viReleaseReferences"};
    HookSlot<int32_t (*)(VirtualInstrument const* vi)> viHasReferences{"VILifeHooks.viHasReferences"};
    HookSlot<void (*)(VirtualInstrument* vi, DataSpace* from, DataSpace* to)> viRefsRetarget{
        "VILifeHooks.viRefsRetarget"};
    HookSlot<MgErr (*)(VirtualInstrument* vi)> proxyCalleeSetUp{"VILifeHooks.proxyCalleeSetUp"};
    HookSlot<void (*)(ZBContext* context)> prepareContextCleanUp{"VILifeHooks.prepareContextCleanUp"};
    // Front-panel protocol.
    HookSlot<int32_t (*)(VirtualInstrument* vi)> fppHasPanel{"VILifeHooks.fppHasPanel"};
    HookSlot<void (*)(VirtualInstrument* vi)> fppCloseRemotePanels{"VILifeHooks.fppCloseRemotePanels"};
    HookSlot<void (*)()> cleanUpFPPConnections{"VILifeHooks.cleanUpFPPConnections"};
    // The VI's front-panel observers go with it.
    HookSlot<void (*)(VirtualInstrument* vi)> removeAllFPObservers{"VILifeHooks.removeAllFPObservers"};
    // Host-target protocol: the VI's link object goes away.
    HookSlot<void (*)(VirtualInstrument* vi)> rtVIGoingAway{"VILifeHooks.rtVIGoingAway"};
    // Front-panel update queue.
    HookSlot<void* (*)(int32_t entries)> newHeapUpdateQueue{"VILifeHooks.newHeapUpdateQueue"};
    HookSlot<void (*)(void* queue)> disposeHeapUpdateQueue{"VILifeHooks.disposeHeapUpdateQueue"};
    HookSlot<void (*)(DataSpace* ds, VirtualInstrument* vi, int32_t flag)> processUpdateQueue{
        "VILifeHooks.processUpdateQueue"};
    // Probes and data logging.
    HookSlot<void (*)(VirtualInstrument* vi)> unhookProbe{"VILifeHooks.unhookProbe"};
    HookSlot<void* (*)()> createDatalogRec{"VILifeHooks.createDatalogRec"};
    HookSlot<void (*)(void* datalogRec)> releaseDatalogRec{"VILifeHooks.releaseDatalogRec"};
    // Main event procedure: queued window events of a VI or a data space.
    HookSlot<int32_t (*)(VirtualInstrument* vi)> purgeVIEvents{"VILifeHooks.purgeVIEvents"};
    HookSlot<int32_t (*)(DataSpace* ds)> purgeDSHeaderEvents{"VILifeHooks.purgeDSHeaderEvents"};
    // Application resources: string `index` of the untitled names into out.
    HookSlot<void (*)(int32_t index, PStr out)> untitledBaseName{"VILifeHooks.untitledBaseName"};
    // Shell: the application-exiting flag, ChgVIState, and
    // ChgVIStateIfNeeded (a VI whose references were patched).
    HookSlot<bool (*)()> appIsExiting{"VILifeHooks.appIsExiting"};
    HookSlot<void (*)(VirtualInstrument* vi, int32_t recheck)> chgVIState{"VILifeHooks.chgVIState"};
    HookSlot<void (*)(VirtualInstrument* vi)> chgVIStateIfNeeded{"VILifeHooks.chgVIStateIfNeeded"};
    // VI loader: FindOrLoadVIByPath of a search type ('ZBIN', 'ZBCC' or
    // 'VI* ') under the load state.
    HookSlot<MgErr (*)(LinkIdentity const& id, uint32_t searchType, LoadState* ls, VirtualInstrument** vi)>
        findOrLoadVIByPath{"VILifeHooks.findOrLoadVIByPath"};
};

VILifeHooks& GetVILifeHooks();

// Without the hook: nothing happens, or the answer given.
void VIRefDestroy(VirtualInstrument* vi);
void VIRefDestroyMessage(MagicCookie_t ref);
void VIServerRelease(VirtualInstrument* vi);
void VIReleaseReferences(VirtualInstrument* vi);
// Without the hook: 0, no references.
int32_t VIHasReferences(VirtualInstrument const* vi);
void VIRefsRetarget(VirtualInstrument* vi, DataSpace* from, DataSpace* to);
// Without the hook: 0.
MgErr ProxyCalleeSetUp(VirtualInstrument* vi);
void PrepareContextCleanUp(ZBContext* context);
// Without the hook: 0, the protocol knows no panel.
int32_t FPPHasPanel(VirtualInstrument* vi);
void FPPCloseRemotePanels(VirtualInstrument* vi);
void RemoveAllFPObserversOf(VirtualInstrument* vi);
void CleanUPFPPConnections();
void RTVIGoingAway(VirtualInstrument* vi);
// Without the hook: null, no queue.
void* NewHeapUpdateQueue(int32_t entries);
void DisposeHeapUpdateQueue(void* queue);
void ProcessUpdateQueue(DataSpace* ds, VirtualInstrument* vi, int32_t flag);
void UnhookProbe(VirtualInstrument* vi);
// A standard VI's new data-log record; false when it cannot be made.
// Another kind, or without the hook: true, and the VI has no record.
bool GiveDatalogRec(VirtualInstrument* vi);
void ReleaseDatalogRec(void* datalogRec);
void PurgeVIEvents(VirtualInstrument* vi);
void PurgeDSHeaderEvents(DataSpace* ds);
// Without the hook: the empty string.
void UntitledBaseName(int32_t index, PStr out);
// Without the hook: false.
bool AppIsExiting();
void ChgVIState(VirtualInstrument* vi, int32_t recheck);
// The shell's ChgVIStateIfNeeded (named apart from it, which takes the same
// argument).
void RecomputeVIStateIfNeeded(VirtualInstrument* vi);
