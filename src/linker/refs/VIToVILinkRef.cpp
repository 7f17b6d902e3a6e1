/*
 * Binds a VI to a VI it calls and keeps the caller and callee lists in step with that binding.
 * Several references of one caller can rest on the same list entry, so PatchCore links only when
 * the caller is not yet listed and, on unbinding, asks whether another reference still needs the
 * entry. The kind given at construction decides which candidates match, which connector pane form
 * is compared and whether the program-return callers are involved.
 */
#include "linker/refs/VIToVILinkRef.h"

#include "exec/kernel/PriorityInheritance.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/CalleeListChecks.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/vihooks/VILifeHooks.h"
#include "vi/VirtualInstrument.h"

namespace {

// The kinds that share the caller lists with a kind, in the order asked.
struct SiblingKinds {
    uint32_t kinds[2];
    int32_t count;
};

// A kind outside these three, such as 'ZBCC', has no siblings, so HasSiblingKindRef answers false
// for it.
SiblingKinds SiblingsOf(uint32_t kind) {
    switch (kind) {
        case kVIRefeeStd:
            return {{kVIRefeeProgRet, kVIRefeePoly}, 2};
        case kVIRefeeProgRet:
            return {{kVIRefeeStd, kVIRefeePoly}, 2};
        case kVIRefeePoly:
            return {{kVIRefeeStd, kVIRefeeProgRet}, 2};
        default:
            return {{0, 0}, 0};
    }
}

// Links the lists unless the call is recursive; a recursive call or a
// connector pane that does not fit marks the caller.
void PatchCallerCallee(VirtualInstrument* callee, VirtualInstrument* caller, TDR const& saved, bool progRet,
                       bool notYetLinked) {
    bool const recursive = VIIsInCallerChain(caller, callee->Identity().GetQualifiedPName()) != 0;
    if (!recursive) {
        // A program-return call of a VI the caller already calls otherwise
        // still enters the program-return callers.
        if (notYetLinked)
            LinkCallerAndCallee(caller, callee, progRet);
        else if (progRet)
            AddProgRetCaller(callee, caller);
        MarkCallersChanged(callee);
    }
    // A recursive call marks the caller without its panes being compared. Clearing
    // kVIConPaneChecked withdraws the earlier result of that check.
    if (recursive || ConPanesDiffer(callee, caller, saved, progRet, 0)) {
        caller->SetVIFlags2(caller->GetVIFlags2() & ~kVIConPaneChecked);
        MarkVIScopeChanged(caller);
    }
}

}  // namespace

bool VIToVILinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefVIToVI || code == m_kind || VIToVIBaseLinkRef::InheritsFrom(code);
}

// Narrower than InheritsFrom: the base class codes are not accepted here.
bool VIToVILinkRef::Is(uint32_t code) const {
    return code == kLinkRefVIToVI || code == m_kind;
}

LinkRefSaveInfo* VIToVILinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    auto* const record = NewSaveInfo<TypedLinkSaveInfo>(err, GetType());
    if (record)
        *err = FillSaveInfo(record);
    return record;
}

int32_t VIToVILinkRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    if (!candidate)
        return kLinkRefNoMatch;
    uint32_t const t = candidate->GetType();
    // The admission is not symmetric. A 'ZBIN' reference takes a 'POLY' candidate and a 'ZBPR'
    // reference takes a 'ZBIN' one, but 'ZBPR' does not take 'POLY', and 'ZBCC' takes only its own
    // kind.
    bool const admitted = t == m_kind || (m_kind == kVIRefeeStd && t == kVIRefeePoly) ||
                          ((m_kind == kVIRefeePoly || m_kind == kVIRefeeProgRet) && t == kVIRefeeStd);
    return admitted ? LinkRef::LinkObjMatch(candidate, ls) : kLinkRefNoMatch;
}

MgErr VIToVILinkRef::PatchCore(LinkObj* refee) {
    VirtualInstrument* const caller = Caller();
    bool const progRet = m_kind == kVIRefeeProgRet;
    if (refee) {
        // Compared before the base patch, while the reference still has the identity it was looked
        // up by. A refee found under another identity counts as a change to the caller.
        if (caller && refee->Identity() != Identity()) {
            MarkVIScopeChanged(caller);
            RecomputeVIStateIfNeeded(caller);
        }
        MgErr const err = LinkRef::PatchCore(refee);
        m_refee = refee;
        CheckLinkErrs(nullptr);
        VirtualInstrument* const callee = Callee();
        // The saved m_descriptor is compared here, so TakeRefeeState may replace it only
        // afterwards.
        if (caller && callee)
            PatchCallerCallee(callee, caller, m_descriptor, progRet, !IsCallerOnCalleesCallerList(this));
        TakeRefeeState();
        return err;
    }
    MgErr const err = LinkRef::PatchCore(nullptr);
    if (m_refee) {
        VirtualInstrument* const oldCallee = Callee();
        // Both questions are asked while m_refee still points at the old callee.
        bool const sibling = HasSiblingKindRef();
        bool const shared = AreOtherLinksThatUseCalleesList(this);
        if (caller && oldCallee) {
            // If a caller holds 'ZBIN' and 'ZBPR' references to one VI, dropping the 'ZBPR' one
            // removes only the program-return entry, and dropping the 'ZBIN' one changes no list.
            // Without a sibling, the lists are unlinked unless another link still uses them, and
            // the callee's callers are marked in both cases.
            if (sibling) {
                if (progRet)
                    RemoveProgRetCaller(oldCallee, caller);
            } else {
                if (!shared)
                    UnlinkCallerAndCallee(caller, oldCallee, progRet);
                MarkCallersChanged(oldCallee);
            }
        }
    } else if (caller) {
        MarkVIScopeChanged(caller);
    }
    m_refee = nullptr;
    return err;
}

MgErr VIToVILinkRef::LoadRefeeInternal(LoadState* ls) {
    MgErr err = mgNoErr;
    LoadVIRefee(&err, Identity(), m_kind, ls);
    return err;
}

TDR VIToVILinkRef::GetRefeeDescriptor() const {
    VirtualInstrument* const callee = Callee();
    // This is the same choice ConPanesDiffer makes for progRet, so a descriptor taken from here is
    // later compared with the same form.
    if (m_kind == kVIRefeeProgRet && HasProgRetForm(callee))
        return ProgRetConPane(callee);
    return VIToVIBaseLinkRef::GetRefeeDescriptor();
}

bool VIToVILinkRef::HasSiblingKindRef() const {
    SiblingKinds const siblings = SiblingsOf(m_kind);
    LinkObj const* const refer = GetRefer();
    if (!refer)
        return false;
    // For a 'ZBIN' reference this looks for a 'ZBPR' or 'POLY' reference of the same refer with an
    // equal identity.
    for (int32_t k = 0; k < siblings.count; ++k)
        for (LinkRef* const ref : refer->GetRefs())
            if (ref && ref != this && ref->InheritsFrom(siblings.kinds[k]) && ref->Identity() == Identity())
                return true;
    return false;
}
