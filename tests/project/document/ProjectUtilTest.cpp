/*
 * Covers the project helpers: the folders below the framework, conversions between paths and text,
 * the fallback of a path holder, the count of nested busy sections and the adapters that read
 * values from an item. Paths are built from parts in memory, and the item tests use a small
 * document of their own. Results handed out as raw pointers are freed by the test that asked for
 * them.
 */
#include "project/document/ProjectUtil.h"

#include <gtest/gtest.h>

#include "support/ZoneTest.h"

#include "platform/VRQOsDep.h"
#include "support/PathTestSupport.h"
#include "ProjectTestDocument.h"

using ProjectUtilities = ZoneTest;

TEST_F(ProjectUtilities, IconFolderIsBelowFrameworkAndProviders) {
    ql::vrq::WideString framework;
    EXPECT_EQ(ProjectUtil::GetFrameworkPath(&framework), mgNoErr);
    ql::vrq::WideString providers;
    EXPECT_EQ(ProjectUtil::GetProviderPath(&providers), mgNoErr);
    EXPECT_EQ(providers, ql::vrq::osdep::path::Join(framework, ql::vrq::WideString(u"Providers")));
    EXPECT_EQ(ProjectUtil::GetIconPath(), ql::vrq::osdep::path::Join(providers, ql::vrq::WideString(u"Icons")));
    EXPECT_EQ(ql::vrq::osdep::path::BaseName(framework), ql::vrq::WideString(u"Framework"));
}

TEST_F(ProjectUtilities, PathTextRoundTrips) {
    OwnedPath path(NewPath(0, {"c", "dir", "file.vi"}));
    ql::vrq::WideString text;
    ASSERT_EQ(ProjectUtil::PathToPlatformIndependentText(path.get(), &text), mgNoErr);
    Path_t** back = nullptr;
    ASSERT_EQ(ProjectUtil::PlatformIndependentTextToPath(text, &back), mgNoErr);
    EXPECT_TRUE(FPathEqual(back, path.get()));
    // The path made from the text belongs to the caller, unlike the one that OwnedPath cleans up.
    FDestroyPath(&back);
}

TEST_F(ProjectUtilities, PathToSystemString) {
    // The pointer starts with a non-null value, its own address, so the check below proves that a
    // null path stores null and still returns S_OK.
    char16_t* out = reinterpret_cast<char16_t*>(&out);
    EXPECT_EQ(ProjectUtil::PathToSystemString(nullptr, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    OwnedPath path(NewPath(0, {"c", "x"}));
    ASSERT_EQ(ProjectUtil::PathToSystemString(path.get(), &out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), u"/c/x");
    ql::vrq::osdep::SystemFreeString(out);
}

// An empty path leaves the holder with the fallback as text and no path at all, so a caller must
// expect null from GetPath.
TEST_F(ProjectUtilities, SetPathHolderTakesFallbackForEmptyPaths) {
    CProjectPathHell holder;
    OwnedPath empty(NewPath(0, {}));
    ProjectUtil::SetPathHolder(empty.get(), "fallback", &holder);
    EXPECT_STREQ(holder.m_text.GetCString(), "fallback");
    EXPECT_EQ(holder.GetPath(), nullptr);
    OwnedPath path(NewPath(0, {"c"}));
    ProjectUtil::SetPathHolder(path.get(), "unused", &holder);
    ASSERT_NE(holder.GetPath(), nullptr);
    EXPECT_TRUE(FPathEqual(holder.GetPath(), path.get()));
}

TEST_F(ProjectUtilities, NestedBusySectionsRecordTheOuterLine) {
    {
        CStillBusy outer(10);
        {
            CStillBusy inner(20);
        }
        EXPECT_EQ(CStillBusy::s_busyCt, 1);
        EXPECT_NE(CStillBusy::s_lastLineNum, 20);
    }
    EXPECT_EQ(CStillBusy::s_busyCt, 0);
    EXPECT_EQ(CStillBusy::s_lastLineNum, 10);
}

TEST_F(ProjectUtilities, ItemAdaptersAndEntryPoints) {
    TestDocument d;
    CProjectDataItem* item = d.Add(d.root(), u"label");
    item->SetClass(u"Folder");
    CProjectStringHell text;
    EXPECT_EQ(ProjectUtil::GetItemLabel(item, &text), S_OK);
    EXPECT_STREQ(text.GetCString(), "label");
    // The item was given a label but no URL, and a missing value is an error here, not empty text.
    EXPECT_EQ(ProjectUtil::GetItemURL(item, &text), E_INVALIDARG);
    EXPECT_STREQ(text.GetCString(), "label") << "nothing stored on failure";
    ql::vrq::Guid id;
    EXPECT_EQ(ProjectUtil::GetItemClassGUID(item, &id), S_OK);
    EXPECT_EQ(id.toString(), ql::vrq::WideString(u"{D60740D6-F254-4BBC-5675-8858F35B820E}"));
    EXPECT_EQ(ProjectUtil::GetItemID(item), item->ID());
    EXPECT_EQ(CreateAppBuildConfigFileWrapper(), 1);
    OwnedPath path(NewPath(0, {"c", "leaf.txt"}));
    char leaf[256] = {};
    EXPECT_EQ(PathLeafToCStr(path.get(), leaf), mgNoErr);
    EXPECT_STREQ(leaf, "leaf.txt");
}
