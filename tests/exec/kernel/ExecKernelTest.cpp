// The kernel loop: elements entered at their resume address on a thread of
// their system, yielding at the ticker and rescheduled, finished, continued,
// dropped on a status or a missing address; and the user-interface pass,
// which ends on a pending window event.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/VICallTestSupport.h"
#include "manager/app/DeviceManager.h"
#include "manager/app/EventQueue.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using Events = std::vector<std::string>;

// Elements by name, for the continuations below.
std::map<QElement const*, std::string> gNames;

// Uses at, so an element that was not registered through Element throws and is not logged under an
// empty name.
std::string NameOf(void* qe) {
    return gNames.at(static_cast<QElement*>(qe));
}

uintptr_t Done(void*, void*, void* qe, void*) {
    gLog.Add(NameOf(qe) + " done");
    return 0;
}

uintptr_t Again(void*, void*, void* qe, void*) {
    gLog.Add(NameOf(qe) + " again");
    return 0;
}

// Set once the element that is to run next is queued.
std::atomic<bool> gNextQueued{false};

// Runs, once the next element is queued, until the ticker zeroes its
// countdown, then gives way.
uintptr_t UntilTheTick(void*, void* yield, void* qe, void*) {
    gLog.Add(NameOf(qe) + " runs");
    // Holds the element until the next one is queued. Otherwise the tick could come while the
    // queue was still empty, and "a again" would be logged before "b done".
    WaitFor([] { return gNextQueued.load(); });
    gLog.Add(WaitForCountdown(yield) ? NameOf(qe) + " yields" : "no tick");
    // The address is where the kernel goes on when the element's turn comes round again.
    return Address(&Again);
}

// Continues at once.
uintptr_t GoesOn(void*, void*, void* qe, void*) {
    // Leaves the countdown alone, unlike UntilTheTick, so handing back an address is tested
    // without a forced yield.
    gLog.Add(NameOf(qe) + " runs");
    return Address(&Again);
}

// 3 is neither the zero of a finished element nor the address of any code, so the kernel has to
// take it for a status.
uintptr_t Status3(void*, void*, void* qe, void*) {
    gLog.Add(NameOf(qe) + " runs");
    return 3;
}

// On the user-interface pass: the countdown register runs out and, when
// asked, a window event is pending.
std::atomic<bool> gPostEvent{false};
uintptr_t EndsTheSlice(void*, void*, void* qe, void*) {
    gLog.Add(NameOf(qe) + " runs");
    if (gPostEvent.load()) {
        WEvent event{};
        event.what = kWEvTimer;
        event.who = wAPPWIND;
        EXPECT_EQ(WQueueEvent(&event, 0, 0), mgNoErr);
    }
    // Zero in the countdown register means that the slice is spent. The event is queued first, so
    // it is already pending when the kernel gets control back.
    CDRegStore(0);
    return Address(&Again);
}

class ExecKernelTest : public ExecSystemsTest {
protected:
    // System 3 with a single thread.
    void Configure() override {
        // One thread makes the order of the log the order of the queue. With a second one, b could
        // run beside a and the exact sequences below would not hold.
        m_config.SetLong("token139", -1);
        m_config.SetLong("token142", 1);
    }
    void SetUp() override {
        ExecSystemsTest::SetUp();
        gNames.clear();
        ASSERT_EQ(StartExecThreads(3), mgNoErr);
    }
    void TearDown() override {
        // The names go only after the base class has torn down, because bodies look them up on the
        // system's threads.
        ExecSystemsTest::TearDown();
        gNames.clear();
    }
    // Call this before queueing the element: a thread may enter it at once, and it then needs both
    // its resume address and its name.
    QElement* Element(TestHeader& h, std::string const& name, CompiledCodeProc code) {
        gNames[h.Top()] = name;
        h.Top()->resume = Address(code);
        return h.Top();
    }
    CallTestScope m_scope;
};

class KernelScenarios;

struct KernelScenario {
    char const* name;
    // The scenarios are lambdas in a table and not members, so they get the fixture by reference
    // and use what KernelScenarios makes public.
    std::function<void(KernelScenarios&)> run;
};

// Lets googletest print a scenario by its name, as it has no useful way to print a std::function.
std::ostream& operator<<(std::ostream& os, KernelScenario const& s) {
    return os << s.name;
}

class KernelScenarios : public ExecKernelTest, public testing::WithParamInterface<KernelScenario> {
public:
    using ExecKernelTest::Element;
    CapturedReports& Reports() { return m_reports; }
};

// Needs both conditions: an element being run is no longer in the queue, and a queued one is not
// yet current. Looking at the first context is enough for system 3, which has a single thread
// here.
bool Idle(int32_t system) {
    ExecContext const* const c = FirstContextOfSystem(system);
    return RelaxedLoad(c->current) == nullptr && ExecQCount(RunQueueOfSystem(system)->runQ) == 0;
}

KernelScenario const kKernelScenarios[] = {
    {"AnElementYieldsAtTheTickAndTheNextOneRuns",
     [](KernelScenarios& t) {
         TestHeader a(2), b(2);
         gNextQueued = false;
         EnqPrRunQ(3, t.Element(a, "a", &UntilTheTick));
         ASSERT_TRUE(WaitFor([] { return gLog.Has("a runs"); }));
         EnqPrRunQ(3, t.Element(b, "b", &Done));
         // Set only after b is named and queued. While a waits for it, a does not read the name
         // table, so adding b's name does not collide with a lookup.
         gNextQueued = true;
         ASSERT_TRUE(WaitFor([] { return gLog.Has("a again"); }));
         // At the tick a goes back into the queue behind b, so b finishes before a is entered
         // again at Again.
         EXPECT_EQ(gLog.Events(), (Events{"a runs", "a yields", "b done", "a again"}));
         EXPECT_EQ(a.Top()->resume, Address(&Again));
     }},
    {"AResumeAddressIsStoredAndEnteredNext",
     [](KernelScenarios& t) {
         TestHeader a(2);
         EnqPrRunQ(3, t.Element(a, "a", &GoesOn));
         ASSERT_TRUE(WaitFor([] { return gLog.Has("a again"); }));
         EXPECT_EQ(gLog.Events(), (Events{"a runs", "a again"}));
         EXPECT_EQ(a.Top()->resume, Address(&Again));
         EXPECT_TRUE(WaitFor([] { return Idle(3); }));
     }},
    {"AnElementThatRanToItsEndIsDropped",
     [](KernelScenarios& t) {
         TestHeader a(2);
         EnqPrRunQ(3, t.Element(a, "a", &Done));
         // Waits for idleness as well as for the log, because the body logs before it returns and
         // the kernel drops the element only after that.
         ASSERT_TRUE(WaitFor([] { return gLog.Has("a done") && Idle(3); }));
         // A return of zero stores nothing: the resume address is still the one the element was
         // entered at.
         EXPECT_EQ(a.Top()->resume, Address(&Done));
         EXPECT_FALSE(ElementIsLinked(a.Top()));
         EXPECT_EQ(a.Top()->owner, FirstContextOfSystem(3));
         EXPECT_EQ(gLog.Events(), (Events{"a done"}));
     }},
    {"AStatusInsteadOfAnAddressIsReportedAndTheElementDropped",
     [](KernelScenarios& t) {
         TestHeader a(2);
         EnqPrRunQ(3, t.Element(a, "a", &Status3));
         // Waits for the report and not for "a runs", which is logged before the kernel has seen
         // the status.
         ASSERT_TRUE(WaitFor([&] { return t.Reports().contains("kernel got status 3 instead of a resume address, qe:"); }));
         EXPECT_TRUE(WaitFor([] { return Idle(3); }));
         EXPECT_EQ(t.Reports().last().level, kDWarnInternal);
         EXPECT_EQ(a.Top()->resume, Address(&Status3));
         EXPECT_EQ(gLog.Events(), (Events{"a runs"}));
     }},
    {"AnElementWithoutResumeAddressIsReportedAndDropped",
     [](KernelScenarios& t) {
         TestHeader a(2), b(2);
         QElement* const e = t.Element(a, "a", nullptr);
         EnqPrRunQ(3, e);
         // Queued behind the faulty element to show that the loop drops that one and carries on
         // with the next.
         EnqPrRunQ(3, t.Element(b, "b", &Done));
         ASSERT_TRUE(WaitFor([] { return gLog.Has("b done"); }));
         EXPECT_TRUE(t.Reports().contains("no pc for current element qe:"));
         EXPECT_EQ(t.Reports().last().level, kDWarn);
         EXPECT_TRUE(WaitFor([] { return Idle(3); }));
     }},
    {"TheUserInterfacePassEndsOnAPendingWindowEvent",
     [](KernelScenarios& t) {
         ASSERT_EQ(WEventQueueInit(1), mgNoErr);
         ExecContext* const ui = UIExecContext();
         TestHeader a(1), b(1);
         QElement* const ea = t.Element(a, "a", &EndsTheSlice);
         QElement* const eb = t.Element(b, "b", &Done);
         for (bool event : {true, false}) {
             gLog.Clear();
             gPostEvent.store(event);
             // The pass before left Again here, so the first body has to be set anew for each
             // round.
             ea->resume = Address(&EndsTheSlice);
             EnQProtected(ui->runQueue, ea);
             EnQProtected(ui->runQueue, eb);
             // Runs the pass on the test's own thread and returns when it ends, so the checks
             // below need no waiting.
             ExecKernelLoop(ui, 0);
             if (event) {
                 // a gave way with its slice spent, and b never ran.
                 EXPECT_EQ(gLog.Events(), (Events{"a runs"}));
                 EXPECT_EQ(RelaxedLoad(ui->current), nullptr);
                 // Two elements: a, put back after its slice, and b, which was never taken out.
                 EXPECT_EQ(ExecQCount(ui->runQueue->runQ), 2);
                 EXPECT_EQ(ea->resume, Address(&Again));
                 EXPECT_EQ(CDRegLoad(), 0u);
                 // Closing and reopening the window queue gets rid of the posted event, which
                 // would otherwise end the second pass early too.
                 WEventQueueInit(0);
                 ASSERT_EQ(WEventQueueInit(1), mgNoErr);
                 // Empties the run queue, as both elements are queued again in the next round.
                 while (DeQUnprotected(ui->runQueue->runQ)) {
                 }
             } else {
                 // Without an event the spent slice only sends a behind b, and the pass goes on
                 // until the queue is empty.
                 EXPECT_EQ(gLog.Events(), (Events{"a runs", "b done", "a again"}));
                 EXPECT_EQ(ExecQCount(ui->runQueue->runQ), 0);
             }
         }
         EXPECT_EQ(ui->runQueue->waiting.load(), 1);
         WEventQueueInit(0);
     }},
};

TEST_P(KernelScenarios, Run) {
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Kernel, KernelScenarios, testing::ValuesIn(kKernelScenarios),
                         [](testing::TestParamInfo<KernelScenario> const& info) { return info.param.name; });

}  // namespace ZB_FILE_LOCAL
