/*
 * Owns the class managers and finds one by id, kind or name. OMInitObjManagers creates the
 * collection and feeds it the fixed managers; AddManager publishes each in a new list and then
 * runs its Init. The finders share First, which walks the current list without a lock. Both adding
 * a manager and destroying the collection tell OMLookupCache that earlier answers may no longer
 * hold.
 */
#include "objmgr/core/ObjManagers.h"

#include <cstring>
#include <mutex>
#include <new>

#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMFixedClassMgrs.h"
#include "objmgr/core/OMLookupCache.h"
#include "objmgr/core/OMZBObjClassMgr.h"

ObjManagers* g_ObjectMgrs = nullptr;

ObjManagers::~ObjManagers() {
    // Earlier lists hold the same pointers, so only the current one is walked; walking them all
    // would delete managers twice.
    if (List const* current = m_current.load(std::memory_order_acquire))
        for (OMClassMgr* mgr : *current)
            delete mgr;
    OMLookupCache::Changed();
}

MgErr ObjManagers::AddManager(OMClassMgr* mgr) {
    if (!mgr)
        return mgArgErr;
    try {
        std::lock_guard lock(m_lock);
        List const* const current = m_current.load(std::memory_order_relaxed);
        auto next = std::make_unique<List>();
        next->reserve((current ? current->size() : 0) + 1);
        if (current)
            next->assign(current->begin(), current->end());
        next->push_back(mgr);
        // Room is made before the store because push_back must not throw after it: unwinding would
        // free a list that lookups may already be reading.
        m_lists.reserve(m_lists.size() + 1);
        m_current.store(next.get(), std::memory_order_release);
        m_lists.push_back(std::move(next));
    } catch (...) {
        // Whatever can throw comes before the store, so no lookup has seen the manager and it can
        // be deleted.
        delete mgr;
        return mgArgErr;
    }
    OMLookupCache::Changed();
    // The manager is already published, so lookups can reach it while Init runs, and it stays in
    // the list if Init fails.
    return mgr->Init();
}

template <class Pred>
OMClassMgr* ObjManagers::First(Pred pred) {
    if (List const* current = m_current.load(std::memory_order_acquire))
        for (OMClassMgr* mgr : *current)
            if (pred(mgr))
                return mgr;
    return nullptr;
}

OMClassMgr* ObjManagers::FindManager(TDROMId const& id) {
    if (!id.HasRIDo())
        return nullptr;
    return First([&id](OMClassMgr* m) { return m->IdBelongsTo(id); });
}

OMClassMgr* ObjManagers::FindManagerByKind(short kind) {
    return First([kind](OMClassMgr* m) { return m->EqualsKind(kind); });
}

OMClassMgr* ObjManagers::FindManagerByName(ConstPStr name) {
    if (!name)
        return nullptr;
    return First([name](OMClassMgr* m) {
        char const* const mine = m->Name();
        // Compares a C string with a Pascal string; equal lengths are checked first, so memcmp
        // stays within both.
        return mine && std::strlen(mine) == name[0] && std::memcmp(mine, name + 1, name[0]) == 0;
    });
}

std::vector<OMClassMgr*> ObjManagers::GetManagers() {
    List const* const current = m_current.load(std::memory_order_acquire);
    return current ? std::vector<OMClassMgr*>(current->begin(), current->end()) : std::vector<OMClassMgr*>();
}

namespace {

template <class Mgr>
OMClassMgr* Make() {
    return new (std::nothrow) Mgr;
}

// The fixed managers in the order lookups ask them.
constexpr OMClassMgr* (*kFixedManagers[])() = {
    Make<OMZBObjClassMgr>, Make<OMVisaClassMgr>,     Make<OMPictraClassMgr>,    Make<OMEventRegClassMgr>,
    Make<OMIVIClassMgr>,   Make<OMSharewireClassMgr>, Make<OMUserEventClassMgr>,
};

}  // namespace

MgErr OMInitObjManagers() {
    g_ObjectMgrs = new (std::nothrow) ObjManagers;
    if (!g_ObjectMgrs)
        return mFullErr;
    bool first = true;
    for (auto make : kFixedManagers) {
        OMClassMgr* const mgr = make();
        MgErr const err = mgr ? g_ObjectMgrs->AddManager(mgr) : mFullErr;
        // On a failure the collection stays in place with the managers added so far, until
        // OMDisposeObjManagers deletes it.
        if (err && !(first && err == mgArgErr))
            return err;
        first = false;
    }
    return mgNoErr;
}

void OMDisposeObjManagers() {
    delete g_ObjectMgrs;
    g_ObjectMgrs = nullptr;
    OMForgetEventRegClass();
}
