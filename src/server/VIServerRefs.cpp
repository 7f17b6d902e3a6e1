/*
 * Hands out 32-bit cookies for VIs and ThisApp objects and turns them back into pointers, so that
 * holders of a reference need no pointer of their own. Two cookie jars keep the records;
 * InitVIServerRefs must create them before the first cookie is made. InstallVIServerServices
 * passes these functions to the context, variant, entry-point and client hooks, through which
 * other modules reach them.
 */
#include "server/VIServerRefs.h"

#include "context/app/ContextListIter.h"
#include "context/app/ContextServices.h"
#include "context/app/ThisApp.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "editor/ZBClients.h"
#include "exec/entry/EntryPointRefs.h"
#include "manager/path/PathManager.h"
#include "manager/threads/CookieJar.h"
#include "panel/load/VIOpenByPath.h"

namespace {

// ResolveVIRef reads only vi; app may be null, as it is for the references opened in this file.
struct VIRefRecord {
    VirtualInstrument* vi;
    ThisApp* app;
};

CookieJar<VIRefRecord> s_viRefs;
CookieJar<ThisApp*> s_appRefs;

// The references of entry-point clones; proxy-caller data spaces behind
// references and VI attributes are not built yet.
void InstallEntryPointRefs() {
    EntryPointRefServices& s = GetEntryPointRefServices();
    s.openVIRef = [](VirtualInstrument* vi, uint32_t, uint32_t* ref) { return NewVIRef(vi, nullptr, ref, nullptr); };
    s.resolveVIRef = ResolveVIRef;
    // ReleaseVIRef reports nothing, so the reference is resolved first to give 1026 for one that
    // is stale or unknown.
    s.releaseVIRef = [](uint32_t ref) {
        if (!ResolveVIRef(ref))
            return MgErr{1026};
        ReleaseVIRef(ref);
        return MgErr{mgNoErr};
    };
}

// VIRefOpenByPath as far as it is built: the VI opened into the context
// without running, and a new reference of it.
MgErr VIRefOpenByPath(ZBContext* context, Path_t** path, uint32_t, uint32_t* ref) {
    // FPathToPath puts a copy in place of the handle it is given, so it works on a local and the
    // caller's path stays as it is.
    Path_t** copy = path;
    if (MgErr const err = FPathToPath(&copy))
        return err;
    VirtualInstrument* vi = nullptr;
    if (MgErr const err = OpenInstrumentByPath(context, copy, &vi, kOpenNeverRun))
        return err;
    return NewVIRef(vi, nullptr, ref, nullptr);
}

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
    // Cookie 0 means that none could be made, so it never stands for a valid reference.
    return *cookie ? MgErr{mgNoErr} : MgErr{mFullErr};
}

VirtualInstrument* ResolveVIRef(uint32_t cookie) {
    // A cookie the jar does not know gives null, which callers use as the test for validity.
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
            // An unknown application reference gives a null context.
            ThisApp* const app = ResolveZBAppRef(appRef);
            return app ? app->GetContext() : nullptr;
        },
        GetMyComputerZBContext);
    InstallEntryPointRefs();
    gClientVIRefOpenByPath.store(VIRefOpenByPath);
}
