// Occurrences: firing, registration, strict and thread-safe handlers,
// time-outs, timed firing, the interrupt queue and thread groups.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// What a handler's callback saw.
struct Calls {
    // Filled in after construction, because allocating the handler needs Data(), the address of
    // this very record. The callback then uses it to query the flags of the handler that is
    // calling.
    OccHandler hdlr = 0;
    // Atomic because a thread-safe handler runs its callback on another thread while the test
    // polls the values.
    std::atomic<int> count{0};
    std::atomic<int> timedOut{0};
    std::atomic<int> calledAtOnce{0};
    // Runs inside the callback before count goes up, so a body that reads count sees the number of
    // earlier calls, not counting its own.
    std::function<void()> also;

    // The record travels through the handler as an integer and is cast back here. Both flags are
    // stored while the call is running, so a test can tell what the callback saw from what the
    // same query gives later.
    static void Callback(uintptr_t data) {
        auto* c = reinterpret_cast<Calls*>(data);
        c->timedOut.store(HandlerTimedOut(c->hdlr));
        c->calledAtOnce.store(HandlerCalledImmediately(c->hdlr));
        if (c->also)
            c->also();
        // Last, so that whoever waits for the count sees all the rest.
        c->count.fetch_add(1);
    }
    // The handler holds this address until it is deallocated or bound again, so the record must
    // stay in place and outlive the handler.
    uintptr_t Data() { return reinterpret_cast<uintptr_t>(this); }
};

class OccurrenceTest : public testing::Test {
protected:
    // The process zone and the threads come up before the occurrences. When an ASSERT fails here,
    // gtest skips the test body but still calls TearDown.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ThInit();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        m_occ = AllocOccur();
        ASSERT_NE(m_occ, 0u);
    }
    void TearDown() override {
        // Handlers go before m_occ, because deallocating an occurrence fires whatever is still
        // armed on it. A record the test never used passes 0, and the result is not looked at.
        for (Calls* c : {&m_a, &m_b})
            DeallocOccurHdlr(c->hdlr);
        DeallocOccur(m_occ);
        // Capturing starts only here, so reports made by the test body do not count. A test that
        // forgets to free an extra occurrence or handler of its own fails at this point.
        CapturedReports reports;
        EndOccurrences();
        EXPECT_FALSE(reports.contains("leftover")) << reports.last().text;
    }
    void Process() { OccurProcessCurrentGroup(); }
    // Processes the calling thread's group until the handler has run `count`
    // times or a generous bound passes.
    bool ProcessUntil(Calls& c, int count) {
        // 5000 rounds with a sleep of at least 1 ms bound the wait at about five seconds or more.
        // The count is read again before the sleep, so a pass that succeeds returns without delay.
        for (int i = 0; i < 5000 && c.count.load() < count; ++i) {
            Process();
            if (c.count.load() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return c.count.load() >= count;
    }

    Occurrence m_occ = 0;
    Calls m_a, m_b;
};

// A non-strict handler remembers that its occurrence has fired, not how often. Two firings
// therefore pay for one immediate call, and the next registration arms the handler instead of
// calling again.
TEST_F(OccurrenceTest, TwoFiringsBeforeRegistrationRunANonStrictHandlerOnce) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    ASSERT_NE(m_a.hdlr, 0u);
    Occur(m_occ);
    Occur(m_occ);
    // A firing is already remembered, so the callback runs inside this call and the count is 1
    // before any Process().
    EXPECT_EQ(OnOccurrence(m_a.hdlr, 0), mgNoErr);
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(m_a.calledAtOnce.load(), 1);
    EXPECT_EQ(OnOccurrence(m_a.hdlr, 0), mgNoErr);
    Process();
    EXPECT_EQ(m_a.count.load(), 1) << "both firings were consumed by the first call";
    EXPECT_EQ(HandlerCalledImmediately(m_a.hdlr), 0);
    // The handler has been armed since the second registration. This firing only queues the call,
    // which is why calledAtOnce reads 0 after it has run.
    Occur(m_occ);
    EXPECT_EQ(m_a.count.load(), 1) << "the callback runs when its group is processed";
    Process();
    EXPECT_EQ(m_a.count.load(), 2);
    EXPECT_EQ(m_a.calledAtOnce.load(), 0);
    EXPECT_EQ(m_a.timedOut.load(), 0);
}

// A strict handler is owed one call per firing. The two firings are paid off by the first two
// registrations, and the third finds nothing owed and arms. Of the two later firings one uses up
// the arming and the other stays owed until the last registration, which gives counts of 1, 2, 2,
// 3 and 4.
TEST_F(OccurrenceTest, TwoFiringsBeforeRegistrationRunAStrictHandlerAtTwoRegistrations) {
    m_a.hdlr = AllocOccurHdlrStrict(m_occ, Calls::Callback, m_a.Data());
    Occur(m_occ);
    Occur(m_occ);
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 1);
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 2);
    OnOccurrence(m_a.hdlr, 0);
    Process();
    EXPECT_EQ(m_a.count.load(), 2) << "the third registration arms the handler";
    Occur(m_occ);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 3) << "an armed handler fires once per registration";
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 4) << "the second firing is still owed";
}

TEST_F(OccurrenceTest, IgnorePreviousArmsInsteadOfRunning) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    Occur(m_occ);
    // The second argument, 1, discards the earlier firing. With 0 the callback would run right
    // here and the count after Process() would be 1.
    EXPECT_EQ(OnOccurrence(m_a.hdlr, 1), mgNoErr);
    Process();
    EXPECT_EQ(m_a.count.load(), 0);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
}

TEST_F(OccurrenceTest, TimeOutZeroFiresWithTheTimedOutFlagAtTheNextService) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    // The last argument is the time-out. Even at 0 the registration only arms the handler, so a
    // caller is not called back before this function returns.
    EXPECT_EQ(OnOccurrenceWithTimeout(m_a.hdlr, 0, 0), mgNoErr);
    EXPECT_EQ(m_a.count.load(), 0) << "nothing runs inside the registration";
    ASSERT_TRUE(ProcessUntil(m_a, 1));
    EXPECT_EQ(m_a.timedOut.load(), 1);
    // The flag outlasts the callback and can be read from outside it until the handler is
    // registered again.
    EXPECT_EQ(HandlerTimedOut(m_a.hdlr), 1);
    // A new registration with a time-out clears the flag; a firing then runs it untimed.
    OnOccurrenceWithTimeout(m_a.hdlr, 0, -1);
    EXPECT_EQ(HandlerTimedOut(m_a.hdlr), 0);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 2);
    EXPECT_EQ(m_a.timedOut.load(), 0);
}

// A handler woken timed out and armed again without a time-out: the next
// real firing runs it untimed, whatever woke it before.
TEST_F(OccurrenceTest, ARegistrationWithoutATimeOutClearsAnEarlierTimedOutWake) {
    // Each wake leaves the handler run once with the timed-out flag set, which is the state the
    // rest of the loop starts from.
    struct Case {
        char const* what;
        std::function<void(OccHandler)> wake;
    } const cases[] = {
        {"time-out", [](OccHandler h) { OnOccurrenceWithTimeout(h, 0, 0); }},
        {"fired by hand", [](OccHandler h) {
             // Earlier firings must be ignored here, because the first case has already fired
             // m_occ. With 0 the registration would call back at once, leave the handler unarmed,
             // and FireOccurHdlr would have nothing to fire.
             OnOccurrence(h, 1);
             FireOccurHdlr(h);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The first round passes 0 and the second frees the handler of the round before, so only
        // one is left for TearDown.
        DeallocOccurHdlr(m_a.hdlr);
        m_a.count.store(0);
        m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
        c.wake(m_a.hdlr);
        ASSERT_TRUE(ProcessUntil(m_a, 1));
        // Fatal on purpose: without a flag that is set, the check that the next registration
        // clears it would prove nothing.
        ASSERT_EQ(m_a.timedOut.load(), 1);
        EXPECT_EQ(OnOccurrence(m_a.hdlr, 0), mgNoErr);
        EXPECT_EQ(HandlerTimedOut(m_a.hdlr), 0);
        Occur(m_occ);
        Process();
        EXPECT_EQ(m_a.count.load(), 2);
        EXPECT_EQ(m_a.timedOut.load(), 0);
    }
}

// The time-out only fires the handler. As it is not a thread-safe one, its callback still runs on
// the test's thread, inside ProcessUntil.
TEST_F(OccurrenceTest, TimeOutFiresOnTheTimerThread) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrenceWithTimeout(m_a.hdlr, 0, 30);
    ASSERT_TRUE(ProcessUntil(m_a, 1));
    EXPECT_EQ(m_a.timedOut.load(), 1);
}

TEST_F(OccurrenceTest, NegativeTimeOutNeverTimesOut) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    m_b.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_b.Data());
    OnOccurrenceWithTimeout(m_a.hdlr, 0, -1);
    // The second handler serves as the clock: once it has timed out, the timer is known to be
    // working, and the silence of the first means something.
    OnOccurrenceWithTimeout(m_b.hdlr, 0, 20);
    ASSERT_TRUE(ProcessUntil(m_b, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Process();
    EXPECT_EQ(m_a.count.load(), 0);
}

TEST_F(OccurrenceTest, FiringBeforeTheTimeOutCancelsIt) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrenceWithTimeout(m_a.hdlr, 0, 20);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(m_a.timedOut.load(), 0);
    // Sleeps well past the time-out of 20, so an entry left behind by the firing would show up as
    // a second call.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
}

TEST_F(OccurrenceTest, DeallocRunsEveryArmedCallbackTimedOutAndLaterRegistrationGives69) {
    // A separate occurrence, because the test deallocates it itself and TearDown still needs
    // m_occ.
    Occurrence occ = AllocOccur();
    m_a.hdlr = AllocOccurHdlr(occ, Calls::Callback, m_a.Data());
    m_b.hdlr = AllocOccurHdlrStrict(occ, Calls::Callback, m_b.Data());
    OnOccurrence(m_a.hdlr, 0);
    // A time-out this long cannot run out during the test, so the call seen below must come from
    // the deallocation.
    OnOccurrenceWithTimeout(m_b.hdlr, 0, 100000);
    EXPECT_EQ(DeallocOccur(occ), mgNoErr);
    EXPECT_EQ(DeallocOccur(occ), mgArgErr);
    // Deallocation fires the armed handlers but does not call them. They run here like any other
    // fired handler, strict or not, with or without a time-out.
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(m_b.count.load(), 1);
    EXPECT_EQ(m_a.timedOut.load(), 1);
    EXPECT_EQ(m_b.timedOut.load(), 1);

    // A handler outlives its occurrence. Registering it then returns an error and still calls back
    // at once with the timed-out flag, so code that waits for the callback is not left waiting.
    EXPECT_EQ(OnOccurrence(m_a.hdlr, 0), kOccGoneErr);
    EXPECT_EQ(m_a.count.load(), 2) << "the callback runs at once";
    EXPECT_EQ(m_a.timedOut.load(), 1);
    // The time-out of 10 plays no part: the count is checked with no wait and no Process() in
    // between.
    EXPECT_EQ(OnOccurrenceWithTimeout(m_b.hdlr, 0, 10), kOccGoneErr);
    EXPECT_EQ(m_b.count.load(), 2);
}

TEST_F(OccurrenceTest, InvalidCookiesAreRefused) {
    EXPECT_EQ(Occur(0), mgArgErr);
    EXPECT_EQ(Occur(m_occ + 1), mgArgErr);
    EXPECT_EQ(OnOccurrence(0x123456, 0), mgArgErr);
    EXPECT_EQ(CancelOnOccur(0x123456), mgArgErr);
    EXPECT_EQ(DeallocOccurHdlr(0x123456), mgArgErr);
    EXPECT_EQ(BindOccurHdlr(0, m_occ, Calls::Callback, 0), mgArgErr);
    EXPECT_EQ(OccurAtTime(0x123456, 5), mgArgErr);
    EXPECT_EQ(OccurCancelTimer(0x123456), mgArgErr);
    // This function returns a flag, not an error code, so an unknown handler reads the same as one
    // that did not time out.
    EXPECT_EQ(HandlerTimedOut(0x123456), 0);
    // A failed binding must not leave a half-made handler behind. TearDown would find it in the
    // leftover report.
    EXPECT_EQ(AllocOccurHdlr(m_occ + 1, Calls::Callback, 0), 0u) << "binding to no occurrence fails";
}

TEST_F(OccurrenceTest, CancelForgetsEarlierFiringsAndDisarms) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    Occur(m_occ);
    EXPECT_EQ(CancelOnOccur(m_a.hdlr), mgNoErr);
    // The cancel wiped the firing before it, so this registration arms instead of calling back.
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 0);
    // This time the cancel finds an armed handler and disarms it. The firing that follows
    // therefore queues no call, yet it is remembered and pays for the last registration.
    EXPECT_EQ(CancelOnOccur(m_a.hdlr), mgNoErr);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 0) << "cancelled before the firing";
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 1) << "the firing after the cancel is remembered";
}

TEST_F(OccurrenceTest, CancelTakesAFiredHandlerOffItsList) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrence(m_a.hdlr, 0);
    Occur(m_occ);
    // The handler is fired here but not yet run. Cancelling must also take back that queued call,
    // or Process() would still make it.
    CancelOnOccur(m_a.hdlr);
    Process();
    EXPECT_EQ(m_a.count.load(), 0);
}

TEST_F(OccurrenceTest, DeallocatingAFiredHandlerDropsItsCall) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    m_b.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_b.Data());
    OnOccurrence(m_a.hdlr, 0);
    OnOccurrence(m_b.hdlr, 0);
    Occur(m_occ);
    // Removes the first of two queued handlers. The second must still be reached, so the list has
    // to stay whole around the gap.
    EXPECT_EQ(DeallocOccurHdlr(m_a.hdlr), mgNoErr);
    Process();
    EXPECT_EQ(m_a.count.load(), 0);
    EXPECT_EQ(m_b.count.load(), 1);
}

TEST_F(OccurrenceTest, FireOccurHdlrFiresOneHandlerTimedOut) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    m_b.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_b.Data());
    OnOccurrence(m_a.hdlr, 0);
    OnOccurrence(m_b.hdlr, 0);
    // Fires one handler and leaves the occurrence alone, so the other handler stays armed. The
    // call is marked as timed out because no real firing caused it.
    FireOccurHdlr(m_a.hdlr);
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(m_a.timedOut.load(), 1);
    EXPECT_EQ(m_b.count.load(), 0);
    // The earlier call used up the arming and nobody registered again, so this has no effect and
    // is not remembered for later.
    FireOccurHdlr(m_a.hdlr);
    Process();
    EXPECT_EQ(m_a.count.load(), 1) << "only an armed handler fires";
}

TEST_F(OccurrenceTest, HandlersFiredDuringACallbackRunInTheSamePass) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    // Re-registering and firing from inside the callback takes no lock that is held.
    m_a.also = [this] {
        // The count goes up only after this body, so the three calls see 0, 1 and 2. The first two
        // arm and fire again, the third stops, and one Process() makes all three.
        if (m_a.count.load() < 2) {
            // Arming comes before firing, so that the firing queues the handler. In the other
            // order the registration would find a remembered firing and call back at once, nested
            // inside this call.
            OnOccurrence(m_a.hdlr, 0);
            Occur(m_occ);
        }
    };
    OnOccurrence(m_a.hdlr, 0);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 3);
}

TEST_F(OccurrenceTest, RebindingToAnotherOccurrenceStartsFromNeverFired) {
    Occurrence other = AllocOccur();
    Occur(other);
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    Occur(m_occ);
    // Binding drops what the handler knew of m_occ and starts it as if it had seen no firing of
    // the new occurrence, including those made before the binding.
    EXPECT_EQ(BindOccurHdlr(m_a.hdlr, other, Calls::Callback, m_a.Data()), mgNoErr);
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 1) << "the new occurrence fired before the binding";
    // Arms the handler, as the one firing of the new occurrence has been used. Had the firing of
    // m_occ survived the binding, this would have called back a second time.
    OnOccurrence(m_a.hdlr, 0);
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 1) << "the old occurrence no longer reaches it";
    Occur(other);
    Process();
    EXPECT_EQ(m_a.count.load(), 2);
    EXPECT_EQ(BindOccurHdlr(m_a.hdlr, other + 1, Calls::Callback, m_a.Data()), mgArgErr);
    DeallocOccur(other);
}

TEST_F(OccurrenceTest, NullCallbacksAreReported) {
    CapturedReports reports;
    m_a.hdlr = AllocOccurHdlr(m_occ, nullptr, 0);
    EXPECT_TRUE(reports.contains("Setting NULL callback proc"));
    OnOccurrence(m_a.hdlr, 0);
    reports.clear();
    // The handler is armed at this point, which is what makes this warning differ from the one
    // given at allocation. It stays armed, so the firing below still queues it.
    BindOccurHdlr(m_a.hdlr, m_occ, nullptr, 0);
    EXPECT_TRUE(reports.contains("ARMED AND DANGEROUS! This occurrence is about to fire with a NULL callback proc!"));
    Occur(m_occ);
    reports.clear();
    Process();
    ASSERT_EQ(reports.count(kDWarn), 1u);
    char expected[80];
    // Built at run time because the handler's value is not known beforehand. With eight hex digits
    // the text has 61 characters, which fits the 80.
    std::snprintf(expected, sizeof expected, "NULL callback for occurrence handler 0x%08x; skipped call", m_a.hdlr);
    EXPECT_EQ(reports.last().text, expected);
}

TEST_F(OccurrenceTest, ThreadSafeHandlerRunsOnTheFiringThread) {
    std::atomic<std::thread::id> ranOn{};
    m_a.hdlr = AllocThreadSafeOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    // Records the thread that makes the call. No Process() follows in this test, so the callback
    // can only come from the firing itself.
    m_a.also = [&] { ranOn.store(std::this_thread::get_id()); };
    OnOccurrence(m_a.hdlr, 0);
    std::thread::id firer;
    std::thread t([&] {
        // A plain variable is enough, since join() orders this write before the read in the test.
        firer = std::this_thread::get_id();
        Occur(m_occ);
    });
    t.join();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(ranOn.load(), firer);
}

TEST_F(OccurrenceTest, TimedOutThreadSafeHandlerRunsOnTheTimerThread) {
    m_a.hdlr = AllocThreadSafeOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    std::atomic<bool> onTimer{false};
    std::atomic<int32_t> level{-1};
    m_a.also = [&] {
        // The thread is recognised by its name, which is copied into a buffer of the fixed name
        // size. Name and level are taken inside the callback, where the current thread is the one
        // that runs it.
        char name[kThNameSize] = {};
        ThThreadGetName(ThThreadGetCurrent(), name);
        onTimer.store(std::string(name) == "Zembrol Occurrence Thread");
        level.store(ThThreadGetPriority(ThThreadGetCurrent()));
    };
    OnOccurrenceWithTimeout(m_a.hdlr, 0, 10);
    // Only sleeps and never calls Process(), so a handler that needed its group processed would
    // never run and the count would stay 0.
    for (int i = 0; i < 5000 && m_a.count.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(m_a.timedOut.load(), 1);
    EXPECT_TRUE(onTimer.load());
    EXPECT_EQ(level.load(), kThVeryHigh) << "\"HardWaitTimeCritical\" is on by default";
}

TEST(OccurrenceSettingsTest, TimerThreadLevelFollowsTheHardWaitSettings) {
    struct Case {
        // The level goes against the names: veryHigh gives kThHigh, timeCritical alone gives
        // kThVeryHigh, and neither gives kThCritical.
        bool veryHigh, timeCritical;
        int32_t level;
    } const cases[] = {{false, true, kThVeryHigh}, {true, false, kThHigh}, {false, false, kThCritical}};
    // The settings are globals that outlive the test, so they are put back for the tests that rely
    // on the defaults.
    bool savedVeryHigh = gHardWaitVeryHigh, savedTimeCritical = gHardWaitTimeCritical;
    for (Case const& k : cases) {
        gHardWaitVeryHigh = k.veryHigh;
        gHardWaitTimeCritical = k.timeCritical;
        // Works on the globals as set above and adjusts them: with veryHigh true and timeCritical
        // false, timeCritical is true afterwards.
        ReadHardWaitSettings();
        EXPECT_EQ(HardWaitThreadLevel(), k.level) << k.veryHigh << k.timeCritical;
        EXPECT_TRUE(gHardWaitTimeCritical || !gHardWaitVeryHigh) << "the first forces the second on";
    }
    gHardWaitVeryHigh = savedVeryHigh;
    gHardWaitTimeCritical = savedTimeCritical;
}

// The level of the timer thread as a handler it runs sees it; -1 when the
// handler did not run there.
int32_t TimerThreadLevel() {
    // Occurrences must be up when this is called, and the timer thread keeps the level it was
    // given when they started.
    Occurrence occ = AllocOccur();
    Calls c;
    c.hdlr = AllocThreadSafeOccurHdlr(occ, Calls::Callback, c.Data());
    std::atomic<int32_t> level{-1};
    c.also = [&] {
        char name[kThNameSize] = {};
        ThThreadGetName(ThThreadGetCurrent(), name);
        if (std::string(name) == "Zembrol Occurrence Thread")
            level.store(ThThreadGetPriority(ThThreadGetCurrent()));
    };
    OnOccurrenceWithTimeout(c.hdlr, 0, 10);
    for (int i = 0; i < 5000 && c.count.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The handler must go before the function returns, because it points to a record on this stack
    // frame.
    DeallocOccurHdlr(c.hdlr);
    DeallocOccur(occ);
    return level.load();
}

TEST(OccurrenceSettingsTest, TheHardWaitKeysAreReadWhenOccurrencesStart) {
    struct Case {
        bool veryHigh, timeCritical;
        int32_t level;
    } const cases[] = {{true, false, kThHigh}, {false, false, kThCritical}, {false, true, kThVeryHigh}};
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    ThInit();
    for (Case const& k : cases) {
        // Lives for one round only, so each case starts from its own two keys.
        TestConfig config;
        config.SetBoolean("HardWaitVeryHigh", k.veryHigh);
        config.SetBoolean("HardWaitTimeCritical", k.timeCritical);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        EXPECT_EQ(gHardWaitVeryHigh.load(), k.veryHigh);
        EXPECT_EQ(gHardWaitTimeCritical.load(), k.timeCritical || k.veryHigh);
        EXPECT_EQ(TimerThreadLevel(), k.level) << k.veryHigh << k.timeCritical;
        // Ends the timer thread's run, so that the next InitOccurrences() reads the keys again and
        // starts with a new level.
        EndOccurrences();
    }
    // Without the keys the values read last stay; the last case holds the defaults.
    EXPECT_FALSE(gHardWaitVeryHigh.load());
    EXPECT_TRUE(gHardWaitTimeCritical.load());
}

// Runs a procedure on an engine thread and waits for it.
void OnEngineThread(std::function<void()> body) {
    // Lives on the caller's stack, so the function must not return before the thread is done with
    // it.
    struct Job {
        std::function<void()> body;
        std::atomic<bool> done{false};
    } job{std::move(body)};
    ThThread t = nullptr;
    // The thread procedure captures nothing and so converts to a plain function pointer; the job
    // reaches it through the argument. A failing ASSERT leaves only this helper, and the calling
    // test goes on.
    ASSERT_EQ(ThThreadCreate(&t, [](void* arg) -> int32_t {
        auto* j = static_cast<Job*>(arg);
        j->body();
        // Set after the body has returned, so the waiting thread may then read what the body
        // wrote.
        j->done.store(true);
        return 0;
    }, &job, "occurrence test"), mgNoErr);
    while (!job.done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ThThreadDestroy(t);
}

TEST_F(OccurrenceTest, HandlerRunsOnTheGroupOfItsRegisteringThread) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    int32_t slot = -1;
    OnEngineThread([&] {
        // Passing null asks for the calling thread, here the worker. The slot is kept because the
        // group is processed after the worker has finished.
        slot = ThThreadGetIndex(nullptr);
        OnOccurrence(m_a.hdlr, 0);
    });
    Occur(m_occ);
    Process();
    EXPECT_EQ(m_a.count.load(), 0) << "the worker's group is not the main thread's";
    // Any thread may process a group by its number. The main thread does it here in place of the
    // worker.
    OccurProcessGroup(ThreadGroupOf(slot));
    EXPECT_EQ(m_a.count.load(), 1);
}

TEST_F(OccurrenceTest, MergedThreadsShareTheirGroupAndItsWakeUpProcedure) {
    std::atomic<int> wakeups{0};
    // Captures nothing, as it is passed as a plain procedure; the counter reaches it through the
    // data argument.
    auto wake = [](uintptr_t data) { reinterpret_cast<std::atomic<int>*>(data)->fetch_add(1); };
    int32_t mainSlot = ThThreadGetIndex(nullptr);
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    int32_t workerSlot = -1;
    OnEngineThread([&] {
        workerSlot = ThThreadGetIndex(nullptr);
        EXPECT_EQ(ThreadGroupMerge(workerSlot, mainSlot), 0);
        EXPECT_EQ(ThreadGroupOf(workerSlot), ThreadGroupOf(mainSlot));
        // Set after the merge and through the worker's slot, yet it serves the shared group, which
        // the single wake-up below confirms.
        EXPECT_EQ(ThreadGroupSetProc(workerSlot, wake, reinterpret_cast<uintptr_t>(&wakeups)), 0);
        OnOccurrence(m_a.hdlr, 0);
    });
    Occur(m_occ);
    EXPECT_EQ(wakeups.load(), 1) << "the root group's procedure was set through a member";
    Process();
    EXPECT_EQ(m_a.count.load(), 1) << "run by the main thread's group";
    // The procedure holds the address of a local counter, so it must be removed before the test
    // returns.
    ThreadGroupSetProc(mainSlot, nullptr, 0);
    // Slots outside the thread table are refused.
    EXPECT_EQ(ThreadGroupMerge(kThMaxThreads, 0), 1);
    EXPECT_EQ(ThreadGroupMerge(0, -1), 1);
    EXPECT_EQ(ThreadGroupSetProc(kThMaxThreads, wake, 0), 1);
    EXPECT_EQ(ThreadGroupOf(kThMaxThreads), kOccAnyThreadGroup);
}

TEST_F(OccurrenceTest, AGroupHasWorkWhileAHandlerIsFiredOrAnInterruptFiringWaits) {
    int32_t const group = ThreadGroupOf(ThThreadGetIndex(nullptr));
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(OccurGroupHasWork(group), 0) << "armed, not fired";
    Occur(m_occ);
    EXPECT_EQ(OccurGroupHasWork(group), 1);
    // An ordinary firing is work for the group of the registering thread alone, unlike the queued
    // firing further down, which is not yet tied to a group.
    EXPECT_EQ(OccurGroupHasWork(kOccAnyThreadGroup), 0) << "other groups have none";
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(OccurGroupHasWork(group), 0);
    OnOccurrence(m_a.hdlr, 0);
    ASSERT_EQ(InterruptSafeOccur(m_occ), mgNoErr);
    EXPECT_EQ(OccurGroupHasWork(group), 1) << "a queued firing is work for every group";
    Process();
    EXPECT_EQ(m_a.count.load(), 2);
    EXPECT_EQ(OccurGroupHasWork(group), 0);
    // The values just outside the range of groups on either side. They count as having no work,
    // not as an error.
    for (int32_t bad : {-1, kOccAnyThreadGroup + 1})
        EXPECT_EQ(OccurGroupHasWork(bad), 0) << bad;
}

TEST(OccurrenceDownTest, NoGroupHasWorkWhileOccurrencesAreDown) {
    // There is no fixture here, so nothing has been started by this test, and the query must
    // answer without any occurrence data to look at.
    EndOccurrences();
    EXPECT_EQ(OccurGroupHasWork(0), 0);
}

TEST_F(OccurrenceTest, OccurAtTimeFiresWhenDue) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrence(m_a.hdlr, 0);
    // Takes a point in time on the MilliSecs() clock, not a delay. The result is an ordinary
    // firing, so the timed-out flag stays 0.
    EXPECT_EQ(OccurAtTime(m_occ, MilliSecs() + 20), mgNoErr);
    ASSERT_TRUE(ProcessUntil(m_a, 1));
    EXPECT_EQ(m_a.timedOut.load(), 0);
}

TEST_F(OccurrenceTest, OccurAtTimeInThePastFiresAtOnce) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrence(m_a.hdlr, 0);
    // The due time has already passed, and the single Process() after it does not wait, so the
    // firing cannot be left to a later timer round.
    OccurAtTime(m_occ, MilliSecs() - 5);
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
}

TEST_F(OccurrenceTest, OccurAtTimeMovesTheEntryAndCancelRemovesIt) {
    m_a.hdlr = AllocOccurHdlr(m_occ, Calls::Callback, m_a.Data());
    OnOccurrence(m_a.hdlr, 0);
    uint32_t far = MilliSecs() + 100000;
    OccurAtTime(m_occ, far);
    OccurAtTime(m_occ, far);
    Occurrence other = AllocOccur();
    // Puts a second entry just behind the first, so that the move below has to pick the right one
    // out of the timer queue.
    OccurAtTime(other, far + 5);
    // An occurrence has one timer entry. This call replaces the far one, so the handler runs soon
    // and only once.
    OccurAtTime(m_occ, MilliSecs() + 10);
    ASSERT_TRUE(ProcessUntil(m_a, 1)) << "moved from far away to soon";

    OnOccurrence(m_a.hdlr, 0);
    OccurAtTime(m_occ, MilliSecs() + 20);
    EXPECT_EQ(OccurCancelTimer(m_occ), mgNoErr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    DeallocOccur(other);
}

TEST_F(OccurrenceTest, InterruptQueueUsesOneEntryPerPendingOccurrence) {
    OccCountdownBlock* block = OccGetCountdownBlock();
    ASSERT_NE(block, nullptr);
    // Strict on purpose: if the two requests led to two firings, the second would be owed and the
    // last registration would raise the count to 2.
    m_a.hdlr = AllocOccurHdlrStrict(m_occ, Calls::Callback, m_a.Data());
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(InterruptSafeOccur(m_occ), mgNoErr);
    EXPECT_EQ(InterruptSafeOccur(m_occ), mgNoErr);
    EXPECT_EQ(block->pending.load(), 1);
    EXPECT_EQ(block->queue[0].state.load(), OccCountdownBlock::kReady);
    EXPECT_EQ(block->queue[1].state.load(), OccCountdownBlock::kFree);
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(block->pending.load(), 0);
    OnOccurrence(m_a.hdlr, 0);
    EXPECT_EQ(m_a.count.load(), 1) << "one firing for the two requests";
}

TEST_F(OccurrenceTest, The1024thDistinctPendingOccurrenceGets70) {
    OccCountdownBlock* block = OccGetCountdownBlock();
    // Any value but 0 will do, so that a write to the countdown can be seen.
    uint32_t reg = 55;
    block->countdown.store(&reg);
    std::vector<Occurrence> occs;
    for (int i = 0; i < kOccInterruptQueueSize + 1; ++i)
        occs.push_back(AllocOccur());
    for (int i = 0; i < kOccInterruptQueueSize; ++i) {
        ASSERT_EQ(InterruptSafeOccur(occs[i]), mgNoErr) << i;
        // At this index exactly kOccQueueNearlyFull requests are queued and the countdown is still
        // untouched. Only the requests after it set the countdown to 0.
        if (i == kOccQueueNearlyFull - 1) {
            EXPECT_EQ(reg, 55u) << "entries below 1013 leave the countdown alone";
        }
    }
    EXPECT_EQ(reg, 0u);
    EXPECT_EQ(InterruptSafeOccur(occs.back()), kOccQueueFullErr);
    // A pending occurrence needs no new entry, so this succeeds although the queue is full.
    EXPECT_EQ(InterruptSafeOccur(occs[17]), mgNoErr) << "already pending";
    m_a.hdlr = AllocOccurHdlr(occs[1000], Calls::Callback, m_a.Data());
    // Bound and armed after the request was queued. The request becomes a firing only when the
    // queue is drained, so Process() still reaches this handler.
    OnOccurrence(m_a.hdlr, 0);
    Process();
    EXPECT_EQ(m_a.count.load(), 1);
    EXPECT_EQ(block->pending.load(), 0);
    EXPECT_EQ(InterruptSafeOccur(occs.back()), mgNoErr);
    Process();
    // The block points to a local variable and must let go of it before the test returns.
    block->countdown.store(nullptr);
    for (Occurrence o : occs)
        DeallocOccur(o);
}

TEST_F(OccurrenceTest, InterruptFiringsFromManyThreadsAreNeverLost) {
    constexpr int kThreads = 4, kEach = 2000;
    Occurrence occs[kThreads];
    Calls calls[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        occs[t] = AllocOccur();
        calls[t].hdlr = AllocOccurHdlr(occs[t], Calls::Callback, calls[t].Data());
    }
    std::vector<std::thread> firers;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, since the loop changes it while the thread is running.
        firers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Wait until the previous request was drained and seen.
                while (calls[t].count.load() < i)
                    std::this_thread::yield();
                while (InterruptSafeOccur(occs[t]) != mgNoErr)
                    std::this_thread::yield();
            }
        });
    }
    // Each handler is armed again before its next request can be made.
    for (int t = 0; t < kThreads; ++t) {
        // Set while the firers are already running, which works because these handlers are called
        // only on this thread, by Process() or by the registration that follows.
        calls[t].also = [&calls, t] { OnOccurrence(calls[t].hdlr, 0); };
        OnOccurrence(calls[t].hdlr, 0);
    }
    auto total = [&] {
        int n = 0;
        for (Calls& c : calls)
            n += c.count.load();
        return n;
    };
    // Processes until every request was seen, or nothing moved for a long while.
    for (int idle = 0; total() < kThreads * kEach && idle < 10000;) {
        int before = total();
        Process();
        if (total() != before) {
            idle = 0;
        } else {
            // Only rounds without progress count. 10000 of them with a sleep of at least 200
            // microseconds allow two seconds or more of standstill before giving up.
            ++idle;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    for (std::thread& f : firers)
        f.join();
    Process();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(calls[t].count.load(), kEach) << t;
        DeallocOccurHdlr(calls[t].hdlr);
        DeallocOccur(occs[t]);
    }
}

TEST_F(OccurrenceTest, EndOccurrencesReportsAndFreesLeftovers) {
    Occurrence a = AllocOccur(), b = AllocOccur();
    // Never registered, so the callback cannot run. It is there only to be left over.
    OccHandler h = AllocOccurHdlr(a, Calls::Callback, m_a.Data());
    ASSERT_NE(b, 0u);
    ASSERT_NE(h, 0u);
    // With the fixture's occurrence gone, the two made here are the only ones left, which gives
    // the exact number in the report.
    DeallocOccur(m_occ);
    m_occ = 0;
    CapturedReports reports;
    EndOccurrences();
    EXPECT_TRUE(reports.contains("EndOccurrences: 2 leftover occurrences"));
    EXPECT_TRUE(reports.contains("EndOccurrences: 1 leftover occurrence handlers"));
    EXPECT_EQ(AllocOccur(), 0u) << "occurrences are down";
    // Starts occurrences again so that TearDown has something to end and an occurrence to free.
    ASSERT_EQ(InitOccurrences(), mgNoErr);
    m_occ = AllocOccur();
}

}  // namespace ZB_FILE_LOCAL
