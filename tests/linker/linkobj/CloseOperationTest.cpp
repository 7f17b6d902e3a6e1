// The close operation on plain link objects: its passes, the order of
// deletion, a failed deletion, the leak proofer and the thread it runs on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/CloseOperation.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using CloseOp = LinkObj::CloseOperation;

// What a removal saw of the close operation.
struct Removal {
    std::string name;
    // 0 while a close pass deletes, 1 while a purge pass does.
    int32_t purging;
    bool onPurgeList;
    // The requests still waiting at the moment of the removal, which shows whether another pass
    // has work to do.
    int32_t purgeListSize;
    bool operator==(Removal const&) const = default;
};

// A link object of a chosen priority that records its removal; a failing
// one answers an error and stays, and one with a follower purges it as it
// goes.
class RecordingLinkObj : public TestLinkObj {
public:
    RecordingLinkObj(LinkIdentity const& id, uint8_t priority, std::vector<Removal>* log)
        : TestLinkObj(id, kLinkObjVI), m_priority(priority), m_log(log) {}

    uint8_t QueuePriority() const override { return m_priority; }
    MgErr RemoveNoRecurse() override {
        CloseOp const& op = CloseOp::gCloseOp;
        // Recorded before anything else, so a removal that fails is in the log too.
        m_log->push_back({FromPStr(Name()), op.purging, HasDynFlags(kLinkObjOnPurgeList), op.purgeList.Size()});
        // The base removal is skipped, so the object stays alive and the operation sees an error.
        if (fails)
            return 1;
        // The operation is already running, so this only adds a request that a later pass takes.
        if (follower)
            follower->Purge(0, 0);
        return TestLinkObj::RemoveNoRecurse();
    }

    bool fails = false;
    LinkObj* follower = nullptr;

private:
    uint8_t m_priority;
    // Not owned. It is the fixture's log and must outlive the object, whose removal writes to it.
    std::vector<Removal>* m_log;
};

// A savable object that makes another savable object, once, while the
// close operation sorts the queued objects for its VI step.
class SpawningLibrary : public TestLibrary {
public:
    SpawningLibrary(LinkIdentity const& id, LinkIdentity spawned) : TestLibrary(id), m_spawned(spawned) {}

    bool InheritsFrom(uint32_t code) const override {
        // The state and the running leak proofer together pick out the VI step, so calls at other
        // times create nothing.
        if (armed && CloseOp::gCloseOp.state == CloseOp::kRemoving && LinkObj::LeakProofer::gLeakProofer.IsRunning()) {
            // Cleared before the creation, so that a further call, even one made by the creation
            // itself, does not make a second object.
            armed = false;
            auto* made = new TestLibrary(m_spawned);
            EXPECT_EQ(CompleteCreation(made, nullptr), mgNoErr);
        }
        return TestLibrary::InheritsFrom(code);
    }

    // Mutable because InheritsFrom is const. The test sets it only after the graph is built, just
    // before the purge.
    mutable bool armed = false;

private:
    LinkIdentity m_spawned;
};

class CloseOperationTest : public LinkGraphTest {
protected:
    RecordingLinkObj* Recording(std::string const& name, uint8_t priority = 100) {
        auto* obj = new RecordingLinkObj(Ident(name, A()), priority, &m_log);
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        return obj;
    }
    // Looks the object up by identity, so a test never has to touch a pointer to an object that
    // may have been deleted.
    bool Alive(std::string const& name) const { return LinkObj::FindLinkObj(Ident(name, A()), 0) != nullptr; }
    // Names in the order the removals were tried, failed ones included.
    std::vector<std::string> RemovedNames() const {
        std::vector<std::string> names;
        for (Removal const& r : m_log)
            names.push_back(r.name);
        return names;
    }

    std::vector<Removal> m_log;
};

TEST_F(CloseOperationTest, FinishingWithEmptyListsStaysIdle) {
    TestLinkObj* kept = Make("Kept.vi", A(), kLinkObjVI);
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(LinkObj::StartCloseOp(kind, 0, 0), mgNoErr);
        // Kind 0 starts a close and kind 1 a purge. The kind is also what purging holds.
        EXPECT_EQ(CloseOp::gCloseOp.state, kind == 0 ? CloseOp::kCloseRequested : CloseOp::kPurgeRequested);
        EXPECT_EQ(CloseOp::gCloseOp.purging, kind);
        EXPECT_EQ(LinkObj::FinishCloseOp(0), mgNoErr);
        EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kIdle);
    }
    // Without a start it stays idle all the same.
    EXPECT_EQ(LinkObj::FinishCloseOp(0), mgNoErr);
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kIdle);
    EXPECT_TRUE(Alive("Kept.vi"));
    EXPECT_EQ(kept->GetDynFlags() & kLinkObjTransientMarks, 0u);
}

TEST_F(CloseOperationTest, StartingTwiceOrWithAnOpTypeReports) {
    CapturedReports reports;
    // The 7 is the op type. It is reported, but the operation starts all the same and answers no
    // error.
    ASSERT_EQ(LinkObj::StartCloseOp(0, 0, 7), mgNoErr);
    EXPECT_TRUE(reports.contains("You've requested an unsupported op type... non-close optypes are only valid in "
                                 "!AppLibs"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kCloseRequested);
    // A second start changes nothing.
    EXPECT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    EXPECT_EQ(reports.last().text,
              "LinkObj::CloseOperation::StartCloseOp() called when save state machine is not idle");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kCloseRequested);
    // The second start asked for kind 1; a 0 here shows that the running close was not turned into
    // a purge.
    EXPECT_EQ(CloseOp::gCloseOp.purging, 0);
    LinkObj::FinishCloseOp(0);
}

TEST_F(CloseOperationTest, APurgeTakesTheObjectAndWhatOnlyItHolds) {
    TestLinkObj* top = Make("Top.vi", A(), kLinkObjVI);
    TestLinkObj* shared = Make("Shared.vi", A(), kLinkObjVI);
    TestLinkObj* keeper = Make("Keeper.vi", A(), kLinkObjVI);
    Link(top, Make("Only.vi", A(), kLinkObjVI));
    Link(top, shared);
    Link(keeper, shared);
    // No operation was started, so this call runs a whole one by itself and answers 1 because the
    // object went.
    EXPECT_EQ(top->Purge(0, 0), 1);
    EXPECT_FALSE(Alive("Top.vi"));
    EXPECT_FALSE(Alive("Only.vi"));
    EXPECT_TRUE(Alive("Shared.vi"));
    EXPECT_TRUE(Alive("Keeper.vi"));
    // Shared.vi was looked at as something Top.vi holds, then kept because Keeper.vi holds it too.
    // Its marks must be gone, and of its two referrers one is left.
    EXPECT_EQ(shared->GetDynFlags() & (kLinkObjTransientMarks | kLinkObjRemoving), 0u);
    EXPECT_EQ(shared->CloseOpQueued(), 0);
    EXPECT_EQ(shared->GetRefdBy().Size(), 1);
}

TEST_F(CloseOperationTest, APurgeWithNothingThatCanGoClearsItsMarks) {
    TestLinkObj* held = Make("Held.vi", A(), kLinkObjVI);
    TestLinkObj* refee = Make("Refee.vi", A(), kLinkObjVI);
    Link(held, refee);
    held->SetPurgeability(0);
    // The answer is 0 because the object stayed. The operation still ran to its end and is idle
    // again.
    EXPECT_EQ(held->Purge(0, 0), 0);
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kIdle);
    // Refee.vi is checked as well: it could only have gone along with Held.vi, so it must not keep
    // marks from the attempt.
    for (LinkObj* obj : {static_cast<LinkObj*>(held), static_cast<LinkObj*>(refee)}) {
        EXPECT_EQ(obj->GetDynFlags() & (kLinkObjTransientMarks | kLinkObjRemoving), 0u);
        EXPECT_EQ(obj->CloseOpQueued(), 0);
    }
    EXPECT_TRUE(Alive("Refee.vi"));
    held->SetPurgeability(1);
}

TEST_F(CloseOperationTest, ObjectsGoInPriorityOrder) {
    Recording("Low.vi", 20);
    Recording("High.vi", 200);
    Recording("Middle.vi", 90);
    // One operation gathers all three requests into one queue. Without it each Purge would run
    // alone and the order of the calls would decide.
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    for (char const* name : {"Low.vi", "High.vi", "Middle.vi"})
        LinkObj::FindLinkObj(Ident(name, A()), 0)->Purge(0, 0);
    LinkObj::FinishCloseOp(0);
    // Requested as 20, 200, 90 and removed as 200, 90, 20.
    EXPECT_EQ(RemovedNames(), (std::vector<std::string>{"High.vi", "Middle.vi", "Low.vi"}));
}

TEST_F(CloseOperationTest, ACloseThatLeavesPurgeRequestsPurgesInTheSameCall) {
    RecordingLinkObj* closed = Recording("Closed.vi");
    RecordingLinkObj* waiting = Recording("Waiting.vi");
    RecordingLinkObj* late = Recording("Late.vi");
    // Purged by the closed object as it goes, while the pass deletes.
    closed->follower = late;
    ASSERT_EQ(LinkObj::StartCloseOp(0, 0, 0), mgNoErr);
    // A first argument of 1 puts the object on the close list, 0 on the purge list. Both calls
    // answer 0 because nothing goes before the operation is finished.
    EXPECT_EQ(closed->Purge(1, 0), 0);
    EXPECT_EQ(waiting->Purge(0, 0), 0);
    EXPECT_TRUE(closed->HasDynFlags(kLinkObjOnCloseList));
    EXPECT_TRUE(waiting->HasDynFlags(kLinkObjOnPurgeList));
    LinkObj::FinishCloseOp(0);
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kIdle);
    ASSERT_EQ(m_log.size(), 3u);
    // The purge list holds only Waiting.vi at this point: the record is taken before Closed.vi
    // purges Late.vi.
    EXPECT_EQ(m_log[0], (Removal{"Closed.vi", 0, false, 1}));
    // The second pass is a purge and takes both requests.
    EXPECT_EQ(m_log[1].purging, 1);
    EXPECT_EQ(m_log[2].purging, 1);
    EXPECT_FALSE(Alive("Closed.vi"));
    EXPECT_FALSE(Alive("Waiting.vi"));
    EXPECT_FALSE(Alive("Late.vi"));
}

TEST_F(CloseOperationTest, AnObjectQueuedAndOnThePurgeListLeavesThePurgeList) {
    RecordingLinkObj* top = Recording("Top.vi", 150);
    RecordingLinkObj* refee = Recording("Refee.vi", 50);
    Link(top, refee);
    ASSERT_EQ(LinkObj::StartCloseOp(0, 0, 0), mgNoErr);
    top->Purge(1, 0);
    // Refee.vi is now wanted twice: by its own purge request, and by the close because only Top.vi
    // holds it.
    refee->Purge(0, 0);
    ASSERT_TRUE(refee->HasDynFlags(kLinkObjOnPurgeList));
    LinkObj::FinishCloseOp(0);
    // Both go in the close pass: no purge pass follows.
    std::vector<Removal> const expected = {{"Top.vi", 0, false, 0}, {"Refee.vi", 0, false, 0}};
    // The list is already empty when Top.vi goes, so Refee.vi left it on being queued and not on
    // being deleted.
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(CloseOp::gCloseOp.purgeList.Size(), 0);
}

TEST_F(CloseOperationTest, AFailedDeletionLeavesNoObjectMarkedQueued) {
    // The highest priority makes it go first, so two objects are still queued behind it when the
    // deletion fails.
    RecordingLinkObj* failing = Recording("Failing.vi", 200);
    Recording("Second.vi", 100);
    Recording("Third.vi", 50);
    failing->fails = true;
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    for (char const* name : {"Failing.vi", "Second.vi", "Third.vi"})
        LinkObj::FindLinkObj(Ident(name, A()), 0)->Purge(0, 0);
    LinkObj::FinishCloseOp(0);
    // The failure ends the deletion: the others stay.
    EXPECT_EQ(RemovedNames(), std::vector<std::string>{"Failing.vi"});
    for (LinkObj* obj : AllLinkObjs())
        EXPECT_EQ(obj->CloseOpQueued(), 0) << FromPStr(obj->Name());
    CapturedReports reports;
    // Removed directly, outside any operation. A mark left from the failed pass must not make this
    // report an abort.
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("Second.vi", A()), 0)->RemoveNoRecurse(), mgNoErr);
    EXPECT_EQ(reports.count(kDAbort), 0u);
    EXPECT_FALSE(Alive("Second.vi"));
    // A later purge takes the last one.
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("Third.vi", A()), 0)->Purge(0, 0), 1);
    // Lets the object go after the test; while this is set its removal answers an error.
    failing->fails = false;
}

TEST_F(CloseOperationTest, AnObjectThatDodgesRemovalStays) {
    class Dodger : public TestLinkObj {
    public:
        using TestLinkObj::TestLinkObj;
        bool ShouldDodgeRemoval() const override { return true; }
    };
    auto* dodger = new Dodger(Ident("Dodger.vi", A()), kLinkObjVI);
    dodger->Completed();
    // Dodging is not a failure: the purge just answers 0, and the object is left alive and out of
    // the queue.
    EXPECT_EQ(dodger->Purge(0, 0), 0);
    EXPECT_TRUE(Alive("Dodger.vi"));
    EXPECT_EQ(dodger->CloseOpQueued(), 0);
}

TEST_F(CloseOperationTest, TheLeakProoferPurgesObjectsCompletedDuringTheVIStep) {
    auto* spawner = new SpawningLibrary(Ident("Spawner.lib", A()), Ident("Leaked.lib", A()));
    ASSERT_EQ(LinkObj::CompleteCreation(spawner, nullptr), mgNoErr);
    // Held only by the purged object, it is queued and sorted by the VI step.
    TestLinkObj* holder = Make("Holder.vi", A(), kLinkObjVI);
    Link(holder, spawner);
    spawner->armed = true;
    // Purging Holder.vi queues Spawner.lib. Sorting it calls InheritsFrom, which makes Leaked.lib,
    // and the proofer picks that up on completion. The answer is 1 for Holder.vi.
    EXPECT_EQ(holder->Purge(0, 0), 1);
    EXPECT_FALSE(LinkObj::LeakProofer::gLeakProofer.IsRunning());
    EXPECT_FALSE(Alive("Spawner.lib"));
    // Made during the step, tracked and purged in a pass of its own.
    EXPECT_FALSE(Alive("Leaked.lib"));
}

TEST_F(CloseOperationTest, TheLeakProoferTracksOnlyWhileRunning) {
    LinkObj::LeakProofer& proofer = LinkObj::LeakProofer::gLeakProofer;
    auto* early = new TestLibrary(Ident("Early.lib", A()));
    ASSERT_EQ(LinkObj::CompleteCreation(early, nullptr), mgNoErr);
    // Answers 0 and tracks nothing while the proofer is not running, so Early.lib survives the
    // Finish below.
    EXPECT_EQ(proofer.Add(early), 0);
    proofer.Start(0);
    EXPECT_EQ(proofer.Add(nullptr), 0);
    auto* tracked = new TestLibrary(Ident("Tracked.lib", A()));
    ASSERT_EQ(LinkObj::CompleteCreation(tracked, nullptr), mgNoErr);
    // A plain link object is not savable: not tracked.
    Make("Plain.vi", A(), kLinkObjVI);
    auto* gone = new TestLibrary(Ident("Gone.lib", A()));
    ASSERT_EQ(LinkObj::CompleteCreation(gone, nullptr), mgNoErr);
    // Deleted while tracked, so the proofer has to drop it before Finish goes through what it
    // holds.
    gone->RemoveNoRecurse();
    // The 1 shows that completing the object had added it, without a call to Add. The second
    // Remove finds nothing and answers 0.
    EXPECT_EQ(proofer.Remove(tracked), 1);
    EXPECT_EQ(proofer.Remove(tracked), 0);
    // Put back so that Finish has something to purge.
    EXPECT_EQ(proofer.Add(tracked), 1);
    proofer.Finish();
    EXPECT_FALSE(proofer.IsRunning());
    EXPECT_FALSE(Alive("Tracked.lib"));
    EXPECT_TRUE(Alive("Early.lib"));
    EXPECT_TRUE(Alive("Plain.vi"));
}

TEST_F(CloseOperationTest, TheLeakProoferReportsMisuse) {
    LinkObj::LeakProofer& proofer = LinkObj::LeakProofer::gLeakProofer;
    CapturedReports reports;
    proofer.Finish();
    EXPECT_EQ(reports.last().text, "Finishing leak proofer while leak proofer is not running");
    proofer.Start(0);
    // Reported and otherwise ignored: the proofer keeps running, and a single Finish ends it.
    proofer.Start(1);
    EXPECT_EQ(reports.last().text, "Starting leak proofer while leak proofer is already running");
    EXPECT_EQ(reports.last().level, kDWarn);
    proofer.Finish();
    // One report for the early Finish and one for the second Start. The last Finish is in order
    // and adds none.
    EXPECT_EQ(reports.count(), 2u);
}

TEST_F(CloseOperationTest, OffTheUserInterfaceThreadNoStepRuns) {
    TestLinkObj* obj = Make("Waiting.vi", A(), kLinkObjVI);
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    obj->Purge(0, 0);
    {
        CapturedReports reports;
        // Starts as an error, so that mgNoErr below can only come from the call on the other
        // thread.
        MgErr err = 1;
        std::thread([&err] { err = LinkObj::FinishCloseOp(0); }).join();
        EXPECT_EQ(err, mgNoErr);
        // The report is captured here, so the program goes on. The death test below shows the same
        // call without a capture.
        EXPECT_EQ(reports.count(kDAbort), 1u);
        EXPECT_EQ(reports.last().text, "The close operation should only ever execute in the UI thread.");
    }
    // Neither the state nor the request was touched, so the same operation can still be finished
    // from this thread.
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kPurgeRequested);
    EXPECT_TRUE(obj->HasDynFlags(kLinkObjOnPurgeList));
    EXPECT_TRUE(Alive("Waiting.vi"));
    LinkObj::FinishCloseOp(0);
    EXPECT_FALSE(Alive("Waiting.vi"));
}

TEST_F(CloseOperationTest, AContextReleasedDuringACloseGoesWhenItFinishes) {
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    auto* context = new ZBContext(nullptr, PStrOf("gamma").data(), binding, 0, 0, nullptr);
    context->AddRef();
    TestLinkObj* obj = Make("InGamma.vi", context, kLinkObjVI);
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    obj->Purge(0, 0);
    // Gives up the test's reference while an object of the context is still queued. The context
    // has to stay valid until the operation has removed that object.
    context->ReleaseRef();
    EXPECT_TRUE(ZBContextIsValid(context));
    LinkObj::FinishCloseOp(0);
    EXPECT_FALSE(ZBContextIsValid(context));
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    EXPECT_EQ(CloseOp::gCloseOp.state, CloseOp::kIdle);
}

class CloseOperationDeathTest : public CloseOperationTest {
protected:
    void SetUp() override {
        // The threadsafe style runs the test program afresh for the child instead of continuing
        // from a fork, which suits a statement that starts a thread. With ZB_EMULATED set the fast
        // style is used.
        GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
        CloseOperationTest::SetUp();
    }
};

TEST_F(CloseOperationDeathTest, FinishingOffTheUserInterfaceThreadEndsTheProgram) {
    // The thread is started inside the statement, so it exists only in the child process. No
    // reports are captured, so the abort really ends that process.
    EXPECT_DEATH(std::thread([] { LinkObj::FinishCloseOp(0); }).join(),
                 "The close operation should only ever execute in the UI thread.");
}

}  // namespace ZB_FILE_LOCAL
