// A weak pointer to a link object: it never keeps the object alive, and the
// object's destructor sets it to null. Watchers may join and leave from any
// thread (records posted to execution threads hold them); each object's
// chain of watchers is changed only under a lock that the chains of a few
// objects share, so that two neighbours leaving at once both leave, and the
// destructor never writes into a watcher that has gone.
#pragma once

#include <atomic>

class LinkObj;

class LinkObjWatcher {
public:
    // Watches the object (none for null).
    explicit LinkObjWatcher(LinkObj* obj = nullptr);
    // Watches what the other watches.
    LinkObjWatcher(LinkObjWatcher const& other);
    // Leaves the old object's chain, then watches what the other watches.
    LinkObjWatcher& operator=(LinkObjWatcher const& other);
    ~LinkObjWatcher();

    // The watched object; null once it is destroyed.
    LinkObj* Get() const { return m_obj.load(std::memory_order_acquire); }

    // The object's destructor: every watcher of its chain becomes empty.
    static void DetachAll(LinkObj* obj);

private:
    void Join(LinkObj* obj);
    // Joins whatever the other watches at this moment.
    void JoinWatchedBy(LinkObjWatcher const& other);
    void Leave();
    // The front of the object's chain; the chain's lock is held.
    void PushOnto(LinkObj* obj);

    std::atomic<LinkObj*> m_obj{nullptr};
    LinkObjWatcher* m_next = nullptr;  // guarded by the chain's lock
};
