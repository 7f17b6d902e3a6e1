// Display names: entry k - 2 of string list 33453 for an ability of kind k,
// looked up once and kept; a missing entry gives the name and is never
// looked up again.
#include <gtest/gtest.h>

#include "gfactory/GAbility.h"
#include "gfactory/GStub.h"
#include "gfactory/GFactoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using DisplayNameTest = GFactoryTest;

TEST_F(DisplayNameTest, TheStringIndexFollowsTheKind) {
    struct Case {
        int32_t kind, firstKind, index;
    };
    for (Case const c : {Case{3, 3, 1}, Case{4, 3, 2}, Case{51, 3, 49}, Case{1, -1, 3}, Case{0, 3, -2},
                         Case{-1, 3, -1}, Case{-5, -1, -1}}) {
        ImplGStub const p(static_cast<GSEnum>(c.kind), "p", 33453, c.firstKind);
        EXPECT_EQ(p.GetStringIndex(), c.index) << c.kind << " from " << c.firstKind;
    }
}

TEST_F(DisplayNameTest, TheEntryIsLookedUpOnceAndKept) {
    m_fakes.strings[{33453, 1}] = "Node State";
    GAbility const state(GAbility::kState);
    EXPECT_STREQ(state.GetDisplayName(), "Node State");
    EXPECT_STREQ(state.GetDisplayName(), "Node State");
    EXPECT_STREQ(state.GetName(), "State");
    ASSERT_EQ(m_fakes.lookUps.size(), 1u);
    EXPECT_EQ(m_fakes.lookUps[0], std::make_pair(33453, 1));
    // A copy made for a change starts with an empty cache of its own.
    GAbility copy(state);
    copy.SetStateType(TDR());
    ASSERT_NE(copy.GetRep(), state.GetRep());
    m_fakes.strings[{33453, 1}] = "Renamed";
    EXPECT_STREQ(copy.GetDisplayName(), "Renamed");
    EXPECT_STREQ(state.GetDisplayName(), "Node State");
    EXPECT_EQ(m_fakes.lookUps.size(), 2u);
}

TEST_F(DisplayNameTest, AMissingEntryGivesTheNameForGood) {
    GAbility const state(GAbility::kState);
    EXPECT_STREQ(state.GetDisplayName(), "State");
    m_fakes.strings[{33453, 1}] = "Too Late";
    EXPECT_STREQ(state.GetDisplayName(), "State");
    EXPECT_EQ(m_fakes.lookUps.size(), 1u);
    EXPECT_EQ(state.GetRep()->GetStringIndex(), -1);
    // The mutation abilities name list -1, which holds nothing.
    GAbility const map(GAbility::kXMutationMap);
    EXPECT_STREQ(map.GetDisplayName(), "XMutationMapAbility");
    ASSERT_EQ(m_fakes.lookUps.size(), 2u);
    EXPECT_EQ(m_fakes.lookUps[1], std::make_pair(-1, 3));
}

TEST_F(DisplayNameTest, AnEmptyEntryIsAnEmptyName) {
    m_fakes.strings[{33453, 1}] = "";
    GAbility const state(GAbility::kState);
    EXPECT_STREQ(state.GetDisplayName(), "");
}

TEST_F(DisplayNameTest, WithoutTheEngineNoEntryIsFound) {
    gGFactoryHooks.indString.store(nullptr);
    GAbility const state(GAbility::kState);
    EXPECT_STREQ(state.GetDisplayName(), "State");
    EXPECT_EQ(state.GetRep()->GetStringIndex(), -1);
}

}  // namespace ZB_FILE_LOCAL
