/*
 * Answers how classes of identities are related, from two sources: the class managers and a
 * registry of entries guarded by its own mutex. RIDoRegisterClass writes to both, so ancestry can
 * be followed in the registry where no manager claims the identity. Class kinds, marks and the
 * refnum parent test read the registry alone. InstallRIDoClassServices hands these functions to
 * the descriptor layer.
 */
#include "objmgr/core/RIDoClassRelations.h"

#include <new>
#include <vector>

#include "manager/threads/ThreadManager.h"
#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMInterface.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDRefnumImp.h"

namespace {

constexpr int32_t kNotUserDefinedClassKind = 4;

struct ClassEntry {
    TDROMId cls;
    TDROMId parent;
    int32_t classKind;
    bool flagged;
};

// Built on the first use of TheRegistry, so the mutex exists before an entry can be touched. The
// entries are read and changed only with it held.
struct Registry {
    Registry() { ThMutexCreate(&mutex, "RIDoClassMutex"); }
    ThMutex mutex = nullptr;
    std::vector<ClassEntry> entries;
};

Registry& TheRegistry() {
    static Registry s_registry;
    return s_registry;
}

// A null handle equals nothing, not even another null handle, so an absent parent never matches an
// entry.
bool Same(TDROMId const& a, TDROMId const& b) {
    TDOMIdImpPtr const& x = a.GetTDOMIdImpPtr();
    TDOMIdImpPtr const& y = b.GetTDOMIdImpPtr();
    return x && y && (x == y || x->IsSameAs(*y));
}

// The entry of the class; null when it is not owned. The lock is held.
ClassEntry const* Entry(std::vector<ClassEntry> const& entries, TDROMId const& cls) {
    // The pointer returned leads into the vector, so it is good only while the lock is held: a
    // later push_back or erase may move the entries.
    for (ClassEntry const& e : entries)
        if (Same(e.cls, cls))
            return &e;
    return nullptr;
}

// A plain class of the id in the manager, unless it has one.
MgErr EnsureClass(OMClassMgr* mgr, TDROMId const& id) {
    if (mgr->RIDoExists(id, nullptr))
        return mgNoErr;
    OMRefHolder<OMClass> const made(new (std::nothrow) OMClass);
    if (!made)
        return mFullErr;
    MgErr const err = made->SetInfo(id, "", "", "");
    return err ? err : mgr->AddClassObject(made.get());
}

// Classes of the id and its parent in the manager that claims the id, the
// first linked to the second; 0 when no manager claims it.
MgErr EnterInManager(TDROMId const& cls, TDROMId const& parent) {
    // Without a manager the registry entry alone carries the relation, and EntryIsParent answers
    // from it.
    OMClassMgr* const mgr = OMGetMgr(cls);
    if (!mgr)
        return mgNoErr;
    if (MgErr err = EnsureClass(mgr, cls))
        return err;
    if (!parent.HasRIDo())
        return mgNoErr;
    // The parent's class is made in the manager of the child, so that both ends exist when they
    // are linked.
    if (MgErr err = EnsureClass(mgr, parent))
        return err;
    return mgr->AddParentById(cls, parent, 0);
}

// The registry's own line of parents, for the kinds no manager serves yet;
// a cycle among the entries ends after as many steps as there are.
bool EntryIsParent(TDROMId const& parent, TDROMId const& child) {
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    // The parent must have an entry of its own; being named as the parent in another entry is not
    // enough.
    if (!child.HasRIDo() || !Entry(r.entries, parent))
        return false;
    ClassEntry const* e = Entry(r.entries, child);
    // The step limit in numbers: with entries A under B, B under A, and C, asking whether C is a
    // parent of A compares B, A and B, then stops after 3 steps with false.
    for (size_t steps = r.entries.size(); e && e->parent.HasRIDo() && steps-- > 0;) {
        if (Same(e->parent, parent))
            return true;
        e = Entry(r.entries, e->parent);
    }
    return false;
}

// The identity of a refnum type; null for none.
TDROMId RefnumRIDo(TDR const& type) {
    TDRefnumImp const* const refnum = AsRefnumImp(type.GetTDImpPtr().get());
    return refnum ? TDROMId(refnum->GetRIDo()) : TDROMId();
}

}  // namespace

MgErr RIDoRegisterClass(TDROMId const& cls, TDROMId const& parent, int32_t classKind, bool flagged) {
    if (!cls.HasRIDo())
        return mgArgErr;
    Registry& r = TheRegistry();
    // Runs before the lock is taken because it locks the same mutex itself. It also removes the
    // old class from its manager, so EnterInManager starts afresh.
    RIDoUnregisterClass(cls);
    {
        ThMutexLock lock(r.mutex);
        r.entries.push_back({cls, parent, classKind, flagged});
    }
    // Called with the registry's lock released, so manager code does not run under it. If it
    // fails, the entry stays registered.
    return EnterInManager(cls, parent);
}

void RIDoUnregisterClass(TDROMId const& cls) {
    OMRemoveClass(cls);
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    // Entries that name this class as their parent remain; a walk through them ends here until the
    // class is registered again.
    std::erase_if(r.entries, [&cls](ClassEntry const& e) { return Same(e.cls, cls); });
}

int32_t RIDoIsParent(TDROMId const& parent, TDROMId const& child) {
    // Once a manager claims the parent its answer is final, and the registry is not asked even
    // when that answer is no.
    if (OMClassMgr* const mgr = OMGetMgr(parent))
        return mgr->IsParent(parent, child) ? 1 : 0;
    return EntryIsParent(parent, child) ? 1 : 0;
}

MgErr RIDoGetParent(TDROMId const& id, TDROMId* parent) {
    if (!parent)
        return mgArgErr;
    return OMGetFirstParentId(id, parent);
}

int32_t RIDoUserDefinedClassKind(TDROMId const& id) {
    int32_t const kind = id.GetRIDoKind();
    // Kind 2000 gets 4 here even if it has an entry, whereas IsUDClassFlagged accepts that kind.
    if (!id.HasRIDo() || (kind != 20 && kind != 21 && kind != 29))
        return kNotUserDefinedClassKind;
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    ClassEntry const* const e = Entry(r.entries, id);
    return e ? e->classKind : kNotUserDefinedClassKind;
}

int32_t RIDoUDClassesRelated(TDROMId const& a, TDROMId const& b) {
    OMClass* const ca = OMGetClass(a, nullptr, nullptr);
    OMClass* const cb = OMGetClass(b, nullptr, nullptr);
    return ca && cb && (OMClassHasAncestor(ca, cb) || OMClassHasAncestor(cb, ca)) ? 1 : 0;
}

// Asks both sources in both directions, unlike RIDoIsParent, which settles on one; a relation
// known only to the registry counts even when a manager claims the ids.
int32_t RIDoUserDefinedClassesRelated(TDROMId const& a, TDROMId const& b) {
    bool const related = RIDoUDClassesRelated(a, b) || EntryIsParent(a, b) || EntryIsParent(b, a);
    return related ? 1 : 0;
}

bool IsUDClassFlagged(TDROMId const& id) {
    int32_t const kind = id.GetRIDoKind();
    if (!id.HasRIDo() || (kind != 20 && kind != 21 && kind != 29 && kind != 2000))
        return false;
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    ClassEntry const* const e = Entry(r.entries, id);
    return e && e->flagged;
}

// Looks one step up only: with A under B under C, A against B is true, while A against C is false
// as long as B and C compare unequal.
bool IsParentRefnumClass(TDR const& child, TDR const& parent) {
    TDROMId const mine = RefnumRIDo(child);
    TDROMId const theirs = RefnumRIDo(parent);
    if (!mine.HasRIDo() || !theirs.HasRIDo())
        return false;
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    ClassEntry const* const e = Entry(r.entries, mine);
    return e && e->parent.HasRIDo() && e->parent.RIDoCmp(theirs) == 0;
}

// RIDoUDClassesRelated is not installed itself; the descriptor layer reaches it through
// RIDoUserDefinedClassesRelated.
void InstallRIDoClassServices() {
    TDServices& s = GetTDServices();
    s.ridoIsParent = RIDoIsParent;
    s.ridoGetParent = RIDoGetParent;
    s.ridoUserDefinedClassKind = RIDoUserDefinedClassKind;
    s.ridoUserDefinedClassesRelated = RIDoUserDefinedClassesRelated;
    s.isUDClassFlagged = IsUDClassFlagged;
    s.isParentRefnumClass = IsParentRefnumClass;
}
