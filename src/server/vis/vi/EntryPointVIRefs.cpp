/*
 * Connects the entry points and engine clients to VI references by filling a table of callbacks
 * and one open-by-path hook. The callbacks take cookies and resolve them on each call, so no VIRef
 * pointer is handed out through the table. InstallEntryPointVIRefs must run before those callbacks
 * are used.
 */
#include "server/vis/vi/EntryPointVIRefs.h"

#include "context/app/ZBContext.h"
#include "editor/clients/ZBClients.h"
#include "exec/entry/EntryPointRefs.h"
#include "manager/threads/ThreadManager.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"
#include "server/vis/vi/VIProperties.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "vi/VirtualInstrument.h"

namespace {

MgErr OpenVIRefByPath(ZBContext* context, Path_t** path, uint32_t options, uint32_t* cookie) {
    if (!context || !cookie)
        return mgArgErr;
    return VIRefOpenByPath(context->App().SelfRef(), path, TDR(), options, nullptr, nullptr, cookie, nullptr,
                           nullptr);
}

void MarkForRelease(uint32_t cookie) {
    // The lock covers both the lookup and the flag change, so the record found is still the one
    // that gets marked. A zero or unknown cookie is passed over silently.
    ThMutexLock lock(gVIRefMutex);
    VIRef* ref = nullptr;
    if (cookie && gVIRefJar.GetCookieInfo(cookie, &ref) == mgNoErr && ref)
        ref->flags |= kViroMarked;
}

}  // namespace

void InstallEntryPointVIRefs() {
    EntryPointRefServices& s = GetEntryPointRefServices();
    s.openVIRef = [](VirtualInstrument* vi, uint32_t options, uint32_t* cookie) {
        return GetVIRefForVI(vi, cookie, options, nullptr);
    };
    // A cookie that does not resolve gives null, which the caller must test for.
    s.resolveVIRef = [](uint32_t cookie) -> VirtualInstrument* {
        VIRef* const ref = ResolveVIRef(cookie);
        return ref ? ref->vi : nullptr;
    };
    s.viRefHeader = [](uint32_t cookie, DSHeader** header) {
        return VIRefGetVIParamTable(cookie, nullptr, header, 1);
    };
    s.releaseVIRef = VIRefRelease;
    s.markVIRefForRelease = MarkForRelease;
    // Here a cookie that does not resolve gives kViroBadRefErr. The const is cast away just to fit
    // the parameter of VISetAttribute.
    s.setVIRefAttribute = [](uint32_t cookie, int32_t attribute, void const* value) {
        VIRef* const ref = ResolveVIRef(cookie);
        return ref ? VISetAttribute(ref, static_cast<uint32_t>(attribute), const_cast<void*>(value), nullptr, nullptr)
                   : MgErr{kViroBadRefErr};
    };
    gClientVIRefOpenByPath.store(OpenVIRefByPath);
}
