// The ordered collection of class managers: lookups ask them in the order
// they were added, so the first that claims an id wins. The collection is
// guarded by a reader/writer lock; a manager's Init runs outside it.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

class OMClassMgr;
class TDROMId;

class ObjManagers {
public:
    ObjManagers() = default;
    // Deletes every manager in the order they were added.
    virtual ~ObjManagers();
    ObjManagers(ObjManagers const&) = delete;
    ObjManagers& operator=(ObjManagers const&) = delete;

    // Appends the manager, which the collection then owns, and gives its
    // Init; 1 for a null manager or when it cannot be appended (it is not
    // the collection's then).
    MgErr AddManager(OMClassMgr* mgr);
    // Null for an id without object id or one no manager claims.
    OMClassMgr* FindManager(TDROMId const& id);
    OMClassMgr* FindManagerByKind(short kind);
    // Byte for byte against the managers' names.
    OMClassMgr* FindManagerByName(ConstPStr name);
    std::vector<OMClassMgr*> GetManagers();

private:
    template <class Pred>
    OMClassMgr* First(Pred pred);

    std::vector<OMClassMgr*> m_managers;
    std::shared_mutex m_lock;
};

// The one collection, between start-up and shutdown; null otherwise.
extern ObjManagers* g_ObjectMgrs;

// Makes the collection and the seven fixed managers; the first manager's
// result of 1 counts as success. 2 without memory.
MgErr OMInitObjManagers();
// Deletes the collection with every manager and class.
void OMDisposeObjManagers();
