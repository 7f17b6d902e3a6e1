/*
 * Builds small link graphs, walks them from one VI with MarkVITree and checks which link objects
 * carry the flag and how many VIs were counted. The walk follows the references made with Link,
 * not the caller lists made with Calls; those matter for instance VIs alone. The flag is allocated
 * for each test and stays set after a walk, so a test that checks a second walk for unmarked VIs
 * has to clear it first. The last test is apart from this and follows a VI's display name through
 * setting, replacing and removing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "linker/vihooks/VIDisplayName.h"
#include "linker/vilife/VILifeFixture.h"
#include "linker/vilife/VIMarkTree.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class MarkTreeTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        m_set = LinkObj::AllocDynFlag(1);
        ASSERT_NE(m_set, 0u);
    }
    // The flag is given back while the VIs still exist; the base class disposes them afterwards.
    void TearDown() override {
        LinkObj::FreeDynFlag(m_set);
        VILifeTest::TearDown();
    }
    // Needs a VI with a link object, since the flag is kept there; the tests make theirs with
    // Loaded.
    bool Set(VirtualInstrument* vi) const { return vi->GetLinkObj()->HasDynFlags(m_set); }

    uint64_t m_set = 0;
};

TEST_F(MarkTreeTest, TheTreeBelowAVIIsMarkedOnceEvenThroughACycle) {
    VirtualInstrument* top = Loaded("Top.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VirtualInstrument* leaf = Loaded("Leaf.vi", A());
    VirtualInstrument* apart = Loaded("Apart.vi", A());
    Link(top->GetLinkObj(), sub->GetLinkObj());
    Link(sub->GetLinkObj(), leaf->GetLinkObj());
    // Closes the ring Top, Sub, Leaf, Top. The walk comes back to Top and must neither go on for
    // ever nor count it again.
    Link(leaf->GetLinkObj(), top->GetLinkObj());
    EXPECT_EQ(MarkVITree(top, m_set, {}), 3);
    EXPECT_TRUE(Set(top) && Set(sub) && Set(leaf));
    EXPECT_FALSE(Set(apart));
    // The walk's own mark is gone afterwards: a second walk counts again.
    EXPECT_EQ(MarkVITree(sub, m_set, {}), 3);
}

TEST_F(MarkTreeTest, OptionsKeepToTheContextAndLeaveOutType11) {
    VirtualInstrument* top = Loaded("Top.vi", A());
    VirtualInstrument* other = Loaded("Other.vi", B());
    VirtualInstrument* below = Loaded("Below.vi", B());
    Link(top->GetLinkObj(), other->GetLinkObj());
    Link(other->GetLinkObj(), below->GetLinkObj());
    MarkTreeOptions sameContext;
    sameContext.bits = kMarkTreeSameContext;
    // Other is in the second context, so the walk ends there with Top alone counted. Without
    // options the same graph gives three.
    EXPECT_EQ(MarkVITree(top, m_set, sameContext), 1);
    EXPECT_FALSE(Set(other));
    EXPECT_EQ(MarkVITree(top, m_set, {}), 3);
    // The walk without options has marked Below; left in place, that mark would make the last
    // check fail.
    LinkObj::ClearDynFlagsInAll(m_set);
    other->SetVIType(11);
    MarkTreeOptions skip;
    skip.skipType11 = 1;
    // Leaving out Other cuts off what hangs below it too: Below is of an ordinary type but is
    // reached through Other alone.
    EXPECT_EQ(MarkVITree(top, m_set, skip), 1);
    EXPECT_FALSE(Set(below));
    other->SetVIType(VirtualInstrument::kStandardVI);
}

TEST_F(MarkTreeTest, AnInstanceVIWithACallerIsWalkedButNotCounted) {
    VirtualInstrument* owner = Loaded("Owner.vi", A());
    VirtualInstrument* instance = Loaded("Instance.vi", A());
    VirtualInstrument* leaf = Loaded("Leaf.vi", A());
    instance->SetVIFlags2(VirtualInstrument::kInstanceVI);
    // Gives the instance VI its caller; the two Link calls then make the path Owner, Instance,
    // Leaf that is walked. Three VIs are passed and two counted, because the one in the middle is
    // neither marked nor counted.
    Calls(owner, instance);
    Link(owner->GetLinkObj(), instance->GetLinkObj());
    Link(instance->GetLinkObj(), leaf->GetLinkObj());
    EXPECT_EQ(MarkVITree(owner, m_set, {}), 2);
    EXPECT_FALSE(Set(instance));
    EXPECT_TRUE(Set(leaf));
}

TEST_F(MarkTreeTest, ANullObjectIsReported) {
    CapturedReports reports;
    EXPECT_EQ(MarkTreeMembers(nullptr, m_set, {}, m_set), 0);
    EXPECT_EQ(MarkVITree(nullptr, m_set, {}), 0);
    // One report from each of the two calls, and both return zero.
    EXPECT_EQ(reports.count(kDWarnInternal), 2u);
    EXPECT_TRUE(reports.contains("MarkTreeMembers: NULL"));
}

TEST_F(VILifeTest, TheDisplayNameChangesOnlyWhenItDiffers) {
    VirtualInstrument* vi = Loaded("Inst.vi", A());
    // Starts with a value that is neither answer, so the 0 below must have been written by the
    // call.
    int32_t changed = 7;
    EXPECT_EQ(SetDisplayName(vi, nullptr, &changed), mgNoErr);
    EXPECT_EQ(changed, 0);
    auto const shown = PStrOf("Shown");
    EXPECT_EQ(SetDisplayName(vi, shown.data(), &changed), mgNoErr);
    EXPECT_EQ(changed, 1);
    ASSERT_NE(vi->GetDisplayName(), nullptr);
    EXPECT_EQ(std::memcmp(*vi->GetDisplayName(), shown.data(), shown.size()), 0);
    EXPECT_EQ(SetDisplayName(vi, shown.data(), &changed), mgNoErr);
    EXPECT_EQ(changed, 0);
    // Compared exactly: another case is another name; a longer one grows it.
    auto const other = PStrOf("shown, longer");
    EXPECT_EQ(SetDisplayName(vi, other.data(), &changed), mgNoErr);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(DSGetHandleSize(vi->GetDisplayName()), static_cast<int32_t>(other.size()));
    EXPECT_EQ(std::memcmp(*vi->GetDisplayName(), other.data(), other.size()), 0);
    // A null name takes the display name away and leaves a null handle. It counts as a change
    // here, unlike the first call, where there was no name yet.
    EXPECT_EQ(SetDisplayName(vi, nullptr, &changed), mgNoErr);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(vi->GetDisplayName(), nullptr);
    EXPECT_EQ(SetDisplayName(nullptr, shown.data(), nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
