#include "objmgr/core/ObjManagers.h"

#include <cstring>
#include <mutex>
#include <new>

#include "objmgr/core/OMClassMgr.h"
#include "objmgr/core/OMFixedClassMgrs.h"
#include "objmgr/core/OMZBObjClassMgr.h"

ObjManagers* g_ObjectMgrs = nullptr;

ObjManagers::~ObjManagers() {
    for (OMClassMgr* mgr : m_managers)
        delete mgr;
}

MgErr ObjManagers::AddManager(OMClassMgr* mgr) {
    if (!mgr)
        return mgArgErr;
    try {
        std::unique_lock lock(m_lock);
        m_managers.push_back(mgr);
    } catch (...) {
        delete mgr;
        return mgArgErr;
    }
    return mgr->Init();
}

template <class Pred>
OMClassMgr* ObjManagers::First(Pred pred) {
    std::shared_lock lock(m_lock);
    for (OMClassMgr* mgr : m_managers)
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
        return mine && std::strlen(mine) == name[0] && std::memcmp(mine, name + 1, name[0]) == 0;
    });
}

std::vector<OMClassMgr*> ObjManagers::GetManagers() {
    std::shared_lock lock(m_lock);
    return {m_managers.begin(), m_managers.end()};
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
        if (err && !(first && err == mgArgErr))
            return err;
        first = false;
    }
    return mgNoErr;
}

void OMDisposeObjManagers() {
    delete g_ObjectMgrs;
    g_ObjectMgrs = nullptr;
}
