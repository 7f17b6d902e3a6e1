// Finding or loading the VI that a VI-to-VI reference names. An instance VI
// is looked for through its owner VI (named after the folder of the
// identity's path, or met among the waiting references of its name).

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VIPurge.h"
#include "manager/path/PathManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/ZbString.h"
#include "vi/InstanceVINames.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace {

// The search type of a reference kind; 0 for a kind not handled.
uint32_t SearchTypeOf(uint32_t kind) {
    switch (kind) {
        case FourCharCode("ZBIN"):
        case FourCharCode("ZBPR"):
        case FourCharCode("POLY"):
            return FourCharCode("ZBIN");
        case FourCharCode("ZBCC"):
            return FourCharCode("ZBCC");
        case FourCharCode("VI* "):
            return FourCharCode("VI* ");
        default:
            return 0;
    }
}

// The loader's answer; without a loader the VI of the file in memory.
MgErr FindOrLoad(LinkIdentity const& id, uint32_t searchType, LoadState* ls, VirtualInstrument** vi) {
    *vi = nullptr;
    if (auto const load = GetVILifeHooks().findOrLoadVIByPath.load())
        return load(id, searchType, ls, vi);
    LinkObj* const obj = LinkObj::FindInBucketsByFile(id, searchType);
    if (!obj || !obj->InheritsFrom(kLinkObjVI))
        return fnfErr;
    *vi = static_cast<VILinkObj*>(obj)->GetVI();
    return mgNoErr;
}

struct Owner {
    VirtualInstrument* vi = nullptr;
    bool loadedHere = false;
};

// The owner named after the identity's folder, found in memory or loaded.
MgErr OwnerOfFolder(LinkIdentity const& id, Path_t** folder, LoadState* ls, Owner* owner) {
    LinkIdentity const ownerId(folder, id.GetContext(), 0);
    owner->vi = FindRealVIByLinkIdentity(ownerId);
    if (owner->vi)
        return mgNoErr;
    MgErr const err = FindOrLoad(ownerId, FourCharCode("ZBIN"), ls, &owner->vi);
    owner->loadedHere = owner->vi != nullptr;
    return err;
}

// The instance VI of the identity held by the owner under its instance
// name: renamed to the identity and back to the owner's instance identity.
VirtualInstrument* HeldInstance(LinkIdentity const& id, VirtualInstrument* owner) {
    VirtualInstrument::InstanceVIsLoaded const& held = owner->Instances();
    int32_t const index = held.FindByName(id.GetSimpleName());
    if (index < 0)
        return nullptr;
    LinkIdentity const instanceId(held.IdentityAt(index));
    VirtualInstrument* const vi = FindVIByIdentity(instanceId);
    if (VILinkObj* const obj = vi ? vi->GetLinkObj() : nullptr) {
        obj->UpdateName(id, LinkObj::kFollowRefers);
        obj->UpdateName(instanceId, LinkObj::kFollowRefers);
    }
    return vi;
}

// The refer VI of a waiting reference of the identity whose saved name is
// the owner name; else the first refer VI met.
Owner OwnerAmongReferences(LinkIdentity const& id, unsigned char const* ownerName) {
    Owner owner;
    LinkObjBucket const* const bucket = LinkBucket(id.GetHash());
    if (!bucket)
        return owner;
    for (LinkRef* ref : bucket->refs) {
        LinkObj* const refer = ref->GetRefer();
        if (!refer || ref->GetRefee() || !(ref->Identity() == id) || !refer->InheritsFrom(kLinkObjVI))
            continue;
        VirtualInstrument* const vi = static_cast<VILinkObj*>(refer)->GetVI();
        if (!vi)
            continue;
        unsigned char saved[256] = {};
        MakeSavedVIName(vi, saved, 0);
        if (PStrCaseCmp(saved, ownerName) == 0) {
            owner.vi = vi;
            return owner;
        }
        if (!owner.vi)
            owner.vi = vi;
    }
    return owner;
}

}  // namespace

VILinkObj* LoadVIRefee(MgErr* err, LinkIdentity const& id, uint32_t kind, LoadState* ls) {
    AssertLinkGraphThread();
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    e = mgNoErr;
    uint32_t const searchType = SearchTypeOf(kind);
    if (!searchType)
        return nullptr;
    VirtualInstrument* vi = nullptr;
    unsigned char ownerName[256] = {};
    int32_t number = 0;
    if (ParseInstanceVIName(id.GetSimpleName(), ownerName, &number)) {
        Owner owner;
        Path_t** folder = id.GetPath() ? FEmptyPath(nullptr) : nullptr;
        if (folder && FDirName(id.GetPath(), folder) == mgNoErr && !FIsEmptyPath(folder)) {
            e = OwnerOfFolder(id, folder, ls, &owner);
            vi = FindVIByIdentity(id);
            if (!vi && owner.vi)
                vi = HeldInstance(id, owner.vi);
        } else {
            owner = OwnerAmongReferences(id, ownerName);
        }
        FDestroyPath(&folder);
        // The owner's file holds the instance VI; the loader reads it.
        if (!vi && owner.vi && e == mgNoErr) {
            LinkIdentity const instanceId(id, owner.vi->Identity().GetPath(), 0);
            e = FindOrLoad(instanceId, searchType, ls, &vi);
        }
        if (owner.loadedHere)
            PurgeVI(owner.vi, 0, 1);
    }
    if (e == mgNoErr && !vi)
        e = FindOrLoad(id, searchType, ls, &vi);
    return vi ? vi->GetLinkObj() : nullptr;
}
