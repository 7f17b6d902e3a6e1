/*
 * Stores an object's own verdict and answers queries on it. The owner's dynamic flags are read at
 * each query, so an incomplete or frozen owner counts as good whatever the record holds.
 */
#include "linker/core/LinkObjErrorReport.h"

#include "linker/core/LinkObj.h"

void LinkObjBadExternSet::Reset() {
    m_badBelow.clear();
    m_extraPaths.clear();
    m_exempt = nullptr;
}

void LinkObjErrorReport::Reset() {
    m_selfBad = false;
    m_selfFlag = false;
    m_badSubObjs.clear();
    m_badExtern.Reset();
}

bool LinkObjErrorReport::Frozen() const {
    return (m_owner->GetDynFlags() & (kLinkObjIncomplete | kLinkObjFrozen)) != 0;
}

void LinkObjErrorReport::SetSelfErrors(bool selfBad, bool selfFlag, std::set<LinkObj*>&& badSubObjs,
                                       LinkObj* except) {
    bool const frozen = Frozen();
    m_selfBad = selfBad && !frozen;
    m_selfFlag = selfFlag && !frozen;
    badSubObjs.erase(except);
    m_badSubObjs = std::move(badSubObjs);
}

bool LinkObjErrorReport::IsBadOrFlagged(LinkObj const* except) const {
    return IsBadBesides(except) || (!Frozen() && m_selfFlag);
}

// With bad sub-objects {A}, except A gives false and a null except gives true; with {A, B}, except
// A still gives true.
bool LinkObjErrorReport::IsBadBesides(LinkObj const* except) const {
    if (Frozen())
        return false;
    if (m_selfBad)
        return true;
    // A set holds an object other than except unless it is empty or exactly {except}.
    return !m_badSubObjs.empty() && !(m_badSubObjs.size() == 1 && *m_badSubObjs.begin() == except);
}
