// The event oracle as the notifier's send sees it: whether anybody
// registered for a source kind and event code, and the dispatch of a user
// event to every observer. The oracle itself belongs to the event
// primitives above this layer, which install its two entries.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/core/descriptor/TDHandles.h"

inline constexpr int32_t kNotifierEventSource = 17;
inline constexpr int32_t kNotifierEventCode = 1000;

struct UserEventFiredD {
    uint32_t time = 0;  // MilliSecs
    int32_t sourceKind = 0;
    int32_t eventCode = 0;
    int32_t reserved = 0;
    MagicCookie_t refnum = 0;
    TDR type;
    void* data = nullptr;  // a copy of the datum, owned by the record
};

// Fills the record; the data copy passes to it.
void InitUserEventFiredD(UserEventFiredD* record, uint32_t time, int32_t sourceKind, int32_t eventCode,
                         int32_t reserved, MagicCookie_t refnum, TDR const& type, void* data);

// Frees the record's data copy.
void DisposeEventData(UserEventFiredD& record);

// An event holder, reference-counted: the last release frees the data.
template <class D>
class Event {
public:
    explicit Event(D d) : m_data(static_cast<D&&>(d)) {}
    D const& Data() const { return m_data; }
    void Retain() { m_refs.fetch_add(1); }
    void Release() {
        if (m_refs.fetch_sub(1) == 1)
            delete this;
    }

private:
    ~Event() { DisposeEventData(m_data); }
    D m_data;
    std::atomic<int32_t> m_refs{1};
};
using UserEventFiredEvent = Event<UserEventFiredD>;

// The event primitives install both at start-up; until then nobody has
// registered for any event.
using EventOracleHasRegistrationProc = int32_t (*)(int32_t list, int32_t sourceKind, int32_t eventCode,
                                                   int32_t reserved, void* filter);
// Observers that keep the event retain it.
using EventOracleDispatchProc = void (*)(UserEventFiredEvent* event, int32_t reserved, int32_t which);
extern HookSlot<EventOracleHasRegistrationProc> gEventOracleHasRegistration;
extern HookSlot<EventOracleDispatchProc> gEventOracleDispatch;

// Non-zero when somebody registered for the source kind and event code.
int32_t EventOracleHasRegistration(int32_t list, int32_t sourceKind, int32_t eventCode, int32_t reserved,
                                   void* filter);
// Delivers the event to every observer; the caller then drops its reference.
void EventOracleDispatch(UserEventFiredEvent* event, int32_t reserved, int32_t which);
