// A VI's words follow the good and bad state of its link object: the
// bad-below bit, and the run state made bad or good again through the
// shell's ChgVIState.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "linker/graph/CloseOperation.h"
#include "linker/graph/VILinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"

namespace {

// Follows how the good or bad state of a link object reaches the words of its VI. The fixture
// links a top VI and a sub VI and replaces the shell's chgVIState hook with a recorder. The tests
// then report sub-objects going bad and good, or set the VI's own broken bit, and compare both the
// bad-below bit and the recorded calls. Since the recorder never touches the VI, a test has to set
// the exec state itself wherever the shell would have changed it. The record is shared by all
// tests and is cleared before each step that is checked.
constexpr uint32_t kBadBelowBit = 0x8;
constexpr uint32_t kBrokenBit = 0x1;

// Each entry is the VI and the value passed to the hook: 1 when it is made bad, 0 when it is made
// good or recomputed. It is static because the hook is a lambda without captures.
std::vector<std::pair<VirtualInstrument*, int32_t>> s_changes;

class VILinkObjStateTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        s_changes.clear();
        // Installed before the VIs are linked, since linking already calls the hook.
        GetVILifeHooks().chgVIState.store([](VirtualInstrument* vi, int32_t bad) { s_changes.emplace_back(vi, bad); });
        m_vi = Linked("Top.vi", A());
        m_obj = m_vi->GetLinkObj();
        m_sub = Linked("Sub.vi", A())->GetLinkObj();
        // New VIs, good and not yet executable, were made good.
        EXPECT_EQ(s_changes.size(), 2u);
        // Drops the two calls made while linking, so that a test sees only its own.
        s_changes.clear();
    }
    void TearDown() override {
        // Taken out before the base class tears down, so no call of that phase is recorded.
        GetVILifeHooks().chgVIState.store(nullptr);
        VILifeTest::TearDown();
    }
    bool BadBelowBit() const { return (m_vi->GetVIFlags() & kBadBelowBit) != 0; }
    using Changes = std::vector<std::pair<VirtualInstrument*, int32_t>>;

    VirtualInstrument* m_vi = nullptr;
    VILinkObj* m_obj = nullptr;
    VILinkObj* m_sub = nullptr;
};

TEST_F(VILinkObjStateTest, ASubObjectGoingBadAndGoodMovesTheBadBelowBitAndTheRunState) {
    struct Case {
        char const* name;
        uint32_t execState;
        Changes onBad;   // ChgVIState calls when the sub-object goes bad
        Changes onGood;  // and when it is repaired
    };
    ASSERT_NE(m_obj, nullptr);
    ASSERT_NE(m_sub, nullptr);
    // The exec state decides who is told. Going bad calls the hook for states 1 and 2 but not for
    // 0, and repair calls it only for 0. The bad-below bit moves in all three cases.
    Case const cases[] = {
        {"idle VI: made bad, left to its own state when repaired", 1, {{m_vi, 1}}, {}},
        {"running VI: made bad", 2, {{m_vi, 1}}, {}},
        {"not executable VI: not told when bad, recomputed when repaired", 0, {}, {{m_vi, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder leaves this value alone, so it is the same for the bad step and for the
        // good step of a case.
        m_vi->SetExecState(c.execState);
        s_changes.clear();
        EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr);
        EXPECT_TRUE(BadBelowBit());
        EXPECT_EQ(s_changes, c.onBad);
        s_changes.clear();
        EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
        EXPECT_FALSE(BadBelowBit());
        EXPECT_EQ(s_changes, c.onGood);
    }
}

TEST_F(VILinkObjStateTest, TheBadBelowBitStaysWhileAnotherPathIsBad) {
    m_vi->SetExecState(0);
    EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr);
    EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr) << "a second path";
    // Bad reports are counted: two came in and one is taken back, so the bit stays set and no call
    // is made. Only the second repair clears the bit and leads to the recompute call.
    EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
    EXPECT_TRUE(BadBelowBit());
    EXPECT_TRUE(s_changes.empty());
    EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
    EXPECT_FALSE(BadBelowBit());
    EXPECT_EQ(s_changes, (Changes{{m_vi, 0}}));
}

TEST_F(VILinkObjStateTest, ABrokenVIIsMadeBadAndItsRepairMakesItGoodAgain) {
    m_vi->SetExecState(1);
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit);
    // Setting the flag by itself informs nobody; this call compares the VI's flags with the
    // object's state and passes on the difference.
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_TRUE(m_obj->IsBad(nullptr));
    EXPECT_EQ(s_changes, (Changes{{m_vi, 1}}));
    // Made not executable by the shell, then repaired.
    m_vi->SetExecState(0);
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~kBrokenBit);
    s_changes.clear();
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_FALSE(m_obj->IsBad(nullptr));
    EXPECT_EQ(s_changes, (Changes{{m_vi, 0}}));
    // A state that already matches asks nothing.
    m_vi->SetExecState(1);
    s_changes.clear();
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(m_obj, nullptr), mgNoErr);
    EXPECT_TRUE(s_changes.empty());
}

TEST_F(VILinkObjStateTest, NothingChangesWhileTheCloseOperationRemovesTheObject) {
    auto& closeOp = LinkObj::CloseOperation::gCloseOp;
    auto const savedState = closeOp.state;
    // Both the state of the close operation and the object's own removing flag are set, as they
    // are while an object is being removed.
    closeOp.state = LinkObj::CloseOperation::kRemoving;
    m_obj->SetDynFlags(kLinkObjRemoving);
    m_vi->SetExecState(1);
    // The call still reports success, though the VI's bit is left as it was.
    EXPECT_EQ(m_obj->SubObjBecameBad(m_sub), mgNoErr);
    EXPECT_FALSE(BadBelowBit());
    m_vi->SetVIFlags(m_vi->GetVIFlags() | kBrokenBit);
    EXPECT_EQ(m_obj->ReactInternallyToPossibleSelfStateChange(kLinkObjGood), mgNoErr);
    EXPECT_TRUE(s_changes.empty());
    m_vi->SetVIFlags(m_vi->GetVIFlags() & ~kBrokenBit);
    // The flag and the global state are put back before the last call, so that the repair matching
    // the earlier bad report runs under normal conditions and later tests start clean.
    m_obj->ClearDynFlags(kLinkObjRemoving);
    closeOp.state = savedState;
    EXPECT_EQ(m_obj->SubObjBecameGood(m_sub), mgNoErr);
}

}  // namespace
