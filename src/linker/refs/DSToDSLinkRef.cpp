/*
 * Writes a callee's data space into the words of its caller and takes it out again. DSToDSLinkRef
 * gives a reentrant callee's call site a clone, found by the caller's identity and clone number
 * and the site's object id, and notes in m_patched what it wrote so that UnPatchOffset can release
 * exactly that. DSToStaticVILinkRef writes the refee's own data space and keeps no such notes.
 * Constructors clear the words first, so a site holds null until it is patched.
 */
#include "linker/refs/DSToDSLinkRef.h"

#include <new>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/vilife/VIClones.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/linker";
constexpr int32_t kObjIdOffset = static_cast<int32_t>(offsetof(SubVICallSite, objId));
// A site spans the data-space word and the object id after it: with 4-byte pointers the id is at
// 4, so the size is 4 + 4 = 8.
constexpr int32_t kCallSiteSize = kObjIdOffset + static_cast<int32_t>(sizeof(int32_t));
constexpr uint32_t kVIReentrant = VirtualInstrument::kReentrant;  // viFlags
// A mask of three bits; any one of them set rules out cloning.
constexpr uint32_t kVINotClonable = 0x13000;                       // instrState
constexpr uint32_t kCloneSourceKeepsClones = 0x100000;             // viFlags3 of the source

// Checked only in builds with 4-byte pointers, where the header word must be at 220 and the object
// id at 4; other builds take whatever offsets their structs give.
static_assert(sizeof(void*) != 4 || (kProxyCallerDSWord == 220 && kObjIdOffset == 4));

DataSpace* RefeeDataSpace(LinkObj* refee) {
    // A null refee, or one that is not a data space, yields null, and the patch then writes null
    // into the word.
    return refee && refee->InheritsFrom(kLinkObjDataSpace) ? static_cast<DSLinkObj*>(refee)->GetDataSpace()
                                                           : nullptr;
}

bool IsReentrantCallee(VirtualInstrument const* callee) {
    // The reentrant flag alone is not enough: without a code handle, or with a bit of
    // kVINotClonable set, the callee is treated as shared and its own data space is written.
    return (callee->GetVIFlags() & kVIReentrant) && callee->GetCodeHandle() &&
           !(callee->GetVIInstrState() & kVINotClonable);
}

// The VI a call site is keyed by: a clone's source, else the caller.
VirtualInstrument* CallSiteKey(VirtualInstrument* caller) {
    // All clones of one caller share their source as key; the clone number passed beside it tells
    // their call sites apart. A null caller gives a null key.
    return caller && caller->IsClone() ? caller->CloneSource() : caller;
}

void SetCallerDataSpace(DataSpace* ds, DataSpace* caller) {
    // A data space smaller than the header has no caller word, and writing one would run past its
    // end.
    if (ds && static_cast<size_t>(ds->Size()) >= sizeof(DSHeader))
        ds->Header()->callerDataSpace = caller;
}

constexpr DSRefReadRules kDSToDSRules{kLinkRefDSToDS,
                                      OffsetLinkSaveInfo::Read,
                                      false,
                                      true,
                                      [](LinkRefSaveInfo const&, LinkIdentity* id, LinkObj* refer) {
                                          // Only this kind adjusts the identity for the refer;
                                          // kDSToStaticVIRules has no function in this place.
                                          FixInstanceVIIdentity(*id, refer);
                                          return MgErr{mgNoErr};
                                      },
                                      [](LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record) {
                                          return static_cast<DataSpaceLinkRef*>(DSToDSLinkRef::New(
                                              id, refer, static_cast<OffsetLinkSaveInfo const&>(record).m_offsets));
                                      },
                                      nullptr,
                                      nullptr};

constexpr DSRefReadRules kDSToStaticVIRules{
    kLinkRefDSToStaticVI,
    OffsetLinkSaveInfo::Read,
    false,
    true,
    nullptr,
    [](LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record) {
        return static_cast<DataSpaceLinkRef*>(
            DSToStaticVILinkRef::New(id, refer, static_cast<OffsetLinkSaveInfo const&>(record).m_offsets));
    },
    nullptr,
    nullptr};

}  // namespace

DSToDSLinkRef::DSToDSLinkRef(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets)
    : DSWordLinkRef(id, refer, offsets) {
    // m_patched is already constructed when the body runs, so ClearOffset may erase from it.
    for (int32_t offset : *GetOffsets())
        ClearOffset(offset);
}

DSToDSLinkRef* DSToDSLinkRef::New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets) {
    return new (std::nothrow) DSToDSLinkRef(id, refer, offsets);
}

bool DSToDSLinkRef::UsableSite(int32_t offset) const {
    // The proxy caller's word lies in the header and is checked against the size of the whole data
    // space instead of by Usable. With 4-byte pointers, offset 220 plus a site of 8 needs at least
    // 228 bytes.
    if (offset == kProxyCallerDSWord) {
        DataSpace const* const ds = ReferringDataSpace();
        return ds && ds->Size() >= offset + kCallSiteSize;
    }
    return Usable(offset, kCallSiteSize);
}

MgErr DSToDSLinkRef::PatchOffset(LinkObj* refee, int32_t offset) {
    if (!BeginPatch(refee))
        return mgNoErr;
    DataSpace* const target = RefeeDataSpace(refee);
    VirtualInstrument* const callee = target ? target->VI() : nullptr;
    // The check comes before the object id is read or the word written. A refused site gets no
    // entry in m_patched, so unpatching has nothing to undo for it.
    if (!UsableSite(offset)) {
        ReportBadOffset("patching ", offset, refee);
        return mgNoErr;
    }
    DataSpace* value = target;
    if (callee && IsReentrantCallee(callee)) {
        VirtualInstrument* const caller = ReferringVI(this);
        VirtualInstrument* const key = CallSiteKey(caller);
        // A non-null key implies a non-null caller, so GetCNum can be called on it here. The
        // object id is read from the site itself, which UsableSite has shown to fit.
        VirtualInstrument* const clone =
            key ? GetCallSiteClone(callee, key->Identity(), caller->GetCNum(), Read<int32_t>(offset + kObjIdOffset),
                                   static_cast<DSLinkObj*>(refee))
                : nullptr;
        // A clone without a data block counts as a failure too: value is null and the branch below
        // disables the caller.
        value = clone ? clone->GetDataBlock() : nullptr;
        if (value) {
            clone->SetCallerVI(caller);
        } else {
            // Two call sites must not share one data space: the caller's
            // code may not run. A clone that could not be made was alerted.
            if (!key || clone)
                AlertCloneFailed();
            // The bits are added to the caller's flags, and the word itself becomes null below.
            if (caller)
                caller->SetVIFlags(caller->GetVIFlags() | kVICallSiteUnusable | kVIFlagBadRelocation);
        }
    }
    Write(offset, value);
    // Null is recorded as well. The key includes the current data space, so the same offset in
    // another data space is a separate entry.
    m_patched[CurrentSite(offset)] = value;
    // This tests the reentrant flag only, so a reentrant callee that was not cloned also learns
    // its caller. A callee without the flag keeps its header untouched.
    if (value && callee && (callee->GetVIFlags() & kVIReentrant))
        SetCallerDataSpace(value, ReferringDataSpace());
    return mgNoErr;
}

// Decides whether the clone stays cached for its call site or is disposed. keep is the clone in
// the first case and null in the second, and it is what UnpatchCloneName is told.
void DSToDSLinkRef::ReleaseClone(VirtualInstrument* clone, int32_t offset) {
    VirtualInstrument* const source = clone->CloneSource();
    if (!source)
        return;
    VirtualInstrument* keep = clone;
    if (!(source->GetVIFlags3() & kCloneSourceKeepsClones)) {
        // Purgeability is raised before IsPurgeable is asked below; a clone that still refuses is
        // kept instead of disposed.
        SetPurgeability(clone, 1);
        keep = nullptr;
    }
    if (!IsPurgeable(clone)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "clone not purgeable!! (cacheing) " << clone;
        keep = clone;
        if (source->GetVIFlags3() & kReentrancyChanging)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Clone which should not be cached is not purgeable?\"" << clone << "\"";
    }
    VirtualInstrument* const caller = ReferringVI(this);
    // The same key, clone number and object id as in PatchOffset, so the entry made there is
    // found. Unpatching clears only the data-space word, which leaves the id readable.
    if (VirtualInstrument* const key = CallSiteKey(caller))
        UnpatchCloneName(source, clone->GetCNum(), key->Identity(), caller->GetCNum(),
                         Read<int32_t>(offset + kObjIdOffset), keep, 0);
    // The link to the caller is cut in both cases, so a cached clone does not go on naming it.
    clone->SetCallerVI(nullptr);
    // Disposal comes last because the clone is still used above.
    if (!keep)
        DisposeParallelDS(clone->GetDataBlock(), FindDSLinkObj(source->GetDataBlock()));
}

MgErr DSToDSLinkRef::UnPatchOffset(int32_t offset) {
    if (!GetRefee() || PatchingDisabled())
        return mgNoErr;
    if (!UsableSite(offset)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "UnPatching DS with subVI DS at bad offset";
        return mgNoErr;
    }
    auto const site = m_patched.find(CurrentSite(offset));
    if (site == m_patched.end())
        return mgNoErr;
    DataSpace* const old = site->second;
    m_patched.erase(site);
    if (old) {
        VirtualInstrument* const callee = old->VI();
        // The caller word is cleared while the data space surely still exists, since ReleaseClone
        // may dispose it.
        SetCallerDataSpace(old, nullptr);
        if (callee && callee->IsClone())
            ReleaseClone(callee, offset);
    }
    Write<void*>(offset, nullptr);
    return mgNoErr;
}

MgErr DSToDSLinkRef::ClearOffset(int32_t offset) {
    // Unlike UnPatchOffset this needs no refee, as it also runs from the constructor and for newly
    // inserted offsets. The entry goes with the word, so a later unpatch finds nothing here.
    if (!PatchingDisabled() && UsableSite(offset)) {
        Write<void*>(offset, nullptr);
        m_patched.erase(CurrentSite(offset));
    }
    return mgNoErr;
}

MgErr DSToDSLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenDataSpaceRef(kDSToDSRules, reader, refer, ls);
}

DSToStaticVILinkRef::DSToStaticVILinkRef(LinkIdentity const& id, DSLinkObj* refer,
                                         GenericList<int32_t> const& offsets)
    : DSWordLinkRef(id, refer, offsets) {
    for (int32_t offset : *GetOffsets())
        ClearOffset(offset);
}

DSToStaticVILinkRef* DSToStaticVILinkRef::New(LinkIdentity const& id, DSLinkObj* refer,
                                              GenericList<int32_t> const& offsets) {
    return new (std::nothrow) DSToStaticVILinkRef(id, refer, offsets);
}

MgErr DSToStaticVILinkRef::PatchOffset(LinkObj* refee, int32_t offset) {
    if (!BeginPatch(refee))
        return mgNoErr;
    if (!Usable(offset, kDSWordSize)) {
        ReportBadOffset("patching ", offset, refee);
        return mgNoErr;
    }
    // No clone is made, even for a reentrant callee: the refee's own data space is written, and
    // its caller word is not touched.
    Write(offset, RefeeDataSpace(refee));
    return mgNoErr;
}

MgErr DSToStaticVILinkRef::UnPatchOffset(int32_t offset) {
    // With no record of the sites written, the word at any usable offset is set to null as long as
    // there is a refee.
    if (!GetRefee() || PatchingDisabled())
        return mgNoErr;
    if (!Usable(offset, kDSWordSize)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "UnPatching DS with subVI DS at bad offset";
        return mgNoErr;
    }
    Write<void*>(offset, nullptr);
    return mgNoErr;
}

MgErr DSToStaticVILinkRef::ClearOffset(int32_t offset) {
    if (!PatchingDisabled() && Usable(offset, kDSWordSize))
        Write<void*>(offset, nullptr);
    return mgNoErr;
}

MgErr DSToStaticVILinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenDataSpaceRef(kDSToStaticVIRules, reader, refer, ls);
}

DataSpaceLinkRef* FindOrAddDSToDSLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset) {
    return FindOrAddDataSpaceRef(err, kLinkRefDSToDS, refee, refer, offset, 0,
                                 [](LinkIdentity const& id, DSLinkObj* dsRefer, GenericList<int32_t> const& offsets) {
                                     // The cast sets the lambda's return type to the base pointer;
                                     // without it the lambda would return DSToDSLinkRef*.
                                     return static_cast<DataSpaceLinkRef*>(DSToDSLinkRef::New(id, dsRefer, offsets));
                                 });
}

DataSpaceLinkRef* FindOrAddDSToStaticVILinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer,
                                               int32_t offset) {
    return FindOrAddDataSpaceRef(
        err, kLinkRefDSToStaticVI, refee, refer, offset, 0,
        [](LinkIdentity const& id, DSLinkObj* dsRefer, GenericList<int32_t> const& offsets) {
            return static_cast<DataSpaceLinkRef*>(DSToStaticVILinkRef::New(id, dsRefer, offsets));
        });
}
