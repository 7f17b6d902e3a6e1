// The fired user event (also the notifier's event) and the event oracle
// as the notifier's send sees it: whether anybody registered for an event,
// and the dispatch of a fired event to the registered queues. The oracle
// itself belongs to the event primitives above this layer, which install
// its two entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "objmgr/core/AbstractEvent.h"
#include "typedesc/core/descriptor/TDHandles.h"

inline constexpr uint32_t kNotifierEventSource = 17;
inline constexpr uint32_t kNotifierEventCode = kUserEventType;

// A user event's data type, shared by the user event and every fired event
// of it: the last release frees it.
struct UserEventTypeRec {
    int32_t count;  // changed with AtomicIncrement and AtomicDecrement
    TDR type;
};
// Count 1; null without memory.
UserEventTypeRec* NewUserEventTypeRec(TDR const& type);
void ReleaseUserEventTypeRec(UserEventTypeRec* rec);

// A cleared block of the type's size holding a deep copy of the datum;
// null with *err (1 for a type without a size, 2 without memory, or the
// copy's error).
void* NewEventDataCopy(TDR const& type, void const* data, MgErr* err);
// Frees a datum of the type and its block.
void DisposeEventDataCopy(TDR const& type, void* data);

// The record counts the type record for as long as it lives; the data copy
// belongs to the event that holds the record.
struct UserEventFiredD : EventD {
    void* m_data = nullptr;
    UserEventTypeRec* m_typeRec = nullptr;

    UserEventFiredD(uint32_t time, uint32_t source, uint32_t type, int32_t flags, MagicCookie_t ref,
                    UserEventTypeRec* typeRec, void* data);
    UserEventFiredD(UserEventFiredD const& other);
    UserEventFiredD& operator=(UserEventFiredD const&) = delete;
    ~UserEventFiredD();
};
static_assert(sizeof(void*) != 4 || sizeof(UserEventFiredD) == 56, "the target's record is 56 bytes");

// Frees the posted data copy with the last holder. A small datum copied in
// by CopyDataIn lives in the event itself.
class UserEventFiredEvent final : public Event<UserEventFiredD> {
public:
    explicit UserEventFiredEvent(UserEventFiredD const& record) : Event<UserEventFiredD>(record) {}
    template <class... Args>
    explicit UserEventFiredEvent(std::in_place_t, Args&&... args)
        : Event<UserEventFiredD>(std::in_place, static_cast<Args&&>(args)...) {}
    ~UserEventFiredEvent() override;

    // A deep copy of data of the record's type, which the record then
    // points at; for a record built without data. On failure the record
    // keeps none.
    MgErr CopyDataIn(void const* data);

private:
    void DropData();

    alignas(std::max_align_t) uint8_t m_inline[16];
};

// A user event of the source fired now for the refnum, holding a deep copy
// of data of the type record's type; the event and its count in one block.
// Empty, with *err set, without memory or when the copy fails.
EventPtr FireUserEvent(uint32_t source, MagicCookie_t ref, UserEventTypeRec* typeRec, void const* data, MgErr* err);

// The event primitives install both at start-up; until then nobody has
// registered for any event. ref, when not null, names the reference the
// registration must match; the matching registration's goes back there.
using EventOracleHasRegistrationProc = int32_t (*)(int32_t table, uint32_t source, uint32_t type, uint32_t flags,
                                                   uint32_t* ref);
// 1 when some queue took the event.
using EventOracleDispatchProc = int32_t (*)(EventPtr const& event, int32_t table);
extern HookSlot<EventOracleHasRegistrationProc> gEventOracleHasRegistration;
extern HookSlot<EventOracleDispatchProc> gEventOracleDispatch;

int32_t EventOracleHasRegistration(int32_t table, uint32_t source, uint32_t type, uint32_t flags, uint32_t* ref);
int32_t EventOracleDispatch(EventPtr const& event, int32_t table);
