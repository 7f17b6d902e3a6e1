#include "server/tcp/client/GetAppAsyncRef.h"

#include <cinttypes>
#include <cstdio>

#include "context/app/AppRefCore.h"
#include "manager/report/DebugStream.h"
#include "server/vis/refs/AppRefs.h"

static const char _rcsid_[] = "";

GetAppAsyncRef::GetAppAsyncRef(AppRefCore* owner_, ZBAppReference_t ref) : AsyncRef(owner_), appRef(ref) {}

void GetAppAsyncRef::UserCancel() {
    CancelCallback();
    ZBAppReference_t const ref = appRef;
    appRef = kNoRefCookie;
    if (ref != kNoRefCookie)
        ZBAppRefRelease(RefWord<ZBAppReference_t>(ref));
}

void GetAppAsyncRef::Finish(int err, unsigned char* text, void*) {
    error = err;
    errorText = text;
    // A failed open hands out no reference: the callback sees 0.
    ZBAppReference_t const failed = err != 0 ? appRef : kNoRefCookie;
    if (failed != kNoRefCookie)
        appRef = kNoRefCookie;
    Notify();
    if (failed != kNoRefCookie && owner)
        owner->ReleaseAppRef(RefWord<ZBAppReference_t>(failed));
}

void GetAppAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char text[128];
    std::snprintf(text, sizeof text, "... (GetAppAsyncRef continued)\n\t\tcbak=0x%0*" PRIxPTR "; aRef=0x%08lx",
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(GetCallback()),
                  static_cast<unsigned long>(appRef));
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf) << text;
}
