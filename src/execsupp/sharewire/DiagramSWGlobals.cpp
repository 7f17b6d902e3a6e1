#include "execsupp/sharewire/DiagramSWGlobals.h"

ThMutex gDiagramSWMutex = nullptr;
CookieJar<DiagramSW*> gSWCookieJar;
CookieJar<DiagramSW*> gOccCookieJar;
int32_t gSWWriteTimeout = kSWDefaultWriteTimeout;

MgErr DiagramSWGlobalsCreate() {
    MgErr err = gDiagramSWMutex ? mgNoErr : ThMutexCreate(&gDiagramSWMutex, "DiagramSW");
    if (err == mgNoErr && !gSWCookieJar.IsValid())
        err = gSWCookieJar.Create();
    if (err == mgNoErr && !gOccCookieJar.IsValid())
        err = gOccCookieJar.Create();
    if (err != mgNoErr)
        DiagramSWGlobalsDispose();
    return err;
}

void DiagramSWGlobalsDispose() {
    gOccCookieJar.Dispose();
    gSWCookieJar.Dispose();
    ThMutexDestroy(gDiagramSWMutex);
    gDiagramSWMutex = nullptr;
}
