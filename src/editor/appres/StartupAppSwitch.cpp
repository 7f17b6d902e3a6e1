#include "editor/appres/StartupAppSwitch.h"

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"

int32_t NoAppEnabled() {
    return 0;
}

bool CfgTokenBoolean(int32_t token, bool fallback) {
    int32_t value = fallback ? 1 : 0;
    CfgGetDefault(kCfgBoolean, CfgToken(token), &value);
    return value != 0;
}

bool IsStartupAppDisabled() {
    return NoAppEnabled() != 0 || !CfgTokenBoolean(kStartupAppEnabledToken, false);
}
