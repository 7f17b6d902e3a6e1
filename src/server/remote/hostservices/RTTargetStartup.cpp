#include "server/remote/hostservices/RTTargetStartup.h"

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"

RTTargetStartupHooks& GetRTTargetStartupHooks() {
    static RTTargetStartupHooks hooks;
    return hooks;
}

HookNames EmptyRTTargetStartupHooks() {
    RTTargetStartupHooks const& table = GetRTTargetStartupHooks();
    HookCensus census("RTTargetStartupHooks");
    ZB_HOOK_ENTRY(census, table, applyTargetPathDefaults);
    ZB_HOOK_ENTRY(census, table, loadAppSettingsFile);
    ZB_HOOK_ENTRY(census, table, ensureObjRefMapping);
    return census.Take();
}

MgErr RTTargetStartup() {
    RTTargetStartupHooks const& hooks = GetRTTargetStartupHooks();
    if (hooks.applyTargetPathDefaults)
        hooks.applyTargetPathDefaults();
    if (hooks.loadAppSettingsFile)
        hooks.loadAppSettingsFile();
    int32_t allowed = 1;
    if (CfgGetDefault(kCfgBoolean, CfgKey("FPClientAllowed").text, &allowed) != mgNoErr)
        allowed = 1;
    if (allowed && hooks.ensureObjRefMapping && !hooks.ensureObjRefMapping(kRTObjRefMappingCapacity))
        return mFullErr;
    return mgNoErr;
}
