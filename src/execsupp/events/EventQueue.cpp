#include "execsupp/events/EventQueue.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "objmgr/generic/GenClassEvent.h"

static const char _rcsid_[] = "";
namespace {
constexpr char kModule[] = "execsupp/events/EventQueue";
}  // namespace

std::unique_ptr<QueueObject> QueueObject::New() {
    std::unique_ptr<QueueObject> queue(new (std::nothrow) QueueObject);
    if (!queue || ThMutexCreate(&queue->m_lock, "EventQueue") || ThMutexCreate(&queue->m_callbackLock, "EventQueueCallback"))
        return nullptr;
    return queue;
}

QueueObject::~QueueObject() {
    ThMutexDestroy(m_callbackLock);
    ThMutexDestroy(m_lock);
}

void QueueObject::Start(int32_t owner) {
    ThMutexLock lock(m_lock);
    m_state = kQueueInUse;
    m_owner = owner;
    m_callbackDepth = 0;
}

bool QueueObject::TryReuse(int32_t owner) {
    ThMutexLock lock(m_lock);
    if (m_state != kQueueFree)
        return false;
    m_state = kQueueInUse;
    m_owner = owner;
    m_callbackDepth = 0;
    return true;
}

int32_t QueueObject::State() const {
    ThMutexLock lock(m_lock);
    return m_state;
}

int32_t QueueObject::Handlers() const {
    ThMutexLock lock(m_lock);
    return m_numHandlers;
}

std::size_t QueueObject::Length() const {
    ThMutexLock lock(m_lock);
    return m_entries.size();
}

void QueueObject::FireObservers(std::size_t times) const {
    for (Occurrence occurrence : m_observers)
        for (std::size_t i = 0; i < times; ++i)
            Occur(occurrence);
}

MgErr QueueObject::Observe(Occurrence occurrence) {
    ThMutexLock lock(m_lock);
    if (std::find(m_observers.begin(), m_observers.end(), occurrence) != m_observers.end())
        return 1;
    try {
        m_observers.push_back(occurrence);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        Occur(occurrence);
    return mgNoErr;
}

void QueueObject::Unobserve(Occurrence occurrence) {
    ThMutexLock lock(m_lock);
    auto const it = std::find(m_observers.begin(), m_observers.end(), occurrence);
    if (it != m_observers.end())
        m_observers.erase(it);
}

void QueueObject::RemoveAllObservers() {
    std::deque<QueuedEvent> gone;
    ThMutexLock lock(m_lock);
    m_observers.clear();
    if (m_numHandlers == 0) {
        gone.swap(m_entries);
        m_state = kQueueFree;
    }
}

MgErr QueueObject::Append(QueuedEvent entry, bool fireObservers) {
    ThMutexLock lock(m_lock);
    // A queue given back takes nothing, so that its next owner starts empty.
    if (m_state != kQueueInUse)
        return mgArgErr;
    if (!m_entries.empty() && m_entries.front().handled)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "QueueRefEvent leak";
    try {
        m_entries.push_back(std::move(entry));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if (fireObservers)
        FireObservers(1);
    return mgNoErr;
}

bool QueueObject::HasObservers() const {
    ThMutexLock lock(m_lock);
    return !m_observers.empty();
}

uint32_t QueueObject::PeekEmpty(uint32_t* source, uint32_t* flags, uint32_t* time, uint32_t* ref) {
    if (source)
        *source = 0;
    if (flags)
        *flags = 1;
    if (time)
        *time = 0;
    if (ref)
        *ref = 0xFFFFFFFFu;
    return 0;
}

uint32_t QueueObject::Peek(uint32_t* source, uint32_t* flags, uint32_t* time, uint32_t* ref) const {
    ThMutexLock lock(m_lock);
    if (m_entries.empty())
        return PeekEmpty(source, flags, time, ref);
    QueuedEvent const& front = m_entries.front();
    EventD const* const record = front.event->DataPtr();
    if (source)
        *source = record->m_eSource;
    if (flags)
        *flags = record->m_flags;
    if (time)
        *time = record->m_time;
    if (ref)
        *ref = front.ref;
    return record->m_eType;
}

EventD* QueueObject::FrontData() {
    ThMutexLock lock(m_lock);
    if (m_entries.empty())
        return nullptr;
    ++m_numHandlers;
    return m_entries.front().event->DataPtr();
}

bool QueueObject::TakeFront(QueuedEvent* out) {
    ThMutexLock lock(m_lock);
    if (m_entries.empty())
        return false;
    *out = std::move(m_entries.front());
    m_entries.pop_front();
    return true;
}

int32_t QueueObject::DecrementHandlers() {
    EventPtr released;
    // Made only for a queue that goes free: an empty deque allocates.
    std::optional<std::deque<QueuedEvent>> gone;
    ThMutexLock lock(m_lock);
    if (m_numHandlers == 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Decrement Handlers called on queue with no handlers";
    if (m_numHandlers == 1 && !m_entries.empty()) {
        released = std::move(m_entries.front().event);
        m_entries.pop_front();
        m_numHandlers = 0;
        if (m_state == kQueueDestroyPending) {
            gone.emplace().swap(m_entries);
            m_observers.clear();
            m_state = kQueueFree;
        }
    } else if (m_numHandlers > 0) {
        --m_numHandlers;
    }
    return m_numHandlers;
}

template <class Match>
void QueueObject::RemoveWhere(Match match, bool everything) {
    std::deque<QueuedEvent> kept, gone;
    ThMutexLock lock(m_lock);
    auto it = m_entries.begin();
    if (m_numHandlers > 0 && it != m_entries.end()) {
        if (match(*it))
            it->handled = 1;
        kept.push_back(std::move(*it));
        ++it;
        if (everything)
            m_state = kQueueDestroyPending;
    }
    for (; it != m_entries.end(); ++it)
        (match(*it) ? gone : kept).push_back(std::move(*it));
    // The removed events go when the lock is given back.
    m_entries.swap(kept);
}

void QueueObject::Flush(uint32_t source) {
    RemoveWhere([source](QueuedEvent const& e) { return source == 0 || e.event->GetEventSource() == source; },
                source == 0);
}

void QueueObject::FlushObject(uint32_t kind, uint32_t object) {
    RemoveWhere(
        [kind, object](QueuedEvent const& e) {
            if (e.event->GetEventSource() != kind)
                return false;
            auto const* fired = dynamic_cast<GenClassEventFiredEvent const*>(e.event.Get());
            return fired && fired->Record().m_object == object;
        },
        false);
}
