// The class manager of one family of object ids: its classes, built at
// start-up or on the first lookup of an id, their names and the hierarchy
// queries over their parent links.
//
// Threads: the class list and the parent links of its classes are guarded
// by a reader/writer lock (lookups and queries share it; adding, removing
// and linking hold it alone); building the class of an id runs under a
// per-manager creation lock, which looks again before building, so a class
// is made once. No list lock is held while a manager builds a class or
// reads resources. Found classes and parent answers are remembered per
// thread until the next change (OMLookupCache).
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "manager/report/MgErr.h"
#include "objmgr/core/OMClass.h"
#include "objmgr/core/OMLinkerMgr.h"
#include "objmgr/core/OMRefList.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

class OMClassMgr {
public:
    OMClassMgr() = default;
    virtual ~OMClassMgr();
    OMClassMgr(OMClassMgr const&) = delete;
    OMClassMgr& operator=(OMClassMgr const&) = delete;

    // Fills the class list; called once when the manager joins the collection.
    virtual MgErr Init() = 0;
    virtual bool IdBelongsTo(TDROMId const& id) { return EqualsKind(id); }
    virtual bool EqualsKind(short kind) = 0;
    virtual bool EqualsKind(TDROMId const& id) { return EqualsKind(static_cast<short>(id.GetRIDoKind())); }
    // The first class, in list order, that equals the id; null when none.
    virtual OMClass* RIDoExists(TDROMId const& id, ZBContext* context);
    virtual bool ProviderExists(TDROMId const& id) = 0;
    virtual bool LinkerMgrExists() = 0;
    virtual bool MayHaveClasses() const { return true; }
    // The third name of the id's class into the buffer (empty without a
    // name); 1113 without a class, 1 for a null buffer.
    virtual MgErr GetClassDataName(TDROMId const& id, unsigned char* buffer);
    // Builds and adds a class for the id under three NUL-terminated names.
    virtual MgErr AddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b,
                           unsigned char const* c) = 0;
    // a's class is an ancestor of b's.
    virtual bool IsParent(TDROMId const& a, TDROMId const& b);
    // anc is a parent of cls or, transitively, of one of its parents.
    bool HasAncestor(OMClass const* cls, OMClass const* anc);
    // Appends every visible class in list order; 0 or the list's error.
    virtual MgErr GetClassList(OMRefList<OMClass*>* out);
    // Appends each class with a link to the parent; 0 or the list's error.
    virtual MgErr GetChildren(OMClass* parent, OMRefList<OMClass*>* out);
    virtual OMLinkerMgr* CreateLinkerMgr() { return nullptr; }
    // Builds the class of an id that has none; 0 on success.
    virtual MgErr CreateCacheForId(TDROMId const& id) = 0;

    // The class of the id, built when missing (*created 1 then); null for an
    // id without object id, a manager without classes, or a failed build.
    OMClass* GetClass(TDROMId const& id, ZBContext* context, int32_t* created);
    // Appends the class when this manager claims its id; 1 otherwise.
    MgErr AddClassObject(OMClass* cls);
    // Removes and releases the id's class; 1 when there is none.
    MgErr RemoveClass(TDROMId const& id);
    MgErr AddParentById(TDROMId const& child, TDROMId const& parent, int32_t flags);
    int32_t ClassCount();
    OMClass* ClassAt(int32_t i);
    // The first class whose third name equals the name ignoring case: 0;
    // 1 when none does; 42 for a null out (reported).
    MgErr GetClassFromName(ConstPStr name, OMClass** out);
    MgErr GetClassIdFromName(ConstPStr name, TDROMId* out);
    // Names the manager with item n of the manager-name list; 2 without memory.
    MgErr SetName(int32_t n);
    // The NUL-terminated name; null until set.
    char const* Name() const { return m_name; }
    OMLinkerMgr* GetLinkerMgr();
    MgErr MakeLinkerMgr();

    // Links child to parent. A child equal to its parent, or a parent that
    // already has the child as an ancestor, is refused with 1 (reported); a
    // parent that is already an ancestor gives 0 and adds nothing.
    MgErr AddParentForClass(OMClass* child, OMClass* parent, int32_t flags);
    // Links below the class, each direct link then those below it in order;
    // appended to list when given. The number of links found.
    int32_t CollectAncestors(OMClass* cls, OMRefList<OMParent*>* list);
    TDROMId CommonAncestor(TDROMId const& a, TDROMId const& b);
    MgErr FirstParentId(TDROMId const& id, TDROMId* out);
    // Ancestor ids, farthest first.
    MgErr AncestorIds(TDROMId const& id, std::vector<TDROMId>* out);
    bool HasFlaggedParent(TDR const& type);
    bool HasFlaggedParentWithId(TDR const& a, TDR const& b);

    // Runs fn with the class lock shared, for readers of class graphs.
    template <class Fn>
    auto WithClassesShared(Fn fn) {
        std::shared_lock lock(m_classesLock);
        return fn();
    }

protected:
    // The creation lock: taken by GetClass around a build, and by a
    // manager's Init.
    std::recursive_mutex& CreationLock() { return m_createLock; }

private:
    OMClass* FindLocked(TDROMId const& id) const;
    bool IsParentLocked(TDROMId const& a, OMClass const* b) const;
    // Some class of the list has the identity object itself as its id.
    bool HoldsIdentityLocked(TDOMIdImp const* id) const;
    int32_t CollectLocked(OMClass* cls, OMRefList<OMParent*>* list) const;
    MgErr AncestorIdsLocked(OMClass const* cls, std::vector<TDROMId>* out) const;
    bool HasFlaggedLink(TDR const& a, TDROMId const* parentId);

    OMRefList<OMClass*> m_classes;
    char* m_name = nullptr;
    OMLinkerMgr* m_linkerMgr = nullptr;
    std::shared_mutex m_classesLock;
    std::recursive_mutex m_createLock;
};

// The object id a type carries: a refnum type's; none for other types.
TDROMId OMIdOfType(TDR const& type);
