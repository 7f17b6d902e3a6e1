#include "server/remote/commands/RTCommandHooks.h"

#include "exec/dataspace/DataSpace.h"
#include "panel/fpdata/FPDataHooks.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/paneldata/RTVISenders.h"

RTCommandHooks& GetRTCommandHooks() {
    static RTCommandHooks hooks;
    return hooks;
}

HookNames EmptyRTCommandHooks() {
    RTCommandHooks const& table = GetRTCommandHooks();
    HookCensus census("RTCommandHooks");
    ZB_HOOK_ENTRY(census, table, attachFPHeap);
    ZB_HOOK_ENTRY(census, table, canGo);
    ZB_HOOK_ENTRY(census, table, callGoProc);
    ZB_HOOK_ENTRY(census, table, resumeVI);
    ZB_HOOK_ENTRY(census, table, retryVI);
    ZB_HOOK_ENTRY(census, table, emptySSQ);
    ZB_HOOK_ENTRY(census, table, removeFromHiliteList);
    ZB_HOOK_ENTRY(census, table, disposeHiliteList);
    ZB_HOOK_ENTRY(census, table, disableAfterProbes);
    ZB_HOOK_ENTRY(census, table, setPTabCallFlags);
    ZB_HOOK_ENTRY(census, table, runSmartProbe);
    ZB_HOOK_ENTRY(census, table, setDCOOpFlags);
    ZB_HOOK_ENTRY(census, table, setDCODefault);
    ZB_HOOK_ENTRY(census, table, releaseControl);
    ZB_HOOK_ENTRY(census, table, panelsStateReset);
    ZB_HOOK_ENTRY(census, table, stopContextProfiling);
    ZB_HOOK_ENTRY(census, table, releaseAppRes);
    ZB_HOOK_ENTRY(census, table, readRemoteTagRecord);
    return census.Take();
}

void InstallRTHostViewHooks() {
    RTCommandHooks& hooks = GetRTCommandHooks();
    hooks.setDataSpaceByte = [](DataSpace* ds, RTDSByte which, uint8_t value) {
        if (!ds)
            return;
        RTDSHostBytes& bytes = RTHostBytesOf(ds);
        switch (which) {
        case RTDSByte::windowOpen: ds->Life().hostWindowOpen = value; break;
        case RTDSByte::logging: bytes.logging = value; break;
        case RTDSByte::window: bytes.window = value; break;
        case RTDSByte::suspend: bytes.suspend = value; break;
        }
    };
    hooks.scheduleDCOUpdate = [](VirtualInstrument* vi, int32_t index) { RTSendRequestedDisplayUpdate(vi, index); };
    // A panel update carried out for a data space whose panel the host shows.
    gFPDataHooks.rtRemotePanelUpdate.store([](DataSpace* ds, int32_t index) {
        if (ds)
            RTSendDisplayUpdate(ds->VI(), index);
    });
    hooks.clearChartHistory = [](VirtualInstrument* vi, int32_t object, int32_t chart) {
        RTSendChartHistoryCleared(vi, object, chart);
    };
}
