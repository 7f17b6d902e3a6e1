// One event queue of the oracle: the events pending for an event structure,
// oldest first, the occurrences that observe it, and the count of handlers
// working on its front event, which stays in place until the last of them
// is done. Every operation takes the queue's own lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/OccurrenceManager.h"
#include "objmgr/core/AbstractEvent.h"

// Queue states.
enum : int32_t {
    kQueueInUse = 0,
    kQueueFree = 1,           // may be handed out again
    kQueueDestroyPending = 2  // freed by its last handler
};

struct QueuedEvent {
    uint32_t ref = 0;  // the reference the queue was registered under
    EventPtr event;
    int32_t option = 0;
    int32_t handled = 0;  // a flush spared it while it was handled
};

class QueueObject {
public:
    // Null when its locks cannot be made.
    static std::unique_ptr<QueueObject> New();
    ~QueueObject();
    QueueObject(QueueObject const&) = delete;
    QueueObject& operator=(QueueObject const&) = delete;

    // Takes the queue into use (a new one, or a free one found by
    // TryReuse) for the owner's word.
    void Start(int32_t owner);
    // True when the queue was free and is now in use.
    bool TryReuse(int32_t owner);
    int32_t State() const;
    int32_t Handlers() const;
    std::size_t Length() const;
    bool HasObservers() const;

    // 1 when the occurrence observes it already; else 0, after firing the
    // occurrence once for every queued event.
    MgErr Observe(Occurrence occurrence);
    void Unobserve(Occurrence occurrence);
    void RemoveAllObservers();

    // Appends the event (reporting a front event that a flush spared and
    // nobody took since); fires the observers unless a callback takes it.
    // mFullErr without memory, mgArgErr for a queue not in use.
    MgErr Append(QueuedEvent entry, bool fireObservers);
    // The front event's type, with its source, flags, time and registered
    // reference into the outputs given; 0, 0, 1, 0 and -1 when empty.
    uint32_t Peek(uint32_t* source, uint32_t* flags, uint32_t* time, uint32_t* ref) const;
    static uint32_t PeekEmpty(uint32_t* source, uint32_t* flags, uint32_t* time, uint32_t* ref);
    // The front event's record, one more handler working on it; null when
    // empty.
    EventD* FrontData();
    // Removes the front entry into *out; false when empty.
    bool TakeFront(QueuedEvent* out);
    // One handler less; the last one removes the front event. The count
    // left.
    int32_t DecrementHandlers();
    // Removes the events of the source (all of them for 0), sparing the
    // front one while it is handled.
    void Flush(uint32_t source);
    // Removes the object-manager events of the object (its kind and
    // session), sparing the handled front one.
    void FlushObject(uint32_t kind, uint32_t object);

    // Guards the callback depth: the callback calls in progress.
    ThMutex CallbackLock() const { return m_callbackLock; }
    int32_t& CallbackDepth() { return m_callbackDepth; }

private:
    QueueObject() = default;
    template <class Match>
    void RemoveWhere(Match match, bool everything);
    void FireObservers(std::size_t times) const;

    ThMutex m_lock = nullptr;
    ThMutex m_callbackLock = nullptr;
    int32_t m_numHandlers = 0;
    std::deque<QueuedEvent> m_entries;
    std::vector<Occurrence> m_observers;
    int32_t m_state = kQueueInUse;
    int32_t m_owner = 0;
    int32_t m_callbackDepth = 0;
};
