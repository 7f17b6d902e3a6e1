#include "server/remote/messages/RTBuildHooks.h"

#include "linker/linkclass/VILinkObj.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/messages/RTMessageBuild.h"
#include "server/remote/paneldata/RTVIImage.h"

RTBuildHooks& GetRTBuildHooks() {
    static RTBuildHooks hooks;
    return hooks;
}

HookNames EmptyRTBuildHooks() {
    RTBuildHooks const& table = GetRTBuildHooks();
    HookCensus census("RTBuildHooks");
    ZB_HOOK_ENTRY(census, table, linkObjVI);
    ZB_HOOK_ENTRY(census, table, linkObjPath);
    ZB_HOOK_ENTRY(census, table, buildHierarchyReport);
    ZB_HOOK_ENTRY(census, table, takeProfileData);
    ZB_HOOK_ENTRY(census, table, getPrefsToSend);
    ZB_HOOK_ENTRY(census, table, buildErrorLogPacket);
    ZB_HOOK_ENTRY(census, table, takeLoadabilityResult);
    ZB_HOOK_ENTRY(census, table, writeRemoteTagReply);
    ZB_HOOK_ENTRY(census, table, findProbeValue);
    ZB_HOOK_ENTRY(census, table, configuredVIPath);
    ZB_HOOK_ENTRY(census, table, ezbHasLoggedErrors);
    return census.Take();
}

void InstallMessageBuildServices() {
    GetRTBuildHooks().linkObjVI = [](void* linkObj) { return static_cast<VILinkObj*>(linkObj)->GetVI(); };
    GetRTBuildHooks().linkObjPath = [](void* linkObj) { return static_cast<LinkObj*>(linkObj)->Identity().GetPath(); };
    InstallVIImageServices();
    InstallProfileDataServices();
    GetRTActionHooks().buildPacket = RTBuildPacket;
}
