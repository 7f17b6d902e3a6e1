/*
 * Restores, saves, binds and looks up subVI references that are told apart by linkage name as well
 * as by identity. Restoring reads the whole record first, then may drop it because of the caller's
 * flags or a duplicate, and otherwise builds the reference, completes it and gives it the saved
 * GUID. FindNamedVIRef decides what counts as a duplicate both there and in
 * FindOrAddVIToVINamedLinkRef, so the two ways of creating a reference agree.
 */
#include "linker/refs/VIToVINamedLinkRef.h"

#include <new>

#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIToVISigSaveInfo.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "vi/VirtualInstrument.h"

bool VIToVINamedLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefVIToVINamed || VIToVILinkRef::InheritsFrom(code);
}

LinkRefSaveInfo* VIToVINamedLinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    auto* const record = NewSaveInfo<VIToVISigSaveInfo>(err, kLinkRefVIToVINamed, m_linkageName, m_guid);
    LinkObj* const refer = GetRefer();
    // The record can be null, in which case *err keeps what NewSaveInfo left in it. A reference
    // without a refer passes a null base path.
    if (record)
        *err = record->SetIdentity(Identity(), refer ? refer->Identity().GetPath() : nullptr);
    return record;
}

int32_t VIToVINamedLinkRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    if (!candidate || !candidate->InheritsFrom(kLinkObjVI))
        return kLinkRefNoMatch;
    return VIToVILinkRef::LinkObjMatch(candidate, ls);
}

MgErr VIToVINamedLinkRef::PatchCore(LinkObj* refee) {
    MgErr const err = VIToVILinkRef::PatchCore(refee);
    // RefeeChanged is overridden to return mgNoErr, so a successful bind marks nothing. A null
    // refee also falls through to the clearing below and returns the base result, which can be
    // mgNoErr.
    if (err == mgNoErr && refee)
        return RefeeChanged();
    m_refee = nullptr;
    return err;
}

MgErr VIToVINamedLinkRef::LoadRefeeInternal(LoadState* ls) {
    MgErr err = mgNoErr;
    LoadVIRefee(&err, Identity(), kVIRefeeStd, ls);
    return err;
}

namespace {

VIToVINamedLinkRef* MakeNamedRef(LinkIdentity const& id, LinkObj* refer, VIToVISigSaveInfo const& record) {
    return new (std::nothrow) VIToVINamedLinkRef(id, refer, record.m_descriptor, record.m_viInfo, record.m_linkageName);
}

}  // namespace

MgErr VIToVINamedLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenWith(reader, refer, ls, MakeNamedRef);
}

MgErr VIToVINamedLinkRef::UnFlattenWith(ZBDataReader* reader, LinkObj* refer, LoadState* ls, Maker make) {
    if (!reader || !refer || !make)
        return mgArgErr;
    VIToVISigSaveInfo record(kLinkRefVIToVINamed);
    if (MgErr const err = record.UnFlatten(reader))
        return err;
    VirtualInstrument const* const caller = LinkObjGetVI(refer);
    // The record has already been consumed here, so leaving with mgNoErr keeps the reader placed
    // at whatever follows it.
    if (caller && (caller->GetVIFlags() & kVINoVIRefs))
        return mgNoErr;
    // The saved name and path are combined with the refer's own context, because the record
    // supplies no context here.
    LinkIdentity const id(record.m_name, refer->Identity().GetContext(), record.m_path, LinkIdentity::kArchiveUnknown);
    if (FindNamedVIRef(refer->GetRefs(), id, record.m_linkageName))
        return mgNoErr;
    VIToVINamedLinkRef* const ref = make(id, refer, record);
    if (!ref)
        return mFullErr;
    // A failed completion keeps the reference, without its GUID.
    MgErr const err = LinkRef::CompleteCreation(ref, ls, 1);
    if (err == mgNoErr)
        ref->SetGUID(record.m_guid);
    return err;
}

VIToVINamedLinkRef* FindNamedVIRef(LinkRefList const& refs, LinkIdentity const& id, std::string const& name) {
    for (LinkRef* const ref : refs) {
        // The kind and identity are tested before the cast and the string comparison. Two
        // references to one VI under the names "a" and "b" both stay in the list, since the name
        // has to match too.
        if (!ref || !ref->InheritsFrom(kLinkRefVIToVINamed) || !(ref->Identity() == id))
            continue;
        auto* const named = dynamic_cast<VIToVINamedLinkRef*>(ref);
        if (named && named->GetLinkageName() == name)
            return named;
    }
    return nullptr;
}

VIToVINamedLinkRef* FindOrAddVIToVINamedLinkRef(MgErr* err, LinkIdentity const& id, std::string const& name,
                                                LinkObj* refer, TDR const& descriptor, uint32_t) {
    *err = mgNoErr;
    if (!refer) {
        *err = mgArgErr;
        return nullptr;
    }
    // A reference already present is returned as it is: the descriptor passed in is not applied to
    // it and its GUID is not refreshed.
    if (VIToVINamedLinkRef* const found = FindNamedVIRef(refer->GetRefs(), id, name))
        return found;
    auto* const ref = new (std::nothrow) VIToVINamedLinkRef(id, refer, descriptor, VILinkRefInfo(), name);
    if (!ref) {
        *err = mFullErr;
        return nullptr;
    }
    *err = LinkRef::CompleteCreation(ref, nullptr, 1);
    // This runs whatever the completion returned, and the reference is returned even with an error
    // set, so a caller has to look at *err and not only at the pointer.
    if (VirtualInstrument const* const callee = ref->Callee())
        ref->SetGUID(callee->GetGUID());
    return ref;
}
