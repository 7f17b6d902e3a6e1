/*
 * Ties a VI to its link object by a pointer on each side and takes the pair apart in a fixed
 * order. Both removal entry points run RemoveCore: it only cuts the pointers when the VI's own
 * disposal is under way, and otherwise also dismantles and frees the VI around the base removal.
 * The free functions create the object and find VIs by identity through the hash buckets.
 */
#include "linker/core/VILinkObj.h"

#include "linker/core/LinkObjTypes.h"
#include "linker/core/VIDisposal.h"
#include "linker/core/VILifeHooks.h"
#include "linker/core/VIPurgeProtection.h"
#include "vi/VirtualInstrument.h"

VILinkObj::VILinkObj(uint32_t typeCode, VirtualInstrument* vi, LinkIdentity const& id)
    : DownLoadableLinkObj(id), m_typeCode(typeCode), m_vi(vi),
      m_isInstanceVI(vi && vi->HasInstanceVIName() ? 1 : 0) {
    if (m_vi)
        m_vi->SetLinkObj(this);
}

VILinkObj::~VILinkObj() {
    // A VI that by now names another link object keeps it.
    if (m_vi && m_vi->GetLinkObj() == this)
        m_vi->SetLinkObj(nullptr);
}

bool VILinkObj::InheritsFrom(uint32_t code) const {
    return code == m_typeCode || LinkObjKindAccepts(kLinkObjVI, code);
}

bool VILinkObj::Is(uint32_t code) const {
    return code == kLinkObjVI || code == m_typeCode;
}

bool VILinkObj::CanBeRemovedAlone() const {
    return LinkObj::CanBeRemovedAlone() && (!m_vi || IsUnprotected(m_vi));
}

MgErr VILinkObj::RemoveRecurse() {
    return RemoveCore(1);
}

MgErr VILinkObj::RemoveNoRecurse() {
    return RemoveCore(0);
}

MgErr VILinkObj::RemoveCore(int32_t recurse) {
    VirtualInstrument* const vi = m_vi;
    // The VI's own disposal removes its link object between taking the VI
    // apart and freeing it.
    if (!vi || (vi->GetVIFlags3() & kVIDisposingWithLinkObjs)) {
        if (vi)
            vi->SetLinkObj(nullptr);
        m_vi = nullptr;
        return recurse ? LinkObj::RemoveRecurse() : LinkObj::RemoveNoRecurse();
    }
    if (vi->GetVIType() != VirtualInstrument::kPxCallerVI) {
        VIReleaseReferences(vi);
        if (!vi->IsClone())
            DropAllPurgeProtection(vi);
    }
    VIUninitForDispose(vi, 1);
    vi->SetLinkObj(nullptr);
    m_vi = nullptr;
    MgErr const err = recurse ? LinkObj::RemoveRecurse() : LinkObj::RemoveNoRecurse();
    // Works from the local pointer: m_vi is already cleared, and no member may be read once the
    // base removal has run.
    VIFreeRemainingData(vi);
    return err;
}

VILinkObj* NewVILinkObj(MgErr* err, LoadState* ls, VirtualInstrument* vi, uint32_t typeCode,
                        LinkIdentity const& id) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    e = mgNoErr;
    // Code 0 searches for 'BSVI' but creates a 'ZBIN', so a custom control with the same identity
    // also gives error 1.
    if (LinkObj::FindInBuckets(id, typeCode ? typeCode : kLinkObjVI)) {
        e = 1;
        return nullptr;
    }
    auto* const obj = new VILinkObj(typeCode ? typeCode : kVIFileKind, vi, id);
    e = LinkObj::CompleteCreation(obj, ls);
    if (e != mgNoErr) {
        obj->ClearDynFlags(kLinkObjIncomplete);
        // The qualified call bypasses RemoveCore, so a failed creation discards the link object
        // without disposing of the caller's VI.
        obj->LinkObj::RemoveNoRecurse();
        return nullptr;
    }
    return obj;
}

VILinkObj* FindVILinkObj(LinkIdentity const& id) {
    return static_cast<VILinkObj*>(LinkObj::FindInBuckets(id, kLinkObjVI));
}

VirtualInstrument* FindVIByLinkIdentity(LinkIdentity const& id) {
    VILinkObj const* const obj = FindVILinkObj(id);
    return obj ? obj->GetVI() : nullptr;
}

VirtualInstrument* FindRealVIByLinkIdentity(LinkIdentity const& id) {
    VirtualInstrument* const vi = FindVIByLinkIdentity(id);
    if (vi && vi->CloneSource())
        return vi->CloneSource();
    return vi;
}
