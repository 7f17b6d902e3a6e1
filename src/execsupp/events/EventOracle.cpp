/*
 * Keeps event registrations in tables and the queues they feed in a second table, and carries each
 * dispatched event from one to the other. A registration is found by the exact triple of source,
 * type and flags, then matched by reference; its queue index leads to the QueueObject that takes
 * the event. Plain registrations are served while m_regLock is held, callback registrations are
 * gathered there and called after its release. Where both locks are needed, m_regLock is taken
 * before m_queuesLock. Init has to succeed before queues or registrations can be made, and Uninit
 * empties both tables.
 */
#include "execsupp/events/EventOracle.h"

#include <new>
#include <utility>

#include "context/app/AppRefCore.h"
#include "context/app/HierarchyOpen.h"
#include "exec/entry/VIEntryPoint.h"
#include "exec/sched/RunQueue.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/EventCallbacks.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

EventOracle gEventOracle;

namespace {

constexpr char kModule[] = "execsupp/events/EventOracle";

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kModule, line, _rcsid_, level);
}

// An application-class close event reaches a registration only for an
// application instance that is not the main one, unless its dispatch bit
// lifts that.
bool RestrictedToAppInstances(uint32_t source, uint32_t type, uint32_t flags, uint32_t dispatch) {
    return source == 0 && (flags & kEventFromApplication) &&
           (type == kAppInstanceCloseEvent || type == kAppInstanceCloseFilterEvent) &&
           !(dispatch & kDispatchAnyAppInstance);
}

// A reference that resolves to no application, or to one without a context, counts as no instance,
// just like the main one.
bool IsAppInstance(uint32_t ref) {
    AppRefCore* const app = ResolveZBAppRef(ref);
    ZBContext* const context = app ? app->GetContext() : nullptr;
    return context && context != gMyComputerZBContext;
}

// An equal reference is accepted before the application-instance restriction is looked at, so that
// restriction limits only the broader matches below.
bool Receives(QueueRegRef const& reg, uint32_t source, uint32_t type, uint32_t flags, uint32_t ref, uint32_t dispatch) {
    if (reg.ref == ref)
        return true;
    // An event with reference 0 is meant for every registration of its triple. An event with
    // reference 7 passes by a registration for 5 unless kDispatchAnyRef is set.
    if (ref != 0 && !(dispatch & kDispatchAnyRef))
        return false;
    return !RestrictedToAppInstances(source, type, flags, dispatch) || IsAppInstance(reg.ref);
}

// Does nothing for a registration without a callback, and nulls the pointer so that a second call
// is harmless. The queue's callback lock is taken inside m_regLock; CallEventCallbackVI does not
// keep that lock while the callback runs, so disposal does not wait for a running call.
void DisposeCallback(QueueObject* queue, VIENTRYPOINT** callback) {
    if (!*callback)
        return;
    ThMutexLock lock(queue ? queue->CallbackLock() : nullptr);
    DisposeEntryPointDS(callback);
    *callback = nullptr;
}

// Adds the delivery with a hold on its entry point and its own copy of
// the user parameter.
void HoldCallback(QueueRegRef const& reg, std::vector<QueueRegRef>* callbacks) {
    QueueRegRef held = reg;
    MgErr err = mgNoErr;
    // The registration's own parameter data may go away once m_regLock is released, while this
    // copy lasts until DispatchEvent returns.
    held.paramData = reg.paramData ? NewEventDataCopy(reg.paramType, reg.paramData, &err) : nullptr;
    if (err) {
        Report(__LINE__, kDWarn) << "DispatchEvent: no copy of a callback's parameter";
        return;
    }
    try {
        callbacks->push_back(held);
    } catch (std::bad_alloc const&) {
        DisposeEventDataCopy(held.paramType, held.paramData);
        Report(__LINE__, kDWarn) << "DispatchEvent: no memory for a callback delivery";
        return;
    }
    // Taken only once the element is in the vector, so that each hold has exactly one matching
    // drop in DispatchEvent's Release. The failure paths above leave neither a hold nor a copy
    // behind.
    HoldEntryPoint(held.callback);
}

}  // namespace

bool IsUserDefinedEventSource(uint32_t source) {
    return source == 20 || source == 21 || source == 29 || source == 2000;
}

MgErr EventOracle::Init() {
    // The queue lock doubles as the mark of a finished Init: a repeated call returns at once, and
    // Uninit nulls the lock so that Init can run again.
    if (m_queuesLock)
        return mgNoErr;
    // The placeholder fills slot 0, so real queues start at index 1 and 0 can mean no queue.
    std::unique_ptr<QueueObject> placeholder = QueueObject::New();
    if (!placeholder)
        return mFullErr;
    try {
        m_tables.reserve(10);
        // This is table 0, the one that RegisterEvent and UnregisterEvent work on.
        m_tables.emplace_back();
    } catch (std::bad_alloc const&) {
        Uninit();
        return mFullErr;
    }
    if (m_queues.Append(std::move(placeholder))) {
        Uninit();
        return mFullErr;
    }
    // If only the second lock fails, Uninit must still null the first, or the next Init would take
    // the oracle for ready.
    if (ThMutexCreate(&m_queuesLock, "EventOracleQueues") || ThMutexCreate(&m_regLock, "EventOracleRegistrations")) {
        Uninit();
        return mFullErr;
    }
    return mgNoErr;
}

void EventOracle::Uninit() {
    QueueTable queues;
    std::vector<EventRegTable> tables;
    {
        ThMutexLock lock(m_regLock);
        // Registrations go before the queues because disposing a callback looks up its queue for
        // the callback lock.
        for (EventRegTable& table : m_tables)
            for (EventRegEntry& entry : table.entries)
                for (QueueRegRef& reg : entry.regs)
                    DisposeCallback(Queue(reg.queue), &reg.callback);
        // Swapping into locals leaves the members empty at once and puts off the destructors of
        // tables and queues until return, after both locks are gone.
        tables.swap(m_tables);
    }
    {
        ThMutexLock lock(m_queuesLock);
        queues.Swap(m_queues);
    }
    ThMutexDestroy(m_regLock);
    ThMutexDestroy(m_queuesLock);
    m_regLock = m_queuesLock = nullptr;
}

QueueObject* EventOracle::Queue(int32_t index) const {
    return index > 0 ? m_queues.At(index) : nullptr;
}

MgErr EventOracle::CreateQueueObject(int32_t* queue, Occurrence occurrence, int32_t owner) {
    if (!queue)
        return mgArgErr;
    *queue = 0;
    int32_t index = 0;
    {
        ThMutexLock lock(m_queuesLock);
        std::size_t const count = m_queues.Size();
        if (count == 0)
            return mgArgErr;
        // A slot that accepts the new owner is preferred to growing the table. With slots 1 and 2
        // both refusing, count is 3 and the new queue is appended at index 3.
        for (std::size_t i = 1; i < count && !index; ++i)
            if (m_queues.At(static_cast<int32_t>(i))->TryReuse(owner))
                index = static_cast<int32_t>(i);
        if (!index) {
            std::unique_ptr<QueueObject> made = QueueObject::New();
            if (!made)
                return mFullErr;
            made->Start(owner);
            if (MgErr err = m_queues.Append(std::move(made)))
                return err;
            index = static_cast<int32_t>(count);
        }
    }
    *queue = index;
    // ObserveQueue takes m_queuesLock itself, so it is called after the block above has released
    // it. The index is already stored by then: when observing fails, the caller gets an error and
    // also a started queue.
    return occurrence ? ObserveQueue(index, occurrence) : mgNoErr;
}

MgErr EventOracle::ObserveQueue(int32_t index, Occurrence occurrence) {
    QueueObject* const queue = Queue(index);
    if (!queue) {
        Report(__LINE__, kDWarnInternal) << "Trying to observe invalid queue";
        return mgArgErr;
    }
    ThMutexLock lock(m_queuesLock);
    return queue->Observe(occurrence);
}

MgErr EventOracle::UnobserveQueue(int32_t index, Occurrence occurrence) {
    QueueObject* const queue = Queue(index);
    if (!queue) {
        Report(__LINE__, kDWarnInternal) << "Trying to unobserve invalid queue";
        return mgArgErr;
    }
    ThMutexLock lock(m_queuesLock);
    queue->Unobserve(occurrence);
    return mgNoErr;
}

uint32_t EventOracle::PeekFrontEvent(int32_t index, uint32_t* source, uint32_t* flags, uint32_t* time, uint32_t* ref) {
    // An index without a queue is answered as an empty queue would be, so pollers need no separate
    // check.
    if (QueueObject* const queue = Queue(index))
        return queue->Peek(source, flags, time, ref);
    return QueueObject::PeekEmpty(source, flags, time, ref);
}

EventD* EventOracle::GetFrontEventData(int32_t index) {
    QueueObject* const queue = Queue(index);
    EventD* const data = queue ? queue->FrontData() : nullptr;
    if (!data)
        Report(__LINE__, kDWarnInternal) << "No Event Data To Return";
    return data;
}

int32_t EventOracle::DecrementHandlers(int32_t index) {
    QueueObject* const queue = Queue(index);
    return queue ? queue->DecrementHandlers() : -1;
}

MgErr EventOracle::DoneProcessing(int32_t index, QElement** waiting) {
    {
        ThMutexLock lock(m_queuesLock);
        // A negative count, which is also the answer for an index without a queue, ends the call
        // before the waiting element is touched.
        if (DecrementHandlers(index) < 0)
            return mgArgErr;
    }
    if (waiting && *waiting) {
        // The caller's pointer is cleared before the element is queued, so the same element cannot
        // be queued again through it. This happens outside m_queuesLock, which is thus not held
        // while the run queue is entered.
        QElement* const element = *waiting;
        *waiting = nullptr;
        EnQRunQ(element);
    }
    return mgNoErr;
}

MgErr EventOracle::FlushQueue(int32_t index, uint32_t source) {
    QueueObject* const queue = Queue(index);
    if (!queue)
        return mgArgErr;
    queue->Flush(source);
    return mgNoErr;
}

MgErr EventOracle::FlushPendingObjectEvents(uint32_t kind, uint32_t object) {
    // Other kinds succeed without any queue being searched.
    if (!IsUserDefinedEventSource(kind))
        return mgNoErr;
    ThMutexLock lock(m_queuesLock);
    for (std::size_t i = 1; i < m_queues.Size(); ++i)
        m_queues.At(static_cast<int32_t>(i))->FlushObject(kind, object);
    return mgNoErr;
}

// The QueueObject stays in its slot, where CreateQueueObject may offer it to a new owner; indices
// of other queues therefore never shift. A positive handler count and force only show up in the
// report and do not change the steps taken.
MgErr EventOracle::DestroyQueueObject(int32_t index, int32_t force) {
    Report(__LINE__, kDPrintf) << "EventOracle::DestroyQueueObject " << index;
    ThMutexLock registrations(m_regLock);
    QueueObject* const queue = Queue(index);
    if (!queue)
        return mgArgErr;
    ThMutexLock lock(m_queuesLock);
    if (int32_t const handlers = queue->Handlers(); handlers > 0)
        Report(__LINE__, kDPrintf) << "WARNING: destroying QueueObject with numHandlers==" << handlers
                                   << " (> 0), force=" << force;
    queue->Flush(0);
    queue->RemoveAllObservers();
    return mgNoErr;
}

int32_t EventOracle::QueueState(int32_t index) {
    QueueObject* const queue = Queue(index);
    return queue ? queue->State() : -1;
}

int32_t EventOracle::QueueLength(int32_t index) {
    QueueObject* const queue = Queue(index);
    return queue ? static_cast<int32_t>(queue->Length()) : 0;
}

MgErr EventOracle::RegisterEvent(int32_t index, uint32_t source, uint32_t type, uint32_t flags, int32_t option,
                                 UHandle heap, int32_t reserved, uint32_t ref, uint32_t callbackVI,
                                 TDR const& paramType, void* paramData) {
    if (!Queue(index)) {
        Report(__LINE__, kDWarnInternal) << "Registering an event with an invalid queue";
        return mgArgErr;
    }
    if (heap || reserved)
        return mgNotSupported;
    QueueRegRef reg;
    reg.queue = index;
    reg.ref = ref;
    reg.option = option;
    reg.paramType = paramType;
    // Only the pointer is stored, and dispatch copies from it later, so the caller must keep the
    // data valid until the event is unregistered.
    reg.paramData = paramData;
    ThMutexLock registrations(m_regLock);
    return m_tables.empty() ? mgArgErr : AddRegistration(m_tables[0], std::move(reg), source, type, flags, callbackVI);
}

MgErr EventOracle::UnregisterEvent(int32_t index, uint32_t source, uint32_t type, uint32_t flags, UHandle heap,
                                   int32_t reserved, uint32_t ref) {
    if (!Queue(index)) {
        Report(__LINE__, kDWarnInternal) << "Unregistering an event with an invalid queue";
        return mgArgErr;
    }
    if (heap || reserved)
        return mgNotSupported;
    ThMutexLock registrations(m_regLock);
    if (!m_tables.empty())
        RemoveRegistration(m_tables[0], index, ref, source, type, flags);
    return mgNoErr;
}

// The pointer leads into the table's vector: it holds only while m_regLock is held and no entry is
// added or erased.
EventRegEntry* EventOracle::FindEntry(EventRegTable& table, uint32_t source, uint32_t type, uint32_t flags) {
    for (EventRegEntry& entry : table.entries)
        if (entry.source == source && entry.type == type && entry.flags == flags)
            return &entry;
    return nullptr;
}

MgErr EventOracle::AddRegistration(EventRegTable& table, QueueRegRef reg, uint32_t source, uint32_t type,
                                   uint32_t flags, uint32_t callbackVI) {
    // RegisterEvent already holds this lock, as may a caller of BeginRegistration, so the lock has
    // to be one its owner can take again.
    ThMutexLock registrations(m_regLock);
    if (callbackVI)
        if (MgErr err = NewVIEntryPoint(&reg.callback, callbackVI))
            return err;
    EventRegEntry* const entry = FindEntry(table, source, type, flags);
    try {
        if (!entry) {
            EventRegEntry made{source, type, flags, {}};
            // Copied rather than moved, so that reg still names the entry point when the handler
            // below has to dispose it.
            made.regs.push_back(reg);
            table.entries.push_back(std::move(made));
            return mgNoErr;
        }
        // For source 0 the queue alone decides: queue 3 registered with reference 5 and then 9
        // keeps the first registration, and the second call still succeeds. For source 20 both are
        // kept. A duplicate's new entry point is disposed, and the older option and parameter stay
        // in force.
        for (QueueRegRef const& other : entry->regs)
            if (other.queue == reg.queue && (source == 0 || other.ref == reg.ref)) {
                DisposeCallback(Queue(reg.queue), &reg.callback);
                return mgNoErr;
            }
        entry->regs.push_back(reg);
    } catch (std::bad_alloc const&) {
        DisposeCallback(Queue(reg.queue), &reg.callback);
        return mFullErr;
    }
    return mgNoErr;
}

void EventOracle::RemoveRegistration(EventRegTable& table, int32_t queue, uint32_t ref, uint32_t source,
                                     uint32_t type, uint32_t flags) {
    ThMutexLock registrations(m_regLock);
    EventRegEntry* const entry = FindEntry(table, source, type, flags);
    if (!entry)
        return;
    // Uses the same match as AddRegistration, which admits no duplicates, so stopping at the first
    // hit is enough. For source 0 the reference passed in is ignored.
    for (auto it = entry->regs.begin(); it != entry->regs.end(); ++it)
        if (it->queue == queue && (source == 0 || it->ref == ref)) {
            DisposeCallback(Queue(queue), &it->callback);
            entry->regs.erase(it);
            break;
        }
    // Entries without registrations are dropped, which lets IsEventRegistered take the mere
    // presence of an entry as a yes. The subtraction turns the entry's address into its index.
    if (entry->regs.empty())
        table.entries.erase(table.entries.begin() + (entry - table.entries.data()));
}

bool EventOracle::IsEventRegistered(int32_t table, uint32_t source, uint32_t type, uint32_t flags, uint32_t* ref) {
    ThMutexLock registrations(m_regLock);
    if (table < 0 || static_cast<std::size_t>(table) >= m_tables.size())
        return false;
    EventRegEntry const* const entry = FindEntry(m_tables[static_cast<std::size_t>(table)], source, type, flags);
    if (!entry)
        return false;
    // A null pointer asks about any reference; otherwise one registration must carry exactly this
    // reference, with no widening as in Receives.
    if (!ref)
        return true;
    for (QueueRegRef const& reg : entry->regs)
        if (reg.ref == *ref) {
            *ref = reg.ref;
            return true;
        }
    return false;
}

MgErr EventOracle::QueueRefEvent(QueueObject* queue, EventPtr const& event, QueueRegRef const& reg,
                                 bool withCallback) {
    QueuedEvent entry;
    entry.ref = reg.ref;
    entry.event = event;
    entry.option = reg.option;
    if (MgErr err = queue->Append(std::move(entry), !withCallback))
        return err;
    if (!withCallback)
        return mgNoErr;
    // The call takes the queue's front event, which is an older one if an earlier call stopped at
    // the depth limit and left its event behind.
    MgErr const result = CallEventCallbackVI(queue, reg.callback, reg.paramType, reg.paramData);
    if (queue->HasObservers())
        Report(__LINE__, kDWarn) << "Occurrences present for callback event handler";
    return result;
}

// Returns 1 only if a registration without a callback had the event queued; callback deliveries do
// not count, so 0 does not mean that nobody received it.
int32_t EventOracle::DispatchEvent(EventPtr const& event, int32_t tableIndex) {
    if (!event)
        return 0;
    UHandle const heap = event->GetHeap();
    void* const object = event->GetDDO();
    uint32_t const ref = event->GetRef(), source = event->GetEventSource(), type = event->GetEventType(),
                   flags = event->GetEventFlags(), dispatch = event->DataPtr()->m_dispatch;
    // Each callback delivery holds its entry point and a copy of its user
    // parameter, so that an unregistration meanwhile frees neither.
    std::vector<QueueRegRef> callbacks;
    // Declared after the vector and so destroyed before it, on every return path, once the
    // callbacks have run.
    struct Release {
        std::vector<QueueRegRef>& held;
        ~Release() {
            for (QueueRegRef& reg : held) {
                DisposeEventDataCopy(reg.paramType, reg.paramData);
                DropEntryPointHold(reg.callback);
            }
        }
    } const release{callbacks};
    int32_t result = 0;
    {
        ThMutexLock registrations(m_regLock);
        if (tableIndex < 0 || static_cast<std::size_t>(tableIndex) >= m_tables.size())
            return 0;
        EventRegTable& table = m_tables[static_cast<std::size_t>(tableIndex)];
        if ((source == 0 && heap != table.heap) || object != table.object) {
            Report(__LINE__, kDWarnInternal) << "Sanity Failure: Incorrect event dispatching";
            return 0;
        }
        // No panel on this target has its annex set up.
        EventRegEntry const* const entry = FindEntry(table, source, type, flags);
        if (!entry || heap)
            return 0;
        for (QueueRegRef const& reg : entry->regs) {
            if (!Receives(reg, source, type, flags, ref, dispatch))
                continue;
            if (reg.callback) {
                HoldCallback(reg, &callbacks);
                continue;
            }
            QueueObject* const queue = Queue(reg.queue);
            if (!queue)
                continue;
            if (QueueRefEvent(queue, event, reg, false) == mgNoErr)
                result = 1;
            // A filter event goes to one plain queue at most. With registrations callback A, queue
            // 3, queue 4, A is gathered, queue 3 is tried and the walk ends, even if queue 3
            // refused the event.
            if (IsFilterEvent(type))
                break;
        }
    }
    // Runs without m_regLock because a callback may post or register events, and reserving its
    // clone may wait for another thread. The queue may have been destroyed since the walk, so its
    // state is checked again here.
    for (QueueRegRef const& reg : callbacks)
        if (QueueObject* const queue = Queue(reg.queue); queue && queue->State() == kQueueInUse)
            QueueRefEvent(queue, event, reg, true);
    return result;
}

// Holds m_regLock across several registrations, so that a dispatch on another thread sees all of
// them or none. The same thread must call EndRegistration afterwards, or dispatching stays blocked
// for the others.
void EventOracle::BeginRegistration() {
    ThMutexAcquire(m_regLock);
}

void EventOracle::EndRegistration() {
    ThMutexRelease(m_regLock);
}
