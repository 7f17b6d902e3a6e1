// Event callback VIs: the call of a callback registration's VI on the
// posting thread, the values its terminals receive, the depth limit of a
// thread, and the entry point held while a post runs its callback.
#include "execsupp/events/EventCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "exec/entry/EntryPointRefs.h"
#include "exec/entry/VIEntryPoint.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/sched/ExecPosting.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/support/RunVITestSupport.h"
#include "execsupp/events/DynEventReg.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/EventStructureRT.h"
#include "execsupp/events/EventTestSupport.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "support/CapturedReports.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"

namespace ZB_FILE_LOCAL {

using namespace events_test;
using runvi_test::RunVI;

constexpr uint32_t kCallbackVI = 1;
constexpr int32_t kTerminals = 8;

// What the callback VIs saw, from any thread.
struct Seen {
    // Record fills these from the call table: param from terminal 4, value from 5, ref from 6 and
    // common from 7. The last field starts true, so a test that expects false cannot pass on an
    // unfilled record.
    int32_t param = 0, value = 0;
    uint32_t ref = 0;
    uint32_t common[4] = {};
    bool voidHasValue = true;  // terminal 2
};

// The call table of a clone: the data space's table with room for eight
// terminals.
struct WideTable {
    // The extra terminals have to follow the table directly, because TableTerminal is given only
    // the table's address and is asked for indexes up to 7.
    ParamTable table;
    ParamTableTerminal more[kTerminals];
};

// A callback VI's clones behind the VI server's references: reference 1
// names the source; every clone runs the body the test gives.
class CallbackClones {
public:
    // The service functions capture nothing and find the living instance here. Only one may exist
    // at a time, since a second would take the first one's place.
    static CallbackClones*& The() {
        static CallbackClones* clones = nullptr;
        return clones;
    }
    explicit CallbackClones(TDR const& conPane) : m_conPane(conPane) {
        // Set before the service functions are installed, because they dereference it without a
        // check. The destructor goes the other way round and takes the functions out first.
        The() = this;
        m_source.VI()->SetConPaneTD(conPane);
        EntryPointRefServices& s = GetEntryPointRefServices();
        s.openVIRef = [](VirtualInstrument*, uint32_t, uint32_t* ref) { return The()->Open(ref); };
        s.resolveVIRef = [](uint32_t ref) { return The()->Resolve(ref); };
        s.viRefHeader = [](uint32_t ref, DSHeader** h) { return The()->Header(ref, h); };
        s.releaseVIRef = [](uint32_t ref) { return The()->Release(ref); };
    }
    ~CallbackClones() {
        GetEntryPointRefServices() = EntryPointRefServices{};
        The() = nullptr;
    }
    CallbackClones(CallbackClones const&) = delete;
    CallbackClones& operator=(CallbackClones const&) = delete;

    // What every clone does when called, after recording its terminals.
    std::function<void()> then;
    // Returns a copy made under the lock, as callbacks on other threads may still be adding calls.
    std::vector<Seen> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // The highest value of CallbackDepthOfThread seen inside a call.
    std::atomic<int32_t> maxDepth{0};

private:
    struct Clone {
        std::unique_ptr<RunVI> vi;
        std::unique_ptr<WideTable> table;
    };
    MgErr Open(uint32_t* ref) {
        Clone clone{std::make_unique<RunVI>(), std::make_unique<WideTable>()};
        clone.vi->VI()->SetConPaneTD(m_conPane);
        clone.vi->H()->paramTable = &clone.table->table;
        // Recording comes before Done, so whatever the test's extra step does, nested posts
        // included, happens while this clone's call is still open.
        clone.vi->Runs([](DSHeader* h, QElement* e) {
            The()->Record(h);
            return runvi_test::Done(h, e);
        });
        // The clone is built before the lock is taken, so the mutex covers only the numbering and
        // the map. The counter starts at 1 and is raised before use: the first clone is 2, and 1
        // stays with the source VI.
        std::lock_guard<std::mutex> lock(m_mutex);
        *ref = ++m_next;
        m_clones[*ref] = std::move(clone);
        return mgNoErr;
    }
    void Record(DSHeader* h) {
        auto* const table = static_cast<ParamTable*>(h->paramTable);
        auto value = [table](int32_t t) { return TableTerminal(table, t)->value; };
        Seen seen;
        // The terminals hold addresses of the caller's values, so the contents are copied out
        // during the call. Terminals 4 to 7 must have a value; terminal 2 is only tested for null.
        std::memcpy(&seen.param, value(4), sizeof seen.param);
        std::memcpy(&seen.value, value(5), sizeof seen.value);
        std::memcpy(&seen.ref, value(6), sizeof seen.ref);
        std::memcpy(seen.common, value(7), sizeof seen.common);
        seen.voidHasValue = value(2) != nullptr;
        maxDepth.store(std::max(maxDepth.load(), CallbackDepthOfThread()));
        {
            // The lock ends before the test's extra step runs. That step may post, which calls
            // another clone and comes back here on the same thread, and a std::mutex must not be
            // locked twice by one thread.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(seen);
        }
        if (then)
            then();
    }
    VirtualInstrument* Resolve(uint32_t ref) {
        if (ref == kCallbackVI)
            return m_source.VI();
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_clones.find(ref);
        return it == m_clones.end() ? nullptr : it->second.vi->VI();
    }
    MgErr Header(uint32_t ref, DSHeader** h) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_clones.find(ref);
        *h = it == m_clones.end() ? nullptr : it->second.vi->H();
        // Only clones have a header here. Reference 1 resolves to the source VI but is not in the
        // map, so it gets null and 42 like an unknown one.
        return *h ? mgNoErr : 42;
    }
    MgErr Release(uint32_t ref) {
        // Declared before the lock and so destroyed after it: the clone is moved out of the map
        // under the mutex but torn down once the mutex is free.
        Clone doomed;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_clones.find(ref);
        if (it == m_clones.end())
            return 1026;
        doomed = std::move(it->second);
        m_clones.erase(it);
        return mgNoErr;
    }

    TDR m_conPane;
    RunVI m_source;
    std::mutex m_mutex;
    uint32_t m_next = 1;
    std::map<uint32_t, Clone> m_clones;
    std::vector<Seen> m_calls;
};

// Four 32-bit words, the same 16 bytes that Record copies into the common array. The tests expect
// the source at 0, the type at 1 and the reference at 3.
TDR CommonType() {
    TDWCluster w;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.AppendEltTD(TDRUInt32()), mgNoErr);
    return TDRCluster(w);
}

// Terminals 0 to 3 void, or an input at position 2; inputs at 4 to 7.
TDR CallbackPane(bool inputAt2 = false) {
    // Positions 4 to 7 are the registration's parameter, the event's data, the reference and the
    // common record. Their order and sizes must agree with what Record copies. Only position 2
    // varies, for the test of a refused pane.
    return codeproc_test::ConPane({TDRVoid(), TDRVoid(), inputAt2 ? TDR(TDRInt32()) : TDR(TDRVoid()), TDRVoid(),
                                   TDRInt32(), TDRInt32(), TDRUInt32(), CommonType()},
                                  {0, 0, 0, 0, 0, 0, 0, 0});
}

class EventCallbackTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        // Posted procedures go to the window manager's queue. WPostProc takes no counterpart to
        // the argument before the hold procedure, so that one is unnamed and dropped.
        gExecPostUserProc.store([](WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1,
                                   intptr_t a2, intptr_t a3, int32_t, WPostedProc hold) {
            return WPostProc(proc, dropIfEqual, loopType, a0, a1, a2, a3, hold);
        });
        ASSERT_EQ(gEventOracle.Init(), mgNoErr);
    }
    void TearDown() override {
        // The oracle shuts down while the clones' service functions are still installed, so
        // references it releases can reach the clones. The post function is cleared before the
        // event queue is closed, and the events are counted last.
        gEventOracle.Uninit();
        m_clones.reset();
        gExecPostUserProc.store(nullptr);
        WEventQueueInit(0);
        ExecSystemsTest::TearDown();
        EXPECT_EQ(gLiveEvents.load(), 0) << "every event was freed";
    }
    void Clones(bool inputAt2 = false) { m_clones = std::make_unique<CallbackClones>(CallbackPane(inputAt2)); }
    // A queue whose callback VI takes user events of the reference.
    int32_t CallbackQueue(uint32_t ref, int32_t* param) {
        int32_t queue = 0;
        EXPECT_EQ(gEventOracle.CreateQueueObject(&queue, 0, 0), mgNoErr);
        // The parameter goes in as a pointer and is read at delivery: the first test registers
        // with 17, changes the variable to 18, and the callback sees 18. The variable therefore
        // has to stay alive as long as events are posted.
        EXPECT_EQ(gEventOracle.RegisterEvent(queue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, ref,
                                             kCallbackVI, TDRInt32(), param),
                  mgNoErr);
        return queue;
    }
    static void Post(uint32_t ref, int32_t value) {
        gEventOracle.DispatchEvent(NewCountedEvent(kUserEventSource, kUserEventType, ref, value), 0);
    }

    DataServicesScope m_services;
    runvi_test::RunHookScope m_hooks;
    runvi_test::BodiesScope m_bodies;
    std::unique_ptr<CallbackClones> m_clones;
};

TEST_F(EventCallbackTest, TheCallbackReceivesTheParameterTheDataTheReferenceAndTheCommonRecord) {
    Clones();
    int32_t param = 17;
    int32_t const queue = CallbackQueue(5, &param);
    param = 18;  // the registration's own copy was taken at dispatch
    Post(5, 42);
    std::vector<Seen> const calls = m_clones->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param, 18);
    EXPECT_EQ(calls[0].value, 42);
    EXPECT_EQ(calls[0].ref, 5u);
    EXPECT_EQ(calls[0].common[0], kUserEventSource);
    EXPECT_EQ(calls[0].common[1], kUserEventType);
    EXPECT_EQ(calls[0].common[3], 5u);
    EXPECT_FALSE(calls[0].voidHasValue) << "a void terminal gets no value";
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0) << "the call took the event";
}

TEST_F(EventCallbackTest, AnInputAtPositionTwoIsRefusedWithItsReport) {
    Clones(true);
    int32_t param = 1;
    int32_t const queue = CallbackQueue(5, &param);
    CapturedReports reports;
    Post(5, 42);
    EXPECT_TRUE(m_clones->Calls().empty());
    EXPECT_TRUE(reports.contains("CallEventCallbackVI: Param 2 - tdIndOnlyMask wrong"));
    EXPECT_EQ(gEventOracle.QueueLength(queue), 0) << "the event is consumed";
}

// Every call posts again: the thread's nesting stops at 20 calls, the post
// past them leaves its event queued, and all of it ends.
TEST_F(EventCallbackTest, ACallbackThatPostsToItsOwnEventStopsAtTwentyDeep) {
    Clones();
    int32_t param = 0;
    int32_t const queue = CallbackQueue(5, &param);
    std::atomic<int32_t> posts{0};
    // The bound of 100 lies well above the depth limit and only makes the recursion end if that
    // limit should not hold.
    m_clones->then = [&posts] {
        if (posts.fetch_add(1) < 100)
            Post(5, 1);
    };
    Post(5, 1);
    // The first post and one from each of the 20 nested calls make 21 events. Twenty are
    // delivered, and the one posted by the innermost call stays queued. Once the calls have
    // returned, the thread's depth is back at 0.
    EXPECT_EQ(m_clones->maxDepth.load(), kMaxCallbackDepth);
    EXPECT_EQ(m_clones->Calls().size(), static_cast<std::size_t>(kMaxCallbackDepth));
    EXPECT_EQ(gEventOracle.QueueLength(queue), 1) << "the 21st event waits";
    EXPECT_EQ(CallbackDepthOfThread(), 0);

    // The next post, at depth 0, delivers the older event first.
    m_clones->then = nullptr;
    // The queue holds the event with value 1 when value 2 arrives. The post delivers one event,
    // the older, so the 21st call sees 1 and the event with 2 waits in turn.
    Post(5, 2);
    std::vector<Seen> const calls = m_clones->Calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kMaxCallbackDepth + 1));
    EXPECT_EQ(calls.back().value, 1);
    EXPECT_EQ(gEventOracle.QueueLength(queue), 1);
}

// The limit is the thread's, over all queues: callbacks of two queues that
// post to each other stop at twenty calls in all.
TEST_F(EventCallbackTest, TheDepthLimitCountsTheCallsOfEveryQueueOnTheThread) {
    Clones();
    int32_t param = 0;
    int32_t const a = CallbackQueue(5, &param), b = CallbackQueue(6, &param);
    std::atomic<int32_t> posts{0};
    // The calls alternate: the first, from reference 5, draws 0 and posts to 6, the second draws 1
    // and posts to 5. The 20th draws 19 and posts to 5, and that event is the one left over.
    m_clones->then = [&posts] {
        int32_t const n = posts.fetch_add(1);
        if (n < 100)
            Post(n % 2 ? 5 : 6, n);
    };
    Post(5, -1);
    EXPECT_EQ(m_clones->maxDepth.load(), kMaxCallbackDepth);
    EXPECT_EQ(m_clones->Calls().size(), static_cast<std::size_t>(kMaxCallbackDepth));
    EXPECT_EQ(gEventOracle.QueueLength(a) + gEventOracle.QueueLength(b), 1);
}

// A post runs the callbacks of two registrations in turn, with no oracle
// lock held. While the first runs, another thread unregisters the second:
// the post holds the second's entry point, which its disposal marks
// closing but cannot free, so the post refuses to call it.
TEST_F(EventCallbackTest, UnregisteringDuringADispatchLeavesTheEntryPointToTheDispatch) {
    Clones();
    int32_t first = 1, second = 2;
    CallbackQueue(5, &first);
    // Registered second, so the test relies on the callback with parameter 1 running first while
    // this one's entry point waits its turn.
    int32_t const later = CallbackQueue(5, &second);
    std::atomic<bool> inCall{false}, unregistered{false};
    m_clones->then = [&] {
        inCall.store(true);
        // Holds the first callback open until the other thread has unregistered, for at most 5000
        // sleeps, so the test ends even if that never happens.
        for (int i = 0; i < 5000 && !unregistered.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread poster([] {
        Post(5, 1);
        ReleaseEntryPointEC(1);
    });
    for (int i = 0; i < 5000 && !inCall.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(inCall.load());
    // The poster is inside the first callback here. If the post held the oracle's lock during the
    // call, this would block until the callback gave up waiting, and the second callback would
    // still be registered when its turn came.
    EXPECT_EQ(gEventOracle.UnregisterEvent(later, kUserEventSource, kUserEventType, 0, nullptr, 0, 5), mgNoErr);
    unregistered.store(true);
    poster.join();
    std::vector<Seen> const calls = m_clones->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param, 1);
    EXPECT_EQ(gEventOracle.QueueLength(later), 1) << "the unregistered callback was not called";
}

// Four threads post while two callback registrations and an event
// structure take the events: each gets every event exactly once.
TEST_F(EventCallbackTest, EveryPostReachesEveryRegistrationOnce) {
    constexpr int kPosters = 4, kPerPoster = 25, kTotal = kPosters * kPerPoster;
    Clones();
    ASSERT_EQ(InitEventRefnumJars(), mgNoErr);
    int32_t first = 1, second = 2;
    CallbackQueue(5, &first);
    CallbackQueue(5, &second);
    MagicCookie_t structureReg = 0;
    // A record without entries is made only for its queue and refnum. The event is registered on
    // that queue directly below.
    ASSERT_NE(DynEventAllocRegInfo(0, 0, &structureReg), nullptr);
    int32_t structureQueue = 0;
    ASSERT_TRUE(DynEventRegQueue(structureReg, &structureQueue));
    // Zero in the place of the callback VI leaves the events in the queue, for the structure
    // thread to take.
    ASSERT_EQ(gEventOracle.RegisterEvent(structureQueue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, 5, 0,
                                         TDR(), nullptr),
              mgNoErr);
    std::vector<int32_t> taken;
    std::atomic<int> posting{kPosters};
    std::thread structure([&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (static_cast<int>(taken.size()) < kTotal && std::chrono::steady_clock::now() < deadline) {
            int32_t queue = 0;
            if (GetPendingEventRTInfo(&queue, 1, &structureReg, nullptr, nullptr, nullptr, nullptr, nullptr) != 1) {
                std::this_thread::yield();
                continue;
            }
            // The data belongs to the front event, so it is read before DoneProcessing moves the
            // queue on. That call is made for each pending event, with or without data, or the
            // same event would stay at the front.
            EventD* const data = gEventOracle.GetFrontEventData(queue);
            if (data)
                taken.push_back(IntOf(data));
            gEventOracle.DoneProcessing(queue, nullptr);
        }
    });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([p, &posting] {
            // The value tells poster and turn apart: poster 3's last post is 3024. With 25 posts
            // each, no two values coincide, so a lost or repeated delivery can be seen.
            for (int i = 0; i < kPerPoster; ++i)
                Post(5, p * 1000 + i);
            ReleaseEntryPointEC(1);
            posting.fetch_sub(1);
        });
    // Clones for the posters grow on this, the user-interface thread.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Joining at once would block this thread, and a poster waiting for a clone could not go on.
    // The messages are pumped until every poster has counted itself out or 30 seconds have passed.
    while (posting.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        ThMsgPump(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (std::thread& t : posters)
        t.join();
    structure.join();
    std::vector<int32_t> expected;
    for (int p = 0; p < kPosters; ++p)
        for (int i = 0; i < kPerPoster; ++i)
            expected.push_back(p * 1000 + i);
    std::map<int32_t, std::vector<int32_t>> byRegistration;
    // The parameter, 1 or 2, tells which registration made the call.
    for (Seen const& s : m_clones->Calls())
        byRegistration[s.param].push_back(s.value);
    for (int32_t param : {1, 2}) {
        std::vector<int32_t> got = byRegistration[param];
        // Deliveries from four threads interleave, so the order is not checked. The expected list
        // is built in ascending order, and comparing all 100 sorted values shows both missing and
        // doubled events.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "registration " << param;
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, expected) << "the event structure";
    // The registration is freed while the jars that hold its refnum still exist.
    EXPECT_EQ(DynEventFreeRegInfo(nullptr, structureReg, 1, 0), mgNoErr);
    DisposeEventRefnumJars();
}

}  // namespace ZB_FILE_LOCAL
