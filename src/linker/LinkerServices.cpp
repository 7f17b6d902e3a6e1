/*
 * Connects other layers to the linker by filling their tables of function pointers: the context,
 * execution-behaviour, type-descriptor and object-manager services, and the hooks of VIs and
 * cleanup entries. InstallLinkerServices only stores the entries; the work happens when a layer
 * calls one. The functions before it and the lambdas inside it adapt signatures, for instance by
 * building a LinkIdentity from the plain fields of a VIIdentityRef.
 */
#include "linker/LinkerServices.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/target/ZBTarget.h"
#include "data/variant/VariantTDRNames.h"
#include "exec/dataspace/CleanupVIServices.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/locate/VIByPath.h"
#include "linker/refsearch/LibraryRefSearch.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/VIPostedOps.h"
#include "linker/vilife/VIRename.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/ObjMgrServices.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "vi/InstanceVINames.h"
#include "vi/LinkIdentityInstance.h"
#include "vi/LinkNameSegments.h"
#include "vi/VILinkHooks.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

VirtualInstrument* FindRealVIByIdentity(VIIdentityRef const* identity) {
    if (!identity)
        return nullptr;
    // The LinkIdentity is a temporary that lives until the look-up has returned.
    return FindRealVIByLinkIdentity(LinkIdentity(identity->name, identity->context, identity->path, identity->kind));
}

// The VI of an open resource file for the context layer, loaded under a
// load state with the caller's flags (the caller closes the file).
static MgErr FindOrLoadVIFromFile(VIIdentityRef const* identity, uint32_t kind, int32_t flags,
                                  VirtualInstrument** vi, RsrcFile_t* file) {
    if (!identity || !vi || !file)
        return mgArgErr;
    LinkIdentity id(identity->name, identity->context, identity->path, identity->kind);
    // The load state lasts for this one call: temp is destroyed on return, after
    // FindOrLoadVIByPath has finished with temp.get().
    TempLoadState temp(id, flags);
    return FindOrLoadVIByPath(&id, kind, temp.get(), vi, file, 0);
}

// The file of the typedef's VI as loaded in the context: the path of the
// identity of its VI link object; 42 when none is loaded or it has no path.
static MgErr FindTypedefPath(CPStrList const& qualifiedName, ZBContext* context, Path_t*** path) {
    if (!path)
        return mgArgErr;
    // Only the name and the context identify the typedef here, since its path is what is being
    // looked for.
    LinkIdentity const id(qualifiedName, context, nullptr, LinkIdentity::kArchiveUnknown);
    // An empty identity skips the search and ends as "not found". The code "BSVI" is that of
    // kLinkObjVI, so a library of the same name is not taken for the typedef.
    LinkObj const* const obj = id.IsEmpty() ? nullptr : LinkObj::FindInBuckets(id, FourCharCode("BSVI"));
    Path_t** copy = obj ? obj->Identity().GetPath() : nullptr;
    if (!copy)
        return bogusError;
    // FPathToPath replaces the handle in copy with a duplicate, so the caller gets a path of its
    // own and not the one held by the link object's identity. On failure *path keeps its old
    // value.
    if (MgErr err = FPathToPath(&copy))
        return err;
    *path = copy;
    return mgNoErr;
}

// The URL of the target of the context of a link object's identity.
static bool LinkObjTargetURL(void const* object, std::string* url) {
    ZBContext* const context = object ? static_cast<LinkObj const*>(object)->Identity().GetContext() : nullptr;
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    unsigned char const* const text = target ? target->URL() : nullptr;
    // A missing object, context, target or URL ends here with false, and *url is left as it was.
    if (!text || !url)
        return false;
    // The text carries its length in the first byte: the bytes 3, 'a', 'b', 'c' give "abc".
    url->assign(reinterpret_cast<char const*>(text + 1), text[0]);
    return true;
}

// Fills each table by assignment or store, so a second call would put the same entries in place
// again. The lambdas capture nothing, which lets them convert to plain function pointers.
void InstallLinkerServices() {
    ContextServices& s = GetContextServices();
    s.closeOpInProgress = LinkObj::CloseOpInProgress;
    s.startCloseOp = LinkObj::StartCloseOp;
    s.finishCloseOp = [](int32_t reserved) { LinkObj::FinishCloseOp(reserved); };
    s.contextBeingDestroyed = LinkRef::TellContextBeingDestroyed;
    s.cleanUpTestSet = CleanUpTestSet;
    s.purgeTestSet = PurgeTestSet;
    s.findRealVIByIdentity = FindRealVIByIdentity;
    s.findOrLoadVIByPath = FindOrLoadVIFromFile;
    s.closeLoadResFile = CloseLoadResFile;
    s.viIdentity = [](VirtualInstrument const* vi, VIIdentityRef* identity) {
        LinkIdentity const& id = vi->Identity();
        // An identity without an instance has no archive state to ask for, so it is reported as
        // kArchiveUnknown.
        int32_t const state = id.Instance() ? id.Instance()->ArchiveState() : LinkIdentity::kArchiveUnknown;
        *identity = VIIdentityRef{id.GetSimpleName(), id.GetContext(), id.GetPath(), state};
        return true;
    };
    s.viIsBroken = [](VirtualInstrument const* vi) { return vi->IsBroken(0); };
    s.viFlags2 = [](VirtualInstrument const* vi) { return vi->GetVIFlags2(); };
    s.viFlags3 = [](VirtualInstrument const* vi) { return vi->GetVIFlags3(); };
    s.viCloneSource = [](VirtualInstrument const* vi) { return vi->CloneSource(); };
    s.nextVI = [](VirtualInstrument* vi) { return vi->NextInTestSet(); };
    // Appends to *out without clearing it, so callees already collected by the caller stay in
    // front. The integer argument is not used.
    GetExecBehaviorServices().viCallees = [](VirtualInstrument* vi, int32_t, std::vector<VirtualInstrument*>* out) {
        VirtualInstrument::CalleesIter it(vi);
        for (VirtualInstrument* callee = it.Reset(); callee; callee = it.Next())
            out->push_back(callee);
    };
    InstallFindVIByIdentity(FindVIByLinkIdentity);
    InstallCloseOpVIHooks();
    gVILinkHooks.disposeVIAndLinkObj.store(DisposeVIAndLinkObj);
    gVILinkHooks.renameVI.store(RenameVI);
    gVILinkHooks.disposeAllCloneMapEntries.store(DisposeAllCloneMapEntries);
    gVILinkHooks.forgetParkedClone.store([](VirtualInstrument* source, VirtualInstrument* clone) {
        // The map is the source's and the entries disposed of are the clone's; swapping the two
        // would search the wrong map.
        DisposeCloneMapEntries(source->GetCloneNameMap(), clone);
    });
    // The link object's bad-or-flagged state, against which a VI's bad-state
    // update tells whether its state changed.
    gVILinkHooks.linkObjBad.store([](VILinkObj const* obj) { return obj->IsBad(nullptr); });
    // The status word: bit 0x1 while the object's creation is incomplete.
    gVILinkHooks.linkObjStatus.store(
        [](VILinkObj const* obj) { return static_cast<uint32_t>(obj->GetDynFlags() & 0xFFFFFFFFu); });
    GetTDServices().findTypedefPath = FindTypedefPath;
    GetObjMgrServices().objectTargetURL = LinkObjTargetURL;
    // The library a VI's link object names through its library reference.
    gVILinkHooks.findLibraryRef.store([](VILinkObj const* obj, LinkIdentity* library) {
        // A null object counts as having no library reference.
        LinkRef const* const ref = obj ? FindLibraryRef(&obj->GetRefs(), nullptr) : nullptr;
        // The library may be null when the caller only asks whether a reference exists; the answer
        // depends on the reference alone.
        if (ref && library)
            *library = ref->Identity();
        return ref != nullptr;
    });
    // The two procedures go opposite ways: one gives an identity's qualified name as a handle, the
    // other splits a ':'-joined text into a list of segments.
    InstallVariantTDRNameProcs({LinkIdentity::GetQualifiedNameHandle, DelimitedNameToCPStrList});
    InstallLinkObjExists([](LinkIdentity const& id) { return LinkObj::FindLinkObj(id, 0) != nullptr; });
    // The protections that the execution system's cleanup entries hold.
    gCleanupVIHooks.setPurgeability.store([](VirtualInstrument* vi, int32_t release) {
        // The hook must answer an MgErr, so mgNoErr is returned after every call.
        SetPurgeability(vi, release);
        return MgErr{mgNoErr};
    });
    gCleanupVIHooks.isPurgeable.store(IsPurgeable);
    gCleanupVIHooks.postPurgeTest.store([] { PostPurgeTestSet(); });
}
