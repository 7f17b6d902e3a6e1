// The object references made on a VI's objects: their cookies, kept in
// order by their owner, and the lock that guards them. Execution threads
// insert while the user-interface thread releases.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/ThMutex.h"
#include "manager/text/GenericList.h"

class VIObjRefList {
public:
    VIObjRefList() = default;
    ~VIObjRefList();
    VIObjRefList(VIObjRefList const&) = delete;
    VIObjRefList& operator=(VIObjRefList const&) = delete;

    // Made on first use; null when no mutex can be made (locking a null
    // mutex does nothing).
    ThMutex Lock();
    GenericList<int32_t>& Cookies() { return m_cookies; }

private:
    std::atomic<ThMutexRec*> m_lock{nullptr};
    GenericList<int32_t> m_cookies;
};

// Holds the list's lock for a scope.
class VIObjRefListLock {
public:
    explicit VIObjRefListLock(VIObjRefList& list) : m_lock(list.Lock()) { ThMutexAcquire(m_lock); }
    ~VIObjRefListLock() { ThMutexRelease(m_lock); }
    VIObjRefListLock(VIObjRefListLock const&) = delete;
    VIObjRefListLock& operator=(VIObjRefListLock const&) = delete;

private:
    ThMutex m_lock;
};
