/*
 * Keeps what a link object knows about errors: its own state, its bad sub-objects and the bad
 * objects below it. The set of objects below also tracks extra paths, and the results of Add and
 * Remove tell the caller whether to pass the news on to referrers. The queries of the report
 * combine these parts and answer false while the owner is frozen or incomplete.
 */
#include "linker/linkobj/LinkObjErrorReport.h"

#include "linker/linkobj/LinkGraphChanges.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

uint64_t LinkObjBadExternSet::mgBadSubObjRepropFlag = 0;
uint64_t gBadSubObjRepropVanishingFlag = 0;
uint64_t gLinkGraphChanges = 0;
uint64_t LinkObjBadExternSet::mgRepropLoops = 0;

namespace {

// A set holds an object other than except unless it is empty or exactly {except}.
bool HoldsOther(std::set<LinkObj*> const& set, LinkObj const* except) {
    return !set.empty() && !(set.size() == 1 && *set.begin() == except);
}

}  // namespace

std::vector<LinkObj*>& LinkObjBadExternSet::ReproMarked() {
    static std::vector<LinkObj*> s_marked;
    return s_marked;
}

// With two paths to obj, the first Add records it and returns true, and the second notes an extra
// path and returns false. Remove then uses up the extra path first and returns true on its second
// call.
bool LinkObjBadExternSet::Add(LinkObj* obj) {
    // News of the owner itself, or of the object it is just passing on, has come round a loop;
    // returning false ends the propagation here.
    if (obj == m_owner || obj == m_exempt) {
        ++mgRepropLoops;
        NoteLinkGraphChange();
        return false;
    }
    // On the first arrival in a re-propagation old extra paths are dropped and true is returned
    // even if obj was known, so that the recount reaches the referrers too. Listing the owner lets
    // the end of the run clear its flag.
    if (mgBadSubObjRepropFlag && !m_owner->HasDynFlags(mgBadSubObjRepropFlag)) {
        m_owner->SetDynFlags(mgBadSubObjRepropFlag);
        ReproMarked().push_back(m_owner);
        m_extraPaths.erase(obj);
        m_badBelow.insert(obj);
        return true;
    }
    if (m_badBelow.count(obj)) {
        m_extraPaths.insert(obj);
        return false;
    }
    m_badBelow.insert(obj);
    return true;
}

bool LinkObjBadExternSet::Remove(LinkObj* obj) {
    if (obj == m_owner || obj == m_exempt) {
        ++mgRepropLoops;
        NoteLinkGraphChange();
        return false;
    }
    // An owner already marked in this run holds recounted paths, which a removal must not reduce.
    if (mgBadSubObjRepropFlag && m_owner->HasDynFlags(mgBadSubObjRepropFlag))
        return false;
    if (auto const it = m_extraPaths.find(obj); it != m_extraPaths.end()) {
        m_extraPaths.erase(it);
        return false;
    }
    if (m_badBelow.erase(obj))
        return true;
    DebugStream("linker/LinkObj", __LINE__, _rcsid_, kDWarn)
        << m_owner->Identity() << " didn't think " << obj->Identity() << " was bad.";
    return false;
}

void LinkObjBadExternSet::RemoveAll(LinkObj* obj) {
    m_badBelow.erase(obj);
    m_extraPaths.erase(obj);
}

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
    // A frozen owner gets both flags stored as false, while the set of sub-objects is stored
    // regardless and merely hidden by the queries.
    m_selfBad = selfBad && !frozen;
    m_selfFlag = selfFlag && !frozen;
    badSubObjs.erase(except);
    m_badSubObjs = std::move(badSubObjs);
}

bool LinkObjErrorReport::IsBadBesides(LinkObj const* except) const {
    return !Frozen() && (m_selfBad || HoldsOther(m_badSubObjs, except));
}

bool LinkObjErrorReport::IsBadOrFlagged(LinkObj const* except) const {
    return !Frozen() && (IsBadBesides(except) || m_selfFlag);
}

bool LinkObjErrorReport::IsBadWithBelowExcept(LinkObj const* except) const {
    return !Frozen() && (m_selfBad || HoldsOther(m_badSubObjs, except) || HoldsOther(m_badExtern.BadBelow(), except));
}

bool LinkObjErrorReport::IsBadWithBelowOrFlagged(LinkObj const* except) const {
    return !Frozen() && (IsBadWithBelowExcept(except) || m_selfFlag);
}

bool LinkObjErrorReport::HasBadBelowExcept(LinkObj const* except) const {
    return !Frozen() && HoldsOther(m_badExtern.BadBelow(), except);
}

bool LinkObjErrorReport::HasWarnings() const {
    return !Frozen() && m_owner->HasWarningsCore();
}
