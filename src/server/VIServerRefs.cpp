#include "server/VIServerRefs.h"

#include "context/app/ContextListIter.h"
#include "context/app/ContextServices.h"
#include "context/app/ThisApp.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "manager/threads/CookieJar.h"

namespace {

struct VIRefRecord {
    VirtualInstrument* vi;
    ThisApp* app;
};

CookieJar<VIRefRecord> s_viRefs;
CookieJar<ThisApp*> s_appRefs;

}  // namespace

MgErr InitVIServerRefs() {
    if (MgErr err = s_viRefs.Create())
        return err;
    return s_appRefs.Create();
}

void DisposeVIServerRefs() {
    s_viRefs.Dispose();
    s_appRefs.Dispose();
}

MgErr NewVIRef(VirtualInstrument* vi, ThisApp* app, uint32_t* cookie, uint32_t*) {
    if (!vi || !cookie)
        return mgArgErr;
    *cookie = s_viRefs.NewCookie(VIRefRecord{vi, app});
    return *cookie ? MgErr{mgNoErr} : MgErr{mFullErr};
}

VirtualInstrument* ResolveVIRef(uint32_t cookie) {
    VIRefRecord record{};
    return s_viRefs.GetCookieInfo(cookie, &record) == mgNoErr ? record.vi : nullptr;
}

void ReleaseVIRef(uint32_t cookie) {
    s_viRefs.DisposeCookie(cookie, nullptr);
}

uint32_t NewAppRefCookie(ThisApp* app) {
    if (!app)
        return 0;
    return s_appRefs.NewCookie(app);
}

ThisApp* ResolveZBAppRef(uint32_t cookie) {
    ThisApp* app = nullptr;
    return s_appRefs.GetCookieInfo(cookie, &app) == mgNoErr ? app : nullptr;
}

void InstallVIServerServices() {
    ContextServices& s = GetContextServices();
    s.newVIRef = NewVIRef;
    s.resolveVIRef = [](uint32_t cookie) { return ResolveVIRef(cookie) != nullptr; };
    s.releaseVIRef = ReleaseVIRef;
    s.resolveZBAppRef = ResolveZBAppRef;
    s.newAppRefCookie = NewAppRefCookie;
    SetZbVariantContextHooks(
        [](uint32_t appRef) {
            ThisApp* const app = ResolveZBAppRef(appRef);
            return app ? app->GetContext() : nullptr;
        },
        GetMyComputerZBContext);
}
