/*
 * Answers an open request on the spot without contacting any machine: the context, port and
 * timeout go unread, and asyncRef is cleared because no request is left pending.
 */
#include "server/tcp/RemoteAppOpen.h"

namespace {
constexpr MgErr kNotServed = 53;
}  // namespace

MgErr OpenAppRefByTCP(ZBContext*, unsigned char const* machineName, int32_t, int32_t, ZBAppReference_t* appRef,
                      unsigned char* errText, GetAppAsyncRef** asyncRef) {
    if (!appRef)
        return mgArgErr;
    if (asyncRef)
        *asyncRef = nullptr;
    if (!machineName || machineName[0] == 0) {
        *appRef = kUnknownAppRefCookie;
        return mgNoErr;
    }
    if (errText)
        errText[0] = 0;
    *appRef = kNoRefCookie;
    return kNotServed;
}
