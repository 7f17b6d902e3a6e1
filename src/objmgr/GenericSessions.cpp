#include "objmgr/GenericSessions.h"

#include "typedesc/core/TDServices.h"

MgErr GMCookieToSesn(MagicCookie_t, uint32_t* session, int32_t* found) {
    if (session)
        *session = 0;
    if (found)
        *found = 0;
    return session && found ? mgNoErr : mgArgErr;
}

void InstallGenericSessionServices() {
    GetTDServices().cookieToSession = GMCookieToSesn;
}
