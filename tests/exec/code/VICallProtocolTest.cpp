// The VI call protocol: the fast and the slow entry, the exit and the next
// waiting caller, callers being reset, subroutine calls with their
// spinners and other instances, and the join of parallel paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "exec/code/ClumpJoin.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/code/VICodePtrs.h"
#include "exec/sched/VIInstanceRequest.h"
#include "exec/code/VIStateAnnouncement.h"
#include "manager/report/ThMutex.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using Events = std::vector<std::string>;
using Queue = std::vector<QElement*>;

// Exercises VI calls at two levels. Direct tests build contexts, callers and VIs by hand, call the
// entry, exit and join functions on the test's thread, and read the outcome from owners, queues
// and counters. The KernelCalls tests queue callers on running execution systems instead and
// compare the logged events. In the direct tests an entry answers 1 when the VI goes on in place
// and 0 when the calling thread must look for other work, and an exit hands back the element to
// continue with.
class VICallProtocolTest : public ExecSystemsTest {
protected:
    CallTestScope m_scope;
};

// The caller runs on a context of its own; the VI is free.
struct Call {
    TestContext c;
    CallTestVI vi;
    TestCaller caller;
    // The caller is made the current element of its context, the situation a running caller is in
    // when it reaches a call.
    Call(uint8_t viPriority = 2, uint8_t execClass = kSameAsCallerClass, int32_t execSystem = 3)
        : c(3, 1, 2), vi(viPriority, execClass, execSystem, &CalleeBody), caller("e", 2, vi.V()) {
        caller.E()->owner = c.get();
        RelaxedStore(c->current, caller.E());
        // Nonzero, but below kCallSiteNoFastEntry, so the flags alone do not rule out the fast
        // entry.
        caller.site.flags = 5;
        // Tells the two entries apart: the fast one copies this 7 into startedFromTop, the slow
        // one leaves 0 there.
        vi.H()->panelActivity[0] = 7;
    }
};

TEST_F(VICallProtocolTest, TheFastEntryTakesAFreeVIWithoutItsMutex) {
    Call call;
    // Another thread holds "dsRights" all along: the entry must not need it.
    ThMutexAcquire(call.vi.V()->dsRights);
    // The entry runs on a second thread, so a wait for the mutex would show as a timeout after
    // five seconds instead of hanging the test here.
    auto entered = std::async(std::launch::async, [&] { return VIEntrance(call.caller.E(), call.vi.V()); });
    bool const done = entered.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Released before the assertion, because the destructor of a future from std::async waits for
    // its thread; leaving with the mutex held could block forever.
    ThMutexRelease(call.vi.V()->dsRights);
    ASSERT_TRUE(done);
    EXPECT_EQ(entered.get(), 1);
    DSHeader* const h = call.vi.H();
    EXPECT_EQ(call.vi.Owner(), call.caller.E());
    EXPECT_EQ(RelaxedLoad(call.c->current), call.vi.Element());
    EXPECT_EQ(call.vi.Element()->owner, call.c.get());
    EXPECT_EQ(call.vi.V()->runQueue, &call.c.rq);
    EXPECT_EQ(call.caller.E()->callerContext, call.c.get());
    EXPECT_EQ(h->callSiteFlagged, 1);  // byte 27
    EXPECT_EQ(h->callerHolds, 1);      // byte 30
    EXPECT_EQ(h->startedFromTop, 7);   // byte 32, from byte 33
    EXPECT_EQ(h->runCounter, 1u);      // offset 196
    // The fast entry does not record the callee at the call site, whereas the slow one stores the
    // VI there.
    EXPECT_EQ(call.caller.site.callee, nullptr);

    // The exit answers with the caller's element, which tells the thread to continue that caller
    // directly without going through a queue.
    EXPECT_EQ(VIExit(call.vi.V()), reinterpret_cast<uintptr_t>(call.caller.E()));
    EXPECT_EQ(RelaxedLoad(call.c->current), call.caller.E());
    EXPECT_EQ(call.vi.Owner(), nullptr);
    EXPECT_EQ(h->callerHolds, 0);
    // Entry and exit each add one, so the counter is odd while this call runs and even after it.
    EXPECT_EQ(h->runCounter, 2u);
    EXPECT_EQ(call.vi.V()->runQueue, nullptr);
    EXPECT_TRUE(call.c.Queued().empty());
}

// What keeps a call off the fast entry, and where the slow one takes it.
struct SlowEntry {
    char const* name;
    // A plain function pointer applied to a freshly built Call, so each row changes just the
    // condition it names.
    void (*arrange)(Call&);
    // 1 means that the VI goes on here in place of the caller; 0 means that it was queued on
    // another system.
    int32_t result;
    int32_t queuedOnSystem;  // the VI's element runs there; -1: here
};

std::ostream& operator<<(std::ostream& os, SlowEntry const& s) {
    return os << s.name;
}

SlowEntry const kSlowEntries[] = {
    {"PanelNotification", [](Call& c) { c.vi.H()->panelNotify = 1; }, 1, -1},
    {"TracingContext", [](Call& c) { c.c->traceFlags = 2; }, 1, -1},
    {"CallSiteFlagsOf0x10000", [](Call& c) { c.caller.site.flags = kCallSiteNoFastEntry; }, 1, -1},
    {"NoCallSite", [](Call& c) { c.caller.E()->callSite = nullptr; }, 1, -1},
    {"ExplicitClassOnTheCallersSystem", [](Call& c) { c.vi.H()->execClass = 2; }, 1, -1},
    {"HigherPriorityRunsOnItsOwnSystem", [](Call& c) { c.vi.H()->priority = 3; }, 0, 4},
    {"ExplicitOtherSystem",
     [](Call& c) {
         // Both fields are needed. With the class alone, the row above, the VI's system is still
         // 3, the caller's own, and it runs here; with system 7 it has to be queued there.
         c.vi.H()->execClass = 2;
         c.vi.H()->execSystem = 7;
     },
     0, 7},
};

class SlowEntries : public VICallProtocolTest, public testing::WithParamInterface<SlowEntry> {};

TEST_P(SlowEntries, TakeTheVIUnderItsMutex) {
    Call call;
    GetParam().arrange(call);
    DSHeader* const h = call.vi.H();
    EXPECT_EQ(VIEntrance(call.caller.E(), call.vi.V()), GetParam().result);
    EXPECT_EQ(call.vi.Owner(), call.caller.E());
    // Still 0 although panelActivity holds 7, which shows that the slow entry was taken.
    EXPECT_EQ(h->startedFromTop, 0);
    EXPECT_EQ(h->callerHolds, 1);
    EXPECT_EQ(h->runCounter, 1u);
    EXPECT_EQ(h->callSiteFlagged, call.caller.E()->callSite ? 1 : 0);
    // The bit follows the call site's flags, not the path: in the other rows the slow entry is
    // taken too and the bit stays clear.
    EXPECT_EQ((h->panelActive & 0x02) != 0, call.caller.site.flags >= kCallSiteNoFastEntry);
    // One row calls without a call site, and then there is nowhere to record the callee.
    if (call.caller.E()->callSite) {
        EXPECT_EQ(call.caller.site.callee, h->vi);
    }
    if (GetParam().queuedOnSystem < 0) {
        EXPECT_EQ(RelaxedLoad(call.c->current), call.vi.Element());
        EXPECT_EQ(call.vi.V()->runQueue, &call.c.rq);
    } else {
        PrEQ* const rq = RunQueueOfSystem(GetParam().queuedOnSystem);
        EXPECT_EQ(RelaxedLoad(call.c->current), call.caller.E());
        // The queued element is prepared to begin at the VI's code entry, so whichever thread of
        // that system takes it starts the call from the top.
        EXPECT_EQ(call.vi.Element()->runStage, 3);
        EXPECT_EQ(call.vi.Element()->resume, h->codeEntry);
        EXPECT_EQ(call.vi.V()->runQueue, rq);
        EXPECT_EQ(FirstInExecQ(rq->runQ), call.vi.Element());
        // The element belongs to this test's VI and must leave the system's queue before that VI
        // is destroyed. The answer 1 confirms that it was found there.
        EXPECT_EQ(RemExecQ(rq, call.vi.Element()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Entrance, SlowEntries, testing::ValuesIn(kSlowEntries),
                         [](testing::TestParamInfo<SlowEntry> const& info) { return info.param.name; });

TEST_F(VICallProtocolTest, TakingAVIWithAPanelAnnouncesItRunningAndLeavingItIdle) {
    Call call;
    char panel = 0;
    call.vi.H()->frontPanel = &panel;
    // The notification keeps the call off the fast entry and, together with a non-null panel, has
    // the running mark set on entry and cleared on exit.
    call.vi.H()->panelNotify = 1;
    ASSERT_EQ(VIEntrance(call.caller.E(), call.vi.V()), 1);
    EXPECT_EQ(call.vi.H()->runningMark, 1);
    VIExit(call.vi.V());
    EXPECT_EQ(call.vi.H()->runningMark, 0);
}

TEST_F(VICallProtocolTest, ACallerBeingResetGoesBackToItsQueue) {
    Call call;
    call.caller.E()->abort = 1;
    // Of the two flags only the waiting one is removed, which leaves 1. The entry answers 0
    // because the caller, not the VI, was queued.
    call.caller.site.flags = kCallSiteWaitingToEnter | 1;
    EXPECT_EQ(VIEntrance(call.caller.E(), call.vi.V()), 0);
    EXPECT_EQ(call.caller.site.flags, 1u);
    EXPECT_EQ(call.vi.Owner(), nullptr);
    EXPECT_EQ(call.c.Queued(), (Queue{call.caller.E()}));
    // Taken off the queue before the caller's element goes out of scope.
    RemExecQ(&call.c.rq, call.caller.E());
}

TEST_F(VICallProtocolTest, BadRecordsAndAnExitWithoutCallerAreReported) {
    Call call;
    EXPECT_EQ(VIEntrance(call.caller.E(), nullptr), 0);
    EXPECT_TRUE(m_reports.contains("NULL or bad VIEntry pointer in VIEntrance"));
    // A zeroed entry is rejected just like a null pointer. The exit answers 1 here, which names no
    // element to continue with.
    VIEntry bad{};
    EXPECT_EQ(VIEntrance(call.caller.E(), &bad), 0);
    EXPECT_EQ(VIExit(&bad), 1u);
    EXPECT_TRUE(m_reports.contains("NULL or bad VIEntry pointer in VIExit"));
    // This VI is valid but was not entered, so it has no owner to return to: the exit gives a
    // warning and again answers 1.
    EXPECT_EQ(VIExit(call.vi.V()), 1u);
    EXPECT_EQ(m_reports.last().text, "why no caller in VIExit");
    EXPECT_EQ(m_reports.last().level, kDWarn);
    VIEnt();
}

// A second caller waits while the first holds the VI; the first one's exit
// decides who goes on where.
struct Handover {
    char const* name;
    // Compared with the first caller's priority, 2: at 2 the first goes on before the VI serves
    // the second, at 3 the VI goes on at once.
    uint8_t secondPriority;
    bool secondAborted;
    bool secondElsewhere;      // the second's context runs on another queue
    bool firstElsewhere;       // the first's context runs on another queue
    // Decides where the VI runs for a waiter on another queue: a same-as-caller VI follows the
    // waiter, one of explicit class stays with the exiting thread.
    uint8_t execClass;
    // What the exit answers: the first caller ("first"), 0 or 1.
    char const* result;
    char const* owner;         // "second" or "none"
    // Queued on the exiting thread's queue and on the other one.
    char const* here;
    char const* there;
};

std::ostream& operator<<(std::ostream& os, Handover const& s) {
    return os << s.name;
}

Handover const kHandovers[] = {
    {"AnEqualWaiterRunsTheVIHereAfterTheFirst", 2, false, false, false, 2, "first", "second", "vi", ""},
    {"AHigherWaiterRunsTheVIHereFirst", 3, false, false, false, 2, "0", "second", "first", ""},
    {"AWaiterBeingResetIsSentBack", 2, true, false, false, 2, "first", "none", "second", ""},
    {"AWaiterElsewhereHasTheVIRunThereForASameAsCallerVI", 2, false, true, false, kSameAsCallerClass, "first",
     "second", "", "vi"},
    {"AWaiterElsewhereHasTheVIRunHereForAnExplicitVI", 2, false, true, false, 2, "first", "second", "vi", ""},
    {"AFirstCallerElsewhereGoesBackThere", 2, false, false, true, 2, "0", "second", "", "first"},
};

class Handovers : public VICallProtocolTest, public testing::WithParamInterface<Handover> {};

TEST_P(Handovers, AtTheExit) {
    Handover const& p = GetParam();
    // Each context has a queue of its own, so the place where the exit puts an element can be read
    // from the queue that holds it.
    TestContext here(3, 1, 2), there(4, 1, 3);
    CallTestVI vi(2, p.execClass, 3, &CalleeBody);
    TestCaller first("first", 2, vi.V()), second("second", p.secondPriority, vi.V());
    ExecContext* const firstContext = p.firstElsewhere ? there.get() : here.get();
    first.E()->owner = firstContext;
    second.E()->owner = p.secondElsewhere ? there.get() : here.get();
    // The VI runs on the exiting thread's context for the first caller.
    ASSERT_EQ(VIEntrance(first.E(), vi.V()), p.firstElsewhere ? 0 : 1);
    // When the first caller is elsewhere the entry answered 0 and did not start the VI here, so
    // the situation at the exit is set up by hand.
    vi.Element()->owner = here.get();
    ASSERT_EQ(VIEntrance(second.E(), vi.V()), 0);
    EXPECT_EQ(ExecQCount(vi.V()->waiting.queue), 1);
    // Set only once the second caller waits; an entry with abort already set would send it back at
    // once and leave nobody for the exit to find.
    second.E()->abort = p.secondAborted ? 1 : 0;
    second.site.flags = kCallSiteWaitingToEnter;
    // Empties what the entries left behind, so that later contents of this queue come from the
    // exit alone.
    while (DeQUnprotected(there.rq.runQ)) {
    }
    uint32_t const counter = vi.H()->runCounter;

    uintptr_t const result = VIExit(vi.V());
    // Turns elements into words for the table: an unknown element reads "?" and a null one is
    // empty, so a failure shows what was found.
    auto const name = [&](QElement const* e) -> std::string {
        return e == first.E() ? "first" : e == second.E() ? "second" : e == vi.Element() ? "vi" : e ? "?" : "";
    };
    auto const queued = [&](TestContext& c) {
        std::string out;
        // Names are joined in queue order, so both the order and an unexpected extra element would
        // fail the comparison.
        for (QElement* e : c.Queued())
            out += (out.empty() ? "" : " ") + name(e);
        return out;
    };
    // Answers above 1 stand for an element and are decoded with VIExitElement; 0 and 1 are plain
    // codes and are compared as numbers.
    EXPECT_EQ(result > 1 ? name(VIExitElement(result)) : std::to_string(result), p.result);
    EXPECT_EQ(vi.Owner() ? name(vi.Owner()) : "none", p.owner);
    EXPECT_EQ(queued(here), p.here);
    EXPECT_EQ(queued(there), p.there);
    bool const handed = std::string(p.owner) == "second";
    EXPECT_EQ(vi.Element()->state, handed ? 1 : 0);
    EXPECT_EQ(vi.H()->callerHolds, handed ? 1 : 0);
    // The exit itself adds one, and taking the VI for the second caller adds another. A waiter
    // that is sent back is not a new run, so only one is added.
    EXPECT_EQ(vi.H()->runCounter, counter + (handed ? 2u : 1u));
    if (handed) {
        EXPECT_EQ(vi.Element()->resume, vi.H()->codeEntry);
    }
    if (p.secondAborted) {
        EXPECT_EQ(second.site.flags, 0u);
        // The single queued element is the second caller; the VI, now without an owner, is not
        // queued anywhere.
        EXPECT_EQ(there.Queued().size() + here.Queued().size(), 1u);
    }
    if (std::string(p.result) == "first") {
        EXPECT_EQ(RelaxedLoad(here->current), first.E());
    }
    // The queues still link elements of local objects, so they are emptied before those objects
    // are destroyed.
    for (TestContext* c : {&here, &there})
        while (DeQUnprotected(c->rq.runQ)) {
        }
}

INSTANTIATE_TEST_SUITE_P(Exit, Handovers, testing::ValuesIn(kHandovers),
                         [](testing::TestParamInfo<Handover> const& info) { return info.param.name; });

// Calls through the kernel, on the threads of the execution systems.
class KernelCalls : public VICallProtocolTest {
protected:
    // System 3 with a single thread.
    void Configure() override {
        m_config.SetLong("token139", -1);
        m_config.SetLong("token142", 1);
    }
    void Start(TestCaller& c, int32_t system, CompiledCodeProc code = &CallerStart) {
        Register(c);
        // The resume address has to be in place before the element is queued, since a kernel
        // thread may take it up immediately afterwards.
        c.E()->resume = Address(code);
        EnqPrRunQ(system, c.E());
    }
};

TEST_F(KernelCalls, AVIOfAnExplicitOtherSystemRunsThereWhileItsCallerWaits) {
    // Threads are started for both systems, because the caller runs on 3 and its VI on 7; without
    // the second the call could not complete.
    ASSERT_EQ(StartExecThreads(7), mgNoErr);
    ASSERT_EQ(StartExecThreads(3), mgNoErr);
    // Class "instrument i/o", normal priority: system 7.
    CallTestVI vi(1, 2, 7, &CalleeBody);
    Register(vi, "v");
    TestCaller e("e", 2, vi.V());
    Start(e, 3);
    ASSERT_TRUE(WaitFor([] { return gLog.Has("e back on 3") && gLog.Has("v exit gives 1"); }));
    // The caller may go on before the VI's thread has returned from its exit.
    Events events = gLog.Events();
    // An assertion, because the sort below skips two events and needs at least that many.
    ASSERT_EQ(events.size(), 4u);
    // The last two events come from different threads in either order. Sorting puts "e back on 3"
    // before "v exit gives 1", so one expected list fits both.
    std::sort(events.begin() + 2, events.end());
    EXPECT_EQ(events, (Events{"e calls", "v runs for e on 7 stage 3 at entry", "e back on 3", "v exit gives 1"}));
}

TEST_F(KernelCalls, ASecondCallerWaitsAndRunsTheVIOnTheFirstCallersThread) {
    ASSERT_EQ(StartExecThreads(3), mgNoErr);
    CallTestVI vi(2, kSameAsCallerClass, 3, &CalleeBody);
    Register(vi, "v");
    TestCaller first("first", 2, vi.V()), second("second", 2, vi.V());
    // One yield gives up the only thread while the VI still belongs to the first caller, which
    // lets the second caller run into a busy VI.
    gCalls.yields["first"] = 1;
    // The VI yields only once the second caller is queued behind it (a
    // static: the VI may still wait when an assertion ends the test).
    static std::atomic<bool> queued;
    // Being static, the flag keeps its value when the test is repeated in the same process, so it
    // is reset before use.
    queued.store(false);
    gCalls.holds["first"] = &queued;
    // Registered before the first call starts, but queued by hand further down, once the VI is
    // known to run for the first caller.
    Register(second);
    Start(first, 3);
    ASSERT_TRUE(WaitFor([] { return gLog.Has("v runs for first on 3 stage 0"); }));
    second.E()->resume = Address(&CallerStart);
    EnqPrRunQ(3, second.E());
    // Raised only after the second caller is queued, so the yield is sure to find it there.
    queued.store(true);
    ASSERT_TRUE(WaitFor([] { return gLog.Has("second back on 3"); }));
    // One thread runs everything, so the order is fixed and can be compared as it is. The second
    // caller's call starts before the first exit, and the VI begins for it "at entry" only after
    // the first caller has gone on.
    EXPECT_EQ(gLog.Events(), (Events{"first calls", "v runs for first on 3 stage 0", "second calls",
                                     "v exit gives first", "first back on 3", "v runs for second on 3 stage 0 at entry",
                                     "v exit gives second", "second back on 3"}));
    EXPECT_EQ(first.E()->owner, second.E()->owner);
    EXPECT_EQ(vi.Owner(), nullptr);
}

TEST_F(KernelCalls, ASpinnerOnAOneThreadSystemLetsTheHolderFinish) {
    ASSERT_EQ(StartExecThreads(3), mgNoErr);
    CallTestVI sub(kSubroutinePriority, kSameAsCallerClass, 3, &SubrBody, true);
    Register(sub, "s");
    TestCaller holder("holder", 0, sub.V()), spinner("spinner", 2, sub.V());
    // The holder gives up the thread once inside the subroutine, which leaves the subroutine
    // locked while another caller can run.
    gCalls.parks["holder"] = 1;
    // Lowered before the holder starts; otherwise the park could end before the spinner is queued.
    gParkGo.store(false);
    Register(spinner);
    Start(holder, 3, &SubrCallerStart);
    ASSERT_TRUE(WaitFor([] { return gLog.Has("s runs for holder"); }));
    // The holder parks inside the subroutine once the spinner waits behind it.
    spinner.E()->resume = Address(&SubrCallerStart);
    EnqPrRunQ(3, spinner.E());
    gParkGo.store(true);
    ASSERT_TRUE(WaitFor([] { return gLog.Has("spinner back on 3"); }));
    // The spinner finds the lock taken, spins and lets go of the thread. The holder then resumes,
    // leaves and releases the lock, and only after that does the spinner enter. Were the spinner
    // to keep the thread, the holder could not finish.
    EXPECT_EQ(gLog.Events(), (Events{"holder enters", "s runs for holder", "s parked", "spinner spins", "s leaves",
                                     "holder back on 3", "spinner enters", "s runs for spinner", "s leaves",
                                     "spinner back on 3"}));
    // The spinning state is over, but the saved resume address and data space still hold what was
    // stored when the spin began.
    EXPECT_EQ(spinner.E()->state, 0);
    EXPECT_EQ(spinner.E()->savedResume, Address(&CallerAfter));
    EXPECT_EQ(spinner.E()->savedDS, sub.H());
    EXPECT_EQ(RelaxedLoad(FirstContextOfSystem(3)->subrCaller), nullptr);
}

// Subroutine calls made directly.
struct SubrCall {
    TestContext c;
    CallTestVI sub;
    TestCaller caller;
    // The subroutine priority and the final true set this VI up for the subroutine entry; an
    // ordinary VI is refused there.
    SubrCall() : c(3, 1, 2), sub(kSubroutinePriority, kSameAsCallerClass, 3, &SubrBody, true), caller("e", 2, sub.V()) {
        caller.E()->owner = c.get();
        RelaxedStore(c->current, caller.E());
    }
};

TEST_F(VICallProtocolTest, ASubroutineRunsInlineAndItsExitReleasesIt) {
    SubrCall call;
    EXPECT_EQ(SubrVIEntrance(call.caller.E(), call.sub.V()), kSubrVIEntered);
    // The lock word of the waiting queue stays at 1 for as long as the subroutine runs, which is
    // how another caller finds it busy, and the exit puts it back to 0.
    EXPECT_EQ(*call.sub.V()->waiting.lockWord, 1u);
    EXPECT_EQ(call.sub.Owner(), call.caller.E());
    EXPECT_EQ(RelaxedLoad(call.c->current), call.sub.Element());
    // While a subroutine runs inline, the context remembers whom it runs for; the exit clears this
    // again.
    EXPECT_EQ(RelaxedLoad(call.c->subrCaller), call.caller.E());
    EXPECT_EQ(call.sub.Element()->owner, call.c.get());
    EXPECT_EQ(call.caller.site.callee, call.sub.H()->vi);
    // Unlike VIExit, this exit answers with an element pointer, and null means that the caller
    // does not continue now.
    EXPECT_EQ(SubrVIExit(call.sub.V()), call.caller.E());
    EXPECT_EQ(*call.sub.V()->waiting.lockWord, 0u);
    EXPECT_EQ(call.sub.Owner(), nullptr);
    EXPECT_EQ(RelaxedLoad(call.c->current), call.caller.E());
    EXPECT_EQ(RelaxedLoad(call.c->subrCaller), nullptr);
}

// A busy subroutine VI: a retry, or another instance.
struct BusySubroutine {
    char const* name;
    // Selects what a busy lock leads to: 0 makes the caller spin, kCallSiteOtherInstance makes the
    // entry ask for another instance.
    uint32_t flags;
    // 0 means that there is no other instance, and the entry answers -1. A nonzero number goes on
    // to an ErrorStop procedure.
    int32_t instance;  // what the request answers
    bool outerCaller;  // the context runs subroutines inline for another caller
    int32_t result;
    // The last two rows differ here: without an outer caller the calling element itself changes to
    // state 2, with one it keeps 0 and the outer caller changes to 5.
    uint8_t callerState;
    uint8_t outerState;
    bool errorStop;
};

std::ostream& operator<<(std::ostream& os, BusySubroutine const& s) {
    return os << s.name;
}

BusySubroutine const kBusySubroutines[] = {
    {"TheCallerSpins", 0, 0, false, 0, kSpinningState, 0, false},
    {"NoOtherInstance", kCallSiteOtherInstance, 0, false, -1, 0, 0, false},
    {"AnotherInstanceServesTheCaller", kCallSiteOtherInstance, 7, false, 0, 2, 0, true},
    {"AnotherInstanceServesTheOuterCaller", kCallSiteOtherInstance, 7, true, -1, 0, 5, true},
};

// Keeps the arguments of the latest call and the number of calls, so that a doubled call shows as
// well.
struct ErrorStopCall {
    DSHeader* ds = nullptr;
    int32_t node = 0;
    MgErr error = 0;
    int calls = 0;
};
ErrorStopCall gErrorStop;
int32_t gInstance = 0;

class BusySubroutines : public VICallProtocolTest, public testing::WithParamInterface<BusySubroutine> {};

TEST_P(BusySubroutines, AtTheEntrance) {
    BusySubroutine const& p = GetParam();
    SubrCall call;
    // The caller's own data space, with its ErrorStop procedure.
    MgErr err = mgNoErr;
    DataSpace* const own = DataSpace::CreateDefault(&err, nullptr, 8, kDataSpaceHeaderSize, nullptr);
    ASSERT_NE(own, nullptr);
    // Only errorStop is filled in; the other procedures stay null.
    VICodePtrs procs{};
    procs.errorStop = [](DSHeader* ds, int32_t node, MgErr error, VirtualInstrument*) -> MgErr {
        gErrorStop = {ds, node, error, gErrorStop.calls + 1};
        return mgNoErr;
    };
    own->Header()->codePtrs = &procs;
    call.caller.E()->ds = own->Header();
    call.caller.site.flags = p.flags;
    call.caller.site.node = 12;
    // A recognisable address that is only stored and compared: the spinning caller must save
    // exactly this value so that it can resume there.
    call.caller.E()->resume = 0x5000;
    gErrorStop = {};
    gInstance = p.instance;
    // The answer is read from a global, since the request procedure is a plain function pointer
    // and cannot capture the row.
    SetRequestVIInstance([](QElement*, VIEntry*) { return gInstance; });
    TestCaller outer("outer", 2);
    if (p.outerCaller)
        RelaxedStore(call.c->subrCaller, outer.E());
    *call.sub.V()->waiting.lockWord = 1;

    EXPECT_EQ(SubrVIEntrance(call.caller.E(), call.sub.V()), p.result);
    EXPECT_EQ(call.caller.E()->state, p.callerState);
    EXPECT_EQ(outer.E()->state, p.outerState);
    EXPECT_EQ(RelaxedLoad(call.c->current), call.caller.E());
    EXPECT_EQ(gErrorStop.calls, p.errorStop ? 1 : 0);
    if (p.errorStop) {
        EXPECT_EQ(gErrorStop.ds, own->Header());
        EXPECT_EQ(gErrorStop.node, 12);
        // The instance number from the request, 7, arrives in the error argument, with node 12
        // taken from the call site.
        EXPECT_EQ(gErrorStop.error, 7);
    }
    if (p.callerState == kSpinningState) {
        EXPECT_EQ(call.caller.E()->savedResume, 0x5000u);
        EXPECT_EQ(call.caller.E()->savedDS, call.sub.H());
    }
    // The request procedure is global and is removed so that later tests do not get this one's
    // answer.
    SetRequestVIInstance(nullptr);
    DataSpace::Free(own);
}

INSTANTIATE_TEST_SUITE_P(Subroutine, BusySubroutines, testing::ValuesIn(kBusySubroutines),
                         [](testing::TestParamInfo<BusySubroutine> const& info) { return info.param.name; });

TEST_F(VICallProtocolTest, ACallerWaitingForAnotherInstanceDoesNotContinueAtTheExit) {
    SubrCall call;
    ASSERT_EQ(SubrVIEntrance(call.caller.E(), call.sub.V()), kSubrVIEntered);
    // State 5 is what an outer caller gets when a call further in was passed to another instance.
    // The exit then changes it to 2 and answers null instead of continuing it.
    call.caller.E()->state = 5;
    EXPECT_EQ(SubrVIExit(call.sub.V()), nullptr);
    EXPECT_EQ(call.caller.E()->state, 2);
    EXPECT_EQ(RelaxedLoad(call.c->current), call.caller.E());
    // The lock is released all the same, so other callers can enter although this one waits.
    EXPECT_EQ(*call.sub.V()->waiting.lockWord, 0u);
    CallTestVI plain(2, kSameAsCallerClass, 3, &CalleeBody);
    EXPECT_EQ(SubrVIEntrance(call.caller.E(), plain.V()), -1);
    EXPECT_TRUE(m_reports.contains("NULL or bad VIEntry pointer in SubrVIEntrance"));
    // The refusal comes with -1 and a report, and leaves the ordinary VI's waiting queue intact.
    EXPECT_EQ(plain.V()->waiting.queue->tag, kExecQTag);
}

// The join of parallel paths.
struct Join {
    char const* name;
    // The number of paths that must arrive before the element is ready; each call counts one of
    // them.
    int32_t shortCount;
    int32_t system;
    int32_t requeue;
    bool current;
    bool perElementQueue;
    // One call is made for each entry, in order, and each must give the answer listed.
    std::vector<int32_t> results;
    char const* report;
    char const* queuedOn;  // "table", "entry", "system", "current", "" (nowhere)
};

std::ostream& operator<<(std::ostream& os, Join const& s) {
    return os << s.name;
}

// In the first row a count of 3 needs three calls: the first two answer 0, and the third answers 1
// and makes the element current. A count of 0 is reported and the element is not scheduled,
// however often the join is called.
Join const kJoins[] = {
    {"TheThirdOfThreePathsContinuesInPlaceOfTheCurrent", 3, 0, 0, true, false, {0, 0, 1}, "", "current"},
    {"AZeroCountNeverGetsReady", 0, 0, 0, true, false, {0, 0}, "zero shortCount!! in CondSchedClmp()", ""},
    {"ReadyOntoItsElementsQueue", 1, kDataSpaceRunQueue, 1, true, true, {1}, "", "table"},
    {"ReadyOntoTheVIEntryQueueWithoutATable", 2, kDataSpaceRunQueue, 1, true, false, {0, 1},
     "Ooops....the base runQ element should be initialized", "entry"},
    {"ReadyOntoTheSystemOfItsPriorityInAClass", 1, 2, 1, true, false, {1}, "", "system"},
    {"NoCurrentElement", 1, 0, 0, false, false, {0}, "NULL thisQE in CondSchedClmp()", "entry"},
};

class Joins : public VICallProtocolTest, public testing::WithParamInterface<Join> {};

TEST_P(Joins, OfParallelPaths) {
    Join const& p = GetParam();
    // Three separate queues, so that each possible destination can be told from the others.
    TestContext c(3, 1, 2), entryQueue(31, 1, 2), tableQueue(32, 1, 2);
    TestHeader h(3);
    TestHeader other(2);
    QElement* const q = h.Top();
    QElement* const t = other.Top();
    t->owner = c.get();
    // The element t is current before the join, and stays so unless the joined element takes its
    // place.
    RelaxedStore(c->current, t);
    h.h.viEntry.runQueue = &entryQueue.rq;
    // When this table is set, its queue is preferred to the VI entry's; without it the entry's
    // queue is used and a warning is expected.
    PrEQ* table[2] = {&tableQueue.rq, nullptr};
    if (p.perElementQueue)
        h.h.elementRunQueues = table;
    q->shortCount = p.shortCount;
    for (int32_t expected : p.results)
        EXPECT_EQ(CondSchedClmp(q, p.system, p.requeue, p.current ? t : nullptr), expected);
    if (*p.report)
        EXPECT_TRUE(m_reports.contains(p.report));
    else
        EXPECT_EQ(m_reports.count(kDWarn), 0u);
    std::string const where = p.queuedOn;
    EXPECT_EQ(!tableQueue.Queued().empty(), where == "table");
    EXPECT_EQ(!entryQueue.Queued().empty(), where == "entry");
    // The 3 is the value that h was built with, and the 2 is the class that the matching row
    // passes in its system field.
    PrEQ* const system = RunQueueOfSystem(SystemForPriorityAndClass(3, 2));
    EXPECT_EQ(FirstInExecQ(system->runQ) == q, where == "system");
    if (where == "system")
        RemExecQ(system, q);
    // An element that becomes current also takes over the context as its owner; one that is queued
    // leaves t in place.
    EXPECT_EQ(RelaxedLoad(c->current), where == "current" ? q : t);
    if (where == "current") {
        EXPECT_EQ(q->owner, c.get());
    }
    // Removes the joined element from the queues before its header is destroyed.
    for (TestContext* x : {&entryQueue, &tableQueue})
        while (DeQUnprotected(x->rq.runQ)) {
        }
}

INSTANTIATE_TEST_SUITE_P(Join, Joins, testing::ValuesIn(kJoins),
                         [](testing::TestParamInfo<Join> const& info) { return info.param.name; });

}  // namespace ZB_FILE_LOCAL
