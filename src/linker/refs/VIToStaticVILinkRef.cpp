/*
 * Binds a VI to another VI it refers to statically, touching the caller's state when the two no
 * longer fit. Two bits of m_flags steer the work: the typed bit chooses between comparing
 * connector panes and comparing refnum types, and the lenient bit, with a caller that has
 * kVINoVIRefs set, turns the bad-status answers off. PatchCore stores the refee, compares the
 * descriptor saved with the caller against the bound VI, and then lets TakeRefeeState overwrite
 * that descriptor, so the comparison has to come first.
 */
#include <optional>

#include "exec/kernel/PriorityInheritance.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/locate/FileLocator.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIToVILinkRef.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "vi/VirtualInstrument.h"

namespace {

// The VI type whose references are of the higher object class.
constexpr int16_t kHighClassVIType = 11;
constexpr uint16_t kHighVIClass = 101;
constexpr uint16_t kVIClass = 2;
// Any VI kind.
constexpr uint32_t kAnyVIKind = FourCharCode("VI* ");

void PatchStaticCallerCallee(VirtualInstrument* callee, VirtualInstrument* caller, TDR const& saved, bool lenient) {
    // The 0 and 1 ask for the plain connector pane under the static comparison options. A mismatch
    // is ignored only when the reference is lenient and the caller also has kVINoVIRefs.
    if (ConPanesDiffer(callee, caller, saved, 0, 1) && !(lenient && (caller->GetVIFlags() & kVINoVIRefs))) {
        caller->SetVIFlags2(caller->GetVIFlags2() & ~kVIConPaneChecked);
        MarkVIScopeChanged(caller);
    }
    if (!lenient)
        MarkCallerOfUnrunnable(caller, callee);
}

}  // namespace

bool VIToStaticVILinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefStaticVI || VIToVIBaseLinkRef::InheritsFrom(code);
}

bool VIToStaticVILinkRef::LenientWithoutVIRefs() const {
    VirtualInstrument const* const caller = Caller();
    return IsLenient() && caller && (caller->GetVIFlags() & kVINoVIRefs);
}

bool VIToStaticVILinkRef::PatchStatusBad() const {
    return !LenientWithoutVIRefs() && LinkRef::PatchStatusBad();
}

// An untyped reference does not pass a bad refee on to its refer; a typed one does unless the
// lenient exception holds.
bool VIToStaticVILinkRef::DoesBadRefeeCauseBadRefer() const {
    return IsTyped() && !LenientWithoutVIRefs();
}

LinkRefSaveInfo* VIToStaticVILinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    auto* const record = NewSaveInfo<StaticLinkSaveInfo>(err, GetType());
    // On a null record *err already holds mFullErr from NewSaveInfo, so it is overwritten only
    // when there is something to fill.
    if (record) {
        *err = FillSaveInfo(record);
        // UnFlatten casts this word back to the flags, so the typed and lenient bits survive a
        // save and reload.
        record->m_staticWord = int32_t(m_flags);
    }
    return record;
}

int32_t VIToStaticVILinkRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    // Candidates of every VI kind go on to the identity match, where VIToVILinkRef also weighs the
    // candidate's kind against its own.
    if (!candidate || !candidate->InheritsFrom(kLinkObjVI))
        return kLinkRefNoMatch;
    return LinkRef::LinkObjMatch(candidate, ls);
}

MgErr VIToStaticVILinkRef::PatchCore(LinkObj* refee) {
    MgErr const err = LinkRef::PatchCore(refee);
    VirtualInstrument* const caller = Caller();
    if (refee) {
        m_refee = refee;
        CheckLinkErrs(nullptr);
        VirtualInstrument* const callee = Callee();
        if (caller && callee) {
            if (IsTyped())
                PatchStaticCallerCallee(callee, caller, m_descriptor, IsLenient());
            else if (!DescriptorsEqual(GetRefeeDescriptor(), m_descriptor))
                MarkVIScopeChanged(caller);
        }
        TakeRefeeState();
        return err;
    }
    // Callee() reads m_refee, so the old callee is fetched and its callers marked before the
    // pointer is cleared below.
    if (m_refee) {
        VirtualInstrument* const oldCallee = Callee();
        if (oldCallee) {
            MarkCallersChanged(oldCallee);
            if (caller)
                RecheckCallerOfUnrunnable(caller, oldCallee);
        }
    } else if (caller) {
        // With no earlier refee, a null patch still marks the caller.
        MarkVIScopeChanged(caller);
    }
    m_refee = nullptr;
    return err;
}

MgErr VIToStaticVILinkRef::LoadRefeeInternal(LoadState* ls) {
    // Only this locate goes without the search path.
    std::optional<LoadFlagBitsScope> noSearch;
    // The optional lives until the function returns, so the flag covers the whole LoadVIRefee
    // call, and a reference that is not lenient leaves the load state's flags alone.
    if (IsLenient())
        noSearch.emplace(ls, kLoadNoSearch);
    MgErr err = mgNoErr;
    LoadVIRefee(&err, Identity(), kAnyVIKind, ls);
    return err;
}

TDR VIToStaticVILinkRef::GetRefeeDescriptor() const {
    if (IsTyped())
        return VIToVIBaseLinkRef::GetRefeeDescriptor();
    VirtualInstrument const* const callee = Callee();
    if (!callee)
        return TDR();
    // A callee of type 11 gives a refnum of class 101, and one of any other type gives class 2.
    // The callee's connector pane plays no part.
    return TDR(TDRZBObjRefnum(callee->GetVIType() == kHighClassVIType ? kHighVIClass : kVIClass));
}

int32_t VIToStaticVILinkRef::DescriptorsEqual(TDR const& a, TDR const& b) const {
    return EqualUnder(a, b, kStaticVIRefCmpNoVIRefs, kStaticVIRefCmpDefault);
}
