/*
 * Holds what call references and static references to a VI share: reaching the caller and callee
 * VIs, comparing descriptors, and filling the save record. m_descriptor is the connector pane or
 * refnum type last accepted for the callee, and a change is noticed by comparing it with what
 * GetRefeeDescriptor answers now. Both that method and DescriptorsEqual are virtual, so the shared
 * code here follows the derived class's form and options. The comparison must run before
 * m_descriptor is refreshed, or the change is lost.
 */
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/records/VIRefSaveInfo.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "vi/VirtualInstrument.h"

namespace {

// The VI types that run as standard VIs: standard, subsystem, facade, and
// type 13.
bool IsStandardRunType(int16_t type) {
    return type == VirtualInstrument::kStandardVI || type == VirtualInstrument::kSubSystemVI ||
           type == VirtualInstrument::kFacadeVI || type == 13;
}

bool NoVIRefs(VirtualInstrument const* caller) {
    return caller && (caller->GetVIFlags() & kVINoVIRefs);
}

// Nonzero when they differ: exactly one null, or unequal under the options.
int32_t DescriptorsDiffer(TDR const& a, TDR const& b, uint32_t options) {
    // Two nulls give 0 and a single null gives 1, so CmpTD is reached only with two real
    // descriptors.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() != b.IsEmpty();
    return a.CmpTD(b, int32_t(options)) != 0;
}

}  // namespace

bool HasProgRetForm(VirtualInstrument const* callee) {
    return callee && IsStandardRunType(callee->GetVIType());
}

TDR ProgRetConPane(VirtualInstrument* callee) {
    if (!callee)
        return TDR();
    // The datalog record carries no type on this engine.
    TDRDataLogRefnum const datalog{TDR()};
    TDWCluster cluster;
    // The order is part of the type: the datalog refnum comes first, then the connector pane. A
    // failed append gives up the whole cluster and answers null, not a partial type.
    if (cluster.IsEmpty() || cluster.AppendEltTD(datalog) != mgNoErr ||
        cluster.AppendEltTD(callee->GetConPaneTD()) != mgNoErr)
        return TDR();
    return TDR(TDRCluster(cluster));
}

int32_t ConPanesDiffer(VirtualInstrument* callee, VirtualInstrument* caller, TDR const& saved, int32_t progRet,
                       int32_t isStatic) {
    // With no callee to compare, a null saved descriptor counts as a match and any other as a
    // mismatch.
    if (!callee)
        return !saved.IsEmpty();
    // A program-return request for a callee type without that form falls back to the plain
    // connector pane.
    TDR const expected = progRet && HasProgRetForm(callee) ? ProgRetConPane(callee) : callee->GetConPaneTD();
    // The caller's kVINoVIRefs flag picks within each pair: a static reference compares with 40
    // when it is set and 32 when not, a call with 0x400008 or 0x400001. A null caller counts as
    // not having the flag.
    uint32_t const options = isStatic ? (NoVIRefs(caller) ? kStaticVIRefCmpNoVIRefs : kStaticVIRefCmpDefault)
                                      : (NoVIRefs(caller) ? kVIRefCmpNoVIRefs : kVIRefCmpDefault);
    int32_t result = DescriptorsDiffer(expected, saved, options);
    // Equal panes can still end as a mismatch: a caller with kVIWantsSubsystemCallee set does not
    // fit a callee of a standard run type that lacks the flag.
    if (callee->GetVIType() != VirtualInstrument::kControlVI && caller &&
        (caller->GetVIFlags() & kVIWantsSubsystemCallee) && !(callee->GetVIFlags() & kVIWantsSubsystemCallee) &&
        IsStandardRunType(callee->GetVIType()))
        result = 1;
    return result;
}

bool VIToVIBaseLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefVIToVIBase || VIToXLinkRef::InheritsFrom(code);
}

VirtualInstrument* VIToVIBaseLinkRef::Caller() const {
    return LinkObjGetVI(Refer());
}

VirtualInstrument* VIToVIBaseLinkRef::Callee() const {
    return m_refee ? LinkObjGetVI(m_refee) : nullptr;
}

MgErr VIToVIBaseLinkRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t apply) {
    // The names are compared before the base call, while Identity() is still the old one. A new
    // path under the same name gives 0x10000200, and a changed name adds the 8 bit. With apply
    // zero the document is not marked.
    if (apply)
        if (VirtualInstrument* const caller = Caller())
            SetDocMod(caller, 0, newIdent.GetName() == Identity().GetName() ? 0x10000200 : 0x10000208);
    return LinkRef::UpdateNameCore(newIdent, apply);
}

MgErr VIToVIBaseLinkRef::UpdateNamePreflightRef(LoadState* ls) {
    return GetRefer() ? GetRefer()->FinishPartialLoad(ls) : MgErr{mgNoErr};
}

// The caller is marked only on a real difference, but the descriptor and VI information are
// refreshed either way, so the next change is measured from the callee's present state.
MgErr VIToVIBaseLinkRef::RefeeChanged() {
    TDR const current = GetRefeeDescriptor();
    if (!DescriptorsEqual(current, m_descriptor))
        if (VirtualInstrument* const caller = Caller())
            MarkVIScopeChanged(caller);
    m_descriptor = current;
    m_info.Update(Callee(), Caller());
    return mgNoErr;
}

TDR VIToVIBaseLinkRef::GetRefeeDescriptor() const {
    VirtualInstrument const* const callee = Callee();
    return callee ? callee->GetConPaneTD() : TDR();
}

int32_t VIToVIBaseLinkRef::DescriptorsEqual(TDR const& a, TDR const& b) const {
    return EqualUnder(a, b, kVIRefCmpNoVIRefs, kVIRefCmpDefault);
}

int32_t VIToVIBaseLinkRef::EqualUnder(TDR const& a, TDR const& b, uint32_t withNoVIRefs, uint32_t otherwise) const {
    return !DescriptorsDiffer(a, b, NoVIRefs(Caller()) ? withNoVIRefs : otherwise);
}

// Run this after m_refee is set and after any comparison with the saved descriptor, which is
// overwritten here.
void VIToVIBaseLinkRef::TakeRefeeState() {
    m_descriptor = GetRefeeDescriptor();
    m_info.Update(Callee(), Caller());
}

// An unbound reference passes a null refee identity, and its match flag is then true only if
// m_descriptor is null as well.
MgErr VIToVIBaseLinkRef::FillSaveInfo(TypedLinkSaveInfo* record) const {
    LinkObj* const refer = GetRefer();
    VIRefSaveSource const source{Identity(),
                                 m_refee ? &m_refee->Identity() : nullptr,
                                 DescriptorsEqual(GetRefeeDescriptor(), m_descriptor) != 0,
                                 refer ? refer->Identity().GetPath() : nullptr,
                                 m_info,
                                 m_descriptor};
    return FillVIRefSaveInfo(source, record);
}
