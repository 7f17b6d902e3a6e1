// Ability handles: the neutral answers of an empty handle, the factory by
// kind, sharing and copy on write, the ability arrays, the state kinds and
// the variadic call parameters.
#include <gtest/gtest.h>

#include <memory>

#include "gfactory/CallParamList.h"
#include "gfactory/EfficientGAbility.h"
#include "gfactory/GFactoryTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

using GAbilityTest = GFactoryTest;

TEST_F(GAbilityTest, AnEmptyHandleAnswersNeutralValues) {
    GAbility empty;
    TDRFunction const pane;
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_EQ(empty.GetRep(), nullptr);
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetDisplayName(), nullptr);
    EXPECT_EQ(empty.GetKind(), GAbility::kNone);
    EXPECT_EQ(empty.GetFlags(), 0);
    EXPECT_EQ(empty.GetTemplateVIName(), nullptr);
    EXPECT_EQ(empty.GetParams(), nullptr);
    EXPECT_EQ(empty.ReplaceStateWithTypedef(FakeVI(0), FakeVI(1)), 1);
    EXPECT_EQ(empty.ReplaceDataWithTypedef(FakeVI(0), FakeVI(1)), 1);
    EXPECT_EQ(empty.ValidateParams(pane), 0);
    EXPECT_EQ(empty.ValidateParamsAndGetErrors(FakeVI(0), FakeErrors()), 0);
    EXPECT_EQ(empty.ConstructCallParamsInternal(0, nullptr), nullptr);
    EXPECT_EQ(empty.ConstructCallParams(0), nullptr);
    empty.SetStateType(TDR());
    empty.SetDataType(TDR());
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_EQ(empty.ShareCount(), 1);
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_TRUE(m_fakes.errors.empty());
}

TEST_F(GAbilityTest, KindsWithoutAnImplementationGiveAnEmptyHandle) {
    struct Case {
        int32_t kind;
        size_t reports;
    };
    for (Case const c : {Case{0, 0}, Case{99, 1}, Case{-1, 1}, Case{52, 1}, Case{53, 1}}) {
        m_reports.clear();
        GAbility const a(static_cast<GAbility::GAEnum>(c.kind));
        EXPECT_FALSE(static_cast<bool>(a)) << c.kind;
        EXPECT_EQ(a.GetKind(), GAbility::kNone) << c.kind;
        ASSERT_EQ(m_reports.count(), c.reports) << c.kind;
        if (c.reports)
            ExpectWarning(m_reports.last(), "invalid GAEnum", "xstuff/gabilityxnodefactory", 120);
    }
}

TEST_F(GAbilityTest, TheFactoryMakesTheGenericAbilities) {
    struct Case {
        GAbility::GAEnum kind;
        char const* name;
        int32_t flags;
        char const* templateName;
    };
    for (Case const c : {Case{GAbility::kXMutationMap, "XMutationMapAbility", 0, nullptr},
                         Case{GAbility::kXMutateObject, "XMutateObjectAbility", 0, nullptr},
                         Case{GAbility::kState, "State", 1, "XTD.ctl"}}) {
        GAbility const a(c.kind);
        ASSERT_TRUE(static_cast<bool>(a)) << c.name;
        EXPECT_EQ(a.GetKind(), c.kind);
        EXPECT_STREQ(a.GetName(), c.name);
        EXPECT_EQ(a.GetFlags(), c.flags) << c.name;
        if (c.templateName)
            EXPECT_STREQ(a.GetTemplateVIName(), c.templateName);
        else
            EXPECT_EQ(a.GetTemplateVIName(), nullptr) << c.name;
        EXPECT_EQ(a.ReplaceStateWithTypedef(FakeVI(0), FakeVI(1)), 0);
        EXPECT_EQ(a.ReplaceDataWithTypedef(FakeVI(0), FakeVI(1)), 0);
        std::unique_ptr<ImplGAbility> const made(a.AbilityFactory(c.kind));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made.get(), a.GetRep());
        EXPECT_EQ(made->GetKind(), c.kind);
    }
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(GAbilityTest, CopiesAndAssignmentsShareOneImplementation) {
    GAbility a(GAbility::kXMutateObject);
    ImplGPrototype* const rep = a.GetRep();
    {
        GAbility b(a);
        GAbility c;
        c = b;
        EXPECT_EQ(b.GetRep(), rep);
        EXPECT_EQ(c.GetRep(), rep);
        EXPECT_EQ(a.ShareCount(), 3);
        c = a;  // already shared: nothing changes
        EXPECT_EQ(a.ShareCount(), 3);
        c = c;
        EXPECT_EQ(a.ShareCount(), 3);
        c = GAbility();
        EXPECT_EQ(c.GetRep(), nullptr);
        EXPECT_EQ(c.ShareCount(), 1);
        EXPECT_EQ(a.ShareCount(), 2);
    }
    EXPECT_EQ(a.ShareCount(), 1);
    EXPECT_EQ(a.GetRep(), rep);
    // The sole owner changes its implementation in place.
    a.SetDataType(TDR());
    EXPECT_EQ(a.GetRep(), rep);
}

TEST_F(GAbilityTest, ChangingASharedHandleGivesItACopyOfItsOwn) {
    EngineTDServices const services;
    BuiltInTableScope const builtIn;
    ASSERT_EQ(BuiltInTableScope::Make(), mgNoErr);
    GAbility a(GAbility::kXMutateObject);
    a.GetParams();  // the table is built before the copy
    GAbility b(a);
    ImplGPrototype* const rep = a.GetRep();
    b.SetDataType(TDR());
    ASSERT_NE(b.GetRep(), nullptr);
    EXPECT_NE(b.GetRep(), rep);
    EXPECT_EQ(a.GetRep(), rep);
    EXPECT_EQ(a.ShareCount(), 1);
    EXPECT_EQ(b.ShareCount(), 1);
    EXPECT_EQ(b.GetKind(), GAbility::kXMutateObject);
    EXPECT_STREQ(b.GetName(), "XMutateObjectAbility");
    CPParamInfoTDR const* const mine = b.GetParams();
    CPParamInfoTDR const* const theirs = a.GetParams();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mine[i].name, theirs[i].name) << i;
        EXPECT_EQ(mine[i].output, theirs[i].output) << i;
        EXPECT_TRUE(mine[i].type == theirs[i].type) << i;
    }
    EXPECT_TRUE(mine[0].type == GetBuiltInTD(158));
    EXPECT_TRUE(mine[4].type == GetBuiltInTD(16));
    a.SetStateType(TDR());
    EXPECT_EQ(a.GetRep(), rep);
}

TEST_F(GAbilityTest, AbilityArraysEndWithAnEmptyHandle) {
    // No maker of the extension-node kinds (4 to 51) is installed here: they
    // give empty handles without a report.
    struct Case {
        int32_t first, last;
        std::vector<int32_t> kinds;  // before the terminator
        size_t reports;
    };
    for (Case const& c : {Case{1, 3, {1, 2, 3}, 0}, Case{4, 6, {0, 0, 0}, 0}, Case{6, 4, {}, 0},
                          Case{5, 5, {0}, 0}, Case{0, 0, {0}, 0}, Case{2, 1, {}, 0}, Case{53, 54, {0, 0}, 2}}) {
        m_reports.clear();
        std::unique_ptr<GAbility[]> const array(GAbility::NewAbilityArray(static_cast<GAbility::GAEnum>(c.first),
                                                                          static_cast<GAbility::GAEnum>(c.last)));
        ASSERT_NE(array, nullptr);
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(array[i].GetKind(), c.kinds[i]) << c.first << ".." << c.last << " at " << i;
        EXPECT_FALSE(static_cast<bool>(array[c.kinds.size()])) << c.first << ".." << c.last;
        EXPECT_EQ(array[c.kinds.size()].ShareCount(), 1);
        EXPECT_EQ(m_reports.count(), c.reports) << c.first << ".." << c.last;
    }
}

TEST_F(GAbilityTest, StateKindsAreThreeFiftyTwoAndFiftyThree) {
    for (int32_t kind = -2; kind <= 60; ++kind)
        EXPECT_EQ(GAbility::IsStateKind(static_cast<GAbility::GAEnum>(kind)), kind == 3 || kind == 52 || kind == 53)
            << kind;
}

TEST_F(GAbilityTest, VariadicCallParametersKeepTheGivenDataInOrder) {
    unsigned char data[5] = {};
    GAbility const mutate(GAbility::kXMutateObject);
    std::unique_ptr<CallParamList> const list(
        mutate.ConstructCallParams(5, &data[0], static_cast<unsigned char*>(nullptr), &data[2],
                                   static_cast<unsigned char*>(nullptr), &data[4]));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->entries[0].data, &data[0]);
    EXPECT_EQ(list->entries[1].data, &data[2]);
    EXPECT_EQ(list->entries[2].data, &data[4]);

    GAbility const state(GAbility::kState);
    std::unique_ptr<CallParamList> const none(state.ConstructCallParams(0));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    // A count without an array never reaches the implementation.
    EXPECT_EQ(mutate.ConstructCallParamsInternal(5, nullptr), nullptr);
    EXPECT_EQ(mutate.ConstructCallParams(-1), nullptr);
    EXPECT_EQ(m_reports.count(), 0u);
}

}  // namespace ZB_FILE_LOCAL
