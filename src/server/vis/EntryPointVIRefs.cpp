#include "server/vis/EntryPointVIRefs.h"

#include "context/app/ZBContext.h"
#include "editor/clients/ZBClients.h"
#include "exec/entry/EntryPointRefs.h"
#include "manager/path/PathManager.h"
#include "panel/load/VIOpenByPath.h"
#include "server/vis/VIRef.h"
#include "vi/VirtualInstrument.h"

namespace {

// A plain reference of the VI in its context's application.
MgErr NewPlainVIRef(VirtualInstrument* vi, ZBContext* context, uint32_t* cookie) {
    if (!vi || !context || !cookie)
        return mgArgErr;
    VIRef* ref = nullptr;
    if (MgErr const err = NewVIRef(vi, context->App().SelfRef(), &ref, 0))
        return err;
    *cookie = ref->cookie;
    return mgNoErr;
}

// VIRefOpenByPath as far as it is built: the VI opened into the context
// without running, and a new reference of it.
MgErr OpenVIRefByPath(ZBContext* context, Path_t** path, uint32_t, uint32_t* cookie) {
    Path_t** copy = path;
    if (MgErr const err = FPathToPath(&copy))
        return err;
    VirtualInstrument* vi = nullptr;
    if (MgErr const err = OpenInstrumentByPath(context, copy, &vi, kOpenNeverRun))
        return err;
    return NewPlainVIRef(vi, context, cookie);
}

}  // namespace

void InstallEntryPointVIRefs() {
    EntryPointRefServices& s = GetEntryPointRefServices();
    s.openVIRef = [](VirtualInstrument* vi, uint32_t, uint32_t* cookie) {
        return NewPlainVIRef(vi, vi ? vi->GetContext() : nullptr, cookie);
    };
    s.resolveVIRef = [](uint32_t cookie) -> VirtualInstrument* {
        VIRef* const ref = ResolveVIRef(cookie);
        return ref ? ref->vi : nullptr;
    };
    s.releaseVIRef = VIRefRelease;
    gClientVIRefOpenByPath.store(OpenVIRefByPath);
}
