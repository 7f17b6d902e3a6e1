#include "server/remote/RTTargetStartup.h"

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"

RTTargetStartupHooks& GetRTTargetStartupHooks() {
    static RTTargetStartupHooks hooks;
    return hooks;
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
