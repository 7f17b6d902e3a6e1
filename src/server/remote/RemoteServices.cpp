#include "server/remote/RemoteServices.h"

#include <new>

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/RTChannels.h"
#include "server/remote/RTConnection.h"
#include "server/remote/RTConnectionIO.h"
#include "server/remote/RTEstablish.h"
#include "server/remote/RTListener.h"
#include "server/remote/RTProtocolPart.h"
#include "server/remote/RTTargetStartup.h"

void InstallRemoteServices() {
    ExecBehaviorServices& eb = GetExecBehaviorServices();
    eb.protocolInit = RTProtocolLayerInit;
    eb.protocolUnInit = RTProtocolLayerUnInit;
    eb.protocolDestroy = RTProtocolLayerDestroy;
    eb.rtProtocolDisconnect = RTProtocolDisconnect;
    eb.isValidRTConnection = [](RTEmbConnection const* conn) { return IsValidRTConnection(conn); };
    eb.initFPProtoServer = InitFPProtoServer;
    GetRTActionHooks().establishAction = FPProtoSrvrEstablishAction;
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
    InstallRTChannelLinkHooks();
    GetRTTargetStartupHooks().ensureObjRefMapping = [](int) {
        if (!gEZBObjRefMapping)
            gEZBObjRefMapping = new (std::nothrow) RZBObjectReferenceMapping();
        return gEZBObjRefMapping != nullptr;
    };
}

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
    for (std::string& name : a.Take())
        all.push_back(std::move(name));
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
    for (std::string& name : c.Take())
        all.push_back(std::move(name));
    RTTargetStartupHooks const& startup = GetRTTargetStartupHooks();
    HookCensus t("RTTargetStartupHooks");
    ZB_HOOK_ENTRY(t, startup, applyTargetPathDefaults);
    ZB_HOOK_ENTRY(t, startup, loadAppSettingsFile);
    ZB_HOOK_ENTRY(t, startup, ensureObjRefMapping);
    for (std::string& name : t.Take())
        all.push_back(std::move(name));
    return all;
}
