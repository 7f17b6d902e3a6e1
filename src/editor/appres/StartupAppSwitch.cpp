/*
 * The start-up application counts as disabled when NoAppEnabled is nonzero or its token is off or
 * absent.
 */
#include "editor/appres/StartupAppSwitch.h"

#include "manager/config/CfgToken.h"
#include "manager/config/ConfigAccess.h"

bool CfgTokenBoolean(int32_t token, bool fallback) {
    return CfgGetBool(CfgToken(token), fallback);
}

bool IsStartupAppDisabled() {
    return NoAppEnabled() != 0 || !CfgTokenBoolean(kStartupAppEnabledToken, false);
}
