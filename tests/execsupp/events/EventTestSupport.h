// What the tests of the event primitives share: the memory zone, threads
// and occurrences, and a fired user event that counts the live ones.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "exec/sync/EventOracle.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "support/ProcessZone.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace events_test {

class EventsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
    }
};

inline std::atomic<int32_t> gLiveEvents{0};

class CountedEvent final : public Event<UserEventFiredD> {
public:
    explicit CountedEvent(UserEventFiredD const& r) : Event<UserEventFiredD>(r) { gLiveEvents.fetch_add(1); }
    ~CountedEvent() override {
        DisposeEventDataCopy(m_rec.m_typeRec->type, m_rec.m_data);
        gLiveEvents.fetch_sub(1);
    }
};

inline void* IntCopy(int32_t value) {
    void* const p = DSNewPClr(sizeof value);
    if (p)
        std::memcpy(p, &value, sizeof value);
    return p;
}

inline int32_t IntOf(EventD const* record) {
    int32_t value = 0;
    std::memcpy(&value, static_cast<UserEventFiredD const*>(record)->m_data, sizeof value);
    return value;
}

// A counted user event of the source, type and reference holding value.
inline EventPtr NewCountedEvent(uint32_t source, uint32_t type, uint32_t ref, int32_t value, uint32_t dispatch = 0,
                                uint32_t flags = 0) {
    UserEventTypeRec* const rec = NewUserEventTypeRec(TDRInt32());
    UserEventFiredD record(1, source, type, static_cast<int32_t>(flags), ref, rec, IntCopy(value));
    record.m_dispatch = dispatch;
    ReleaseUserEventTypeRec(rec);
    return EventPtr(new CountedEvent(record));
}

}  // namespace events_test
