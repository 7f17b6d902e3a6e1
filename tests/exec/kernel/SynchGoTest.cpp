// The synchronous run on the calling thread: nested runs on one context put
// back the outer run's target, and what the context held is restored.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/support/RunVITestSupport.h"
#include "exec/kernel/SynchGo.h"
#include "exec/sched/VIExecState.h"

namespace ZB_FILE_LOCAL {

using runvi_test::RunVI;
using runvi_test::TheBodies;

// Runs data spaces with SynchGo on the test's own thread and context, nested and in error cases.
// Bodies given to the VIs log what they see, and since they run before SynchGo returns, plain
// globals suffice to share state with them. The tests then compare the log and the fields of the
// context, which must be as they were before the outermost call.
class SynchGoTest : public ExecSystemsTest {
protected:
    DataServicesScope m_services;
    runvi_test::RunHookScope m_hooks;
    runvi_test::BodiesScope m_bodies;
};

// Set at the start of the nested test; Where compares against it to show that no other thread ran
// a body.
std::thread::id gCaller;
RunVI* gInner = nullptr;
RunVI* gInnermost = nullptr;

std::string Where() {
    return std::this_thread::get_id() == gCaller ? "here" : "elsewhere";
}

// Runs the next VI synchronously on the same context, then says what the
// context's target is afterwards.
runvi_test::Body CallsSynchronously(std::string name, RunVI** next) {
    // Takes a pointer to the pointer, so the next VI is looked up when the body runs, not when it
    // is made.
    return [name, next](DSHeader* h, QElement* e) {
        TheBodies().Log(name + " runs " + Where() + " in exec " + std::to_string(CurrentlyInExec()));
        if (*next) {
            ExecContext* const c = UIExecContext();
            EXPECT_EQ(SynchGo(c, (*next)->DS()), mgNoErr);
            // While this body runs, the context awaits its element e. The nested call puts its own
            // element there and has to put e back, or the outer run would wait for the wrong one.
            TheBodies().Log(name + " back, target " + (RelaxedLoad(c->syncTarget) == e ? "restored" : "lost") +
                            ", keep running " + std::to_string(RelaxedLoad(c->keepRunning)));
        }
        return runvi_test::Done(h, e);
    };
}

TEST_F(SynchGoTest, RunsATopElementToCompletionOnTheCallingThreadNestedTwice) {
    RunVI outer, inner, innermost;
    gCaller = std::this_thread::get_id();
    gInner = &inner;
    gInnermost = &innermost;
    // Static because the innermost body keeps its address; the null in it ends the nesting.
    static RunVI* const kNone = nullptr;
    outer.Runs(CallsSynchronously("outer", &gInner));
    inner.Runs(CallsSynchronously("inner", &gInnermost));
    innermost.Runs(CallsSynchronously("innermost", const_cast<RunVI**>(&kNone)));

    ExecContext* const c = UIExecContext();
    // A copy of the whole context, to compare field by field after the run.
    ExecContext const before = *c;
    // Cleared first, so the 1 that the bodies log must come from SynchGo; the old value is put
    // back afterwards.
    int32_t const inExec = SetInExec(0);
    ASSERT_EQ(SynchGo(c, outer.DS()), mgNoErr);
    SetInExec(inExec);

    // The innermost body calls nothing and so logs no return; the others come back from the inside
    // out.
    EXPECT_EQ(TheBodies().Events(),
              (std::vector<std::string>{"outer runs here in exec 1", "inner runs here in exec 1",
                                        "innermost runs here in exec 1",
                                        "inner back, target restored, keep running 1",
                                        "outer back, target restored, keep running 1"}));
    EXPECT_EQ(c->syncTarget, before.syncTarget);
    EXPECT_EQ(c->current, before.current);
    EXPECT_EQ(c->keepRunning, before.keepRunning);
    EXPECT_EQ(c->running, before.running);
    EXPECT_EQ(c->subrCaller, before.subrCaller);
    EXPECT_EQ(c->externalCall, before.externalCall);
    EXPECT_EQ(c->filter, before.filter);
    for (RunVI* vi : {&outer, &inner, &innermost}) {
        EXPECT_EQ(vi->Record()[12], 0) << "the synchronous mark is cleared";
        EXPECT_EQ(vi->State(), 1u) << "idle again";
        // Each data space takes on the system of the context that ran it.
        EXPECT_EQ(vi->H()->execSystem, c->system);
        EXPECT_EQ(vi->Top()->state, 0);
    }
    // The VIs are locals, so the globals must not go on pointing to them.
    gInner = gInnermost = nullptr;
}

TEST_F(SynchGoTest, WithoutACompletionRecordNothingRunsAndTheContextIsUntouched) {
    RunVI vi;
    // SynchGo needs this record and refuses with 1 before it runs anything.
    vi.H()->completionRecord = nullptr;
    vi.Runs([](DSHeader* h, QElement* e) {
        TheBodies().Log("ran");
        return runvi_test::Done(h, e);
    });
    ExecContext* const c = UIExecContext();
    QElement marker{};
    // A value that is not null, so that a call which cleared or replaced the field would be
    // noticed.
    c->subrCaller = &marker;
    EXPECT_EQ(SynchGo(c, vi.DS()), 1);
    EXPECT_TRUE(m_reports.contains("NULL ar, You must call SynchGo on a ProxyCaller"));
    EXPECT_EQ(c->subrCaller, &marker);
    // The marker is a local, so the context must not keep its address.
    c->subrCaller = nullptr;
    EXPECT_TRUE(TheBodies().Events().empty());
    EXPECT_EQ(vi.State(), 1u);
}

TEST_F(SynchGoTest, ARunOfTheElementAlreadyAwaitedIsReported) {
    RunVI vi;
    static int s_entries = 0;
    // Reset by assignment, because the static's initialiser takes effect once per process and the
    // test may be repeated.
    s_entries = 0;
    static RunVI* s_vi = nullptr;
    s_vi = &vi;
    vi.Runs([](DSHeader* h, QElement* e) {
        // Just the first entry calls again; without the check each entry would start another.
        if (++s_entries == 1)
            SynchGo(UIExecContext(), s_vi->DS());
        return runvi_test::Done(h, e);
    });
    EXPECT_EQ(SynchGo(UIExecContext(), vi.DS()), mgNoErr);
    EXPECT_TRUE(m_reports.contains("recursively calling synchgo on the same qe"));
    // The second call is reported but still runs the body, hence two entries.
    EXPECT_EQ(s_entries, 2);
    EXPECT_EQ(UIExecContext()->syncTarget, nullptr);
    s_vi = nullptr;
}

}  // namespace ZB_FILE_LOCAL
