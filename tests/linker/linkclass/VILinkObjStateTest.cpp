// A VI's words follow the good and bad state of its link object: the
// bad-below bit, and the run state made bad or good again through the
// shell's ChgVIState.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "linker/LinkerServices.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// The tests set kBrokenBit by hand to make a VI bad on its own account. They only read
// kBadBelowBit, which must follow the bad objects beneath the VI.
constexpr uint32_t kBadBelowBit = 0x8;
constexpr uint32_t kBrokenBit = 0x1;

// The lambda stored in the hook captures nothing, so its log must have static storage. Each entry
// is the VI and the argument of the call, in call order: 1 asks for bad, 0 for good again.
std::vector<std::pair<VirtualInstrument*, int32_t>> s_changes;

class VILinkObjStateTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        s_changes.clear();
        // Stored before the VIs are created, so that the two calls their creation makes are logged
        // and can be counted below. It only records: the execution state of a VI stays where the
        // test put it.
        GetVILifeHooks().chgVIState.store([](VirtualInstrument* vi, int32_t bad) { s_changes.emplace_back(vi, bad); });
        m_vi = Linked("Top.vi", A());
        m_obj = m_vi->GetLinkObj();
        m_sub = Linked("Sub.vi", A())->GetLinkObj();
        // New VIs, good and not yet executable, were made good.
        EXPECT_EQ(s_changes.size(), 2u);
        // Drops the creation calls, so that a test's expectations start from an empty log.
        s_changes.clear();
    }
    // The hook is cleared before the base teardown, so nothing that happens to the VIs there is
    // logged.
    void TearDown() override {
        GetVILifeHooks().chgVIState.store(nullptr);
        VILifeTest::TearDown();
    }
    bool BadBelowBit() const { return (m_vi->GetVIFlags() & kBadBelowBit) != 0; }
    using Changes = std::vector<std::pair<VirtualInstrument*, int32_t>>;

    VirtualInstrument* m_vi = nullptr;
    VILinkObj* m_obj = nullptr;
    // Not linked to m_obj here. Most tests just name it as the sub-object that changed; the cycle
    // test adds the links itself.
    VILinkObj* m_sub = nullptr;
};

TEST_F(VILinkObjStateTest, ASubObjectGoingBadAndGoodMovesTheBadBelowBitAndTheRunState) {
    struct Case {
        char const* name;
        // As the case names say: 0 is not executable, 1 idle and 2 running.
        uint32_t execState;
        Changes onBad;   // ChgVIState calls when the sub-object goes bad
        Changes onGood;  // and when it is repaired
    };
    ASSERT_NE(m_obj, nullptr);
    ASSERT_NE(m_sub, nullptr);
    Case const cases[] = {
        {"idle VI: made bad, left to its own state when repaired", 1, {{m_vi, 1}}, {}},
        {"running VI: made bad", 2, {{m_vi, 1}}, {}},
        {"not executable VI: not told when bad, recomputed when repaired", 0, {}, {{m_vi, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        m_vi->SetExecState(c.execState);
        s_changes.clear();
        EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr);
        EXPECT_TRUE(BadBelowBit());
        // A VI in state 1 or 2 is asked for bad once. One in state 0 already cannot run, so it
        // gets no call, though its bad-below bit is set all the same.
        EXPECT_EQ(s_changes, c.onBad);
        s_changes.clear();
        EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
        EXPECT_FALSE(BadBelowBit());
        // The VI still has c.execState, since the hook only records. So states 1 and 2 leave
        // nothing to recompute, and only state 0 gets the call with 0.
        EXPECT_EQ(s_changes, c.onGood);
    }
}

TEST_F(VILinkObjStateTest, TheBadBelowBitStaysWhileAnotherPathIsBad) {
    m_vi->SetExecState(0);
    EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr);
    EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr) << "a second path";
    // Reports are counted per path, not per object: the same sub-object went bad twice, so this
    // repair leaves one bad path and the bit must stay.
    EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
    EXPECT_TRUE(BadBelowBit());
    EXPECT_TRUE(s_changes.empty());
    EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
    EXPECT_FALSE(BadBelowBit());
    // The last path takes the bit with it. Only then is the VI, at state 0 all along, asked for
    // good, and only once for the two repairs.
    EXPECT_EQ(s_changes, (Changes{{m_vi, 0}}));
}

TEST_F(VILinkObjStateTest, ABrokenVIIsMadeBadAndItsRepairMakesItGoodAgain) {
    m_vi->SetExecState(1);
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit);
    // The object was good and now finds the VI broken, so it turns bad. The VI is still at state
    // 1, which is why the hook is asked for 1.
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_TRUE(m_obj->IsBad(nullptr));
    EXPECT_EQ(s_changes, (Changes{{m_vi, 1}}));
    // Made not executable by the shell, then repaired.
    m_vi->SetExecState(0);
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~kBrokenBit);
    s_changes.clear();
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_FALSE(m_obj->IsBad(nullptr));
    // The test moved the VI to state 0 itself because the hook does not. That gives the repair a
    // state to undo.
    EXPECT_EQ(s_changes, (Changes{{m_vi, 0}}));
    // A state that already matches asks nothing.
    m_vi->SetExecState(1);
    s_changes.clear();
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_TRUE(s_changes.empty());
}

TEST_F(VILinkObjStateTest, AVIWithItsBadLinkBitSetKeepsItsObjectAsItIs) {
    m_vi->SetExecState(1);
    // With kBadLink set as well, the broken bit must not turn the object bad, and the hook must
    // not be called.
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit | VirtualInstrument::kBadLink);
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_FALSE(m_obj->IsBad(nullptr));
    EXPECT_TRUE(s_changes.empty());
    // Only kBadLink is cleared and the VI stays broken. The next evaluation turns the object bad,
    // which shows that this bit alone held it back.
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~VirtualInstrument::kBadLink);
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_TRUE(m_obj->IsBad(nullptr));
}

// The bad-state update of a broken VI and the link object's re-evaluation
// it asks for call each other until the two agree: once.
TEST_F(VILinkObjStateTest, TheBadStateUpdateOfABrokenVIReevaluatesItsObjectOnce) {
    InstallLinkerServices();
    static int s_reevaluations;
    s_reevaluations = 0;
    gVILinkHooks.reevaluateLinkObj.store([](VILinkObj* obj, bool) {
        // Limits the mutual recursion. If the update and the re-evaluation never agreed, the count
        // would stop at 10 and fail the check below instead of exhausting the stack.
        if (++s_reevaluations < 10) {
            EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(obj, nullptr), mgNoErr);
        }
    });
    m_vi->SetExecState(1);
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit);
    EXPECT_EQ(m_vi->GetBadState(1, 0, 0), 0);
    gVILinkHooks.reevaluateLinkObj.store(nullptr);
    EXPECT_EQ(s_reevaluations, 1);
    EXPECT_TRUE(m_obj->IsBad(nullptr));
    EXPECT_EQ(s_changes, (Changes{{m_vi, 1}}));
}

// Two VIs calling each other: the broken one's update and its repair end,
// the other knows it below.
TEST_F(VILinkObjStateTest, TheBadStateUpdateEndsInACycleOfTwoVIs) {
    InstallLinkerServices();
    static int s_reevaluations;
    s_reevaluations = 0;
    gVILinkHooks.reevaluateLinkObj.store([](VILinkObj* obj, bool) {
        if (++s_reevaluations < 10) {
            EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(obj, nullptr), mgNoErr);
        }
    });
    VirtualInstrument* const sub = m_sub->GetVI();
    // With both links each VI is above and below the other, so a change in one can travel round
    // and come back to it.
    Link(m_obj, m_sub);
    Link(m_sub, m_obj);
    m_vi->SetExecState(1);
    sub->SetExecState(1);
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit);
    EXPECT_EQ(m_vi->GetBadState(1, 0, 0), 0);
    EXPECT_EQ(s_reevaluations, 1);
    EXPECT_TRUE(m_obj->IsBad(nullptr));
    // Top.vi is the broken one. Sub.vi stays good in itself and learns of the fault only through
    // its bad-below bit.
    EXPECT_FALSE(m_sub->IsBad(nullptr));
    EXPECT_NE(sub->GetVIFlags() & kBadBelowBit, 0u);
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~kBrokenBit);
    EXPECT_EQ(m_vi->GetBadState(1, 0, 0), 0);
    gVILinkHooks.reevaluateLinkObj.store(nullptr);
    // The count runs on from the first update: one re-evaluation for the break and one for the
    // repair make 2.
    EXPECT_EQ(s_reevaluations, 2);
    EXPECT_FALSE(m_obj->IsBad(nullptr));
    EXPECT_EQ(sub->GetVIFlags() & kBadBelowBit, 0u);
    // Top.vi is also below itself through Sub.vi, so its own bit must not be left over from the
    // trip round the cycle.
    EXPECT_FALSE(BadBelowBit());
}

TEST_F(VILinkObjStateTest, NothingChangesWhileTheCloseOperationRemovesTheObject) {
    auto& closeOp = LinkObj::CloseOperation::gCloseOp;
    auto const savedState = closeOp.state;
    closeOp.state = LinkObj::CloseOperation::kRemoving;
    // The removal is imitated by hand: the operation's state and the object's own flag are both
    // set, without starting a close operation.
    m_obj->SetDynFlags(kLinkObjRemoving);
    m_vi->SetExecState(1);
    EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr);
    EXPECT_FALSE(BadBelowBit());
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit);
    // The VI is broken and the object was good, which would normally ask for bad. During removal
    // the call answers no error and the hook stays silent.
    EXPECT_EQ(m_obj->ReactInternallyToPossibleSelfStateChange(kLinkObjGood), mgNoErr);
    EXPECT_TRUE(s_changes.empty());
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~kBrokenBit);
    m_obj->ClearDynFlags(kLinkObjRemoving);
    closeOp.state = savedState;
    // Pairs with the SubObjBecameBad above, now that the flag and the state are back to normal.
    EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
}

// The recalculation steps of a load give the VIs the same words and leave
// each VI in the state last asked for, whether they re-propagate the bad
// bottom VI each time or take what is already known.
TEST_F(VILinkObjStateTest, ALoadLeavesTheSameWordsWithOrWithoutRepropagating) {
    struct Outcome {
        std::vector<uint32_t> flags;
        std::vector<int32_t> lastAsked;  // -1: never asked
        bool operator==(Outcome const&) const = default;
    };
    // The prefix keeps the names of the two runs apart, as "q0.vi" and "f0.vi", because both sets
    // are made in the same context.
    auto run = [&](std::string const& prefix, bool full) {
        std::vector<VirtualInstrument*> vis;
        for (int i = 0; i < 6; ++i)
            vis.push_back(Linked(prefix + std::to_string(i) + ".vi", A()));
        // 1 and 2 call the bottom VI 0; 3 calls 1 and 2; 4 calls 3 twice; 5 calls 4.
        for (auto const& [caller, callee] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 1}, {3, 2}, {4, 3},
                                                                            {4, 3}, {5, 4}})
            Link(vis[std::size_t(caller)]->GetLinkObj(), vis[std::size_t(callee)]->GetLinkObj());
        for (VirtualInstrument* vi : vis)
            vi->SetExecState(1);
        s_changes.clear();
        auto step = [full](MgErr err) {
            EXPECT_EQ(err, mgNoErr);
            if (full)
                NoteLinkGraphChange();
        };
        vis[0]->SetVIFlags(vis[0]->GetVIFlags() | kBrokenBit);
        step(LinkObj::TestIfSelfChangedGoodBadState(vis[0]->GetLinkObj(), nullptr));
        // The VIs are taken from the bottom up. The second pass repeats the steps on words that
        // are already settled and must not disturb them.
        for (int pass = 0; pass < 2; ++pass)
            for (VirtualInstrument* vi : vis) {
                VILinkObj* const obj = vi->GetLinkObj();
                bool wasBad = false;
                // The three steps belong together in this order: wasBad is filled in here and
                // handed to the finishing step, which needs the state from before the
                // recalculation.
                step(LinkObj::StartLinkObjErrRecalculation(obj, &wasBad));
                step(obj->RecalculateSetOfBadSubObjs());
                step(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad));
            }
        Outcome out;
        for (VirtualInstrument* vi : vis) {
            out.flags.push_back(vi->GetVIFlags());
            int32_t last = -1;
            // The log is in call order, so the last match is the state that counts. Earlier
            // requests may differ between the two runs.
            for (auto const& [asked, bad] : s_changes)
                if (asked == vi)
                    last = bad;
            out.lastAsked.push_back(last);
        }
        EXPECT_EQ(vis[5]->GetLinkObj()->ErrReport().BadExtern().BadBelow(),
                  std::set<LinkObj*>{vis[0]->GetLinkObj()});
        // Four routes lead from VI 4 to VI 0, two links to VI 3 times its two callees, yet only
        // one extra path is counted: routes are not multiplied along the way.
        EXPECT_EQ(vis[4]->GetLinkObj()->ErrReport().BadExtern().ExtraPaths(vis[0]->GetLinkObj()), 1u);
        return out;
    };
    Outcome const shortcut = run("q", false);
    Outcome const full = run("f", true);
    EXPECT_EQ(shortcut, full);
    // Starts at 1 because VI 0 is the broken one and has nothing below it. Checking one run is
    // enough, as both outcomes were found equal.
    for (std::size_t i = 1; i < full.flags.size(); ++i) {
        EXPECT_NE(full.flags[i] & kBadBelowBit, 0u) << i;
        EXPECT_EQ(full.lastAsked[i], 1) << i;
    }
}

}  // namespace ZB_FILE_LOCAL
