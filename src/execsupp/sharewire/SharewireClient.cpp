#include "execsupp/sharewire/SharewireClient.h"

#include "execsupp/sharewire/DiagramSW.h"
#include "execsupp/sharewire/DiagramSWGlobals.h"
#include "execsupp/sharewire/SharewireLibrary.h"
#include "manager/app/WindowManager.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/SharewireClient";

bool WaitForObjects() {
    uint32_t const start = MilliSecs();
    while (DiagramSW::LiveCount() > 0) {
        if (MilliSecs() - start >= static_cast<uint32_t>(kSWShutdownWaitMs))
            return false;
        WSleep(1);
    }
    return true;
}

}  // namespace

MgErr SharewireInit() {
    int32_t timeout = kSWDefaultWriteTimeout;
    if (CfgGetDefault(kCfgLong, CfgToken(kSWWriteTimeoutToken), &timeout) != mgNoErr)
        timeout = kSWDefaultWriteTimeout;
    gSWWriteTimeout = timeout;
    return DiagramSWGlobalsCreate() == mgNoErr ? mgNoErr : mFullErr;
}

void SharewireUninit() {
    if (gSWCookieJar.IsValid()) {
        CookieArray refnums;
        {
            ThMutexLock lock(gDiagramSWMutex);
            gSWCookieJar.GetCookies(refnums);
        }
        for (int32_t i = 0; i < refnums.Size(); ++i)
            DiagramSW::HandleReleaseRefNum(refnums[i]);
    }
    if (!WaitForObjects()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "SharewireUninit: " << DiagramSW::LiveCount() << " connections still alive; the library stays";
        return;
    }
    SharewireTerminateLibrary();
    DiagramSWGlobalsDispose();
}

bool IsSharewireRefnum(uint32_t value) {
    if (!gDiagramSWMutex)
        return false;
    ThMutexLock lock(gDiagramSWMutex);
    return gSWCookieJar.IsValid() && gSWCookieJar.IsACookie(value);
}

extern "C" {

int32_t DbgPrintf(char const*, ...) {
    return 0;
}

int32_t DbgPrintfv(char const*, va_list) {
    return 0;
}

}  // extern "C"
