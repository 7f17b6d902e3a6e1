/*
 * Routes flat calls to one object manager: the id, the kind or the manager's name picks it from
 * g_ObjectMgrs, and the call goes on to that manager. While g_ObjectMgrs is null the look-ups find
 * no manager, so the callers get the no-manager answer of the function: an error code, null, false
 * or a default id. The functions that read class names or events themselves do it inside
 * WithClassesShared of the manager.
 */
#include "objmgr/core/OMInterface.h"


#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/ObjManagers.h"
#include "typedesc/refnum/TDZBObjRIDo.h"

static const char _rcsid_[] = "";

// Takes the manager over: without g_ObjectMgrs it is deleted here, so the caller must not touch
// mgr after that error.
MgErr OMAddManager(OMClassMgr* mgr) {
    if (!g_ObjectMgrs) {
        delete mgr;
        return bogusError;
    }
    return g_ObjectMgrs->AddManager(mgr);
}

OMClassMgr* OMGetMgr(TDROMId const& id) {
    return g_ObjectMgrs ? g_ObjectMgrs->FindManager(id) : nullptr;
}

OMClassMgr* OMGetMgrByKind(short kind) {
    return g_ObjectMgrs ? g_ObjectMgrs->FindManagerByKind(kind) : nullptr;
}

OMClass* OMGetClass(TDROMId const& id, ZBContext* context, int32_t* created) {
    // Cleared before the look-up, so that it reads 0 also when no manager claims the id.
    if (created)
        *created = 0;
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->GetClass(id, context, created) : nullptr;
}

bool OMClassHasAncestor(OMClass* cls, OMClass* other) {
    if (!cls || !other)
        return false;
    // The parent links change under the lock of the manager of the class.
    OMClassMgr* const mgr = OMGetMgr(cls->GetId());
    return mgr && mgr->HasAncestor(cls, other);
}

MgErr OMGetMgrAndClassFromId(TDROMId const& id, OMClassMgr** mgr, OMClass** cls) {
    if (!mgr || !cls) {
        DebugStream("objmgr/objmgr", 496, _rcsid_, kDWarn)
            << "OMGetMgrAndClassFromId : NEVER pass NULL to OMGetMgrAndClassFromId";
        return bogusError;
    }
    *mgr = OMGetMgr(id);
    if (!*mgr)
        return fnfErr;
    *cls = (*mgr)->GetClass(id, nullptr, nullptr);
    // *mgr stays set when only the class is missing, so after 1 the caller still has the manager.
    return *cls ? mgNoErr : mgArgErr;
}

OMClass* OMFindClass(TDROMId const& id, ZBContext* context) {
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->RIDoExists(id, context) : nullptr;
}

MgErr OMAddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b, unsigned char const* c) {
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->AddClass(id, a, b, c) : kOMNoManager;
}

MgErr OMAddClassObject(OMClass* cls) {
    // A null class ends as 1112, the same answer as an id that no manager claims.
    OMClassMgr* const mgr = cls ? OMGetMgr(cls->GetId()) : nullptr;
    return mgr ? mgr->AddClassObject(cls) : kOMNoManager;
}

MgErr OMRemoveClass(TDROMId const& id) {
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->RemoveClass(id) : kOMNoManager;
}

MgErr OMAddParent(TDROMId const& child, TDROMId const& parent, int32_t flags) {
    // The child's manager gets both ids; which manager claims the parent is not looked up here.
    OMClassMgr* const mgr = OMGetMgr(child);
    return mgr ? mgr->AddParentById(child, parent, flags) : kOMNoManager;
}

MgErr OMGetClassDataName(TDROMId const& id, unsigned char* buffer) {
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->GetClassDataName(id, buffer) : kOMNoManagerOrClass;
}

MgErr OMGetClassIdFromName(ConstPStr mgrName, ConstPStr className, TDROMId* out) {
    OMClassMgr* const mgr = g_ObjectMgrs ? g_ObjectMgrs->FindManagerByName(mgrName) : nullptr;
    return mgr ? mgr->GetClassIdFromName(className, out) : kOMNoManagerOrClass;
}

MgErr OMGetClassIdFromKindAndName(TDROMId* out, ConstPStr className, short kind) {
    // By kind a missing manager gives 1112, while the look-up by manager name gives 1113.
    OMClassMgr* const mgr = OMGetMgrByKind(kind);
    return mgr ? mgr->GetClassIdFromName(className, out) : kOMNoManager;
}

MgErr OMGetClassNames(short kind, int32_t* count, unsigned char*** names) {
    OMClassMgr* const mgr = OMGetMgrByKind(kind);
    if (!mgr || !count || !names)
        return mgArgErr;
    // A snapshot, so that the count and the slots agree.
    OMRefList<OMClass*> classes;
    // The list holds a reference on each class, so a class that leaves the manager meanwhile stays
    // alive until this function returns. The loop ends at the first index without a class.
    for (int32_t i = 0; OMClass* cls = mgr->ClassAt(i); ++i)
        if (classes.Append(cls))
            return mFullErr;
    // With no classes the block still has one slot, so the caller gets a count of 0 and a non-null
    // array to free.
    int32_t const n = classes.Count();
    *names = reinterpret_cast<unsigned char**>(DSNewPClr(static_cast<uint32_t>((n > 0 ? n : 1) * sizeof(void*))));
    if (!*names) {
        *count = 0;
        return mFullErr;
    }
    *count = n;
    bool failed = false;
    // The names are read with the classes shared, as they may change otherwise. After the first
    // failed allocation no further name is copied.
    mgr->WithClassesShared([&] {
        for (int32_t i = 0; i < n && !failed; ++i) {
            // The first byte is the length: a name of 5 characters takes a block of 6 bytes.
            ConstPStr const name = classes.Get(i)->GetName();
            if (!name)
                continue;
            (*names)[i] = DSNewPtr(static_cast<uint32_t>(name[0]) + 1);
            if ((*names)[i])
                MoveBlock(name, (*names)[i], static_cast<uint32_t>(name[0]) + 1);
            else
                failed = true;
        }
    });
    if (!failed)
        return mgNoErr;
    // Slots that were not reached are still null from the cleared block, so the loop can run over
    // all n of them.
    for (int32_t i = 0; i < n; ++i)
        DSDisposePtr((*names)[i]);
    DSDisposePtr(reinterpret_cast<UPtr>(*names));
    *names = nullptr;
    *count = 0;
    return mFullErr;
}

MgErr OMGetMgrName(TDROMId const& id, char const** name) {
    OMClassMgr* const mgr = OMGetMgr(id);
    if (!mgr)
        return kOMNoManager;
    // A null output is allowed and turns the call into a test for a manager.
    if (name)
        *name = mgr->Name();
    return mgNoErr;
}

bool OMIdsSameClass(TDROMId const& a, TDROMId const& b) {
    OMClassMgr* const mgr = OMGetMgr(a);
    // Both ids are looked up in the manager of a. Two misses compare equal, so two ids without a
    // class give true, but a missing manager gives false.
    return mgr && mgr->GetClass(a, nullptr, nullptr) == mgr->GetClass(b, nullptr, nullptr);
}

TDROMId OMCommonAncestorId(TDROMId const& a, TDROMId const& b) {
    OMClassMgr* const mgr = OMGetMgr(a);
    return mgr ? mgr->CommonAncestor(a, b) : TDROMId();
}

MgErr OMGetFirstParentId(TDROMId const& id, TDROMId* out) {
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->FirstParentId(id, out) : kOMNoManager;
}

MgErr OMGetAncestorIds(TDROMId const& id, std::vector<TDROMId>* out) {
    OMClassMgr* const mgr = OMGetMgr(id);
    return mgr ? mgr->AncestorIds(id, out) : kOMNoManager;
}

bool OMTypeHasFlaggedParent(TDR const& a, TDR const& b) {
    // Only type a picks the manager; b is just passed on to it.
    OMClassMgr* const mgr = OMGetMgr(OMIdOfType(a));
    return mgr && mgr->HasFlaggedParentWithId(a, b);
}

namespace {

// Events of kind 8 with a negative code on an external class, and of
// automation and .NET ids, are not described by classes.
bool EventsNotByClass(TDROMId const& id, int32_t code) {
    switch (id.GetRIDoKind()) {
        case 8:
            // Code -1 on an id with a class name gives true; code 0 gives false before the class
            // name is even asked for.
            return code < 0 && TDRZBObjRIDo(id.GetTDOMIdImpPtr()).HasClassName();
        case 7:
        case 24:
            return true;
        default:
            return false;
    }
}

}  // namespace

OMEvent* OMGetEventForId(TDROMId const& id, int32_t code) {
    OMClassMgr* const mgr = OMGetMgr(id);
    OMClass* const cls = mgr ? mgr->GetClass(id, nullptr, nullptr) : nullptr;
    if (!cls || EventsNotByClass(id, code))
        return nullptr;
    return mgr->WithClassesShared([&] { return cls->FindEvent(code); });
}

extern "C" MgErr OMGetClassPropListIds(void) {
    return mgNotSupported;
}
