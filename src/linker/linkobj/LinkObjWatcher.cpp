#include "linker/linkobj/LinkObjWatcher.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "linker/linkobj/LinkObj.h"

namespace {

// The locks of the watcher chains; an object's chain takes the one of its
// address. They exist before and after every link object.
constexpr std::size_t kStripes = 31;
std::mutex s_stripes[kStripes];

std::mutex& ChainLock(LinkObj const* obj) {
    return s_stripes[(reinterpret_cast<uintptr_t>(obj) / alignof(std::max_align_t)) % kStripes];
}

}  // namespace

LinkObjWatcher::LinkObjWatcher(LinkObj* obj) {
    Join(obj);
}

LinkObjWatcher::LinkObjWatcher(LinkObjWatcher const& other) {
    JoinWatchedBy(other);
}

LinkObjWatcher& LinkObjWatcher::operator=(LinkObjWatcher const& other) {
    if (this != &other) {
        Leave();
        JoinWatchedBy(other);
    }
    return *this;
}

LinkObjWatcher::~LinkObjWatcher() {
    Leave();
}

void LinkObjWatcher::Join(LinkObj* obj) {
    if (!obj)
        return;
    std::lock_guard<std::mutex> lock(ChainLock(obj));
    PushOnto(obj);
}

void LinkObjWatcher::PushOnto(LinkObj* obj) {
    m_next = obj->m_watchers;
    obj->m_watchers = this;
    m_obj.store(obj, std::memory_order_release);
}

void LinkObjWatcher::JoinWatchedBy(LinkObjWatcher const& other) {
    LinkObj* const obj = other.Get();
    if (!obj)
        return;
    std::lock_guard<std::mutex> lock(ChainLock(obj));
    // The object may have gone meanwhile: its destructor empties the other
    // watcher under this lock.
    if (other.Get() == obj)
        PushOnto(obj);
}

void LinkObjWatcher::Leave() {
    LinkObj* const obj = Get();
    if (!obj)
        return;
    std::lock_guard<std::mutex> lock(ChainLock(obj));
    if (Get() != obj)
        return;  // emptied by the object's destructor meanwhile
    for (LinkObjWatcher** link = &obj->m_watchers; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    m_next = nullptr;
    m_obj.store(nullptr, std::memory_order_release);
}

void LinkObjWatcher::DetachAll(LinkObj* obj) {
    std::lock_guard<std::mutex> lock(ChainLock(obj));
    LinkObjWatcher* watcher = obj->m_watchers;
    obj->m_watchers = nullptr;
    while (watcher) {
        LinkObjWatcher* const next = watcher->m_next;
        // The empty object last: a watcher that sees it is its owner's
        // alone again and may join another chain at once.
        watcher->m_next = nullptr;
        watcher->m_obj.store(nullptr, std::memory_order_release);
        watcher = next;
    }
}
