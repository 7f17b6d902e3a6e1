// The event oracle: every event queue and the table of registrations that
// says which queues want which events. Producers hand it fired events; it
// appends each to the queue of every matching registration, wakes the
// queues' observers and runs the callbacks of registrations that name one.
//
// Locks, always in this order: the registration lock, the queues lock, one
// queue's lock; a queue's callback lock on its own or after the
// registration lock. Queues are held by pointer and never removed before
// Uninit; a queue is found by its index without a lock and stays at its
// address while the table grows. The queues lock guards the table's
// growth and a queue's reuse.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "execsupp/events/EventQueue.h"
#include "execsupp/events/EventQueueTable.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "objmgr/core/AbstractEvent.h"
#include "typedesc/core/descriptor/TDHandles.h"

struct QElement;
struct VIENTRYPOINT;

// Object-manager sources whose events name their object (user-defined
// identity kinds).
bool IsUserDefinedEventSource(uint32_t source);

// A queue's registration for one key.
struct QueueRegRef {
    int32_t queue = 0;
    uint32_t ref = 0;
    int32_t option = 0;
    TDR paramType;
    void* paramData = nullptr;
    VIENTRYPOINT* callback = nullptr;  // the callback VI's entry point, null for none
};

struct EventRegEntry {
    uint32_t source = 0, type = 0, flags = 0;
    std::vector<QueueRegRef> regs;  // in order of registration, never empty
};

struct EventRegTable {
    UHandle heap = nullptr;
    void* object = nullptr;
    std::vector<EventRegEntry> entries;  // in order of creation
};

class EventOracle {
public:
    EventOracle() = default;
    EventOracle(EventOracle const&) = delete;
    EventOracle& operator=(EventOracle const&) = delete;

    // 2 when its locks cannot be made.
    MgErr Init();
    void Uninit();

    // Queues; index 0 is no queue.
    MgErr CreateQueueObject(int32_t* queue, Occurrence occurrence, int32_t owner);
    // 1 for a bad index or an occurrence that observes the queue already.
    MgErr ObserveQueue(int32_t queue, Occurrence occurrence);
    MgErr UnobserveQueue(int32_t queue, Occurrence occurrence);
    // The front event's type and details, as QueueObject::Peek; a bad index
    // peeks as an empty queue.
    uint32_t PeekFrontEvent(int32_t queue, uint32_t* source, uint32_t* flags, uint32_t* time, uint32_t* ref);
    // Null for an empty queue or a bad index.
    EventD* GetFrontEventData(int32_t queue);
    // The handlers left; -1 for a bad index.
    int32_t DecrementHandlers(int32_t queue);
    // DecrementHandlers, then the waiting element (if *waiting holds one)
    // goes back onto its run queue.
    MgErr DoneProcessing(int32_t queue, QElement** waiting);
    MgErr FlushQueue(int32_t queue, uint32_t source);
    // Removes the pending events of the object-manager object from every
    // queue.
    MgErr FlushPendingObjectEvents(uint32_t kind, uint32_t object);
    // A queue with active handlers is freed by the last of them.
    MgErr DestroyQueueObject(int32_t queue, int32_t force);
    // The state of the queue, -1 for a bad index.
    int32_t QueueState(int32_t queue);
    // The events queued, 0 for a bad index.
    int32_t QueueLength(int32_t queue);

    // Registrations in the global table. A panel heap or a reserved word
    // answers 53; a bad queue index 1.
    MgErr RegisterEvent(int32_t queue, uint32_t source, uint32_t type, uint32_t flags, int32_t option, UHandle heap,
                        int32_t reserved, uint32_t ref, uint32_t callbackVI, TDR const& paramType, void* paramData);
    MgErr UnregisterEvent(int32_t queue, uint32_t source, uint32_t type, uint32_t flags, UHandle heap,
                          int32_t reserved, uint32_t ref);
    // Somebody registered for the key; with ref, for that reference, whose
    // registration's value goes back into *ref.
    bool IsEventRegistered(int32_t table, uint32_t source, uint32_t type, uint32_t flags, uint32_t* ref);
    // 1 when some queue without a callback took the event. Callbacks run
    // on the calling thread after the direct deliveries, no oracle lock
    // held.
    int32_t DispatchEvent(EventPtr const& event, int32_t table);

    // Dynamic registration holds the registration lock across its nested
    // calls; the lock is the owner's to take again, so the registering
    // thread's own calls go on while others wait.
    void BeginRegistration();
    void EndRegistration();

private:
    // The queue of the index; null for a bad index.
    QueueObject* Queue(int32_t index) const;
    MgErr QueueRefEvent(QueueObject* queue, EventPtr const& event, QueueRegRef const& reg, bool withCallback);
    MgErr AddRegistration(EventRegTable& table, QueueRegRef reg, uint32_t source, uint32_t type, uint32_t flags,
                          uint32_t callbackVI);
    void RemoveRegistration(EventRegTable& table, int32_t queue, uint32_t ref, uint32_t source, uint32_t type,
                            uint32_t flags);
    EventRegEntry* FindEntry(EventRegTable& table, uint32_t source, uint32_t type, uint32_t flags);

    ThMutex m_queuesLock = nullptr;
    ThMutex m_regLock = nullptr;
    QueueTable m_queues;
    std::vector<EventRegTable> m_tables;
};

extern EventOracle gEventOracle;
