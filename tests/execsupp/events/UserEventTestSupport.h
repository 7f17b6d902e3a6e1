// What the user-event tests share: two VIs of two application contexts,
// the event oracle and the refnum jars around each test, and queues
// registered for user events.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "exec/sched/ExecVIServices.h"
#include "exec/support/CleanupTestSupport.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/UserEvents.h"
#include "support/LStrTestSupport.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace user_events_test {

// Entries of both VIs' maps.
constexpr int32_t kIntEntry = 1;
constexpr int32_t kStringEntry = 2;

inline int gContextA, gContextB;
inline ZBContext* const kContextA = reinterpret_cast<ZBContext*>(&gContextA);
inline ZBContext* const kContextB = reinterpret_cast<ZBContext*>(&gContextB);

class UserEventsTest : public CleanupTableTest {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        ASSERT_EQ(gEventOracle.Init(), mgNoErr);
        ASSERT_EQ(InitEventRefnumJars(), mgNoErr);
        m_saved = GetExecVIServices();
        s_viA = m_a.VI();
        GetExecVIServices().viContext = ContextOf;
        m_a.RunTopLevel();
        m_b.RunTopLevel();
    }
    void TearDown() override {
        RunCleanupProcsForDS(m_a.DS());
        RunCleanupProcsForDS(m_b.DS());
        DisposeEventRefnumJars();
        gEventOracle.Uninit();
        GetExecVIServices() = m_saved;
        CleanupTableTest::TearDown();
    }
    // VI A's data space belongs to context A, every other one to B.
    static ZBContext* ContextOf(VirtualInstrument const* vi) { return vi == s_viA ? kContextA : kContextB; }

    // A user event of the entry's type, made by the VI.
    static MagicCookie_t Create(CleanupDS& vi, int32_t entry = kStringEntry) {
        RunningElement const running(vi.Top());
        return UserEventCreate(vi.Map(), entry);
    }
    static MgErr Post(CleanupDS& vi, MagicCookie_t refnum, std::string const& text) {
        LStrHolder const held = HeldLStr(text);
        LStrHandle h = held.get();
        RunningElement const running(vi.Top());
        return UserEventPost(refnum, vi.Map(), kStringEntry, &h);
    }
    static MgErr Destroy(CleanupDS& vi, MagicCookie_t refnum) {
        RunningElement const running(vi.Top());
        return UserEventDestroy(refnum);
    }
    // A queue registered for the user event's events.
    static int32_t QueueFor(MagicCookie_t refnum) {
        int32_t queue = 0;
        EXPECT_EQ(gEventOracle.CreateQueueObject(&queue, 0, 0), mgNoErr);
        EXPECT_EQ(Register(queue, refnum), mgNoErr);
        return queue;
    }
    static MgErr Register(int32_t queue, MagicCookie_t refnum) {
        return gEventOracle.RegisterEvent(queue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, refnum, 0, TDR(),
                                          nullptr);
    }
    static MgErr Unregister(int32_t queue, MagicCookie_t refnum) {
        return gEventOracle.UnregisterEvent(queue, kUserEventSource, kUserEventType, 0, nullptr, 0, refnum);
    }
    // The front event's string, which the queue is then done with.
    static std::string TakeText(int32_t queue) {
        auto const* const record = static_cast<UserEventFiredD const*>(gEventOracle.GetFrontEventData(queue));
        if (!record)
            return "<none>";
        std::string const text = LStrText(*static_cast<LStrHandle const*>(record->m_data));
        gEventOracle.DecrementHandlers(queue);
        return text;
    }

    static inline VirtualInstrument const* s_viA = nullptr;
    ExecVIServices m_saved;
    // Clone elements let several threads run VI A at once.
    CleanupDS m_a{"A", 8, {{TDRInt32(), 0}, {TDRString(), 0}}};
    CleanupDS m_b{"B", 0, {{TDRInt32(), 0}, {TDRString(), 0}}};
};

}  // namespace user_events_test
