#include "editor/appres/StartupAppSwitch.h"

#include "manager/config/CfgToken.h"
#include "manager/config/ConfigAccess.h"

int32_t NoAppEnabled() {
    return 0;
}

bool CfgTokenBoolean(int32_t token, bool fallback) {
    return CfgGetBool(CfgToken(token), fallback);
}

bool IsStartupAppDisabled() {
    return NoAppEnabled() != 0 || !CfgTokenBoolean(kStartupAppEnabledToken, false);
}
