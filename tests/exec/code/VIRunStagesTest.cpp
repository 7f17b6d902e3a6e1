// The run procedure's stage machine: every stage from 0 to 24 with its
// result and its side effects (the code entered, internal messages posted,
// reports), an unknown stage, and an element of another data space.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <future>
#include <optional>
#include <thread>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "exec/code/VIRunStages.h"
#include "exec/code/SubrVICalls.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/ThMutex.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

// Differs from the stage machine's small results (0 to 4) and from every address built on
// kCodeBase, so a stage that returns it must have passed on what the compiled code returned.
constexpr uintptr_t kCodeResult = 0x5A5A0;
// Offsets in the test data are added to this base: a call record's 0x10 becomes the return address
// 0x100010.
constexpr uintptr_t kCodeBase = 0x100000;

// What the compiled code of a test was entered with.
struct Entered {
    void* ds;
    void* countdown;
    void* element;
    void* callbacks;
};
// Global because the code entry is a plain function pointer that cannot carry a capture. Nothing
// guards the vector, so TestCode must not run on two threads at once; the four-thread test
// installs its own entry for that reason.
std::vector<Entered> gEntered;

uintptr_t TestCode(void* ds, void* countdown, void* element, void* callbacks) {
    gEntered.push_back({ds, countdown, element, callbacks});
    return kCodeResult;
}

struct ErrorStopCall {
    int32_t node;
    MgErr err;
};
std::vector<ErrorStopCall> gErrorStops;

// Stands in the table's errorStop entry. It keeps only the node and the error, which the stage 19
// cases check, and reports success to the stage.
MgErr RecordErrorStop(DSHeader*, int32_t node, MgErr err, VirtualInstrument*) {
    gErrorStops.push_back({node, err});
    return mgNoErr;
}

std::vector<QElement*> gResumedWaiters;

// DCO 0 on lists 1, 4 and 5; DCO 1 on lists 3 and 6; a parameter table of
// no terminals; three entries of table A.
VISpec RunSpec() {
    // The lists are given by position, list 1 first: the {1} in third place is DCO 1 on list 3.
    // Three entries in table A make its index 1, which the probe cases use, a valid one.
    VISpec spec;
    spec.dcos = {DCOSpec{}, DCOSpec{}};
    spec.lists = {{{0}, {}, {1}, {0}, {0}, {1}}};
    spec.tableA = 3;
    spec.paramTerminals = 0;
    return spec;
}

// A data space after Init with the normal procedures, its own compiled
// code, a context for its elements and a call record.
struct Rig {
    // The element points at the context, and its savedResume may hold the address of the call
    // record, so a Rig must stay where it was built. The four-thread test holds its rigs through
    // unique_ptr for this.
    TestVI vi{RunSpec()};
    // Empty until Linked() is called, so only cases whose setup calls it may dereference it.
    std::optional<TestVI> linked;
    ExecContext context{};
    QElement* element;
    // Word 1 is the offset of the normal return and word 2 that of an aborted one: with abort set,
    // stages 18 and 21 give 0x100000 + 0x20. The stage 19 cases put an error code in word 2
    // instead.
    int32_t call[12] = {0, 0x10, 0x20, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    int32_t completion[13] = {};

    Rig() {
        DSHeader* const h = vi.H();
        // EXPECT rather than ASSERT, since gtest's fatal assertions return from the function and
        // cannot be used in a constructor. Linked() has the same limit because it returns a
        // reference.
        EXPECT_EQ(NormalVIInitProc(h), mgNoErr);
        VINormalInitCProcsHelper(h);
        // The test's routines go in after both init calls, so they are the ones in the table
        // whatever those calls put there.
        vi.Table().codeEntry = TestCode;
        vi.Table().errorStop = RecordErrorStop;
        h->codeBase = kCodeBase;
        element = &h->topElement;
        // Owner and current tie the element and the context together in both directions.
        // ExpectEnteredOwnCode relies on it: it compares the entered element with context.current,
        // and callerContext with the owner.
        element->owner = &context;
        context.current = element;
        context.yieldCountdown = 5;
    }
    DSHeader* H() { return vi.H(); }
    QElement* VIElement() { return &vi.H()->viEntry.element; }
    ParamTable* Params() { return static_cast<ParamTable*>(vi.H()->paramTable); }
    // Builds a second VI and makes it the callee of this rig's data space. Both tables hold
    // TestCode, so only the recorded data space tells whose code ran. A second call would destroy
    // the first callee and leave references to it dangling.
    TestVI& Linked() {
        linked.emplace(RunSpec());
        EXPECT_EQ(NormalVIInitProc(linked->H()), mgNoErr);
        VINormalInitCProcsHelper(linked->H());
        linked->Table().codeEntry = TestCode;
        vi.H()->linkedDataSpace = linked->DS();
        return *linked;
    }
    // Stages 17, 18, 19, 21 and 22 find their call record through this field. Stage 17 is expected
    // to clear it, so the record serves one return only.
    void UseCallRecord() { element->savedResume = reinterpret_cast<uintptr_t>(call); }
};

// One row of the table. An empty setup or check is skipped. The posts must match exactly, in
// number and order, and a null report means that no report at all is allowed; the level is then
// ignored.
struct StageCase {
    char const* what;
    int32_t stage;
    std::function<void(Rig&)> setup;
    uintptr_t result;
    std::vector<int32_t> posts;
    char const* report;  // a report at level
    _DebugOutputLevel level;
    std::function<void(Rig&)> check;
};

class VIRunStagesTest : public testing::Test {
protected:
    void SetUp() override {
        gEntered.clear();
        gErrorStops.clear();
        gResumedWaiters.clear();
        // The lambdas stored in the probe hooks capture nothing, so they can become plain function
        // pointers; this one leaves its trace in a global.
        gExecProbeHooks.resumeProbeWaiter.store([](QElement* e) {
            gResumedWaiters.push_back(e);
            return int32_t{0};
        });
    }
    void TearDown() override {
        gExecProbeHooks.resumeProbeWaiter.store(nullptr);
        // One stage 17 case installs this hook and the loop does not remove it, so the rows after
        // that case run with it still in place. It is cleared here so that it does not outlive the
        // test.
        gExecProbeHooks.probeCallReturnCheck.store(nullptr);
    }

    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

// The data space entered is passed in because stage 2 runs the callee's code, while the running
// state and caller context are always checked on the caller's own header. The ASSERT leaves only
// this helper; the calling check goes on.
void ExpectEnteredOwnCode(Rig& r, DSHeader* ds) {
    ASSERT_EQ(gEntered.size(), 1u);
    EXPECT_EQ(gEntered[0].ds, ds);
    EXPECT_EQ(gEntered[0].countdown, &r.context.yieldCountdown);
    EXPECT_EQ(gEntered[0].element, r.context.current);
    EXPECT_EQ(gEntered[0].callbacks, static_cast<void*>(gGenCallbacks));
    EXPECT_EQ(r.H()->topElement.state, 1) << "running";
    EXPECT_EQ(r.H()->topElement.callerContext, r.H()->topElement.owner);
}

// Takes a Rig it does not use so that it can stand directly in a row as the check.
void ExpectNoCode(Rig&) {
    EXPECT_TRUE(gEntered.empty());
}

// Each row starts from a fresh Rig, so its setup states only what differs from a normal VI. A
// result is one of three kinds: a small number from 0 to 4, kCodeResult when code was entered, or
// kCodeBase plus an offset when a call returns.
StageCase const kCases[] = {
    {"0: from the top",
     0,
     [](Rig& r) {
         // These fields start non-zero so that the check proves the stage clears them; left at
         // zero, the check would pass without any clearing.
         r.H()->pendingStart = 5;
         r.H()->retryRequested = 1;
         r.H()->callSiteFlagged = 1;
         r.vi.Datum(1)[kDatumUpdated] = 1;
         r.Params()->flags = 0xFFFF;
     },
     kCodeResult,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         ExpectEnteredOwnCode(r, r.H());
         EXPECT_EQ(r.H()->topElement.runStage, 5);
         EXPECT_EQ(r.H()->startedFromTop, 1);
         // The OR is zero only if all three fields are zero, so one line covers them.
         EXPECT_EQ(r.H()->pendingStart | r.H()->retryRequested | r.H()->callSiteFlagged, 0);
         EXPECT_EQ(r.Params()->flags, 0u);
         EXPECT_EQ(*r.vi.Slot(0), &r.vi.Value<int32_t>(0)) << "the list 5 slot rebound";
         EXPECT_EQ(r.vi.Datum(1)[kDatumUpdated], 0) << "list 3 no longer updated";
     }},
    {"0: from the top while being reset",
     0,
     [](Rig& r) { r.H()->topElement.abort = 1; },
     0,
     {6},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         ExpectNoCode(r);
         EXPECT_EQ(Hooks().posts[0].a[0], reinterpret_cast<intptr_t>(r.vi.DS()));
     }},
    {"1", 1, nullptr, 0, {}, "NormalVIRunProc kcProcCallStage!!", kDWarn, ExpectNoCode},
    {"2: through the linked data space",
     2,
     [](Rig& r) { r.Linked(); },
     kCodeResult,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         ExpectEnteredOwnCode(r, r.linked->H());
         EXPECT_EQ(r.H()->topElement.runStage, 6);
         EXPECT_EQ(r.H()->runCounter, 1u);
         // Only the low 16 bits are compared here, whereas stage 23 checks the whole word.
         EXPECT_EQ(r.Params()->flags & 0xFFFF, 0xFFFFu);
     }},
    {"2: through the linked data space while being reset",
     2,
     [](Rig& r) {
         r.Linked();
         r.H()->topElement.abort = 1;
     },
     0,
     {6},
     nullptr,
     kDPrintf,
     ExpectNoCode},
    {"3", 3, nullptr, 0, {}, "NormalVIRunProc kcProcRunningStage", kDWarn, nullptr},
    {"4", 4, nullptr, 0, {}, "NormalVIRunProc kcProcReturnStage", kDWarn, nullptr},
    {"5: the data space is finished", 5, nullptr, 0, {6}, nullptr, kDPrintf, nullptr},
    {"6: completion without a waiting caller", 6, nullptr, 0, {6}, nullptr, kDPrintf, nullptr},
    {"6: completion for a synchronous caller",
     6,
     [](Rig& r) {
         r.completion[kCompletionSynchronous] = 1;
         r.H()->completionRecord = r.completion;
     },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.completion[kCompletionResult], 2);
         EXPECT_EQ(r.H()->runCounter, 1u);
         EXPECT_EQ(r.H()->topElement.state, 0);
     }},
    {"6: completion of a reset run for a synchronous caller",
     6,
     [](Rig& r) {
         r.completion[kCompletionSynchronous] = 1;
         r.H()->completionRecord = r.completion;
         r.H()->topElement.abort = 1;
         r.VIElement()->abort = 1;
         // State and abort are set on both elements as a reset leaves them, so the zero expected
         // below shows that completion clears them. The result recorded for the caller is then 4
         // instead of 2.
         r.VIElement()->state = 3;
     },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.completion[kCompletionResult], 4);
         EXPECT_EQ(r.H()->topElement.abort | r.VIElement()->abort | r.VIElement()->state, 0);
     }},
    {"7: the run ends with nothing for the panel",
     7,
     nullptr,
     1,
     {},
     nullptr,
     kDPrintf,
     [](Rig&) {
         ASSERT_EQ(Hooks().writes.size(), 1u) << "list 1 copied to its object";
         EXPECT_EQ(Hooks().writes[0][1], 0);
         EXPECT_EQ(Hooks().writes[0][2], 0) << "from the slot";
     }},
    {"7: a value waits for the panel",
     7,
     [](Rig& r) { r.vi.Datum(1)[kDatumPending] = 1; },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         // With a value pending, the stage asks for a panel update and moves the VI element to
         // stage 8 instead of ending the run. List 1 is not written in this pass, unlike in the
         // row above.
         EXPECT_EQ(r.VIElement()->runStage, 8);
         ASSERT_EQ(Hooks().updates.size(), 1u);
         EXPECT_EQ(Hooks().updates[0], (std::array<intptr_t, 4>{reinterpret_cast<intptr_t>(r.H()), 0, 2, 3}));
         EXPECT_TRUE(Hooks().writes.empty());
     }},
    {"8: a subroutine run at top level",
     8,
     [](Rig& r) { r.H()->callSiteFlagged = 0; },
     1,
     {},
     "subroutine not to run top level",
     kDWarn,
     nullptr},
    {"8: a subroutine run by its caller",
     8,
     [](Rig& r) { r.H()->callSiteFlagged = 1; },
     1,
     {},
     nullptr,
     kDPrintf,
     nullptr},
    {"9: a restart is pending",
     9,
     [](Rig& r) { r.H()->pendingStart = 0x0A; },
     0,
     {1},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         Posted const& p = Hooks().posts[0];
         EXPECT_EQ(p.a[0], reinterpret_cast<intptr_t>(r.vi.VI()));
         EXPECT_EQ(p.a[1], reinterpret_cast<intptr_t>(r.VIElement()));
         EXPECT_EQ(p.a[2], reinterpret_cast<intptr_t>(r.H()));
         EXPECT_EQ(p.a[3], 0);
         // The pending value 0x0A is 0x08 + 0x02. The message carries 0x08 and the stage removes
         // just that bit, so 0x02 stays pending.
         EXPECT_EQ(p.a[4], 0x08);
         EXPECT_EQ(r.H()->pendingStart, 0x02);
         EXPECT_EQ(r.VIElement()->state, 3);
         EXPECT_EQ(r.VIElement()->runStage, 10);
     }},
    {"9: nothing pending", 9, nullptr, 1, {}, nullptr, kDPrintf, nullptr},
    {"9: the VI element is being reset",
     9,
     [](Rig& r) { r.VIElement()->abort = 1; },
     2,
     {},
     nullptr,
     kDPrintf,
     nullptr},
    {"10: a retry is requested",
     10,
     [](Rig& r) {
         r.H()->retryRequested = 1;
         r.vi.Info().resumeOffset = 0x30;
     },
     0,
     {7},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         // The resume address is the code base plus the offset set above: 0x100000 + 0x30 =
         // 0x100030.
         EXPECT_EQ(r.VIElement()->resume, kCodeBase + 0x30);
         EXPECT_EQ(Hooks().posts[0].a[0], reinterpret_cast<intptr_t>(r.H()));
     }},
    {"10: no retry", 10, nullptr, 1, {}, nullptr, kDPrintf, nullptr},
    {"11: the panel is told",
     11,
     [](Rig& r) { r.H()->panelNotify = 1; },
     0,
     {2},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.VIElement()->runStage, 12);
         EXPECT_EQ(r.VIElement()->state, 4);
         EXPECT_EQ(Hooks().posts[0].a[2], reinterpret_cast<intptr_t>(r.H()));
     }},
    {"11: no panel to tell", 11, nullptr, 3, {}, nullptr, kDPrintf, nullptr},
    {"12", 12, nullptr, 3, {}, nullptr, kDPrintf, nullptr},
    {"13: indicators refreshed", 13, nullptr, 4, {}, nullptr, kDPrintf, nullptr},
    {"14: refreshed, no panel service", 14, nullptr, 4, {}, nullptr, kDPrintf, nullptr},
    {"14: the panel needs service",
     14,
     [](Rig& r) { r.H()->panelService = 1; },
     4,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) { EXPECT_EQ(r.VIElement()->runStage, 15); }},
    {"15", 15, nullptr, 4, {}, nullptr, kDPrintf, nullptr},
    {"16", 16, nullptr, 2, {}, nullptr, kDPrintf, nullptr},
    {"17: a call returns",
     17,
     [](Rig& r) { r.UseCallRecord(); },
     kCodeBase + 0x10,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.element->runStage, 4);
         EXPECT_EQ(r.element->savedResume, 0u) << "call record cleared";
         EXPECT_EQ(r.element->resume, kCodeBase + 0x10);
     }},
    {"17: the call waits for a probe VI",
     17,
     [](Rig& r) {
         r.UseCallRecord();
         r.call[3] = 1;
         static_cast<uint32_t*>(r.H()->tableA)[1] = 0x0100;
         // The hook answers 1 only for a byte of 1, the value that bits 8 to 15 of 0x0100 hold.
         // The stage then returns 0 instead of an address and parks the element at stage 21, which
         // gives the return address later.
         gExecProbeHooks.probeCallReturnCheck.store(
             [](int32_t, int32_t, DataSpace*, QElement*, int32_t byte) { return byte == 1 ? 1 : 0; });
     },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) { EXPECT_EQ(r.element->runStage, 21); }},
    {"18: the return address",
     18,
     [](Rig& r) {
         r.UseCallRecord();
         r.call[3] = 2;
     },
     kCodeBase + 0x10,
     {55},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(Hooks().posts[0].a[0], reinterpret_cast<intptr_t>(r.vi.VI()));
         EXPECT_EQ(r.element->runStage, 4);
     }},
    {"18: the return address of an aborted call",
     18,
     [](Rig& r) {
         r.UseCallRecord();
         r.element->abort = 1;
     },
     kCodeBase + 0x20,
     {},
     nullptr,
     kDPrintf,
     nullptr},
    {"19: an error return",
     19,
     [](Rig& r) {
         r.UseCallRecord();
         r.call[2] = 1234;
     },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.element->state, 2);
         EXPECT_EQ(r.element->resume, kCodeBase + 0x10);
         ASSERT_EQ(gErrorStops.size(), 1u);
         EXPECT_EQ(gErrorStops[0].node, 0);
         EXPECT_EQ(gErrorStops[0].err, 1234);
     }},
    {"19: an error return of a subroutine VI, the context's error",
     19,
     [](Rig& r) {
         r.UseCallRecord();
         // With no error in the call record, the one in the context's errorWord is what reaches
         // errorStop, hence the 56 expected below.
         r.call[2] = 0;
         r.H()->lockWordOption = 1;
         r.context.errorWord = 56;
     },
     kCodeBase + 0x10,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.context.current->state, 5);
         ASSERT_EQ(gErrorStops.size(), 1u);
         EXPECT_EQ(gErrorStops[0].err, 56);
     }},
    {"20: the end of a subroutine run",
     20,
     [](Rig& r) { r.H()->callSiteFlagged = 1; },
     1,
     {},
     nullptr,
     kDPrintf,
     nullptr},
    {"21: an aborted return",
     21,
     [](Rig& r) {
         r.UseCallRecord();
         r.element->abort = 1;
     },
     kCodeBase + 0x20,
     {},
     nullptr,
     kDPrintf,
     nullptr},
    {"21: the return after a probe VI",
     21,
     [](Rig& r) {
         r.UseCallRecord();
         r.element->state = 7;
     },
     kCodeBase + 0x10,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.element->state, 1);
         EXPECT_EQ(static_cast<uint32_t*>(r.H()->tableA)[1], 0x20u);
     }},
    {"22: the call-return step",
     22,
     [](Rig& r) { r.UseCallRecord(); },
     kCodeBase + 0x10,
     {},
     nullptr,
     kDPrintf,
     nullptr},
    {"23: with parameters",
     23,
     nullptr,
     kCodeResult,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         ExpectEnteredOwnCode(r, r.H());
         EXPECT_EQ(r.Params()->flags, 0x0000FFFFu);
         EXPECT_EQ(r.H()->topElement.runStage, 24);
         EXPECT_EQ(r.H()->topElement.callSite, r.Params());
     }},
    {"23: with parameters while being reset",
     23,
     [](Rig& r) {
         r.element->abort = 1;
         r.element->state = 3;
     },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         ExpectNoCode(r);
         EXPECT_EQ(r.element->state | r.element->abort, 0);
     }},
    {"24: the end of a run",
     24,
     [](Rig& r) { r.element->state = 3; },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.element->state, 0);
         EXPECT_TRUE(gResumedWaiters.empty());
     }},
    {"24: the end of a run another element waits for",
     24,
     [](Rig& r) { r.H()->runEndWaiter = r.VIElement(); },
     0,
     {},
     nullptr,
     kDPrintf,
     [](Rig& r) {
         EXPECT_EQ(r.H()->runEndWaiter, nullptr);
         ASSERT_EQ(gResumedWaiters.size(), 1u);
         EXPECT_EQ(gResumedWaiters[0], r.VIElement());
     }},
    {"25: an unknown stage", 25, nullptr, 0, {}, "VINormalCRoutine: Unknow stage", kDWarnInternal, ExpectNoCode},
    {"an element of another data space behaves as stage 1",
     0,
     [](Rig& r) {
         // Swaps the element but not the header: the loop sets stage 0 on the callee's element and
         // passes it with the caller's header. The mismatch overrides the stage, so the report of
         // stage 1 appears and no code is entered.
         r.Linked();
         r.element = &r.linked->H()->topElement;
     },
     0,
     {},
     "NormalVIRunProc kcProcCallStage!!",
     kDWarn,
     ExpectNoCode},
};

// Drives the stage machine one call at a time: each row sets the stage by hand, calls the routine
// once and compares the result, the posts and the reports before its own check.
TEST_F(VIRunStagesTest, EachStageHasItsResultAndEffects) {
    for (StageCase const& c : kCases) {
        SCOPED_TRACE(c.what);
        // The hooks, globals and reports are shared by all rows, so they are emptied for each one.
        // This comes before the Rig is built, so anything that building or setup records counts
        // against the row.
        Hooks().posts.clear();
        Hooks().updates.clear();
        Hooks().writes.clear();
        gEntered.clear();
        gErrorStops.clear();
        gResumedWaiters.clear();
        m_reports.clear();
        Rig r;
        if (c.setup)
            c.setup(r);
        // Set after the setup, because a setup may replace r.element.
        r.element->runStage = c.stage;
        EXPECT_EQ(VINormalCRoutine(r.H(), r.element), c.result);
        EXPECT_EQ(PostedMessages(), c.posts);
        if (c.report) {
            EXPECT_EQ(m_reports.count(), 1u);
            EXPECT_EQ(m_reports.last().text, c.report);
            EXPECT_EQ(m_reports.last().level, c.level);
        } else {
            // The message is evaluated only when the comparison fails, so last() is not called on
            // an empty list.
            EXPECT_EQ(m_reports.count(), 0u) << m_reports.last().text;
        }
        if (c.check)
            c.check(r);
    }
}

// The code is entered without "dsRights": another thread takes it while
// the code runs.
TEST_F(VIRunStagesTest, TheCodeIsEnteredWithTheMutexReleased) {
    // The three stages that enter compiled code; stage 2 enters that of the linked callee, so it
    // needs a link and the callee's entry replaced as well.
    for (int32_t stage : {0, 2, 23}) {
        SCOPED_TRACE(stage);
        Rig r;
        if (stage == 2)
            r.Linked();
        ASSERT_EQ(ThMutexCreate(&r.H()->viEntry.dsRights, "dsRights"), mgNoErr);
        // The taker is joined after the run, so that a held mutex fails the
        // test instead of blocking it.
        static ThMutex s_mutex;
        static bool s_free;
        // Static, not local to the entry: the destructor of a future from std::async waits for its
        // task. If the mutex were held, a local one would block inside the code and the mutex
        // would never be released.
        static std::future<void> s_taken;
        s_mutex = r.H()->viEntry.dsRights;
        s_free = false;
        r.vi.Table().codeEntry = [](void*, void*, void*, void*) -> uintptr_t {
            // launch::async forces a separate thread. A deferred task would not start during
            // wait_for, which would return at once without being ready.
            s_taken = std::async(std::launch::async, [] {
                ThMutexAcquire(s_mutex);
                ThMutexRelease(s_mutex);
            });
            s_free = s_taken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            return kCodeResult;
        };
        if (stage == 2)
            r.linked->Table().codeEntry = r.vi.Table().codeEntry;
        r.element->runStage = stage;
        EXPECT_EQ(VINormalCRoutine(r.H(), r.element), kCodeResult);
        // Waits for the taker to finish before the mutex is destroyed below.
        s_taken.get();
        EXPECT_TRUE(s_free);
        ThMutexDestroy(r.H()->viEntry.dsRights);
        // Cleared so that the Rig's teardown does not meet a destroyed mutex.
        r.H()->viEntry.dsRights = nullptr;
    }
}

// A linked callee without a waiting queue (a subroutine VI with its lock
// word) runs one caller at a time: a second caller spins in its stage with
// nothing changed, and the first's completion hands the callee over.
TEST_F(VIRunStagesTest, ALinkedCalleeWithALockWordTakesOneCallerAtATime) {
    Rig first;
    Rig second;
    TestVI& callee = first.Linked();
    callee.H()->lockWordOption = 1;
    uint32_t word = 0;
    callee.H()->viEntry.waiting.lockWord = &word;
    second.H()->linkedDataSpace = callee.DS();
    // A caller that has to spin gets its own resume address back as the result, so kCodeBase here
    // means the stage is to be run again, and it cannot be confused with kCodeResult.
    second.element->resume = kCodeBase;
    first.element->runStage = second.element->runStage = 2;
    EXPECT_EQ(VINormalCRoutine(first.H(), first.element), kCodeResult);
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(VINormalCRoutine(second.H(), second.element), kCodeBase) << "run again";
    EXPECT_EQ(second.element->state, kSpinningState);
    EXPECT_EQ(second.element->runStage, 2);
    // A successful stage 2 raises this counter to 1, as its row in the table shows.
    EXPECT_EQ(second.H()->runCounter, 0u) << "nothing taken";
    EXPECT_EQ(gEntered.size(), 1u);
    // TestCode does not complete the run itself, so the test plays the completion by hand; this is
    // what sets the lock word back to 0.
    first.element->runStage = 6;
    VINormalCRoutine(first.H(), first.element);
    EXPECT_EQ(word, 0u);
    // No stage is set again: the refused attempt left the second caller at stage 2.
    EXPECT_EQ(VINormalCRoutine(second.H(), second.element), kCodeResult);
    EXPECT_EQ(gEntered.size(), 2u);
    second.element->runStage = 6;
    VINormalCRoutine(second.H(), second.element);
    EXPECT_EQ(word, 0u);
    // The word is a local declared after the rigs and is gone before they are destroyed, so the
    // callee must not keep its address.
    callee.H()->viEntry.waiting.lockWord = nullptr;
}

// Four threads call one such callee through their own entry data spaces:
// its code never runs twice at once (TSan sees no race on its data).
TEST_F(VIRunStagesTest, FourThreadsCallALinkedCalleeWithALockWordOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kCalls = 200;
    std::vector<std::unique_ptr<Rig>> rigs;
    for (int i = 0; i < kThreads; ++i)
        rigs.push_back(std::make_unique<Rig>());
    TestVI& callee = rigs[0]->Linked();
    callee.H()->lockWordOption = 1;
    uint32_t word = 0;
    callee.H()->viEntry.waiting.lockWord = &word;
    static std::atomic<int> s_inside;
    static std::atomic<int> s_overlaps;
    // Deliberately neither atomic nor locked: only the callee's lock word orders the accesses, so
    // a gap in it shows up as a race or a lost increment.
    static int s_data;  // the callee's data, unguarded
    s_inside = 0;
    s_overlaps = 0;
    s_data = 0;
    // Replaces TestCode, whose vector is not guarded, before any thread starts.
    callee.Table().codeEntry = [](void*, void*, void*, void*) -> uintptr_t {
        // fetch_add returns the count before the increment, so anything but 0 means another thread
        // is already inside.
        if (s_inside.fetch_add(1) != 0)
            ++s_overlaps;
        s_data = s_data + 1;
        // Giving up the processor while inside makes an overlap more likely to show if the lock
        // word fails.
        std::this_thread::yield();
        s_inside.fetch_sub(1);
        return kCodeResult;
    };
    for (auto& rig : rigs) {
        // All four callers share the callee owned by rig 0, each through its own header, element
        // and context.
        rig->H()->linkedDataSpace = callee.DS();
        rig->element->resume = kCodeBase;
    }
    std::vector<std::thread> threads;
    // The reference is bound to the rig when the thread is created; capturing i by reference would
    // read a counter that the loop goes on changing.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&rig = *rigs[static_cast<size_t>(i)]] {
            for (int call = 0; call < kCalls; ++call) {
                rig.element->runStage = 2;
                // Each call has its own limit, so a callee that is never handed over fails the
                // count below instead of hanging the test.
                auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (VINormalCRoutine(rig.H(), rig.element) != kCodeResult &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                // Ends the run and frees the lock word; without it, this thread's next call would
                // spin on the word it had taken itself.
                rig.element->runStage = 24;
                VINormalCRoutine(rig.H(), rig.element);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(s_overlaps.load(), 0);
    // Four threads of 200 calls give 800. Reading the plain int is sound here because the joins
    // above order it after every write.
    EXPECT_EQ(s_data, kThreads * kCalls);
    EXPECT_EQ(word, 0u);
    callee.H()->viEntry.waiting.lockWord = nullptr;
}

}  // namespace ZB_FILE_LOCAL
