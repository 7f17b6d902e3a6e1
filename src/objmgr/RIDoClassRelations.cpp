/*
 * Keeps a process-wide list of classes with their parents and answers ancestry questions through
 * the descriptor services. Each public function that touches the list holds the registry's mutex
 * while it does so. Parents are found by looking up each step's id again, so a chain ends at the
 * first class that is not registered.
 */
#include "objmgr/RIDoClassRelations.h"

#include <vector>

#include "manager/threads/ThreadManager.h"
#include "typedesc/core/TDServices.h"

namespace {

struct ClassEntry {
    TDROMId cls;
    TDROMId parent;
};

struct Registry {
    Registry() { ThMutexCreate(&mutex, "RIDoClassMutex"); }
    ThMutex mutex = nullptr;
    std::vector<ClassEntry> entries;
};

Registry& TheRegistry() {
    static Registry s_registry;
    return s_registry;
}

// Two ids match when they share one implementation or compare equal; an empty id matches nothing,
// not even another empty one.
bool Same(TDROMId const& a, TDROMId const& b) {
    TDOMIdImpPtr const& x = a.GetTDOMIdImpPtr();
    TDOMIdImpPtr const& y = b.GetTDOMIdImpPtr();
    return x && y && (x == y || x->IsSameAs(*y));
}

// The entry of the class; null when it is not owned. The lock is held.
ClassEntry const* Entry(std::vector<ClassEntry> const& entries, TDROMId const& cls) {
    for (ClassEntry const& e : entries)
        if (Same(e.cls, cls))
            return &e;
    return nullptr;
}

}  // namespace

MgErr RIDoRegisterClass(TDROMId const& cls, TDROMId const& parent) {
    if (!cls.HasRIDo())
        return mgArgErr;
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    // Removing an equal class first keeps one entry per class, so registering again replaces the
    // parent. The call locks the mutex a second time, so the mutex must let its owner re-enter.
    RIDoUnregisterClass(cls);
    r.entries.push_back({cls, parent});
    return mgNoErr;
}

void RIDoUnregisterClass(TDROMId const& cls) {
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    std::erase_if(r.entries, [&cls](ClassEntry const& e) { return Same(e.cls, cls); });
}

int32_t RIDoIsParent(TDROMId const& parent, TDROMId const& child) {
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    // The parent must be registered itself, even if the child's entry names it.
    if (!child.HasRIDo() || !Entry(r.entries, parent))
        return 0;
    // A cycle among the entries ends after as many steps as there are.
    ClassEntry const* e = Entry(r.entries, child);
    // With A under B and B under C, asking for C fails on A's entry, moves to B's and matches
    // there. A class is not its own parent unless the entries form a cycle.
    for (size_t steps = r.entries.size(); e && e->parent.HasRIDo() && steps-- > 0;) {
        if (Same(e->parent, parent))
            return 1;
        e = Entry(r.entries, e->parent);
    }
    return 0;
}

MgErr RIDoGetParent(TDROMId const& id, TDROMId* parent) {
    if (!parent)
        return mgArgErr;
    Registry& r = TheRegistry();
    ThMutexLock lock(r.mutex);
    ClassEntry const* const e = Entry(r.entries, id);
    // A registered class without a parent succeeds and gives an empty id; only an unregistered one
    // is an error.
    if (!e)
        return kRIDoNoClassManager;
    *parent = e->parent;
    return mgNoErr;
}

void InstallRIDoClassServices() {
    TDServices& s = GetTDServices();
    s.ridoIsParent = RIDoIsParent;
    s.ridoGetParent = RIDoGetParent;
}
