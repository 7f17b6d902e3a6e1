// The hierarchy queries of a class manager over the parent links of its
// classes. Links that would close a cycle are refused, so every walk ends.
#include "objmgr/core/OMClassMgr.h"

#include "manager/report/DebugStream.h"
#include "objmgr/core/OMLookupCache.h"

static const char _rcsid_[] = "";

namespace {

// anc is reached from cls along parent links.
bool Reaches(OMClass const* cls, OMClass const* anc) {
    // Depth first, comparing class addresses; cls itself does not count as its own ancestor. No
    // lock is taken, so the caller must hold the class lock.
    for (OMParent* link : cls->ParentList()) {
        OMClass const* const p = link->Parent();
        if (p && (p == anc || Reaches(p, anc)))
            return true;
    }
    return false;
}

}  // namespace

// Unlike Reaches, this compares ids, so a need not have a class of its own in the list.
bool OMClassMgr::IsParentLocked(TDROMId const& a, OMClass const* b) const {
    for (OMParent* link : b->ParentList()) {
        OMClass const* const p = link->Parent();
        if (p && (p->GetId().RIDoCmp(a) == 0 || IsParentLocked(a, p)))
            return true;
    }
    return false;
}

bool OMClassMgr::HasAncestor(OMClass const* cls, OMClass const* anc) {
    if (!cls || !anc)
        return false;
    std::shared_lock lock(m_classesLock);
    return Reaches(cls, anc);
}

bool OMClassMgr::HoldsIdentityLocked(TDOMIdImp const* id) const {
    // Compares the address of the identity object, not its value: an equal id held in another
    // object does not count.
    for (OMClass* cls : m_classes)
        if (cls && cls->GetId().GetTDOMIdImpPtr().get() == id)
            return true;
    return false;
}

bool OMClassMgr::IsParent(TDROMId const& a, TDROMId const& b) {
    if (!a.HasRIDo() || !b.HasRIDo())
        return false;
    TDOMIdImp const* const above = a.GetTDOMIdImpPtr().get();
    TDOMIdImp const* const below = b.GetTDOMIdImpPtr().get();
    // A negative answer means nothing is remembered for this pair; zero and above are a remembered
    // no or yes.
    if (int32_t const known = OMLookupCache::FindParent(this, above, below); known >= 0)
        return known != 0;
    // Read before the class is looked up, so the answer is filed under the state it was worked out
    // from and not under a later one.
    uint32_t const generation = OMLookupCache::Generation();
    // May build the class and takes the class lock itself, so it has to come before the shared
    // lock below.
    OMClass const* const cls = GetClass(b, nullptr, nullptr);
    if (!cls)
        return false;
    std::shared_lock lock(m_classesLock);
    bool const isParent = IsParentLocked(a, cls);
    // The cache is keyed by bare addresses, so an answer is kept only when classes hold both
    // identity objects. An object held by the caller alone could be freed and its address reused
    // for another id.
    if (cls->GetId().GetTDOMIdImpPtr().get() == below && HoldsIdentityLocked(above))
        OMLookupCache::RememberParent(this, above, below, isParent, generation);
    return isParent;
}

MgErr OMClassMgr::AddParentForClass(OMClass* child, OMClass* parent, int32_t flags) {
    if (!child || !parent)
        return mgArgErr;
    if (child == parent) {
        DebugStream("objmgr/OMClass", 1151, _rcsid_, kDWarn)
            << "OMClassMgr::AddParentForClass : omCPtr != omParent";
        return mgArgErr;
    }
    // Both checks and the append run under one exclusive hold; otherwise two threads linking A to
    // B and B to A could each pass the checks and close a cycle.
    std::unique_lock lock(m_classesLock);
    // An indirect ancestor is enough: with C below B below A, linking C to A returns 0, adds no
    // link and ignores the flags.
    if (IsParentLocked(parent->GetId(), child))
        return mgNoErr;
    if (Reaches(parent, child)) {
        DebugStream("objmgr/OMClass", __LINE__, _rcsid_, kDWarn)
            << "OMClassMgr::AddParentForClass : the parent descends from the child";
        return mgArgErr;
    }
    MgErr const err = child->AppendParent(parent, flags);
    // Runs while the lock is still held, so that parent answers remembered before the new link end
    // with it.
    OMLookupCache::Changed();
    return err;
}

int32_t OMClassMgr::CollectLocked(OMClass* cls, OMRefList<OMParent*>* list) const {
    OMRefList<OMParent*> const& links = cls->ParentList();
    if (list)
        for (OMParent* link : links)
            list->Append(link);
    // Links are counted, not distinct classes. If D has parents B and C, which both link to A, the
    // result is 2 + 1 + 1 = 4 and the list names B, C, A, A.
    int32_t n = links.Count();
    for (OMParent* link : links)
        if (link->Parent())
            n += CollectLocked(link->Parent(), list);
    return n;
}

int32_t OMClassMgr::CollectAncestors(OMClass* cls, OMRefList<OMParent*>* list) {
    if (!cls)
        return 0;
    std::shared_lock lock(m_classesLock);
    return CollectLocked(cls, list);
}

TDROMId OMClassMgr::CommonAncestor(TDROMId const& a, TDROMId const& b) {
    if (!a.HasRIDo() || !b.HasRIDo())
        return TDROMId();
    // When one class is above the other, the upper one is itself the answer. IsParent takes the
    // class lock, so these calls stay ahead of the shared lock below.
    if (IsParent(a, b))
        return a;
    if (IsParent(b, a))
        return b;
    OMClass* const ca = GetClass(a, nullptr, nullptr);
    OMClass* const cb = GetClass(b, nullptr, nullptr);
    if (!ca || !cb)
        return TDROMId();
    std::shared_lock lock(m_classesLock);
    OMRefList<OMParent*> la;
    OMRefList<OMParent*> lb;
    // A count of zero means a class without parent links, which can share no ancestor.
    if (CollectLocked(ca, &la) == 0 || CollectLocked(cb, &lb) == 0)
        return TDROMId();
    // The order of a's list decides between several matches: with B, A for a and C, A for b, B
    // finds no partner and A is returned.
    for (OMParent* x : la)
        for (OMParent* y : lb)
            if (x->Parent() && x->Parent() == y->Parent())
                return x->Parent()->GetId();
    return TDROMId();
}

MgErr OMClassMgr::FirstParentId(TDROMId const& id, TDROMId* out) {
    OMClass const* const cls = GetClass(id, nullptr, nullptr);
    if (!cls || !out)
        return mgArgErr;
    std::shared_lock lock(m_classesLock);
    // A root class is no error: the result is 0 with an empty id in out.
    OMParent const* const first = cls->ParentList().Get(0);
    *out = first && first->Parent() ? first->Parent()->GetId() : TDROMId();
    return mgNoErr;
}

MgErr OMClassMgr::AncestorIdsLocked(OMClass const* cls, std::vector<TDROMId>* out) const {
    MgErr err = mgNoErr;
    // Going up before adding the direct parents puts the farthest first: for C below B below A the
    // vector gets A, then B. An ancestor reached by two paths appears twice, and after an error
    // the vector keeps what was added.
    for (OMParent* link : cls->ParentList()) {
        if (link->Parent() && (err = AncestorIdsLocked(link->Parent(), out)) != mgNoErr)
            break;
    }
    for (OMParent* link : cls->ParentList()) {
        if (!link->Parent())
            continue;
        try {
            out->push_back(link->Parent()->GetId());
        } catch (...) {
            return mFullErr;
        }
    }
    return err;
}

MgErr OMClassMgr::AncestorIds(TDROMId const& id, std::vector<TDROMId>* out) {
    if (!id.HasRIDo() || !out)
        return mgArgErr;
    OMClass const* const cls = GetClass(id, nullptr, nullptr);
    if (!cls)
        return mgArgErr;
    std::shared_lock lock(m_classesLock);
    return AncestorIdsLocked(cls, out);
}

bool OMClassMgr::HasFlaggedLink(TDR const& a, TDROMId const* parentId) {
    OMClass const* const cls = GetClass(OMIdOfType(a), nullptr, nullptr);
    if (!cls)
        return false;
    std::shared_lock lock(m_classesLock);
    // Only the class's direct links are looked at, not those of its ancestors. Without a parentId,
    // one link with bit 0 set is enough.
    for (OMParent* link : cls->ParentList()) {
        if (!(link->Flags() & 1))
            continue;
        if (!parentId || (link->Parent() && link->Parent()->GetId().RIDoCmp(*parentId) == 0))
            return true;
    }
    return false;
}

bool OMClassMgr::HasFlaggedParent(TDR const& type) {
    return type.GetTDImpPtr() && HasFlaggedLink(type, nullptr);
}

bool OMClassMgr::HasFlaggedParentWithId(TDR const& a, TDR const& b) {
    TDROMId const parentId = OMIdOfType(b);
    return HasFlaggedLink(a, &parentId);
}
