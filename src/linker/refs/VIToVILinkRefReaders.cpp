// Reading VI-to-VI references from their saved records, and finding or
// adding them for a refer.

#include <new>

#include "data/flatten/ZBDataReader.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"
#include "vi/InstanceVINames.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr int32_t kRelativePathType = 1;
constexpr int32_t kAbsolutePathType = 0;

// A relative path of at least one component joined to the refer's path in
// place; 2 when memory runs out, any other failure keeps the path as read.
MgErr ResolveSavedRelativePath(Path_t** path, LinkObj* refer) {
    int32_t type = -1;
    // A missing path or refer, an unreadable type, a path that is not relative and one with no
    // components all leave the path as it is and count as success.
    if (!path || !refer || FGetPathType(path, &type) != mgNoErr || type != kRelativePathType || FDepth(path) < 1)
        return mgNoErr;
    Path_t** joined = FEmptyPath(nullptr);
    if (!joined)
        return mFullErr;
    // The join goes into a separate path because the saved one is still its input. The result is
    // then copied back into the caller's handle, so the record's m_path pointer stays valid.
    MgErr const err = FAddPath(refer->GetPath(), path, joined);
    if (err == mgNoErr) {
        // A join that does not come out absolute is given the absolute type before it is copied
        // back.
        if (!FIsAbsPath(joined))
            FSetPathType(joined, kAbsolutePathType);
        FPathCpy(path, joined);
    }
    FDestroyPath(&joined);
    return err == mFullErr ? MgErr{mFullErr} : MgErr{mgNoErr};
}

// A refer without a VI answers false, so its polymorphic references are kept.
bool CallerMakesNoVIRefs(LinkObj* refer) {
    VirtualInstrument const* const vi = LinkObjGetVI(refer);
    return vi && (vi->GetVIFlags() & kVINoVIRefs);
}

}  // namespace

// Parses the simple name into an owner name and a number, then narrows step by step. Whenever a
// test fails, the identity is left exactly as it came in.
void FixInstanceVIIdentity(LinkIdentity& id, LinkObj* refer) {
    unsigned char owner[256] = {};
    int32_t number = 0;
    VirtualInstrument* const vi = LinkObjGetVI(refer);
    if (!vi || !ParseInstanceVIName(id.GetSimpleName(), owner, &number))
        return;
    unsigned char saved[256] = {};
    MakeSavedVIName(vi, saved, 0);
    // The owner part must be the refer's own saved name, ignoring case; instances of other VIs are
    // not touched.
    if (PStrCaseCmp(owner, saved) != 0)
        return;
    if (id.GetPath() && vi->Identity().GetPath()) {
        Path_t** folder = FEmptyPath(nullptr);
        // An instance path directly below the VI's own path already names the right place. With
        // the VI at dir/Owner.vi and the instance at dir/Owner.vi/Inst.vi, the parent equals the
        // VI's path and the identity stays. If the parent cannot be worked out, the lookup below
        // goes ahead.
        bool const inOwnFile =
            folder && FDirName(id.GetPath(), folder) == mgNoErr && FPathEqual(folder, vi->Identity().GetPath());
        FDestroyPath(&folder);
        if (inOwnFile)
            return;
    }
    VirtualInstrument* const ownerVI = FindInstanceOwnerVIFromInstanceIdentity(id, 1);
    if (!ownerVI)
        return;
    int32_t const index = ownerVI->Instances().FindByName(id.GetSimpleName());
    // The whole identity is replaced, path included, and only when the owner lists an instance of
    // that name.
    if (index >= 0)
        id = ownerVI->Instances().IdentityAt(index);
}

// Turns one saved record into a completed reference. Success does not mean that a reference was
// added: skipped kinds and duplicates also return mgNoErr.
MgErr UnFlattenVIToVILinkRef(ZBDataReader* reader, LinkObj* refer, uint32_t kind, LoadState* ls) {
    if (!reader || !refer)
        return mgArgErr;
    // The record is made with the general code for every kind; the kind argument goes only to the
    // reference and the duplicate check.
    TypedLinkSaveInfo record(kLinkRefVIToVI);
    if (MgErr const err = record.UnFlatten(reader))
        return err;
    if (MgErr const err = ResolveSavedRelativePath(record.m_path, refer))
        return err;
    // The context is taken from the refer, while the name and path come from the record.
    LinkIdentity id(record.m_name, refer->Identity().GetContext(), record.m_path, LinkIdentity::kArchiveUnknown);
    // This has to come before the duplicate check, so that a saved instance name is compared under
    // its final identity.
    FixInstanceVIIdentity(id, refer);
    // Tested only after the record has been read, so the reader has moved past it and the next
    // record starts in the right place. Custom control records are dropped for every refer,
    // polymorphic ones only for a caller with kVINoVIRefs.
    if (kind == kVIRefeeCC || (kind == kVIRefeePoly && CallerMakesNoVIRefs(refer)))
        return mgNoErr;
    if (FindRedundantLinkRef(refer, id, kind))
        return mgNoErr;
    auto* const ref = new (std::nothrow) VIToVILinkRef(id, refer, kind, record.m_descriptor, record.m_viInfo);
    if (!ref)
        return mFullErr;
    // The reference stays whatever its completion gives.
    LinkRef::CompleteCreation(ref, ls, 0);
    return mgNoErr;
}

MgErr VIToVILinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenVIToVILinkRef(reader, refer, kVIRefeeStd, ls);
}

MgErr VIToProgRetLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenVIToVILinkRef(reader, refer, kVIRefeeProgRet, ls);
}

MgErr VIToPolyLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenVIToVILinkRef(reader, refer, kVIRefeePoly, ls);
}

// This reader and the one below pass 'ZBCC', so they consume the record, report its read errors
// and add no reference.
MgErr VIToCCLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenVIToVILinkRef(reader, refer, kVIRefeeCC, ls);
}

MgErr CCToCCLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenVIToVILinkRef(reader, refer, kVIRefeeCC, ls);
}

MgErr VIToStaticVILinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    if (!reader || !refer)
        return mgArgErr;
    StaticLinkSaveInfo record(kLinkRefStaticVI);
    MgErr err = record.UnFlatten(reader);
    // The reader can hold an error of its own even when the record reports none, so both are
    // checked before any field is used.
    if (!err)
        err = reader->GetError();
    if (err)
        return err;
    LinkIdentity id(record.m_name, refer->Identity().GetContext(), record.m_path, LinkIdentity::kArchiveUnknown);
    // A VI's reference to itself follows the VI's own file.
    LinkIdentity const& self = refer->Identity();
    // The first test says that the identity is the refer's own, the second that the name or path
    // still differs. If the VI was saved under one folder and is now loaded from another, the
    // reference takes the present path. This comes before the duplicate check, which then sees the
    // corrected identity.
    if (id.Compare(self) == 0 && id.CompareSimpleNameAndPath(self) != 0)
        id.SetPath(self.GetPath(), 0, LinkIdentity::kArchiveUnknown);
    if (FindRedundantLinkRef(refer, id, kLinkRefStaticVI))
        return mgNoErr;
    auto* const ref = new (std::nothrow)
        VIToStaticVILinkRef(id, refer, record.m_descriptor, record.m_viInfo, uint32_t(record.m_staticWord));
    if (!ref)
        return mFullErr;
    LinkRef::CompleteCreation(ref, ls, 0);
    return mgNoErr;
}

// A reference that already exists is returned unchanged, and the descriptor argument is used only
// when a new one is made.
VIToVILinkRef* FindOrAddVIToVILinkRef(MgErr* err, LinkIdentity const& callee, LinkObj* refer, TDR const& descriptor,
                                      uint32_t kind) {
    *err = mgNoErr;
    if (!refer) {
        *err = mgArgErr;
        return nullptr;
    }
    // An entry that is found but is not a VIToVILinkRef does not end the search for a result; a
    // new reference is made instead.
    if (LinkRef* const found = FindLinkRefInList(refer->GetRefs(), callee, kind, 0))
        if (auto* const ref = dynamic_cast<VIToVILinkRef*>(found))
            return ref;
    auto* const ref = new (std::nothrow) VIToVILinkRef(callee, refer, kind, descriptor, VILinkRefInfo());
    if (!ref) {
        *err = mFullErr;
        return nullptr;
    }
    *err = LinkRef::CompleteCreation(ref, nullptr, 1);
    // The reference is returned even when its completion set *err, so a non-null result does not
    // mean success. Null comes only from a null refer or a failed allocation.
    return ref;
}

VIToStaticVILinkRef* FindOrAddVIToStaticVILinkRef(MgErr* err, LinkIdentity const& callee, LinkObj* refer,
                                                  TDR const& descriptor, uint32_t flags) {
    *err = mgNoErr;
    if (!refer) {
        *err = mgArgErr;
        return nullptr;
    }
    if (LinkRef* const found = FindLinkRefInList(refer->GetRefs(), callee, kLinkRefStaticVI, 0))
        if (auto* const ref = dynamic_cast<VIToStaticVILinkRef*>(found)) {
            uint32_t kept = ref->StaticFlags();
            // The lenient bit can be lost here but not gained. An existing 0x50000000 with new
            // flags 0x10000000 becomes 0x10000000, while an existing 0x10000000 with new flags
            // 0x40000000 stays 0x10000000. The other bits are only added, never cleared.
            if (!(flags & kStaticVIRefLenient))
                kept &= ~kStaticVIRefLenient;
            ref->SetStaticFlags(kept | (flags & ~kStaticVIRefLenient));
            return ref;
        }
    auto* const ref = new (std::nothrow) VIToStaticVILinkRef(callee, refer, descriptor, VILinkRefInfo(), flags);
    if (!ref) {
        *err = mFullErr;
        return nullptr;
    }
    *err = LinkRef::CompleteCreation(ref, nullptr, 1);
    // As with the call references, the new reference is handed back whatever *err says about its
    // completion.
    return ref;
}

// Walks the references bound to the callee, not those the caller holds, so an unbound reference
// does not count. Static ones drop out because they do not answer to kLinkRefVIToVI. Callers are
// matched by identity, not by object, and a null VI or a callee without a link object gives 0.
int32_t VILinkGraphCalls(VirtualInstrument* caller, VirtualInstrument* callee) {
    VILinkObj* const calleeObj = callee ? callee->GetLinkObj() : nullptr;
    if (!caller || !calleeObj)
        return 0;
    for (LinkRef* const ref : calleeObj->GetRefdBy())
        if (ref && ref->InheritsFrom(kLinkRefVIToVI) && ref->GetRefer() &&
            ref->GetRefer()->Identity() == caller->Identity())
            return 1;
    return 0;
}
