// Notifier operations on real execution systems: a send reaching every
// parked waiter and staying stored, ignore-previous, waits on several
// notifiers and their withdrawal, cancel, status and the send's user event.
#include <gtest/gtest.h>

#include <mutex>

#include "exec/sync/EventOracle.h"
#include "exec/sync/SyncTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace sync_test;

// An oracle registered for the notifiers' events that keeps what it gets.
struct Seen {
    // Source, type, refnum and value of one event. The defaulted comparison lets a whole vector of
    // them be checked at once.
    int32_t kind, code;
    MagicCookie_t refnum;
    int32_t value;
    bool operator==(Seen const&) const = default;
};
// Guards gSeen, which is read, written and cleared only under this lock, since an event is kept on
// whichever thread dispatches it.
std::mutex gSeenMutex;
std::vector<Seen> gSeen;

// Claims a registration for the notifiers' source and code alone, so events of any other kind are
// not asked for.
int32_t RegisteredForNotifiers(int32_t, uint32_t kind, uint32_t code, uint32_t, uint32_t*) {
    return kind == kNotifierEventSource && code == kNotifierEventCode;
}

// The tests send 32-bit integers, so the first four bytes of the event's data are the value. They
// are copied out here because the record belongs to the event.
int32_t KeepEvent(EventPtr const& event, int32_t) {
    UserEventFiredD const& r = static_cast<UserEventFiredEvent*>(event.Get())->Record();
    int32_t value = 0;
    std::memcpy(&value, r.m_data, sizeof value);
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gSeen.push_back({static_cast<int32_t>(r.m_eSource), static_cast<int32_t>(r.m_eType), r.m_ref, value});
    return 1;
}

std::vector<Seen> SeenEvents() {
    std::lock_guard<std::mutex> lock(gSeenMutex);
    return gSeen;
}

class NotifierOpsTest : public SyncTest {
protected:
    // The hooks are cleared first, so that nothing the base class does while shutting down can
    // still reach this oracle.
    void TearDown() override {
        gEventOracleHasRegistration.store(nullptr);
        gEventOracleDispatch.store(nullptr);
        SyncTest::TearDown();
    }
    // Empties the list before the hooks go in, so that events of an earlier test are not counted.
    void InstallOracle() {
        {
            std::lock_guard<std::mutex> lock(gSeenMutex);
            gSeen.clear();
        }
        gEventOracleHasRegistration.store(RegisteredForNotifiers);
        gEventOracleDispatch.store(KeepEvent);
    }
    // The step runs later, at each Run, so it captures its arguments by value. w.sequence carries
    // the last stamp seen from one run to the next, which decides whether a stored notification is
    // delivered again.
    Waiter& WaitsOn(std::string const& name, int32_t system, MagicCookie_t n, int32_t ignore = 0,
                    int32_t timeout = -1) {
        return NewWaiter(name, system, NotifierTimeout, [n, ignore, timeout](Waiter& w) {
            return NotifierWait(nullptr, n, &w.datum, timeout, &w.record, w.Element(), 1, ignore, &w.sequence);
        });
    }
    // The step keeps a pointer to the list in m_lists and reads it on every run. out and
    // delivering are kept as pointers too and must outlive the waiter's runs.
    Waiter& WaitsOnMany(std::string const& name, int32_t system, std::vector<MagicCookie_t> const& refnums,
                        DSHandle* out = nullptr, UHandle* delivering = nullptr) {
        m_lists.push_back(refnums);
        std::vector<MagicCookie_t> const* list = &m_lists.back();
        return NewWaiter(name, system, NotifierTimeout, [this, list, out, delivering](Waiter& w) {
            return NotifierWaitMany(nullptr, list->data(), static_cast<int32_t>(list->size()), w.Element(), -1,
                                    m_map.get(), kInt, out, &w.record, 0, &w.sequence, nullptr, delivering);
        });
    }
    // A std::list, because its elements stay where they are when another is added; a vector could
    // move them away from the pointers held by the steps.
    std::list<std::vector<MagicCookie_t>> m_lists;
};

TEST_F(NotifierOpsTest, ASendReachesEveryParkedWaiterAndStaysStored) {
    MagicCookie_t const n = NewNotifier();
    std::vector<Waiter*> waiters;
    for (int32_t i = 0; i < 4; ++i) {
        // The waiters sit on systems 3 to 6, so one send has to wake elements of four execution
        // systems.
        waiters.push_back(&WaitsOn("w" + std::to_string(i), 3 + i, n));
        ASSERT_EQ(Run(*waiters.back()), 0);
    }
    EXPECT_EQ(Readers(g_NMF, n), 4);
    ASSERT_EQ(Send(n, 17), mgNoErr);
    for (Waiter* w : waiters) {
        ASSERT_TRUE(WaitFor([&] { return w->resumed.load() == 1; }));
        EXPECT_EQ(w->datum, 17);
        EXPECT_EQ(w->record.wakeStatus, 0);
        EXPECT_NE(w->record.sequence, 0u);
    }
    // Later waiters that have not seen it get it at once.
    Waiter& late = WaitsOn("late", 3, n);
    // kMechNoWait means delivered without parking, while 0 from Run means that the element sleeps.
    // The stamp equals that of the earlier waiters, as it is the same send.
    ASSERT_EQ(Run(late), kMechNoWait);
    EXPECT_EQ(late.datum, 17);
    EXPECT_EQ(late.sequence, waiters[0]->record.sequence);
    // Having seen it, the same waiter parks until the next send.
    ASSERT_EQ(Run(late), 0);
    ASSERT_EQ(Send(n, 18), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return late.resumed.load() == 1; }));
    EXPECT_EQ(late.datum, 18);
}

TEST_F(NotifierOpsTest, IgnorePreviousWaitsForTheNextSend) {
    MagicCookie_t const n = NewNotifier();
    ASSERT_EQ(Send(n, 1), mgNoErr);
    Waiter& w = WaitsOn("w", 3, n, 1);
    // The 1 is already stored, yet the waiter parks, because its ignore flag is set. Only the 2
    // may reach it.
    ASSERT_EQ(Run(w), 0);
    EXPECT_EQ(w.resumed.load(), 0);
    ASSERT_EQ(Send(n, 2), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    EXPECT_EQ(w.datum, 2);
}

TEST_F(NotifierOpsTest, StampsSkipZeroAndCompareAcrossTheWrap) {
    MagicCookie_t const n = NewNotifier();
    *g_NotifierSequenceCounter = 0xFFFFFFFEu;
    // From 0xFFFFFFFE the counter moves to 0xFFFFFFFF for this send. The next step would give 0,
    // which stands for having seen nothing, so the send after it is stamped 1.
    ASSERT_EQ(Send(n, 1), mgNoErr);
    Waiter& w = WaitsOn("w", 3, n);
    // Having seen nothing (0), it gets even a stamp half the range away.
    ASSERT_EQ(Run(w), kMechNoWait);
    EXPECT_EQ(w.sequence, 0xFFFFFFFFu);
    // Seen: it parks, and the next stamp, past the wrap and never 0, is newer.
    ASSERT_EQ(Run(w), 0);
    ASSERT_EQ(Send(n, 2), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    EXPECT_EQ(w.record.sequence, 1u);
    EXPECT_EQ(w.datum, 2);
    // Puts the waiter back to the stamp before the wrap. In 32-bit arithmetic 1 - 0xFFFFFFFF is 2,
    // so 1 counts as newer although it is the smaller number, and the stored 2 is delivered at
    // once.
    w.sequence = 0xFFFFFFFFu;
    ASSERT_EQ(Run(w), kMechNoWait);
    EXPECT_EQ(w.sequence, 1u);
}

TEST_F(NotifierOpsTest, StatusAndCancelShowAndTakeTheNotification) {
    MagicCookie_t const n = NewNotifier();
    int32_t waiting = -1, value = 0;
    ASSERT_EQ(NotifierStatus(nullptr, n, nullptr, &waiting, m_map.get(), kInt, &value), mgNoErr);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(Send(n, 9), mgNoErr);
    // Status only shows the notification: it is still there for the cancel below.
    ASSERT_EQ(NotifierStatus(nullptr, n, nullptr, &waiting, m_map.get(), kInt, &value), mgNoErr);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(waiting, 0);
    // Cleared so that the 9 checked next can only come from the cancel.
    value = 0;
    ASSERT_EQ(NotifierCancel(nullptr, n, m_map.get(), kInt, &value), mgNoErr);
    EXPECT_EQ(value, 9);
    // Nothing is left to cancel, but the call succeeds and overwrites the 9 in value with 0.
    ASSERT_EQ(NotifierCancel(nullptr, n, m_map.get(), kInt, &value), mgNoErr);
    EXPECT_EQ(value, 0);
}

TEST_F(NotifierOpsTest, AWaitOnManyDeliversFromTheSecondAndLeavesTheFirst) {
    MagicCookie_t const a = NewNotifier(), b = NewNotifier();
    ASSERT_EQ(Send(b, 5), mgNoErr);
    DSHandle out = nullptr;
    UHandle delivering = nullptr;
    Waiter& w = WaitsOnMany("w", 3, {a, b}, &out, &delivering);
    // It has seen nothing of a yet: the stamp of the send on b is newer.
    ASSERT_EQ(Run(w), kMechNoWait);
    EXPECT_EQ(Ints(out), (std::vector<int32_t>{5}));
    int32_t words[2] = {};
    std::memcpy(words, *delivering, sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(static_cast<MagicCookie_t>(words[1]), b);
    EXPECT_NE(w.sequence, 0u);
    // The wait was satisfied without parking, so the waiter must not be left on the list of a
    // either.
    EXPECT_EQ(Readers(g_NMF, a), 0);
    // A later send on the first wakes nothing.
    ASSERT_EQ(Send(a, 6), mgNoErr);
    // Something that must not happen can only be watched for a while: the wait has to run out its
    // 50 ms and give false.
    EXPECT_FALSE(WaitFor([&] { return w.resumed.load() != 0; }, std::chrono::milliseconds(50)));
    TDRArray(1, TDRInt32()).DeflateData(&out, 1);
    DSDisposeHandle(delivering);
}

TEST_F(NotifierOpsTest, ARecordWokenByOneUnitIsWithdrawnFromTheOthersBeforeItsNextWait) {
    MagicCookie_t const a = NewNotifier(), b = NewNotifier(), c = NewNotifier();
    Waiter& w = WaitsOnMany("w", 3, {a, b});
    // Neither notifier holds anything, so the one record is listed by both until a send claims it.
    ASSERT_EQ(Run(w), 0);
    EXPECT_EQ(Readers(g_NMF, a), 1);
    EXPECT_EQ(Readers(g_NMF, b), 1);
    ASSERT_EQ(Send(b, 7), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    EXPECT_EQ(w.record.refnum, b);
    // The claimed record is still listed by a until its owner goes on.
    // Its next operation waits on c alone: a send on a must not wake it.
    w.step = [c](Waiter& self) {
        return NotifierWait(nullptr, c, &self.datum, -1, &self.record, self.Element(), 1, 0, &self.sequence);
    };
    ASSERT_EQ(Run(w), 0);
    EXPECT_EQ(Readers(g_NMF, a), 0);
    ASSERT_EQ(Send(a, 8), mgNoErr);
    // resumed stands at 1 from the first wake, so the test looks for any change from 1. The send
    // on c then brings it to 2.
    EXPECT_FALSE(WaitFor([&] { return w.resumed.load() != 1; }, std::chrono::milliseconds(50)));
    ASSERT_EQ(Send(c, 9), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 2; }));
    EXPECT_EQ(w.datum, 9);
    EXPECT_EQ(w.record.refnum, c);
}

TEST_F(NotifierOpsTest, DuplicateRefnumsInAWaitOnManyLockTheUnitOnce) {
    MagicCookie_t const a = NewNotifier();
    Waiter& w = WaitsOnMany("w", 3, {a, a, a});
    ASSERT_EQ(Run(w), 0);
    // The same refnum three times over lists the waiter once, so one send wakes it once.
    EXPECT_EQ(Readers(g_NMF, a), 1);
    ASSERT_EQ(Send(a, 3), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    EXPECT_EQ(w.record.refnum, a);
}

TEST_F(NotifierOpsTest, ReleasingANotifierWakesItsWaitersWithStatusOne) {
    MagicCookie_t const n = NewNotifier();
    Waiter& w = WaitsOn("w", 4, n);
    ASSERT_EQ(Run(w), 0);
    // This was the only refnum, so the notifier goes with it. The parked waiter is woken with
    // status 1 instead of a datum.
    ASSERT_EQ(NotifierRelease1(nullptr, n, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    EXPECT_EQ(w.record.wakeStatus, 1);
    EXPECT_EQ(w.record.releaseStatus, 1);
}

TEST_F(NotifierOpsTest, ASendHandsItsUserEventToTheOracle) {
    InstallOracle();
    MagicCookie_t const n = NewNotifier();
    Waiter& w = WaitsOn("w", 3, n);
    ASSERT_EQ(Run(w), 0);
    ASSERT_EQ(Send(n, 21), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    // The event carries what was sent, although the waiter took the datum.
    EXPECT_EQ(SeenEvents(), (std::vector<Seen>{{17, 1000, n, 21}}));
}

TEST_F(NotifierOpsTest, ALostUserEventIsReportedAndTheSendSucceeds) {
    InstallOracle();
    MagicCookie_t const n = NewNotifier();
    // Injection covers the send alone. The result is kept in err and memory works again before the
    // checks, so the expectations and NotifierStatus are not affected by it.
    MemInjectAllocFailures(1);
    MgErr const err = Send(n, 4);
    MemInjectAllocFailures(0);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_TRUE(SeenEvents().empty());
    EXPECT_TRUE(m_reports.contains("the event is lost"));
    // The notification itself was stored before or despite the failed event, so status still finds
    // the 4.
    int32_t waiting = 0, value = 0;
    ASSERT_EQ(NotifierStatus(nullptr, n, nullptr, &waiting, m_map.get(), kInt, &value), mgNoErr);
    EXPECT_EQ(value, 4);
}

}  // namespace ZB_FILE_LOCAL
