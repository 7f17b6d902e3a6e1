// The ordered collection of class managers: lookups ask them in the order
// they were added, so the first that claims an id wins. Adding takes a lock
// and publishes a new copy of the list; lookups read the copy published
// last without a lock. Earlier copies are kept until the collection goes,
// as a lookup may still walk one. A manager's Init runs outside the lock.
// The lists live in the memory zone, so the collection stops growing when
// the zone is full.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "manager/memory/MemoryManager.h"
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

    // Takes the manager: appends it and gives its Init; 1 for a null
    // manager, and 1 when it cannot be appended (it is deleted then, its
    // Init not called).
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

    // Blocks of the memory zone; std::bad_alloc when it has none.
    template <class T>
    struct ZoneAllocator {
        using value_type = T;
        ZoneAllocator() = default;
        template <class U>
        ZoneAllocator(ZoneAllocator<U> const&) noexcept {}
        T* allocate(std::size_t n) {
            if (n > UINT32_MAX / sizeof(T))
                throw std::bad_array_new_length();
            if (UPtr const p = DSNewPtr(static_cast<uint32_t>(n * sizeof(T))))
                return reinterpret_cast<T*>(p);
            throw std::bad_alloc();
        }
        void deallocate(T* p, std::size_t) noexcept { DSDisposePtr(reinterpret_cast<UPtr>(p)); }
        template <class U>
        bool operator==(ZoneAllocator<U> const&) const noexcept {
            return true;
        }
    };

    using List = std::vector<OMClassMgr*, ZoneAllocator<OMClassMgr*>>;

    // Every list published, the current one last.
    std::vector<std::unique_ptr<List>, ZoneAllocator<std::unique_ptr<List>>> m_lists;
    std::atomic<List const*> m_current{nullptr};
    std::mutex m_lock;
};

// The one collection, between start-up and shutdown; null otherwise.
extern ObjManagers* g_ObjectMgrs;

// Makes the collection and the seven fixed managers; the first manager's
// result of 1 counts as success. 2 without memory.
MgErr OMInitObjManagers();
// Deletes the collection with every manager and class; a later start makes
// the event-registration class again.
void OMDisposeObjManagers();
