#include "server/remote/RemoteServices.h"

#include <new>

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/RTBuildHooks.h"
#include "server/remote/RTChannels.h"
#include "server/remote/RTCommandAction.h"
#include "server/remote/RTCommandHooks.h"
#include "server/remote/RTCodeLibraries.h"
#include "server/remote/RTCommandRequests.h"
#include "server/remote/RTConnection.h"
#include "server/remote/RTConnectionIO.h"
#include "server/remote/RTErrorLog.h"
#include "server/remote/RTEstablish.h"
#include "server/remote/RTHostRequests.h"
#include "server/remote/RTHostView.h"
#include "server/remote/RTListener.h"
#include "server/remote/RTProtocolPart.h"
#include "server/remote/RTStateSenders.h"
#include "server/remote/RTTargetSettings.h"
#include "server/remote/RTTargetStartup.h"
#include "server/remote/RemotePanelChartHistory.h"

void InstallRemoteServices() {
    ExecBehaviorServices& eb = GetExecBehaviorServices();
    eb.protocolInit = RTProtocolLayerInit;
    eb.protocolUnInit = RTProtocolLayerUnInit;
    eb.protocolDestroy = RTProtocolLayerDestroy;
    eb.rtProtocolDisconnect = RTProtocolDisconnect;
    eb.isValidRTConnection = [](RTEmbConnection const* conn) { return IsValidRTConnection(conn); };
    eb.initFPProtoServer = InitFPProtoServer;
    GetRTActionHooks().establishAction = FPProtoSrvrEstablishAction;
    GetRTActionHooks().commandAction = RTEmbCommandAction;
    GetRTActionHooks().resumeSyncEntry = RTResumeSyncEntry;
    GetStartupStepHooks().initHostTarget = RTTargetStartup;
    GetContextServices().isValidRTProtocol = IsValidRTProtocol;
    MainEventServices& me = GetMainEventServices();
    me.isValidRTProtocol = [](RTProtocol* protocol) { return IsValidRTProtocol(protocol); };
    me.rzbReadPendingMsges = [](RTProtocol* protocol, int32_t) { return StartHeaderRead(protocol); };
    me.rtProtocolDisconnect = [](RTProtocol* protocol, int32_t a, int32_t b) { RTProtocolDisconnect(protocol, a, b); };
    me.rzbFinishWriteToFifoQue = RZBFinishWriteToFifoQue;
    me.rzbScheduleRead = [](RTProtocol* protocol, intptr_t err) { RTReadDone(protocol, static_cast<MgErr>(err)); };
    me.rtDisconnectContext = [](ZBContext* context) { RTDisconnectContext(context); };
    me.rtProcessPendingWrites = RTProcessPendingWrites;
    me.rtAnyPendingWrite = RTAnyPendingWrite;
    InstallChartHistoryServices();
    InstallMessageBuildServices();
    InstallErrorLogServices();
    InstallCodeLibraryServices();
    InstallTargetSettingsServices();
    InstallHostRequestServices();
    InstallRTHostNotices();
    InstallRTChannelLinkHooks();
    InstallRTHostViewHooks();
    GetRTTargetStartupHooks().ensureObjRefMapping = [](int) {
        if (!gEZBObjRefMapping)
            gEZBObjRefMapping = new (std::nothrow) RZBObjectReferenceMapping();
        return gEZBObjRefMapping != nullptr;
    };
}

namespace {

void AddEmpty(HookNames* all, HookCensus& census) {
    for (std::string& name : census.Take())
        all->push_back(std::move(name));
}

}  // namespace

HookNames EmptyRemoteHooks() {
    HookNames all;
    RTActionHooks const& actions = GetRTActionHooks();
    HookCensus a("RTActionHooks");
    ZB_HOOK_ENTRY(a, actions, establishAction);
    ZB_HOOK_ENTRY(a, actions, commandAction);
    ZB_HOOK_ENTRY(a, actions, resumeSyncEntry);
    ZB_HOOK_ENTRY(a, actions, contextVICount);
    ZB_HOOK_ENTRY(a, actions, requestErrorList);
    ZB_HOOK_ENTRY(a, actions, remoteDebugClientAdmitted);
    AddEmpty(&all, a);
    RTChannelHooks const& channels = GetRTChannelHooks();
    HookCensus c("RTChannelHooks");
    ZB_HOOK_ENTRY(c, channels, isValidLinkObj);
    ZB_HOOK_ENTRY(c, channels, isVILinkObj);
    ZB_HOOK_ENTRY(c, channels, ezbChannel);
    ZB_HOOK_ENTRY(c, channels, setEzbChannel);
    ZB_HOOK_ENTRY(c, channels, viReservedCount);
    ZB_HOOK_ENTRY(c, channels, setVIReservedCount);
    ZB_HOOK_ENTRY(c, channels, unreserveVI);
    ZB_HOOK_ENTRY(c, channels, givePurgeProtection);
    ZB_HOOK_ENTRY(c, channels, viOfLinkObj);
    ZB_HOOK_ENTRY(c, channels, linkObjName);
    AddEmpty(&all, c);
    RTCommandHooks const& commands = GetRTCommandHooks();
    HookCensus k("RTCommandHooks");
    ZB_HOOK_ENTRY(k, commands, attachFPHeap);
    ZB_HOOK_ENTRY(k, commands, canGo);
    ZB_HOOK_ENTRY(k, commands, callGoProc);
    ZB_HOOK_ENTRY(k, commands, resumeVI);
    ZB_HOOK_ENTRY(k, commands, retryVI);
    ZB_HOOK_ENTRY(k, commands, emptySSQ);
    ZB_HOOK_ENTRY(k, commands, removeFromHiliteList);
    ZB_HOOK_ENTRY(k, commands, disposeHiliteList);
    ZB_HOOK_ENTRY(k, commands, disableAfterProbes);
    ZB_HOOK_ENTRY(k, commands, setPTabCallFlags);
    ZB_HOOK_ENTRY(k, commands, runSmartProbe);
    ZB_HOOK_ENTRY(k, commands, setDCOOpFlags);
    ZB_HOOK_ENTRY(k, commands, setDCODefault);
    ZB_HOOK_ENTRY(k, commands, releaseControl);
    ZB_HOOK_ENTRY(k, commands, stopContextProfiling);
    ZB_HOOK_ENTRY(k, commands, releaseAppRes);
    AddEmpty(&all, k);
    RTTargetStartupHooks const& startup = GetRTTargetStartupHooks();
    HookCensus t("RTTargetStartupHooks");
    ZB_HOOK_ENTRY(t, startup, applyTargetPathDefaults);
    ZB_HOOK_ENTRY(t, startup, loadAppSettingsFile);
    ZB_HOOK_ENTRY(t, startup, ensureObjRefMapping);
    AddEmpty(&all, t);
    RTBuildHooks const& build = GetRTBuildHooks();
    HookCensus b("RTBuildHooks");
    ZB_HOOK_ENTRY(b, build, linkObjVI);
    ZB_HOOK_ENTRY(b, build, linkObjPath);
    ZB_HOOK_ENTRY(b, build, buildHierarchyReport);
    ZB_HOOK_ENTRY(b, build, takeProfileData);
    ZB_HOOK_ENTRY(b, build, getPrefsToSend);
    ZB_HOOK_ENTRY(b, build, buildErrorLogPacket);
    ZB_HOOK_ENTRY(b, build, takeLoadabilityResult);
    ZB_HOOK_ENTRY(b, build, buildRemoteTagRecord);
    ZB_HOOK_ENTRY(b, build, findProbeValue);
    ZB_HOOK_ENTRY(b, build, configuredVIPath);
    ZB_HOOK_ENTRY(b, build, ezbHasLoggedErrors);
    AddEmpty(&all, b);
    return all;
}
