/*
 * Lets a part of a VI defer to the VI's own link object, which GetRealLinkObj looks up through
 * GetVI on each call. Purges are forwarded to that object, and the close operation's protection of
 * it covers the part too. TakeStateOf copies the VI's removal or pending state into the part's
 * flags, which RemoveRecurse then reads.
 */
#include "linker/linkclass/VIPartLinkObj.h"

#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/CloseOperation.h"
#include "vi/VirtualInstrument.h"

LinkObj* VIPartLinkObj::GetRealLinkObj() {
    VirtualInstrument const* const vi = GetVI();
    return vi ? vi->GetLinkObj() : nullptr;
}

LinkObj* VIPartLinkObj::GetRealLinkObjForErrReport() {
    return GetRealLinkObj();
}

int32_t VIPartLinkObj::Purge(int32_t closeIt, int32_t closeArg) {
    LinkObj* const real = GetRealLinkObj();
    // Without a VI link object to forward to, the part is purged by the base rules.
    return real ? real->Purge(closeIt, closeArg) : LinkObj::Purge(closeIt, closeArg);
}

MgErr VIPartLinkObj::RemoveRecurse() {
    return HasDynFlags(kLinkObjRemoving) ? LinkObj::RemoveNoRecurse() : LinkObj::RemoveRecurse();
}

bool VIPartLinkObj::CanBeRemovedAlone() const {
    return LinkObj::CanBeRemovedAlone() && GetRealLinkObj() != LinkObj::CloseOperation::gCloseOp.protectedObj;
}

void VIPartLinkObj::ClearMarksForUpdateNamePreflight() {
    if (!m_isInstanceVI)
        LinkObj::ClearMarksForUpdateNamePreflight();
}

MgErr VIPartLinkObj::UpdateNamePreflight(LoadState* ls) {
    if (!m_isInstanceVI)
        UpdateNamePreflight_MainLoop(ls);
    return mgNoErr;
}

void VIPartLinkObj::TakeInstanceStateOf(VirtualInstrument const* vi) {
    m_isInstanceVI = vi && vi->HasInstanceVIName() ? 1 : 0;
}

void VIPartLinkObj::TakeStateOf(VirtualInstrument const* vi) {
    TakeInstanceStateOf(vi);
    if (!vi)
        return;
    if (VILinkObj const* const viObj = vi->GetLinkObj()) {
        // A part that joins a VI already being removed takes the mark too, so its RemoveRecurse
        // goes straight to the non-recursive removal.
        if (viObj->HasDynFlags(kLinkObjRemoving))
            SetDynFlags(kLinkObjRemoving | kLinkObjNeedsRemove);
    } else if (vi->GetHoldBadState()) {
        SetDynFlags(kLinkObjRecalcPending);
    }
}
