/*
 * Checks the ThEvent functions and PlatformEventVxWorks: signalling, waiting, pumping, and what
 * happens with null events, damaged records and failed waits. An event holds at most one pending
 * signal, which a successful wait or a reset takes away. Tests of blocking use real threads and a
 * short pause to see that a waiter has not moved on. Tests of errors put a FakeEvent into a
 * hand-made ThEventRec, so they can choose its answers and count the calls that reach it, while
 * CapturedReports collects what is reported.
 */
#include "manager/threads/ThEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "support/CapturedReports.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// Gives another thread time to reach its wait, or to leave it wrongly. It cannot prove either: on
// a slow machine a check for "still blocked" gets weaker, but it does not fail for that reason.
void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

class ThEventTest : public ::testing::Test {
protected:
    // The last argument, 0, creates the event without a pending signal.
    void SetUp() override { ASSERT_EQ(mgNoErr, ThEventCreate(&m_event, "test", 0)); ASSERT_NE(nullptr, m_event); }
    void TearDown() override { ThEventDestroy(m_event); }
    ThEvent m_event = nullptr;
};

TEST_F(ThEventTest, SignalWithoutWaiterIsKeptForTheNextWait) {
    EXPECT_EQ(0, ThEventSignal(m_event));
    ThEventWait(m_event);  // returns at once
}

TEST_F(ThEventTest, TwoSignalsBeforeTwoWaitsCountAsOne) {
    ThEventSignal(m_event);
    ThEventSignal(m_event);
    std::atomic<int> waitsDone{0};
    std::thread waiter([&] {
        ThEventWait(m_event);
        ++waitsDone;
        ThEventWait(m_event);
        ++waitsDone;
    });
    ASSERT_TRUE(WaitFor([&] { return waitsDone.load() == 1; }));
    // The first wait has already returned, so the pause leaves time for the second to return too
    // if both signals had been kept.
    Pause();
    EXPECT_EQ(1, waitsDone.load()) << "the second wait did not block";
    ThEventSignal(m_event);
    waiter.join();
    EXPECT_EQ(2, waitsDone.load());
}

TEST_F(ThEventTest, EachSignalReleasesExactlyOneOfTwoWaiters) {
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            ThEventWait(m_event);
            ++woken;
        });
    Pause();
    ThEventSignal(m_event);
    ASSERT_TRUE(WaitFor([&] { return woken.load() == 1; }));
    Pause();
    EXPECT_EQ(1, woken.load());
    ThEventSignal(m_event);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(2, woken.load());
}

TEST_F(ThEventTest, ResetTakesBackAPendingSignal) {
    ThEventSignal(m_event);
    // Reset tells whether it took a signal away: 1 for the one just made, then 0 because nothing
    // is left.
    EXPECT_EQ(1, ThEventReset(m_event));
    EXPECT_EQ(0, ThEventReset(m_event));
    // With the signal gone, the wait pumps until the pump itself signals.
    static std::atomic<int> s_pumps;
    // Static because the pump is a plain function pointer and cannot capture the event. Both are
    // set again before each use.
    static ThEvent s_event;
    s_pumps = 0;
    s_event = m_event;
    // The pump runs before each sleep. The third call signals, the wait that follows takes the
    // signal, and no fourth call is made, so the count is exactly 3.
    ThEventWaitAndPump(
        m_event,
        [](int32_t) {
            if (++s_pumps == 3)
                ThEventSignal(s_event);
        },
        1, 0);
    EXPECT_EQ(3, s_pumps.load());
}

TEST(ThEvent, InitiallySignalledEventLetsOneWaitThrough) {
    ThEvent e = nullptr;
    ASSERT_EQ(mgNoErr, ThEventCreate(&e, "signalled", 1));
    ThEventWait(e);
    // The wait has used up the initial signal, so there is none left to reset.
    EXPECT_EQ(0, ThEventReset(e));
    ThEventDestroy(e);
}

TEST(ThEvent, WaitAndPumpCallsThePumpOnceAndBeforeEverySleep) {
    ThEvent e = nullptr;
    ASSERT_EQ(mgNoErr, ThEventCreate(&e, "pumped", 1));
    static std::atomic<int> s_pumps;
    s_pumps = 0;
    // Adding the argument, not a constant, also checks that the 1 passed last reaches the pump.
    ThEventWaitAndPump(e, [](int32_t arg) { s_pumps += arg; }, 30, 1);
    EXPECT_EQ(1, s_pumps.load()) << "a signalled event needs no sleep";
    ThEventDestroy(e);
}

TEST(PlatformEventVxWorks, WaitWithZeroTimeOutPollsUntilSignalled) {
    PlatformEventVxWorks event;
    ASSERT_EQ(mgNoErr, event.Init(0));
    std::atomic<int> polls{0};
    std::atomic<int> outcome{-1};
    static std::atomic<int>* s_polls;
    s_polls = &polls;
    // With a time-out of 0 the waiter does not sleep between pumps, so the poll count climbs
    // quickly while the outcome stays at -1.
    std::thread waiter([&] { outcome.store(event.WaitAndPump([](int32_t) { ++*s_polls; }, 0, 0)); });
    ASSERT_TRUE(WaitFor([&] { return polls.load() > 100; }));
    EXPECT_EQ(-1, outcome.load());
    event.Signal();
    waiter.join();
    EXPECT_NE(kThEventWaitFailed, outcome.load());

    std::atomic<bool> done{false};
    std::thread plain([&] {
        // The same zero time-out without a pump. It does not mean "test and return": the wait
        // still lasts until the signal.
        event.Wait(0);
        done.store(true);
    });
    Pause();
    EXPECT_FALSE(done.load());
    event.Signal();
    plain.join();
    EXPECT_EQ(mgNoErr, event.Uninit());
}

TEST(PlatformEventVxWorks, TimedWaitKeepsWaitingPastItsTimeOut) {
    PlatformEventVxWorks event;
    ASSERT_EQ(mgNoErr, event.Init(0));
    std::atomic<bool> done{false};
    std::atomic<int> outcome{-1};
    std::thread waiter([&] {
        // The time-out of 2 has long run out when the pause ends. It limits a single sleep and not
        // the whole wait, so the caller is not released without a signal.
        outcome.store(event.Wait(2));
        done.store(true);
    });
    Pause();
    EXPECT_FALSE(done.load());
    event.Signal();
    waiter.join();
    EXPECT_NE(kThEventWaitFailed, outcome.load());
    EXPECT_EQ(mgNoErr, event.Uninit());
}

TEST(PlatformEventVxWorks, SignalWakesASleeperAndSaysSo) {
    PlatformEventVxWorks event;
    ASSERT_EQ(mgNoErr, event.Init(0));
    // The return value tells whether a sleeper was woken, not whether the signal was kept. It was
    // kept, as the reset right after shows.
    EXPECT_EQ(0, event.Signal()) << "nobody was waiting";
    EXPECT_EQ(1, event.Reset());
    std::atomic<int> outcome{-1};
    std::thread waiter([&] { outcome.store(event.Wait(-1)); });
    // Signals that find no sleeper stay in the flag, and the waiter may take
    // one of those; either way exactly one signal ends the wait.
    int32_t woke = 0;
    // Repeats until a signal reports a woken sleeper, or until the waiter has finished by taking
    // one left in the flag. Looking at the outcome as well keeps the loop from running on after
    // that.
    while (outcome.load() == -1 && woke == 0) {
        Pause();
        woke = event.Signal();
    }
    waiter.join();
    EXPECT_EQ(kThEventWoken, outcome.load());
    EXPECT_EQ(mgNoErr, event.Uninit());
}

TEST(PlatformEventVxWorks, WaitOnTwoEventsIsNotSupported) {
    PlatformEventVxWorks event;
    ASSERT_EQ(mgNoErr, event.Init(0));
    int32_t first = 7, other = 7;
    EXPECT_EQ(kThEventWaitFailed, event.MsgWaitMultiple(nullptr, 0, 0, &first, &other));
    // Starting values other than 0 make it visible that the call clears its outputs. The two null
    // pointers show that outputs may be left out.
    uint32_t count = 9;
    _HRTime t{1, 2};
    event.GetLatencyStats(&count, &t, nullptr, &t, nullptr);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, t.seconds);
    EXPECT_EQ(0, t.nanoseconds);
    EXPECT_EQ(mgNoErr, event.Uninit());
}

TEST(ThEvent, PingPongBetweenTwoThreads) {
    ThEvent ping = nullptr, pong = nullptr;
    ASSERT_EQ(mgNoErr, ThEventCreate(&ping, "ping", 0));
    ASSERT_EQ(mgNoErr, ThEventCreate(&pong, "pong", 0));
    constexpr int kRounds = 2000;
    // Deliberately not atomic. Each side adds only after its own event has been signalled, so 2000
    // rounds give 4000 only if the events enforce both the turns and the visibility of the other
    // side's write.
    int shared = 0;  // handed back and forth by the events alone
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            ThEventWait(ping);
            ++shared;
            ThEventSignal(pong);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ThEventSignal(ping);
        ThEventWait(pong);
        ++shared;
    }
    partner.join();
    EXPECT_EQ(2 * kRounds, shared);
    ThEventDestroy(ping);
    ThEventDestroy(pong);
}

TEST(ThEvent, WaitWithPumpWaitsOnEveryThread) {
    ASSERT_TRUE(ThIsStartUpThread());
    ThEvent e = nullptr;
    ASSERT_EQ(mgNoErr, ThEventCreate(&e, "with pump", 0));
    bool startUpElsewhere = true;
    std::thread other([&] {
        startUpElsewhere = ThIsStartUpThread();
        ThEventWaitWithPump(e, 0);
    });
    Pause();
    ThEventSignal(e);
    other.join();
    EXPECT_FALSE(startUpElsewhere);
    // Nobody is waiting now, so the signal is kept and the wait on the start-up thread returns at
    // once.
    ThEventSignal(e);
    ThEventWaitWithPump(e, 0);
    ThEventDestroy(e);
}

TEST(ThEvent, NullEventIsIgnored) {
    CapturedReports reports;
    static int s_pumps = 0;
    s_pumps = 0;
    EXPECT_EQ(0, ThEventSignal(nullptr));
    EXPECT_EQ(0, ThEventReset(nullptr));
    ThEventWait(nullptr);
    ThEventWaitWithPump(nullptr, 0);
    // The pump is still called once for a null event, and then the function returns without
    // waiting.
    ThEventWaitAndPump(nullptr, [](int32_t) { ++s_pumps; }, 30, 0);
    EXPECT_EQ(1, s_pumps);
    // A null event answers 1 here, whereas a real event answers 0.
    EXPECT_EQ(1, ThEventMsgWait(nullptr, nullptr, 0, 0));
    ThEventDestroy(nullptr);
    EXPECT_EQ(0u, reports.count());
    // Creation is the exception: with nowhere to store the event it returns an error.
    EXPECT_EQ(mgArgErr, ThEventCreate(nullptr, "test", 0));
}

TEST_F(ThEventTest, MessageWaitIsNotSupported) {
    ThEvent other = nullptr;
    ASSERT_EQ(mgNoErr, ThEventCreate(&other, "other", 0));
    EXPECT_EQ(0, ThEventMsgWait(m_event, other, 0, 0));
    EXPECT_EQ(0, ThEventMsgWait(m_event, m_event, 0, 0));
    EXPECT_EQ(0, ThEventMsgWait(m_event, nullptr, 0, 0));
    ThEventDestroy(other);
}

// A platform event that counts its calls and answers as told.
class FakeEvent final : public PlatformEvent {
public:
    // The comma counts the call and then gives the result, so a test can show that no call
    // arrived.
    int32_t Signal() override { return ++calls, 0; }
    int32_t Reset() override { return ++calls, 0; }
    int32_t Wait(int32_t) override { return ++calls, waitResult; }
    int32_t WaitAndPump(ThPumpProc, int32_t, int32_t) override { return ++calls, waitResult; }
    int32_t MsgWaitMultiple(PlatformEvent*, int32_t, int32_t, int32_t*, int32_t*) override { return ++calls, 0; }
    // Fixed values of 1.5, 0.25 and 3 ms, given in nanoseconds. Only the count can be changed, and
    // at 0 it stands for an event without measurements.
    void GetLatencyStats(uint32_t* count, _HRTime* average, _HRTime* minimum, _HRTime* maximum,
                         _HRTime*) const override {
        *count = latencyCount;
        *average = {0, 1500000};
        *minimum = {0, 250000};
        *maximum = {0, 3000000};
    }
    int32_t Init(int32_t) override { return 0; }
    int32_t Uninit() override { return uninitResult; }

    int calls = 0;
    int32_t waitResult = kThEventWoken;
    uint32_t latencyCount = 0;
    int32_t uninitResult = mgNoErr;
};

TEST(ThEvent, WrongVerifierOnDestroyReportsAndFreesNothing) {
    CapturedReports reports;
    FakeEvent platform;
    // The first field differs from kThEventVerifier, which is how the functions tell a real record
    // from other memory.
    ThEventRec rec{0x45766E75, &platform};
    ThEventDestroy(&rec);  // a stack record: freeing it would be caught
    ASSERT_EQ(1u, reports.count());
    EXPECT_EQ(kDWarn, reports.last().level);
    EXPECT_EQ("Bad ThEvent in ThEventDestroy()", reports.last().text);
    EXPECT_EQ("manager/ThEvent", reports.last().file);
    EXPECT_EQ(&platform, rec.platform);
}

TEST(ThEvent, WrongVerifierOnUseIsFatalAndDoesNothing) {
    struct Case {
        char const* text;
        std::function<void(ThEvent)> op;
    };
    Case const cases[] = {
        {"Bad ThEvent in ThEventSignal()", [](ThEvent e) { ThEventSignal(e); }},
        {"Bad ThEvent in ThEventReset()", [](ThEvent e) { ThEventReset(e); }},
        {"Bad ThEvent in ThEventWait()", [](ThEvent e) { ThEventWait(e); }},
        {"Bad ThEvent in ThEventWaitAndPump()", [](ThEvent e) { ThEventWaitAndPump(e, nullptr, 30, 0); }},
        {"Bad ThEvent in ThEventMsgWait()", [](ThEvent e) { ThEventMsgWait(e, nullptr, 0, 0); }},
    };
    for (Case const& c : cases) {
        // With reports captured, a fatal one returns to the caller. The function must therefore
        // stop by itself, and the zero call count shows that it does not go on to the platform
        // event.
        CapturedReports reports;
        FakeEvent platform;
        ThEventRec rec{0, &platform};
        c.op(&rec);
        ASSERT_EQ(1u, reports.count()) << c.text;
        EXPECT_EQ(kDAbort, reports.last().level);
        EXPECT_EQ(c.text, reports.last().text);
        EXPECT_EQ(0, platform.calls) << c.text;
    }
}

TEST(ThEvent, FailedWaitIsFatal) {
    CapturedReports reports;
    FakeEvent platform;
    // The record is valid this time, so the report comes from the result of the wait and not from
    // the verifier.
    platform.waitResult = kThEventWaitFailed;
    ThEventRec rec{kThEventVerifier, &platform};
    ThEventWait(&rec);
    ASSERT_EQ(1u, reports.count());
    EXPECT_EQ(kDAbort, reports.last().level);
    EXPECT_EQ("Wait on event failed", reports.last().text);
}

TEST(ThEvent, DestroyReportsMeasuredLatencyAndFailedUninit) {
    CapturedReports reports;
    auto* platform = new FakeEvent;
    platform->latencyCount = 3;
    platform->uninitResult = bogusError;
    // Record and platform event are both on the heap, because destroying an event with the right
    // verifier frees them. The failed Uninit is only reported, after the latency line.
    ThEventDestroy(new ThEventRec{kThEventVerifier, platform});
    auto all = reports.all();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(kDPrintf, all[0].level);
    EXPECT_EQ("ThEventDestroy:: (ms) avg latency=1.50000; nEvents=3; min=0.25000; max=3.00000", all[0].text);
    EXPECT_EQ(kDWarn, all[1].level);
    EXPECT_EQ("DestroyPlatformEvent failed", all[1].text);
}

TEST(ThEvent, InstalledTrackerIsToldOfEachEvent) {
    struct Log {
        std::vector<intptr_t> created, released;
        std::string file;
    } log;
    // The hook's functions capture nothing and find the log through the pointer stored beside
    // them.
    ThAllocTrackerHook hook{&log,
                            [](void* t, intptr_t item, long, char const* file, long) {
                                static_cast<Log*>(t)->created.push_back(item);
                                static_cast<Log*>(t)->file = file;
                            },
                            [](void* t, intptr_t item) { static_cast<Log*>(t)->released.push_back(item); }};
    ThEventSetAllocTracker(&hook);
    ThEvent e = nullptr;
    ASSERT_EQ(mgNoErr, ThEventCreate(&e, "tracked", 0));
    // Taken while the event exists, because only the number is needed for the comparison after it
    // has been destroyed.
    intptr_t item = reinterpret_cast<intptr_t>(e);
    ThEventDestroy(e);
    // The hook and its log are local, so the tracker must be removed before they go out of scope.
    ThEventSetAllocTracker(nullptr);
    EXPECT_EQ(std::vector<intptr_t>{item}, log.created);
    EXPECT_EQ(std::vector<intptr_t>{item}, log.released);
    EXPECT_EQ("manager/ThEvent", log.file);
}

TEST(ThEventDeathTest, WrongVerifierAbortsWithoutAReportHandler) {
    FakeEvent platform;
    ThEventRec rec{0, &platform};
    // The statement runs in a child process, so removing the report handler there does not affect
    // the other tests. The text is a pattern, which is why its parentheses are escaped.
    EXPECT_DEATH(
        {
            SetDebugStreamHandler(nullptr);
            ThEventSignal(&rec);
        },
        "Bad ThEvent in ThEventSignal\\(\\)");
}

TEST(ThEvent, TicksPerSecondComeFromTheSystemClock) {
    // At 1000 ticks per second, one tick is one millisecond.
    EXPECT_EQ(1000, VxWorksGetTicksPerSecond());
}

}  // namespace ZB_FILE_LOCAL
