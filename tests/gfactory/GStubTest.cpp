// Stub handles: no kind but none exists here, so every stub is empty and
// every other kind costs one report; the stub vector's sizes; the tag.
#include <gtest/gtest.h>

#include <vector>

#include "gfactory/GFactoryTestSupport.h"
#include "gfactory/GStub.h"

namespace ZB_FILE_LOCAL {

using GStubTest = GFactoryTest;

TEST_F(GStubTest, AnEmptyStubAnswersNeutralValues) {
    GStub const stub;
    EXPECT_FALSE(static_cast<bool>(stub));
    EXPECT_EQ(stub.GetKind(), kGStubNone);
    EXPECT_EQ(stub.GetTag(), nullptr);
    EXPECT_EQ(stub.GetName(), nullptr);
    EXPECT_EQ(stub.GetDisplayName(), nullptr);
    GStub copy(stub);
    copy.CloneRepIfNeeded();
    EXPECT_EQ(copy.GetRep(), nullptr);
    EXPECT_EQ(stub.ShareCount(), 2);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(GStubTest, TheFactoryReportsEveryKindButNone) {
    for (int32_t kind : {0, 1, 2, -1, 99}) {
        m_reports.clear();
        EXPECT_EQ(GStub::StubFactory(static_cast<GSEnum>(kind)), nullptr) << kind;
        ASSERT_EQ(m_reports.count(), kind == 0 ? 0u : 1u) << kind;
        if (kind != 0)
            ExpectWarning(m_reports.last(), "invalid GSEnum", "gfactory/gstub", 214);
    }
}

TEST_F(GStubTest, FillingAVectorGivesOneEmptyHandlePerKind) {
    struct Case {
        int32_t first, last;
        size_t size, reports;
        size_t before;  // elements the vector held
    };
    for (Case const c : {Case{2, 2, 1, 1, 0}, Case{3, 1, 0, 0, 4}, Case{0, 0, 1, 0, 3}, Case{0, 2, 3, 2, 1},
                         Case{-1, 1, 3, 2, 0}}) {
        m_reports.clear();
        std::vector<GStub> stubs(c.before);
        EXPECT_EQ(GStub::FillStubVector(stubs, static_cast<GSEnum>(c.first), static_cast<GSEnum>(c.last)), 0);
        ASSERT_EQ(stubs.size(), c.size) << c.first << ".." << c.last;
        for (GStub const& s : stubs) {
            EXPECT_FALSE(static_cast<bool>(s));
            EXPECT_EQ(s.ShareCount(), 1);
        }
        EXPECT_EQ(m_reports.count(), c.reports) << c.first << ".." << c.last;
    }
}

TEST_F(GStubTest, EveryStubClassHasTheNameTag) {
    ImplGStub const plain(kGStubNone, "plain", -1, -1);
    GFolderStub const folder(kGStubNone, "folder", -1, -1);
    GTemplatizedStub const templatized(kGStubNone, "templatized", -1, -1);
    for (ImplGStub const* stub : {&plain, static_cast<ImplGStub const*>(&folder),
                                  static_cast<ImplGStub const*>(&templatized)}) {
        EXPECT_STREQ(stub->GetTag(), "QL.GStubItem.Name");
        EXPECT_EQ(stub->GetKind(), kGStubNone);
    }
    // Copying into a fresh stub takes name, list and index.
    GFolderStub target(kGStubNone, "other", 7, 9);
    folder.CloneInto(&target);
    EXPECT_STREQ(target.GetName(), "folder");
    EXPECT_EQ(target.GetResId(), -1);
    EXPECT_EQ(target.GetStringIndex(), folder.GetStringIndex());
}

}  // namespace ZB_FILE_LOCAL
