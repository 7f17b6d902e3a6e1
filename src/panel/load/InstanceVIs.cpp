/*
 * Loads the instance VIs stored inside an owner VI's file. LoadHeldInstanceVIs reads the index,
 * builds an identity for each number and passes on those the owner refers to. LoadHeldInstanceVI
 * copies one instance's bytes out of its resource, and ExtractAndLoadInstanceVI opens them as a
 * resource file and runs the loader hook on it. With an owner VI at hand, the loaded VI is then
 * renamed and entered among the owner's instances.
 */
#include "panel/load/InstanceVIs.h"

#include <optional>

#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/refsearch/LinkRefSearches.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResFileMap.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/InstanceVIIndex.h"
#include "panel/load/VIResourceBytes.h"
#include "vi/InstanceVINames.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "panel/InstanceVIs";

namespace {

// A resource file over a copy of the bytes.
MgErr OpenOverCopy(uint8_t const* bytes, uint32_t size, RsrcFile_t** out) {
    *out = nullptr;
    UHandle const image = DSNewHandle(static_cast<int32_t>(size));
    if (!image)
        return mFullErr;
    if (size)
        MoveBlock(bytes, *image, static_cast<int32_t>(size));
    MgErr const err = ROpenFileRefnum(nullptr, 1, out, nullptr, nullptr, image);
    if (err) {
        // Only a failed open leaves the image to this function; after success it goes with the
        // file.
        DSDisposeHandle(image);
        *out = nullptr;
    }
    return err;
}

// The file unless the VI that came back keeps it as its own.
void CloseUnlessTheVIsFile(RsrcFile_t* file, VirtualInstrument const* vi) {
    // The loader may keep the file for the VI, so the reference numbers are compared; a null vi
    // means that nothing kept it.
    if (file && (!vi || vi->GetResourceFile() != static_cast<int32_t>(RsrcRefnumCookie(file))))
        RCloseFile(file);
}

}  // namespace

MgErr OpenInstanceVIResFile(RsrcFile_t* owner, int32_t n, RsrcFile_t** out) {
    *out = nullptr;
    if (!owner)
        return fnfErr;
    ResourceBytes bytes;
    if (MgErr err = bytes.Get(owner, kResTypeVINS, n))
        return err;
    return OpenOverCopy(bytes.Data(), bytes.Size(), out);
}

VirtualInstrument* ExtractAndLoadInstanceVI(MgErr* err, LinkIdentity const& instance, UHandle fileBytes,
                                            LoadState* ls) {
    if (VirtualInstrument* const loaded = FindVIByIdentity(instance)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "ExtractAndLoadInstanceVI : oops - instance VI is already in memory";
        return loaded;
    }
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    if (!fileBytes || !*fileBytes || !instance.GetPath()) {
        e = mgArgErr;
        return nullptr;
    }
    RsrcFile_t* file = nullptr;
    if ((e = OpenOverCopy(*fileBytes, static_cast<uint32_t>(DSGetHandleSize(fileBytes)), &file)))
        return nullptr;
    AutoPath path;
    *path.Var() = FEmptyPath(nullptr);
    // The instance's path is that of the file holding it; adding its name gives it a path of its
    // own, such as Instance.vi under Owner.vi.
    if (!path.Get() || FPathCpy(path.Get(), instance.GetPath()) || FAppendName(path.Get(), instance.GetSimpleName())) {
        RCloseFile(file);
        e = mFullErr;
        return nullptr;
    }
    LinkIdentity const id(instance, path.Get(), LinkIdentity::kNotArchiveMember);
    std::optional<TempLoadState> temp;
    if (!ls) {
        temp.emplace(id, 0);
        ls = temp->get();
    }
    uint32_t const saved = ls->Flags();
    // The loader runs with the instance flags plus the caller's kept bit. The full word goes back
    // afterwards, because the same load state can serve the owner's other instances.
    ls->SetFlagWord(kInstanceVILoadFlags | (saved & kInstanceVIKeptLoadFlag));
    VirtualInstrument* vi = nullptr;
    auto const load = gVILoadHooks.loadInstrument.load();
    e = load ? load(id, &file, ls, &vi, 0) : kLoaderMissingErr;
    ls->SetFlagWord(saved);
    CloseUnlessTheVIsFile(file, e ? nullptr : vi);
    return e ? nullptr : vi;
}

VirtualInstrument* LoadHeldInstanceVI(MgErr* err, LinkIdentity const& instance, RsrcFile_t* file, int32_t n,
                                      LoadState* ls, VirtualInstrument* owner) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    UHandle bytes = nullptr;
    {
        ResourceBytes resource;
        if ((e = resource.Get(file, kResTypeVINS, n)))
            return nullptr;
        bytes = DSNewHandle(static_cast<int32_t>(resource.Size()));
        if (!bytes) {
            e = mFullErr;
            return nullptr;
        }
        resource.Copy(0, resource.Size(), *bytes);
    }
    VirtualInstrument* const vi = ExtractAndLoadInstanceVI(&e, instance, bytes, ls);
    // ExtractAndLoadInstanceVI worked on its own copy, so these bytes go whatever it returned.
    DSDisposeHandle(bytes);
    if (!vi || !owner)
        return vi;
    // Copied by value before the rename, since the entry is added under the identity it was loaded
    // by and then switched to the new one.
    LinkIdentity const former = vi->Identity();
    unsigned char saved[256] = {};
    MakeSavedVIName(owner, saved, 0);
    if (MgErr renamed = RenameToUniqueInstance(vi, nullptr, vi->Identity().GetPath(), saved))
        e = renamed;
    else if (owner->Instances().AddHeld(former) == 0)
        owner->Instances().ReplaceIdentity(owner->Instances().Count() - 1, vi->Identity());
    return vi;
}

MgErr LoadHeldInstanceVIs(LinkObj* owner, RsrcFile_t* file, LoadState* ls) {
    if (!owner)
        return mgNoErr;
    InstanceVIIndex index;
    // No readable index is not an error: the owner is taken to hold no instances.
    if (ReadInstanceVIIndex(file, &index))
        return mgNoErr;
    auto* const viObj = dynamic_cast<VILinkObj*>(owner);
    // Null when the owner is not a VI link object; the instances are then loaded but neither
    // renamed nor recorded.
    VirtualInstrument* const ownerVI = viObj ? viObj->GetVI() : nullptr;
    for (int32_t const n : index.numbers) {
        unsigned char name[256] = {};
        // The number serves twice: here in the name, and below as the id of the instance's
        // resource.
        MakeInstanceVIName(index.ownerName, n, name);
        LinkIdentity const instance(name, owner->Identity().GetContext(), owner->Identity().GetPath(),
                                    LinkIdentity::kArchiveUnknown);
        if (!FindLinkRefInListOf(LinkRefSearch::kVIToVIBase, owner->GetRefs(), instance, 0, 0))
            continue;
        // Each instance has its own error, so one that fails does not stop the rest.
        MgErr err = mgNoErr;
        LoadHeldInstanceVI(&err, instance, file, n, ls, ownerVI);
    }
    return mgNoErr;
}
