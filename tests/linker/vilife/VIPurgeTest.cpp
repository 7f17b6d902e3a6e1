/*
 * Follows a VI from its count of protections through the question whether it may be purged to the
 * purge of single VIs, of test sets and of whole contexts. SetPurgeability with 0 adds a
 * protection and with 1 gives one back; IsPurgeable also looks at the VI's own state, and
 * PurgeVICore decides by its mode whether a protection is respected. Many tests put a function
 * into the shared life hooks to see or steer what happens, and take it out again before they end.
 * Those functions cannot capture, so what they note is kept in static variables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <climits>
#include <thread>
#include <vector>

#include "context/app/ContextServices.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "linker/vilife/VIPurge.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Part of the reports that the purge tests count to see whether a running VI was reset.
constexpr char kMissingExec[] = "Missing Execution Interface!!";

// One call too many must not push the count below zero: a later protection would then bring it
// just to zero and protect nothing.
TEST_F(VILifeTest, GivingBackAProtectionNobodyHoldsIsReportedAndTheCountStaysAtZero) {
    VirtualInstrument* vi = Loaded("A.vi", A());
    CapturedReports reports;
    EXPECT_EQ(SetPurgeability(vi, 1), 0);
    EXPECT_EQ(vi->GetPurgeProtection(), 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_NE(reports.last().text.find("SetPurgeability TRUE became negative for "), std::string::npos);
    EXPECT_NE(reports.last().text.find("A.vi"), std::string::npos);
    EXPECT_EQ(IsUnprotected(vi), 1);
}

TEST_F(VILifeTest, ANegativeOrWrappingCountIsReportedAndFixedUpOnTheWayUp) {
    VirtualInstrument* vi = Loaded("A.vi", A());
    struct Case {
        int32_t start;
        // A negative start is treated as zero, so -5 and -1 both end at 1. At INT32_MAX one more
        // would overflow, so the count stays where it is. The VI is protected in all three cases.
        int32_t expected;
    } const cases[] = {{-5, 1}, {-1, 1}, {INT32_MAX, INT32_MAX}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.start);
        // Written directly, since giving back through SetPurgeability stops at zero and could not
        // produce a negative start.
        vi->PurgeProtection().store(c.start);
        CapturedReports reports;
        EXPECT_EQ(SetPurgeability(vi, 0), c.expected);
        EXPECT_EQ(vi->GetPurgeProtection(), c.expected);
        EXPECT_TRUE(reports.contains("SetPurgeability FALSE was negative for "));
        EXPECT_EQ(reports.last().level, kDWarnInternal);
        EXPECT_EQ(IsUnprotected(vi), 0);
    }
    vi->PurgeProtection().store(0);
    // The ordinary course 1, 2, 1, 0 makes no report.
    CapturedReports quiet;
    EXPECT_EQ(SetPurgeability(vi, 0), 1);
    EXPECT_EQ(SetPurgeability(vi, 0), 2);
    EXPECT_EQ(SetPurgeability(vi, 1), 1);
    EXPECT_EQ(SetPurgeability(vi, 1), 0);
    EXPECT_EQ(quiet.count(), 0u);
}

TEST_F(VILifeTest, ConcurrentProtectionsKeepTheCountExact) {
    VirtualInstrument* vi = Loaded("A.vi", A());
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // The threads count their failures here, and the test checks the sum after they have been
    // joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                SetPurgeability(vi, 0);
                // This thread's own protection is counted.
                if (IsUnprotected(vi))
                    ++wrong;
                // Every second round gives its protection back, so a thread keeps 1000 of its 2000
                // and the four together 4000. The threads below then give back 1000 each, which
                // brings the count to exactly zero.
                if (i % 2)
                    SetPurgeability(vi, 1);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(vi->GetPurgeProtection(), kThreads * kRounds / 2);
    // The joined threads have to leave the list: the second loop of joins runs over the whole
    // list, and joining a thread twice throws.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds / 2; ++i)
                SetPurgeability(vi, 1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(vi->GetPurgeProtection(), 0);
    EXPECT_EQ(IsUnprotected(vi), 1);
}

TEST_F(VILifeTest, DroppingAllProtectionLeavesClonesAlone) {
    VirtualInstrument* vi = Loaded("A.vi", A());
    for (int i = 0; i < 3; ++i)
        SetPurgeability(vi, 0);
    // Three protections go in one call, whatever the count was.
    DropAllPurgeProtection(vi);
    EXPECT_EQ(vi->GetPurgeProtection(), 0);
    VirtualInstrument* clone = Bare("A.vi:1", A());
    clone->SetVIFlags3(VirtualInstrument::kCloneFlag);
    SetPurgeability(clone, 0);
    {
        CapturedReports reports;
        DropAllPurgeProtection(clone);
        EXPECT_TRUE(reports.contains("No clones should be coming through this code!"));
        EXPECT_EQ(reports.last().level, kDWarn);
    }
    EXPECT_EQ(clone->GetPurgeProtection(), 1);
    // The clone's own protection was left at one. With the flag off it is given back and the VI
    // disposed like any other.
    clone->SetVIFlags3(0);
    SetPurgeability(clone, 1);
    DisposeVIAndLinkObj(clone, 0);
}

// Five states, each on a fresh VI: an ordinary VI is purgeable until it is protected or has the
// bit in its third flags, while a proxy caller is not purgeable until the bit in its fourth flags
// is set.
TEST_F(VILifeTest, WithoutALinkObjectPurgeabilityFollowsTheVIsOwnState) {
    struct Case {
        int16_t type;
        uint32_t flags3;
        uint32_t flags4;
        bool protect;
        bool purgeable;
    } const cases[] = {
        {VirtualInstrument::kStandardVI, 0, 0, false, true},
        {VirtualInstrument::kStandardVI, 0, 0, true, false},
        {VirtualInstrument::kStandardVI, 0x1000, 0, false, false},
        {VirtualInstrument::kPxCallerVI, 0, 0, false, false},
        {VirtualInstrument::kPxCallerVI, 0, 0x4000000, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.flags3 << " " << c.flags4 << " " << c.protect);
        VirtualInstrument* vi = Bare("P.vi", A(), c.type);
        vi->SetVIFlags3(c.flags3);
        vi->SetVIFlags4(c.flags4);
        if (c.protect)
            SetPurgeability(vi, 0);
        EXPECT_EQ(IsPurgeable(vi), c.purgeable);
        if (c.protect)
            SetPurgeability(vi, 1);
        // The VI is on no test set, so TearDown would miss it, and the next round uses the same
        // name again.
        DisposeVIAndLinkObj(vi, 0);
    }
    // A VI with live VI references stays.
    GetVILifeHooks().viHasReferences.store([](VirtualInstrument const*) { return int32_t{1}; });
    VirtualInstrument* held = Bare("Held.vi", A());
    EXPECT_FALSE(IsPurgeable(held));
    GetVILifeHooks().viHasReferences.store(nullptr);
    EXPECT_TRUE(IsPurgeable(held));
    DisposeVIAndLinkObj(held, 0);
}

// A linked VI whose references are live (the entry-point clones of a
// shared-library client, whose proxy callers run its data space) is not
// purged when another of its references goes.
TEST_F(VILifeTest, LiveVIReferencesKeepALinkedVIToo) {
    VirtualInstrument* held = Linked("Held.vi", A());
    EXPECT_TRUE(IsPurgeable(held));
    GetVILifeHooks().viHasReferences.store([](VirtualInstrument const*) { return int32_t{1}; });
    EXPECT_FALSE(IsPurgeable(held));
    // Taken out before the VI is disposed, so that the disposal does not meet the pretended
    // references.
    GetVILifeHooks().viHasReferences.store(nullptr);
    EXPECT_TRUE(IsPurgeable(held));
    DisposeVI(held);
}

// One purge of a VI: the mode, whether it runs, is protected or shown on a
// remote panel, and what happens.
struct PurgeCase {
    // As the cases show, 0 removes the VI unless it is protected, 1 and 2 keep it, and 3 removes
    // it even when protected. Modes 2 and 3 also reset a running VI, unless it is shown on a
    // remote panel.
    int32_t mode;
    uint32_t execState;
    bool protect;
    bool remotePanel;
    // Both the value PurgeVICore returns and whether the VI is gone.
    int32_t removed;
    // The number of reports with the text above, not of VIs: one running VI that is reset gives
    // two.
    size_t resets;
};

// Found by GoogleTest when it prints a parameter, so a failing case is named by its conditions
// instead of its raw bytes.
void PrintTo(PurgeCase const& c, std::ostream* os) {
    *os << "mode " << c.mode << ", state " << c.execState << (c.protect ? ", protected" : "")
        << (c.remotePanel ? ", on a remote panel" : "");
}

class PurgeVICoreTest : public VILifeTest, public testing::WithParamInterface<PurgeCase> {};

// Each case runs twice, since a VI with a link object and one without are disposed in different
// ways but must give the same result.
TEST_P(PurgeVICoreTest, RemovesOrKeepsAndAbortsAsTheModeSays) {
    PurgeCase const& c = GetParam();
    for (bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "with a link object" : "without a link object");
        VirtualInstrument* vi = linked ? Loaded("P.vi", A()) : Bare("P.vi", A());
        if (!linked)
            AddToTestSet(vi);
        MgErr err = mgNoErr;
        DataSpace* ds = DataSpace::CreateDefault(&err, vi, 8, static_cast<int32_t>(sizeof(DSHeader)) + 64, nullptr);
        ASSERT_NE(ds, nullptr);
        vi->SetDataBlock(ds);
        vi->SetExecState(c.execState);
        if (c.protect)
            SetPurgeability(vi, 0);
        if (c.remotePanel)
            vi->SetRemotePanel(reinterpret_cast<RemotePanel*>(vi));
        CapturedReports reports;
        EXPECT_EQ(PurgeVICore(vi, c.mode), c.removed);
        size_t resets = 0;
        for (CapturedReport const& r : reports.all())
            resets += r.text.find(kMissingExec) != std::string::npos;
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(TestSetCount(A()), c.removed ? 0 : 1);
        EXPECT_EQ(FindVILinkObj(Ident("P.vi", A())) != nullptr, linked && !c.removed);
        // The VI has been disposed; the checks and the clean-up below would use a dangling
        // pointer.
        if (c.removed)
            continue;
        EXPECT_EQ(vi->GetPurgeProtection(), c.protect ? 1 : 0);
        // Kept without error bits: marked so; the purge mark is gone again.
        EXPECT_NE(vi->GetVIInstrState() & 0x800000, 0u);
        EXPECT_EQ(vi->GetVIFlags4() & 0x200000, 0u);
        // What the case pretended is undone, so the VI is idle and unprotected when it is disposed
        // and the second round can take its name.
        vi->SetExecState(0);
        vi->SetRemotePanel(nullptr);
        if (c.protect)
            SetPurgeability(vi, 1);
        DisposeVI(vi);
    }
}

// With state 14, for example, mode 2 keeps the VI and gives two reset reports. State 2 on a remote
// panel gives none in the same mode.
INSTANTIATE_TEST_SUITE_P(Modes, PurgeVICoreTest,
                         testing::Values(PurgeCase{0, 0, false, false, 1, 0}, PurgeCase{0, 0, true, false, 0, 0},
                                         PurgeCase{0, 2, false, false, 1, 0}, PurgeCase{1, 0, false, false, 0, 0},
                                         PurgeCase{1, 6, false, false, 0, 0}, PurgeCase{2, 0, false, false, 0, 0},
                                         PurgeCase{2, 14, false, false, 0, 2}, PurgeCase{2, 2, false, true, 0, 0},
                                         PurgeCase{3, 0, true, false, 1, 0}, PurgeCase{3, 2, false, false, 1, 2},
                                         PurgeCase{3, 2, false, true, 1, 0}));

TEST_F(VILifeTest, ProbesAreUnhookedBeforeTheirPurge) {
    static int s_unhooked;
    s_unhooked = 0;
    GetVILifeHooks().unhookProbe.store([](VirtualInstrument*) { ++s_unhooked; });
    // The first of two ways to be a probe: the VI's type. The second, below, is a probe record on
    // an ordinary VI.
    VirtualInstrument* probe = Linked("Probe", A(), VirtualInstrument::kProbeVI);
    EXPECT_EQ(PurgeVICore(probe, 0), 1);
    VirtualInstrument* probed = Loaded("Probed.vi", A());
    probed->SetProbeRec(probed);
    EXPECT_EQ(PurgeVICore(probed, 1), 0);
    // One call for each VI. The second one counts although mode 1 keeps its VI, so unhooking does
    // not depend on the removal.
    EXPECT_EQ(s_unhooked, 2);
    probed->SetProbeRec(nullptr);
    GetVILifeHooks().unhookProbe.store(nullptr);
}

// The VIs taken apart, in order.
std::vector<std::string> s_disposed;

void RecordDisposal(VirtualInstrument* vi) {
    unsigned char const* name = vi->Identity().GetSimpleName();
    // The name is entered once even if the hook is called several times in a row for the same VI.
    // A VI that came up again after another one would be entered a second time.
    if (s_disposed.empty() || s_disposed.back() != std::string(reinterpret_cast<char const*>(name + 1), name[0]))
        s_disposed.emplace_back(reinterpret_cast<char const*>(name + 1), name[0]);
}

// The close operation removes no link object yet: these VIs have none, so
// that closing one purges it in place.
TEST_F(VILifeTest, PurgingATestSetClosesCallersFirstAndKeepsProtectedVIs) {
    s_disposed.clear();
    GetVILifeHooks().viServerRelease.store(RecordDisposal);
    VirtualInstrument* sub = Bare("Sub.vi", A());
    VirtualInstrument* top = Bare("Top.vi", A());
    VirtualInstrument* kept = Bare("Kept.vi", A());
    VirtualInstrument* other = Bare("Other.vi", B());
    // Makes Top the caller of Sub. The test set holds the callee ahead of its caller, and the
    // purge takes Top before Sub, the reverse of that order.
    Calls(top, sub);
    for (VirtualInstrument* vi : {sub, kept, top, other})
        AddToTestSet(vi);
    ASSERT_EQ(Order(A()), (std::vector<std::string>{"Kept.vi", "Sub.vi", "Top.vi"}));
    SetPurgeability(kept, 0);
    PurgeTestSet(A());
    EXPECT_EQ(s_disposed, (std::vector<std::string>{"Top.vi", "Sub.vi"}));
    EXPECT_EQ(Order(A()), (std::vector<std::string>{"Kept.vi"}));
    EXPECT_EQ(TestSetCount(B()), 1);
    // The mark is back at its resting value and the close operation is finished, so the next purge
    // starts as a top-level one.
    EXPECT_EQ(gTopLevelPurge, 1);
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    SetPurgeability(kept, 1);
    // Null stands for all contexts: Other.vi in the second one goes as well, and Kept.vi goes now
    // that its protection was given back.
    PurgeTestSet(nullptr);
    EXPECT_EQ(TestSetCount(A()), 0);
    EXPECT_EQ(TestSetCount(B()), 0);
    EXPECT_EQ(s_disposed, (std::vector<std::string>{"Top.vi", "Sub.vi", "Kept.vi", "Other.vi"}));
    GetVILifeHooks().viServerRelease.store(nullptr);
}

// Clones stay for their source to take down.
TEST_F(VILifeTest, PurgingATestSetPassesOverClonesAndNestedPurgesAreNotTopLevel) {
    static int32_t s_levelSeen;
    // A value the purge does not set, so finding it unchanged shows that the hook has not run.
    s_levelSeen = -1;
    GetVILifeHooks().viServerRelease.store([](VirtualInstrument*) { s_levelSeen = gTopLevelPurge; });
    VirtualInstrument* clone = Bare("Clone.vi", A());
    AddToTestSet(clone);
    clone->SetVIFlags3(VirtualInstrument::kCloneFlag);
    PurgeTestSet(A());
    EXPECT_EQ(TestSetCount(A()), 1);
    EXPECT_EQ(s_levelSeen, -1);
    // With the flag off the same VI is purged, so the flag alone had kept it.
    clone->SetVIFlags3(0);
    PurgeTestSet(A());
    EXPECT_EQ(TestSetCount(A()), 0);
    // While the VI is taken apart the mark reads 0, and it is 1 again after the purge. A purge
    // started from inside can thus see that it is nested.
    EXPECT_EQ(s_levelSeen, 0);
    EXPECT_EQ(gTopLevelPurge, 1);
    GetVILifeHooks().viServerRelease.store(nullptr);
}

TEST_F(VILifeTest, CleaningUpEmptiesEveryContextsTestSet) {
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VirtualInstrument* top = Loaded("Top.vi", A());
    Calls(top, sub);
    // Three protections here and one on Bare.vi: unlike PurgeTestSet, the clean-up does not leave
    // protected VIs behind.
    for (int i = 0; i < 3; ++i)
        SetPurgeability(top, 0);
    // A proxy caller is removed too, but with a report of its own.
    VirtualInstrument* proxy = Linked("Proxy", B(), VirtualInstrument::kPxCallerVI);
    AddToTestSet(proxy);
    VirtualInstrument* bare = Bare("Bare.vi", B());
    AddToTestSet(bare);
    SetPurgeability(bare, 0);
    CapturedReports reports;
    EXPECT_EQ(CleanUpTestSet(0, 0, nullptr), mgNoErr);
    EXPECT_EQ(TestSetCount(A()), 0);
    EXPECT_EQ(TestSetCount(B()), 0);
    EXPECT_TRUE(reports.contains("Killing off ProxyCaller VI in CleanUpTestSet() : "));
    EXPECT_EQ(FindVILinkObj(Ident("Proxy", B())), nullptr);
}

TEST_F(VILifeTest, CleaningUpAContextLeavesTheOthersAndFailsWhenItsVIsDoNotClose) {
    Loaded("A.vi", A());
    Loaded("B.vi", B());
    EXPECT_EQ(CleanUpTestSet(0, 0, A()), mgNoErr);
    EXPECT_EQ(TestSetCount(A()), 0);
    EXPECT_EQ(TestSetCount(B()), 1);
    // The service that closes a context's VIs is replaced by one that fails. CleanUpTestSet hands
    // that error on and the VI stays on its test set. The old service is put back at the end
    // because the table is shared.
    ContextServices& s = GetContextServices();
    auto const saved = s.closeContextVIs;
    s.closeContextVIs = [](ZBContext*, int32_t, int32_t, int32_t, int32_t, int32_t) { return MgErr{1}; };
    EXPECT_EQ(CleanUpTestSet(0, 0, B()), 1);
    EXPECT_EQ(TestSetCount(B()), 1);
    s.closeContextVIs = saved;
}

TEST_F(VILifeTest, AContextThatGoesTakesTheVIsLeftOnItsTestSet) {
    InstallLinkerServices();
    // Held by pointer so that the test can destroy the context in the middle and look at what is
    // left.
    auto gamma = std::make_unique<TestContext>("gamma");
    VirtualInstrument* sub = Loaded("Sub.vi", gamma->get());
    VirtualInstrument* top = Loaded("Top.vi", gamma->get());
    Calls(top, sub);
    // The protection does not save the VI: its context is going, and it has to go with it.
    SetPurgeability(top, 0);
    Loaded("Stays.vi", A());
    gamma.reset();
    // Only the link object of the VI of the other context is left.
    ASSERT_EQ(AllLinkObjs().size(), 1u);
    EXPECT_EQ(AllLinkObjs()[0], FindVILinkObj(Ident("Stays.vi", A())));
    EXPECT_EQ(TestSetCount(A()), 1);
}

}  // namespace ZB_FILE_LOCAL
